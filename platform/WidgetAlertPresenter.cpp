/*
 * Builds one QMessageBox from an alert and runs it either blocking or as a sheet that reports
 * through a callback. messageBox stores a return code on each button as a dynamic property, and
 * returnCode reads it back from the clicked one, so the result does not depend on the values
 * QMessageBox itself returns. Both ways of showing read the code while the box still exists.
 */
#include "platform/WidgetAlertPresenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {

const char *const ReturnCodeProperty = "platform.returnCode";

QMessageBox::Icon iconOf(Alert::Style style)
{
    switch (style) {
    case Alert::Informational:
        return QMessageBox::Information;
    case Alert::Critical:
        return QMessageBox::Critical;
    case Alert::Warning:
        break;
    }
    return QMessageBox::Warning;
}

QMessageBox::ButtonRole roleOf(int place)
{
    switch (place) {
    case 0:
        return QMessageBox::AcceptRole;
    case 1:
        return QMessageBox::RejectRole;
    case 2:
        return QMessageBox::DestructiveRole;
    default:
        return QMessageBox::ActionRole;
    }
}

} // namespace

QMessageBox *WidgetAlertPresenter::messageBox(const Alert &alert, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(iconOf(alert.style));
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    const QStringList titles =
        alert.buttonTitles.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttonTitles;
    for (int place = 0; place < titles.size(); ++place) {
        QPushButton *button = box->addButton(titles.at(place), roleOf(place));
        // Three buttons get AlertFirstButtonReturn, then that plus 1 and plus 2.
        button->setProperty(ReturnCodeProperty, AlertFirstButtonReturn + place);
        if (place == 0)
            box->setDefaultButton(button);
        // A lone button takes Escape as well as Return; with three, the third gets neither.
        if (place == 1 || titles.size() == 1)
            box->setEscapeButton(button);
    }
    return box;
}

int WidgetAlertPresenter::returnCode(QMessageBox *box)
{
    QAbstractButton *clicked = box->clickedButton();
    // Without a click the answer is the Escape button's code.
    if (!clicked)
        clicked = box->escapeButton();
    return clicked ? clicked->property(ReturnCodeProperty).toInt() : AlertFirstButtonReturn;
}

int WidgetAlertPresenter::runModal(const Alert &alert)
{
    QMessageBox *box = messageBox(alert, nullptr);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const int code = returnCode(box);
    delete box;
    return code;
}

void WidgetAlertPresenter::beginSheet(const Alert &alert, QObject *window, Completion completion)
{
    auto *parent = qobject_cast<QWidget *>(window);
    QMessageBox *box = messageBox(alert, parent ? parent->window() : nullptr);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The box deletes itself once closed, so nothing here has to delete it after open(), which
    // returns at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, completion] {
        if (completion)
            completion(returnCode(box));
    });
    box->open();
}

} // namespace platform
