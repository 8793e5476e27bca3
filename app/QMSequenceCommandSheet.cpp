#include "app/QMSequenceCommandSheet.h"

#include "app/QMAppController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <map>

namespace {

const char *const ItemTagsProperty = "itemTags";

struct SheetOutlets
{
    QString endAction;
    QStringList outlets;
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
    static const std::map<QString, SheetOutlets> table{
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

double QMSequenceCommandSheet::numericValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size() &&
           (trimmed.at(end).isDigit() || QStringLiteral("+-.eE").contains(trimmed.at(end))))
        ++end;
    for (int length = end; length > 0; --length) {
        bool ok = false;
        const double value = trimmed.left(length).toDouble(&ok);
        if (ok)
            return value;
    }
    return 0;
}

QMSequenceCommandSheet::QMSequenceCommandSheet(const QString &nibName, QObject *parent)
    : QObject(parent), m_nibName(nibName)
{
    setObjectName(nibName);
    const QString end = endActionName(nibName);
    if (!end.isEmpty())
        addAction(end, [this](QObject *sender) { endSheet(sender); });
    addAction(QStringLiteral("showHelp:"), [this](QObject *) { showHelp(); });
}

QMSequenceCommandSheet::~QMSequenceCommandSheet()
{
    delete m_panel.data();
}

QMSequenceCommandSheet *QMSequenceCommandSheet::forOwner(QObject &windowController,
                                                         const QString &nibName)
{
    const auto found = windowController.findChildren<QMSequenceCommandSheet *>(
        nibName, Qt::FindDirectChildrenOnly);
    if (!found.isEmpty())
        return found.first();
    auto *sheet = new QMSequenceCommandSheet(nibName, &windowController);
    if (sheet->load())
        return sheet;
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
    for (const auto &entry : sheets())
        result.append(entry.first);
    return result;
}

bool QMSequenceCommandSheet::load()
{
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(m_nibName, this, &objects))
        return false;
    if (!m_panel || objects != QList<QObject *>{m_panel.data()}) {
        qDeleteAll(objects);
        return false;
    }
    restoreValues();
    return true;
}

void QMSequenceCommandSheet::connectOutlets(platform::OutletBinder &outlets)
{
    m_outlets.clear();
    const QStringList required = outletNames(m_nibName);
    for (const QString &name : required) {
        QObject *object = nullptr;
        outlets.bind(object, name);
        m_outlets.insert(name, object);
    }
    // The panel is the first outlet of every sheet.
    m_panel = required.isEmpty() ? nullptr : outlet<QDialog>(required.first());
}

bool QMSequenceCommandSheet::isShown() const
{
    return m_panel && m_panel->isVisible();
}

QLineEdit *QMSequenceCommandSheet::field(const QString &name) const
{
    return outlet<QLineEdit>(name);
}

QAbstractButton *QMSequenceCommandSheet::button(const QString &name) const
{
    return outlet<QAbstractButton>(name);
}

QComboBox *QMSequenceCommandSheet::popUp(const QString &name) const
{
    return outlet<QComboBox>(name);
}

QString QMSequenceCommandSheet::text(const QString &fieldName) const
{
    const QLineEdit *edit = field(fieldName);
    return edit ? edit->text() : QString();
}

int QMSequenceCommandSheet::integerValue(const QString &fieldName) const
{
    return int(numericValue(text(fieldName)));
}

float QMSequenceCommandSheet::floatValue(const QString &fieldName) const
{
    return float(numericValue(text(fieldName)));
}

bool QMSequenceCommandSheet::isOn(const QString &buttonName) const
{
    const QAbstractButton *control = button(buttonName);
    return control && control->isChecked();
}

int QMSequenceCommandSheet::selectedItemTag(const QComboBox *popUp)
{
    if (!popUp || popUp->currentIndex() < 0)
        return 0;
    const QStringList tags =
        popUp->property(ItemTagsProperty).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (popUp->currentIndex() >= tags.size())
        return popUp->currentIndex();
    return tags.at(popUp->currentIndex()).toInt();
}

int QMSequenceCommandSheet::selectedTag(const QString &name) const
{
    if (const QComboBox *items = popUp(name))
        return selectedItemTag(items);
    const QObject *matrix = m_outlets.value(name);
    if (!matrix)
        return 0;
    for (const QAbstractButton *cell : matrix->findChildren<QAbstractButton *>()) {
        if (cell->isChecked())
            return platform::ActionDispatcher::tag(cell);
    }
    return 0;
}

void QMSequenceCommandSheet::presetRange(const QString &startField, const QString &endField,
                                         QMRange range)
{
    if (QLineEdit *start = field(startField))
        start->setText(QString::number(qint64(range.location) + 1));
    if (QLineEdit *end = field(endField))
        end->setText(QString::number(qint64(range.location) + range.length));
}

void QMSequenceCommandSheet::addSheetAction(const QString &action, ActionHandler handler)
{
    addAction(action, std::move(handler));
}

void QMSequenceCommandSheet::beginSheet(QWidget *window, EndHandler ended)
{
    if (!m_panel)
        return;
    m_ended = std::move(ended);
    m_panel->setParent(window, m_panel->windowFlags() | Qt::Dialog);
    m_panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    m_panel->open();
}

void QMSequenceCommandSheet::endSheet(QObject *sender)
{
    const int tag = platform::ActionDispatcher::tag(sender);
    if (m_panel)
        m_panel->hide();
    if (tag == 1)
        storeValues();
    // The handler may open the sheet again.
    EndHandler ended = std::move(m_ended);
    m_ended = nullptr;
    if (ended)
        ended(tag);
}

void QMSequenceCommandSheet::showHelp()
{
    const QStringList pages = m_helpPages ? m_helpPages() : QStringList();
    QMAppController *app = QMAppController::sharedAppController();
    if (pages.isEmpty() || !app) {
        QApplication::beep();
        return;
    }
    for (const QString &page : pages)
        app->showHelpForEMBOSSCommand(page);
}

QString QMSequenceCommandSheet::defaultsKey(const QString &outlet) const
{
    return m_nibName + QLatin1Char('.') + outlet;
}

bool QMSequenceCommandSheet::persists(const QString &outlet) const
{
    return !outlet.endsWith(QLatin1String("RangeStartField")) &&
           !outlet.endsWith(QLatin1String("RangeEndField")) &&
           !outlet.endsWith(QLatin1String("Panel"));
}

void QMSequenceCommandSheet::restoreValues()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    for (auto it = m_outlets.cbegin(); it != m_outlets.cend(); ++it) {
        const QVariant value = defaults.objectForKey(defaultsKey(it.key()));
        QObject *object = it.value();
        if (!value.isValid() || !object || !persists(it.key()))
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(object)) {
            edit->setText(value.toString());
        } else if (auto *items = qobject_cast<QComboBox *>(object)) {
            const int index = value.toInt();
            if (index >= 0 && index < items->count())
                items->setCurrentIndex(index);
        } else if (auto *control = qobject_cast<QAbstractButton *>(object)) {
            if (control->isCheckable())
                control->setChecked(value.toBool());
        } else {
            for (QAbstractButton *cell : object->findChildren<QAbstractButton *>()) {
                if (platform::ActionDispatcher::tag(cell) == value.toInt())
                    cell->setChecked(true);
            }
        }
    }
}

void QMSequenceCommandSheet::storeValues() const
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    for (auto it = m_outlets.cbegin(); it != m_outlets.cend(); ++it) {
        const QObject *object = it.value();
        if (!object || !persists(it.key()))
            continue;
        QVariant value;
        if (const auto *edit = qobject_cast<const QLineEdit *>(object))
            value = edit->text();
        else if (const auto *items = qobject_cast<const QComboBox *>(object))
            value = items->currentIndex();
        else if (const auto *control = qobject_cast<const QAbstractButton *>(object))
            value = control->isCheckable() ? QVariant(control->isChecked()) : QVariant();
        else
            value = selectedTag(it.key());
        if (value.isValid())
            defaults.setObject(value, defaultsKey(it.key()));
    }
}
