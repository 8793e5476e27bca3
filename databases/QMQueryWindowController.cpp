/*
 * Runs the window of one query. The settings sheet picks the database; confirming it copies the
 * choice to the query and starts it, and the query's delegate calls then refresh the status,
 * progress bar and hit table. Actions on hits go from the chosen rows through hitsToFetch(), which
 * may ask the user, to fetchEntries(). The widgets exist only after connectOutlets() and
 * windowDidLoad(), so the update methods return early until then, and row numbers refer to the
 * table's sorted order, not to the order of delivery.
 */
#include "databases/QMQueryWindowController.h"

#include "app/QMAppController.h"
#include "app/QMPullDownButton.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseEntryFetchController.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseMenuController.h"
#include "model/QMFileFormat.h"
#include "platform/ActionDispatcher.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace {

// QProgressBar counts in integers, so a share from 0 to 1 is scaled by this: 0.25 becomes 250.
constexpr int ProgressSteps = 1000;

} // namespace

QMQueryWindowController::QMQueryWindowController(QueryPtr query, QMDatabaseManager *manager)
    : m_databaseMenuController(new QMDatabaseMenuController(this))
{
    // The strings are the names by which menu items find their action; addGearItem() and
    // validateMenuItem() use the same ones, so a renamed action must change in all these places.
    addAction(QStringLiteral("endSettingsPanel:"),
              [this](QObject *sender) { endSettingsPanel(sender); });
    addAction(QStringLiteral("stopOrEditSearch:"),
              [this](QObject *sender) { stopOrEditSearch(sender); });
    addAction(QStringLiteral("openEntriesInSeparateWindows:"),
              [this](QObject *sender) { openEntriesInSeparateWindows(sender); });
    addAction(QStringLiteral("openEntriesInOneAlignment:"),
              [this](QObject *sender) { openEntriesInOneAlignment(sender); });
    addAction(QStringLiteral("saveEntriesToSeparateFiles:"),
              [this](QObject *sender) { saveEntriesToSeparateFiles(sender); });
    addAction(QStringLiteral("saveEntriesToOneFile:"),
              [this](QObject *sender) { saveEntriesToOneFile(sender); });
    addAction(QStringLiteral("showHelp:"), [this](QObject *sender) { showHelp(sender); });
    m_query = std::move(query);
    if (m_query) {
        m_query->setDelegate(this);
        // A query that is already running was set up elsewhere, so its window shows the database
        // in the title and opens without the settings sheet.
        m_isNew = !m_query->isRunning();
    }
    // Another database, or a refreshed one, may have another molecule type.
    connect(m_databaseMenuController, &QMDatabaseMenuController::valueChanged, this,
            [this](const QString &keyPath) {
                // The menu controller reports a nested key path; observers of this window know the
                // plain key "selectedDatabase", so the change is passed on under that name.
                if (keyPath == u"selectedDatabase.entryMoleculeType")
                    didChangeValueForKey(QStringLiteral("selectedDatabase"));
            });
    setDatabaseManager(manager);
}

QMQueryWindowController::~QMQueryWindowController()
{
    if (!m_query)
        return;
    // Detached before the stop, so the end of the run does not call back into a window being
    // destroyed.
    m_query->setDelegate(nullptr);
    if (m_query->isRunning())
        m_query->stop();
}

void QMQueryWindowController::openNewWindow(std::unique_ptr<QMQueryWindowController> window)
{
    if (!window)
        return;
    // The application controller takes ownership in the next step, so the plain pointer has to be
    // taken first.
    QMQueryWindowController *shown = window.get();
    QMAppController::sharedAppController()->addStrayWindowController(std::move(window));
    shown->showWindow();
    // Comes after showWindow(), because the settings sheet opens on top of the window.
    if (shown->isNew())
        shown->startEditing();
}

void QMQueryWindowController::setQuery(QueryPtr query)
{
    // The old query loses its delegate but is not stopped here, unlike in the destructor; its
    // later results no longer touch this window.
    if (m_query)
        m_query->setDelegate(nullptr);
    m_query = std::move(query);
    if (m_query)
        m_query->setDelegate(this);
    // Before loading there is nothing to refresh: windowDidLoad() fills the widgets from whatever
    // query is set by then.
    if (!isWindowLoaded())
        return;
    updateWindowTitle();
    updateStatus();
    updateHits();
    updateSelectionInfo();
    didChangeValueForKey(QStringLiteral("query"));
}

void QMQueryWindowController::setDatabaseManager(QMDatabaseManager *manager)
{
    // Null stands for the shared manager, so callers need not look it up.
    m_databaseMenuController->setDatabaseManager(manager ? manager
                                                         : QMDatabaseManager::sharedInstance());
}

QMDatabaseManager *QMQueryWindowController::databaseManager() const
{
    return m_databaseMenuController->databaseManager();
}

// Default database

void QMQueryWindowController::setDefaultDatabase(const std::shared_ptr<QMDatabase> &database)
{
    const QString key = defaultDatabasePrefKey();
    // An empty key means that this kind of window remembers no database; defaultDatabase() then
    // returns null as well.
    if (key.isEmpty() || !database)
        return;
    platform::UserDefaults::standardUserDefaults().setObject(
        database->UUID().stringRepresentation(), key);
}

std::shared_ptr<QMDatabase> QMQueryWindowController::defaultDatabase() const
{
    const QString key = defaultDatabasePrefKey();
    if (key.isEmpty() || !databaseManager())
        return nullptr;
    const auto uuid = QMUUID::UUIDWithStringRepresentation(
        platform::UserDefaults::standardUserDefaults().stringForKey(key));
    // A stored text that yields no UUID is treated like no default at all.
    return uuid ? databaseManager()->databaseWithUUID(*uuid) : nullptr;
}

// The database pop-up

std::shared_ptr<QMDatabase> QMQueryWindowController::selectedDatabase() const
{
    return m_databaseMenuController->selectedDatabase();
}

void QMQueryWindowController::selectDatabase(const std::shared_ptr<QMDatabase> &database)
{
    m_databaseMenuController->setSelectedDatabase(database);
}

// Title, controls and settings sheet

void QMQueryWindowController::updateWindowTitle()
{
    // The title reads "New Query" until the first search has started, and then carries the name of
    // the query's database.
    if (QWidget *shown = window())
        shown->setWindowTitle(QStringLiteral("%1 Query")
                                  .arg(m_isNew || !m_query || !m_query->database()
                                           ? QStringLiteral("New")
                                           : m_query->database()->displayName()));
}

void QMQueryWindowController::updateControlsFromQuery()
{
    const std::shared_ptr<QMDatabase> database = m_query ? m_query->database() : nullptr;
    // The query's own database goes before the remembered one, so editing a search starts from
    // what was last searched.
    selectDatabase(database ? database : defaultDatabase());
}

bool QMQueryWindowController::updateQueryFromControls()
{
    const std::shared_ptr<QMDatabase> database = selectedDatabase();
    // On false endSettingsPanel() beeps and leaves the sheet open, and neither the query nor the
    // default has been changed.
    if (!database || !m_query)
        return false;
    m_query->setDatabase(database);
    setDefaultDatabase(database);
    return true;
}

void QMQueryWindowController::startEditing()
{
    if (!settingsPanel())
        return;
    // Filled again at each opening, so choices made in a cancelled sheet do not linger.
    updateControlsFromQuery();
    m_settingsPanel->setWindowModality(Qt::WindowModal);
    m_settingsPanel->open();
}

void QMQueryWindowController::endSettingsPanel(QObject *sender)
{
    // Tag 1 confirms the sheet; a sender with another tag closes it and leaves the query as it
    // was.
    if (platform::ActionDispatcher::tag(sender) == 1) {
        if (!updateQueryFromControls()) {
            QApplication::beep();
            return;
        }
        // The start comes before the refreshes below: it has emptied the hits and set the run
        // going, so the window drops the old results at once instead of waiting for the first
        // output.
        m_query->start();
        // Must precede updateWindowTitle(), which would otherwise still say "New".
        m_isNew = false;
        updateWindowTitle();
        updateStatus();
        updateHits();
        updateSelectionInfo();
    }
    endSettingsPanelWithCode(platform::ActionDispatcher::tag(sender));
}

void QMQueryWindowController::endSettingsPanelWithCode(int code)
{
    // hide() does not emit rejected(), so the handler that windowDidLoad() connects to that signal
    // is not entered a second time.
    if (m_settingsPanel)
        m_settingsPanel->hide();
    // Cancelling before any search leaves nothing to show, so the window goes too; cancelling a
    // later edit keeps the window and its hits.
    if (code != 1 && m_isNew)
        close();
}

void QMQueryWindowController::stopOrEditSearch(QObject *)
{
    // Follows the button's label, which updateStatus() sets to "Stop" during a run and to "Edit"
    // otherwise.
    if (m_query && m_query->isRunning())
        m_query->stop();
    else
        startEditing();
}

// Results

const QMQuery::Hits &QMQueryWindowController::sortedHits() const
{
    // A reference is returned, so the empty list must outlive the call.
    static const QMQuery::Hits none;
    return m_resultsModel ? m_resultsModel->sortedHits() : none;
}

void QMQueryWindowController::updateHits()
{
    if (!m_resultsModel)
        return;
    // The selection is carried over as hits, not as row numbers, because new hits can sort in
    // ahead: a hit selected in row 2 is in row 5 after three others land above it.
    const QMQuery::Hits selected = hitsOfRows(rowIndexesForResultAction());
    m_resultsModel->setHits(m_query ? m_query->hits() : QMQuery::Hits());
    selectHits(selected);
}

void QMQueryWindowController::queryResultsUpdated(QMQuery *)
{
    const double now = platform::Clock::current().now();
    // Results can arrive much faster than the table can usefully redraw, so updates within the
    // interval are dropped. Nothing is lost, since queryFinished() refreshes without this check.
    if (now - m_lastResultUpdateTime < ResultRedrawInterval)
        return;
    m_lastResultUpdateTime = now;
    updateStatus();
    updateHits();
}

void QMQueryWindowController::queryFinished(QMQuery *query, bool successfully,
                                            const std::optional<platform::Error> &error)
{
    updateStatus();
    updateHits();
    updateSelectionInfo();
    // A run the user stopped also ends without success, but needs no alert.
    if (successfully || query->aborted() || !window())
        return;
    platform::AlertPresenter::current().beginSheet(alertForError(error.value_or(platform::Error())),
                                                   window(), [](int) {});
}

platform::Alert QMQueryWindowController::alertForError(const platform::Error &) const
{
    return {};
}

void QMQueryWindowController::updateStatus()
{
    // One widget stands for all: the outlets are bound together, so the indicator and the button
    // are there when this field is.
    if (!m_statusInformationField)
        return;
    m_statusInformationField->setText(statusString());
    const bool running = m_query && m_query->isRunning();
    // A measured bar needs an announced count above 0; until then progress() has nothing to divide
    // by.
    if (running && m_query->hasHitCount() && m_query->expectedHitCount() > 0) {
        m_progressIndicator->setRange(0, ProgressSteps);
        m_progressIndicator->setValue(int(m_query->progress() * ProgressSteps));
    } else {
        // The range 0 to 0 makes Qt show a busy indicator; when idle, the normal range ends that
        // animation.
        m_progressIndicator->setRange(0, running ? 0 : ProgressSteps);
        m_progressIndicator->setValue(0);
    }
    // The field takes the indicator's place while it is hidden.
    m_progressIndicator->setVisible(running);
    m_stopOrEditButton->setText(running ? QStringLiteral("Stop") : QStringLiteral("Edit"));
}

// Actions on hits

QList<int> QMQueryWindowController::rowIndexesForResultAction() const
{
    if (!m_resultsTable)
        return {};
    const QModelIndexList selected = m_resultsTable->selectionModel()->selectedRows();
    QList<int> rows;
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // selectedRows() promises no order, and the entries should be opened or saved from top to
    // bottom of the table.
    std::sort(rows.begin(), rows.end());
    // A right-click outside the selection acts on the clicked row alone, one inside it on the
    // whole selection. With rows 1 and 3 selected, a click on row 5 gives 5, and a click on row 3
    // gives 1 and 3. The range is checked because the hits may change while the menu is open.
    if (m_contextualRow >= 0 && m_contextualRow < int(sortedHits().size()) &&
        !rows.contains(m_contextualRow))
        return {m_contextualRow};
    return rows;
}

QMQuery::Hits QMQueryWindowController::hitsOfRows(const QList<int> &rows) const
{
    QMQuery::Hits hits;
    for (int row : rows)
        if (row >= 0 && row < sortedHits().size())
            hits.append(sortedHits().at(row));
    return hits;
}

void QMQueryWindowController::selectHits(const QMQuery::Hits &hits)
{
    if (!m_resultsTable)
        return;
    QItemSelection selection;
    // Hits are compared as shared pointers, so the same entry object is found again, not one with
    // equal contents. The range spans all columns because selectedRows() counts just the rows that
    // are selected in full.
    for (qsizetype row = 0; row < sortedHits().size(); ++row)
        if (hits.contains(sortedHits().at(row)))
            selection.select(m_resultsModel->index(int(row), 0),
                             m_resultsModel->index(int(row), m_resultsModel->columnCount() - 1));
    // Applied in one step, so listeners are not told once per row.
    m_resultsTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool QMQueryWindowController::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    const bool onHits =
        action == u"openEntriesInSeparateWindows:" || action == u"openEntriesInOneAlignment:" ||
        action == u"saveEntriesToSeparateFiles:" || action == u"saveEntriesToOneFile:";
    // Actions that do not work on hits are left to the base class, or enabled when this window has
    // a handler for them.
    if (!onHits)
        return QMWindowController::validateMenuItem(item) || respondsToAction(action);
    if (rowIndexesForResultAction().isEmpty())
        return false;
    if (action != u"openEntriesInOneAlignment:")
        return true;
    // An alignment can be built only from entries whose format holds sequences or alignments;
    // without a query, a database or a format the item stays disabled.
    const QMFileFormat *format =
        m_query && m_query->database() ? m_query->database()->entryFormat() : nullptr;
    return format && (format->supportsSequence() || format->supportsAlignment());
}

QMQuery::Hits QMQueryWindowController::hitsToFetch(int threshold, const QString &message,
                                                   const QString &button,
                                                   const QString &information)
{
    const QMQuery::Hits hits = hitsOfRows(rowIndexesForResultAction());
    // The threshold itself still passes without a question: with 20, twenty hits go straight on
    // and twenty-one ask first.
    if (hits.size() <= threshold)
        return hits;
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = information.arg(hits.size());
    alert.buttonTitles = {button, QStringLiteral("Cancel")};
    // The hits were copied before this dialog, so the answer applies to the number shown in it.
    // Any answer but the first button gives an empty list, which fetchEntries() ignores.
    if (platform::AlertPresenter::current().runModal(alert) != platform::AlertFirstButtonReturn)
        return {};
    return hits;
}

void QMQueryWindowController::openEntriesInSeparateWindows(QObject *)
{
    // Each entry gets a window of its own here, and the question comes above 20 hits instead of
    // the 100 of the other actions.
    fetchEntries(hitsToFetch(20, QStringLiteral("Do you want to open all selected entries?"),
                             QStringLiteral("Open"),
                             QStringLiteral("Are you sure you want to download and open all the "
                                            "%1 selected entries in separate windows?")),
                 QMDatabaseEntryFetchOpenEach);
}

void QMQueryWindowController::openEntriesInOneAlignment(QObject *)
{
    fetchEntries(hitsToFetch(100,
                             QStringLiteral("Do you want to open an alignment with all selected "
                                            "entries?"),
                             QStringLiteral("Open"),
                             QStringLiteral("Are you sure you want to download and open all the "
                                            "%1 selected entries in an alignment?")),
                 QMDatabaseEntryFetchOpenTogether);
}

namespace {
// Shared by both save actions; hitsToFetch() puts the number of hits in place of %1.
const QString SaveMessage = QStringLiteral("Do you want to save all selected entries?");
const QString SaveInformation = QStringLiteral(
    "Are you sure you want to download and save all the %1 selected entries in a file?");
} // namespace

void QMQueryWindowController::saveEntriesToSeparateFiles(QObject *)
{
    fetchEntries(hitsToFetch(100, SaveMessage, QStringLiteral("Save"), SaveInformation),
                 QMDatabaseEntryFetchSaveEach);
}

void QMQueryWindowController::saveEntriesToOneFile(QObject *)
{
    fetchEntries(hitsToFetch(100, SaveMessage, QStringLiteral("Save"), SaveInformation),
                 QMDatabaseEntryFetchSaveTogether);
}

// The fetch runs under its status sheet on this window; a save asks for its target first
// and does nothing when the user cancels or the target is refused.
void QMQueryWindowController::fetchEntries(const QMQuery::Hits &hits, int action)
{
    if (hits.isEmpty())
        return;
    const auto controller = QMDatabaseEntryFetchController::withDatabaseEntries(hits, action);
    if (!controller)
        return;
    // Set before the next two calls, which may already need a window to show their sheets on.
    controller->setParentWindow(window());
    controller->askForTarget();
    controller->start();
    // Without an active job, as after a cancelled save, there is no end to wait for.
    if (controller->job()->isActive())
        controller->releaseWhenDone();
}

void QMQueryWindowController::showHelp(QObject *sender)
{
    QMAppController::sharedAppController()->showHelp(sender);
}

QVariant QMQueryWindowController::resultsTableObjectValueForEntry(const QMDatabaseEntry &,
                                                                  const QString &) const
{
    return {};
}

// The window

QTableView *QMQueryWindowController::resultsTable()
{
    // Called for its effect: the first call loads the window and so binds the outlets, without
    // which the pointer below would still be null. The getters that follow do the same.
    window();
    return m_resultsTable;
}

QDialog *QMQueryWindowController::settingsPanel()
{
    window();
    return m_settingsPanel;
}

QComboBox *QMQueryWindowController::databasePopUp()
{
    window();
    return m_databasePopUp;
}

QLabel *QMQueryWindowController::statusInformationField()
{
    window();
    return m_statusInformationField;
}

QProgressBar *QMQueryWindowController::progressIndicator()
{
    window();
    return m_progressIndicator;
}

QPushButton *QMQueryWindowController::stopOrEditButton()
{
    window();
    return m_stopOrEditButton;
}

QMPullDownButton *QMQueryWindowController::actionPullDown()
{
    window();
    return m_actionPullDown;
}

void QMQueryWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    QComboBox *popUp = nullptr;
    QTableView *table = nullptr;
    QLabel *status = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *button = nullptr;
    QMPullDownButton *gear = nullptr;
    // windowDidLoad() uses these widgets without null checks, so the names must match those in the
    // window's layout.
    outlets.bind(panel, QStringLiteral("settingsPanel"));
    outlets.bind(popUp, QStringLiteral("databasePopUp"));
    outlets.bind(table, QStringLiteral("resultsTable"));
    outlets.bind(status, QStringLiteral("statusInformationField"));
    outlets.bind(progress, QStringLiteral("progressIndicator"));
    outlets.bind(button, QStringLiteral("stopOrEditButton"));
    outlets.bind(gear, QStringLiteral("actionPullDown"));
    m_settingsPanel = panel;
    m_databasePopUp = popUp;
    m_resultsTable = table;
    m_statusInformationField = status;
    m_progressIndicator = progress;
    m_stopOrEditButton = button;
    m_actionPullDown = gear;
}

void QMQueryWindowController::windowDidLoad()
{
    // The table's "columnKeys" property decides which columns exist, and their values come from
    // resultsTableObjectValueForEntry(). The table is the model's parent and deletes it.
    m_resultsModel = new QMHitTableModel(
        QMHitTableModel::columnsFromKeys(m_resultsTable->property("columnKeys").toStringList()),
        [this](const QMDatabaseEntry &entry, const QString &column) {
            return resultsTableObjectValueForEntry(entry, column);
        },
        m_resultsTable);
    // Delivery order until the user picks a column.
    m_resultsTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_resultsTable->setModel(m_resultsModel);
    // Enabling sorting sorts at once by the header's current indicator, so the indicator had to be
    // cleared before this.
    m_resultsTable->setSortingEnabled(true);
    m_resultsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_resultsTable, &QTableView::doubleClicked, this,
            [this] { openEntriesInSeparateWindows(nullptr); });
    // setModel() gives the table a new selection model, so this connection has to be made after
    // it.
    connect(m_resultsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateSelectionInfo(); });
    connect(m_resultsTable, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { showContextMenu(position); });

    m_actionPullDown->setText(QString());
    QIcon gear(QMAppController::pathForResource(QStringLiteral("Action"), QStringLiteral("svg")));
    gear.addFile(
        QMAppController::pathForResource(QStringLiteral("Action_Pressed"), QStringLiteral("svg")),
        QSize(), QIcon::Active);
    m_actionPullDown->setIcon(gear);
    addGearItem(QStringLiteral("Open in Separate Windows"),
                QStringLiteral("openEntriesInSeparateWindows:"));
    addGearItem(QStringLiteral("Open in One Alignment"),
                QStringLiteral("openEntriesInOneAlignment:"));
    m_actionPullDown->menu()->addSeparator();
    addGearItem(QStringLiteral("Save to Separate Files…"),
                QStringLiteral("saveEntriesToSeparateFiles:"));
    addGearItem(QStringLiteral("Save to One File…"), QStringLiteral("saveEntriesToOneFile:"));
    platform::ActionDispatcher::shared().attachMenu(m_actionPullDown->menu());

    // The subclass's operation is known only now that it is constructed.
    m_databaseMenuController->setRequiredDatabaseOperation(databaseAccessType());
    m_databaseMenuController->setPopUpButton(m_databasePopUp);
    // Escape cancels the sheet.
    connect(m_settingsPanel, &QDialog::rejected, this, [this] { endSettingsPanelWithCode(0); });
    // The query may have been running, or even finished, before the window was loaded, so its
    // present state is shown now and not at the next delegate call.
    updateWindowTitle();
    updateStatus();
    updateHits();
    QMWindowController::windowDidLoad();
}

void QMQueryWindowController::addGearItem(const QString &title, const QString &action)
{
    auto *item = new QAction(title, m_actionPullDown->menu());
    // validateMenuItem() reads this name back from the item to decide whether it is enabled.
    item->setProperty(platform::ActionDispatcher::ActionProperty, action);
    platform::ActionDispatcher::shared().attachMenuItem(item, this);
    m_actionPullDown->menu()->addAction(item);
}

void QMQueryWindowController::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_resultsTable->indexAt(position);
    if (!index.isValid())
        return;
    // exec() returns only when the menu has closed, so the chosen action runs while this row is
    // set and rowIndexesForResultAction() can see it. Resetting it to -1 afterwards lets the gear
    // menu work on the selection again.
    m_contextualRow = index.row();
    // The table reports the position in the coordinates of its viewport, not of the whole widget;
    // mapping from the table would shift the menu by the size of the headers.
    m_actionPullDown->menu()->exec(m_resultsTable->viewport()->mapToGlobal(position));
    m_contextualRow = -1;
}
