#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;

#include <optional>
#include <utility>

namespace platform {

class PrintInfo;

// Implemented by views that lay out their own pages; others are split into pages by the
// print information's pagination modes. Coordinates are the view's, in points.
class PrintPagination
{
public:
    virtual ~PrintPagination() = default;

    // The first and last page (numbered from 1) when the view knows them; none lets the
    // print operation paginate.
    virtual std::optional<std::pair<int, int>> knowsPageRange() = 0;
    // The part of the view that the page shows.
    virtual QRectF rectForPage(int page) = 0;
    // Where on the page's printable area that part goes; the top left by default.
    virtual QPointF locationOfPrintRect(const QRectF &rect)
    {
        Q_UNUSED(rect)
        return {};
    }

    // Views that draw their own pages keep them in vector form; the others are rendered as
    // widgets, which Qt sends through a bitmap on printers. Around the run the operation calls
    // beginPrinting and endPrinting, and for each page drawPageRect with the painter's origin
    // at the top-left corner of the page's rectangle.
    virtual bool drawsPages() const { return false; }
    virtual void beginPrinting(const PrintInfo &printInfo) { Q_UNUSED(printInfo) }
    virtual void endPrinting() {}
    virtual void drawPageRect(QPainter &painter, const QRectF &rect)
    {
        Q_UNUSED(painter)
        Q_UNUSED(rect)
    }
};

} // namespace platform
