#pragma once

#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QComboBox>
#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

class QMDatabase;
class QMDatabaseEntry;
class QMDatabaseManager;
class QMDatabaseMenuController;

// User-defaults keys of the entry panel: the UUID string of the database last fetched from,
// and up to 20 entry identifiers, oldest first.
inline const QString QMFetchEntryLastDatabaseKey = QStringLiteral("FetchEntry.LastDatabase");
inline const QString QMFetchEntrySavedIdentifiersKey =
    QStringLiteral("FetchEntry.SavedIdentifiers");

// The modal panel "DatabaseEntrySelect" in which the user names an entry: an identifier
// (with the identifiers used before to pick from) and a database that offers its entries.
// The database last fetched from comes back preselected.
//
// Actions of the panel: "endPanel:" (the OK button has tag 1).
class QMDatabaseEntrySelector : public QObject,
                                public platform::InterfaceOwner,
                                public platform::Responder
{
    Q_OBJECT

public:
    static constexpr int MaximumSavedIdentifiers = 20;

    // Runs a panel on the registry (none: the shared one) that starts on the database (none
    // for none); the entry named, or none.
    static std::shared_ptr<QMDatabaseEntry>
    selectEntryWithInitialDatabaseSelection(std::shared_ptr<QMDatabase> database = nullptr,
                                            QMDatabaseManager *manager = nullptr);

    // None when the interface file cannot be loaded. No manager means the shared one.
    static std::unique_ptr<QMDatabaseEntrySelector>
    withDatabaseManager(QMDatabaseManager *manager, std::shared_ptr<QMDatabase> database = nullptr);
    ~QMDatabaseEntrySelector() override;

    QDialog *panel() const { return m_panel; }
    QComboBox *entryIdentifierField() const { return m_entryIdentifierField; }
    QComboBox *databasePopUp() const { return m_databasePopUp; }
    QMDatabaseMenuController &databaseMenuController() const { return *m_databaseMenuController; }

    // The database saved as the last one, when one is saved (none when it is unknown).
    void selectDefaultDatabase();
    void saveDefaultDatabase();
    // The saved identifiers, sorted without regard to case.
    void rebuildEntryIdentifiersMenu();
    // Last in the list, once, dropping the oldest beyond 20.
    static void saveEntryIdentifier(const QString &identifier);

    // Waits for the user; the entry named, none for Cancel.
    std::shared_ptr<QMDatabaseEntry> runModal();
    // OK without a database or an identifier beeps and leaves the panel up.
    void endPanel(QObject *sender);

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

private:
    explicit QMDatabaseEntrySelector(QMDatabaseManager *manager);
    QString identifier() const;

    std::unique_ptr<QMDatabaseMenuController> m_databaseMenuController;
    QPointer<QDialog> m_panel;
    QPointer<QComboBox> m_entryIdentifierField;
    QPointer<QComboBox> m_databasePopUp;
};
