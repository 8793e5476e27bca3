#pragma once

#include "platform/AlertPresenter.h"

class QMessageBox;
class QWidget;

namespace platform {

// Shows alerts in message boxes: application-modal ones with exec(), sheets window-modal on
// their window with open(). The first button is the default one (Return), the second the
// one Escape chooses.
class WidgetAlertPresenter : public AlertPresenter
{
public:
    int runModal(const Alert &alert) override;
    void beginSheet(const Alert &alert, QObject *window, Completion completion) override;

    // The message box for the alert, its buttons in the alert's order; the return code of a
    // clicked button is AlertFirstButtonReturn plus its place.
    static QMessageBox *messageBox(const Alert &alert, QWidget *parent);
    static int returnCode(QMessageBox *box);
};

} // namespace platform
