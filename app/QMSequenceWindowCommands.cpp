/*
 * Carries out range selection and pattern search for a sequence window and ties the window's
 * actions to their functions. sequenceSelectRange either extracts at once, when the sender's tag
 * is 1, or presets a sheet whose confirmation leads through endSelectRangeSheet; both ways end in
 * selectRange. sequenceFindPattern runs nothing itself: it fills a Command with a program name,
 * texts and callbacks and hands it to perform.
 */
#include "app/QMSequenceWindowCommands.h"

#include "analysis/QMSequenceAnalyzer.h"
#include "analysis/QMTableResultsWindowController.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "app/QMSequenceWindowAnalysesSupport.h"
#include "app/QMSequenceWindowBLAST.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace QMSequenceWindowCommands {

using namespace QMSequenceWindowAnalyses;
using namespace QMSequenceWindowAnalyses::Support;

namespace {

// Serves two purposes: as a sender's tag it asks for the command without a sheet, as a sheet's
// result it means confirmed.
constexpr int ConfirmTag = 1;

bool isNucleicAcid(const QMSequenceWindowController &controller)
{
    // A window without a sequence counts as not nucleic, which makes sequenceFindPattern name
    // fuzzpro.
    const QMSequencePtr sequence = controller.sequence();
    return sequence && sequence->moleculeType().isNucleicAcid();
}

// Range selection

// The start at the selection (an insertion point after the last residue at the last
// residue), the end only for a selection of residues.
void presetSelectRangeSheet(QMSequenceCommandSheet &sheet, QMRange selection, quint32 length)
{
    // Selections count from 0, the fields from 1. With 100 residues, the selection {9, 5} gives
    // start 10 and end 14; an insertion point at 100 gives min(101, 100) = 100 and an empty end
    // field.
    const quint32 start = std::min(selection.location + 1, length);
    sheet.field(QStringLiteral("selectRangeStartField"))->setText(QString::number(start));
    sheet.field(QStringLiteral("selectRangeEndField"))
        ->setText(selection.length > 0 ? QString::number(selection.location + selection.length)
                                       : QString());
}

void endSelectRangeSheet(QMSequenceWindowController &controller, QMSequenceCommandSheet &sheet)
{
    // Fetched anew because the window's sequence may have changed while the sheet was up.
    const QMSequencePtr sequence = controller.sequence();
    if (!sequence)
        return;
    const QMRange range =
        rangeFromSequenceStartField(sheet.field(QStringLiteral("selectRangeStartField")),
                                    sheet.field(QStringLiteral("selectRangeEndField")), *sequence);
    selectRange(controller, range, sheet.isOn(QStringLiteral("selectRangeOpenInNewWindowButton")));
}

// Pattern search

void setupPatternSearch(QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet &sheet)
{
    const QString pattern = sheet.text(QStringLiteral("patsearchPatternField"));
    const int mismatches = sheet.integerValue(QStringLiteral("patsearchMismatchField"));
    // Has to test the same property as sequenceFindPattern, which names the program to run; the
    // complement option is passed on for nucleic acids only.
    if (analyzer.sequence()->moleculeType().isNucleicAcid())
        analyzer.setupFuzzNucWithPattern(pattern, mismatches,
                                         sheet.isOn(QStringLiteral("patsearchComplementButton")));
    else
        analyzer.setupFuzzProWithPattern(pattern, mismatches);
}

} // namespace

void selectRange(QMSequenceWindowController &controller, QMRange range, bool openInNewWindow)
{
    // Selecting in place needs a view and no external program; without a view nothing happens.
    if (!openInNewWindow) {
        if (QMSequenceView *view = controller.sequenceView()) {
            // The selection comes first, because the centring works from whatever is selected in
            // the view.
            view->setSelectedRange(range);
            view->centerSelectionInVisibleArea();
        }
        return;
    }
    const QMSequencePtr sequence = controller.sequence();
    // Stops before an analyzer is made when seqret is not to be had.
    if (!sequence || !programsExist(controller, {QStringLiteral("seqret")}))
        return;
    const QMSequenceAnalyzerPtr analyzer =
        QMSequenceAnalyzer::analyzerWithSequence(sequence, range);
    analyzer->setupSeqRet();
    analyzer->run();
    const QList<QMSequencePtr> sequences = resultSequences(analyzer);
    // Success is judged by the sequences that came back, so a run that ends without one is
    // reported as a failure.
    if (!sequences.isEmpty()) {
        analysisGaveSequences(controller, sequences, true);
        return;
    }
    showFailure(controller, analyzer, QStringLiteral("Subsequence extraction failed"),
                QStringLiteral("The selected range could not be extracted with the EMBOSS "
                               "command seqret."));
}

void sequenceSelectRange(QMSequenceWindowController &controller, QObject *sender)
{
    const QMSequencePtr sequence = controller.sequence();
    // An empty sequence is turned away here, before either way; the start preset for it would
    // otherwise be residue min(1, 0) = 0.
    if (!sequence || sequence->length() == 0) {
        showEmptySequenceError(controller);
        return;
    }
    // No sheet is shown on this way, so the range comes from the window's default instead of from
    // fields.
    if (platform::ActionDispatcher::tag(sender) == ConfirmTag) {
        selectRange(controller, defaultSequenceRangeToAnalyze(controller), true);
        return;
    }
    QMSequenceCommandSheet *sheet =
        QMSequenceCommandSheet::forOwner(controller, QStringLiteral("SequenceSelectRange"));
    if (!sheet)
        return;
    const QMSequenceView *view = controller.sequenceView();
    // Without a view the preset is an insertion point at 0: start 1 and an empty end.
    presetSelectRangeSheet(*sheet, view ? view->selectedRange() : QMRange{0, 0},
                           sequence->length());
    sheet->setHelpPages([] { return QStringList{QStringLiteral("seqret")}; });
    QPointer<QMSequenceWindowController> guard(&controller);
    QPointer<QMSequenceCommandSheet> shown(sheet);
    // The callback may run after the window or the sheet has gone, so both are checked before they
    // are dereferenced.
    sheet->beginSheet(controller.window(), [guard, shown](int tag) {
        if (tag == ConfirmTag && guard && shown)
            endSelectRangeSheet(*guard, *shown);
    });
}

void sequenceFindPattern(QMSequenceWindowController &controller, QObject *sender)
{
    // Chosen once, when the command is called; the run and the help page then name the same
    // program.
    const QString program =
        isNucleicAcid(controller) ? QStringLiteral("fuzznuc") : QStringLiteral("fuzzpro");
    Command command(QStringLiteral("sequenceFindPattern:"), {program},
                    QStringLiteral("SequencePatternSearch"), QStringLiteral("patsearch"));
    // The pattern can only come from the sheet, so tag 1 must not skip it as it does for
    // sequenceSelectRange.
    command.runsAtOnceWithTag1 = false;
    // The sheet pointer can be null by the signature; the analyzer then gets no pattern.
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        if (sheet)
            setupPatternSearch(analyzer, *sheet);
    };
    command.ended = resultWindowOrFailure(
        QStringLiteral("Pattern search failed"),
        QStringLiteral("The sequence pattern search failed to complete using the EMBOSS command "
                       "fuzznuc or fuzzpro."),
        true, tableResultWindow(QMPatternSearchTable));
    command.helpPages = [program](const QMSequenceCommandSheet &) { return QStringList{program}; };
    // Only a nucleic acid has a complementary strand to search, so the button is disabled for
    // other sequences.
    command.prepareSheet = [](QMSequenceWindowController &window, QMSequenceCommandSheet &sheet) {
        sheet.button(QStringLiteral("patsearchComplementButton"))
            ->setEnabled(isNucleicAcid(window));
    };
    perform(controller, sender, command);
}

void registerCommands()
{
    // The flag makes repeated calls harmless, so each action is added once per run of the program.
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
