#include "app/QMSequenceWindowCommands.h"

#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMSequenceAnalyzer.h"
#include "analysis/QMTableResultsWindowController.h"
#include "app/QMAppController.h"
#include "app/QMSequenceSheet.h"
#include "app/QMSequenceWindowBLAST.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "app/QMSequenceWindowAnalysesSupport.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace QMSequenceWindowCommands {

using QMSequenceWindowAnalyses::analysisGaveSequences;
using QMSequenceWindowAnalyses::defaultSequenceRangeToAnalyze;
using QMSequenceWindowAnalyses::rangeFromSequenceStartField;
using QMSequenceWindowAnalyses::verifySequence;
using QMSequenceWindowAnalyses::Support::programsExist;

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
    QMSequenceWindowAnalyses::Support::presentResult(controller, analyzer, std::move(window), true);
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
    QMSequenceWindowController &controller = sheet.windowController();
    QPointer<QMSequenceWindowController> guard(&controller);
    QMDocumentWindowAnalyses::forWindowController(controller)
        .runAnalyzer(analyzer, true, [guard](const QMSequenceAnalyzerPtr &done) {
            if (guard)
                patternSearchEnded(*guard, done);
        });
}

QMSequenceSheet *patternSearchSheet(QMSequenceWindowController &controller)
{
    return QMSequenceSheet::forWindowController(
        controller, PatternSearchNibName, PatternSearchOutlets,
        QStringLiteral("endFindPatternSheet:"), whenConfirmed(searchPattern),
        helpFor(QStringLiteral("fuzznuc"), QStringLiteral("fuzzpro")));
}

} // namespace

void showEmptySequenceError(QMSequenceWindowController &controller)
{
    showAlertSheet(controller, QStringLiteral("The sequence is empty"),
                   QStringLiteral("The operation could not be performed because the current "
                                  "window contains an empty sequence."));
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
    if (!sequence || !programsExist(controller, {QStringLiteral("seqret")}))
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
    if (!programsExist(controller, {program}))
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
