#pragma once

#include "platform/NotificationCenter.h"

#include <QComboBox>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QMDatabase;
class QMDatabaseManager;
class QMUUID;

// The category under which a selected database that is no longer listed stays shown.
inline const QString QMDatabaseMenuSelectedCategory = QStringLiteral("Selected");

// Fills a pop-up button (or a menu of its own) with the enabled databases that support an
// operation: the native databases, then each service's databases under the service's name.
// The chosen database stays chosen, by UUID, across every change of the registry; one that
// is no longer listed is shown under "Selected". Choosing a database asks it to refresh
// itself when it is stale. Main thread only.
//
// The owner sets the required operation, the pop-up and the manager in any order (each
// rebuilds) and reads the selected database when the user confirms.
class QMDatabaseMenuController : public QObject
{
    Q_OBJECT

public:
    // Item data: the database's UUID string, and the item's indentation level.
    static constexpr int UUIDRole = Qt::UserRole;
    static constexpr int IndentationRole = Qt::UserRole + 1;

    static std::unique_ptr<QMDatabaseMenuController>
    menuControllerWithMenu(QMenu *menu, QMDatabaseManager *manager);
    static std::unique_ptr<QMDatabaseMenuController>
    menuControllerWithPopUpButton(QComboBox *popUpButton, QMDatabaseManager *manager);

    explicit QMDatabaseMenuController(QObject *parent = nullptr);
    ~QMDatabaseMenuController() override;

    // A pop-up given drops the menu, and the other way round.
    QComboBox *popUpButton() const { return m_popUpButton; }
    void setPopUpButton(QComboBox *popUpButton);
    QMenu *menu() const { return m_independentMenu; }
    void setMenu(QMenu *menu);

    const std::shared_ptr<QMDatabase> &selectedDatabase() const { return m_selectedDatabase; }
    void setSelectedDatabase(std::shared_ptr<QMDatabase> database);
    // Not owned: the registry outlives its menus.
    QMDatabaseManager *databaseManager() const { return m_databaseManager; }
    void setDatabaseManager(QMDatabaseManager *manager);
    // 0 (any) at first.
    int requiredDatabaseOperation() const { return m_requiredOperation; }
    void setRequiredDatabaseOperation(int operation);

    // The action of every database item.
    void selectDatabase(const QMUUID &uuid);

    bool shouldIncludeDatabase(const QMDatabase &database) const;
    void update();

signals:
    // "selectedDatabase" when another database is chosen; "selectedDatabase.entryMoleculeType"
    // then and whenever the chosen database changed.
    void valueChanged(const QString &keyPath);

private:
    void databaseChanged();
    void databasesChanged();
    void addItemForDatabase(const QMDatabase &database);
    void addItemForCategoryNamed(const QString &name);
    void addSeparator();
    void removeAllItems();
    bool firstItemIsSeparator() const;
    int itemCount() const;
    void selectItemAtIndex(int index);

    QPointer<QComboBox> m_popUpButton;
    QPointer<QMenu> m_independentMenu;
    QMDatabaseManager *m_databaseManager = nullptr;
    std::shared_ptr<QMDatabase> m_selectedDatabase;
    int m_requiredOperation = 0;
    platform::ObserverToken m_databaseObservation;
    platform::ObserverToken m_managerObservation;
    QMetaObject::Connection m_popUpActivation;
};
