/*
 * Checks that an alert shown as a sheet or as a modal dialog answers with the code of the button
 * chosen. The tests find the QMessageBox the presenter made and click its buttons by title. A
 * sheet answers through a callback, a modal alert through its return value.
 */
#include "platform/WidgetAlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using platform::Alert;
using platform::WidgetAlertPresenter;

namespace {

// The order of the titles matters: the codes follow the position, so "Don't Save" is the third
// button.
Alert threeButtonAlert()
{
    Alert alert;
    alert.messageText = QStringLiteral("Save?");
    alert.buttonTitles = {QStringLiteral("Save"), QStringLiteral("Cancel"),
                          QStringLiteral("Don't Save")};
    return alert;
}

QAbstractButton *buttonTitled(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

} // namespace

TEST(WidgetAlertPresenter, ASheetAnswersTheClickedButtonsCode)
{
    WidgetAlertPresenter presenter;
    QWidget window;
    window.show();
    int answered = 0;
    presenter.beginSheet(threeButtonAlert(), &window, [&answered](int code) { answered = code; });
    auto *box = window.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->defaultButton(), buttonTitled(box, QStringLiteral("Save")));
    // The callback runs within click(), so the answer can be checked without processing events.
    buttonTitled(box, QStringLiteral("Don't Save"))->click();
    EXPECT_EQ(answered, platform::AlertThirdButtonReturn);
}

TEST(WidgetAlertPresenter, AModalAlertWaitsForTheAnswer)
{
    WidgetAlertPresenter presenter;
    // runModal blocks until it has an answer, so the click is queued beforehand and delivered by
    // the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box)
            buttonTitled(box, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(presenter.runModal(threeButtonAlert()), platform::AlertSecondButtonReturn);

    // Escape picks the second button, as Cancel.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    EXPECT_EQ(presenter.runModal(threeButtonAlert()), platform::AlertSecondButtonReturn);
}
