#include "platform/AlertPresenter.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// Before any window exists there is nobody to ask: the alert is printed and its first
// button taken, so that command-line use never blocks.
class StandardErrorPresenter : public AlertPresenter
{
public:
    int runModal(const Alert &alert) override
    {
        QString text = alert.messageText;
        if (!alert.informativeText.isEmpty())
            text += QLatin1Char('\n') + alert.informativeText;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return AlertFirstButtonReturn;
    }

    void beginSheet(const Alert &alert, QObject *, Completion completion) override
    {
        const int code = runModal(alert);
        if (completion)
            completion(code);
    }
};

StandardErrorPresenter &standardErrorPresenter()
{
    static StandardErrorPresenter presenter;
    return presenter;
}

std::atomic<AlertPresenter *> currentPresenter{nullptr};

} // namespace

AlertPresenter &AlertPresenter::current()
{
    AlertPresenter *presenter = currentPresenter.load();
    return presenter ? *presenter : standardErrorPresenter();
}

void AlertPresenter::setCurrent(AlertPresenter *presenter)
{
    currentPresenter.store(presenter);
}

} // namespace platform
