#pragma once

#include <QRawFont>
#include <QStringConverter>

#include <array>
#include <memory>

// Glyph numbers of one font for one-byte residue letters, generated once per distinct byte,
// so that a drawing pass over thousands of letters asks the font only per distinct letter.
class QMGlyphGenerator
{
public:
    // Marks a slot whose glyph was not generated (or could not be).
    static constexpr quint32 NoGlyph = 0xFFFFFFFFu;

    static std::shared_ptr<QMGlyphGenerator>
    glyphGeneratorWithFornt(const QRawFont &font, QStringConverter::Encoding characterEncoding);

    QMGlyphGenerator(const QRawFont &font, QStringConverter::Encoding characterEncoding);
    virtual ~QMGlyphGenerator() = default;

    const QRawFont &font() const { return m_textFont; }
    // NoGlyph when the font gives none; generation is then tried again at the next request.
    quint32 glyphForCharacter(char character);

protected:
    // The font's glyph for the byte read in the encoding; NoGlyph when there is none.
    virtual quint32 generateGlyph(char character) const;

private:
    // Slots run from byte -128 (slot 0) to 127 (slot 255), the byte read as signed.
    static int slotOf(char character) { return int(static_cast<signed char>(character)) + 128; }

    std::array<quint32, 256> m_characterGlyphs;
    QStringConverter::Encoding m_characterEncoding;
    QRawFont m_textFont;
};
