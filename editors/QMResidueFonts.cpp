/*
 * Builds and resizes the editors' fonts and turns them into raw fonts scaled to a view's drawing
 * units.
 */
#include "editors/QMResidueFonts.h"

namespace QMResidueFonts {

namespace {
constexpr double FallbackPointSize = 12;
}

QFont defaultFont(double pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return withPointSize(font, pointSize);
}

double pointSizeOf(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // A font sized in pixels reports no positive point size: 16 pixels become 16 * 72 / 96 = 12
    // points.
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : FallbackPointSize;
}

QFont withPointSize(const QFont &font, double pointSize)
{
    QFont sized = font;
    sized.setPointSizeF(pointSize);
    return sized;
}

QRawFont rawFont(const QFont &font, double unitsPerPoint)
{
    QFont unhinted = font;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(unhinted);
    // An invalid raw font is returned unsized, so callers have to check isValid() themselves.
    if (raw.isValid())
        raw.setPixelSize(pointSizeOf(font) * unitsPerPoint);
    return raw;
}

} // namespace QMResidueFonts
