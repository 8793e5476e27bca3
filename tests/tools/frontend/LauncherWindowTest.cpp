// The launcher lists the programs of the tree's wossname by group and searches them.
#include "LauncherWindow.h"

#include "FrontendTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace quarrow;

namespace {

// Every test here builds its groups from a fresh run of wossname, so the expected names and titles
// are those of the real tree.
QList<LauncherWindow::Group> wossnameGroups()
{
    const ToolsTree::Result listing = builtTree().run(
        QStringLiteral("wossname"),
        {QStringLiteral("-auto"), QStringLiteral("-gui"), QStringLiteral("-colon")});
    EXPECT_EQ(listing.exitCode, 0);
    return LauncherWindow::groupsFromWossname(QString::fromLatin1(listing.output));
}

} // namespace

TEST(LauncherWindowTest, GroupsAndProgramsComeFromWossname)
{
    const QList<LauncherWindow::Group> groups = wossnameGroups();
    // Stops here when the output was not understood, before the searches below look for single
    // entries.
    ASSERT_GT(groups.size(), 30);
    const auto global = std::find_if(groups.cbegin(), groups.cend(), [](const auto &group) {
        return group.title == QStringLiteral("Alignment: Global");
    });
    // Must be fatal, because the iterator is dereferenced next.
    ASSERT_NE(global, groups.cend());
    const auto needle =
        std::find_if(global->programs.cbegin(), global->programs.cend(),
                     [](const auto &p) { return p.name == QStringLiteral("needle"); });
    ASSERT_NE(needle, global->programs.cend());
    EXPECT_EQ(needle->description,
              QStringLiteral("Needleman-Wunsch global alignment of two sequences"));
}

TEST(LauncherWindowTest, SearchKeepsTheProgramsWhoseNameDescriptionOrGroupMatches)
{
    LauncherWindow window(wossnameGroups());
    // The full list before a search is kept to compare with the list after the search is cleared.
    const QStringList all = window.shownPrograms();
    EXPECT_GT(all.size(), 150);

    struct Case
    {
        const char *search;
        QStringList shown;
        QStringList hidden;
    };
    // The cases cover a match by name, the same name in capitals, a word of the description and a
    // group title. The name transeq does not contain "translate", so that match has to come from
    // its description or group. The lists name only some programs, so other matches don't fail the
    // test.
    const Case cases[] = {
        {"restrict", {"restrict"}, {"needle"}},
        {"RESTRICT", {"restrict"}, {"needle"}},
        {"Needleman", {"needle"}, {"restrict", "water"}},
        {"Alignment: Global", {"needle", "stretcher"}, {"water", "restrict"}},
        {"translate", {"transeq"}, {"needle"}},
    };
    // One window serves all cases, so each search must replace the one before and not narrow its
    // result further.
    for (const Case &c : cases) {
        window.setSearchText(QString::fromLatin1(c.search));
        const QStringList shown = window.shownPrograms();
        for (const QString &name : c.shown)
            EXPECT_TRUE(shown.contains(name)) << c.search << ": " << name.toStdString();
        for (const QString &name : c.hidden)
            EXPECT_FALSE(shown.contains(name)) << c.search << ": " << name.toStdString();
    }
    window.setSearchText(QStringLiteral("no program is called this"));
    EXPECT_TRUE(window.shownPrograms().isEmpty());
    // An empty search brings back every program in the original order.
    window.setSearchText(QString());
    EXPECT_EQ(window.shownPrograms(), all);
}

TEST(LauncherWindowTest, OpenAsksForTheFormOfTheProgramFound)
{
    LauncherWindow window(wossnameGroups());
    // The spy has to be connected before the click, or the signal would go unrecorded.
    QSignalSpy chosen(&window, &LauncherWindow::programChosen);
    window.setSearchText(QStringLiteral("Needleman"));
    // On an empty list value(0) gives an empty string, so the check fails instead of reading past
    // the end.
    ASSERT_EQ(window.shownPrograms().value(0), QStringLiteral("needle"));
    // The button is found by its label. The count of one signal below also fails if no button, or
    // more than one, has this label and emits.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Open"))
            button->click();
    }
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("needle"));
    // Return in the search field does the same.
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("search"));
    ASSERT_TRUE(search);
    QTest::keyClick(search, Qt::Key_Return);
    // The spy keeps the first signal, so Return must bring the count to exactly two.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.last().first().toString(), QStringLiteral("needle"));
}
