#include "platform/ReleaseLater.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

namespace platform {

namespace {

struct Pending
{
    std::vector<std::shared_ptr<void>> objects;
    bool deliveryPosted = false;
};

// Never destroyed: what is still kept at exit must not run widget destructors after Qt is gone.
Pending &pending()
{
    static Pending *kept = new Pending;
    return *kept;
}

} // namespace

void keepUntilAfterCurrentEvent(std::shared_ptr<void> held)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    Pending &kept = pending();
    kept.objects.push_back(std::move(held));
    if (kept.deliveryPosted)
        return;
    kept.deliveryPosted = true;
    // The posted call holds nothing, so a call the loop never delivers releases nothing.
    QMetaObject::invokeMethod(
        application,
        [] {
            pending().deliveryPosted = false;
            releasePendingObjects();
        },
        Qt::QueuedConnection);
}

void releasePendingObjects()
{
    Pending &kept = pending();
    while (!kept.objects.empty()) {
        std::vector<std::shared_ptr<void>> released;
        released.swap(kept.objects);
    }
}

} // namespace platform
