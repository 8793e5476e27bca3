#include "app/QMSequenceWindowCommands.h"

#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMSequenceAnalyzer.h"
#include "analysis/QMTableResultsWindowController.h"
#include "app/QMAppController.h"
#include "app/QMSequenceSheet.h"
#include "app/QMSequenceWindowBLAST.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <algorithm>

namespace QMSequenceWindowCommands {

namespace {

constexpr int ConfirmTag = 1;

const QString SelectRangeNibName = QStringLiteral("SequenceSelectRange");
const QStringList SelectRangeOutlets = {
    QStringLiteral("selectRangePanel"), QStringLiteral("selectRangeStartField"),
    QStringLiteral("selectRangeEndField"), QStringLiteral("selectRangeOpenInNewWindowButton")};
const QString PatternSearchNibName = QStringLiteral("SequencePatternSearch");
const QStringList PatternSearchOutlets = {
    QStringLiteral("patsearchPanel"),         QStringLiteral("patsearchComplementButton"),
    QStringLiteral("patsearchMismatchField"), QStringLiteral("patsearchPatternField"),
    QStringLiteral("patsearchRangeEndField"), QStringLiteral("patsearchRangeStartField")};

QWidget *windowOf(QMSequenceWindowController &controller)
{
    return controller.isWindowLoaded() ? controller.window() : nullptr;
}

void showAlertSheet(QMSequenceWindowController &controller, const QString &message,
                    const QString &information)
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttonTitles = {QStringLiteral("OK")};
    platform::AlertPresenter::current().beginSheet(alert, windowOf(controller), {});
}

QMSequencePtr sequenceOf(QMSequenceWindowController &controller)
{
    return controller.editedObject().as<QMSequence>();
}

bool isNucleicAcid(QMSequenceWindowController &controller)
{
    const QMSequencePtr sequence = sequenceOf(controller);
    return sequence && sequence->moleculeType().isNucleicAcid();
}

// The end action of a sheet whose OK runs its command: the sheet goes, and only OK on a
// sequence goes on.
using SheetCommand = void (*)(QMSequenceSheet &sheet, const QMSequencePtr &sequence);
QMSequenceSheet::Handler whenConfirmed(SheetCommand command)
{
    return [command](QMSequenceSheet &sheet, QObject *sender) {
        sheet.end();
        const QMSequencePtr sequence = sequenceOf(sheet.windowController());
        if (platform::ActionDispatcher::tag(sender) == ConfirmTag && sequence)
            command(sheet, sequence);
    };
}

QMSequenceSheet::Handler helpFor(const QString &nucleicProgram, const QString &proteinProgram)
{
    return [nucleicProgram, proteinProgram](QMSequenceSheet &sheet, QObject *) {
        showHelpForPrograms(
            {isNucleicAcid(sheet.windowController()) ? nucleicProgram : proteinProgram});
    };
}

QMRange rangeOfFields(const QMSequenceSheet &sheet, const QString &startField,
                      const QString &endField, const QMSequence &sequence)
{
    return rangeFromSequenceStartField(sheet.outlet<QLineEdit>(startField),
                                       sheet.outlet<QLineEdit>(endField), sequence);
}

// Range selection

void extractOrSelectRange(QMSequenceSheet &sheet, const QMSequencePtr &sequence)
{
    const QMRange range = rangeOfFields(sheet, QStringLiteral("selectRangeStartField"),
                                        QStringLiteral("selectRangeEndField"), *sequence);
    const auto *newWindow =
        sheet.outlet<QAbstractButton>(QStringLiteral("selectRangeOpenInNewWindowButton"));
    selectRange(sheet.windowController(), range, newWindow && newWindow->isChecked());
}

QMSequenceSheet *selectRangeSheet(QMSequenceWindowController &controller)
{
    const QString seqret = QStringLiteral("seqret");
    return QMSequenceSheet::forWindowController(
        controller, SelectRangeNibName, SelectRangeOutlets, QStringLiteral("endSelectRangeSheet:"),
        whenConfirmed(extractOrSelectRange), helpFor(seqret, seqret));
}

// Pattern search

void patternSearchEnded(QMSequenceWindowController &controller,
                        const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(analyzer->error(), QStringLiteral("Pattern search failed"),
                                   QStringLiteral("The sequence pattern search failed to complete "
                                                  "using the EMBOSS command fuzznuc or fuzzpro."));
        return;
    }
    auto window = QMTableResultsWindowController::withTableType(QMPatternSearchTable);
    if (!window)
        return;
    window->setTable(analyzer->result().value<QMTable>());
    QMSequenceWindowAnalyses::setAnalysedSequence(*window, analyzer);
    window->setConnectedSequenceView(QMSequenceWindowAnalyses::connectedSequenceView(controller));
    analyses.presentResultWindow(std::move(window));
}

void searchPattern(QMSequenceSheet &sheet, const QMSequencePtr &sequence)
{
    const QMRange range = rangeOfFields(sheet, QStringLiteral("patsearchRangeStartField"),
                                        QStringLiteral("patsearchRangeEndField"), *sequence);
    const QString pattern =
        sheet.outlet<QLineEdit>(QStringLiteral("patsearchPatternField"))->text();
    const int mismatches = QMSequenceSheet::integerValue(
        sheet.outlet<QLineEdit>(QStringLiteral("patsearchMismatchField")));
    const auto *complement =
        sheet.outlet<QAbstractButton>(QStringLiteral("patsearchComplementButton"));
    const QMSequenceAnalyzerPtr analyzer =
        QMSequenceAnalyzer::analyzerWithSequence(sequence, range);
    if (sequence->moleculeType().isNucleicAcid())
        analyzer->setupFuzzNucWithPattern(pattern, mismatches,
                                          complement && complement->isChecked());
    else
        analyzer->setupFuzzProWithPattern(pattern, mismatches);
    QMSequenceWindowAnalyses::runForWindow(sheet.windowController(), analyzer, true,
                                           patternSearchEnded);
}

QMSequenceSheet *patternSearchSheet(QMSequenceWindowController &controller)
{
    return QMSequenceSheet::forWindowController(
        controller, PatternSearchNibName, PatternSearchOutlets,
        QStringLiteral("endFindPatternSheet:"), whenConfirmed(searchPattern),
        helpFor(QStringLiteral("fuzznuc"), QStringLiteral("fuzzpro")));
}

} // namespace

bool verifySequence(QMSequenceWindowController &controller)
{
    const QMSequencePtr sequence = sequenceOf(controller);
    if (!sequence || sequence->length() == 0) {
        showEmptySequenceError(controller);
        return false;
    }
    const QMMoleculeType type = sequence->moleculeType();
    if (!type.isNucleicAcid() && !type.isProtein()) {
        showUnknownTypeError(controller);
        return false;
    }
    return true;
}

void showEmptySequenceError(QMSequenceWindowController &controller)
{
    showAlertSheet(controller, QStringLiteral("The sequence is empty"),
                   QStringLiteral("The operation could not be performed because the current "
                                  "window contains an empty sequence."));
}

void showUnknownTypeError(QMSequenceWindowController &controller)
{
    showAlertSheet(controller, QStringLiteral("Molecule type unknown"),
                   QStringLiteral("The operation could not be performed because %1 doesn't know "
                                  "the molecule type of the sequence. Please click the Properties "
                                  "button and specify a molecule type.")
                       .arg(QMAppController::appName()));
}

QMRange defaultSequenceRangeToAnalyze(QMSequenceWindowController &controller)
{
    const QMSequenceView *view = controller.sequenceView();
    const QMRange selection = view ? view->selectedRange() : QMRange{0, 0};
    if (selection.length > 0)
        return selection;
    const QMSequencePtr sequence = sequenceOf(controller);
    return {0, sequence ? sequence->length() : 0};
}

QMRange rangeFromSequenceStartField(const QLineEdit *startField, const QLineEdit *endField,
                                    const QMSequence &sequence)
{
    const qint64 length = sequence.length();
    if (length == 0)
        return {QMNotFound, 0};
    const auto position = [length](const QLineEdit *field, qint64 empty) {
        if (!field || field->text().isEmpty())
            return empty;
        return std::clamp<qint64>(QMSequenceSheet::integerValue(field) - 1, 0, length - 1);
    };
    qint64 start = position(startField, 0);
    qint64 end = position(endField, length - 1);
    if (start > end)
        std::swap(start, end);
    return {quint32(start), quint32(end - start + 1)};
}

void presetRangeFields(QLineEdit *startField, QLineEdit *endField, QMRange range)
{
    if (startField)
        startField->setText(QString::number(qint64(range.location) + 1));
    if (endField)
        endField->setText(QString::number(qint64(range.location) + range.length));
}

void selectRange(QMSequenceWindowController &controller, QMRange range, bool openInNewWindow)
{
    if (!openInNewWindow) {
        if (QMSequenceView *view = controller.sequenceView()) {
            view->setSelectedRange(range);
            view->centerSelectionInVisibleArea();
        }
        return;
    }
    const QMSequencePtr sequence = sequenceOf(controller);
    if (!sequence ||
        !QMSequenceWindowAnalyses::programsExist(controller, {QStringLiteral("seqret")}))
        return;
    const QMSequenceAnalyzerPtr analyzer =
        QMSequenceAnalyzer::analyzerWithSequence(sequence, range);
    analyzer->setupSeqRet();
    const bool succeeded = analyzer->run();
    const QMSequenceArrayPtr sequences = analyzer->result().value<QMSequenceArrayPtr>();
    if (succeeded && sequences && sequences->count() > 0) {
        analysisGaveSequences(controller, sequences->sequences(), true);
        return;
    }
    QMDocumentWindowAnalyses::forWindowController(controller)
        .showAnalysisError(
            analyzer->error(), QStringLiteral("Subsequence extraction failed"),
            QStringLiteral("The selected range could not be extracted with the EMBOSS command "
                           "seqret."));
}

void analysisGaveSequences(QMSequenceWindowController &controller,
                           const QList<QMSequencePtr> &sequences, bool openInNewWindows)
{
    if (openInNewWindows) {
        QMAppController *application = QMAppController::sharedAppController();
        for (const QMSequencePtr &sequence : sequences)
            if (application)
                application->openUntitledSequenceDocumentWithObject(platform::AnyObject(sequence),
                                                                    true, false, nullptr);
        return;
    }
    if (sequences.isEmpty())
        return;
    const QMSequencePtr last = sequences.constLast();
    if (controller.shouldHandleDocumentEditedObject()) {
        controller.setEditedObject(platform::AnyObject(last));
    } else if (const QMSequencePtr shown = sequenceOf(controller)) {
        shown->takeIvarsFrom(*last);
    }
}

void showHelpForPrograms(const QStringList &programs)
{
    QMAppController *application = QMAppController::sharedAppController();
    if (programs.isEmpty() || !application) {
        QApplication::beep();
        return;
    }
    for (const QString &program : programs)
        application->showHelpForEMBOSSCommand(program);
}

void sequenceSelectRange(QMSequenceWindowController &controller, QObject *sender)
{
    const QMSequencePtr sequence = sequenceOf(controller);
    if (!sequence || sequence->length() == 0) {
        showEmptySequenceError(controller);
        return;
    }
    if (platform::ActionDispatcher::tag(sender) == ConfirmTag) {
        selectRange(controller, defaultSequenceRangeToAnalyze(controller), true);
        return;
    }
    QMSequenceSheet *sheet = selectRangeSheet(controller);
    if (!sheet)
        return;
    const QMSequenceView *view = controller.sequenceView();
    const QMRange selection = view ? view->selectedRange() : QMRange{0, 0};
    // An insertion point after the last residue starts at the last residue.
    const quint32 start = std::min(selection.location + 1, sequence->length());
    sheet->outlet<QLineEdit>(QStringLiteral("selectRangeStartField"))
        ->setText(QString::number(start));
    sheet->outlet<QLineEdit>(QStringLiteral("selectRangeEndField"))
        ->setText(selection.length > 0 ? QString::number(selection.location + selection.length)
                                       : QString());
    sheet->begin();
}

void sequenceFindPattern(QMSequenceWindowController &controller, QObject *)
{
    if (!verifySequence(controller))
        return;
    const QString program =
        isNucleicAcid(controller) ? QStringLiteral("fuzznuc") : QStringLiteral("fuzzpro");
    if (!QMSequenceWindowAnalyses::programsExist(controller, {program}))
        return;
    QMSequenceSheet *sheet = patternSearchSheet(controller);
    if (!sheet)
        return;
    presetRangeFields(sheet->outlet<QLineEdit>(QStringLiteral("patsearchRangeStartField")),
                      sheet->outlet<QLineEdit>(QStringLiteral("patsearchRangeEndField")),
                      defaultSequenceRangeToAnalyze(controller));
    sheet->outlet<QWidget>(QStringLiteral("patsearchComplementButton"))
        ->setEnabled(isNucleicAcid(controller));
    sheet->begin();
}

void registerCommands()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QMSequenceWindowController::addWindowAction(QStringLiteral("sequenceSelectRange:"),
                                                sequenceSelectRange);
    QMSequenceWindowController::addWindowAction(QStringLiteral("sequenceFindPattern:"),
                                                sequenceFindPattern);
    QMSequenceWindowController::addWindowAction(QStringLiteral("sequenceBlast:"),
                                                QMSequenceWindowBLAST::sequenceBlast);
}

} // namespace QMSequenceWindowCommands
