#pragma once

// What the sequence window's commands share: the common shape of a command with a sheet,
// running for the window, and handing results to result windows.
#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMTableOutputInterpreter.h"
#include "app/QMSequenceWindowAnalyses.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMResultWindowController;

namespace QMSequenceWindowAnalyses::Support {

using Ended = std::function<void(QMSequenceWindowController &controller,
                                 const QMSequenceAnalyzerPtr &analyzer)>;
// Sets the analyzer up with the sheet's values, or with the built-in ones without a sheet.
using Setup =
    std::function<void(QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet)>;

// One command of the common shape.
struct Command
{
    // The range fields are "<prefix>RangeStartField" and "<prefix>RangeEndField".
    Command(const QString &action, const QStringList &programs, const QString &nibName,
            const QString &rangeFieldPrefix)
        : action(action), programs(programs), nibName(nibName),
          rangeStartField(rangeFieldPrefix + QStringLiteral("RangeStartField")),
          rangeEndField(rangeFieldPrefix + QStringLiteral("RangeEndField"))
    {
    }

    // Its action, whose menu validation decides which molecule types it accepts.
    QString action;
    QStringList programs;
    QString nibName;
    QString rangeStartField;
    QString rangeEndField;
    // False runs the program before the call returns, without the progress sheet.
    bool showStatus = true;
    // False: a sender of tag 1 shows the sheet too, the command having no built-in values.
    bool runsAtOnceWithTag1 = true;
    Setup setup;
    Ended ended;
    // The help pages of the sheet's Help button.
    std::function<QStringList(const QMSequenceCommandSheet &sheet)> helpPages;
    // Runs at every opening of the sheet, after the range fields are preset.
    std::function<void(QMSequenceWindowController &controller, QMSequenceCommandSheet &sheet)>
        prepareSheet;
};

// Checks sequence, molecule type and programs; then runs at once for a sender of tag 1 or
// shows the sheet, whose confirming button runs the command over the fields' range.
void perform(QMSequenceWindowController &controller, QObject *sender, const Command &command);

// False, with a beep, when the window's menu would not offer the action for its sequence.
bool acceptsMoleculeType(QMSequenceWindowController &controller, const QString &action);
bool programsExist(QMSequenceWindowController &controller, const QStringList &programs);
QString programPath(const QString &name);

QMDocumentWindowAnalyses &analysesOf(QMSequenceWindowController &controller);
void showFailure(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                 const QString &title, const QString &message);
// The result window with the analysed sequence, its range and the raw output, given to the
// application controller and shown; with a connection it selects in the window's view.
void presentResult(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                   std::unique_ptr<QMResultWindowController> window, bool connectView);
// Makes the result window of a successful run; none shows nothing.
using ResultWindowMaker =
    std::function<std::unique_ptr<QMResultWindowController>(const QMSequenceAnalyzer &analyzer)>;
// The ended operation of a command with a result window: the window, presented with the
// analysed sequence (selecting in the window's view with a connection), or the failure sheet
// with the title and message ("%1" in it names the program that failed).
Ended resultWindowOrFailure(const QString &failureTitle, const QString &failureMessage,
                            bool connectView, ResultWindowMaker makeWindow);
// A table result window of that type showing the run's table.
ResultWindowMaker tableResultWindow(QMTableType type);
// An open panel for one existing file ("Choose") as a sheet on the parameter sheet, starting
// in the folder (none: the panel's own) at the file name; chosen gets the path. It goes
// with the context.
void beginOpenPanel(QMSequenceCommandSheet &sheet, const QString &directory,
                    const QString &fileName, const QString &nameFilter, QObject *context,
                    std::function<void(const QString &path)> chosen);

// The sequences of a successful run; none after a failure.
QList<QMSequencePtr> resultSequences(const QMSequenceAnalyzerPtr &analyzer);

} // namespace QMSequenceWindowAnalyses::Support
