/*
 * Describes the parameter sheet of each sequence command and carries confirmed values over to
 * later sheets through the user defaults. A table gives, for each interface file, the end action
 * and the outlets that the base class is constructed with. forOwner() finds or loads the one sheet
 * a window controller has for a command. sheetLoaded() fills the controls and sheetConfirmed()
 * stores them, both under defaultsKey() and both leaving out what persists() rejects. An outlet's
 * name thus matters twice: it is part of the key, and its ending can exclude it from being kept.
 */
#include "app/QMSequenceCommandSheet.h"

#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <map>

namespace {

struct SheetOutlets
{
    QString endAction;
    // Includes the panel itself beside its controls; persists() sorts the panel out again by its
    // name.
    QStringList outlets;
    // Filled by the command at every opening, so not kept.
    QStringList preset = {};
};

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

const std::map<QString, SheetOutlets> &sheets()
{
    // Built at the first call and shared from then on. A row holds the end action, the outlets
    // and, in the BLAST row alone, the outlets that are not kept. Those also stand in the main
    // list, since they are still outlets of the sheet.
    static const std::map<QString, SheetOutlets> table{
        {QStringLiteral("SequenceSelectRange"),
         {QStringLiteral("endSelectRangeSheet:"),
          names({"selectRangePanel", "selectRangeStartField", "selectRangeEndField",
                 "selectRangeOpenInNewWindowButton"})}},
        {QStringLiteral("SequencePatternSearch"),
         {QStringLiteral("endFindPatternSheet:"),
          names({"patsearchPanel", "patsearchComplementButton", "patsearchMismatchField",
                 "patsearchPatternField", "patsearchRangeEndField", "patsearchRangeStartField"})}},
        {QStringLiteral("SequenceBLAST"),
         {QStringLiteral("endBlastSheet:"),
          names({"blastPanel", "blastDatabasePopUp", "blastRangeStartField", "blastRangeEndField",
                 "blastProgramField"}),
          names({"blastDatabasePopUp", "blastProgramField"})}},
        {QStringLiteral("SequencePlotMeltingTemp"),
         {QStringLiteral("endPlotMeltingTempSheet:"),
          names({"plotMeltingTempPanel", "plotMeltingTempWindowSizeField",
                 "plotMeltingTempShiftIncrementField", "plotMeltingTempDNAConcentrationField",
                 "plotMeltingTempSaltConcentrationField", "plotMeltingTempRangeStartField",
                 "plotMeltingTempRangeEndField"})}},
        {QStringLiteral("SequencePlotHydropathy"),
         {QStringLiteral("endPlotHydropathySheet:"),
          names({"plotHydropathyPanel", "plotHydropathyWindowSizeField",
                 "plotHydropathyRangeStartField", "plotHydropathyRangeEndField"})}},
        {QStringLiteral("SequencePlotPCProperties"),
         {QStringLiteral("endPlotPCPropertiesSheet:"),
          names({"plotPCPropertiesPanel", "plotPCPropertiesRangeStartField",
                 "plotPCPropertiesRangeEndField"})}},
        {QStringLiteral("SequenceReverse"),
         {QStringLiteral("endReverseSheet:"),
          names({"reversePanel", "reverseRangeStartField", "reverseRangeEndField",
                 "reverseOpenInNewWindowButton"})}},
        {QStringLiteral("SequenceComplement"),
         {QStringLiteral("endComplementSheet:"),
          names({"complementPanel", "complementRangeStartField", "complementRangeEndField",
                 "complementOpenInNewWindowButton"})}},
        {QStringLiteral("SequenceReverseAndComplement"),
         {QStringLiteral("endReverseAndComplementSheet:"),
          names({"reverseAndComplementPanel", "reverseAndComplementRangeStartField",
                 "reverseAndComplementRangeEndField",
                 "reverseAndComplementOpenInNewWindowButton"})}},
        {QStringLiteral("SequenceTranslate"),
         {QStringLiteral("endTranslateSheet:"),
          names({"translatePanel", "translateRegionPopUpButton", "translateGeneticCodePopUpButton",
                 "translateRangeStartField", "translateRangeEndField"})}},
        {QStringLiteral("SequenceBackTranslate"),
         {QStringLiteral("endBackTranslateSheet:"),
          names({"backTranslatePanel", "backTranslateCodonUsageFileField",
                 "backTranslateRangeStartField", "backTranslateRangeEndField"})}},
        {QStringLiteral("SequenceRestrict"),
         {QStringLiteral("endRestrictSheet:"),
          names({"restrictPanel", "restrictMinSiteLengthField", "restrictEnzymesField",
                 "restrictMinCutsPerREField", "restrictMaxCutsPerREField",
                 "restrictAllowBluntEndButton", "restrictAllowStickyEndButton",
                 "restrictAllowAmbiguousMatchesButton", "restrictAllowNoSupplierButton",
                 "restrictRangeStartField", "restrictRangeEndField"})}},
        {QStringLiteral("SequenceInvertedRepeats"),
         {QStringLiteral("endInvertedRepeatsSheet:"),
          names({"invrepPanel", "invrepMethodMatrix", "invrepAccurateGapPenalityField",
                 "invrepAccurateMatchScoreField", "invrepAccurateMaxSeparationField",
                 "invrepAccurateMismatchScoreField", "invrepAccurateScoreThresholdField",
                 "invrepQuickAllowedMismatchesField", "invrepQuickMaxGapField",
                 "invrepQuickPalindromeMaxLengthField", "invrepQuickPalindromeMinLengthField",
                 "invrepQuickReportOverlappingButton", "invrepRangeEndField",
                 "invrepRangeStartField"})}},
        {QStringLiteral("SequenceTandemRepeats"),
         {QStringLiteral("endTandemRepeatsSheet:"),
          names({"tanrepPanel", "tanrepMethodMatrix", "tanrepAccurateMaxRepeatSizeField",
                 "tanrepAccurateMinRepeatSizeField", "tanrepAccurateThresholdScoreField",
                 "tanrepAccurateAllowNAsMismatchButton",
                 "tanrepAccurateAllowUniformConsensusButton", "tanrepQuickMaxRepeatSizeField",
                 "tanrepQuickThresholdScoreField", "tanrepRangeEndField",
                 "tanrepRangeStartField"})}},
        {QStringLiteral("SequencePrimers"),
         {QStringLiteral("endPrimersSheet:"),
          names({"primersPanel",
                 "primersSequenceRangeStartField",
                 "primersSequenceRangeEndField",
                 "primersTaskPopUpButton",
                 "primersMaxPrimersField",
                 "primersPrimerInputForwardField",
                 "primersPrimerInputReverseField",
                 "primersInternalOligoInputField",
                 "primersPrimerTargetRegionsField",
                 "primersPrimerExcludedRegionsField",
                 "primersInternalOligoExcludedRegionsField",
                 "primersPrimerMisprimingLibraryField",
                 "primersInternalOligoMishybridizingLibraryField",
                 "primersPrimerSizeOptimumField",
                 "primersPrimerSizeMinimumField",
                 "primersPrimerSizeMaximumField",
                 "primersPrimerPercentGCOptimumField",
                 "primersPrimerPercentGCMinimumField",
                 "primersPrimerPercentGCMaximumField",
                 "primersPrimerTmOptimumField",
                 "primersPrimerTmMinimumField",
                 "primersPrimerTmMaximumField",
                 "primersPrimerMaxTmDifferenceField",
                 "primersPrimerMaxMisprimingField",
                 "primersPrimerPairMaxMisprimingField",
                 "primersPrimer3PrimeGCClampField",
                 "primersPrimerMax3PrimeEndStabilityField",
                 "primersPrimerMaxNsField",
                 "primersPrimerMaxMononucleotideRepeatField",
                 "primersPrimerMaxSelfComplementarityField",
                 "primersPrimerMax3PrimeSelfComplementarityField",
                 "primersPrimerSaltConcentrationField",
                 "primersPrimerDNAConcentrationField",
                 "primersInternalOligoSizeOptimumField",
                 "primersInternalOligoSizeMinimumField",
                 "primersInternalOligoSizeMaximumField",
                 "primersInternalOligoPercentGCOptimumField",
                 "primersInternalOligoPercentGCMinimumField",
                 "primersInternalOligoPercentGCMaximumField",
                 "primersInternalOligoTmOptimumField",
                 "primersInternalOligoTmMinimumField",
                 "primersInternalOligoTmMaximumField",
                 "primersInternalOligoMaxSelfComplementarityField",
                 "primersInternalOligoMax3PrimeSelfComplementarityField",
                 "primersInternalOligoMaxMononucleotideRepeatField",
                 "primersInternalOligoMaxMishybridizationField",
                 "primersInternalOligoSaltConcentrationField",
                 "primersInternalOligoDNAConcentrationField",
                 "primersProductOptimumSizeField",
                 "primersProductSizeRangesField",
                 "primersProductTmOptimumField",
                 "primersProductTmMinimumField",
                 "primersProductTmMaximumField"})}},
    };
    return table;
}

} // namespace

// The two lookups are static because they run before the base class is constructed. An interface
// file that is not in the table gives no outlets and an empty action name.
QMSequenceCommandSheet::QMSequenceCommandSheet(const QString &nibName, QObject *parent)
    : QMParameterSheet(nibName, outletNames(nibName), endActionName(nibName), parent)
{
}

// Returns null when the sheet can't be loaded, so callers have to test the result. The window
// controller is the parent and owns the sheet, which is deleted along with it.
QMSequenceCommandSheet *QMSequenceCommandSheet::forOwner(QObject &windowController,
                                                         const QString &nibName)
{
    // The children of the controller serve as the cache. This relies on a sheet's object name
    // being its interface file name. Only direct children count, so a sheet that belongs to some
    // nested object is not picked up.
    const auto found = windowController.findChildren<QMSequenceCommandSheet *>(
        nibName, Qt::FindDirectChildrenOnly);
    if (!found.isEmpty())
        return found.first();
    auto *sheet = new QMSequenceCommandSheet(nibName, &windowController);
    if (sheet->load())
        return sheet;
    // A sheet that failed to load must not stay behind as a child: the next call would find it
    // above and return it as if it were ready. With it gone, the next call tries to load again.
    delete sheet;
    return nullptr;
}

QStringList QMSequenceCommandSheet::outletNames(const QString &nibName)
{
    const auto entry = sheets().find(nibName);
    return entry == sheets().end() ? QStringList() : entry->second.outlets;
}

QString QMSequenceCommandSheet::endActionName(const QString &nibName)
{
    const auto entry = sheets().find(nibName);
    return entry == sheets().end() ? QString() : entry->second.endAction;
}

QStringList QMSequenceCommandSheet::knownNibNames()
{
    QStringList result;
    // The map orders its keys by character code, so capitals come before small letters:
    // "SequenceBLAST" stands ahead of "SequenceBackTranslate".
    for (const auto &entry : sheets())
        result.append(entry.first);
    return result;
}

// Converts a zero-based location and length to one-based first and last positions: location 9 and
// length 5 fill in 10 and 14. An empty range at 9 gives 10 and 9, an end below its start. A name
// that yields no line edit is skipped.
void QMSequenceCommandSheet::presetRange(const QString &startField, const QString &endField,
                                         QMRange range)
{
    if (QLineEdit *start = field(startField))
        start->setText(QString::number(qint64(range.location) + 1));
    if (QLineEdit *end = field(endField))
        end->setText(QString::number(qint64(range.location) + range.length));
}

QString QMSequenceCommandSheet::defaultsKey(const QString &outlet) const
{
    // Gives keys such as "SequencePlotHydropathy.plotHydropathyWindowSizeField". Renaming an
    // interface file or an outlet therefore abandons the value stored under the old name.
    return nibName() + QLatin1Char('.') + outlet;
}

// Asked both when loading and when storing, so that an excluded outlet is neither written nor
// filled from a value left in the defaults.
bool QMSequenceCommandSheet::persists(const QString &outlet) const
{
    const auto entry = sheets().find(nibName());
    if (entry != sheets().end() && entry->second.preset.contains(outlet))
        return false;
    // Ranges are left out so that the positions used for one sequence do not turn up for another.
    // The test goes by the ending: "primersSequenceRangeStartField" is excluded, while
    // "primersProductSizeRangesField" is kept. A new range field has to follow this naming to be
    // left out.
    return !outlet.endsWith(QLatin1String("RangeStartField")) &&
           !outlet.endsWith(QLatin1String("RangeEndField")) &&
           !outlet.endsWith(QLatin1String("Panel"));
}

// Controls without a stored value keep what the interface file gave them, so that is where a
// command's first defaults come from.
void QMSequenceCommandSheet::sheetLoaded()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    for (auto it = outlets().cbegin(); it != outlets().cend(); ++it) {
        const QVariant value = defaults.objectForKey(defaultsKey(it.key()));
        QObject *object = it.value();
        if (!value.isValid() || !object || !persists(it.key()))
            continue;
        // The kinds are told apart as in sheetConfirmed(), and the two must change together: the
        // same key holds a text, an index, a truth value or a tag depending on the kind of
        // control.
        if (auto *edit = qobject_cast<QLineEdit *>(object)) {
            edit->setText(value.toString());
        } else if (auto *items = qobject_cast<QComboBox *>(object)) {
            const int index = value.toInt();
            // The index is a position in the list, so it is checked against the present number of
            // items: a stored 7 is ignored when there are only 5. The -1 stored for a box without
            // a selection is ignored too. Reordering the items would change what a stored index
            // means.
            if (index >= 0 && index < items->count())
                items->setCurrentIndex(index);
        } else if (auto *control = qobject_cast<QAbstractButton *>(object)) {
            // A plain push button has no state to restore, and sheetConfirmed() stores none for
            // it.
            if (control->isCheckable())
                control->setChecked(value.toBool());
        } else {
            // What is none of the above is taken for a group of tagged cells, such as
            // "invrepMethodMatrix". The tag is stored and not the position, so the cells can be
            // rearranged as long as their tags stay.
            selectCellWithTag(object, value.toInt());
        }
    }
}

// Reads the controls as they stand and stores the text of a line edit as typed, without checking
// or converting it.
void QMSequenceCommandSheet::sheetConfirmed()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    for (auto it = outlets().cbegin(); it != outlets().cend(); ++it) {
        const QObject *object = it.value();
        if (!object || !persists(it.key()))
            continue;
        // Stays invalid for a button that can't be checked, which the test at the end of the loop
        // uses to pass it over.
        QVariant value;
        if (const auto *edit = qobject_cast<const QLineEdit *>(object))
            value = edit->text();
        else if (const auto *items = qobject_cast<const QComboBox *>(object))
            value = items->currentIndex();
        else if (const auto *control = qobject_cast<const QAbstractButton *>(object))
            value = control->isCheckable() ? QVariant(control->isChecked()) : QVariant();
        else
            value = selectedTag(it.key());
        // An invalid value leaves an earlier stored one in place. An emptied line edit still gives
        // a valid value, so the empty text is stored and is not mistaken for nothing to store.
        if (value.isValid())
            defaults.setObject(value, defaultsKey(it.key()));
    }
}
