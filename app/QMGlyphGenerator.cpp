/*
 * Maps single bytes to glyph indexes of one font through a 256-slot table, calling generateGlyph()
 * for slots still holding NoGlyph.
 */
#include "app/QMGlyphGenerator.h"

#include <QStringDecoder>

std::shared_ptr<QMGlyphGenerator>
QMGlyphGenerator::glyphGeneratorWithFornt(const QRawFont &font,
                                          QStringConverter::Encoding characterEncoding)
{
    return std::make_shared<QMGlyphGenerator>(font, characterEncoding);
}

QMGlyphGenerator::QMGlyphGenerator(const QRawFont &font,
                                   QStringConverter::Encoding characterEncoding)
    : m_characterEncoding(characterEncoding), m_textFont(font)
{
    m_characterGlyphs.fill(NoGlyph);
}

quint32 QMGlyphGenerator::glyphForCharacter(char character)
{
    // A reference, so the result lands in the table; 'A' (65) uses slot 193.
    quint32 &slot = m_characterGlyphs[slotOf(character)];
    if (slot == NoGlyph)
        slot = generateGlyph(character);
    return slot;
}

quint32 QMGlyphGenerator::generateGlyph(char character) const
{
    if (!m_textFont.isValid())
        return NoGlyph;
    // A new decoder for each byte carries over no state from an incomplete sequence.
    QStringDecoder decoder(m_characterEncoding);
    const QString text = decoder.decode(QByteArrayView(&character, 1));
    if (text.isEmpty())
        return NoGlyph;
    const QList<quint32> glyphs = m_textFont.glyphIndexesForString(text);
    return glyphs.isEmpty() ? NoGlyph : glyphs.first();
}
