#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <utility>

namespace platform {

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
};

} // namespace platform
