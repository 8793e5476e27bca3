// The tools tree that the build assembles from Debian's packages, run for real.
#include "tools/QMQuarrowController.h"

#include "QuarrowFixture.h"
#include "support/QtPrinters.h"
#include "tools/QMCommandRunner.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// These tests run against the assembled package itself, so no temporary tree is made. The static
// helpers of QuarrowFixture supply the path defaults and the cleanup. User values are cleared on
// both sides of each test, so that a folder chosen elsewhere cannot redirect the lookups made
// here.
class QMQuarrowPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QuarrowFixture::clearUserPaths();
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            QuarrowFixture::defaultPathPreferences());
        QMQuarrowController::registerBundledPathToQuarrow();
    }
    void TearDown() override { QuarrowFixture::clearUserPaths(); }

    // Bound while the test object is constructed, which is before SetUp registers any path. It is
    // therefore only a handle here, and path lookups belong in the test bodies.
    QMQuarrowController &quarrow = QMQuarrowController::sharedInstance();
};

// QFileInfo follows symbolic links, so a link to a program counts as that program. The isFile
// check is needed because folders usually carry the execute bit too. An empty path answers false,
// so a command that was not found fails the expectation.
bool isExecutable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

TEST_F(QMQuarrowPackageTest, BundledTreeHoldsEveryFolderAndTheProgramsTheSystemRuns)
{
    // The expected side has its links resolved, so the controller has to answer the resolved path
    // as well. canonicalFilePath gives an empty string when the tree does not exist.
    EXPECT_EQ(QMQuarrowController::bundledPathToQuarrow(),
              QFileInfo(QStringLiteral(TARMELO_QUARROW_TREE)).canonicalFilePath());
    EXPECT_EQ(quarrow.pathToQuarrow(), QMQuarrowController::bundledPathToQuarrow());
    EXPECT_TRUE(quarrow.areAllPathsValid());
    EXPECT_TRUE(quarrow.areAllRequiredPathsValid());

    // EXPECT rather than ASSERT, with the name streamed, lets one run list every program that is
    // absent.
    for (const char *program :
         {"seqret", "wossname", "embossversion", "cons", "restrict", "eprimer3", "kalign", "muscle",
          "t_coffee", "clustalw", "primer3_core", "quarrowversion", "restrict.kaptn",
          "embosslauncher.kaptn"})
        EXPECT_TRUE(isExecutable(quarrow.pathToEMBOSSCommand(program))) << program;
    for (const char *program : {"spin", "gap4", "pregap4", "trev"})
        EXPECT_TRUE(isExecutable(quarrow.pathToStadenCommand(program))) << program;
    for (const char *program : {"blastall", "formatdb", "blastn", "makeblastdb"})
        EXPECT_TRUE(isExecutable(quarrow.pathToBLASTCommand(program))) << program;
    EXPECT_TRUE(QFileInfo::exists(quarrow.pathToEMBOSSACD() + "/seqret.acd"));
    EXPECT_TRUE(QFileInfo::exists(quarrow.pathToEMBOSSData() + "/EBLOSUM62"));
    for (const char *page : {"seqret", "cons", "restrict"})
        EXPECT_TRUE(QFileInfo::exists(quarrow.pathToEMBOSSHTMLDocs() + "/" + page + ".html"))
            << page;
    EXPECT_TRUE(isExecutable(quarrow.pathToMRSCommand("mrs.pl")));
}

TEST_F(QMQuarrowPackageTest, VersionsOfThePackageAndOfEMBOSS)
{
    EXPECT_GT(quarrow.QuarrowVersionNumber(), 24);
    EXPECT_TRUE(quarrow.QuarrowVersionName().startsWith(QStringLiteral("Quarrow ")));
    EXPECT_FALSE(quarrow.QuarrowVersionName().endsWith(QLatin1Char('\n')));
    // The start values fail the checks below, so a call that answers true without filling in all
    // three numbers is noticed: 0 is below 6, and -1 is below 0.
    int major = 0, minor = -1, revision = -1;
    ASSERT_TRUE(quarrow.getEMBOSSVersionMajor(&major, &minor, &revision));
    EXPECT_GE(major, 6);
    EXPECT_GE(minor, 0);
    EXPECT_GE(revision, 0);
}

TEST_F(QMQuarrowPackageTest, ProgramListsAndMatricesOfDebiansEMBOSS)
{
    const QStringList categories = quarrow.EMBOSSCommandCategories();
    EXPECT_TRUE(categories.contains(QStringLiteral("Alignment:Consensus")));
    EXPECT_FALSE(categories.contains(QString()));
    const QList<QVariantMap> descriptions = quarrow.EMBOSSCommandDescriptions();
    // Without this the loop below could pass on an empty or nearly empty list.
    ASSERT_GT(descriptions.size(), 100);
    bool foundCons = false;
    for (const QVariantMap &description : descriptions) {
        const QString category = description.value(QStringLiteral("category")).toString();
        EXPECT_TRUE(categories.contains(category)) << category.toStdString();
        // Name and category must match in the same entry; a "cons" listed under another category
        // does not count.
        if (description.value(QStringLiteral("name")) == QStringLiteral("cons") &&
            category == QStringLiteral("Alignment:Consensus")) {
            foundCons = true;
            EXPECT_EQ(description.value(QStringLiteral("title")), QStringLiteral("Cons"));
            EXPECT_FALSE(description.value(QStringLiteral("description")).toString().isEmpty());
        }
    }
    EXPECT_TRUE(foundCons);

    const QStringList nucleotide = quarrow.EMBOSSNucleotideScoringMatrixNames();
    EXPECT_TRUE(nucleotide.contains(QStringLiteral("EDNAFULL")));
    // Joining the names lets one search cover them all. A '#' would mean that comment text had
    // been taken for a matrix name.
    EXPECT_FALSE(nucleotide.join(QString()).contains(QLatin1Char('#')));
    EXPECT_TRUE(quarrow.EMBOSSProteinScoringMatrixNames().contains(QStringLiteral("EBLOSUM62")));
}

TEST_F(QMQuarrowPackageTest, EMBOSSProgramsRunWithThePackagesEnvironment)
{
    // The program reads standard input and writes standard output, and -auto keeps it from
    // prompting.
    QByteArray output, error;
    const int status = QMCommandRunner::runEMBOSSCommand(
        QStringLiteral("seqret"),
        {QStringLiteral("-sequence"), QStringLiteral("fasta::stdin"), QStringLiteral("-outseq"),
         QStringLiteral("embl::stdout"), QStringLiteral("-auto")},
        ">probe test\nACGTACGTAA\n", &output, &error);
    EXPECT_EQ(status, 0) << error.toStdString();
    EXPECT_TRUE(output.startsWith("ID   probe")) << output.toStdString();
    // Ten bases fill exactly one block of an EMBL sequence line, which is indented by five spaces
    // and followed by a space.
    EXPECT_TRUE(output.contains("     ACGTACGTAA "));
}
