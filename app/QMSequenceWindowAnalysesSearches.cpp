// The searches of the sequence window: restriction sites (restrict), PCR primers (eprimer3),
// inverted repeats (palindrome, einverted) and tandem repeats (equicktandem, etandem).
#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMRestrictionSitesWindowController.h"
#include "analysis/QMTableResultsWindowController.h"
#include "analysis/QMTextResultWindowController.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalysesSupport.h"
#include "model/QMStringAdditions.h"
#include "platform/ActionDispatcher.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace QMSequenceWindowAnalyses {

using namespace Support;

namespace {

// Selects the quick method in both method matrices: palindrome for inverted repeats, equicktandem
// for tandem repeats. The code tests for this tag alone, so any other tag leads to the accurate
// method, einverted or etandem.
constexpr int QuickMethodTag = 1;

// The text result window of a search, or its failure sheet.
Ended textSearchEnded(const QString &analysisType, const QString &failureTitle,
                      const QString &failureMessage)
{
    // The false means no connection to the sequence window: the result is plain text, so picking
    // something in it does not select residues there.
    return resultWindowOrFailure(failureTitle, failureMessage, false,
                                 [analysisType](const QMSequenceAnalyzer &analyzer) {
                                     // The maker runs once the search has ended, long after
                                     // textSearchEnded has returned, which is why analysisType is
                                     // captured by value.
                                     auto window = std::make_unique<QMTextResultWindowController>();
                                     window->setText(analyzer.result().toString());
                                     window->setAnalysisType(analysisType);
                                     return window;
                                 });
}

// One action serves both library buttons of the primer sheet; the tag of the button that sent it
// tells which field receives the chosen file.
void browseForLibraryFile(QMSequenceCommandSheet &sheet, QObject *sender)
{
    const int tag = platform::ActionDispatcher::tag(sender);
    // Tag 10 fills the mispriming library field and tag 11 the mishybridizing one. Any other tag
    // gives a null name, which ends the method below without opening a panel.
    const QString fieldName = tag == 10 ? QStringLiteral("primersPrimerMisprimingLibraryField")
                              : tag == 11
                                  ? QStringLiteral("primersInternalOligoMishybridizingLibraryField")
                                  : QString();
    // The null test keeps an unknown tag from being looked up as an outlet name; the check after
    // it covers a sheet that has no such field.
    QLineEdit *field = fieldName.isNull() ? nullptr : sheet.field(fieldName);
    if (!field)
        return;
    // QFileInfo does not understand "~", so the path must be expanded before it is split into
    // folder and file name.
    const QFileInfo current(QMStringAdditions::stringByExpandingTildeInPath(field->text()));
    // With an empty field both the folder and the file name go over empty, which leaves the
    // starting place to the panel.
    const bool located = !field->text().isEmpty();
    // The field is also the panel's context: the panel goes when the field goes, and the lambda
    // relies on this when it keeps a bare pointer to the field.
    beginOpenPanel(
        sheet, located ? current.absolutePath() : QString(),
        located ? current.fileName() : QString(), QString(), field, [field](const QString &chosen) {
            field->setText(QMStringAdditions::stringByAbbreviatingWithTildeInPath(chosen));
        });
}

// Collects the whole primer sheet into one parameter object, looking up each control by its outlet
// name. It does not check whether a field is enabled, and the numbers go on without a range check
// here; the task alone is limited. A renamed outlet must be changed here too, as the compiler
// cannot notice a wrong name.
QMSequenceAnalyzer::EPrimer3Parameters primerParameters(const QMSequenceCommandSheet &sheet)
{
    // These three helpers differ in the type they read: whole numbers, decimals or text. A count
    // read with the wrong helper would still compile, so match the helper to the member when
    // adding a field.
    const auto integer = [&sheet](const char *field) {
        return sheet.integerValue(QString::fromLatin1(field));
    };
    const auto real = [&sheet](const char *field) {
        return sheet.floatValue(QString::fromLatin1(field));
    };
    const auto text = [&sheet](const char *field) {
        return sheet.text(QString::fromLatin1(field));
    };
    QMSequenceAnalyzer::EPrimer3Parameters p;
    // The tag is forced into 0 to 4 before the cast, since a cast to an enum checks nothing: -1
    // would become 0 and 7 would become 4.
    p.task = QMSequenceAnalyzer::PrimerTask(
        std::clamp(sheet.selectedTag(QStringLiteral("primersTaskPopUpButton")), 0, 4));
    p.maxPrimers = integer("primersMaxPrimersField");
    // Left empty on purpose of the sheet's range fields: the stretch to search is taken from them
    // by perform, not from these parameters.
    p.includedRange = QString();
    // Region lists are passed on as text, without being parsed or checked here.
    p.targetRanges = text("primersPrimerTargetRegionsField");
    p.excludedRanges = text("primersPrimerExcludedRegionsField");
    p.forwardInput = text("primersPrimerInputForwardField");
    p.reverseInput = text("primersPrimerInputReverseField");
    p.requiredGCAtEnd = integer("primersPrimer3PrimeGCClampField");
    p.optimumSize = integer("primersPrimerSizeOptimumField");
    p.minSize = integer("primersPrimerSizeMinimumField");
    p.maxSize = integer("primersPrimerSizeMaximumField");
    p.optimumMeltingTemp = real("primersPrimerTmOptimumField");
    p.minMeltingTemp = real("primersPrimerTmMinimumField");
    p.maxMeltingTemp = real("primersPrimerTmMaximumField");
    p.maxMeltingTempDifference = real("primersPrimerMaxTmDifferenceField");
    p.optimumPercentGC = real("primersPrimerPercentGCOptimumField");
    p.minPercentGC = real("primersPrimerPercentGCMinimumField");
    p.maxPercentGC = real("primersPrimerPercentGCMaximumField");
    p.saltConcentration = real("primersPrimerSaltConcentrationField");
    p.dnaConcentration = real("primersPrimerDNAConcentrationField");
    p.maxMononucleotideRepeat = integer("primersPrimerMaxMononucleotideRepeatField");
    p.misprimingLibraryFile = text("primersPrimerMisprimingLibraryField");
    p.maxMispriming = real("primersPrimerMaxMisprimingField");
    p.pairMaxMispriming = real("primersPrimerPairMaxMisprimingField");
    p.maxUnknownBases = integer("primersPrimerMaxNsField");
    p.maxSelfComplementarity = real("primersPrimerMaxSelfComplementarityField");
    p.max3PrimeSelfComplementarity = real("primersPrimerMax3PrimeSelfComplementarityField");
    p.maxEndStability = real("primersPrimerMax3PrimeEndStabilityField");
    p.productOptimumLength = integer("primersProductOptimumSizeField");
    p.productAcceptableLengthRanges = text("primersProductSizeRangesField");
    p.productOptimumMeltingTemp = real("primersProductTmOptimumField");
    p.productMinMeltingTemp = real("primersProductTmMinimumField");
    p.productMaxMeltingTemp = real("primersProductTmMaximumField");
    // From here on the values concern the internal oligo, mostly repeating the primer settings
    // above with fields of their own.
    p.oligoExcludedRanges = text("primersInternalOligoExcludedRegionsField");
    p.oligoInput = text("primersInternalOligoInputField");
    p.oligoOptimumSize = integer("primersInternalOligoSizeOptimumField");
    p.oligoMinSize = integer("primersInternalOligoSizeMinimumField");
    p.oligoMaxSize = integer("primersInternalOligoSizeMaximumField");
    p.oligoOptimumMeltingTemp = real("primersInternalOligoTmOptimumField");
    p.oligoMinMeltingTemp = real("primersInternalOligoTmMinimumField");
    p.oligoMaxMeltingTemp = real("primersInternalOligoTmMaximumField");
    p.oligoOptimumPercentGC = real("primersInternalOligoPercentGCOptimumField");
    p.oligoMinPercentGC = real("primersInternalOligoPercentGCMinimumField");
    p.oligoMaxPercentGC = real("primersInternalOligoPercentGCMaximumField");
    p.oligoSaltConcentration = real("primersInternalOligoSaltConcentrationField");
    p.oligoDNAConcentration = real("primersInternalOligoDNAConcentrationField");
    p.oligoMaxSelfComplementarity = real("primersInternalOligoMaxSelfComplementarityField");
    p.oligoMax3PrimeSelfComplementarity =
        real("primersInternalOligoMax3PrimeSelfComplementarityField");
    p.oligoMaxMononucleotideRepeat = integer("primersInternalOligoMaxMononucleotideRepeatField");
    p.oligoMishybridizingLibraryFile = text("primersInternalOligoMishybridizingLibraryField");
    p.oligoMaxMishybridization = real("primersInternalOligoMaxMishybridizationField");
    // These last two are fixed and do not depend on anything in the sheet.
    p.explain = true;
    p.pickEvenIfInputInvalid = false;
    return p;
}

} // namespace

// Enables the fields that matter for the chosen task and disables the others. It runs when the
// sheet opens and again whenever the sheet sends primerTaskChanged:. It changes the enabled state
// and leaves the text alone, so input survives a switch to another task and back.
void primerTaskChanged(QMSequenceCommandSheet &sheet)
{
    const int task = sheet.selectedTag(QStringLiteral("primersTaskPopUpButton"));
    // Each row pairs a field with the tasks that use it. Task 0 enables forward, reverse, target
    // and excluded regions; task 1 enables all six; task 2 drops the reverse input and task 3 the
    // forward one; task 4 leaves just the two oligo fields.
    const std::pair<const char *, bool> fields[] = {
        {"primersPrimerInputForwardField", task < 3},
        {"primersPrimerInputReverseField", task == 0 || task == 1 || task == 3},
        {"primersInternalOligoInputField", task == 1 || task == 4},
        {"primersInternalOligoExcludedRegionsField", task == 1 || task == 4},
        {"primersPrimerTargetRegionsField", task < 4},
        {"primersPrimerExcludedRegionsField", task < 4},
    };
    for (const auto &[name, enabled] : fields) {
        // A field the sheet does not have is skipped, and the rest are still updated.
        if (QLineEdit *field = sheet.field(QString::fromLatin1(name)))
            field->setEnabled(enabled);
    }
}

// Fills in a Command and leaves checking, showing the sheet and running to perform. The other
// searches in this file follow the same pattern.
void findPrimers(QMSequenceWindowController &controller, QObject *sender)
{
    // The last argument is the prefix of the range outlets, here giving
    // "primersSequenceRangeStartField" and "primersSequenceRangeEndField".
    Command command(QStringLiteral("sequenceFindPrimers:"), {QStringLiteral("eprimer3")},
                    QStringLiteral("SequencePrimers"), QStringLiteral("primersSequence"));
    // Without a sheet the search uses a default-constructed parameter object, so the built-in
    // values are those of EPrimer3Parameters itself and not the ones written in primerParameters.
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        analyzer.setupEPrimer3WithTask(sheet ? primerParameters(*sheet)
                                             : QMSequenceAnalyzer::EPrimer3Parameters());
    };
    command.ended =
        textSearchEnded(QStringLiteral("Primers"), QStringLiteral("Primer search failed"),
                        QStringLiteral("The PCR primer search failed to complete "
                                       "using the EMBOSS command eprimer3."));
    command.helpPages = [](const QMSequenceCommandSheet &) { return QStringList{"eprimer3"}; };
    command.prepareSheet = [](QMSequenceWindowController &, QMSequenceCommandSheet &sheet) {
        // The actions are stored with the sheet and refer back to it. The QPointer turns null once
        // the sheet is destroyed, so a late call does nothing.
        QPointer<QMSequenceCommandSheet> target(&sheet);
        sheet.addSheetAction(QStringLiteral("primerTaskChanged:"), [target](QObject *) {
            if (target)
                primerTaskChanged(*target);
        });
        sheet.addSheetAction(QStringLiteral("primersBrowseForLibraryFile:"),
                             [target](QObject *sender) {
                                 if (target)
                                     browseForLibraryFile(*target, sender);
                             });
        // Called once by hand because no action has been sent yet: without it the fields would not
        // match the preselected task until the user changed it.
        primerTaskChanged(sheet);
    };
    // The command must be complete by now, as perform takes it as const and may run it straight
    // away.
    perform(controller, sender, command);
}

// Offers two programs behind one sheet. Both are named in the command because perform checks for
// the programs before the user has chosen a method, so both have to be present even for a quick
// search.
void findInvertedRepeats(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequenceFindInvertedRepeats:"),
                    {QStringLiteral("palindrome"), QStringLiteral("einverted")},
                    QStringLiteral("SequenceInvertedRepeats"), QStringLiteral("invrep"));
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        if (!sheet) {
            // In the order of the call below: lengths from 10 to 100, a gap of at most 100, no
            // mismatches, and overlapping repeats reported.
            analyzer.setupPalindromeWithMinLength(10, 100, 100, 0, true);
            return;
        }
        const auto integer = [sheet](const char *field) {
            return sheet->integerValue(QString::fromLatin1(field));
        };
        if (sheet->selectedTag(QStringLiteral("invrepMethodMatrix")) == QuickMethodTag) {
            // Gap and mismatches are unsigned, so negative input is raised to 0 first. Without
            // that, -5 would wrap around to 4294967291.
            analyzer.setupPalindromeWithMinLength(
                integer("invrepQuickPalindromeMinLengthField"),
                integer("invrepQuickPalindromeMaxLengthField"),
                quint32(std::max(integer("invrepQuickMaxGapField"), 0)),
                quint32(std::max(integer("invrepQuickAllowedMismatchesField"), 0)),
                sheet->isOn(QStringLiteral("invrepQuickReportOverlappingButton")));
        } else {
            // Five integers in a row, in the order gap penalty, threshold, match, mismatch,
            // separation. The compiler would not notice two of them swapped. They go on as typed,
            // with no lower limit.
            analyzer.setupEInvertedWithGapPenalty(integer("invrepAccurateGapPenalityField"),
                                                  integer("invrepAccurateScoreThresholdField"),
                                                  integer("invrepAccurateMatchScoreField"),
                                                  integer("invrepAccurateMismatchScoreField"),
                                                  integer("invrepAccurateMaxSeparationField"));
        }
    };
    // The message names both programs because this text is fixed before it is known which one will
    // run.
    command.ended =
        textSearchEnded(QStringLiteral("Inverted Repeats"), QStringLiteral("Repeats search failed"),
                        QStringLiteral("The inverted repeats search failed to "
                                       "complete using the EMBOSS command "
                                       "palindrome or einverted."));
    // The help follows the method selected in the sheet, using the same test as the setup above,
    // so the page belongs to the program that would run.
    command.helpPages = [](const QMSequenceCommandSheet &sheet) {
        return QStringList{sheet.selectedTag(QStringLiteral("invrepMethodMatrix")) == QuickMethodTag
                               ? QStringLiteral("palindrome")
                               : QStringLiteral("einverted")};
    };
    perform(controller, sender, command);
}

// Runs restrict and shows the sites in a window of its own kind, whose selection is carried over
// to the sequence.
void findRestrictionSites(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequenceFindRestrictionSites:"), {QStringLiteral("restrict")},
                    QStringLiteral("SequenceRestrict"), QStringLiteral("restrict"));
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        if (!sheet) {
            // Built-in values: sites of at least 4 bases, all enzymes, 1 to 2000000000 cuts, which
            // is in practice no upper limit, with blunt ends, sticky ends and ambiguous matches
            // allowed. The final false equals a sheet with the "no supplier" button on.
            analyzer.setupRestrictWithMinSiteLength(4, {QStringLiteral("all")}, 1, 2000000000, true,
                                                    true, true, false);
            return;
        }
        // The empty case is handled apart because splitting an empty string gives a list holding
        // one empty name, not an empty list. Otherwise the text is cut at the commas and nothing
        // else is removed.
        const QString enzymes = sheet->text(QStringLiteral("restrictEnzymesField"));
        // Names as typed; none means every enzyme.
        const QStringList names =
            enzymes.isEmpty() ? QStringList() : enzymes.split(QLatin1Char(','));
        // The last argument is the reverse of its button: the sheet asks whether to allow enzymes
        // without a supplier, while the analyzer is told whether to leave them out.
        analyzer.setupRestrictWithMinSiteLength(
            sheet->integerValue(QStringLiteral("restrictMinSiteLengthField")), names,
            sheet->integerValue(QStringLiteral("restrictMinCutsPerREField")),
            sheet->integerValue(QStringLiteral("restrictMaxCutsPerREField")),
            sheet->isOn(QStringLiteral("restrictAllowBluntEndButton")),
            sheet->isOn(QStringLiteral("restrictAllowStickyEndButton")),
            sheet->isOn(QStringLiteral("restrictAllowAmbiguousMatchesButton")),
            !sheet->isOn(QStringLiteral("restrictAllowNoSupplierButton")));
    };
    // The true connects the window to the sequence view, unlike the text results of the primer and
    // inverted repeat searches.
    command.ended = resultWindowOrFailure(
        QStringLiteral("Restriction site search failed"),
        QStringLiteral("The restriction site search failed to complete using the EMBOSS command "
                       "restrict."),
        true, [](const QMSequenceAnalyzer &analyzer) {
            auto window = std::make_unique<QMRestrictionSitesWindowController>();
            // The result is read as a table here, so the setup above and this window must agree on
            // what the run delivers.
            window->setRestrictionSites(analyzer.result().value<QMTable>());
            return window;
        });
    command.helpPages = [](const QMSequenceCommandSheet &) { return QStringList{"restrict"}; };
    perform(controller, sender, command);
}

// Like findInvertedRepeats, this puts a quick and an accurate program behind one sheet, but its
// results arrive as a table and not as text.
void findTandemRepeats(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequenceFindTandemRepeats:"),
                    {QStringLiteral("equicktandem"), QStringLiteral("etandem")},
                    QStringLiteral("SequenceTandemRepeats"), QStringLiteral("tanrep"));
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        if (!sheet) {
            // A largest repeat size of 600 and a threshold score of 20, passed to the quick
            // program.
            analyzer.setupEQuickTandemWithMaxRepeatSize(600, 20);
            return;
        }
        const auto integer = [sheet](const char *field) {
            return sheet->integerValue(QString::fromLatin1(field));
        };
        // The two methods read separate sets of fields, so values typed for one do not affect the
        // other.
        if (sheet->selectedTag(QStringLiteral("tanrepMethodMatrix")) == QuickMethodTag) {
            analyzer.setupEQuickTandemWithMaxRepeatSize(integer("tanrepQuickMaxRepeatSizeField"),
                                                        integer("tanrepQuickThresholdScoreField"));
        } else {
            // Unlike the quick program, etandem also takes a smallest repeat size and two
            // switches, for N as a mismatch and for a uniform consensus.
            analyzer.setupETandemWithMinRepeatSize(
                integer("tanrepAccurateMinRepeatSizeField"),
                integer("tanrepAccurateMaxRepeatSizeField"),
                integer("tanrepAccurateThresholdScoreField"),
                sheet->isOn(QStringLiteral("tanrepAccurateAllowNAsMismatchButton")),
                sheet->isOn(QStringLiteral("tanrepAccurateAllowUniformConsensusButton")));
        }
    };
    // Here "%1" is replaced by the name of the program that failed, which settles which of the two
    // it was. The table window is connected to the sequence view.
    command.ended = resultWindowOrFailure(
        QStringLiteral("Repeats search failed"),
        QStringLiteral("The tandem repeats search failed to complete using the EMBOSS command %1."),
        true, tableResultWindow(QMTandemRepeatsTable));
    // Both pages are offered whatever method is selected, so the sheet is not consulted.
    command.helpPages = [](const QMSequenceCommandSheet &) {
        return QStringList{"etandem", "equicktandem"};
    };
    perform(controller, sender, command);
}

} // namespace QMSequenceWindowAnalyses
