/*
 * Checks what a database package answers from its info dictionary and its folder on disk: names,
 * format, molecule type, operation links, registry records and entries. Tests build a package from
 * info() through the fixture and then question the object they get. Some go on to change the
 * package on disk or the record in memory, which shows which answers follow the change and which
 * keep their earlier value.
 */
#include "databases/QMNativeDatabase.h"

#include "PackageFixture.h"
#include "databases/QMDatabaseEntry.h"
#include "model/QMFileFormat.h"
#include "support/QtPrinters.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

class QMNativeDatabaseTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees the PackageFixture
    // object of another.
    PackageFixture packages;
};

// The four keys are written every time, with false spelled out for the BLAST flags, so these
// packages never stand for an info dictionary with a missing key.
QVariantMap info(const QString &name, const QString &format, bool blast = false,
                 bool protein = false)
{
    return {{QMNativeDatabaseNameKey, name},
            {QMNativeDatabaseFormatKey, format},
            {QMNativeDatabaseBLASTEnabledKey, blast},
            {QMNativeDatabaseBLASTProteinKey, protein}};
}

} // namespace

TEST_F(QMNativeDatabaseTest, NamesFormatAndMoleculeTypeFromTheInfo)
{
    EXPECT_EQ(packages.database("a.tdb", info("Plants", "embl"))->displayName(), "Plants");
    EXPECT_EQ(packages.database("My Genes.tdb", info("", "embl"))->displayName(), "My Genes.tdb");
    EXPECT_EQ(packages.database("b.tdb", info("B", "swissprot"))->entryFormat(),
              QMFileFormat::formatWithIdentifier("swissprot"));
    // An unknown format identifier gives a null format, so callers have to check the pointer
    // before using it.
    EXPECT_EQ(packages.database("c.tdb", info("C", "nonsense"))->entryFormat(), nullptr);

    // The format decides the type until BLAST is enabled; from then on the protein flag wins. So
    // "swissprot" alone is Protein, but with BLAST enabled and the protein flag false it is
    // Nucleic, and "fasta" goes from Unknown to Protein. A type without a value means that the
    // database answers none at all.
    struct Case
    {
        QVariantMap info;
        std::optional<QString> type;
    } cases[] = {
        {info("x", "swissprot"), "Protein"},
        {info("x", "embl"), "Nucleic"},
        {info("x", "fasta"), "Unknown"},
        {info("x", "fasta", true, true), "Protein"},
        {info("x", "swissprot", true, false), "Nucleic"},
        {info("x", ""), std::nullopt},
    };
    int n = 0;
    for (const Case &c : cases) {
        const auto type = packages.database(QString("m%1").arg(++n), c.info)->entryMoleculeType();
        // The assertion ends the test on a mismatch, so inside the branch below c.type is known to
        // hold a value and may be dereferenced.
        ASSERT_EQ(type.has_value(), c.type.has_value()) << n;
        if (type) {
            EXPECT_EQ(type->string(), QMMoleculeType().moleculeTypeWithString(*c.type).string());
        }
    }
}

TEST_F(QMNativeDatabaseTest, OperationsAndTheirLinksIntoTheDataFolder)
{
    const auto plain = packages.database("Plain DB.tdb", info("Plain", "embl"));
    const auto blast = packages.database("blast.tdb", info("Blast", "embl", true));
    for (int operation : {0, 2, 3})
        EXPECT_TRUE(plain->supportsOperation(operation)) << operation;
    EXPECT_FALSE(plain->supportsOperation(QMDatabaseOperationInfo));
    EXPECT_FALSE(plain->supportsOperation(QMDatabaseOperationBLAST));
    EXPECT_FALSE(plain->supportsOperation(9));
    // Both packages have the same format, so the BLAST flag alone makes the difference.
    EXPECT_TRUE(blast->supportsOperation(QMDatabaseOperationBLAST));

    const auto fetch = plain->linkForOperation(QMDatabaseOperationFetch);
    ASSERT_TRUE(fetch);
    const QString data =
        QUrl::fromLocalFile(packages.path("Plain DB.tdb/data")).toString(QUrl::FullyEncoded);
    // The link's action is a prefix, "@" and the URL of the data folder in fully encoded form. The
    // check after it makes sure that the expected text really contains an encoded blank, so an
    // unencoded path could not pass.
    EXPECT_EQ(fetch->actionString(), "mrs.fetch@" + data);
    EXPECT_TRUE(data.contains("Plain%20DB.tdb"));
    EXPECT_EQ(fetch->identifier(), "database");
    EXPECT_EQ(fetch->displayName(), "Plain");
    EXPECT_EQ(blast->linkForOperation(4)->actionString().left(10), "ncb.blast@");
    EXPECT_EQ(plain->dataDirectoryPath(), packages.path("Plain DB.tdb/data"));

    // The same object is asked again after its folder is gone. It must look at the disk when
    // called, because a remembered path would still give a link here.
    QDir(packages.path("Plain DB.tdb")).removeRecursively();
    EXPECT_FALSE(plain->linkForOperation(QMDatabaseOperationFetch));
    EXPECT_TRUE(plain->dataDirectoryPath().isNull());
}

TEST_F(QMNativeDatabaseTest, RegistryRecordRoundTripAndUnreadableInfo)
{
    const auto database = packages.database("r.tdb", info("R", "embl"));
    database->setEnabled(false);
    const auto again = QMNativeDatabase::withPlist(database->plistRepresentation());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->UUID(), database->UUID());
    EXPECT_FALSE(again->isEnabled());
    EXPECT_EQ(again->displayName(), "R");

    // A registry record survives some damage: a missing enabled flag reads as disabled, and text
    // that is no UUID is replaced by a new UUID. The location is what it cannot do without, and
    // bytes that do not resolve give no database.
    QVariantMap record = database->plistRepresentation();
    record.remove(QMNativeDatabaseEnabledKey);
    record.insert(QMNativeDatabaseUUIDKey, "not a uuid");
    const auto fresh = QMNativeDatabase::withPlist(record);
    EXPECT_FALSE(fresh->isEnabled());
    EXPECT_FALSE(fresh->UUID() == database->UUID());
    EXPECT_FALSE(QMNativeDatabase::withPlist({{QMNativeDatabaseLocationKey, QByteArray("x")}}));

    // A damaged "Info.plist" leaves the info read before.
    QFile(packages.path("r.tdb/Info.plist")).open(QIODevice::WriteOnly | QIODevice::Truncate);
    int changes = 0;
    // The observer is bound to this database through its base class pointer and counts the change
    // notices posted for it.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMDatabaseChangedNotification, static_cast<const QMDatabase *>(database.get()),
        [&](const auto &) { ++changes; });
    EXPECT_FALSE(database->update());
    EXPECT_EQ(database->displayName(), "R");
    EXPECT_EQ(changes, 0);
    // The flag was set to false at the start, so this is a real change and posts one notice. It
    // also proves that the observer works, so the zero counted after the failed update means that
    // nothing was posted.
    database->setEnabled(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(QMNativeDatabaseTest, SimpleNames)
{
    // Punctuation and leading blanks go first, then the name is cut to 19 characters. "Abcdefghij
    // Klmnopqr" has exactly 19, so the blank after it falls away. "Abcdefghi Klmnopqr" has 18, so
    // its blank is the 19th character and stays, because nothing is trimmed after the cut.
    struct Case
    {
        QString name;
        QString simple;
    } cases[] = {
        {"EMBL 136: Plants (new)", "EMBL 136 Plants new"},
        {"  Abcdefghij Klmnopqr st", "Abcdefghij Klmnopqr"},
        {"Abcdefghij Klmnopqr stuv", "Abcdefghij Klmnopqr"},
        {"Abcdefghi Klmnopqr stuv", "Abcdefghi Klmnopqr "},
        {"x", "x"},
    };
    int n = 0;
    for (const Case &c : cases)
        EXPECT_EQ(packages.database(QString("s%1").arg(++n), info(c.name, "embl"))->simpleName(),
                  c.simple)
            << c.name.toStdString();
    // An empty name falls back to the package's name, so "Untitled" needs a nameless one.
    class Nameless : public QMDatabase
    {
    public:
        QString displayName() const override { return QStringLiteral(""); }
    };
    EXPECT_EQ(Nameless().simpleName(), "Untitled");
    EXPECT_TRUE(QMDatabase().simpleName().isNull());
}

TEST_F(QMNativeDatabaseTest, EntriesAndTheirSafeFileNames)
{
    const auto database = packages.database("e.tdb", info("E", "embl"));
    const auto entry = database->entryWithIdentifier("AB000263");
    EXPECT_EQ(entry->database(), database);
    EXPECT_EQ(entry->format(), QMFileFormat::formatWithIdentifier("embl"));
    // A slash becomes "_" anywhere, a dot only in first place, so the name can neither leave its
    // folder nor be hidden. In "../x" the first dot and the slash are replaced and the second dot
    // stays, which gives "_._x". The bars of "sp|P15455|CRU4" are kept.
    struct Case
    {
        QString identifier;
        QString fileName;
    } cases[] = {{"AB000263", "AB000263"}, {"../x", "_._x"}, {"/", "_"},
                 {".hidden", "_hidden"},   {"", "entry"},    {"sp|P15455|CRU4", "sp|P15455|CRU4"}};
    for (const Case &c : cases)
        EXPECT_EQ(QMDatabaseEntry(c.identifier, database).fileNameBase(), c.fileName);
}
