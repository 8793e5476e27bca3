/*
 * Checks how the controller fills a combo box or a menu with native databases and those of
 * services, and how the user's choice holds while the registry changes. The fixture starts with an
 * empty registry and adds databases to its manager; a test then connects a controller and picks
 * rows by emitting the widget's own signals or triggering actions. The pop-up is compared as a
 * list of short strings from items(). The controllers are locals of the tests, so the manager and
 * pop-up outlive them.
 */
#include "databases/QMDatabaseMenuController.h"

#include "PackageFixture.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A native database that counts the refreshes it is asked for.
class CountingDatabase : public QMNativeDatabase
{
public:
    using QMNativeDatabase::QMNativeDatabase;
    // The base version is not called, so the count goes up without an update being run.
    void startUpdateIfNeeded() override { ++updates; }
    int updates = 0;
};

class QMDatabaseMenuControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty registry: a missing one would bring the default web services.
        const QString list = packages.path("support/databases.plist");
        QDir().mkpath(packages.path("support"));
        platform::PropertyList::writeXMLFile(
            QVariantMap{{QMDatabaseManagerNativeKey, QVariantList()},
                        {QMDatabaseManagerExternalKey, QVariantList()}},
            list);
        // The manager reads its list on construction, so the file has to be in place before this.
        manager = std::make_unique<QMDatabaseManager>(QUrl::fromLocalFile(list));
    }

    // The BLAST flag goes into the package's values and decides whether the database is listed
    // when that operation is required. The manager holds the same object that is returned, so
    // tests can change it or read its count later.
    std::shared_ptr<CountingDatabase> addNative(const QString &name, bool blast)
    {
        const QString package =
            packages.makePackage(name + ".tdb", {{QMNativeDatabaseNameKey, name},
                                                 {QMNativeDatabaseBLASTEnabledKey, blast}});
        auto database = std::make_shared<CountingDatabase>(std::nullopt,
                                                           *platform::FileAlias::withPath(package));
        manager->addNativeDatabase(database);
        return database;
    }

    // Databases are records of the service's list: identifier, name, BLAST or not.
    std::shared_ptr<QMDatabaseService>
    addService(const QString &name, const QList<std::tuple<QString, QString, bool>> &databases)
    {
        // Fresh, so that nothing asks the (absent) service for its list.
        auto service = std::make_shared<QMDatabaseService>(
            "mrs", QVariantMap{{"main", "http://127.0.0.1:1/mrs"}}, name,
            QMDatabaseService::Databases(), QDateTime::currentDateTimeUtc());
        // The records carry "homology" as the text "true" or "false", not as a boolean.
        QList<QVariantMap> records;
        for (const auto &[id, title, blast] : databases)
            records.append({{"id", id}, {"name", title}, {"homology", blast ? "true" : "false"}});
        // The service gets its databases before it joins the manager, so they are there when the
        // manager first announces it.
        service->updateWithInformation(records);
        manager->addDatabaseService(service);
        return service;
    }

    // The pop-up's items: "-" a separator, "[name]" a category, "  name" a database
    // (indented), "(name)" a database that cannot be chosen; "*" marks the current item.
    QStringList items() const
    {
        QStringList shown;
        // The cast holds because a combo box uses a standard item model unless given another; the
        // items are needed for their enabled state and their separator mark.
        auto *model = qobject_cast<QStandardItemModel *>(popUp.model());
        for (int row = 0; row < popUp.count(); ++row) {
            const QStandardItem *item = model->item(row);
            QString text;
            // Separators have to be tested first, since the next branch takes a row without a UUID
            // for a heading.
            if (item->data(Qt::AccessibleDescriptionRole).toString() == "separator")
                text = "-";
            else if (popUp.itemData(row, QMDatabaseMenuController::UUIDRole).isNull())
                text = "[" + item->text() + "]";
            else if (!item->isEnabled())
                text = "(" + item->text() + ")";
            else
                text =
                    QString(popUp.itemData(row, QMDatabaseMenuController::IndentationRole).toInt() *
                                2,
                            ' ') +
                    item->text();
            // Without a current item the index is -1, which matches no row, so no text gets a
            // star.
            shown << (row == popUp.currentIndex() ? "*" + text : text);
        }
        return shown;
    }

    PackageFixture packages;
    std::unique_ptr<QMDatabaseManager> manager;
    QComboBox popUp;
};

} // namespace

TEST_F(QMDatabaseMenuControllerTest, ListsTheEnabledDatabasesOfTheOperationByGroup)
{
    // Each entry has its own reason to be shown or left out: "Plain" and "Swiss-Prot" lack BLAST,
    // "Turned off" is disabled, and the service "Quiet" has nothing but a disabled database.
    addNative("Indexed", true);
    addNative("Plain", false);
    const auto ebi = addService(
        "EBI",
        {{"embl", "EMBL", true}, {"swiss", "Swiss-Prot", false}, {"off", "Turned off", true}});
    ebi->databaseWithIdentifier("off")->setEnabled(false);
    const auto quiet = addService("Quiet", {{"a", "A", true}});
    quiet->databaseWithIdentifier("a")->setEnabled(false);

    QMDatabaseMenuController controller;
    controller.setRequiredDatabaseOperation(QMDatabaseOperationBLAST);
    controller.setPopUpButton(&popUp);
    controller.setDatabaseManager(manager.get());
    // A service with no database to show loses its heading too, so "Quiet" leaves no trace.
    EXPECT_EQ(items(), QStringList({"  Indexed", "-", "[EBI]", "  EMBL"}));
    // Filling the pop-up must not choose anything, although a combo box tends to make its first
    // item current.
    EXPECT_FALSE(controller.selectedDatabase());
    EXPECT_EQ(popUp.currentIndex(), -1);

    // Changing the operation refills the pop-up at once. "Plain" and "Swiss-Prot" return, but the
    // disabled databases stay out.
    controller.setRequiredDatabaseOperation(QMDatabaseOperationAny);
    EXPECT_EQ(items(),
              QStringList({"  Indexed", "  Plain", "-", "[EBI]", "  EMBL", "  Swiss-Prot"}));
}

TEST_F(QMDatabaseMenuControllerTest, ServicesAloneStartWithTheirHeading)
{
    addService("EBI", {{"embl", "EMBL", true}, {"pdb", "PDB", true}});
    const auto controller =
        QMDatabaseMenuController::menuControllerWithPopUpButton(&popUp, manager.get());
    // With no native databases above them, the services get no separator.
    EXPECT_EQ(items(), QStringList({"[EBI]", "  EMBL", "  PDB"}));
}

TEST_F(QMDatabaseMenuControllerTest, ChoiceStaysAcrossRegistryChanges)
{
    addNative("Local", true);
    const auto ebi = addService("EBI", {{"embl", "EMBL", true}});
    QMDatabaseMenuController controller;
    controller.setPopUpButton(&popUp);
    controller.setDatabaseManager(manager.get());
    QStringList changes;
    QObject::connect(&controller, &QMDatabaseMenuController::valueChanged,
                     [&](const QString &key) { changes << key; });

    // The user picks EMBL.
    emit popUp.activated(3);
    // Row numbers count separators and headings: 0 is "Local", 1 the separator, 2 the heading and
    // 3 "EMBL".
    const auto embl = ebi->databaseWithIdentifier("embl");
    EXPECT_EQ(controller.selectedDatabase(), embl);
    // A new choice is announced under two keys, since the molecule type depends on the chosen
    // database.
    EXPECT_EQ(changes, QStringList({"selectedDatabase", "selectedDatabase.entryMoleculeType"}));
    EXPECT_EQ(items(), QStringList({"  Local", "-", "[EBI]", "*  EMBL"}));

    // A new database joins in name order; the choice stays.
    addNative("Another", false);
    // The chosen row moves from 3 to 4, so the choice has to be kept by database and not by row
    // number.
    EXPECT_EQ(items(), QStringList({"  Another", "  Local", "-", "[EBI]", "*  EMBL"}));

    // Turned off in the list, it stays chosen under "Selected".
    embl->setEnabled(false);
    EXPECT_EQ(controller.selectedDatabase(), embl);
    // EMBL was the service's one database, so the "EBI" heading goes and "Selected" takes its
    // place.
    EXPECT_EQ(items(), QStringList({"  Another", "  Local", "-", "[Selected]", "*  EMBL"}));

    // Picking another item replaces it.
    emit popUp.activated(1);
    EXPECT_EQ(controller.selectedDatabase()->displayName(), "Local");
    // The "Selected" group exists only for a choice the list would not show, so it goes with
    // EMBL's choice.
    EXPECT_EQ(items(), QStringList({"  Another", "*  Local"}));

    // A database the registry drops stays chosen too.
    const auto local = manager->nativeDatabases().at(1);
    // The local pointer keeps the database alive after the manager has let go of it, so it can
    // still be compared.
    manager->removeNativeDatabase(local);
    EXPECT_EQ(controller.selectedDatabase(), local);
    EXPECT_EQ(items(), QStringList({"  Another", "-", "[Selected]", "*  Local"}));
}

TEST_F(QMDatabaseMenuControllerTest, ChoosingTheChosenOneAgainOnlyRefreshesIt)
{
    const auto local = addNative("Local", true);
    QMDatabaseMenuController controller;
    controller.setPopUpButton(&popUp);
    controller.setDatabaseManager(manager.get());
    controller.selectDatabase(local->UUID());
    EXPECT_EQ(local->updates, 1);

    int rebuilds = 0;
    // A refill could either reset the model or remove its rows, so both signals count as a
    // rebuild.
    QObject::connect(popUp.model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    QObject::connect(popUp.model(), &QAbstractItemModel::rowsRemoved, [&] { ++rebuilds; });
    int changes = 0;
    QObject::connect(&controller, &QMDatabaseMenuController::valueChanged, [&] { ++changes; });
    emit popUp.activated(0);
    EXPECT_EQ(controller.selectedDatabase(), local);
    // The second pick asks for another refresh but neither refills the pop-up nor announces a
    // change.
    EXPECT_EQ(local->updates, 2);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(changes, 0);

    // A change of the chosen database is a possible change of its molecule type.
    local->setEnabled(true);
    // The database was already enabled, yet setting the flag again is still reported. It brings
    // one signal, not the two of a new choice.
    EXPECT_EQ(changes, 1);
}

TEST_F(QMDatabaseMenuControllerTest, AMenuOfItsOwnMarksTheChoice)
{
    const auto local = addNative("Local", true);
    addService("EBI", {{"embl", "EMBL", true}});
    QMenu menu;
    const auto controller = QMDatabaseMenuController::menuControllerWithMenu(&menu, manager.get());
    QStringList titles;
    for (const QAction *item : menu.actions())
        titles << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(titles, QStringList({"Local", "-", "EBI", "EMBL"}));
    // The heading is a disabled action, so it cannot be picked.
    EXPECT_FALSE(menu.actions().at(2)->isEnabled());

    menu.actions().at(3)->trigger();
    EXPECT_EQ(controller->selectedDatabase()->displayName(), "EMBL");
    // Checking the chosen action must leave the others unchecked.
    EXPECT_TRUE(menu.actions().at(3)->isChecked());
    EXPECT_FALSE(menu.actions().at(0)->isChecked());

    // A pop-up given takes the menu's place.
    controller->setPopUpButton(&popUp);
    EXPECT_FALSE(controller->menu());
    // The choice made in the menu carries over to the pop-up, which is filled and marked at once.
    EXPECT_EQ(items(), QStringList({"  Local", "-", "[EBI]", "*  EMBL"}));
    Q_UNUSED(local);
}
