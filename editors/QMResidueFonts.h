#pragma once

#include <QFont>
#include <QRawFont>

// Font sizing shared by the residue views: sizes in points, drawn as raw fonts whose pixel
// size is in the view's drawing units.
namespace QMResidueFonts {

// The editors' default: the fixed-pitch font at the size.
QFont defaultFont(double pointSize);
// The size in points; fonts sized in pixels are taken at 96 pixels an inch.
double pointSizeOf(const QFont &font);
QFont withPointSize(const QFont &font, double pointSize);
// Unhinted, so that glyphs sit where the layout's arithmetic puts them.
QRawFont rawFont(const QFont &font, double unitsPerPoint);

} // namespace QMResidueFonts
