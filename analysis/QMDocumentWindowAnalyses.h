#pragma once

#include "analysis/QMSequenceAnalyzer.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMDocumentWindowController;
class QMResultWindowController;

// The analysis operations of a document window: checking that a program exists, running a
// prepared analyzer for the window (at once, or under the progress sheet), handing the
// ended analyzer to the command, and failure sheets. The analyses sit beside the document
// windows' library rather than in it, so each window controller gets one of these as a
// child object, made at first use and gone with the controller, which stops the run under
// its sheet.
//
// At most one analyzer runs under the window's sheet: starting another stops it, and a
// stopped run ends silently (no ended handler).
class QMDocumentWindowAnalyses : public QObject
{
    Q_OBJECT

public:
    using EndedHandler = std::function<void(const QMSequenceAnalyzerPtr &analyzer)>;

    static QMDocumentWindowAnalyses &forWindowController(QMDocumentWindowController &controller);
    ~QMDocumentWindowAnalyses() override;

    // A sheet on the document window with the title, the text and an OK button.
    void showAlertSheet(const QString &title, const QString &text);
    // True for an executable file; otherwise shows the missing-program sheet.
    bool verifyCommandExistence(const QString &path);
    void showMissingCommandError(const QString &path);
    // The message, followed by the error's description when it has one.
    void showAnalysisError(const std::optional<platform::Error> &error, const QString &title,
                           const QString &message);
    // The standard failure sheet of a run that did not succeed: its error, else the
    // program's exit; nothing for a stopped run.
    void showFailureOfAnalyzer(const QMSequenceAnalyzerPtr &analyzer);

    // With status the run ends later (the handler follows its end); without, the program runs
    // on the main thread before this returns.
    void runAnalyzer(const QMSequenceAnalyzerPtr &analyzer, bool showStatus, EndedHandler ended);
    const QMSequenceAnalyzerPtr &currentAnalyzer() const { return m_currentAnalyzer; }

    // Gives the result window to the application controller, which keeps it until it
    // closes (without one, to the document window's controller), and shows it.
    void presentResultWindow(std::unique_ptr<QMResultWindowController> resultWindow);

private:
    explicit QMDocumentWindowAnalyses(QMDocumentWindowController &controller);
    void analyzerEnded(const QMSequenceAnalyzerPtr &analyzer);
    void forgetCurrentAnalyzer();
    QWidget *window() const;

    QMDocumentWindowController &m_controller;
    QMSequenceAnalyzerPtr m_currentAnalyzer;
    EndedHandler m_currentEnded;
    platform::ObserverToken m_endObservation;
};
