/*
 * Checks how glyph numbers are looked up per byte and kept for the next request. A subclass
 * records the characters that reach generateGlyph() and passes them on to the real generator, so a
 * character missing from the record was answered from what is already stored.
 */
#include "app/QMGlyphGenerator.h"

#include <QFont>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

// Counts the glyphs it had to generate.
class CountingGenerator : public QMGlyphGenerator
{
public:
    using QMGlyphGenerator::QMGlyphGenerator;
    mutable QList<char> generated;

protected:
    // The method is const, which is why the record it appends to is mutable.
    quint32 generateGlyph(char character) const override
    {
        generated.append(character);
        return QMGlyphGenerator::generateGlyph(character);
    }
};

QRawFont monospace()
{
    return QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans Mono"), 12));
}

TEST(QMGlyphGeneratorTest, GeneratesEachLetterOnceWithTheFontsGlyph)
{
    const QRawFont font = monospace();
    ASSERT_TRUE(font.isValid());
    CountingGenerator generator(font, QStringConverter::Latin1);
    const quint32 a = generator.glyphForCharacter('A');
    EXPECT_EQ(a, font.glyphIndexesForString(QStringLiteral("A")).value(0));
    EXPECT_NE(a, generator.glyphForCharacter('a'));
    EXPECT_EQ(generator.glyphForCharacter('A'), a);
    EXPECT_EQ(generator.generated, QList<char>({'A', 'a'}));
}

TEST(QMGlyphGeneratorTest, BytesAboveSeventyFHaveTheirOwnSlots)
{
    CountingGenerator generator(monospace(), QStringConverter::Latin1);
    const quint32 del = generator.glyphForCharacter('\x7f');
    // Where char is signed, 0x80 is a negative value, so a lookup by the plain char would miss its
    // slot.
    const quint32 high = generator.glyphForCharacter('\x80');
    const quint32 eAcute = generator.glyphForCharacter('\xe9');
    generator.glyphForCharacter('\x7f');
    generator.glyphForCharacter('\x80');
    EXPECT_EQ(generator.generated, QList<char>({'\x7f', '\x80', '\xe9'}));
    // Asked after the record was compared, because 'e' adds a fourth entry to it.
    EXPECT_NE(eAcute, generator.glyphForCharacter('e'));
    Q_UNUSED(del);
    Q_UNUSED(high);
}

TEST(QMGlyphGeneratorTest, WithoutAGlyphGenerationIsTriedAgain)
{
    CountingGenerator generator(QRawFont(), QStringConverter::Latin1);
    EXPECT_EQ(generator.glyphForCharacter('A'), QMGlyphGenerator::NoGlyph);
    EXPECT_EQ(generator.glyphForCharacter('A'), QMGlyphGenerator::NoGlyph);
    // NoGlyph is not stored as an answer, so the second request generates again.
    EXPECT_EQ(generator.generated.size(), 2);
}

} // namespace
