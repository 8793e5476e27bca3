/*
 * Shows and edits the annotations of one sequence in a panel. The inspected window's model
 * supplies the sequence, the table model turns its features into rows, and the selected row
 * decides what the type pop-up, the settings outline and the description show. Edits travel the
 * other way: a typed value passes through commitSetting to a setter of the selected feature, and
 * update() then redraws the panel. The outline is thrown away and rebuilt at each refresh, so its
 * rows are known by kind and name rather than by pointer, and a flag keeps the rebuild from being
 * taken for typing.
 */
#include "editors/QMFeatureTableInspector.h"

#include "app/QMAppController.h"
#include "editors/QMFeatureTableModel.h"
#include "editors/QMInspectorManager.h"
#include "model/QMFeatureDefinitions.h"
#include "model/QMFeatureQualifier.h"
#include "model/QMLocation.h"
#include "model/QMSequence.h"
#include "model/QMSequenceChange.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

namespace {

const QString CategoryType = QStringLiteral("category");
const QString LocationType = QStringLiteral("location");
const QString QualifierType = QStringLiteral("qualifier");
const QString MandatoryCategory = QStringLiteral("mandatory");
const QString OptionalCategory = QStringLiteral("optional");
const QString LocationName = QStringLiteral("location");
// The published Feature Table Definition, at its first section.
const QString FeatureTableDefinitionAddressKey = QStringLiteral("QMFeatureTableDefinitionAddress");
const QString DefaultFeatureTableDefinitionAddress =
    QStringLiteral("https://www.insdc.org/submitting-standards/feature-table/#1");

// Both roles are stored on the title column, whichever column was clicked or edited, so the two
// readers below need only the item.
constexpr int TypeRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
constexpr int TitleColumn = 0;
constexpr int ValueColumn = 1;

// A null item gives an empty string, which equals none of the three kinds, so callers may pass the
// result of selectedSetting() unchecked.
QString itemType(const QTreeWidgetItem *item)
{
    return item ? item->data(TitleColumn, TypeRole).toString() : QString();
}

QString itemName(const QTreeWidgetItem *item)
{
    return item ? item->data(TitleColumn, NameRole).toString() : QString();
}

// Writes "label" in bold and the value plain, each only when the value is not empty.
class DescriptionWriter
{
public:
    // Creating a writer already empties the view. A caller that returns before adding anything
    // therefore leaves a blank description, not the previous one.
    explicit DescriptionWriter(QTextEdit *view) : m_cursor(view->document())
    {
        view->clear();
        QFont font = QApplication::font();
        font.setPointSizeF(12);
        m_plain.setFont(font);
        font.setBold(true);
        m_bold.setFont(font);
    }

    void add(const QString &label, const QString &value)
    {
        if (value.isEmpty())
            return;
        // The blank line goes before an entry, and only once something has been written. If the
        // first two values are empty and the third is not, the text still starts at the top.
        if (!m_first)
            m_cursor.insertText(QStringLiteral("\n\n"), m_plain);
        m_first = false;
        m_cursor.insertText(label, m_bold);
        m_cursor.insertText(value, m_plain);
    }
    // Puts in no separator and leaves m_first alone, so the text has to bring its own line breaks.
    void addPlain(const QString &text) { m_cursor.insertText(text, m_plain); }

private:
    QTextCursor m_cursor;
    QTextCharFormat m_plain;
    QTextCharFormat m_bold;
    bool m_first = true;
};

// A scope of "any" restricts nothing. Turned into an empty string, it makes DescriptionWriter::add
// drop the label as well.
QString scopeUnlessAny(const QString &scope)
{
    return scope == u"any" ? QString() : scope;
}

} // namespace

QMFeatureTableInspector *QMFeatureTableInspector::sharedInstance()
{
    return QMInspectorManager::sharedInspector<QMFeatureTableInspector>();
}

// The registration names no particular sequence, so it stays in force when the inspected sequence
// changes. The table model, by contrast, registers anew for each sequence it is given.
QMFeatureTableInspector::QMFeatureTableInspector() : m_featuresModel(new QMFeatureTableModel(this))
{
    m_sequenceObservation = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceDidChange, nullptr,
        [this](const platform::Notification &notification) { sequenceChanged(notification); });
}

QMFeatureTableInspector::~QMFeatureTableInspector() = default;

QString QMFeatureTableInspector::defaultNibName() const
{
    return QStringLiteral("InspectFeatureTable");
}

QString QMFeatureTableInspector::windowTitleForName(const QString &name) const
{
    // Only a null name means that nothing is inspected; a name that is empty but not null still
    // gets the longer title.
    return name.isNull() ? QStringLiteral("Annotations")
                         : QStringLiteral("Annotations in %1").arg(name);
}

void QMFeatureTableInspector::connectOutlets(platform::OutletBinder &outlets)
{
    outlets.bind(m_featuresTableView, QStringLiteral("featuresTableView"));
    outlets.bind(m_featureTypePopUp, QStringLiteral("featureTypePopUp"));
    outlets.bind(m_settingsOutlineView, QStringLiteral("settingsOutlineView"));
    outlets.bind(m_descriptionTextView, QStringLiteral("descriptionTextView"));
    outlets.bind(m_addFeatureButton, QStringLiteral("addFeatureButton"));
    outlets.bind(m_removeFeatureButton, QStringLiteral("removeFeatureButton"));
    // The help button is the one control the panel can do without. It is needed only for this
    // connection, so no member keeps it.
    QPushButton *helpButton = nullptr;
    outlets.bindOptional(helpButton, QStringLiteral("helpButton"));
    if (helpButton)
        connect(helpButton, &QPushButton::clicked, this, [this] { showHelp(); });
}

void QMFeatureTableInspector::windowDidLoad()
{
    QMInspector::windowDidLoad();
    // The model has to be set before the selection model is connected below, because setModel()
    // gives the view a new selection model. Setting a model again later would leave that
    // connection on the old one.
    m_featuresTableView->setModel(m_featuresModel);
    m_featuresTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_featuresTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_featuresTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_featuresTableView->horizontalHeader()->setStretchLastSection(true);
    // Rows of one height let the view place any row without measuring the others.
    m_featuresTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_featuresTableView->verticalHeader()->hide();
    connect(m_featuresTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateFeatureTypeAndSettings(); });

    // Each entry shows the display name and carries the type's name as its data. The name is what
    // is compared with a feature's key and written back to it.
    m_featureTypePopUp->clear();
    for (const QMFeatureTypePtr &type : QMFeatureDefinitions::sharedDefinitions().featureTypes())
        m_featureTypePopUp->addItem(type->displayName(), type->name());
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(). The
    // refresh can thus move the pop-up to match the selection without changing a feature's key.
    connect(m_featureTypePopUp, &QComboBox::activated, this, [this] { changeFeatureType(); });

    m_settingsOutlineView->setColumnCount(2);
    m_settingsOutlineView->setHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Value")});
    // Editable items are editable in both columns. With the automatic triggers off, editing starts
    // only through editSetting, which opens the value column alone.
    m_settingsOutlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_settingsOutlineView, &QTreeWidget::itemChanged, this,
            &QMFeatureTableInspector::settingChanged);
    connect(m_settingsOutlineView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { editSetting(item); });
    connect(m_settingsOutlineView, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { editSetting(item); });
    connect(m_settingsOutlineView, &QTreeWidget::itemSelectionChanged, this,
            [this] { updateFeatureSettingDescription(); });
    m_descriptionTextView->setReadOnly(true);
    connect(m_addFeatureButton, &QPushButton::clicked, this, [this] { addFeature(); });
    connect(m_removeFeatureButton, &QPushButton::clicked, this,
            [this] { removeSelectedFeature(); });
    // Calls of update() before the window was loaded left the controls untouched, so they get
    // their first contents here.
    update();
}

std::shared_ptr<QMSequence> QMFeatureTableInspector::sequence() const
{
    // Null both when no window is inspected and when the inspected model is something other than a
    // sequence.
    return inspectable() ? inspectable()->inspectionModel().as<QMSequence>() : nullptr;
}

QList<QMFeaturePtr> QMFeatureTableInspector::features() const
{
    const std::shared_ptr<QMSequence> inspected = sequence();
    return inspected ? inspected->features() : QList<QMFeaturePtr>();
}

int QMFeatureTableInspector::selectedRow() const
{
    // The table view is null until the outlets are bound and has no selection model until it is
    // given a model, so asking early yields -1 instead of a crash.
    if (!m_featuresTableView || !m_featuresTableView->selectionModel())
        return -1;
    const QModelIndexList rows = m_featuresTableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QMFeaturePtr QMFeatureTableInspector::selectedFeature() const
{
    // With nothing selected the row is -1, for which the model returns null; no separate check is
    // needed.
    return m_featuresModel->featureAtRow(selectedRow());
}

// Needs a loaded window, since the view is used without a check. A row outside the model, such as
// -1 or the row count itself, clears the selection.
void QMFeatureTableInspector::selectRow(int row)
{
    QItemSelectionModel *selection = m_featuresTableView->selectionModel();
    if (row < 0 || row >= m_featuresModel->rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = m_featuresModel->index(row, 0);
    // Moves the current index along with the selection, so that keyboard navigation goes on from
    // the new row.
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_featuresTableView->scrollTo(index);
}

QTreeWidgetItem *QMFeatureTableInspector::selectedSetting() const
{
    const QList<QTreeWidgetItem *> items = m_settingsOutlineView->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// Walks the whole tree, children of collapsed categories included. Kind and name are both
// compared, so a qualifier named "location" would not be mistaken for the location row. The
// returned item lives only until the next rebuild of the outline deletes it.
QTreeWidgetItem *QMFeatureTableInspector::settingItem(const QString &type,
                                                      const QString &name) const
{
    for (QTreeWidgetItemIterator it(m_settingsOutlineView); *it; ++it) {
        if (itemType(*it) == type && itemName(*it) == name)
            return *it;
    }
    return nullptr;
}

// Changes that leave the features alone are ignored, which spares the outline a rebuild and the
// loss of its selected row.
void QMFeatureTableInspector::sequenceChanged(const platform::Notification &notification)
{
    const QMSequenceChangePtr change = QMSequenceChange::of(notification);
    if (change && change->changesFeatures())
        update();
}

// The title is refreshed by the base class, then the rows, then everything that depends on the
// selected row. Safe to call before the window is loaded, when it does nothing.
void QMFeatureTableInspector::update()
{
    QMInspector::update();
    if (!isWindowLoaded())
        return;
    // Does nothing while the sequence stays the same, so a refresh keeps the table's selection;
    // the model follows changes within the sequence by itself.
    m_featuresModel->setSequence(sequence());
    // Called explicitly because a model reset clears the selection without sending
    // selectionChanged, and the controls would otherwise go on showing the former feature.
    updateFeatureTypeAndSettings();
}

// Brings the buttons, the pop-up, the outline and the description in line with the selected row.
// It runs at each selection change and at the end of update().
void QMFeatureTableInspector::updateFeatureTypeAndSettings()
{
    const QMFeaturePtr feature = selectedFeature();
    m_addFeatureButton->setEnabled(bool(sequence()));
    m_removeFeatureButton->setEnabled(bool(feature));
    m_featureTypePopUp->setEnabled(bool(feature));
    // A key the vocabulary does not list is not found, which gives index -1 and a blank pop-up
    // rather than a wrong type.
    if (feature)
        m_featureTypePopUp->setCurrentIndex(m_featureTypePopUp->findData(feature->key()));
    else
        m_featureTypePopUp->setCurrentIndex(m_featureTypePopUp->count() > 0 ? 0 : -1);

    // An empty outline has no state to keep, so it starts with only "mandatory" open. Otherwise
    // the open categories are noted by name, because the rebuild deletes the items. If both are
    // open and another feature is selected, both open again; after a moment with no feature
    // selected, the outline is back to "mandatory" alone.
    if (m_settingsOutlineView->topLevelItemCount() == 0) {
        m_expandedCategories = {MandatoryCategory};
    } else {
        m_expandedCategories.clear();
        for (int i = 0; i < m_settingsOutlineView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *category = m_settingsOutlineView->topLevelItem(i);
            if (category->isExpanded())
                m_expandedCategories.insert(itemName(category));
        }
    }
    rebuildSettingsOutline();
    // An item can be expanded only once it is in the tree, so this has to follow the rebuild.
    for (int i = 0; i < m_settingsOutlineView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *category = m_settingsOutlineView->topLevelItem(i);
        category->setExpanded(m_expandedCategories.contains(itemName(category)));
    }
    // The rebuild leaves no setting selected, so the text goes back to describing the feature's
    // type, or to blank without a feature.
    updateFeatureSettingDescription();
}

// Returns an item that belongs to no tree yet; the caller must add it to a parent or to the
// outline, which then owns it.
QTreeWidgetItem *QMFeatureTableInspector::makeSettingItem(const QString &type, const QString &name,
                                                          const QString &displayName,
                                                          const QString &value, bool dimmed)
{
    auto *item = new QTreeWidgetItem({displayName, value});
    item->setData(TitleColumn, TypeRole, type);
    item->setData(TitleColumn, NameRole, name);
    // Category rows are bold and lack the editable flag, since they hold no value of their own.
    if (type == CategoryType) {
        QFont font = item->font(TitleColumn);
        font.setBold(true);
        item->setFont(TitleColumn, font);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    // Takes the palette's disabled text colour for the title only; the row can still be selected
    // and edited.
    if (dimmed)
        item->setForeground(TitleColumn, m_settingsOutlineView->palette().brush(QPalette::Disabled,
                                                                                QPalette::Text));
    return item;
}

// Deletes all rows and makes new ones for the selected feature, so any item pointer held from
// before is invalid afterwards. Without a feature, or with a key the vocabulary does not list, the
// outline stays empty.
void QMFeatureTableInspector::rebuildSettingsOutline()
{
    // While this is set, settingChanged ignores what the outline reports, so filling in values
    // cannot be taken for an edit.
    m_rebuildingSettings = true;
    m_settingsOutlineView->clear();
    const QMFeaturePtr feature = selectedFeature();
    const QMFeatureTypePtr type =
        feature ? QMFeatureDefinitions::sharedDefinitions().featureTypeWithName(feature->key())
                : nullptr;
    if (type) {
        QTreeWidgetItem *mandatory = makeSettingItem(CategoryType, MandatoryCategory,
                                                     QStringLiteral("Mandatory"), {}, false);
        // The location always comes first among the mandatory rows. A feature without one shows an
        // empty value that can be typed into.
        const QMLocationPtr location = feature->location();
        mandatory->addChild(makeSettingItem(LocationType, LocationName, QStringLiteral("Location"),
                                            location ? location->descriptor() : QString(), false));
        QTreeWidgetItem *optional =
            makeSettingItem(CategoryType, OptionalCategory, QStringLiteral("Optional"), {}, false);
        const auto addQualifiers = [&](QTreeWidgetItem *category,
                                       const QList<QMFeatureQualifierTypePtr> &qualifierTypes) {
            for (const QMFeatureQualifierTypePtr &qualifierType : qualifierTypes) {
                // A qualifier that occurs several times is shown by its first occurrence, the same
                // one setQualifierText replaces. One the feature lacks gets a dimmed row with an
                // empty value, and typing there adds it.
                const QMFeatureQualifierPtr qualifier =
                    feature->firstQualifierWithName(qualifierType->name());
                const QString displayName = qualifierType->displayName().isEmpty()
                                                ? qualifierType->name()
                                                : qualifierType->displayName();
                category->addChild(
                    makeSettingItem(QualifierType, qualifierType->name(), displayName,
                                    qualifier ? qualifier->textValue() : QString(), !qualifier));
            }
        };
        addQualifiers(mandatory, type->mandatoryQualifiers());
        addQualifiers(optional, type->optionalQualifiers());
        // The categories join the tree only when their children are complete, so the view takes in
        // the finished rows in one step.
        m_settingsOutlineView->addTopLevelItems({mandatory, optional});
    }
    m_rebuildingSettings = false;
}

// Describes the selected setting or, when none is selected, the feature's type. The text is
// cleared first, so each early return leaves it blank.
void QMFeatureTableInspector::updateFeatureSettingDescription()
{
    DescriptionWriter writer(m_descriptionTextView);
    const QMFeaturePtr feature = selectedFeature();
    if (!feature)
        return;
    const QMFeatureDefinitions &definitions = QMFeatureDefinitions::sharedDefinitions();
    const QTreeWidgetItem *setting = selectedSetting();
    const QString type = itemType(setting);
    if (!setting) {
        const QMFeatureTypePtr featureType = definitions.featureTypeWithName(feature->key());
        // A type missing from the vocabulary has no definition to show, so the raw key is given
        // with a remark.
        if (!featureType) {
            writer.add(QStringLiteral("Feature Type: "), feature->key());
            writer.add(QStringLiteral("Comment: "),
                       QStringLiteral("The feature table vocabulary does not list this type."));
            return;
        }
        writer.add(QStringLiteral("Feature Type: "), featureType->displayName());
        writer.add(QStringLiteral("Function: "), featureType->definition());
        writer.add(QStringLiteral("Molecule Scope: "),
                   scopeUnlessAny(featureType->moleculeScope()));
        writer.add(QStringLiteral("Organism Scope: "),
                   scopeUnlessAny(featureType->organismScope()));
        writer.add(QStringLiteral("Comment: "), featureType->comment());
    } else if (type == LocationType) {
        // The location's explanation is a ready HTML page that replaces the whole document, so the
        // writer is not used here. If the page cannot be opened, the view stays blank.
        QFile file(QMAppController::pathForResource(QStringLiteral("FeatureLocationDescriptor"),
                                                    QStringLiteral("html")));
        if (file.open(QIODevice::ReadOnly))
            m_descriptionTextView->setHtml(QString::fromUtf8(file.readAll()));
    } else if (type == QualifierType) {
        const QMFeatureQualifierTypePtr qualifierType =
            definitions.qualifierTypeWithName(itemName(setting));
        if (!qualifierType)
            return;
        writer.add(QStringLiteral("Property: "), setting->text(TitleColumn));
        writer.add(QStringLiteral("Function: "), qualifierType->definition());
        // The formats "none" and "\"text\"" are left out; anything else, such as a list of allowed
        // forms, is shown.
        const QString format = qualifierType->format();
        if (format != u"none" && format != u"\"text\"")
            writer.add(QStringLiteral("Format: "), format);
        writer.add(QStringLiteral("Comment: "), qualifierType->comment());
        writer.add(QStringLiteral("Example: "), qualifierType->example());
    } else if (type == CategoryType) {
        writer.add(QStringLiteral("Category: "), setting->text(TitleColumn));
        // The text begins with its own blank line because addPlain adds none.
        writer.addPlain(
            itemName(setting) == MandatoryCategory
                ? QStringLiteral("\n\nContains properties that should always be included in "
                                 "features of the selected type.")
                : QStringLiteral("\n\nContains properties that may be set for the selected "
                                 "feature type, but are not required."));
    }
}

// The only way into editing a row, reached by double click or by the platform's activation key.
// Categories are turned away, and so is any row when no feature is selected.
void QMFeatureTableInspector::editSetting(QTreeWidgetItem *item)
{
    if (item && itemType(item) != CategoryType && selectedFeature())
        m_settingsOutlineView->editItem(item, ValueColumn);
}

// Receives every change of an item, those made by the program included, hence the check of the
// flag and of the column.
void QMFeatureTableInspector::settingChanged(QTreeWidgetItem *item, int column)
{
    if (m_rebuildingSettings || column != ValueColumn)
        return;
    // The edit rebuilds the outline, which must not happen while the outline is still
    // telling of the item's change.
    QMetaObject::invokeMethod(
        this,
        [this, type = itemType(item), name = itemName(item), text = item->text(ValueColumn)] {
            // Kind, name and text were copied when the change was reported, because the item
            // itself may have been deleted by a rebuild before this runs.
            commitSetting(type, name, text);
        },
        Qt::QueuedConnection);
}

// Commits at once, where settingChanged waits for the event loop. The commit rebuilds the outline
// and deletes the item, so the caller must not use it afterwards.
void QMFeatureTableInspector::setSettingValue(QTreeWidgetItem *item, const QString &text)
{
    if (item)
        commitSetting(itemType(item), itemName(item), text);
}

// Both ways of committing a value meet here, and the kind picks the setter. A category or an
// unknown kind changes nothing and skips the refresh.
void QMFeatureTableInspector::commitSetting(const QString &type, const QString &name,
                                            const QString &text)
{
    const QMFeaturePtr feature = selectedFeature();
    if (!feature)
        return;
    if (type == LocationType)
        setLocationText(*feature, text);
    else if (type == QualifierType)
        setQualifierText(*feature, name, text);
    else
        return;
    // Runs even when the setter found nothing to change, so the outline shows the feature's stored
    // value again.
    update();
}

// Unchanged text returns early, which keeps an edit that was opened and closed from reaching the
// setter and leaving an undo entry.
void QMFeatureTableInspector::setLocationText(QMFeature &feature, const QString &text)
{
    const QMLocationPtr current = feature.location();
    if (current && current->descriptor() == text)
        return;
    QMLocationPtr location = QMLocation::locationWithDescriptor(text);
    if (!location) {
        // Kept as typed, as a file's unreadable location is, so nothing typed is lost.
        QApplication::beep();
        location = QMLocation::locationWithUnparsedDescriptor(text);
    }
    feature.setLocation(location);
}

// Replaces the first qualifier of that name or, if there is none, appends a new one. Position is
// kept on replacement, so the order of the feature's qualifiers does not change.
void QMFeatureTableInspector::setQualifierText(QMFeature &feature, const QString &name,
                                               const QString &text)
{
    const QMFeatureQualifierTypePtr type =
        QMFeatureDefinitions::sharedDefinitions().qualifierTypeWithName(name);
    // False for a name the vocabulary does not list; such a value is then written as typed unless
    // the old one was quoted.
    const bool vocabularySaysText = type && type->dataType() == u"text";
    // The list is a local copy, so the reference into it stays valid while the feature's own
    // qualifiers are being replaced.
    const QList<QMFeatureQualifierPtr> qualifiers = feature.qualifiers();
    for (qsizetype i = 0; i < qualifiers.size(); ++i) {
        const QMFeatureQualifierPtr &old = qualifiers.at(i);
        if (old->name() != name)
            continue;
        // The field shows the text form: an untouched value keeps its quotes.
        if (old->textValue() == text)
            return;
        // Either sign is enough to write the value as text. An old value that starts with a quote
        // stays quoted even if the vocabulary says otherwise, while an old value of 1 with a type
        // other than text becomes a plain 2 when 2 is typed.
        const bool quoted = old->value().startsWith(QLatin1Char('"')) || vocabularySaysText;
        feature.replaceObjectInQualifiersAtIndexWithObject(
            quint32(i), quoted ? QMFeatureQualifier::qualifierWithNameTextValue(name, text)
                               : QMFeatureQualifier::qualifierWithName(name, text));
        return;
    }
    // Leaving the value of an absent qualifier empty must not create one.
    if (text.isEmpty())
        return;
    feature.insertObjectInQualifiersAtIndex(
        vocabularySaysText ? QMFeatureQualifier::qualifierWithNameTextValue(name, text)
                           : QMFeatureQualifier::qualifierWithName(name, text),
        feature.countOfQualifiers());
}

// Adds the new feature just below the selected one, or at the end when none is selected, and
// selects it.
void QMFeatureTableInspector::addFeature(QObject *)
{
    const std::shared_ptr<QMSequence> inspected = sequence();
    if (!inspected)
        return;
    const int row = selectedRow();
    // With row 2 selected the index is 3; with no selection it is the number of features, which is
    // one past the last.
    const quint32 index = row >= 0 ? quint32(row + 1) : inspected->countOfFeatures();
    inspected->insertObjectInFeaturesAtIndex(QMFeature::feature(), index);
    // The refresh comes before the selection because selectRow clears the selection for a row the
    // model does not have.
    update();
    selectRow(int(index));
}

// Without a sequence the call is ignored silently; with one but no selected row it beeps.
void QMFeatureTableInspector::removeSelectedFeature(QObject *)
{
    const std::shared_ptr<QMSequence> inspected = sequence();
    const int row = selectedRow();
    if (!inspected)
        return;
    if (row < 0) {
        QApplication::beep();
        return;
    }
    // The row can serve as the index because the table lists the features in the sequence's own
    // order.
    inspected->removeObjectFromFeaturesAtIndex(quint32(row));
    update();
}

// Does not call update() itself, unlike commitSetting: the refresh is left to the notification
// that follows the change of key. An empty pop-up has no data, and the empty key is not written.
void QMFeatureTableInspector::changeFeatureType(QObject *)
{
    const QMFeaturePtr feature = selectedFeature();
    const QString key = m_featureTypePopUp->currentData().toString();
    if (feature && !key.isEmpty())
        feature->setKey(key);
}

void QMFeatureTableInspector::showHelp(QObject *)
{
    // An address in the user defaults takes precedence over the built-in one; a missing or empty
    // entry falls back to it.
    QString address = platform::UserDefaults::standardUserDefaults().stringForKey(
        FeatureTableDefinitionAddressKey);
    if (address.isEmpty())
        address = DefaultFeatureTableDefinitionAddress;
    QDesktopServices::openUrl(QUrl(address));
}
