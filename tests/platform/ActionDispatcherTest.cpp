/*
 * Exercises the routing of menu actions along a chain of responders: focused widget, window
 * controller, document, application. Each recording class registers handlers that append a line to
 * one shared Recorder, so a test reads there who performed an action. The fixture builds the chain
 * anew for each test, and menuItem adds items that carry the action name and tag as properties.
 * Emitting aboutToShow on the menu brings the items' enabled state and text up to date.
 */
#include "platform/ActionDispatcher.h"

#include "platform/Document.h"
#include "platform/Responder.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::ActionDispatcher;
using platform::Responder;

namespace {

// Performs the actions it is given and records who performed what.
class Recorder
{
public:
    // One entry per performed action, such as "widget shared:"; the controller also appends the
    // sender's tag, as in "controller controller: 0".
    QStringList performed;
};

// Both bases offer an addAction, so the using declaration selects the responder's version for the
// calls made here.
class RecordingWidget : public QLineEdit, public Responder
{
public:
    RecordingWidget(Recorder &recorder, const QStringList &actions, QWidget *parent)
        : QLineEdit(parent)
    {
        for (const QString &action : actions)
            addAction(action, [&recorder, action](QObject *) {
                recorder.performed.append(QStringLiteral("widget ") + action);
            });
    }
    using Responder::addAction;
};

class RecordingController : public platform::WindowController
{
public:
    RecordingController(Recorder &recorder, const QStringList &actions)
    {
        // The handlers hold the recorder by reference, so it must outlive them; the action name is
        // copied into each handler.
        for (const QString &action : actions)
            addAction(action, [&recorder, action](QObject *sender) {
                recorder.performed.append(QStringLiteral("controller ") + action +
                                          QLatin1Char(' ') +
                                          QString::number(ActionDispatcher::tag(sender)));
            });
    }
    bool validateMenuItem(QAction *item) override
    {
        // Refuses only "refused:", although the fixture gives the controller a handler for it. An
        // item can thus be disabled by validation even when a target exists.
        return ActionDispatcher::actionName(item) != u"refused:";
    }
};

class RecordingDocument : public platform::Document
{
public:
    RecordingDocument(Recorder &recorder, const QStringList &actions)
    {
        for (const QString &action : actions)
            addAction(action, [&recorder, action](QObject *) {
                recorder.performed.append(QStringLiteral("document ") + action);
            });
    }
};

class RecordingApplication : public Responder
{
public:
    RecordingApplication(Recorder &recorder, const QStringList &actions)
    {
        for (const QString &action : actions)
            addAction(action, [&recorder, action](QObject *) {
                recorder.performed.append(QStringLiteral("application ") + action);
            });
    }
};

QAction *menuItem(QMenu *menu, const QString &action, int tag = 0)
{
    QAction *item = menu->addAction(action);
    // Name and tag are set before the item is attached, so the dispatcher finds them already in
    // place.
    item->setProperty(ActionDispatcher::ActionProperty, action);
    item->setProperty(ActionDispatcher::TagProperty, tag);
    ActionDispatcher::shared().attachMenuItem(item);
    return item;
}

// A window with a menu, a focused responder widget, its controller, a document and the
// application responder, each performing its own actions plus "shared:".
class ActionDispatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<RecordingApplication>(
            recorder, QStringList{QStringLiteral("shared:"), QStringLiteral("application:")});
        // The dispatcher is shared by the whole process and gets a plain pointer here, which
        // TearDown must take back before the fixture destroys the responder.
        ActionDispatcher::shared().setApplicationResponder(application.get());
        document = std::make_shared<RecordingDocument>(
            recorder, QStringList{QStringLiteral("shared:"), QStringLiteral("document:")});
        auto owned = std::make_unique<RecordingController>(
            recorder, QStringList{QStringLiteral("shared:"), QStringLiteral("controller:"),
                                  QStringLiteral("refused:")});
        // The plain pointer is taken before ownership moves to the document further down;
        // afterwards owned is empty.
        controller = owned.get();
        window = new QMainWindow;
        field = new RecordingWidget(recorder, {QStringLiteral("shared:")}, window);
        window->setCentralWidget(field);
        menu = window->menuBar()->addMenu(QStringLiteral("Test"));
        ActionDispatcher::shared().attachMenu(menu);
        controller->setWindow(window);
        document->addWindowController(std::move(owned));
        // Focus makes the field the start of the chain, so it gets "shared:" ahead of the other
        // three responders.
        field->setFocus();
    }
    void TearDown() override { ActionDispatcher::shared().setApplicationResponder(nullptr); }

    // Declared first so that it is destroyed last, after the fixture's own responders whose
    // handlers refer to it.
    Recorder recorder;
    std::unique_ptr<RecordingApplication> application;
    std::shared_ptr<RecordingDocument> document;
    RecordingController *controller = nullptr;
    QMainWindow *window = nullptr;
    RecordingWidget *field = nullptr;
    QMenu *menu = nullptr;
};

} // namespace

TEST_F(ActionDispatcherTest, ActionsTravelFromTheFocusWidgetToTheApplication)
{
    struct Case
    {
        QString action;
        QString performer;
    };
    // All four responders perform "shared:", yet only the widget may record it. The other names
    // each have one performer, further along the chain each time.
    const Case cases[] = {
        {QStringLiteral("shared:"), QStringLiteral("widget shared:")},
        {QStringLiteral("controller:"), QStringLiteral("controller controller: 0")},
        {QStringLiteral("document:"), QStringLiteral("document document:")},
        {QStringLiteral("application:"), QStringLiteral("application application:")},
    };
    for (const Case &c : cases) {
        // Without this, entries from earlier rounds would remain and the comparison with a
        // single-entry list would fail.
        recorder.performed.clear();
        QAction *item = menuItem(menu, c.action);
        item->trigger();
        EXPECT_EQ(recorder.performed, QStringList{c.performer}) << c.action.toStdString();
    }
    // With no performer in the chain, sendAction reports false.
    EXPECT_FALSE(ActionDispatcher::shared().sendAction(QStringLiteral("nobody:"), field));
}

TEST_F(ActionDispatcherTest, TheSenderCarriesItsTag)
{
    // The tag 1 is stored as a property on the item and read back from the sender inside the
    // controller's handler.
    menuItem(menu, QStringLiteral("controller:"), 1)->trigger();
    EXPECT_EQ(recorder.performed, QStringList{QStringLiteral("controller controller: 1")});
}

TEST_F(ActionDispatcherTest, MenusAreValidatedByTheTargetBeforeTheyShow)
{
    QAction *performed = menuItem(menu, QStringLiteral("document:"));
    QAction *orphan = menuItem(menu, QStringLiteral("nobody:"));
    QAction *refused = menuItem(menu, QStringLiteral("refused:"));
    QAction *undo = menuItem(menu, QStringLiteral("undo:"));
    QAction *close = menuItem(menu, QStringLiteral("performClose:"));

    platform::UndoManager *manager = document->undoManager();
    // An empty undo step is enough to enable "undo:", and its action name supplies the "Typing" in
    // the item's text.
    manager->registerUndo(this, [] {});
    manager->setActionName(QStringLiteral("Typing"));
    // Emitted by hand, so validation runs without opening a menu on screen.
    emit menu->aboutToShow();

    EXPECT_TRUE(performed->isEnabled());
    EXPECT_FALSE(orphan->isEnabled());
    // Unlike the orphan, this item has a performer; the controller's validateMenuItem turns it
    // down.
    EXPECT_FALSE(refused->isEnabled());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Typing"));
    EXPECT_TRUE(close->isEnabled());

    manager->undo();
    // Undoing used up the only step, and the menu has to be validated again before the item shows
    // it: disabled, with the plain text "Undo".
    emit menu->aboutToShow();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
}

TEST_F(ActionDispatcherTest, UndoGoesToTheWindowControllersUndoManager)
{
    int undone = 0;
    // The step is registered with the document's manager, while the action starts from a menu
    // item, so the count reaches 1 only if the chain leads to that same manager.
    document->undoManager()->registerUndo(this, [&undone] { ++undone; });
    menuItem(menu, QStringLiteral("undo:"))->trigger();
    EXPECT_EQ(undone, 1);
}

TEST_F(ActionDispatcherTest, AShortcutFiresOnlyWhenItsItemIsValid)
{
    window->show();
    // Qt delivers window shortcuts only in an active window, so the key presses have to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAction *valid = menuItem(menu, QStringLiteral("controller:"));
    valid->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    QAction *refused = menuItem(menu, QStringLiteral("refused:"));
    refused->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));

    // The refused shortcut is pressed first and must leave the record empty. Ctrl+K then goes
    // through the same field and window, which shows that the silence came from validation and not
    // from lost key events.
    QTest::keyClick(field, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(recorder.performed.isEmpty());
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(recorder.performed, QStringList{QStringLiteral("controller controller: 0")});
}
