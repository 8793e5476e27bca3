/*
 * Checks that the preferences window and the user defaults follow each other: fonts, checkboxes,
 * tool folders and the window's frame. Most tests use the shared controller, whose state outlasts
 * a test, so the fixture removes the default keys it touches before or after each one. Panels are
 * driven directly, by setting a font or passing a finished file panel with its result, and the
 * outcome is then read back from the defaults or from the paths in use.
 */
#include "app/QMPreferencesWindowController.h"

#include "platform/DefaultsController.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

const QStringList FontKeys{QMSequenceEditorFontNameKey, QMSequenceEditorFontSizeKey,
                           QMAlignmentEditorFontNameKey, QMAlignmentEditorFontSizeKey};

class QMPreferencesWindowControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Values left by an earlier run would decide which font the panel starts with, so the keys
        // are cleared here as well as in TearDown().
        for (const QString &key : FontKeys)
            defaults().removeObjectForKey(key);
        ASSERT_TRUE(preferences.window());
    }
    void TearDown() override
    {
        for (const QString &key : FontKeys)
            defaults().removeObjectForKey(key);
        defaults().removeObjectForKey(QStringLiteral("SequenceEditor.Uppercase"));
        defaults().removeObjectForKey(QMPathEMBOSSKey);
    }

    RecordingAlertPresenter alerts;
    // A reference to the one shared instance: what a test opens in it stays open for the next,
    // unless hidden again.
    QMPreferencesWindowController &preferences = QMPreferencesWindowController::sharedInstance();
};

} // namespace

TEST_F(QMPreferencesWindowControllerTest, TheFontPanelWritesTheFontOfTheEditorItWasOpenedFor)
{
    const QFont chosen(QStringLiteral("DejaVu Sans"), 17);
    preferences.selectAlignmentViewDefaultFont(nullptr);
    EXPECT_TRUE(preferences.editedFontIsForAlignmentView());
    // Changing the panel's current font is enough to store it; no OK button is pressed.
    preferences.fontPanel()->setCurrentFont(chosen);
    EXPECT_EQ(defaults().stringForKey(QMAlignmentEditorFontNameKey), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QMAlignmentEditorFontSizeKey), 17.0);
    EXPECT_NE(defaults().stringForKey(QMSequenceEditorFontNameKey), QStringLiteral("DejaVu Sans"));

    preferences.selectSequenceViewDefaultFont(nullptr);
    EXPECT_FALSE(preferences.editedFontIsForAlignmentView());
    // Opening the panel on the current font is no choice of its own.
    EXPECT_EQ(defaults().stringForKey(QMAlignmentEditorFontNameKey), QStringLiteral("DejaVu Sans"));
    preferences.fontPanel()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 9));
    // The font was stored by the change above, and calling the action with no sender must leave
    // the same name and size behind.
    preferences.changeFont(nullptr);
    EXPECT_EQ(defaults().stringForKey(QMSequenceEditorFontNameKey), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QMSequenceEditorFontSizeKey), 9.0);
    EXPECT_EQ(defaults().stringForKey(QMAlignmentEditorFontNameKey), QStringLiteral("DejaVu Sans"));
}

TEST_F(QMPreferencesWindowControllerTest, WithoutAStoredFontThePanelStartsWithTheSystemFont)
{
    // The key exists but holds a null string, which has to count as no font stored.
    defaults().setObject(QString(), QMSequenceEditorFontNameKey);
    preferences.selectSequenceViewDefaultFont(nullptr);
    EXPECT_EQ(preferences.fontPanel()->currentFont().family(),
              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

TEST_F(QMPreferencesWindowControllerTest, ControlsWriteTheDefaultsTheyName)
{
    auto *uppercase = preferences.window()->findChild<QCheckBox *>(QStringLiteral("uppercaseBox"));
    ASSERT_TRUE(uppercase);
    EXPECT_EQ(uppercase->property("defaultsKey").toString(),
              QStringLiteral("SequenceEditor.Uppercase"));
    uppercase->setChecked(!uppercase->isChecked());
    EXPECT_EQ(defaults().boolForKey(QStringLiteral("SequenceEditor.Uppercase")),
              uppercase->isChecked());
    // The other direction: the default is set to the opposite of the box, and the box has to
    // follow without being clicked.
    defaults().setBool(!uppercase->isChecked(), QStringLiteral("SequenceEditor.Uppercase"));
    EXPECT_EQ(uppercase->isChecked(),
              defaults().boolForKey(QStringLiteral("SequenceEditor.Uppercase")));
}

TEST_F(QMPreferencesWindowControllerTest, AChosenFolderBecomesTheToolsPackagesPath)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("emboss"));
    const QString chosen = folder.filePath(QStringLiteral("emboss"));
    QPushButton *browse =
        preferences.pathsPanel()->findChild<QPushButton *>(QStringLiteral("pathToEMBOSSButton"));
    ASSERT_TRUE(browse);
    QFileDialog panel(nullptr, QString(), folder.path());
    panel.setFileMode(QFileDialog::Directory);
    panel.selectFile(chosen);

    const QString before = QMQuarrowController::sharedInstance().pathToEMBOSS();
    // Result 0 is a cancelled panel. The folder is selected in it all the same, so the path must
    // be left alone because of the result and not for want of a choice.
    preferences.openPanelDidEnd(&panel, 0, browse);
    EXPECT_EQ(QMQuarrowController::sharedInstance().pathToEMBOSS(), before);
    // The button passed along tells which of the paths the folder is for.
    preferences.openPanelDidEnd(&panel, 1, browse);
    EXPECT_EQ(QMQuarrowController::sharedInstance().pathToEMBOSS(), chosen);
    auto *field =
        preferences.pathsPanel()->findChild<QLineEdit *>(QStringLiteral("pathToEMBOSSField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), chosen);
    EXPECT_TRUE(QMPreferencesWindowController::pathIsValidForKey(QStringLiteral("pathToEMBOSS")));
}

TEST_F(QMPreferencesWindowControllerTest, EveryFolderOfTheToolsPackageHasARowInThePathsPanel)
{
    const QStringList keys = QMPreferencesWindowController::pathKeys();
    EXPECT_EQ(keys.size(), 13);
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        // The controls are found by name: the key "pathToEMBOSS" has the field "pathToEMBOSSField"
        // and the button "pathToEMBOSSButton". A new key needs both in the panel.
        EXPECT_TRUE(preferences.pathsPanel()->findChild<QLineEdit *>(key + QLatin1String("Field")));
        auto *button =
            preferences.pathsPanel()->findChild<QPushButton *>(key + QLatin1String("Button"));
        ASSERT_TRUE(button);
        // The button carries its key in this property, which links a click to the path it changes.
        EXPECT_EQ(button->property("alternateTitle").toString(), key);
    }
    // An unknown key gives a null string, not a path that merely does not exist.
    EXPECT_TRUE(
        QMPreferencesWindowController::pathForKey(QStringLiteral("pathToNothing")).isNull());
    preferences.configurePaths(nullptr);
    EXPECT_TRUE(preferences.pathsPanel()->isVisible());
    EXPECT_TRUE(preferences.pathsPanel()->isWindow());
    preferences.pathsPanel()->hide();
}

TEST_F(QMPreferencesWindowControllerTest, TheWindowIsCentredUntilItHasASavedFrame)
{
    defaults().removeObjectForKey(QMPreferencesWindowFrameKey);
    // Controllers of the test's own, since the shared one may already have placed its window.
    QMPreferencesWindowController first;
    ASSERT_TRUE(first.init() && first.window());
    const QRect screen = first.window()->screen()->availableGeometry();
    // Halving odd sizes rounds, so the centres may differ by a point in each direction.
    EXPECT_LE((first.window()->geometry().center() - screen.center()).manhattanLength(), 2);
    first.window()->show();
    first.window()->move(screen.topLeft() + QPoint(40, 30));
    const QPoint moved = first.window()->pos();

    QMPreferencesWindowController second;
    ASSERT_TRUE(second.init() && second.window());
    // Window frames differ by the decoration's few points.
    EXPECT_LE((second.window()->pos() - moved).manhattanLength(), 8);
    // Far from the centre, so the match with the moved window cannot come from centring both.
    EXPECT_GT((second.window()->geometry().center() - screen.center()).manhattanLength(), 8);
    // The saved frame would otherwise place the preferences window of later tests and runs.
    defaults().removeObjectForKey(QMPreferencesWindowFrameKey);
}
