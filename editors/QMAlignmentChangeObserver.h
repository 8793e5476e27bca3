#pragma once

#include "editors/QMAlignmentChange.h"
#include "platform/NotificationCenter.h"

#include <functional>

class QMSequenceArray;

// Hears an array's will- and did-change notifications and hands them on as typed changes.
// The one place that reads the notifications' payload.
class QMAlignmentChangeObserver
{
public:
    using Handler = std::function<void(const QMAlignmentChange &change)>;

    QMAlignmentChangeObserver(Handler willChange, Handler didChange);
    QMAlignmentChangeObserver(const QMAlignmentChangeObserver &) = delete;
    QMAlignmentChangeObserver &operator=(const QMAlignmentChangeObserver &) = delete;

    // Null stops observing.
    void observe(const QMSequenceArray *array);
    static QMAlignmentChange changeFromNotification(const platform::Notification &notification);

private:
    Handler m_willChange;
    Handler m_didChange;
    platform::ObserverToken m_willChangeObservation;
    platform::ObserverToken m_didChangeObservation;
};
