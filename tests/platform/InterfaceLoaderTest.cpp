/*
 * Writes a small panel to a temporary directory, loads it for an owner object and checks what the
 * owner gets. During the load the owner's outlets are filled from widget names; afterwards signals
 * of the widgets reach the owner as named actions, which it records in a list. The failure cases
 * expect a null root, and for a missing outlet also an error text and outlets set back to null.
 */
#include "platform/InterfaceLoader.h"

#include "platform/ActionDispatcher.h"
#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"
#include "platform/WidgetFactory.h"

#include "support/QtPrinters.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using platform::InterfaceLoader;

namespace {

// A view class of the project's own, known to interface files by name.
class TickView : public QLabel
{
public:
    using QLabel::QLabel;
};

// The button names no target while the combo box names the owner, so the two cover both ways for
// an action to arrive. TickView is declared as a custom widget extending QLabel.
const QByteArray Interface = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Panel</class>
 <widget class="QWidget" name="panel">
  <layout class="QVBoxLayout" name="layout">
   <item>
    <widget class="TickView" name="ticks"/>
   </item>
   <item>
    <widget class="QPushButton" name="okButton">
     <property name="action" stdset="0"><string>confirm:</string></property>
     <property name="tag" stdset="0"><number>1</number></property>
    </widget>
   </item>
   <item>
    <widget class="QComboBox" name="popUp">
     <property name="action" stdset="0"><string>choose:</string></property>
     <property name="target" stdset="0"><string>owner</string></property>
    </widget>
   </item>
  </layout>
 </widget>
 <customwidgets>
  <customwidget>
   <class>TickView</class>
   <extends>QLabel</extends>
   <header>TickView.h</header>
  </customwidget>
 </customwidgets>
</ui>
)";

class Owner : public QObject, public platform::InterfaceOwner, public platform::Responder
{
public:
    explicit Owner(bool wantsMissingOutlet = false) : m_wantsMissingOutlet(wantsMissingOutlet)
    {
        // The tag is recorded with the action, so the button's tag of 1 shows up as "confirm:1".
        addAction(QStringLiteral("confirm:"), [this](QObject *sender) {
            performed.append(
                QStringLiteral("confirm:%1").arg(platform::ActionDispatcher::tag(sender)));
        });
        addAction(QStringLiteral("choose:"),
                  [this](QObject *) { performed.append(QStringLiteral("choose:")); });
    }
    void connectOutlets(platform::OutletBinder &outlets) override
    {
        outlets.bind(ticks, QStringLiteral("ticks"));
        outlets.bind(okButton, QStringLiteral("okButton"));
        // No widget in the panel is called cancelButton, so this binding makes the load fail after
        // the two before it have named existing widgets.
        if (m_wantsMissingOutlet)
            outlets.bind(missing, QStringLiteral("cancelButton"));
    }

    QLabel *ticks = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *missing = nullptr;
    QStringList performed;

private:
    bool m_wantsMissingOutlet;
};

class InterfaceLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // TickView is not a Qt widget, so the factory has to know the name before a load meets it.
        platform::WidgetFactory::registerClass<TickView>(QStringLiteral("TickView"));
        // The file object closes at the end of SetUp, which flushes the text to disk before the
        // test body loads it.
        QFile file(dir.filePath(QStringLiteral("Panel.ui")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Interface);
    }
    QString path() const { return dir.filePath(QStringLiteral("Panel.ui")); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(InterfaceLoaderTest, BindsOutletsAndMakesTheProjectsOwnClasses)
{
    Owner owner;
    std::unique_ptr<QWidget> root(InterfaceLoader::load(path(), &owner));
    ASSERT_TRUE(root);
    ASSERT_TRUE(owner.ticks);
    // The outlet is a plain QLabel pointer and would accept a substitute label too; only the cast
    // shows that the registered class was made.
    EXPECT_TRUE(dynamic_cast<TickView *>(owner.ticks)) << "the factory makes the custom class";
    // A layout is not a widget, so the button's parent is the panel itself.
    EXPECT_EQ(owner.okButton->parentWidget(), root.get());
}

TEST_F(InterfaceLoaderTest, AMissingRequiredOutletFailsTheLoad)
{
    Owner owner(true);
    QString error;
    EXPECT_EQ(InterfaceLoader::load(path(), &owner, nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("cancelButton"))) << error.toStdString();
    EXPECT_EQ(owner.ticks, nullptr) << "outlets into the discarded objects are cleared";
    EXPECT_EQ(owner.okButton, nullptr);
}

TEST_F(InterfaceLoaderTest, ControlsSendTheirActionsWithTheirTags)
{
    Owner owner;
    std::unique_ptr<QWidget> root(InterfaceLoader::load(path(), &owner));
    ASSERT_TRUE(root);
    owner.okButton->click();
    auto *popUp = root->findChild<QComboBox *>(QStringLiteral("popUp"));
    popUp->addItems({QStringLiteral("a"), QStringLiteral("b")});
    // QComboBox emits activated only when the user picks an item, so the test emits it by hand.
    // Filling the box beforehand must not send the action, as a single "choose:" is expected.
    emit popUp->activated(1);
    EXPECT_EQ(owner.performed,
              (QStringList{QStringLiteral("confirm:1"), QStringLiteral("choose:")}));
}

TEST_F(InterfaceLoaderTest, AFileThatIsNoInterfaceFails)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not an interface");
    file.close();
    Owner owner;
    EXPECT_EQ(InterfaceLoader::load(path(), &owner), nullptr);
    EXPECT_EQ(InterfaceLoader::load(dir.filePath(QStringLiteral("Absent.ui")), &owner), nullptr);
}
