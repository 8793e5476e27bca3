#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Return codes of an alert's buttons: the first button answers 1000, the next 1001 ...
enum AlertReturn : int
{
    AlertFirstButtonReturn = 1000,
    AlertSecondButtonReturn = 1001,
    AlertThirdButtonReturn = 1002,
};

struct Alert
{
    enum Style
    {
        Warning = 0,
        Informational = 1,
        Critical = 2
    };

    QString messageText;
    QString informativeText;
    // In the order they answer 1000, 1001 ...; none shows one "OK" button.
    QStringList buttonTitles;
    Style style = Warning;
};

// Shows alerts: application-modal ones that wait for the answer, and window-modal ones
// (sheets) that answer later. The GUI installs its presenter at start-up and tests install
// a recording one; until then alerts go to standard error and take the first button.
// Main thread only.
class AlertPresenter
{
public:
    using Completion = std::function<void(int returnCode)>;

    virtual ~AlertPresenter() = default;

    // Waits for the user; the chosen button's return code.
    virtual int runModal(const Alert &alert) = 0;
    // A sheet on the window (any QObject; the GUI passes its window widget). The completion
    // receives the return code once the user answered; it may run before this returns.
    virtual void beginSheet(const Alert &alert, QObject *window, Completion completion) = 0;

    static AlertPresenter &current();
    // Not owned; none restores the standard-error presenter.
    static void setCurrent(AlertPresenter *presenter);
};

} // namespace platform
