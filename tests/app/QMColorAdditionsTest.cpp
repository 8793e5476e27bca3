/*
 * Checks the colours looked up for residues, sequence features and BLAST scores against exact
 * values. The residue lookups ignore case and may give no colour, except the trace lookup, which
 * falls back to black, while feature keys are matched with their case.
 */
#include "app/QMColorAdditions.h"

#include "model/QMFeature.h"

#include <gtest/gtest.h>

namespace {

// QColor stores its components as integers, so equality holds when both sides start from the same
// float values.
QColor rgb(float r, float g, float b)
{
    return QColor::fromRgbF(r, g, b);
}

TEST(QMColorAdditionsTest, ResidueColoursIgnoreCase)
{
    for (char letter : {'A', 'C', 'G', 'T', 'U', 'N', 'W', 'K', 'P', '*'}) {
        // Setting the bit 0x20 turns 'A', 0x41, into 'a', 0x61. The '*' is 0x2A and has the bit
        // already, so it is compared with itself.
        const char lower = char(letter | 0x20);
        EXPECT_EQ(QMColorAdditions::colorForNucleicAcid(letter),
                  QMColorAdditions::colorForNucleicAcid(lower))
            << letter;
        EXPECT_EQ(QMColorAdditions::traceColorForNucleicAcid(letter),
                  QMColorAdditions::traceColorForNucleicAcid(lower))
            << letter;
        EXPECT_EQ(QMColorAdditions::colorForAminoAcid(letter),
                  QMColorAdditions::colorForAminoAcid(lower))
            << letter;
    }
}

TEST(QMColorAdditionsTest, NucleotidesAndChannels)
{
    EXPECT_EQ(QMColorAdditions::colorForNucleicAcid('a'), rgb(0.95f, 0.95f, 0.1f));
    EXPECT_EQ(QMColorAdditions::colorForNucleicAcid('G'), rgb(0.25f, 0.35f, 0.9f));
    EXPECT_EQ(QMColorAdditions::colorForNucleicAcid('U'),
              QMColorAdditions::colorForNucleicAcid('T'));
    EXPECT_EQ(QMColorAdditions::colorForNucleicAcid('N'), std::nullopt);
    // Where char is signed this is -128, so a lookup that used it directly as a table index would
    // read before the table.
    EXPECT_EQ(QMColorAdditions::colorForNucleicAcid('\x80'), std::nullopt);

    EXPECT_EQ(QMColorAdditions::traceColorForNucleicAcid('c'), rgb(0.1f, 0.8f, 0.1f));
    EXPECT_EQ(QMColorAdditions::traceColorForNucleicAcid('U'),
              QMColorAdditions::traceColorForNucleicAcid('t'));
    EXPECT_EQ(QMColorAdditions::traceColorForNucleicAcid('N'), QColor(Qt::black));
}

TEST(QMColorAdditionsTest, AminoAcidGroups)
{
    struct Case
    {
        char residue;
        std::optional<QColor> color;
    };
    const Case cases[] = {
        {'L', rgb(0.9f, 0.9f, 0.9f)}, {'m', rgb(0.9f, 0.9f, 0.0f)}, {'W', rgb(1.0f, 0.4f, 0.0f)},
        {'s', rgb(1.0f, 0.4f, 0.4f)}, {'Q', rgb(0.5f, 0.4f, 1.0f)}, {'k', rgb(0.1f, 0.3f, 1.0f)},
        {'E', rgb(0.9f, 0.0f, 0.0f)}, {'P', rgb(0.0f, 0.9f, 0.0f)}, {'U', std::nullopt},
        {'X', std::nullopt},          {'*', std::nullopt},          {'-', std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMColorAdditions::colorForAminoAcid(c.residue), c.color) << c.residue;
}

// The key "cds" is not taken for "CDS" but gets the same grey as "exon".
TEST(QMColorAdditionsTest, FeatureKeysAreCaseSensitive)
{
    const auto colorOf = [](const char *key) {
        // The feature lives until the end of the full expression, which is long enough because the
        // colour is returned by value.
        return QMColorAdditions::colorForFeature(*QMFeature::featureWithKey(
            QString::fromLatin1(key), std::make_shared<QMLocation>(), {}));
    };
    EXPECT_EQ(colorOf("CDS"), rgb(0.8f, 0.8f, 0.035f));
    EXPECT_EQ(colorOf("source"), rgb(0.039f, 0.733f, 0.796f));
    EXPECT_EQ(colorOf("cds"), rgb(2.0f / 3, 2.0f / 3, 2.0f / 3));
    EXPECT_EQ(colorOf("exon"), colorOf("cds"));
}

// A band includes its lower limit, so the pairs sit just below and exactly on the limits 40, 50,
// 80 and 200.
TEST(QMColorAdditionsTest, BLASTScoreBands)
{
    // QColor equality also compares the colour model, so the expected colours are built from HSV
    // values and not from RGB ones that look the same.
    const QColor grey = QColor::fromHsvF(0, 0, 0.6f);
    const QColor blue = QColor::fromHsvF(0.6f, 0.7f, 0.9f);
    const QColor green = QColor::fromHsvF(0.3f, 0.7f, 0.9f);
    const QColor magenta = QColor::fromHsvF(0.8f, 0.7f, 0.9f);
    const QColor red = QColor::fromHsvF(0, 0.7f, 0.9f);
    const std::pair<float, QColor> cases[] = {
        {39.9f, grey},  {40, blue},    {49.9f, blue},     {50, green},
        {79.9f, green}, {80, magenta}, {199.9f, magenta}, {200, red},
    };
    for (const auto &[score, color] : cases)
        EXPECT_EQ(QMColorAdditions::colorForBLASTScore(score), color) << score;
}

} // namespace
