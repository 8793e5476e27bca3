/*
 * Shows native databases in a table and database services, with their external databases, in an
 * outline, and runs the commands on their rows. The rows a command works on come from the
 * selection, or from the row under an open context menu when that row lies outside the selection;
 * button states are computed from the same lists. Changes go to the database manager, whose
 * notification leads back to updateUI, which reloads both models and puts selection and expansion
 * back. The views, models and outlets exist once the window has loaded, so code that may run
 * earlier checks for them or calls window() first.
 */
#include "databases/QMDatabaseListWindowController.h"

#include "app/QMAppController.h"
#include "databases/QMBLASTQueryWindowController.h"
#include "databases/QMDatabaseEntryFetchController.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"
#include "databases/QMMRSQueryWindowController.h"
#include "model/QMFileFormat.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/FileAlias.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

// Written by eventFilter when the window hides and read back by windowDidLoad, so both must use
// the same key.
const QString FrameKey = QStringLiteral("WindowFrame.DatabaseList");
// Serves both as the type name given to the application controller, for file extensions and for
// opening documents, and as the text shown in the file dialog's filter. A change must suit both
// uses.
const QString NativeDatabaseType = QStringLiteral("Orlendo Database");

// Object names of the buttons in the window and, at the same time, their keys in m_buttons.
// updateButtons and showContextMenu look buttons up by the same spelling; a name that is not
// listed here gives a null button, which they skip without a message.
const char *const ButtonNames[] = {
    "nativeDatabaseNewButton",          "nativeDatabaseAddButton",
    "nativeDatabaseEditButton",         "nativeDatabaseRemoveButton",
    "nativeDatabaseFetchEntryButton",   "nativeDatabaseQueryButton",
    "nativeDatabaseBLASTButton",        "databaseServiceAddButton",
    "databaseServiceEditButton",        "databaseServiceRemoveButton",
    "externalDatabaseFetchEntryButton", "externalDatabaseQueryButton",
    "externalDatabaseBLASTButton"};

// Holds the one chooser shared by the whole program. It returns a reference so that
// setPackageChooser can replace the default dialog with another function. A chooser must return an
// empty list when the user cancels, because addNativeDatabase takes that as nothing to do.
QMDatabaseListWindowController::PackageChooser &packageChooser()
{
    static QMDatabaseListWindowController::PackageChooser chooser = [](QWidget *window) {
        QFileDialog panel(window, QStringLiteral("Add"));
        panel.setFileMode(QFileDialog::Directory);
        panel.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
        // The extensions become one filter: "a" and "b" give the type name followed by "(*.a
        // *.b)". With no extensions no filter is set, since an empty pair of brackets would match
        // nothing useful.
        QStringList filters;
        for (const QString &extension :
             QMAppController::sharedAppController()->fileExtensionsFromType(NativeDatabaseType))
            filters << QStringLiteral("*.") + extension;
        if (!filters.isEmpty())
            panel.setNameFilter(
                QStringLiteral("%1 (%2)").arg(NativeDatabaseType, filters.join(QLatin1Char(' '))));
        return panel.exec() == QDialog::Accepted ? panel.selectedFiles() : QStringList();
    };
    return chooser;
}

// A service's address: http or https only, since the client script reaches nothing else and
// the address comes from the user's typing or from a pasted text.
std::optional<QUrl> serviceURL(const QString &text)
{
    // fromUserInput completes what people type: a bare host name gets the http scheme, and
    // surrounding blanks are trimmed first. An absolute file path becomes a file URL with no host
    // and is refused below, as is an ftp address.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    return url;
}

// Picks the singular or plural wording for a removal alert. The singular text has its %1 filled
// with the name, the plural one with the count: three databases give "the 3 selected databases",
// and the name is then unused. Callers pass the first item's name, so they must have ruled out an
// empty list before.
platform::Alert removalAlert(const QString &one, const QString &many, const QString &oneText,
                             const QString &manyText, qsizetype count, const QString &name)
{
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = count == 1 ? one : many;
    alert.informativeText = count == 1 ? oneText.arg(name) : manyText.arg(count);
    return alert;
}

} // namespace

QMDatabaseListWindowController *QMDatabaseListWindowController::sharedInstance()
{
    // Stays null until a controller has been fully set up. Neither a missing manager nor a failed
    // init is remembered, so the next call tries again; after a success the same object is
    // returned for the rest of the run.
    static QMDatabaseListWindowController *shared = nullptr;
    if (!shared) {
        QMDatabaseManager *manager = QMDatabaseManager::sharedInstance();
        if (!manager)
            return nullptr;
        shared = new QMDatabaseListWindowController(manager);
        if (!shared->init()) {
            delete shared;
            shared = nullptr;
        }
    }
    return shared;
}

QMDatabaseListWindowController::QMDatabaseListWindowController(QMDatabaseManager *manager)
    : m_databaseManager(manager)
{
    // Pairs action names with handlers of one signature, so that a single loop can register them.
    // The lambda keeps its own copy of the member pointer, because this table is gone when the
    // constructor returns.
    const std::pair<const char *, void (QMDatabaseListWindowController::*)(QObject *)> actions[] = {
        {"newNativeDatabase:", &QMDatabaseListWindowController::newNativeDatabase},
        {"addNativeDatabase:", &QMDatabaseListWindowController::addNativeDatabase},
        {"editNativeDatabase:", &QMDatabaseListWindowController::editNativeDatabase},
        {"removeNativeDatabase:", &QMDatabaseListWindowController::removeNativeDatabase},
        {"fetchEntryFromNativeDatabase:",
         &QMDatabaseListWindowController::fetchEntryFromNativeDatabase},
        {"queryNativeDatabase:", &QMDatabaseListWindowController::queryNativeDatabase},
        {"blastNativeDatabase:", &QMDatabaseListWindowController::blastNativeDatabase},
        {"addDatabaseService:", &QMDatabaseListWindowController::addDatabaseService},
        {"editDatabaseService:", &QMDatabaseListWindowController::editDatabaseService},
        {"endServiceSetupSheet:", &QMDatabaseListWindowController::endServiceSetupSheet},
        {"removeDatabaseService:", &QMDatabaseListWindowController::removeDatabaseService},
        {"fetchEntryFromExternalDatabase:",
         &QMDatabaseListWindowController::fetchEntryFromExternalDatabase},
        {"queryExternalDatabase:", &QMDatabaseListWindowController::queryExternalDatabase},
        {"blastExternalDatabase:", &QMDatabaseListWindowController::blastExternalDatabase},
        {"openHomepageForExternalDatabase:",
         &QMDatabaseListWindowController::openHomepageForExternalDatabase},
    };
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
    // Without a manager the actions are registered all the same, but no update is started and no
    // change is observed.
    if (!manager)
        return;
    manager->startUpdatingDatabaseInfoIfNeeded();
    m_databasesObservation = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMDatabaseManagerDatabasesChangedNotification, manager,
        [this](const platform::Notification &) { databasesChanged(); });
}

QMDatabaseListWindowController::~QMDatabaseListWindowController() = default;

// Replaces the chooser for all later calls of addNativeDatabase, not just for one window.
void QMDatabaseListWindowController::setPackageChooser(PackageChooser chooser)
{
    packageChooser() = std::move(chooser);
}

// Updating

void QMDatabaseListWindowController::updateData()
{
    // Both models are made together in windowDidLoad, so testing one of them is enough to know
    // that the views are ready.
    if (!m_nativeModel)
        return;
    // The rows keep their databases and the services their expansion.
    const QList<std::shared_ptr<QMNativeDatabase>> native = nativeDatabasesForAction();
    // Services and databases share one list of plain addresses, used as identities. They are
    // compared after the reload but never dereferenced, so an object that has gone in the meantime
    // does no harm here.
    QList<const void *> selected, expanded;
    for (const QModelIndex &index :
         m_databaseServiceOutlineView->selectionModel()->selectedRows()) {
        const auto service = m_serviceModel->serviceAt(index);
        selected.append(service ? static_cast<const void *>(service.get())
                                : m_serviceModel->databaseAt(index).get());
    }
    for (const auto &service : m_databaseManager->databaseServices())
        if (m_databaseServiceOutlineView->isExpanded(m_serviceModel->indexOfService(service.get())))
            expanded.append(service.get());
    // Everything to be restored has to be collected above this point, as row numbers and indexes
    // taken before a reload need not fit the rows after it.
    m_nativeModel->reload();
    m_serviceModel->reload();
    QItemSelection nativeSelection;
    // Finds the databases again by identity and not by row. If the database at row 1 is removed
    // and the one at row 3 was selected, row 2 is selected now. Each range runs from the first to
    // the last column, because selectedRows reports a row only when all its columns are selected.
    for (int row = 0; row < m_nativeModel->rowCount(); ++row)
        if (native.contains(m_nativeModel->databaseAtRow(row)))
            nativeSelection.select(m_nativeModel->index(row, 0),
                                   m_nativeModel->index(row, m_nativeModel->columnCount() - 1));
    // ClearAndSelect with an empty selection leaves nothing selected, which is the right result
    // when the selected databases are gone.
    m_nativeDatabaseTableView->selectionModel()->select(nativeSelection,
                                                        QItemSelectionModel::ClearAndSelect);
    QItemSelection outlineSelection;
    for (int row = 0; row < m_serviceModel->rowCount(); ++row) {
        const QModelIndex service = m_serviceModel->index(row, 0);
        if (expanded.contains(m_serviceModel->serviceAt(service).get()))
            m_databaseServiceOutlineView->setExpanded(service, true);
        // Puts the service and its children in one list, so that a single loop can test both kinds
        // of row. Children are visited even under a collapsed service and so keep their selection
        // too.
        QList<QModelIndex> rows{service};
        for (int child = 0; child < m_serviceModel->rowCount(service); ++child)
            rows.append(m_serviceModel->index(child, 0, service));
        for (const QModelIndex &index : rows) {
            const auto object = m_serviceModel->serviceAt(index);
            if (selected.contains(object ? static_cast<const void *>(object.get())
                                         : m_serviceModel->databaseAt(index).get()))
                outlineSelection.select(index,
                                        index.siblingAtColumn(m_serviceModel->columnCount() - 1));
        }
    }
    m_databaseServiceOutlineView->selectionModel()->select(outlineSelection,
                                                           QItemSelectionModel::ClearAndSelect);
}

void QMDatabaseListWindowController::updateButtons()
{
    if (!m_nativeModel)
        return;
    // A button that cannot be found is passed over, so the others still get their state.
    const auto enable = [this](const char *name, bool enabled) {
        if (QPushButton *shown = button(QString::fromLatin1(name)))
            shown->setEnabled(enabled);
    };
    const QList<std::shared_ptr<QMNativeDatabase>> native = nativeDatabasesForAction();
    // Fetching and querying need exactly one database that supports the operation, while editing
    // and removing below accept several.
    const auto nativeSupports = [&](int operation) {
        return native.size() == 1 && native.first()->supportsOperation(operation);
    };
    enable("nativeDatabaseNewButton", true);
    enable("nativeDatabaseAddButton", true);
    enable("nativeDatabaseEditButton", !native.isEmpty());
    enable("nativeDatabaseRemoveButton", !native.isEmpty());
    enable("nativeDatabaseFetchEntryButton", nativeSupports(QMDatabaseOperationFetch));
    enable("nativeDatabaseQueryButton", nativeSupports(QMDatabaseOperationQuery));
    enable("nativeDatabaseBLASTButton", nativeSupports(QMDatabaseOperationBLAST));

    // Service rows and database rows can be selected together in the outline. One service plus one
    // database gives services == 1 and one external entry: Edit and Remove go off because external
    // is not empty, and the three database buttons go off because services is not 0. Only Add
    // remains enabled in that group.
    const qsizetype services = selectedServices().size();
    const QList<std::shared_ptr<QMExternalDatabase>> external = externalDatabasesForAction();
    const auto externalSupports = [&](int operation) {
        return services == 0 && external.size() == 1 &&
               external.first()->supportsOperation(operation);
    };
    enable("databaseServiceAddButton", true);
    enable("databaseServiceEditButton", services == 1 && external.isEmpty());
    enable("databaseServiceRemoveButton", services >= 1 && external.isEmpty());
    enable("externalDatabaseFetchEntryButton", externalSupports(QMDatabaseOperationFetch));
    enable("externalDatabaseQueryButton", externalSupports(QMDatabaseOperationQuery));
    enable("externalDatabaseBLASTButton", externalSupports(QMDatabaseOperationBLAST));
}

void QMDatabaseListWindowController::updateUI()
{
    // Data comes first, since the button states depend on the selection that updateData restores.
    // The buttons are then updated even if the selection ends up the same, because the operations
    // a database supports may have changed.
    updateData();
    updateButtons();
}

void QMDatabaseListWindowController::showWindow()
{
    // Loads the window if need be, so that updateUI finds its models. The update also catches up
    // on changes that databasesChanged passed over while the window was hidden.
    window();
    updateUI();
    QMWindowController::showWindow();
}

void QMDatabaseListWindowController::databasesChanged()
{
    // Asking isWindowLoaded first keeps a mere notification from loading the window through
    // window(). A hidden window needs no update now, as showWindow makes one.
    if (!isWindowLoaded() || !window()->isVisible())
        return;
    // A checkbox's change arrives inside the view's own edit: reload once it has returned.
    if (m_changingFromViews)
        QMetaObject::invokeMethod(
            this, [this] { updateUI(); }, Qt::QueuedConnection);
    else
        updateUI();
}

// Called by the models when a checkbox is toggled. The flag stays set through endChangeGroup, so a
// notification sent by a setter or by the end of the group still takes the queued path in
// databasesChanged.
void QMDatabaseListWindowController::setEnabled(const QList<std::shared_ptr<QMDatabase>> &databases,
                                                bool enabled)
{
    m_changingFromViews = true;
    m_databaseManager->startChangeGroup();
    for (const auto &database : databases)
        database->setEnabled(enabled);
    m_databaseManager->endChangeGroup();
    m_changingFromViews = false;
}

// Rows for actions

QList<int> QMDatabaseListWindowController::rowIndexesForNativeDatabasesAction() const
{
    if (!m_nativeDatabaseTableView)
        return {};
    QList<int> rows;
    for (const QModelIndex &index : m_nativeDatabaseTableView->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows follows the order in which rows were selected, so sorting brings the databases
    // into the order of the list.
    std::sort(rows.begin(), rows.end());
    // The row under an open context menu replaces the selection only if it lies outside it. With
    // rows 2 and 4 selected, a menu on row 4 acts on both, and a menu on row 7 acts on 7 alone.
    // The value is -1 while no menu is open, and the upper bound drops a row that no longer
    // exists.
    if (m_nativeContextualRow >= 0 && m_nativeContextualRow < m_nativeModel->rowCount() &&
        !rows.contains(m_nativeContextualRow))
        return {m_nativeContextualRow};
    return rows;
}

void QMDatabaseListWindowController::setExternalContextualRow(const QModelIndex &row)
{
    // selectedRows returns indexes of column 0, so the row is brought to that column too.
    // Otherwise a click in another column would never be found among the selected rows, and a menu
    // on a multiple selection would act on one row.
    m_externalContextualRow = row.siblingAtColumn(0);
}

// Follows the same rule as the native list, but may return services and databases mixed.
// externalDatabasesForAction and selectedServices split the result between them, each keeping the
// rows for which the model returns its kind of object.
QList<QModelIndex> QMDatabaseListWindowController::rowIndexesForExternalDatabasesAction() const
{
    if (!m_databaseServiceOutlineView)
        return {};
    QList<QModelIndex> rows = m_databaseServiceOutlineView->selectionModel()->selectedRows();
    if (m_externalContextualRow.isValid() && !rows.contains(m_externalContextualRow))
        return {m_externalContextualRow};
    return rows;
}

QList<std::shared_ptr<QMNativeDatabase>>
QMDatabaseListWindowController::nativeDatabasesForAction() const
{
    // Before the window has loaded the list of rows is empty, so the model, still null then, is
    // not touched.
    QList<std::shared_ptr<QMNativeDatabase>> databases;
    for (int row : rowIndexesForNativeDatabasesAction())
        if (const auto database = m_nativeModel->databaseAtRow(row))
            databases.append(database);
    return databases;
}

QList<std::shared_ptr<QMExternalDatabase>>
QMDatabaseListWindowController::externalDatabasesForAction() const
{
    QList<std::shared_ptr<QMExternalDatabase>> databases;
    for (const QModelIndex &index : rowIndexesForExternalDatabasesAction())
        if (const auto database = m_serviceModel->databaseAt(index))
            databases.append(database);
    return databases;
}

QList<std::shared_ptr<QMDatabaseService>> QMDatabaseListWindowController::selectedServices() const
{
    QList<std::shared_ptr<QMDatabaseService>> services;
    for (const QModelIndex &index : rowIndexesForExternalDatabasesAction())
        if (const auto service = m_serviceModel->serviceAt(index))
            services.append(service);
    return services;
}

// Native databases

void QMDatabaseListWindowController::newNativeDatabase(QObject *sender)
{
    QMAppController::sharedAppController()->newDatabaseDocument(sender);
}

void QMDatabaseListWindowController::addNativeDatabase(QObject *)
{
    const QStringList paths = packageChooser()(window());
    if (!paths.isEmpty())
        addNativeDatabasesAtPaths(paths);
}

void QMDatabaseListWindowController::addNativeDatabasesAtPaths(const QStringList &paths)
{
    // Starts with the packages already in the list and grows with each one added, so a path given
    // twice in one call is added once as well.
    QStringList listed;
    for (const auto &database : m_databaseManager->nativeDatabases())
        listed.append(database->packagePath());
    for (const QString &path : paths) {
        // Brings paths to one spelling before they are compared: "/data/a/../b/" becomes
        // "/data/b". cleanPath works on the text alone and does not resolve symbolic links.
        const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const std::optional<platform::FileAlias> alias = platform::FileAlias::withPath(clean);
        // Packages already listed and paths for which no alias can be made are skipped, and the
        // remaining paths are still added.
        if (listed.contains(clean) || !alias)
            continue;
        listed.append(clean);
        m_databaseManager->addNativeDatabase(QMNativeDatabase::databaseWithPackage(*alias));
    }
    if (m_nativeDatabaseTableView)
        m_nativeDatabaseTableView->clearSelection();
}

void QMDatabaseListWindowController::editNativeDatabase(QObject *)
{
    QMAppController *application = QMAppController::sharedAppController();
    for (const auto &database : nativeDatabasesForAction()) {
        const QString path = database->packagePath();
        // A database without a package path stops the whole command, leaving those after it
        // unopened. A document that fails to open below is reported instead, and the loop goes on
        // with the next.
        if (path.isEmpty()) {
            QApplication::beep();
            return;
        }
        // A package is one whatever its folder is named.
        platform::Error error;
        if (!application->openDocumentWithContentsOfURLOfType(QUrl::fromLocalFile(path),
                                                              NativeDatabaseType, true, &error))
            application->presentError(error);
    }
}

void QMDatabaseListWindowController::removeNativeDatabase(QObject *)
{
    const QList<std::shared_ptr<QMNativeDatabase>> removed = nativeDatabasesForAction();
    if (removed.isEmpty())
        return;
    platform::Alert alert = removalAlert(
        QStringLiteral("Remove selected database?"), QStringLiteral("Remove selected databases?"),
        QStringLiteral("Do you want to remove the custom database '%1' from the list, or also move "
                       "it to the trash? This action cannot be undone."),
        QStringLiteral("Do you want to remove the %1 selected databases from the list, or also "
                       "move them to the trash? This action cannot be undone."),
        removed.size(), removed.first()->displayName());
    // The position of a title decides the code returned when its button is pressed, so this order
    // has to agree with the codes tested in removeNativeDatabaseAlertDidEnd.
    alert.buttonTitles = {QStringLiteral("Remove"), QStringLiteral("Cancel"),
                          QStringLiteral("Also Move to Trash")};
    // The answer may come after this method has returned. The guarded pointer covers a controller
    // that is gone by then, and the copied list keeps to the databases that were chosen when the
    // alert opened, even if the selection or the contextual row has changed since.
    const QPointer<QMDatabaseListWindowController> self(this);
    platform::AlertPresenter::current().beginSheet(alert, window(), [self, removed](int code) {
        if (self)
            self->removeNativeDatabaseAlertDidEnd(code, removed);
    });
}

void QMDatabaseListWindowController::removeNativeDatabaseAlertDidEnd(
    int returnCode, const QList<std::shared_ptr<QMNativeDatabase>> &removed)
{
    // Cancel and any other code end here, before the change group is started, so that start and
    // end stay paired.
    if (returnCode != RemoveFromList && returnCode != AlsoMoveToTrash)
        return;
    m_databaseManager->startChangeGroup();
    for (auto database = removed.crbegin(); database != removed.crend(); ++database) {
        // The path is read before the database leaves the manager, since it is needed afterwards
        // for the trash. A package with no path, or one already gone from the disk, is just taken
        // off the list.
        const QString path = (*database)->packagePath();
        m_databaseManager->removeNativeDatabase(*database);
        if (returnCode == AlsoMoveToTrash && !path.isEmpty() && QFileInfo::exists(path))
            QFile::moveToTrash(path);
    }
    m_databaseManager->endChangeGroup();
}

void QMDatabaseListWindowController::fetchEntryFromNativeDatabase(QObject *)
{
    const QList<std::shared_ptr<QMNativeDatabase>> databases = nativeDatabasesForAction();
    // The button is disabled unless one database is chosen, but the action can be sent by other
    // means, so the count is tested again here.
    if (databases.size() != 1) {
        QApplication::beep();
        return;
    }
    QMDatabaseEntryFetchController::fetchEntryNamedByUser(m_databaseManager, databases.first());
}

// Opens one window for each database, of the BLAST kind or the other, and none for an empty list.
// Support for the operation is not tested here; the buttons and menu items are disabled by that
// test.
void QMDatabaseListWindowController::openQueryWindows(
    const QList<std::shared_ptr<QMDatabase>> &databases, bool blast)
{
    for (const auto &database : databases) {
        if (blast)
            QMQueryWindowController::openNewWindow(
                QMBLASTQueryWindowController::queryWindowControllerWithDatabase(database,
                                                                                m_databaseManager));
        else
            QMQueryWindowController::openNewWindow(
                QMMRSQueryWindowController::queryWindowControllerWithDatabase(database,
                                                                              m_databaseManager));
    }
}

void QMDatabaseListWindowController::queryNativeDatabase(QObject *)
{
    const auto native = nativeDatabasesForAction();
    // The pair of iterators builds a list of base class pointers, as a list of QMNativeDatabase
    // pointers does not convert to one by itself.
    openQueryWindows({native.begin(), native.end()}, false);
}

void QMDatabaseListWindowController::blastNativeDatabase(QObject *)
{
    const auto native = nativeDatabasesForAction();
    openQueryWindows({native.begin(), native.end()}, true);
}

// Services

void QMDatabaseListWindowController::addDatabaseService(QObject *)
{
    // A null m_editedService tells databaseSetupSheetDidEnd to make a new service instead of
    // changing one.
    m_editedService = nullptr;
    runServiceSetupSheet(QStringLiteral("Untitled Service"),
                         platform::UserDefaults::standardUserDefaults().stringForKey(
                             QMDatabaseListDefaultServiceAddressKey));
}

void QMDatabaseListWindowController::editDatabaseService(QObject *)
{
    const QList<QModelIndex> rows = rowIndexesForExternalDatabasesAction();
    // Counts rows of both kinds, so a service selected together with a database is refused, in
    // line with the state of the Edit button.
    const auto service = rows.size() == 1 ? m_serviceModel->serviceAt(rows.first()) : nullptr;
    if (!service) {
        QApplication::beep();
        return;
    }
    // Holds the service while the sheet is open. databaseSetupSheetDidEnd takes it over, and a
    // rejected panel clears it.
    m_editedService = service;
    runServiceSetupSheet(service->displayName(),
                         service->URLForMethod(QStringLiteral("query")).toString());
}

void QMDatabaseListWindowController::runServiceSetupSheet(const QString &name,
                                                          const QString &address)
{
    // The accessor loads the window first, so after this test the name and address fields can be
    // used directly.
    if (!serviceSetupPanel())
        return;
    m_serviceSetupNameField->setText(name);
    m_serviceSetupURLField->setText(address);
    // Remembers the address the sheet opened with. databaseSetupSheetDidEnd compares against it to
    // tell a new address from a mere rename, so it must be set each time the sheet is opened.
    m_serviceSetupURLField->setProperty("initialText", address);
    m_serviceSetupPanel->setWindowModality(Qt::WindowModal);
    // open returns at once; the result arrives later through endServiceSetupSheet, which is why
    // the edited service is kept in a member.
    m_serviceSetupPanel->open();
}

void QMDatabaseListWindowController::endServiceSetupSheet(QObject *sender)
{
    // Drops a command that arrives when no sheet is showing, for example a second press after the
    // first has hidden it.
    if (!m_serviceSetupPanel || !m_serviceSetupPanel->isVisible())
        return;
    const int tag = platform::ActionDispatcher::tag(sender);
    // Tag 1 confirms and any other tag cancels. The checks apply to confirming alone, so the user
    // can always leave the sheet with an unusable entry in it.
    if (tag == 1 && m_serviceSetupNameField->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    // Checked while the panel is still open, so that after the alert the user can correct the text
    // typed instead of starting again.
    if (tag == 1 && !serviceURL(m_serviceSetupURLField->text())) {
        platform::Alert alert;
        alert.messageText = QStringLiteral("The service address cannot be used.");
        alert.informativeText =
            QStringLiteral("\"%1\" is not an http or https address of a database service.")
                .arg(m_serviceSetupURLField->text());
        alert.buttonTitles = {QStringLiteral("OK")};
        platform::AlertPresenter::current().runModal(alert);
        return;
    }
    m_serviceSetupPanel->hide();
    databaseSetupSheetDidEnd(tag);
}

void QMDatabaseListWindowController::databaseSetupSheetDidEnd(int returnCode)
{
    // Moving out of the member leaves it null, so the edit is over whichever way this method
    // returns and the next sheet starts afresh.
    const std::shared_ptr<QMDatabaseService> edited = std::move(m_editedService);
    if (returnCode != 1)
        return;
    const std::optional<QUrl> url = serviceURL(m_serviceSetupURLField->text());
    if (!url)
        return;
    const QString name = m_serviceSetupNameField->text();
    const QVariantMap urls{{QStringLiteral("main"), *url}};
    // A new service is made with the checked address under "main" and given to the manager before
    // its first update is started.
    if (!edited) {
        const auto service = std::make_shared<QMDatabaseService>(QStringLiteral("mrs"), urls, name);
        m_databaseManager->addDatabaseService(service);
        service->startUpdateIfNeeded();
        return;
    }
    // The name is set in either case. The address is compared as typed, with the text the sheet
    // opened with, so any difference in spelling counts as a new address.
    edited->setDisplayName(name);
    // A rename alone keeps the service's databases; a new address starts its list again.
    if (m_serviceSetupURLField->text() != m_serviceSetupURLField->property("initialText"))
        edited->setURLs(urls);
}

void QMDatabaseListWindowController::removeDatabaseService(QObject *)
{
    // Databases in a mixed selection are left out of this list. It is copied into the handler
    // below, so the services removed are those named in the alert.
    const QList<std::shared_ptr<QMDatabaseService>> removed = selectedServices();
    if (removed.isEmpty())
        return;
    platform::Alert alert = removalAlert(
        QStringLiteral("Remove selected database service?"),
        QStringLiteral("Remove selected database services?"),
        QStringLiteral("Are you sure you want to remove the database service '%1' from the list? "
                       "This action cannot be undone."),
        QStringLiteral("Are you sure you want to remove the %1 selected database services from "
                       "the list? This action cannot be undone."),
        removed.size(), removed.first()->displayName());
    alert.buttonTitles = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    const QPointer<QMDatabaseListWindowController> self(this);
    platform::AlertPresenter::current().beginSheet(alert, window(), [self, removed](int code) {
        // Remove is the first title and so returns the first button's code; every other answer
        // leaves the list alone.
        if (!self || code != platform::AlertFirstButtonReturn)
            return;
        // The removals form one change group, closed after the last of them.
        self->m_databaseManager->startChangeGroup();
        for (const auto &service : removed)
            self->m_databaseManager->removeDatabaseService(service);
        self->m_databaseManager->endChangeGroup();
    });
}

void QMDatabaseListWindowController::fetchEntryFromExternalDatabase(QObject *)
{
    const QList<std::shared_ptr<QMExternalDatabase>> databases = externalDatabasesForAction();
    // Applies the same test as the native command: anything but a single database beeps. Services
    // among the rows are not counted here.
    if (databases.size() != 1) {
        QApplication::beep();
        return;
    }
    QMDatabaseEntryFetchController::fetchEntryNamedByUser(m_databaseManager, databases.first());
}

void QMDatabaseListWindowController::queryExternalDatabase(QObject *)
{
    const auto external = externalDatabasesForAction();
    openQueryWindows({external.begin(), external.end()}, false);
}

void QMDatabaseListWindowController::blastExternalDatabase(QObject *)
{
    const auto external = externalDatabasesForAction();
    openQueryWindows({external.begin(), external.end()}, true);
}

void QMDatabaseListWindowController::openHomepageForExternalDatabase(QObject *)
{
    // Opens a page for each chosen database that has a valid address. The others are skipped
    // without a sound, since the menu item is offered without testing for one.
    for (const auto &database : externalDatabasesForAction())
        if (const QUrl homepage = database->homepageURL(); homepage.isValid())
            QDesktopServices::openUrl(homepage);
}

// Clicks

void QMDatabaseListWindowController::nativeRowClicked(const QModelIndex &index)
{
    // A native database is updated at every click, whereas the outline's objects are asked through
    // startUpdateIfNeeded and can decline.
    if (const auto database = m_nativeModel->databaseAtRow(index.row()))
        database->update();
}

void QMDatabaseListWindowController::outlineRowClicked(const QModelIndex &index)
{
    // A row holds either a service or a database, so the second lookup is made only when the first
    // finds nothing.
    if (const auto service = m_serviceModel->serviceAt(index))
        service->startUpdateIfNeeded();
    else if (const auto database = m_serviceModel->databaseAt(index))
        database->startUpdateIfNeeded();
}

void QMDatabaseListWindowController::outlineRowDoubleClicked(const QModelIndex &index)
{
    // The index decides which command runs, but the command takes its rows from the selection. If
    // further rows are selected, editDatabaseService beeps and the home pages of all selected
    // databases are opened.
    if (m_serviceModel->serviceAt(index))
        editDatabaseService(nullptr);
    else
        openHomepageForExternalDatabase(nullptr);
}

void QMDatabaseListWindowController::showContextMenu(QWidget *view, const QPoint &position)
{
    QMenu menu;
    const bool native = view == m_nativeDatabaseTableView;
    const QModelIndex index = native ? m_nativeDatabaseTableView->indexAt(position)
                                     : m_databaseServiceOutlineView->indexAt(position);
    // A click below the last row opens no menu, and the contextual row is left unset.
    if (!index.isValid())
        return;
    const auto add = [&](const QString &title, const char *buttonName,
                         void (QMDatabaseListWindowController::*action)(QObject *)) {
        // The handlers here do not use their sender, so null will do for a command that comes from
        // the menu.
        QAction *item = menu.addAction(title, this, [this, action] { (this->*action)(nullptr); });
        QPushButton *shown = buttonName ? button(QString::fromLatin1(buttonName)) : nullptr;
        // Takes its state from the button of the same command, which keeps menu and buttons in
        // agreement. An item without a button, such as the one for the home page, is enabled.
        item->setEnabled(!shown || shown->isEnabled());
    };
    // The contextual row has to be set before updateButtons, and that before the items are added:
    // the buttons are computed for the clicked row, and the items then copy their states.
    if (native)
        m_nativeContextualRow = index.row();
    else
        setExternalContextualRow(index);
    updateButtons();
    if (native) {
        add(QStringLiteral("Edit"), "nativeDatabaseEditButton",
            &QMDatabaseListWindowController::editNativeDatabase);
        add(QStringLiteral("Remove…"), "nativeDatabaseRemoveButton",
            &QMDatabaseListWindowController::removeNativeDatabase);
        add(QStringLiteral("Fetch Entry…"), "nativeDatabaseFetchEntryButton",
            &QMDatabaseListWindowController::fetchEntryFromNativeDatabase);
        add(QStringLiteral("New Query"), "nativeDatabaseQueryButton",
            &QMDatabaseListWindowController::queryNativeDatabase);
        add(QStringLiteral("New BLAST Query"), "nativeDatabaseBLASTButton",
            &QMDatabaseListWindowController::blastNativeDatabase);
    } else {
        add(QStringLiteral("Fetch Entry…"), "externalDatabaseFetchEntryButton",
            &QMDatabaseListWindowController::fetchEntryFromExternalDatabase);
        add(QStringLiteral("New Query"), "externalDatabaseQueryButton",
            &QMDatabaseListWindowController::queryExternalDatabase);
        add(QStringLiteral("New BLAST Query"), "externalDatabaseBLASTButton",
            &QMDatabaseListWindowController::blastExternalDatabase);
        add(QStringLiteral("Open Home Page"), nullptr,
            &QMDatabaseListWindowController::openHomepageForExternalDatabase);
    }
    // The position given by the view's signal is in viewport coordinates. Mapping it from the view
    // itself would shift the menu by the height of the header.
    QWidget *viewport =
        native ? m_nativeDatabaseTableView->viewport() : m_databaseServiceOutlineView->viewport();
    // exec returns after the chosen action has run, so the contextual row is still in force for
    // the command. Only then are both rows cleared and the buttons set back to the plain
    // selection.
    menu.exec(viewport->mapToGlobal(position));
    m_nativeContextualRow = -1;
    m_externalContextualRow = QPersistentModelIndex();
    updateButtons();
}

// The window

bool QMDatabaseListWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The window is hidden, never destroyed: its frame is kept at every closing.
    if (event->type() == QEvent::Hide && isWindowLoaded() && watched == window())
        platform::UserDefaults::standardUserDefaults().setObject(window()->saveGeometry(),
                                                                 FrameKey);
    return QMWindowController::eventFilter(watched, event);
}

// This accessor and those after it call window() first, because the members they return are filled
// in by connectOutlets while the window loads. Reading a member directly is right only where the
// window is known to be loaded.
QTabWidget *QMDatabaseListWindowController::mainTabView()
{
    window();
    return m_mainTabView;
}

QTableView *QMDatabaseListWindowController::nativeDatabaseTableView()
{
    window();
    return m_nativeDatabaseTableView;
}

QTreeView *QMDatabaseListWindowController::databaseServiceOutlineView()
{
    window();
    return m_databaseServiceOutlineView;
}

// Returns null for an unknown name. value does not insert an entry, so a failed lookup leaves the
// map as it was.
QPushButton *QMDatabaseListWindowController::button(const QString &name)
{
    window();
    return m_buttons.value(name);
}

QDialog *QMDatabaseListWindowController::serviceSetupPanel()
{
    window();
    return m_serviceSetupPanel;
}

QLineEdit *QMDatabaseListWindowController::serviceSetupNameField()
{
    window();
    return m_serviceSetupNameField;
}

QLineEdit *QMDatabaseListWindowController::serviceSetupURLField()
{
    window();
    return m_serviceSetupURLField;
}

void QMDatabaseListWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // The outlets are bound to plain local pointers and copied to the members at the end.
    QTabWidget *tabs = nullptr;
    QTableView *table = nullptr;
    QTreeView *outline = nullptr;
    QDialog *panel = nullptr;
    QLineEdit *name = nullptr, *url = nullptr;
    QComboBox *type = nullptr;
    outlets.bind(tabs, QStringLiteral("mainTabView"));
    outlets.bind(table, QStringLiteral("nativeDatabaseTableView"));
    outlets.bind(outline, QStringLiteral("databaseServiceOutlineView"));
    outlets.bind(panel, QStringLiteral("serviceSetupPanel"));
    outlets.bind(name, QStringLiteral("serviceSetupNameField"));
    outlets.bind(url, QStringLiteral("serviceSetupURLField"));
    // Bound as optional, so a window without this pop-up button is accepted; the other outlets
    // here are bound as required.
    outlets.bindOptional(type, QStringLiteral("serviceSetupTypePopUp"));
    for (const char *buttonName : ButtonNames) {
        QPushButton *shown = nullptr;
        outlets.bind(shown, QString::fromLatin1(buttonName));
        m_buttons.insert(QString::fromLatin1(buttonName), shown);
    }
    m_mainTabView = tabs;
    m_nativeDatabaseTableView = table;
    m_databaseServiceOutlineView = outline;
    m_serviceSetupPanel = panel;
    m_serviceSetupNameField = name;
    m_serviceSetupURLField = url;
    m_serviceSetupTypePopUp = type;
}

void QMDatabaseListWindowController::windowDidLoad()
{
    // Given to both models, so that a checkbox changed in either view goes through setEnabled,
    // with its change group and its flag.
    const auto enable = [this](const QList<std::shared_ptr<QMDatabase>> &databases, bool enabled) {
        setEnabled(databases, enabled);
    };
    m_nativeModel = new QMNativeDatabaseTableModel(m_databaseManager, enable, this);
    m_serviceModel = new QMDatabaseServiceTreeModel(m_databaseManager, enable, this);
    // setModel gives a view a new selection model, so it has to come before the selectionChanged
    // connections below; made earlier, they would stay with the old one.
    m_nativeDatabaseTableView->setModel(m_nativeModel);
    m_databaseServiceOutlineView->setModel(m_serviceModel);
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_nativeDatabaseTableView),
          static_cast<QAbstractItemView *>(m_databaseServiceOutlineView)}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Makes a right click emit customContextMenuRequested, which leads to showContextMenu,
        // instead of going to the view's own handler.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { updateButtons(); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &position) { showContextMenu(view, position); });
    }
    m_nativeDatabaseTableView->horizontalHeader()->setStretchLastSection(true);
    m_nativeDatabaseTableView->resizeColumnToContents(0);
    // The checkboxes first, the names indented under the expansion marks.
    m_databaseServiceOutlineView->setTreePosition(1);
    m_databaseServiceOutlineView->header()->setStretchLastSection(true);
    m_databaseServiceOutlineView->header()->resizeSection(0, 64);
    connect(m_nativeDatabaseTableView, &QTableView::clicked, this,
            [this](const QModelIndex &index) { nativeRowClicked(index); });
    connect(m_nativeDatabaseTableView, &QTableView::doubleClicked, this,
            [this] { editNativeDatabase(nullptr); });
    connect(m_databaseServiceOutlineView, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { outlineRowClicked(index); });
    connect(m_databaseServiceOutlineView, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { outlineRowDoubleClicked(index); });
    // Expanding a service asks it for an update just as a click does, so its databases are
    // refreshed when it is opened with the keyboard too.
    connect(m_databaseServiceOutlineView, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { outlineRowClicked(index); });
    // Escape or the close button rejects the dialog without passing through endServiceSetupSheet,
    // so the service being edited is let go here.
    connect(m_serviceSetupPanel, &QDialog::rejected, this, [this] { m_editedService = nullptr; });

    QWidget *shown = window();
    const QByteArray frame = platform::UserDefaults::standardUserDefaults().dataForKey(FrameKey);
    // Centers the window when no frame is stored or the stored one cannot be restored. On an
    // available area of 1600 by 900 at the origin the center is (799, 449); an 800 by 600 window
    // has its own at (399, 299), so it moves to (400, 150).
    if (frame.isEmpty() || !shown->restoreGeometry(frame)) {
        if (const QScreen *screen = shown->screen())
            shown->move(screen->availableGeometry().center() - shown->rect().center());
    }
    // Fills the views only now that models, connections and geometry are in place; the base class
    // is told last and finds a complete window.
    updateUI();
    QMWindowController::windowDidLoad();
}
