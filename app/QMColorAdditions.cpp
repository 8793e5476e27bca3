/*
 * Maps residue bytes, feature keys and hit scores to fixed colours. The residue lookups index
 * 256-entry tables, one entry per byte value, built from short letter lists on first use and
 * constant afterwards. Features and scores go through chains of comparisons in which the first
 * match wins.
 */
#include "app/QMColorAdditions.h"

#include "model/QMFeature.h"

#include <QString>

#include <array>

namespace {

using ResidueTable = std::array<std::optional<QColor>, 256>;

struct LetterColor
{
    const char *letters;
    float red, green, blue;
};

// The fallback goes into every entry first, so bytes that no group lists keep it. A letter listed
// in two groups would take the colour of the later one.
template <size_t N>
ResidueTable makeTable(const LetterColor (&entries)[N], std::optional<QColor> otherwise)
{
    ResidueTable table;
    table.fill(otherwise);
    for (const LetterColor &entry : entries) {
        const QColor color = QColor::fromRgbF(entry.red, entry.green, entry.blue);
        for (const char *c = entry.letters; *c; ++c) {
            table[quint8(*c)] = color;
            // Setting bit 0x20 turns an ASCII capital into its small letter: 'A' is 0x41 and
            // becomes 0x61. The lists must therefore hold capitals; a small letter would set the
            // same entry twice.
            table[quint8(*c | 0x20)] = color;
        }
    }
    return table;
}

const ResidueTable &nucleicAcidTable()
{
    static const LetterColor entries[] = {
        {"A", 0.95f, 0.95f, 0.1f},
        {"TU", 0.89f, 0.09f, 0.06f},
        {"G", 0.25f, 0.35f, 0.9f},
        {"C", 0.4f, 0.7f, 0.1f},
    };
    static const ResidueTable table = makeTable(entries, std::nullopt);
    return table;
}

const ResidueTable &traceTable()
{
    static const LetterColor entries[] = {
        {"A", 0.9f, 0.7f, 0.2f},
        {"TU", 0.9f, 0.1f, 0.1f},
        {"G", 0.2f, 0.4f, 1.0f},
        {"C", 0.1f, 0.8f, 0.1f},
    };
    // With black as the fallback no entry is empty, which is what lets traceColorForNucleicAcid
    // dereference without a test.
    static const ResidueTable table = makeTable(entries, QColor::fromRgbF(0, 0, 0));
    return table;
}

const ResidueTable &aminoAcidTable()
{
    static const LetterColor entries[] = {
        {"AGILV", 0.9f, 0.9f, 0.9f}, {"CM", 0.9f, 0.9f, 0.0f}, {"FWY", 1.0f, 0.4f, 0.0f},
        {"ST", 1.0f, 0.4f, 0.4f},    {"NQ", 0.5f, 0.4f, 1.0f}, {"HKR", 0.1f, 0.3f, 1.0f},
        {"DE", 0.9f, 0.0f, 0.0f},    {"P", 0.0f, 0.9f, 0.0f},
    };
    static const ResidueTable table = makeTable(entries, std::nullopt);
    return table;
}

} // namespace

std::optional<QColor> QMColorAdditions::colorForNucleicAcid(char residue)
{
    // Plain char may be signed: without the cast, byte 0xE9 could index entry -23 instead of 233.
    return nucleicAcidTable()[quint8(residue)];
}

QColor QMColorAdditions::traceColorForNucleicAcid(char residue)
{
    return *traceTable()[quint8(residue)];
}

std::optional<QColor> QMColorAdditions::colorForAminoAcid(char residue)
{
    return aminoAcidTable()[quint8(residue)];
}

QColor QMColorAdditions::colorForFeature(const QMFeature &feature)
{
    const QString key = feature.key();
    if (key == QLatin1String("CDS"))
        return QColor::fromRgbF(0.8f, 0.8f, 0.035f);
    if (key == QLatin1String("gene"))
        return QColor::fromRgbF(0.0f, 0.376f, 0.6f);
    if (key == QLatin1String("misc_feature"))
        return QColor::fromRgbF(0.8f, 0.365f, 0.373f);
    if (key == QLatin1String("mRNA"))
        return QColor::fromRgbF(0.302f, 0.659f, 0.133f);
    if (key == QLatin1String("repeat_unit"))
        return QColor::fromRgbF(0.62f, 0.063f, 0.082f);
    if (key == QLatin1String("source"))
        return QColor::fromRgbF(0.039f, 0.733f, 0.796f);
    // The light grey of the desktop palettes: two thirds white.
    return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
}

QColor QMColorAdditions::colorForBLASTScore(float score)
{
    // The bounds are exclusive and must stay in ascending order: 50 fails the first two tests and
    // gets the third band. NaN fails every test and gets the last colour.
    if (score < 40)
        return QColor::fromHsvF(0, 0, 0.6f);
    if (score < 50)
        return QColor::fromHsvF(0.6f, 0.7f, 0.9f);
    if (score < 80)
        return QColor::fromHsvF(0.3f, 0.7f, 0.9f);
    if (score < 200)
        return QColor::fromHsvF(0.8f, 0.7f, 0.9f);
    return QColor::fromHsvF(0, 0.7f, 0.9f);
}
