/*
 * Checks how QMQuarrowController finds the folders, programs, versions and lists of an
 * installation, using a temporary folder tree and small shell scripts. Folder paths are kept in
 * the user defaults as text: a leading @ makes a path relative to its parent, other text is
 * absolute, so moving the root moves what is stored relative to it. The controller and the
 * defaults are shared by the whole process, so anything a test leaves in them can reach the next
 * one. The parsing tests need no tree, as they pass text straight to static methods.
 */
#include "tools/QMQuarrowController.h"

#include "QuarrowFixture.h"
#include "TestSupport.h"
#include "support/QtPrinters.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QMQuarrowController &quarrow()
{
    return QMQuarrowController::sharedInstance();
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

const QString TestKey = QStringLiteral("Path.TestFolder");

// GoogleTest builds a new fixture, and so a new m_tree, for each test. The helpers bypass the
// controller on one side each: read() puts raw text into the defaults, store() returns the raw
// text the controller wrote. A mistake made alike in both directions therefore cannot cancel
// itself out.
class QMQuarrowControllerTest : public ::testing::Test
{
protected:
    void TearDown() override { defaults().removeObjectForKey(TestKey); }

    QString read(const QString &stored, const QString &parent)
    {
        defaults().setObject(stored, TestKey);
        return quarrow().pathForKey(TestKey, parent);
    }
    QString store(const QString &path, const QString &parent)
    {
        quarrow().setPath(path, TestKey, parent);
        return defaults().stringForKey(TestKey);
    }

    QuarrowFixture m_tree;
};

} // namespace

TEST_F(QMQuarrowControllerTest, ReadsStoredPathsAbsoluteOrBelowTheirParent)
{
    // Must stay on disk for the whole loop, because the parent's existence changes the result:
    // @X/emboss gains a separator below this folder, but not below /a/T.
    QTemporaryDir existing;
    struct Case
    {
        QString stored, parent, expected;
    };
    const Case cases[] = {
        {"@/emboss", "/Applications/Q", "/Applications/Q/emboss"},
        {"@/emboss", "/Applications/Q/", "/Applications/Q/emboss"},
        {"@Applications/Q", "/", "/Applications/Q"},
        {"/opt/emboss", "/Applications/Q", "/opt/emboss"},
        {"/opt/emboss", QString(), "/opt/emboss"},
        {"@X/emboss", "/a/T", "/a/TX/emboss"}, // parent is no folder: as text
        {"@X/emboss", existing.path(), existing.path() + "/X/emboss"}, // a folder: components
        {"@//emboss/", existing.path(), existing.path() + "/emboss"},
        {"@", "/Applications/Q", "/Applications/Q"},
        {"@/emboss", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.stored + " under " + c.parent).toStdString());
        EXPECT_EQ(read(c.stored, c.parent), c.expected);
    }
    // Tested with isNull() because QString treats null and empty as equal in comparisons.
    defaults().removeObjectForKey(TestKey);
    EXPECT_TRUE(quarrow().pathForKey(TestKey, QStringLiteral("/")).isNull());
}

// The parent's text is replaced by @. Below /Applications/Q the separator remains, giving
// @/emboss; below / it is itself the parent and goes, giving @Applications/Q. A path equal to its
// parent leaves just @. Reading back with the same parent must restore the path in either form.
TEST_F(QMQuarrowControllerTest, StoresPathsRelativeOnlyWhenTheyLieInTheParent)
{
    struct Case
    {
        QString path, parent, stored;
    };
    const Case cases[] = {
        {"/Applications/Q/emboss", "/Applications/Q", "@/emboss"},
        {"/Applications/Q", "/", "@Applications/Q"},
        {"/Applications/Q", "/Applications/Q", "@"},
        {"/opt/emboss", "/Applications/Q", "/opt/emboss"},
        // "/a/TX" is not inside "/a/T"; stored relative it would read back elsewhere.
        {"/a/TX/emboss", "/a/T", "/a/TX/emboss"},
        {"/a/T/emboss", QString(), "/a/T/emboss"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.path + " under " + c.parent).toStdString());
        EXPECT_EQ(store(c.path, c.parent), c.stored);
        EXPECT_EQ(quarrow().pathForKey(TestKey, c.parent), c.path);
    }
    quarrow().setPath(QString(), TestKey, QStringLiteral("/"));
    EXPECT_FALSE(defaults().objectForKey(TestKey).isValid());
}

TEST_F(QMQuarrowControllerTest, FoldersFollowTheirRootWhenItMoves)
{
    EXPECT_EQ(quarrow().pathToQuarrow(), m_tree.root());
    EXPECT_EQ(quarrow().pathToEMBOSSCommands(), m_tree.path("emboss/bin"));
    EXPECT_EQ(quarrow().pathToEMBOSSKaptainScripts(), m_tree.path("emboss/bin"));
    EXPECT_EQ(quarrow().pathToMRSData(), m_tree.path("mrs/data"));

    // One folder inside the root and one outside it, stored relative and in full, so that only the
    // first follows when the root moves.
    quarrow().setPathToEMBOSS(m_tree.path("emboss"));
    EXPECT_EQ(defaults().stringForKey(QMPathEMBOSSKey), QStringLiteral("@/emboss"));
    quarrow().setPathToBLASTCommands(QStringLiteral("/usr/bin"));
    EXPECT_EQ(defaults().stringForKey(QMPathBLASTCommandsKey), QStringLiteral("/usr/bin"));

    QTemporaryDir moved;
    quarrow().setPathToQuarrow(moved.path());
    EXPECT_EQ(defaults().stringForKey(QMPathQuarrowKey), QStringLiteral("@") + moved.path().mid(1));
    EXPECT_EQ(quarrow().pathToQuarrow(), moved.path());
    // The new root is an empty folder. The path is still composed and returned, and it is the
    // validity check that reports the missing folder.
    EXPECT_EQ(quarrow().pathToEMBOSSData(), moved.path() + "/emboss/data");
    EXPECT_EQ(quarrow().pathToBLASTCommands(), QStringLiteral("/usr/bin"));
    EXPECT_FALSE(quarrow().pathToEMBOSSDataIsValid());
}

TEST_F(QMQuarrowControllerTest, ValidityNeedsExistingFoldersAndRequiresSeven)
{
    EXPECT_TRUE(quarrow().pathToQuarrowIsValid());
    EXPECT_TRUE(quarrow().areAllPathsValid());
    EXPECT_TRUE(quarrow().areAllRequiredPathsValid());

    // The BLAST commands count towards all paths but not towards the required ones, so the two
    // answers differ here.
    QDir(m_tree.path("blast/bin")).removeRecursively();
    EXPECT_FALSE(quarrow().pathToBLASTCommandsIsValid());
    EXPECT_FALSE(quarrow().areAllPathsValid());
    EXPECT_TRUE(quarrow().areAllRequiredPathsValid());

    for (const char *required : {"emboss/html", "staden/bin", "mrs/bin", "emboss/acd"}) {
        SCOPED_TRACE(required);
        // A new, complete tree becomes the root in each pass, so the false answer comes from the
        // one folder removed and not from earlier removals.
        QuarrowFixture tree;
        QDir(tree.path(QString::fromLatin1(required))).removeRecursively();
        EXPECT_FALSE(quarrow().areAllRequiredPathsValid());
    }

    QuarrowFixture tree;
    const QString plainFile = writeFile(tree.path("plain"), "", false);
    quarrow().setPathToQuarrow(plainFile);
    EXPECT_FALSE(quarrow().pathToQuarrowIsValid());
    EXPECT_FALSE(QMQuarrowController::isValidDirectoryAtPath(QString()));
}

TEST_F(QMQuarrowControllerTest, ProgramPathsNeedTheirFolder)
{
    EXPECT_EQ(quarrow().pathToEMBOSSCommand("seqret"), m_tree.path("emboss/bin/seqret"));
    EXPECT_EQ(quarrow().pathToEMBOSSKaptainScriptForCommand("seqret"),
              m_tree.path("emboss/bin/seqret.kaptn"));
    EXPECT_EQ(quarrow().pathToBLASTCommand("blastall"), m_tree.path("blast/bin/blastall"));
    EXPECT_EQ(quarrow().pathToStadenCommand("spin"), m_tree.path("staden/bin/spin"));
    EXPECT_EQ(quarrow().pathToMRSCommand("mrs.pl"), m_tree.path("mrs/bin/mrs.pl"));

    // A map gives no root path, so the folders below it are missing too. Program paths must then
    // be null, not fragments such as /seqret.
    defaults().setObject(QVariantMap(), QMPathQuarrowKey); // not text: no root, no paths
    EXPECT_TRUE(quarrow().pathToEMBOSSCommand("seqret").isNull());
    EXPECT_TRUE(quarrow().pathToStadenCommand("spin").isNull());
    EXPECT_FALSE(quarrow().pathToEMBOSSIsValid());
}

TEST_F(QMQuarrowControllerTest, AnnouncesDependentPropertiesWhenADefaultChanges)
{
    QStringList changed;
    // The lambda refers to a local list, while its context is the shared controller, which
    // outlives the test. Without the disconnect below, a later change would write to a destroyed
    // list.
    QObject::connect(&quarrow(), &QMQuarrowController::propertyChanged, &quarrow(),
                     [&](const QString &key) { changed.append(key); });
    quarrow().setPathToEMBOSS(QStringLiteral("/opt/emboss"));
    QObject::disconnect(&quarrow(), &QMQuarrowController::propertyChanged, &quarrow(), nullptr);
    // A change travels downwards, to the folders below, their validity and the version read from a
    // program there. The BLAST folder beside it and the root above stay silent.
    for (const char *key :
         {"pathToEMBOSS", "pathToEMBOSSIsValid", "pathToEMBOSSCommands", "pathToEMBOSSACDIsValid",
          "pathToEMBOSSHTMLDocsIsValid", "embossVersionString"})
        EXPECT_TRUE(changed.contains(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(changed.contains(QStringLiteral("pathToBLAST")));
    EXPECT_FALSE(changed.contains(QStringLiteral("pathToQuarrowIsValid")));

    const QStringList fromRoot =
        QMQuarrowController::keysDependingOn(QStringLiteral("pathToQuarrow"));
    EXPECT_TRUE(fromRoot.contains(QStringLiteral("pathToQuarrowIsValid")));
    EXPECT_TRUE(fromRoot.contains(QStringLiteral("pathToMRSDataIsValid")));
    // The root has a validity mark of its own, hence one more mark than folders. Another folder
    // with its mark below the root would raise the total by two.
    EXPECT_EQ(fromRoot.size(), 26); // 12 folders, 13 validity marks, the EMBOSS version
    EXPECT_FALSE(QMQuarrowController::keysDependingOn(QStringLiteral("pathToBLAST"))
                     .contains(QStringLiteral("pathToEMBOSS")));
}

// Comment and blank lines name nothing. A name ends at the first space or tab, or at the end of
// its line.
TEST(QMQuarrowControllerParsing, ScoringMatrixNamesAreFirstWordsOfNamingLines)
{
    EXPECT_EQ(
        QMQuarrowController::scoringMatrixNamesFromText(
            "# EMBOSS matrices\n#Name  Description\nEDNAFULL\n\nEDNASIMPLE x\nEDNAMAT\tcodes\n"),
        (QStringList{"EDNAFULL", "EDNASIMPLE", "EDNAMAT"}));
}

// A group heading applies to the program lines that follow it. The first word of such a line is
// the name, capitalised again for the title, and the rest is the description without its padding.
TEST(QMQuarrowControllerParsing, CommandListsGroupProgramsUnderCapitalisedGroups)
{
    const QList<QVariantMap> descriptions = QMQuarrowController::commandDescriptionsFromText(
        "ALIGNMENT CONSENSUS\ncons   Create a consensus\n\nEDIT\n  seqret  Reads and writes\n");
    ASSERT_EQ(descriptions.size(), 2);
    EXPECT_EQ(descriptions[0], (QVariantMap{{"name", "cons"},
                                            {"title", "Cons"},
                                            {"description", "Create a consensus"},
                                            {"category", "Alignment Consensus"}}));
    EXPECT_EQ(descriptions[1].value("name"), "seqret");
    EXPECT_EQ(descriptions[1].value("description"), "Reads and writes");
    EXPECT_EQ(descriptions[1].value("category"), "Edit");

    EXPECT_EQ(QMQuarrowController::commandCategoriesFromText("ALIGNMENT\nALIGNMENT:DOT PLOTS\n"),
              (QStringList{"Alignment", "Alignment:Dot Plots"}));
    EXPECT_EQ(QMQuarrowController::capitalized("DATA RETRIEVAL:SEQUENCE"),
              "Data Retrieval:Sequence");
    // Words begin after a space or a colon, and only their first character is raised. In 2D that
    // is the digit, so the D becomes lower case.
    EXPECT_EQ(QMQuarrowController::capitalized("nucleic 2D structure"), "Nucleic 2d Structure");
    EXPECT_EQ(QMQuarrowController::capitalized(""), "");
}

// Leading spaces and a sign are accepted, and reading stops at the first character that is no
// digit. Text without a leading number gives 0, just like a real zero.
TEST(QMQuarrowControllerParsing, IntegerValueReadsALeadingNumber)
{
    for (const auto &[text, value] : {std::pair{"26\n", 26}, std::pair{"  -7x", -7},
                                      std::pair{"+3", 3}, std::pair{"x26", 0}, std::pair{"", 0}})
        EXPECT_EQ(QMQuarrowController::integerValue(text), value) << text;
}

TEST_F(QMQuarrowControllerTest, VersionsComeFromThePackagesPrograms)
{
    // "-n -r" must arrive as one argument.
    m_tree.addProgram(
        "emboss/bin", "quarrowversion",
        "[ $# -eq 1 ] && [ \"$1\" = \"-b\" ] && { echo 26; exit 0; }\n"
        "[ $# -eq 1 ] && [ \"$1\" = \"-n -r\" ] && { printf '\\nQuarrow 26\\n\\n'; exit 0; }\n"
        "exit 1");
    m_tree.addProgram("emboss/bin", "embossversion", "echo 6.0.1");
    EXPECT_EQ(quarrow().QuarrowVersionNumber(), 26);
    EXPECT_EQ(quarrow().QuarrowVersionName(), QStringLiteral("Quarrow 26"));
    EXPECT_EQ(quarrow().embossVersionString(), QStringLiteral("6.0.1"));
    int major = -1, minor = -1, revision = -1;
    EXPECT_TRUE(quarrow().getEMBOSSVersionMajor(&major, &minor, &revision));
    EXPECT_EQ(std::tuple(major, minor, revision), std::tuple(6, 0, 1));

    // The replaced script must change the answer, so a version remembered from the earlier call
    // would fail here. Two parts are enough: the revision keeps its -1, and a null pointer is
    // accepted for a part the caller does not want.
    m_tree.addProgram("emboss/bin", "embossversion", "echo ' 5.0 '");
    revision = -1;
    EXPECT_TRUE(quarrow().getEMBOSSVersionMajor(&major, nullptr, &revision));
    EXPECT_EQ(major, 5);
    EXPECT_EQ(revision, -1);

    // Empty output, a failing exit and a missing program all give 0. The 30 printed before exit 2
    // shows that output counts only after a successful exit.
    m_tree.addProgram("emboss/bin", "quarrowversion", "exit 0");
    EXPECT_EQ(quarrow().QuarrowVersionNumber(), 0);
    EXPECT_TRUE(quarrow().QuarrowVersionName().isNull());
    m_tree.addProgram("emboss/bin", "quarrowversion", "echo 30; exit 2");
    EXPECT_EQ(quarrow().QuarrowVersionNumber(), 0);
    m_tree.addProgram("emboss/bin", "embossversion", "exit 1");
    EXPECT_TRUE(quarrow().embossVersionString().isNull());
    EXPECT_FALSE(quarrow().getEMBOSSVersionMajor(&major, &minor, &revision));
    QFile::remove(m_tree.path("emboss/bin/quarrowversion"));
    EXPECT_EQ(quarrow().QuarrowVersionNumber(), 0);
}

TEST_F(QMQuarrowControllerTest, ProgramListsComeFromWossname)
{
    // The script answers two exact argument texts and fails on others, so the categories must come
    // from the call with -groups and the descriptions from the one without.
    m_tree.addProgram(
        "emboss/bin", "wossname",
        "[ \"$*\" = \"-auto -gui -colon -groups\" ] && { printf 'EDIT\\nALIGNMENT:LOCAL\\n'; exit "
        "0; }\n"
        "[ \"$*\" = \"-auto -gui -colon\" ] && { printf 'EDIT\\nseqret Reads\\n\\n'; exit 0; }\n"
        "exit 1");
    EXPECT_EQ(quarrow().EMBOSSCommandCategories(), (QStringList{"Edit", "Alignment:Local"}));
    const QList<QVariantMap> descriptions = quarrow().EMBOSSCommandDescriptions();
    ASSERT_EQ(descriptions.size(), 1);
    EXPECT_EQ(descriptions[0].value("category"), "Edit");

    // EDIT alone would parse as a category, but the failing exit discards it.
    m_tree.addProgram("emboss/bin", "wossname", "echo EDIT; exit 1");
    EXPECT_TRUE(quarrow().EMBOSSCommandCategories().isEmpty());
    EXPECT_TRUE(quarrow().EMBOSSCommandDescriptions().isEmpty());
}

TEST_F(QMQuarrowControllerTest, ScoringMatricesAreReadFromTheDataFolder)
{
    // Only the protein list is written here; the nucleotide list has to come back empty.
    writeFile(m_tree.path("emboss/data/Matrices.protein"), "# list\nEBLOSUM62 blosum\n", false);
    EXPECT_EQ(quarrow().EMBOSSProteinScoringMatrixNames(), QStringList{"EBLOSUM62"});
    EXPECT_TRUE(quarrow().EMBOSSNucleotideScoringMatrixNames().isEmpty());
}

TEST_F(QMQuarrowControllerTest, PlotFileTypeFollowsThePlotFormat)
{
    // Only colourps is translated. cps stays as it is, so a format ending in ps is not enough to
    // give the type ps.
    for (const auto &[format, type] :
         {std::pair{"colourps", "ps"}, std::pair{"png", "png"}, std::pair{"cps", "cps"}}) {
        defaults().setObject(QString::fromLatin1(format), QMEMBOSSPlotFormatKey);
        EXPECT_EQ(quarrow().embossPlotFormatName(), format);
        EXPECT_EQ(quarrow().embossPlotFileType(), type);
    }
    // TearDown() removes TestKey alone, so without this line cps would remain set for later tests.
    defaults().removeObjectForKey(QMEMBOSSPlotFormatKey);
}
