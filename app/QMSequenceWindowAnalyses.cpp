/*
 * Carries an analysis command of the sequence window from the menu to its result. perform checks
 * the sequence, the molecule type and the programs, then either starts the analysis at once or
 * shows a sheet whose confirm button starts it. Both ways meet in runWithRange, which lets the
 * command set up an analyzer and hands the finished analyzer to the command's ended function. That
 * function shows a failure or passes a result window to presentResult. Sheets and analyses finish
 * later than the call that began them, so their callbacks hold copies and guarded pointers.
 */
#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMConnectedSequenceView.h"
#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMResultWindowController.h"
#include "analysis/QMTableResultsWindowController.h"
#include "app/QMAppController.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalysesSupport.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "tools/QMQuarrowController.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

namespace QMSequenceWindowAnalyses {

namespace {

// The sequence window's view as the result windows select in it; nothing once it is gone.
class SequenceViewConnection : public QMConnectedSequenceView
{
public:
    explicit SequenceViewConnection(QMSequenceView *view) : m_view(view) {}

    void selectResidues(QMRange range) override
    {
        if (!m_view)
            return;
        // The selection is set before the scroll, which goes to whatever is selected at that
        // moment.
        m_view->setSelectedRange(range);
        m_view->autoScrollToSelection();
    }
    void unselectAll() override
    {
        if (m_view)
            m_view->unselectAll();
    }

private:
    QPointer<QMSequenceView> m_view;
};

// Starts an analysis over the range and returns without using its result, which goes to the
// command's ended function. A null sheet tells the command's setup to use its built-in values
// instead of fields.
void runWithRange(QMSequenceWindowController &controller, QMRange range,
                  const Support::Command &command, const QMSequenceCommandSheet *sheet)
{
    const QMSequencePtr sequence = controller.sequence();
    if (!sequence || range.isNotFound())
        return;
    const QMSequenceAnalyzerPtr analyzer =
        QMSequenceAnalyzer::analyzerWithSequence(sequence, range);
    // The setup has to come before runAnalyzer, since it gives the analyzer its program and
    // parameters.
    command.setup(*analyzer, sheet);
    // The window may be gone when the analysis ends; the result is then dropped. The ended
    // function is copied because the command belongs to the caller and need not live that long.
    QPointer<QMSequenceWindowController> guard(&controller);
    Support::analysesOf(controller)
        .runAnalyzer(analyzer, command.showStatus,
                     [guard, ended = command.ended](const auto &done) {
                         if (guard)
                             ended(*guard, done);
                     });
}

// Fills in the sheet and opens it; the analysis starts from the callback when the user confirms.
// The range fields are preset at every showing, so they follow the current selection rather than
// the last one.
void showSheet(QMSequenceWindowController &controller, const Support::Command &command)
{
    QMSequenceCommandSheet *sheet = QMSequenceCommandSheet::forOwner(controller, command.nibName);
    if (!sheet)
        return;
    sheet->presetRange(command.rangeStartField, command.rangeEndField,
                       defaultSequenceRangeToAnalyze(controller));
    if (command.helpPages)
        sheet->setHelpPages([sheet, pages = command.helpPages] { return pages(*sheet); });
    // Runs after the range preset, so a command's own preparation has the last word on the fields.
    if (command.prepareSheet)
        command.prepareSheet(controller, *sheet);
    QPointer<QMSequenceWindowController> guard(&controller);
    QPointer<QMSequenceCommandSheet> shown(sheet);
    // The command is captured by value for the same reason. Tag 1 is the confirm button; any other
    // tag ends the sheet without an analysis.
    sheet->beginSheet(controller.window(), [guard, shown, command](int tag) {
        if (tag != 1 || !guard || !shown)
            return;
        // The sequence is fetched again here, because the one shown when the sheet opened need not
        // be the current one.
        const QMSequencePtr sequence = guard->sequence();
        if (!sequence)
            return;
        const QMRange range = rangeFromSequenceStartField(
            shown->field(command.rangeStartField), shown->field(command.rangeEndField), *sequence);
        runWithRange(*guard, range, command, shown);
    });
}

} // namespace

namespace Support {

QString programPath(const QString &name)
{
    return QMQuarrowController::sharedInstance().pathToEMBOSSCommand(name);
}

QMDocumentWindowAnalyses &analysesOf(QMSequenceWindowController &controller)
{
    return QMDocumentWindowAnalyses::forWindowController(controller);
}

// Asks the window's own menu validation through a temporary action that carries just the command's
// name. A command thus follows the same rule as its menu item, even when it is called by another
// route. A refusal gives a beep and no message.
bool acceptsMoleculeType(QMSequenceWindowController &controller, const QString &action)
{
    QAction item;
    item.setProperty(platform::ActionDispatcher::ActionProperty, action);
    if (controller.validateMenuItem(&item))
        return true;
    QApplication::beep();
    return false;
}

// Stops at the first program that fails the check, so later ones are not looked at. An empty list
// passes.
bool programsExist(QMSequenceWindowController &controller, const QStringList &programs)
{
    QMDocumentWindowAnalyses &analyses = analysesOf(controller);
    for (const QString &program : programs) {
        if (!analyses.verifyCommandExistence(programPath(program)))
            return false;
    }
    return true;
}

void showFailure(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                 const QString &title, const QString &message)
{
    // A null analyzer is allowed here and is shown as a failure without an underlying error.
    analysesOf(controller)
        .showAnalysisError(analyzer ? analyzer->error() : std::nullopt, title, message);
}

// Gives the window what it needs to know about the analysis before it is presented, then hands
// over its ownership. A null window is ignored, so a maker that could not build one needs no check
// of its own. The analyzer must not be null when there is a window.
void presentResult(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                   std::unique_ptr<QMResultWindowController> window, bool connectView)
{
    if (!window)
        return;
    window->setAnalysedSequence(analyzer->sequence());
    window->setAnalysedSequenceRange(analyzer->sequenceRange());
    window->setAnalysisRawOutput(analyzer->rawOutput());
    if (connectView)
        window->setConnectedSequenceView(
            std::make_shared<SequenceViewConnection>(controller.sequenceView()));
    analysesOf(controller).presentResultWindow(std::move(window));
}

// Opens the file panel over the sheet and returns at once. The path arrives through chosen, which
// is not called on cancel, nor after context has been destroyed. The panel deletes itself when
// closed.
void beginOpenPanel(QMSequenceCommandSheet &sheet, const QString &directory,
                    const QString &fileName, const QString &nameFilter, QObject *context,
                    std::function<void(const QString &path)> chosen)
{
    auto *panel = new QFileDialog(sheet.panel());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Set ahead of the file mode, label and filter, because Qt wants this choice made before the
    // dialog's other properties change.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (!nameFilter.isEmpty())
        panel->setNameFilter(nameFilter);
    if (!directory.isEmpty())
        panel->setDirectory(directory);
    // The directory is set first, so that a bare file name is looked up in it.
    if (!fileName.isEmpty())
        panel->selectFile(fileName);
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QFileDialog::fileSelected, context, std::move(chosen));
    panel->open();
}

// Builds the usual ended function of a command. It runs after this call has returned, so it
// captures the texts and the maker by value.
Ended resultWindowOrFailure(const QString &failureTitle, const QString &failureMessage,
                            bool connectView, ResultWindowMaker makeWindow)
{
    return [=](QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer) {
        if (!analyzer->wasSuccessful()) {
            // The program name is filled in just where the text has a place for it; arg on a text
            // without a marker would print a Qt warning.
            const QString message = failureMessage.contains(QLatin1String("%1"))
                                        ? failureMessage.arg(analyzer->failedProgramName())
                                        : failureMessage;
            showFailure(controller, analyzer, failureTitle, message);
            return;
        }
        presentResult(controller, analyzer, makeWindow(*analyzer), connectView);
    };
}

// A window that could not be made is passed on as null, which presentResult ignores.
ResultWindowMaker tableResultWindow(QMTableType type)
{
    return [type](const QMSequenceAnalyzer &analyzer) {
        auto window = QMTableResultsWindowController::withTableType(type);
        if (window)
            window->setTable(analyzer.result().value<QMTable>());
        return std::unique_ptr<QMResultWindowController>(std::move(window));
    };
}

// An empty list stands both for a failed analysis and for a successful one without sequences.
// Callers that must tell them apart have to ask the analyzer.
QList<QMSequencePtr> resultSequences(const QMSequenceAnalyzerPtr &analyzer)
{
    if (!analyzer->wasSuccessful())
        return {};
    const QMSequenceArrayPtr array = analyzer->result().value<QMSequenceArrayPtr>();
    return array ? array->sequences() : QList<QMSequencePtr>();
}

// The common entry of the commands. The checks stop at the first refusal, so the user gets one
// message at most, and the programs are looked up last, when the sequence is known to suit the
// command.
void perform(QMSequenceWindowController &controller, QObject *sender, const Command &command)
{
    if (!verifySequence(controller) || !acceptsMoleculeType(controller, command.action) ||
        !programsExist(controller, command.programs))
        return;
    if (command.runsAtOnceWithTag1 && platform::ActionDispatcher::tag(sender) == 1)
        runWithRange(controller, defaultSequenceRangeToAnalyze(controller), command, nullptr);
    else
        showSheet(controller, command);
}

} // namespace Support

// Finds the sheet by its object name among the direct children and does not load it.
QMSequenceCommandSheet *loadedSheet(QMSequenceWindowController &controller, const QString &nibName)
{
    const auto found =
        controller.findChildren<QMSequenceCommandSheet *>(nibName, Qt::FindDirectChildrenOnly);
    return found.isEmpty() ? nullptr : found.first();
}

void showEmptySequenceError(QMSequenceWindowController &controller)
{
    Support::analysesOf(controller)
        .showAlertSheet(QStringLiteral("The sequence is empty"),
                        QStringLiteral("The operation could not be performed because the "
                                       "current window contains an empty sequence."));
}

void showUnknownTypeError(QMSequenceWindowController &controller)
{
    Support::analysesOf(controller)
        .showAlertSheet(
            QStringLiteral("Molecule type unknown"),
            QStringLiteral("The operation could not be performed because %1 doesn't know the "
                           "molecule type of the sequence. Please click the Properties button "
                           "and specify a molecule type.")
                .arg(QMAppController::appName()));
}

// Emptiness is tested first, so an empty sequence of unknown type is reported as empty.
bool verifySequence(QMSequenceWindowController &controller)
{
    const QMSequencePtr sequence = controller.sequence();
    if (!sequence || sequence->length() == 0) {
        showEmptySequenceError(controller);
        return false;
    }
    if (sequence->moleculeType().isUnknown()) {
        showUnknownTypeError(controller);
        return false;
    }
    return true;
}

// A selection of length 0 counts as none: with 1200 residues and the selection {10, 0} the result
// is {0, 1200}. Without a sequence the result is {0, 0}, not a not-found range, so callers check
// the sequence themselves.
QMRange defaultSequenceRangeToAnalyze(QMSequenceWindowController &controller)
{
    const QMSequencePtr sequence = controller.sequence();
    const QMSequenceView *view = controller.sequenceView();
    const QMRange selection = view ? view->selectedRange() : QMRange{0, 0};
    if (selection.length > 0)
        return selection;
    return QMRange{0, sequence ? sequence->length() : 0};
}

// Turns 1-based inclusive positions into a 0-based start and a length. In 100 residues, "11" and
// "20" become 10 and 19, giving {10, 10}; "50" and "5" become 49 and 4, are swapped and give {4,
// 46}.
QMRange rangeFromSequenceStartField(const QLineEdit *startField, const QLineEdit *endField,
                                    const QMSequence &sequence)
{
    const qint64 length = sequence.length();
    const auto value = [](const QLineEdit *field, qint64 empty) {
        const QString text = field ? field->text().trimmed() : QString();
        // The value for an empty field is already 0-based, so 1 is taken off typed numbers alone.
        return text.isEmpty() ? empty : qint64(QMSequenceCommandSheet::numericValue(text)) - 1;
    };
    qint64 start = value(startField, 0);
    qint64 end = value(endField, length - 1);
    // With 100 residues, a typed 0 becomes index 0 and a typed 500 becomes 99. With none, index 0
    // becomes -1, which is tested for below.
    const auto clamp = [length](qint64 index) {
        return index < 0 ? 0 : (index >= length ? length - 1 : index);
    };
    start = clamp(start);
    end = clamp(end);
    if (start > end)
        std::swap(start, end);
    // A negative start comes out of the clamp just when the length is 0. It must be caught before
    // the cast to unsigned.
    if (start < 0)
        return QMRange{QMNotFound, 0};
    return QMRange{quint32(start), quint32(end - start + 1)};
}

void analysisGaveSequences(QMSequenceWindowController &controller,
                           const QList<QMSequencePtr> &sequences, bool openInNewWindows)
{
    if (sequences.isEmpty())
        return;
    if (!openInNewWindows) {
        const QMSequencePtr replacement = sequences.last();
        // A controller that handles the edited object is given the new sequence as that object.
        // Otherwise the sequence object on show stays in place and takes over the replacement's
        // contents, so other holders of it see the change too.
        if (controller.shouldHandleDocumentEditedObject()) {
            controller.setEditedObject(platform::AnyObject(replacement));
        } else if (const QMSequencePtr shown = controller.sequence()) {
            shown->takeIvarsFrom(*replacement);
        }
        return;
    }
    QMAppController *app = QMAppController::sharedAppController();
    if (!app)
        return;
    for (const QMSequencePtr &sequence : sequences) {
        platform::Error error;
        app->openUntitledSequenceDocumentWithObject(platform::AnyObject(sequence), true, false,
                                                    &error);
    }
}

// The analyzer still has to be set up for a program before it is run. Null when the window has no
// sequence.
QMSequenceAnalyzerPtr analyzerForWindow(QMSequenceWindowController &controller)
{
    const QMSequencePtr sequence = controller.sequence();
    if (!sequence)
        return nullptr;
    return QMSequenceAnalyzer::analyzerWithSequence(sequence,
                                                    defaultSequenceRangeToAnalyze(controller));
}

void registerCommands()
{
    // The flag makes a repeated call do nothing, so no action is added twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QMResultWindowController::registerInterfaceClasses();
    using Handler = void (*)(QMSequenceWindowController &, QObject *);
    // A name here must equal the action name its command gives to perform, because the molecule
    // type check validates that name.
    const std::pair<const char *, Handler> commands[] = {
        {"sequencePlotMeltingTemperature:", plotMeltingTemperature},
        {"sequencePlotPhysicoChemicalProperties:", plotPhysicoChemicalProperties},
        {"sequencePlotHydropathy:", plotHydropathy},
        {"sequenceReverse:", reverse},
        {"sequenceComplement:", complement},
        {"sequenceReverseAndComplement:", reverseAndComplement},
        {"sequenceTranslate:", translate},
        {"sequenceBackTranslate:", backTranslate},
        {"sequenceTranslationFromFeatureTable:", translationFromFeatureTable},
        {"sequenceFindPrimers:", findPrimers},
        {"sequenceFindRestrictionSites:", findRestrictionSites},
        {"sequenceFindInvertedRepeats:", findInvertedRepeats},
        {"sequenceFindTandemRepeats:", findTandemRepeats},
    };
    for (const auto &[action, handler] : commands)
        QMSequenceWindowController::addWindowAction(QString::fromLatin1(action), handler);
}

} // namespace QMSequenceWindowAnalyses
