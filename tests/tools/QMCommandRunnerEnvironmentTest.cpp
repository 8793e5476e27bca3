/*
 * Checks the environment that a command runner builds for the tools it starts. Each test sets
 * inherited variables through guards, changes the folder tree or the stored settings, and then
 * compares single variables. The last test starts a real child and compares what arrives there.
 * The environment is worked out anew at each call, so a change to folders or settings shows in the
 * next one.
 */
#include "tools/QMCommandRunner.h"

#include "QuarrowFixture.h"
#include "TestChild.h"
#include "support/QtPrinters.h"

#include "platform/AppResources.h"
#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class QMCommandRunnerEnvironmentTest : public ::testing::Test
{
protected:
    QMCommandRunner::Environment environment() const { return m_runner->environment(); }
    QString toolsPath() const
    {
        // The EMBOSS folder stands both first and last: repeats are dropped among the inherited
        // folders, not within this list.
        return QStringList{m_tree.path("emboss/bin"), m_tree.path("blast/bin"),
                           m_tree.path("staden/bin"), m_tree.path("mrs/bin"),
                           m_tree.path("emboss/bin")}
            .join(':');
    }

    QuarrowFixture m_tree;
    // Declared after m_tree, so the runner is created once the tree stands.
    std::shared_ptr<QMCommandRunner> m_runner = QMCommandRunner::create();
};

} // namespace

TEST_F(QMCommandRunnerEnvironmentTest, PathPutsTheToolsFirstAndInheritedFoldersOnce)
{
    struct Case
    {
        QByteArray inherited;
        QString expected;
    };
    // The second case loses the repeated /usr/bin and also staden/bin, which the tools part
    // already names. In the third nothing is inherited, and no colon may trail.
    const Case cases[] = {
        {"/usr/bin:/bin", toolsPath() + ":/usr/bin:/bin"},
        {"/usr/bin:/bin:/usr/bin:" + QFile::encodeName(m_tree.path("staden/bin")) + ":/sbin",
         toolsPath() + ":/usr/bin:/bin:/sbin"},
        {QByteArray(), toolsPath()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inherited.toStdString());
        EnvironmentGuard path("PATH", c.inherited);
        EXPECT_EQ(environment().value("PATH"), c.expected);
    }
    EXPECT_EQ(QMCommandRunner::extraCommandPaths(), toolsPath().split(':'));
}

TEST_F(QMCommandRunnerEnvironmentTest, PathEndsAtTheFirstUnsetToolsFolder)
{
    EnvironmentGuard path("PATH", "/usr/bin");
    // A value that is not text reads as none.
    platform::UserDefaults::standardUserDefaults().setObject(QVariantMap(), QMPathBLASTCommandsKey);
    // Makes sure of the premise: the map stored above really counts as no BLAST folder.
    EXPECT_TRUE(QMQuarrowController::sharedInstance().pathToBLASTCommands().isNull());
    // BLAST comes second in the list, so the Staden and MRS folders behind it are left out as
    // well, though they are set.
    EXPECT_EQ(environment().value("PATH"), m_tree.path("emboss/bin") + ":/usr/bin");
}

TEST_F(QMCommandRunnerEnvironmentTest, EMBOSSVariablesNameOnlyExistingFolders)
{
    EnvironmentGuard acd("EMBOSS_ACDROOT", "/inherited/acd");
    EnvironmentGuard data("EMBOSS_DATA", QByteArray());
    QDir(m_tree.path("emboss/acd")).removeRecursively();
    QDir(m_tree.path("emboss/data")).removeRecursively();
    const QMCommandRunner::Environment env = environment();
    EXPECT_EQ(env.value("EMBOSS_ROOT"), m_tree.path("emboss"));
    // With its folder gone the inherited value stays as it was, while EMBOSS_DATA, with nothing
    // inherited, is not set at all.
    EXPECT_EQ(env.value("EMBOSS_ACDROOT"), "/inherited/acd");
    EXPECT_FALSE(env.contains("EMBOSS_DATA"));

    QDir(m_tree.root()).mkpath("emboss/acd");
    // Once the folder exists it takes precedence over the inherited value.
    EXPECT_EQ(environment().value("EMBOSS_ACDROOT"), m_tree.path("emboss/acd"));
}

TEST_F(QMCommandRunnerEnvironmentTest, EMBOSSRCNamesTheSupportFolder)
{
    const QString support = platform::AppResources::shared().supportDirectory();
    // Without a support folder the comparisons below would prove nothing, so the test ends here.
    ASSERT_FALSE(support.isNull());
    EXPECT_EQ(environment().value("EMBOSSRC"), support);
    EXPECT_EQ(QMQuarrowController::sharedInstance().embossrcPath(), support + "/.embossrc");
}

TEST_F(QMCommandRunnerEnvironmentTest, PerlAndRubyLibrariesGainThePackagesFoldersOnce)
{
    const QString perl = m_tree.root() + "/lib/perl";
    const QString ruby = m_tree.root() + "/lib/ruby";
    {
        EnvironmentGuard perlLib("PERLLIB", "/a:/b");
        EnvironmentGuard rubyLib("RUBYLIB", QByteArray());
        // The package folder goes behind the inherited ones; with none inherited it stands alone,
        // without a leading colon.
        EXPECT_EQ(environment().value("PERLLIB"), "/a:/b:" + perl);
        EXPECT_EQ(environment().value("RUBYLIB"), ruby);
    }
    {
        // The folder is inherited already, so it must not be added a second time.
        EnvironmentGuard perlLib("PERLLIB", QFile::encodeName("/a:" + perl));
        EXPECT_EQ(environment().value("PERLLIB"), "/a:" + perl);
    }
    {
        // Without a package root nothing is added.
        EnvironmentGuard perlLib("PERLLIB", "/a");
        EnvironmentGuard rubyLib("RUBYLIB", QByteArray());
        // A map is no path, so the package root reads as unset. The setting stays for the rest of
        // the test, which is why this block comes last.
        platform::UserDefaults::standardUserDefaults().setObject(QVariantMap(), QMPathQuarrowKey);
        const QMCommandRunner::Environment env = environment();
        EXPECT_EQ(env.value("PERLLIB"), "/a");
        EXPECT_FALSE(env.contains("RUBYLIB"));
    }
}

TEST_F(QMCommandRunnerEnvironmentTest, AdditionsComeLastAndTheChildGetsItAll)
{
    EnvironmentGuard path("PATH", "/usr/bin:/bin");
    EnvironmentGuard inherited("TARMELO_INHERITED", "from the application");
    auto runner = childRunner(QStringLiteral("env"), {"PATH", "EMBOSS_DATA", "TARMELO_INHERITED",
                                                      "TARMELO_ADDED", "HOME"});
    // The child's mode is part of this list, so that the child gets it whatever becomes of
    // additions made earlier.
    runner->setEnvironmentAdditions({{QString::fromLatin1(TestChildVariable), "env"},
                                     {"PATH", "/only/this"},
                                     {"TARMELO_ADDED", "by the caller"}});
    EXPECT_EQ(runner->run(), 0);
    // The caller's PATH replaces the built one entirely, tools folders included. The empty last
    // element gives the final newline.
    const QString expected = QStringList{"PATH=/only/this",
                                         "EMBOSS_DATA=" + m_tree.path("emboss/data"),
                                         "TARMELO_INHERITED=from the application",
                                         "TARMELO_ADDED=by the caller",
                                         "HOME=" + qEnvironmentVariable("HOME"),
                                         ""}
                                 .join('\n');
    EXPECT_EQ(QString::fromUtf8(runner->outputData().value_or(QByteArray())), expected);
}
