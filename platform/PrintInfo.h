#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace platform {

// How to print: paper, orientation and margins in points, how a view larger than a page is
// split up, where the view sits on the page, and the printer or the PDF file to print to.
// A value: window controllers keep copies of their document's or the shared one.
class PrintInfo
{
public:
    enum PaginationMode
    {
        AutoPagination = 0, // as many pages as the view needs
        FitPagination = 1,  // scaled down to fit the page
        ClipPagination = 2, // what lies beyond the page is not printed
    };

    // A4 (Letter where the locale measures in inches), portrait, margins of 72 points at the
    // sides and 90 at the top and bottom, automatic pagination, centred.
    PrintInfo();

    // The application's own; documents start with a copy of it.
    static PrintInfo &sharedPrintInfo();

    QPageLayout pageLayout() const { return m_layout; }
    void setPageLayout(const QPageLayout &layout) { m_layout = layout; }
    // In the orientation's direction.
    QSizeF paperSize() const;
    QMarginsF margins() const { return m_layout.margins(QPageLayout::Point); }
    void setMargins(const QMarginsF &margins);
    double leftMargin() const { return margins().left(); }
    double rightMargin() const { return margins().right(); }
    double topMargin() const { return margins().top(); }
    double bottomMargin() const { return margins().bottom(); }
    // The part of the paper the printer can mark: the paper less the printer's minimum
    // margins.
    QRectF imageablePageBounds() const;

    PaginationMode horizontalPagination() const { return m_horizontalPagination; }
    void setHorizontalPagination(PaginationMode mode) { m_horizontalPagination = mode; }
    PaginationMode verticalPagination() const { return m_verticalPagination; }
    void setVerticalPagination(PaginationMode mode) { m_verticalPagination = mode; }
    bool isHorizontallyCentered() const { return m_horizontallyCentered; }
    void setHorizontallyCentered(bool centered) { m_horizontallyCentered = centered; }
    bool isVerticallyCentered() const { return m_verticallyCentered; }
    void setVerticallyCentered(bool centered) { m_verticallyCentered = centered; }

    // Empty for the default printer.
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }
    // When set, printing writes this PDF file and needs no printer.
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &path) { m_outputFileName = path; }

    void applyToPrinter(QPrinter &printer) const;
    // Takes what the print and page-layout panels let the user change.
    void takeFromPrinter(const QPrinter &printer);

private:
    QPageLayout m_layout;
    QMarginsF m_minimumMargins;
    PaginationMode m_horizontalPagination = AutoPagination;
    PaginationMode m_verticalPagination = AutoPagination;
    bool m_horizontallyCentered = true;
    bool m_verticallyCentered = true;
    QString m_printerName;
    QString m_outputFileName;
};

} // namespace platform
