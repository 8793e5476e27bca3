/*
 * Drives the shared text finder through its panel and through the views' menu actions, and checks
 * selections, residues, status texts and beeps. A ClientWindow holds one view with its own undo
 * manager; activate() makes it the main window, which is where the finder looks for the view to
 * search in. Tests then type into the panel's fields and press its buttons, and the results show
 * in the view. The finder outlives the single test, so SetUp() brings its panel, options and find
 * string back to a known state. Sequence views can find and replace, while alignment views just
 * find.
 */
#include "editors/QMTextFinder.h"

#include "AlignmentViewFixture.h"
#include "SequenceViewFixture.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMSequenceView.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "platform/WindowTracker.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A main window holding one view, its first responder.
template <typename View> struct ClientWindow
{
    ClientWindow()
    {
        window.setLayout(new QVBoxLayout);
        view = new View;
        window.layout()->addWidget(view);
        view->setUndoManager(&undo);
        window.resize(500, 300);
        window.show();
        window.activateWindow();
        view->setFocus();
    }

    QWidget window;
    // Owned by the window: adding the view to the layout makes it the window's child, so nothing
    // here deletes it.
    View *view;
    platform::UndoManager undo;
};

class QMTextFinderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tracker follows the main window from the first activation it sees.
        platform::WindowTracker::shared();
        finder.setBeep([this] { ++beeps; });
        ASSERT_TRUE(finder.loadUI());
        // The helpers below look up their widgets inside this panel, so it has to be set after the
        // interface is loaded and before the first call of field() or setWrap().
        panel = finder.findPanel(false);
        panel->hide();
        field("findTextField")->clear();
        field("replaceTextField")->clear();
        setWrap(true);
        setWholeScope(true);
        finder.setFindString(QString(), false, false);
    }
    void TearDown() override
    {
        panel->hide();
        // The function set in SetUp() captures this fixture. The finder lives on after the test,
        // so a later beep would otherwise write to a destroyed object.
        finder.setBeep([] {});
    }

    // Activation is up to the window system and takes time, hence the wait. A failed ASSERT leaves
    // this function alone and not the calling test, and it requires the return type void.
    template <typename View> void activate(ClientWindow<View> &client)
    {
        client.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&client.window));
        client.view->setFocus();
        ASSERT_EQ(platform::WindowTracker::shared().mainWindow(), &client.window);
    }

    QLineEdit *field(const char *name) const
    {
        return panel->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // The names have to match the object names in the loaded interface letter by letter,
    // "replaceButon" included. With another spelling findChild() gives null, which the callers do
    // not check.
    QAbstractButton *button(const char *name) const
    {
        return panel->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // Typed, as the user does: the field's edit marks the string as the panel's.
    void type(const char *name, const QString &text)
    {
        // Clearing from code emits textChanged() but not textEdited(). The key clicks that follow
        // emit both, as real typing does.
        field(name)->clear();
        QTest::keyClicks(field(name), text);
    }
    void setWrap(bool wrap) { panel->findChild<QCheckBox *>("wrapAroundButton")->setChecked(wrap); }
    void setWholeScope(bool whole)
    {
        panel->findChild<QComboBox *>("scopePopUp")->setCurrentIndex(whole ? 0 : 1);
    }
    // One press is one user event, and one undo step.
    void press(const char *name)
    {
        button(name)->click();
        QCoreApplication::processEvents();
    }

    QMTextFinder &finder = QMTextFinder::sharedTextFinder();
    QDialog *panel = nullptr;
    int beeps = 0;
};

// The find commands share one action name, and the tag alone tells them apart. The parent deletes
// the item.
QAction *findItem(int tag, QObject *parent)
{
    auto *item = new QAction(parent);
    item->setProperty(platform::ActionDispatcher::ActionProperty,
                      QStringLiteral("performFindPanelAction:"));
    item->setProperty(platform::ActionDispatcher::TagProperty, tag);
    return item;
}

} // namespace

TEST_F(QMTextFinderTest, TheMenuShowsThePanelWhoseButtonsFindInTheMainWindowsView)
{
    ClientWindow<TestSequenceView> client;
    client.view->setSequence(makeSequence("AACCGGAACCGGAACC"));
    activate(client);
    QAction *show = findItem(QMFindPanelActionShowFindPanel, &client.window);
    ASSERT_TRUE(client.view->validateMenuItem(show));
    ASSERT_TRUE(client.view->performAction(QStringLiteral("performFindPanelAction:"), show));
    ASSERT_TRUE(panel->isVisible());
    // The active panel leaves the sequence window the main window, and its view the client.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    EXPECT_EQ(platform::WindowTracker::shared().mainWindow(), &client.window);
    EXPECT_EQ(finder.objectToSearchIn(), client.view);

    type("findTextField", "cc");
    setWrap(false);
    struct Step
    {
        const char *button;
        QMRange selection;
        QString status;
    };
    // In AACCGGAACCGGAACC the pair CC stands at 2, 8 and 14, and the lower-case search string
    // matches it. Past either end, without wrap, the selection stays where it was and the finder
    // beeps, which makes two beeps in this table.
    const Step steps[] = {
        {"findNextButton", {2, 2}, {}},
        {"findNextButton", {8, 2}, {}},
        {"findNextButton", {14, 2}, {}},
        {"findNextButton", {14, 2}, QStringLiteral("Not found")},
        {"findPreviousButton", {8, 2}, {}},
        {"findPreviousButton", {2, 2}, {}},
        {"findPreviousButton", {2, 2}, QStringLiteral("Not found")},
    };
    for (const Step &step : steps) {
        press(step.button);
        EXPECT_EQ(client.view->selectedRange(), step.selection) << step.button;
        EXPECT_EQ(finder.statusText(), step.status);
    }
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(finder.findString(), "cc");

    // With wrap on, the search goes on from the other end.
    setWrap(true);
    // From the match at 2 the search backwards goes round to 14, and from there forwards it comes
    // back to 2.
    press("findPreviousButton");
    EXPECT_EQ(client.view->selectedRange(), QMRange(14, 2));
    press("findNextButton");
    EXPECT_EQ(client.view->selectedRange(), QMRange(2, 2));
    EXPECT_EQ(finder.statusText(), QString());

    // The menu's Find Next searches with the panel's string and options.
    client.view->setSelectedRange({10, 0});
    // The panel has been the active window since it was shown. The next match from position 10 is
    // the one at 14.
    activate(client);
    client.view->performAction(QStringLiteral("performFindPanelAction:"),
                               findItem(QMFindPanelActionNext, &client.window));
    EXPECT_EQ(client.view->selectedRange(), QMRange(14, 2));
    // Return in the find field finds the next one and puts the panel away.
    finder.orderFrontFindPanel(nullptr);
    QTest::keyClick(field("findTextField"), Qt::Key_Return);
    EXPECT_EQ(client.view->selectedRange(), QMRange(2, 2));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(QMTextFinderTest, ReplacingInTheSequenceViewReportsWhatItDid)
{
    ClientWindow<TestSequenceView> client;
    const QMSequencePtr sequence = makeSequence("AACCGGAACCGGAACC");
    client.view->setSequence(sequence);
    activate(client);
    finder.orderFrontFindPanel(nullptr);
    type("findTextField", "cc");
    type("replaceTextField", "tt");

    // Replace puts the replacement in the selection; Replace & Find goes on to the next.
    client.view->setSelectedRange({2, 2});
    // The selection at 2 becomes TT, and an insertion point is left behind the replacement, at 2 +
    // 2 = 4. Find Next therefore goes on to 8.
    press("replaceButon");
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAACCGGAACC");
    EXPECT_EQ(client.view->selectedRange(), QMRange(4, 0));
    EXPECT_EQ(finder.statusText(), QString());
    press("findNextButton");
    press("replaceAndFindButton");
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAATTGGAACC");
    EXPECT_EQ(client.view->selectedRange(), QMRange(14, 2));
    EXPECT_EQ(client.undo.undoActionName(), "Replace");
    // Takes back the replacement at 8 and leaves the one at 2, because press() returns to the
    // event loop after each click and so keeps the two in separate undo steps.
    client.undo.undo();
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAACCGGAACC");

    // Replace All over the whole sequence, whatever the selection.
    client.view->setSelectedRange({0, 4});
    // CC is left at 8 and 14 by now, both outside the selected first four residues. The two
    // replacements form one undo step, as the single undo below shows.
    press("replaceAllButton");
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAATTGGAATT");
    EXPECT_EQ(finder.statusText(), QStringLiteral("2 replaced"));
    EXPECT_EQ(client.undo.undoActionName(), "Replace All");
    client.undo.undo();
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAACCGGAACC");

    // Within the selection only, with the scope on the selection.
    setWholeScope(false);
    // This range covers positions 4 to 11, so it holds the match at 8 and not the one at 14. The
    // replacement is as long as the match, so the selection keeps its size.
    client.view->setSelectedRange({4, 8});
    press("replaceAllButton");
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAATTGGAACC");
    EXPECT_EQ(finder.statusText(), QStringLiteral("1 replaced"));
    EXPECT_EQ(client.view->selectedRange(), QMRange(4, 8));

    // Failures beep: nothing to replace, or a replacement the sequence cannot hold.
    beeps = 0;
    press("replaceAllButton");
    EXPECT_EQ(finder.statusText(), QStringLiteral("Not found"));
    type("replaceTextField", "t1");
    setWholeScope(true);
    // The match at 14 is found this time, but a sequence takes no digit, so the status differs
    // from Not found and the residues stay as they were.
    press("replaceAllButton");
    EXPECT_EQ(finder.statusText(), QStringLiteral("Not replaced"));
    press("replaceButon");
    EXPECT_EQ(finder.statusText(), QStringLiteral("Not replaced"));
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(residuesOf(*sequence), "AATTGGAATTGGAACC");
}

TEST_F(QMTextFinderTest, TheScopePopUpDecidesForBothReplaceAllActions)
{
    ClientWindow<TestSequenceView> client;
    const QMSequencePtr sequence = makeSequence("ACACACACAC");
    client.view->setSequence(sequence);
    activate(client);
    type("findTextField", "ac");
    type("replaceTextField", "gg");
    client.view->setSelectedRange({0, 4});
    // The selection of four residues holds two matches, yet five are replaced: SetUp() left the
    // scope on the whole sequence, and that outweighs the action's name.
    finder.performFindPanelActionForClient(QMFindPanelActionReplaceAllInSelection, client.view);
    EXPECT_EQ(residuesOf(*sequence), "GGGGGGGGGG");
    EXPECT_EQ(finder.statusText(), QStringLiteral("5 replaced"));
}

TEST_F(QMTextFinderTest, UseSelectionForFindTakesTheSelectedResidues)
{
    ClientWindow<TestSequenceView> client;
    client.view->setSequence(makeSequence("AACCGGTT"));
    activate(client);
    QAction *useSelection = findItem(QMFindPanelActionSetFindString, &client.window);
    // An empty selection offers nothing to search for, so the item is disabled. The three residues
    // from 3 in AACCGGTT are CGG.
    client.view->setSelectedRange({3, 0});
    EXPECT_FALSE(client.view->validateMenuItem(useSelection));
    client.view->setSelectedRange({3, 3});
    ASSERT_TRUE(client.view->validateMenuItem(useSelection));
    client.view->performAction(QStringLiteral("performFindPanelAction:"), useSelection);
    EXPECT_EQ(finder.findString(), "CGG");
    // The panel opens with it, until the user types another.
    finder.orderFrontFindPanel(nullptr);
    EXPECT_EQ(field("findTextField")->text(), "CGG");
    type("findTextField", "tt");
    finder.performFindPanelActionForClient(QMFindPanelActionNext, client.view);
    EXPECT_EQ(finder.findString(), "tt");
    EXPECT_EQ(client.view->selectedRange(), QMRange(6, 2));
}

TEST_F(QMTextFinderTest, TheAlignmentViewOnlyFinds)
{
    ClientWindow<TestAlignmentView> client;
    client.view->setFontMeasure(alignmentMetrics);
    client.view->setSequences(makeAlignment({"AC-GTA", "TTGTAC", "GTAAAA"}));
    activate(client);
    // Relies on the codes being consecutive, with showing the panel, Next and Previous at the
    // start. The codes after Previous, among them the one that sets the find string, are disabled
    // here.
    for (int code = QMFindPanelActionShowFindPanel; code <= QMFindPanelActionReplaceAllInSelection;
         ++code) {
        const bool finds = code <= QMFindPanelActionPrevious;
        EXPECT_EQ(client.view->validateMenuItem(findItem(code, &client.window)), finds) << code;
    }
    EXPECT_FALSE(client.view->validateMenuItem(findItem(9, &client.window)));

    finder.orderFrontFindPanel(nullptr);
    type("findTextField", "gta");
    setWrap(false);
    // Member by member from the block: member 0 has "-GTA", member 1 "GTAC", member 2 "GTAAAA".
    struct Step
    {
        const char *button;
        QMRange columns;
        quint32 member;
    };
    // Columns count gaps, so the gap at column 2 of member 0 puts its GTA at 3. Going back from
    // member 2 lands on the match in member 1.
    const Step steps[] = {{"findNextButton", {3, 3}, 0},
                          {"findNextButton", {2, 3}, 1},
                          {"findNextButton", {0, 3}, 2},
                          {"findPreviousButton", {2, 3}, 1}};
    for (const Step &step : steps) {
        press(step.button);
        EXPECT_EQ(client.view->selectedRange(), step.columns) << step.button;
        EXPECT_EQ(client.view->insertionPointSequence(), step.member);
        EXPECT_EQ(finder.statusText(), QString());
    }
    // Selects columns 0 to 2 of member 2, which is the last match. Without wrap nothing follows
    // it, and with wrap the search starts over at member 0.
    client.view->setSelectedRange({0, 3}, {2, 1});
    press("findNextButton");
    EXPECT_EQ(finder.statusText(), QStringLiteral("Not found"));
    setWrap(true);
    press("findNextButton");
    EXPECT_EQ(client.view->insertionPointSequence(), 0u);
    EXPECT_EQ(client.view->selectedRange(), QMRange(3, 3));

    // The replace buttons only beep and change nothing.
    beeps = 0;
    type("replaceTextField", "ccc");
    press("replaceAllButton");
    press("replaceButon");
    press("replaceAndFindButton");
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(residuesOf(*client.view->sequences()->objectAtIndex(0)), "AC-GTA");
}

TEST_F(QMTextFinderTest, WithoutAFindClientInTheMainWindowNothingShows)
{
    QWidget plain;
    auto *edit = new QLineEdit(&plain);
    plain.show();
    plain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    edit->setFocus();
    // The main window holds a plain line edit, which is no find client, so the finder has nothing
    // to search in. Asking for the panel then beeps and leaves it hidden.
    EXPECT_EQ(finder.objectToSearchIn(), nullptr);
    QAction show;
    show.setProperty(platform::ActionDispatcher::TagProperty, 1);
    finder.performFindPanelAction(&show);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(panel->isVisible());
}
