#pragma once

#include "app/QMWindowController.h"
#include "databases/QMDatabaseServiceTreeModel.h"
#include "databases/QMNativeDatabaseTableModel.h"

#include "platform/NotificationCenter.h"

#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;

// Where the service set-up sheet starts a new service: an MRS web service's address.
inline const QString QMDatabaseListDefaultServiceAddressKey =
    QStringLiteral("DatabaseList.DefaultServiceAddress");

// The Databases window (interface file "DatabaseList"), where the user keeps the registry:
// a table of native databases with buttons to create, add, edit, remove, fetch from, query
// and BLAST them, and an outline of database services with their databases, with buttons to
// add, edit and remove services and to fetch from, query and BLAST a database. Checkboxes
// enable databases; a sheet sets up a service's name and URL. One window, over the shared
// registry, reloaded on every change of the registry while it is visible.
//
// Actions: "newNativeDatabase:", "addNativeDatabase:", "editNativeDatabase:",
// "removeNativeDatabase:", "fetchEntryFromNativeDatabase:", "queryNativeDatabase:",
// "blastNativeDatabase:", "addDatabaseService:", "editDatabaseService:",
// "endServiceSetupSheet:", "removeDatabaseService:", "fetchEntryFromExternalDatabase:",
// "queryExternalDatabase:", "blastExternalDatabase:", "openHomepageForExternalDatabase:".
class QMDatabaseListWindowController : public QMWindowController
{
    Q_OBJECT

public:
    // The packages the Add panel chose; empty when the user cancelled.
    using PackageChooser = std::function<QStringList(QWidget *window)>;

    // Made on first use over the shared registry; none without one.
    static QMDatabaseListWindowController *sharedInstance();
    // Buttons of the Remove alert of native databases.
    enum NativeRemoval : int
    {
        RemoveFromList = 1000,
        CancelRemoval = 1001,
        AlsoMoveToTrash = 1002,
    };

    explicit QMDatabaseListWindowController(QMDatabaseManager *manager);
    ~QMDatabaseListWindowController() override;

    QString defaultNibName() const override { return QStringLiteral("DatabaseList"); }
    QMDatabaseManager *databaseManager() const { return m_databaseManager; }

    void updateData();
    void updateButtons();
    void updateUI();
    void showWindow();

    // The selected rows, or the contextual row alone when it is not selected.
    QList<int> rowIndexesForNativeDatabasesAction() const;
    QList<QModelIndex> rowIndexesForExternalDatabasesAction() const;
    // The row a contextual click hit; none for none.
    void setNativeContextualRow(int row) { m_nativeContextualRow = row; }
    void setExternalContextualRow(const QModelIndex &row);

    void newNativeDatabase(QObject *sender);
    void addNativeDatabase(QObject *sender);
    // Adds the packages not listed yet, then clears the selection.
    void addNativeDatabasesAtPaths(const QStringList &paths);
    void editNativeDatabase(QObject *sender);
    void removeNativeDatabase(QObject *sender);
    void removeNativeDatabaseAlertDidEnd(int returnCode,
                                         const QList<std::shared_ptr<QMNativeDatabase>> &removed);
    void fetchEntryFromNativeDatabase(QObject *sender);
    void queryNativeDatabase(QObject *sender);
    void blastNativeDatabase(QObject *sender);

    void addDatabaseService(QObject *sender);
    void editDatabaseService(QObject *sender);
    void endServiceSetupSheet(QObject *sender);
    void databaseSetupSheetDidEnd(int returnCode);
    void removeDatabaseService(QObject *sender);
    void fetchEntryFromExternalDatabase(QObject *sender);
    void queryExternalDatabase(QObject *sender);
    void blastExternalDatabase(QObject *sender);
    void openHomepageForExternalDatabase(QObject *sender);

    void databasesChanged();

    static void setPackageChooser(PackageChooser chooser);

    // The window's parts; they load the window.
    QTabWidget *mainTabView();
    QTableView *nativeDatabaseTableView();
    QTreeView *databaseServiceOutlineView();
    QPushButton *button(const QString &name);
    QDialog *serviceSetupPanel();
    QLineEdit *serviceSetupNameField();
    QLineEdit *serviceSetupURLField();
    QMNativeDatabaseTableModel *nativeModel() const { return m_nativeModel; }
    QMDatabaseServiceTreeModel *serviceModel() const { return m_serviceModel; }

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<std::shared_ptr<QMNativeDatabase>> nativeDatabasesForAction() const;
    QList<std::shared_ptr<QMExternalDatabase>> externalDatabasesForAction() const;
    QList<std::shared_ptr<QMDatabaseService>> selectedServices() const;
    void setEnabled(const QList<std::shared_ptr<QMDatabase>> &databases, bool enabled);
    void openQueryWindows(const QList<std::shared_ptr<QMDatabase>> &databases, bool blast);
    void runServiceSetupSheet(const QString &name, const QString &address);
    void nativeRowClicked(const QModelIndex &index);
    void outlineRowClicked(const QModelIndex &index);
    void outlineRowDoubleClicked(const QModelIndex &index);
    void showContextMenu(QWidget *view, const QPoint &position);

    QMDatabaseManager *m_databaseManager;
    platform::ObserverToken m_databasesObservation;
    QMNativeDatabaseTableModel *m_nativeModel = nullptr;
    QMDatabaseServiceTreeModel *m_serviceModel = nullptr;
    // The service the set-up sheet edits; none while it adds one.
    std::shared_ptr<QMDatabaseService> m_editedService;
    int m_nativeContextualRow = -1;
    QPersistentModelIndex m_externalContextualRow;
    bool m_changingFromViews = false;

    QPointer<QTabWidget> m_mainTabView;
    QPointer<QTableView> m_nativeDatabaseTableView;
    QPointer<QTreeView> m_databaseServiceOutlineView;
    QPointer<QDialog> m_serviceSetupPanel;
    QPointer<QLineEdit> m_serviceSetupNameField;
    QPointer<QLineEdit> m_serviceSetupURLField;
    QPointer<QComboBox> m_serviceSetupTypePopUp;
    QHash<QString, QPointer<QPushButton>> m_buttons;
};
