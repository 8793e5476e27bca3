/*
 * Opens help documents in a text browser window and lays out copies of them for printing. The
 * named factories all go through helpWindowControllerWithFileName(), which finds the file and then
 * lets initWithFile() load the window and show it. For printing, printableViewWithPrintSize()
 * makes a HelpPrintView that reports its page range and draws page by page, and
 * printOperationDidRun() discards it.
 */
#include "app/QMHelpWindowController.h"

#include "app/QMAppController.h"
#include "platform/PrintPagination.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {

const QString HelpWindowNibName = QStringLiteral("HelpWindow");
// Help documents are HTML files of the resources' help folder.
const QString HelpFolder = QStringLiteral("help/");
const QString HelpDocumentType = QStringLiteral("html");

// The help document laid out at the page's width in points, in pages of the page's height.
class HelpPrintView : public QWidget, public platform::PrintPagination
{
public:
    // Works on a clone, so the new layout leaves the document in the browser as it is.
    HelpPrintView(const QTextDocument &contents, const QSizeF &pageSize)
        : m_document(contents.clone()), m_pageSize(pageSize),
          m_pointDevice(1, 1, QImage::Format_ARGB32)
    {
        // Laid out at 72 dots an inch, so that the document's units are the page's points.
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        // 72 / 0.0254 is about 2834.6, rounded to 2835 dots per metre.
        m_pointDevice.setDotsPerMeterX(dotsPerMeter);
        m_pointDevice.setDotsPerMeterY(dotsPerMeter);
        // The one-pixel image serves only to give the layout its resolution.
        m_document->documentLayout()->setPaintDevice(&m_pointDevice);
        m_document->setPageSize(pageSize);
        // As tall as all pages together: three pages of 800 points make 2400.
        resize(int(std::ceil(pageSize.width())),
               int(std::ceil(pageSize.height() * m_document->pageCount())));
    }

    std::optional<std::pair<int, int>> knowsPageRange() override
    {
        return std::pair{1, m_document->pageCount()};
    }
    QRectF rectForPage(int page) override
    {
        // Pages count from 1, so with a height of 800 page 3 starts at 1600.
        return {0, (page - 1) * m_pageSize.height(), m_pageSize.width(), m_pageSize.height()};
    }

    // Drawn as text, not through a bitmap of the widget.
    bool drawsPages() const override { return true; }
    void drawPageRect(QPainter &painter, const QRectF &rect) override
    {
        painter.save();
        // Moves the page's corner to the painter's origin; the rectangle given to drawContents()
        // stays in document coordinates and clips to this page.
        painter.translate(-rect.topLeft());
        m_document->drawContents(&painter, rect);
        painter.restore();
    }

private:
    std::unique_ptr<QTextDocument> m_document;
    QSizeF m_pageSize;
    QImage m_pointDevice;
};

} // namespace

std::unique_ptr<QMHelpWindowController> QMHelpWindowController::readMeWindowController()
{
    return helpWindowControllerWithFileName(QStringLiteral("Read Me"),
                                            QStringLiteral("Orlendo Read Me"));
}

std::unique_ptr<QMHelpWindowController> QMHelpWindowController::releaseNotesWindowController()
{
    return helpWindowControllerWithFileName(QStringLiteral("Release Notes"),
                                            QStringLiteral("Orlendo Release Notes"));
}

std::unique_ptr<QMHelpWindowController> QMHelpWindowController::FAQWindowController()
{
    return helpWindowControllerWithFileName(QStringLiteral("FAQ"), QStringLiteral("Orlendo FAQ"));
}

std::unique_ptr<QMHelpWindowController>
QMHelpWindowController::helpWindowControllerWithFileName(const QString &fileName,
                                                         const QString &title)
{
    const QString path = pathForHelpDocument(fileName);
    // Leaves before a controller is made or a window loaded.
    if (path.isNull())
        return nullptr;
    auto controller = std::make_unique<QMHelpWindowController>();
    if (!controller->initWithFile(path, title))
        return nullptr;
    return controller;
}

QString QMHelpWindowController::pathForHelpDocument(const QString &fileName)
{
    return QMAppController::pathForResource(HelpFolder + fileName, HelpDocumentType);
}

QMHelpWindowController::QMHelpWindowController() = default;

QMHelpWindowController::~QMHelpWindowController() = default;

QString QMHelpWindowController::defaultNibName() const
{
    return HelpWindowNibName;
}

void QMHelpWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // Bound through a plain pointer, then kept in a QPointer that turns null if the view is
    // deleted.
    QTextBrowser *view = nullptr;
    outlets.bind(view, QStringLiteral("helpView"));
    m_helpView = view;
}

bool QMHelpWindowController::initWithFile(const QString &path, const QString &title)
{
    if (!init() || !window())
        return false;
    // Only a null title keeps the window's own; an empty one that is not null replaces it.
    if (!title.isNull())
        window()->setWindowTitle(title);
    // Relies on connectOutlets() having bound the view while the window was loaded.
    if (!path.isNull())
        m_helpView->setSource(QUrl::fromLocalFile(path));
    return true;
}

QWidget *QMHelpWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    // A size counts as empty when either side is zero or less, which would leave no page to lay
    // out.
    if (!m_helpView || size.isEmpty())
        return nullptr;
    // Replaces and deletes an earlier print view. The controller keeps ownership, so the returned
    // pointer is good only until the next call or printOperationDidRun().
    m_printView = std::make_unique<HelpPrintView>(*m_helpView->document(), size);
    return m_printView.get();
}

void QMHelpWindowController::printOperationDidRun(bool)
{
    // The copy is freed whether or not printing succeeded.
    m_printView.reset();
}
