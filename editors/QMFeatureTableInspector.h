#pragma once

#include "editors/QMInspector.h"
#include "model/QMFeature.h"
#include "platform/NotificationCenter.h"

#include <QSet>
#include <QString>

#include <memory>

class QComboBox;
class QMFeatureTableModel;
class QMSequence;
class QPushButton;
class QTableView;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The panel titled "Annotations" (interface file "InspectFeatureTable"): lists the features
// of the inspected sequence, adds and removes features, changes a feature's type, edits its
// location and the values of the qualifiers the vocabulary allows for its type, and explains
// the selected type, qualifier or location from the vocabulary. Every edit goes through the
// sequence's feature operations and the feature's setters, whose change notifications the
// sequence view turns into undo entries.
//
// Settings rows carry their kind and name: "category" ("mandatory", "optional"),
// "location" ("location") or "qualifier" (the qualifier's name).
class QMFeatureTableInspector : public QMInspector
{
    Q_OBJECT

public:
    // Made and registered with the inspector manager at the first call.
    static QMFeatureTableInspector *sharedInstance();

    QMFeatureTableInspector();
    ~QMFeatureTableInspector() override;

    // "InspectFeatureTable".
    QString defaultNibName() const override;
    // "Annotations in %@", or "Annotations".
    QString windowTitleForName(const QString &name) const override;

    // The inspected sequence, when the inspected model is one.
    std::shared_ptr<QMSequence> sequence() const;
    QList<QMFeaturePtr> features() const;
    int selectedRow() const;
    QMFeaturePtr selectedFeature() const;
    // Replaces the selection by the row (none for -1).
    void selectRow(int row);
    QTreeWidgetItem *selectedSetting() const;
    // The settings row of that kind and name; none when absent.
    QTreeWidgetItem *settingItem(const QString &type, const QString &name) const;

    void update() override;
    void rebuildSettingsOutline();
    void updateFeatureSettingDescription();
    void updateFeatureTypeAndSettings();

    void addFeature(QObject *sender = nullptr);
    void removeSelectedFeature(QObject *sender = nullptr);
    // The type of the pop-up's item becomes the selected feature's key.
    void changeFeatureType(QObject *sender = nullptr);
    // Commits text typed in the value column of a settings row.
    void setSettingValue(QTreeWidgetItem *item, const QString &text);
    void showHelp(QObject *sender = nullptr);

    QTableView *featuresTableView() const { return m_featuresTableView; }
    QComboBox *featureTypePopUp() const { return m_featureTypePopUp; }
    QTreeWidget *settingsOutlineView() const { return m_settingsOutlineView; }
    QTextEdit *descriptionTextView() const { return m_descriptionTextView; }
    QPushButton *addFeatureButton() const { return m_addFeatureButton; }
    QPushButton *removeFeatureButton() const { return m_removeFeatureButton; }

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    void sequenceChanged(const platform::Notification &notification);
    void settingChanged(QTreeWidgetItem *item, int column);
    void commitSetting(const QString &type, const QString &name, const QString &text);
    void editSetting(QTreeWidgetItem *item);
    void setLocationText(QMFeature &feature, const QString &text);
    void setQualifierText(QMFeature &feature, const QString &name, const QString &text);
    QTreeWidgetItem *makeSettingItem(const QString &type, const QString &name,
                                     const QString &displayName, const QString &value, bool dimmed);

    platform::ObserverToken m_sequenceObservation;
    // The panel's controls, owned by the panel, which lives as long as the inspector.
    QMFeatureTableModel *m_featuresModel = nullptr;
    QTableView *m_featuresTableView = nullptr;
    QComboBox *m_featureTypePopUp = nullptr;
    QTreeWidget *m_settingsOutlineView = nullptr;
    QTextEdit *m_descriptionTextView = nullptr;
    QPushButton *m_addFeatureButton = nullptr;
    QPushButton *m_removeFeatureButton = nullptr;
    // Categories expanded when the outline was last rebuilt, by name.
    QSet<QString> m_expandedCategories;
    bool m_rebuildingSettings = false;
};
