/*
 * Loads the viewer page and hands it the structure's text in stages. updateView resets the
 * handover and loads the page, loadFinished starts the timer, and each tick may ask the page
 * whether its viewer is ready. A true answer leads to passMolecule, which sends the text and then
 * emits moleculePassed. m_passedMolecule marks the handover as made, and m_readyCheckPending keeps
 * questions from overlapping. Replacing the edited object after the view exists starts the
 * sequence again.
 */
#include "analysis/QMMoleculeStructureWindowController.h"

#include "analysis/QMMoleculeStructure.h"
#include "app/QMAppController.h"
#include "platform/AlertPresenter.h"
#include "platform/InterfaceOwner.h"
#include "platform/WidgetFactory.h"
#include "tools/QMQuarrowController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// One profile for every structure window, kept in memory only: nothing of the pages is
// written to disk.
QWebEngineProfile *privateProfile()
{
    // A page must not outlive its profile, so the profile belongs to the application and not to
    // one window.
    static QWebEngineProfile *profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

// The text as one JSON string literal, a valid script expression whatever it holds.
QString scriptStringLiteral(const QString &text)
{
    // JSON escapes quotes, backslashes and line breaks. The text a"b becomes the 8 bytes ["a\"b"],
    // and mid(1, 6) drops the brackets to leave "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[" literal "]"
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QMMoleculeStructureWindowController::QMMoleculeStructureWindowController()
{
    registerInterfaceClasses();
    m_appletReadyCheckTimer.setInterval(AppletReadyCheckInterval);
    connect(&m_appletReadyCheckTimer, &QTimer::timeout, this,
            &QMMoleculeStructureWindowController::handleAppletReadyCheckTimer);
}

QMMoleculeStructureWindowController::~QMMoleculeStructureWindowController()
{
    m_appletReadyCheckTimer.stop();
    // The pointer is null if the interface was never loaded or the view is already gone.
    // Disconnecting keeps a late load signal from reaching the controller while its base classes
    // are torn down.
    if (m_webView) {
        m_webView->stop();
        disconnect(m_webView, nullptr, this, nullptr);
    }
}

void QMMoleculeStructureWindowController::registerInterfaceClasses()
{
    if (!platform::WidgetFactory::isRegistered(QStringLiteral("QWebEngineView")))
        platform::WidgetFactory::registerClass<QWebEngineView>(QStringLiteral("QWebEngineView"));
}

QString QMMoleculeStructureWindowController::defaultNibName() const
{
    return QStringLiteral("MoleculeStructure");
}

void QMMoleculeStructureWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QWebEngineView *view = nullptr;
    outlets.bind(view, QStringLiteral("webView"));
    m_webView = view;
}

void QMMoleculeStructureWindowController::windowDidLoad()
{
    QMDocumentWindowController::windowDidLoad();
    // Replaces the view's default page, so that the content loads under the in-memory profile. The
    // view is the page's parent and deletes it.
    auto *page = new QWebEnginePage(privateProfile(), m_webView);
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // The page loads the viewer's script from the tools package's folder.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_webView->setPage(page);
    page->history()->clear();
    // Connected before updateView starts the first load, whose end would otherwise go unnoticed
    // and leave the timer idle.
    connect(m_webView, &QWebEngineView::loadFinished, this,
            &QMMoleculeStructureWindowController::loadFinished);
    updateView();
}

QWidget *QMMoleculeStructureWindowController::printableViewWithPrintSize(const QSizeF &)
{
    return m_webView;
}

void QMMoleculeStructureWindowController::configurePrintInfo(platform::PrintInfo &printInfo)
{
    // The base class goes first, so that landscape overrides whatever orientation it sets.
    QMDocumentWindowController::configurePrintInfo(printInfo);
    QPageLayout layout = printInfo.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    printInfo.setPageLayout(layout);
}

void QMMoleculeStructureWindowController::updateView()
{
    // Polling stops until the new page has loaded, and the cleared flag lets that page receive the
    // text.
    m_appletReadyCheckTimer.stop();
    m_passedMolecule = false;
    if (!editedObject().as<QMMoleculeStructure>()) {
        m_webView->setHtml(QString(), QUrl::fromLocalFile(QStringLiteral("/")));
        return;
    }
    const QString pagePath =
        QMAppController::pathForResource(QStringLiteral("JmolApplet"), QStringLiteral("html"));
    QFile pageFile(pagePath);
    if (pagePath.isEmpty() || !pageFile.open(QIODevice::ReadOnly))
        return;
    const QString page = QString::fromUtf8(pageFile.readAll());
    const QString viewerFolder =
        QMQuarrowController::sharedInstance().pathToQuarrow() + QStringLiteral("/share/jmol");
    if (!QFileInfo(viewerFolder).isDir()) {
        // Closing the window while it is being made would pull it away under its maker.
        QMetaObject::invokeMethod(this,
                                  &QMMoleculeStructureWindowController::showMissingViewerAlert,
                                  Qt::QueuedConnection);
        return;
    }
    // The base URL needs its final slash: x.js then resolves to share/jmol/x.js, whereas without
    // it the last part would be replaced, giving share/x.js.
    m_webView->setHtml(page, QUrl::fromLocalFile(viewerFolder + QLatin1Char('/')));
}

void QMMoleculeStructureWindowController::showMissingViewerAlert()
{
    // After the close no member of the controller is used, so the alert does not depend on the
    // controller outliving its window.
    if (QWidget *shown = window())
        shown->close();
    platform::Alert alert;
    alert.messageText = QStringLiteral("Failed to show molecule");
    alert.informativeText = QStringLiteral("The Jmol program could not be found in Quarrow. %1 "
                                           "depends on Jmol to display molecule structures.")
                                .arg(QMAppController::appName());
    alert.buttonTitles = {QStringLiteral("OK")};
    platform::AlertPresenter::current().runModal(alert);
}

void QMMoleculeStructureWindowController::loadFinished(bool)
{
    // A finished load does not mean that the viewer has started, hence the polling. A load signal
    // that comes after the handover does not start it again.
    if (!m_passedMolecule)
        m_appletReadyCheckTimer.start();
}

void QMMoleculeStructureWindowController::handleAppletReadyCheckTimer()
{
    // The script runs asynchronously: one question at a time.
    if (m_readyCheckPending || !m_webView)
        return;
    // Set until the answer arrives. If a question asked at 0 ms is answered at 500 ms, the ticks
    // at 200 and 400 ms do nothing and the one at 600 ms can ask again.
    m_readyCheckPending = true;
    // The answer may come after the controller is destroyed; the guarded pointer is then null and
    // the callback returns.
    const QPointer<QMMoleculeStructureWindowController> self(this);
    m_webView->page()->runJavaScript(
        QStringLiteral("appletReady()"), [self](const QVariant &ready) {
            if (!self)
                return;
            self->m_readyCheckPending = false;
            // The type is checked first because toBool() alone would also accept a string such as
            // "loading". A failed call yields no boolean, so the next tick asks again. The last
            // test ignores an answer that comes after the handover.
            if (ready.typeId() == QMetaType::Bool && ready.toBool() && !self->m_passedMolecule)
                self->passMolecule();
        });
}

void QMMoleculeStructureWindowController::passMolecule()
{
    m_appletReadyCheckTimer.stop();
    const QMMoleculeStructurePtr structure = editedObject().as<QMMoleculeStructure>();
    const QString text = structure ? structure->contents() : QString();
    // Set before the script runs, so that a late answer or load signal cannot pass the text twice.
    // hasPassedMolecule() is therefore true somewhat before moleculePassed is emitted.
    m_passedMolecule = true;
    const QPointer<QMMoleculeStructureWindowController> self(this);
    m_webView->page()->runJavaScript(QStringLiteral("jmolLoadInline(") + scriptStringLiteral(text) +
                                         QLatin1Char(')'),
                                     [self](const QVariant &) {
                                         if (self)
                                             emit self->moleculePassed();
                                     });
}

void QMMoleculeStructureWindowController::editedObjectWasReplacedBy(
    const platform::AnyObject &oldObject, const platform::AnyObject &newObject)
{
    // Without a view there is nothing to refresh yet: windowDidLoad calls updateView itself once
    // the interface is loaded.
    if (m_webView)
        updateView();
    QMDocumentWindowController::editedObjectWasReplacedBy(oldObject, newObject);
}
