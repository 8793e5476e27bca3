#pragma once

#include <functional>

class QRawFont;

// The few numbers of the residue and position-number fonts that the editors' layout uses,
// in drawing units. A value, so that tests can lay out with exact numbers.
struct QMResidueFontMetrics
{
    double capHeight = 0;
    // Mean advance of the 52 Latin letters.
    double meanWidth = 0;
    double littleCapHeight = 0;
    // Mean advance of the ten digits.
    double digitAdvance = 0;

    static QMResidueFontMetrics measure(const QRawFont &font, const QRawFont &littleFont);
};

using QMResidueFontMeasure =
    std::function<QMResidueFontMetrics(const QRawFont &font, const QRawFont &littleFont)>;
