#pragma once

#include "app/QMWindowController.h"
#include "databases/QMDatabaseLink.h"
#include "databases/QMHitTableModel.h"
#include "databases/QMQuery.h"
#include "databases/QMQueryDelegate.h"

#include "platform/AlertPresenter.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QMDatabase;
class QMDatabaseManager;
class QMDatabaseMenuController;
class QMPullDownButton;
class QProgressBar;
class QPushButton;
class QTableView;

// Defaults keys of the database last queried, as the string form of its UUID.
inline const QString QMQueryMRSDatabaseKey = QStringLiteral("Query.MRSDatabase");
inline const QString QMQueryBLASTDatabaseKey = QStringLiteral("Query.BLASTDatabase");

// The base of the query windows, which belong to no document: a settings sheet in which the
// user picks the database (and the subclass the query), a status line with a progress bar and
// a Stop/Edit button, a sortable table of hits fed as they arrive, and a gear pull-down
// (also the table's context menu) with actions on the chosen hits. The window is its
// query's delegate; closing it stops the query.
//
// Actions: "endSettingsPanel:", "stopOrEditSearch:", "openEntriesInSeparateWindows:",
// "openEntriesInOneAlignment:", "saveEntriesToSeparateFiles:", "saveEntriesToOneFile:",
// "showHelp:".
class QMQueryWindowController : public QMWindowController, public QMQueryDelegate
{
    Q_OBJECT

public:
    using QueryPtr = std::shared_ptr<QMQuery>;
    // Arriving results redraw the window at most this often.
    static constexpr double ResultRedrawInterval = 0.2;

    ~QMQueryWindowController() override;

    // Shows the window, kept by the application until it closes, with its settings sheet
    // unless its query already runs (the sequence window's BLAST command).
    static void openNewWindow(std::unique_ptr<QMQueryWindowController> window);

    virtual QString defaultDatabasePrefKey() const { return {}; }
    virtual int databaseAccessType() const { return QMDatabaseOperationAny; }

    bool isNew() const { return m_isNew; }
    const QueryPtr &query() const { return m_query; }
    void setQuery(QueryPtr query);
    QMDatabaseManager *databaseManager() const;
    // None takes the shared one.
    void setDatabaseManager(QMDatabaseManager *manager);

    void setDefaultDatabase(const std::shared_ptr<QMDatabase> &database);
    std::shared_ptr<QMDatabase> defaultDatabase() const;
    // The database chosen in the settings sheet's pop-up, which lists the enabled databases
    // that serve the window's operation.
    std::shared_ptr<QMDatabase> selectedDatabase() const;
    void selectDatabase(const std::shared_ptr<QMDatabase> &database);

    virtual void updateWindowTitle();
    // The status line's text; empty while the window is new.
    virtual QString statusString() const { return {}; }
    virtual void updateSelectionInfo() {}
    virtual void updateControlsFromQuery();
    // False when the settings do not make a query.
    virtual bool updateQueryFromControls();

    void startEditing();
    void endSettingsPanel(QObject *sender);
    void stopOrEditSearch(QObject *sender);

    void updateHits();
    void updateStatus();
    void queryResultsUpdated(QMQuery *query) override;
    void queryFinished(QMQuery *query, bool successfully,
                       const std::optional<platform::Error> &error) override;
    virtual platform::Alert alertForError(const platform::Error &error) const;

    // The selected rows, or the contextual row alone when it is not selected.
    QList<int> rowIndexesForResultAction() const;
    // The row a contextual click hit; -1 for none.
    void setContextualRow(int row) { m_contextualRow = row; }
    bool validateMenuItem(QAction *item) override;
    void openEntriesInSeparateWindows(QObject *sender);
    void openEntriesInOneAlignment(QObject *sender);
    void saveEntriesToSeparateFiles(QObject *sender);
    void saveEntriesToOneFile(QObject *sender);
    void showHelp(QObject *sender);

    virtual QVariant resultsTableObjectValueForEntry(const QMDatabaseEntry &entry,
                                                     const QString &column) const;
    const QMQuery::Hits &sortedHits() const;

    // The window's parts; they load the window.
    QTableView *resultsTable();
    QMHitTableModel *resultsModel() const { return m_resultsModel; }
    QDialog *settingsPanel();
    QComboBox *databasePopUp();
    QLabel *statusInformationField();
    QProgressBar *progressIndicator();
    QPushButton *stopOrEditButton();
    QMPullDownButton *actionPullDown();

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    // The query is none for a window that makes its own; a manager of none is the shared one.
    QMQueryWindowController(QueryPtr query, QMDatabaseManager *manager);
    void windowDidLoad() override;
    // The hits of the rows, in table order.
    QMQuery::Hits hitsOfRows(const QList<int> &rows) const;
    // Selects exactly the rows of those hits.
    void selectHits(const QMQuery::Hits &hits);

private:
    void addGearItem(const QString &title, const QString &action);
    void showContextMenu(const QPoint &position);
    void endSettingsPanelWithCode(int code);
    // The chosen hits after the confirmation above the threshold; none when refused.
    QMQuery::Hits hitsToFetch(int threshold, const QString &message, const QString &button,
                              const QString &information);
    // Fetches them with an action of QMDatabaseEntryFetchAction.
    void fetchEntries(const QMQuery::Hits &hits, int action);

    bool m_isNew = true;
    QueryPtr m_query;
    double m_lastResultUpdateTime = 0;
    QMDatabaseMenuController *m_databaseMenuController;
    int m_contextualRow = -1;

    QPointer<QDialog> m_settingsPanel;
    QPointer<QComboBox> m_databasePopUp;
    QPointer<QTableView> m_resultsTable;
    QPointer<QLabel> m_statusInformationField;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QPushButton> m_stopOrEditButton;
    QPointer<QMPullDownButton> m_actionPullDown;
    QMHitTableModel *m_resultsModel = nullptr;
};
