/*
 * Prints a widget page by page on a printer or into a PDF file. Both run methods set up a
 * high-resolution QPrinter from the print information and end in printTo, which puts printPages
 * between the drawer's begin and end calls. The page rectangles come from the view when it knows
 * its page range, else from cutting its size into printable areas. Layout is done in points, one
 * view unit counting as one point at scale 1, and the painter converts to device dots.
 */
#include "platform/PrintOperation.h"

#include "platform/PrintPagination.h"

#include <QLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <memory>

namespace platform {

namespace {

// Page starts along one direction of the view, for a page extent in view units.
QList<double> pageStarts(double viewExtent, double pageExtent, PrintInfo::PaginationMode mode)
{
    QList<double> starts{0};
    // Fitting and clipping need a single page, and an extent of zero or less would keep the loop
    // below from ending.
    if (mode != PrintInfo::AutoPagination || pageExtent <= 0)
        return starts;
    // The half unit of slack stops a rounding remainder from opening a page: a view of 934 on
    // pages of 466.8 gives 0 and 466.8, and the last 0.4 is dropped.
    for (double start = pageExtent; start < viewExtent - 0.5; start += pageExtent)
        starts.append(start);
    return starts;
}

} // namespace

PrintOperation::PrintOperation(QWidget *view, const PrintInfo &printInfo)
    : m_view(view), m_printInfo(printInfo)
{
}

// In points: paper of 595 by 842 with margins of 72 and 90 leaves 451 by 662.
QSizeF PrintOperation::printableSize() const
{
    const QSizeF paper = m_printInfo.paperSize();
    const QMarginsF margins = m_printInfo.margins();
    return {paper.width() - margins.left() - margins.right(),
            paper.height() - margins.top() - margins.bottom()};
}

double PrintOperation::scale() const
{
    if (!m_view)
        return 1;
    const QSizeF page = printableSize();
    const QSizeF view = m_view->size();
    double scale = 1;
    if (m_printInfo.horizontalPagination() == PrintInfo::FitPagination &&
        view.width() > page.width())
        scale = page.width() / view.width();
    // The height is tested after the width's reduction, so the smaller factor wins: a view of 1000
    // by 2000 on 500 by 700 gets 0.5 first, is still 1000 high, and ends at 0.35.
    if (m_printInfo.verticalPagination() == PrintInfo::FitPagination &&
        view.height() * scale > page.height())
        scale = page.height() / view.height();
    return scale;
}

QList<QRectF> PrintOperation::pageRects() const
{
    QList<QRectF> rects;
    if (!m_view)
        return rects;
    if (auto *pagination = dynamic_cast<PrintPagination *>(m_view.data())) {
        if (const auto range = pagination->knowsPageRange()) {
            for (int page = range->first; page <= range->second; ++page)
                rects.append(pagination->rectForPage(page));
            return rects;
        }
    }
    const double factor = scale();
    // The printable area in view units: at a scale of 0.5, 500 points hold 1000 units.
    const QSizeF page = printableSize() / factor;
    const QSizeF view = m_view->size();
    const QList<double> tops =
        pageStarts(view.height(), page.height(), m_printInfo.verticalPagination());
    const QList<double> lefts =
        pageStarts(view.width(), page.width(), m_printInfo.horizontalPagination());
    // Pages run left to right, then down. Those at the right and bottom edges are cut to the view,
    // which the centring later relies on.
    for (double top : tops) {
        for (double left : lefts) {
            const QRectF rect =
                QRectF(left, top, page.width(), page.height()).intersected(QRectF(QPointF(), view));
            rects.append(rect);
        }
    }
    return rects;
}

bool PrintOperation::printTo(QPrinter &printer) const
{
    if (!m_view)
        return false;
    // Applies a pending layout, so that the children have their final places when they are
    // rendered.
    if (QLayout *layout = m_view->layout())
        layout->activate();
    auto *pagination = dynamic_cast<PrintPagination *>(m_view.data());
    PrintPagination *drawer = pagination && pagination->drawsPages() ? pagination : nullptr;
    // Comes before the page rectangles are asked for, so a view can lay out its pages here.
    // endPrinting follows even when printing fails.
    if (drawer)
        drawer->beginPrinting(m_printInfo);
    const bool printed = printPages(printer, pagination, drawer);
    if (drawer)
        drawer->endPrinting();
    return printed;
}

bool PrintOperation::printPages(QPrinter &printer, PrintPagination *pagination,
                                PrintPagination *drawer) const
{
    const QList<QRectF> rects = pageRects();
    QPainter painter;
    if (rects.isEmpty() || !painter.begin(&printer))
        return false;
    const double pointsToDevice = printer.resolution() / 72.0;
    const QSizeF printable = printableSize();
    const double factor = pagination && pagination->knowsPageRange() ? 1 : scale();
    for (qsizetype page = 0; page < rects.size(); ++page) {
        // Beginning the painter already opened the first page.
        if (page > 0 && !printer.newPage())
            return false;
        const QRectF rect = rects.at(page);
        QPointF origin;
        if (pagination) {
            // A view that places its pages does its own centring.
            origin = pagination->locationOfPrintRect(rect);
        } else {
            const QSizeF size = rect.size() * factor;
            if (m_printInfo.isHorizontallyCentered() && size.width() < printable.width())
                origin.rx() += (printable.width() - size.width()) / 2;
            if (m_printInfo.isVerticallyCentered() && size.height() < printable.height())
                origin.ry() += (printable.height() - size.height()) / 2;
        }
        painter.save();
        // The last transformation acts first on what is drawn: the view's scale, then the origin
        // in points, then the conversion to dots. The origin is therefore not scaled by the
        // factor.
        painter.scale(pointsToDevice, pointsToDevice);
        painter.translate(origin);
        painter.scale(factor, factor);
        if (drawer) {
            drawer->drawPageRect(painter, rect);
        } else {
            // The shift and the target offset cancel out up to rounding, which puts the part's
            // corner at the origin.
            painter.translate(-rect.topLeft());
            m_view->render(&painter, rect.topLeft().toPoint(), QRegion(rect.toAlignedRect()),
                           QWidget::DrawChildren);
        }
        painter.restore();
    }
    return painter.end();
}

bool PrintOperation::runOperation()
{
    QPrinter printer(QPrinter::HighResolution);
    m_printInfo.applyToPrinter(printer);
    return printTo(printer);
}

void PrintOperation::runOperationModalForWindow(QWidget *window,
                                                std::function<void(bool success)> completion)
{
    if (!m_showsPrintPanel) {
        const bool success = runOperation();
        if (completion)
            completion(success);
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    m_printInfo.applyToPrinter(*printer);
    auto *panel = new QPrintDialog(printer.get(), window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The dialog returns at once, so the callback holds a copy of the operation and a share of the
    // printer. If the view is deleted meanwhile, the copy's pointer turns null and printTo returns
    // false.
    const PrintOperation operation = *this;
    QObject::connect(
        panel, &QDialog::finished, panel, [operation, printer, completion](int result) {
            const bool success = result == QDialog::Accepted && operation.printTo(*printer);
            if (completion)
                completion(success);
        });
    panel->open();
}

} // namespace platform
