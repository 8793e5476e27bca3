/*
 * Reduces a residue font and a smaller font to four layout numbers, with 0 standing in for
 * whatever an invalid font cannot supply.
 */
#include "editors/QMResidueFontMetrics.h"

#include <QRawFont>

#include <numeric>

namespace {

double meanAdvance(const QRawFont &font, const QString &text)
{
    if (!font.isValid())
        return 0;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    // Design metrics are taken without hinting adjustments, so the mean is not skewed by rounded
    // advances.
    const QList<QPointF> advances =
        font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    const double sum = std::accumulate(advances.cbegin(), advances.cend(), 0.0,
                                       [](double total, QPointF a) { return total + a.x(); });
    // Divides by the character count, so the text must not be empty; ten digits 6 wide give 60 /
    // 10 = 6.
    return sum / text.size();
}

} // namespace

QMResidueFontMetrics QMResidueFontMetrics::measure(const QRawFont &font, const QRawFont &littleFont)
{
    QMResidueFontMetrics metrics;
    metrics.capHeight = font.isValid() ? font.capHeight() : 0;
    metrics.meanWidth =
        meanAdvance(font, QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    metrics.littleCapHeight = littleFont.isValid() ? littleFont.capHeight() : 0;
    metrics.digitAdvance = meanAdvance(littleFont, QStringLiteral("0123456789"));
    return metrics;
}
