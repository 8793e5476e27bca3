/*
 * Runs sequence analyzers for a document window and puts failures and results in front of the
 * user. A run with status is recorded as the current one, together with its handler and an
 * observation of its end notification; that notification leads to analyzerEnded, which clears the
 * record before calling the handler. A run without status is not recorded and finishes inside
 * runAnalyzer. Alerts go through showAlertSheet, which also works before the window is loaded by
 * passing a null parent.
 */
#include "analysis/QMDocumentWindowAnalyses.h"

#include "analysis/QMResultWindowController.h"
#include "analysis/QMSequenceAnalysisController.h"
#include "app/QMAppController.h"
#include "app/QMDocumentWindowController.h"
#include "platform/AlertPresenter.h"

#include <QFileInfo>

QMDocumentWindowAnalyses::QMDocumentWindowAnalyses(QMDocumentWindowController &controller)
    : QObject(&controller), m_controller(controller)
{
}

QMDocumentWindowAnalyses::~QMDocumentWindowAnalyses()
{
    // A run still in progress is stopped, because the object that would receive its end is going
    // away.
    if (m_currentAnalyzer)
        m_currentAnalyzer->stop();
}

QMDocumentWindowAnalyses &
QMDocumentWindowAnalyses::forWindowController(QMDocumentWindowController &controller)
{
    // The constructor makes the new object a child of the controller, so later calls find the same
    // instance here and the controller deletes it.
    if (auto *analyses =
            controller.findChild<QMDocumentWindowAnalyses *>(QString(), Qt::FindDirectChildrenOnly))
        return *analyses;
    return *new QMDocumentWindowAnalyses(controller);
}

QWidget *QMDocumentWindowAnalyses::window() const
{
    return m_controller.isWindowLoaded() ? m_controller.window() : nullptr;
}

bool QMDocumentWindowAnalyses::verifyCommandExistence(const QString &path)
{
    // Directories can carry the execute permission too, so being executable is not enough without
    // isFile().
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return true;
    showMissingCommandError(path);
    return false;
}

void QMDocumentWindowAnalyses::showMissingCommandError(const QString &path)
{
    const QFileInfo info(path);
    const QString app = QMAppController::appName();
    // The arg() overload with several strings replaces the markers in one pass, so a "%1" inside
    // the path is left as it is.
    showAlertSheet(
        QStringLiteral("Command not found"),
        QStringLiteral("The operation could not be performed because %1 was unable to locate "
                       "the required program '%2' in the directory '%3'.\n\nPlease make sure "
                       "that the Quarrow package is installed and that the Quarrow Paths are "
                       "correctly configured in the %4 Preferences. More information is "
                       "available from the Help menu in the %5 FAQ.")
            .arg(app, info.fileName(), info.path(), app, app));
}

void QMDocumentWindowAnalyses::showAnalysisError(const std::optional<platform::Error> &error,
                                                 const QString &title, const QString &message)
{
    if (!error || error->description.isEmpty()) {
        showAlertSheet(title, message);
        return;
    }
    showAlertSheet(title, QStringLiteral("%1\n\nThe following error description was given:\n%2")
                              .arg(message, error->description));
}

void QMDocumentWindowAnalyses::showAlertSheet(const QString &title, const QString &text)
{
    platform::Alert alert;
    alert.messageText = title;
    alert.informativeText = text;
    alert.buttonTitles = {QStringLiteral("OK")};
    platform::AlertPresenter::current().beginSheet(alert, window(), [](int) {});
}

void QMDocumentWindowAnalyses::showFailureOfAnalyzer(const QMSequenceAnalyzerPtr &analyzer)
{
    if (!analyzer || analyzer->wasStopped() || analyzer->wasSuccessful())
        return;
    showAnalysisError(analyzer->error(), QStringLiteral("%1 failed").arg(analyzer->analysisName()),
                      QStringLiteral("The analysis could not be completed."));
}

void QMDocumentWindowAnalyses::runAnalyzer(const QMSequenceAnalyzerPtr &analyzer, bool showStatus,
                                           EndedHandler ended)
{
    // Passing the analyzer that is already current leaves it running with its first handler and
    // ignores the new one. A different analyzer replaces it, and the old handler is dropped with
    // the record.
    if (m_currentAnalyzer) {
        if (m_currentAnalyzer == analyzer)
            return;
        m_currentAnalyzer->stop();
        forgetCurrentAnalyzer();
    }
    if (!showStatus) {
        // The runner delivers a main-thread run's output on the main thread itself, so
        // nothing here waits for a hand-over.
        analyzer->run();
        if (ended)
            ended(analyzer);
        return;
    }
    m_currentAnalyzer = analyzer;
    m_currentEnded = std::move(ended);
    // The observation is in place before the run starts, so an end posted during the start is not
    // missed. The weak pointer keeps the callback from prolonging the analyzer's life.
    m_endObservation = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceAnalyzerDidEndNotification, analyzer.get(),
        [this, weak = std::weak_ptr(analyzer)](const platform::Notification &) {
            if (const QMSequenceAnalyzerPtr ended = weak.lock())
                analyzerEnded(ended);
        });
    if (QMSequenceAnalysisController::runSequenceAnalyzer(analyzer, window()))
        return;
    // When the controller reports false, the handler is called from here. It is moved out first
    // because forgetCurrentAnalyzer empties the member; if analyzerEnded has already taken it, it
    // is empty and is not called twice.
    EndedHandler handler = std::move(m_currentEnded);
    forgetCurrentAnalyzer();
    if (handler)
        handler(analyzer);
}

void QMDocumentWindowAnalyses::analyzerEnded(const QMSequenceAnalyzerPtr &analyzer)
{
    m_endObservation.reset();
    if (analyzer != m_currentAnalyzer)
        return;
    // Held until the handler is done: it may start the next run in this window.
    const QMSequenceAnalyzerPtr hold = m_currentAnalyzer;
    // Clearing the record before the call matters: a handler that starts another run finds no
    // current analyzer, and the new record is not wiped afterwards.
    EndedHandler handler = std::move(m_currentEnded);
    forgetCurrentAnalyzer();
    if (!analyzer->wasStopped() && handler)
        handler(analyzer);
}

void QMDocumentWindowAnalyses::forgetCurrentAnalyzer()
{
    m_endObservation.reset();
    m_currentAnalyzer.reset();
    m_currentEnded = nullptr;
}

void QMDocumentWindowAnalyses::presentResultWindow(
    std::unique_ptr<QMResultWindowController> resultWindow)
{
    if (!resultWindow)
        return;
    // The plain pointer is taken first, since both branches below leave the unique_ptr empty.
    QMResultWindowController *shown = resultWindow.get();
    if (QMAppController *app = QMAppController::sharedAppController())
        app->addStrayWindowController(std::move(resultWindow));
    else
        resultWindow.release()->setParent(&m_controller);
    shown->showResultWindow();
}
