/*
 * Holds the page layout, in points, and the output choice for printing, and exchanges them with a
 * QPrinter. The printer's minimum margins are kept apart from the layout's, so the imageable area
 * stays known after setMargins has lifted the layout's own limit.
 */
#include "platform/PrintInfo.h"

#include <QLocale>
#include <QPrinter>

namespace platform {

namespace {

QPageSize defaultPageSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

} // namespace

// On Letter paper, 612 by 792 points, these margins leave 468 by 612.
PrintInfo::PrintInfo()
    : m_layout(defaultPageSize(), QPageLayout::Portrait, QMarginsF(72, 90, 72, 90),
               QPageLayout::Point)
{
}

PrintInfo &PrintInfo::sharedPrintInfo()
{
    static PrintInfo printInfo;
    return printInfo;
}

QSizeF PrintInfo::paperSize() const
{
    return m_layout.fullRect(QPageLayout::Point).size();
}

void PrintInfo::setMargins(const QMarginsF &margins)
{
    // Margins the paper cannot hold are refused by the layout; keep a valid layout.
    m_layout.setUnits(QPageLayout::Point);
    // A layout taken from a printer brings minimum margins that would refuse smaller ones.
    m_layout.setMinimumMargins(QMarginsF());
    m_layout.setMargins(margins);
}

QRectF PrintInfo::imageablePageBounds() const
{
    return QRectF(QPointF(), paperSize()) - m_minimumMargins;
}

void PrintInfo::applyToPrinter(QPrinter &printer) const
{
    // A file name wins over a printer name; with neither, the printer keeps its own output.
    if (!m_outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFileName);
    } else if (!m_printerName.isEmpty()) {
        printer.setPrinterName(m_printerName);
    }
    printer.setFullPage(false);
    printer.setPageLayout(m_layout);
}

void PrintInfo::takeFromPrinter(const QPrinter &printer)
{
    QPageLayout layout = printer.pageLayout();
    // Units are set first so that the minimum margins are read in points, as imageablePageBounds
    // needs them.
    layout.setUnits(QPageLayout::Point);
    m_minimumMargins = layout.minimumMargins();
    m_layout = layout;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        m_outputFileName = printer.outputFileName();
    else
        m_printerName = printer.printerName();
}

} // namespace platform
