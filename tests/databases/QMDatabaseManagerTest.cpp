/*
 * Runs the manager on a property list and real package folders in a temporary directory. The tests
 * compare what a manager holds in memory with what its file stores, often by opening a second
 * manager on the same file, and count the notifications it posts. They rely on the manager
 * watching its databases: a change made directly on a listed database has to reach the file. The
 * last test uses the process-wide manager instead of the fixture's.
 */
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseService.h"

#include "PackageFixture.h"
#include "support/QtPrinters.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

class QMDatabaseManagerTest : public ::testing::Test
{
protected:
    QString listPath() const { return packages.path("support/databases.plist"); }
    QUrl listURL() const { return QUrl::fromLocalFile(listPath()); }
    // A file that cannot be read counts as an empty map, so a test sees missing keys and not an
    // error.
    QVariantMap storedList() const
    {
        return platform::PropertyList::readFile(listPath()).value_or(QVariant()).toMap();
    }
    void writeList(const QVariantMap &list) const
    {
        QDir().mkpath(packages.path("support"));
        platform::PropertyList::writeXMLFile(list, listPath());
    }
    std::shared_ptr<QMNativeDatabase> database(const QString &name) const
    {
        return packages.database(name + ".tdb", {{QMNativeDatabaseNameKey, name}});
    }
    QStringList names(const QMDatabaseManager &manager) const
    {
        QStringList result;
        for (const auto &database : manager.nativeDatabases())
            result << database->displayName();
        return result;
    }
    // Counts the manager's notifications while it lives.
    platform::ObserverToken countPosts(int *count)
    {
        // The counter is captured by pointer and must outlive the token. The tests declare it
        // before the token, as locals are destroyed in reverse order.
        return platform::NotificationCenter::defaultCenter().addObserver(
            this, QMDatabaseManagerDatabasesChangedNotification, nullptr,
            [count](const auto &) { ++*count; });
    }

    PackageFixture packages;
};

} // namespace

TEST_F(QMDatabaseManagerTest, ListWithOnlyServicesIsUsedAndOneWithNeitherKeyIsReplaced)
{
    const QVariantMap service{{"Service", "mrs"}, {"Name", "EBI"}};
    writeList({{QMDatabaseManagerExternalKey, QVariantList{service}}});
    // The native key is absent here, yet the service is kept: its "Name" becomes the display name
    // and its "Service" the identifier.
    QMDatabaseManager withServices(listURL());
    EXPECT_TRUE(withServices.readSuccessfully());
    ASSERT_EQ(withServices.countOfDatabaseServices(), 1);
    EXPECT_EQ(withServices.objectInDatabaseServicesAtIndex(0)->displayName(), "EBI");
    EXPECT_EQ(withServices.objectInDatabaseServicesAtIndex(0)->identifier(), "mrs");

    writeList({{"Other", 1}});
    QMDatabaseManager replaced(listURL());
    // A list with neither key still counts as read successfully, and gives a manager with no
    // services and no databases.
    EXPECT_TRUE(replaced.readSuccessfully());
    EXPECT_EQ(replaced.countOfDatabaseServices(), 0);
    EXPECT_EQ(replaced.countOfNativeDatabases(), 0);
    // Reading never writes.
    EXPECT_TRUE(storedList().contains("Other"));
}

TEST_F(QMDatabaseManagerTest, RegistrySavedAndReadBackInNameOrder)
{
    int posts = 0;
    const auto token = countPosts(&posts);
    const QVariantMap service{{"Service", "mrs"}, {"Name", "EBI"}};
    writeList({{QMDatabaseManagerExternalKey, QVariantList{service}}});
    QMDatabaseManager manager(listURL());
    // Opening the list posts once by itself, even before anything is added.
    EXPECT_EQ(posts, 1);

    // The names tell the sort orders apart: by character code "Cores" would come before "b
    // proteins", while the expected order ignores case. They are also added out of order.
    const auto b = database("b proteins"), a = database("A genes"), c = database("Cores");
    manager.addNativeDatabase(b);
    manager.addNativeDatabase(c);
    manager.addNativeDatabase(a);
    // Switched off only after it was added, so the second manager can see this only if the
    // database's own change makes the first one write the file.
    c->setEnabled(false);
    EXPECT_EQ(names(manager), QStringList({"A genes", "b proteins", "Cores"}));

    QMDatabaseManager again(listURL());
    EXPECT_EQ(names(again), QStringList({"A genes", "b proteins", "Cores"}));
    // Identifiers have to survive the trip through the file, not just names.
    EXPECT_EQ(again.objectInNativeDatabasesAtIndex(0)->UUID(), a->UUID());
    EXPECT_FALSE(again.objectInNativeDatabasesAtIndex(2)->isEnabled());
    ASSERT_EQ(again.countOfDatabaseServices(), 1);
    EXPECT_EQ(again.objectInDatabaseServicesAtIndex(0)->displayName(), "EBI");
    EXPECT_EQ(again.databaseWithUUID(b->UUID())->displayName(), "b proteins");

    // A renamed database moves to its new place, and the file follows.
    packages.makePackage("b proteins.tdb", {{QMNativeDatabaseNameKey, "Zebra"}});
    // The update reads the package's rewritten values. "b proteins" was second in the list and as
    // "Zebra" has to move to the end.
    EXPECT_TRUE(b->update());
    EXPECT_EQ(names(manager), QStringList({"A genes", "Cores", "Zebra"}));
    EXPECT_EQ(names(QMDatabaseManager(listURL())), QStringList({"A genes", "Cores", "Zebra"}));
}

TEST_F(QMDatabaseManagerTest, AddingTwiceListsOnceYetWritesAndPostsTwice)
{
    QMDatabaseManager manager(listURL());
    int posts = 0;
    const auto token = countPosts(&posts);
    const auto a = database("A");
    manager.addNativeDatabase(a);
    // With the file gone, only a fresh write by the second add can bring it back, although the
    // list itself does not change.
    QFile::remove(listPath());
    manager.addNativeDatabase(a);
    EXPECT_EQ(manager.countOfNativeDatabases(), 1);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(storedList().value(QMDatabaseManagerNativeKey).toList().size(), 1);
}

TEST_F(QMDatabaseManagerTest, ChangeGroupWritesOnceAtItsEnd)
{
    QMDatabaseManager manager(listURL());
    const auto a = database("A"), b = database("B"), c = database("C");
    for (const auto &database : {a, b, c})
        manager.addNativeDatabase(database);
    int posts = 0;
    const auto token = countPosts(&posts);
    // Until the group ends, removals neither post nor touch the file, which still holds the three
    // records written by the adds. The end then does both once for all three removals.
    manager.startChangeGroup();
    for (const auto &database : {a, b, c})
        manager.removeNativeDatabase(database);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(storedList().value(QMDatabaseManagerNativeKey).toList().size(), 3);
    manager.endChangeGroup();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(storedList().value(QMDatabaseManagerNativeKey).toList().isEmpty());
    // Looking up an identifier that is no longer listed gives null.
    EXPECT_EQ(manager.databaseWithUUID(a->UUID()), nullptr);

    // A removed database no longer reaches the registry.
    a->setEnabled(false);
    EXPECT_EQ(posts, 1);
}

TEST_F(QMDatabaseManagerTest, FreshUUIDForAnUnreadableOneIsWrittenBack)
{
    QMDatabaseManager first(listURL());
    first.addNativeDatabase(database("A"));
    // The record is taken from a list the manager wrote, so its reference to the package stays
    // valid and only the identifier and the enabled flag are spoiled.
    QVariantMap list = storedList();
    QVariantMap record = list.value(QMDatabaseManagerNativeKey).toList().first().toMap();
    record.insert(QMNativeDatabaseUUIDKey, "garbage");
    record.remove(QMNativeDatabaseEnabledKey);
    list.insert(QMDatabaseManagerNativeKey, QVariantList{record});
    writeList(list);

    QMDatabaseManager manager(listURL());
    ASSERT_EQ(manager.countOfNativeDatabases(), 1);
    const auto read = manager.objectInNativeDatabasesAtIndex(0);
    // A record without the enabled key is read as switched off.
    EXPECT_FALSE(read->isEnabled());
    // Reading alone does not write, so this change is what makes the manager save. The file must
    // then hold the new identifier in place of "garbage".
    read->setEnabled(true);
    EXPECT_EQ(storedList()
                  .value(QMDatabaseManagerNativeKey)
                  .toList()
                  .first()
                  .toMap()
                  .value(QMNativeDatabaseUUIDKey),
              read->UUID().stringRepresentation());
}

TEST_F(QMDatabaseManagerTest, MovedPackageIsFoundAgainAndAMissingOneLeftOut)
{
    QMDatabaseManager manager(listURL());
    const auto kept = database("Kept"), gone = database("Gone");
    manager.addNativeDatabase(kept);
    manager.addNativeDatabase(gone);
    QDir().mkpath(packages.path("elsewhere"));
    // A rename keeps the folder itself and changes only its path, which lets the stored reference
    // find it again. Deleting the other package leaves its reference with nothing to find.
    ASSERT_TRUE(QDir().rename(packages.path("Kept.tdb"), packages.path("elsewhere/Moved.tdb")));
    QDir(packages.path("Gone.tdb")).removeRecursively();

    QMDatabaseManager again(listURL());
    ASSERT_EQ(names(again), QStringList({"Kept"}));
    // The display name is still "Kept", as it comes from the package's values, while the paths
    // follow the folder's new name.
    EXPECT_EQ(again.objectInNativeDatabasesAtIndex(0)->packagePath(),
              packages.path("elsewhere/Moved.tdb"));
    EXPECT_EQ(again.objectInNativeDatabasesAtIndex(0)->dataDirectoryPath(),
              packages.path("elsewhere/Moved.tdb/data"));
}

TEST_F(QMDatabaseManagerTest, SavedPackageIsNotedOnce)
{
    QMDatabaseManager manager(listURL());
    const QString package = packages.makePackage("N.tdb", {{QMNativeDatabaseNameKey, "New"}});
    manager.noteNativeDatabaseSavedAtURL(QUrl::fromLocalFile(package));
    ASSERT_EQ(names(manager), QStringList({"New"}));
    packages.makePackage("N.tdb", {{QMNativeDatabaseNameKey, "Renamed"}});
    // The same path is noted a second time after its values changed: the list must keep one entry
    // and show the new name, not add a second.
    manager.noteNativeDatabaseSavedAtURL(QUrl::fromLocalFile(package));
    EXPECT_EQ(names(manager), QStringList({"Renamed"}));
}

TEST(QMDatabaseManagerSharedTest, SharedManagerLivesInTheSupportFolder)
{
    QMDatabaseManager *manager = QMDatabaseManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    // Repeated calls have to return the same object.
    EXPECT_EQ(manager, QMDatabaseManager::sharedInstance());
    EXPECT_TRUE(manager->plistURL().toLocalFile().endsWith("/Orlendo/databases.plist"));
    EXPECT_TRUE(manager->readSuccessfully());
}
