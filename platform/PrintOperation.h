#pragma once

#include "platform/PrintInfo.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace platform {

class PrintPagination;

// Prints a view with a print information: the view's own pages when it implements
// PrintPagination, else the pages its size needs under the pagination modes. A PDF output
// file in the print information needs no printer.
class PrintOperation
{
public:
    PrintOperation(QWidget *view, const PrintInfo &printInfo);

    QWidget *view() const { return m_view; }
    const PrintInfo &printInfo() const { return m_printInfo; }
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPrintPanel = shows; }

    // The parts of the view, in view coordinates, that go on the pages, in page order, and
    // the scale the view is printed at.
    QList<QRectF> pageRects() const;
    double scale() const;

    // Prints at once, without panels; false when printing failed or the view is gone.
    bool runOperation();
    // With the print panel, when it shows, as a sheet on the window (application-modal
    // without one); the completion receives whether the pages were printed (false also when
    // the user cancelled). It may run before this returns.
    void runOperationModalForWindow(QWidget *window, std::function<void(bool success)> completion);

private:
    bool printTo(QPrinter &printer) const;
    // The drawer, when there is one, draws the pages itself; others are rendered.
    bool printPages(QPrinter &printer, PrintPagination *pagination, PrintPagination *drawer) const;
    QSizeF printableSize() const;

    QPointer<QWidget> m_view;
    PrintInfo m_printInfo;
    bool m_showsPrintPanel = true;
};

} // namespace platform
