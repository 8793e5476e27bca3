#pragma once

#include "tools/QMJob.h"

#include "platform/NotificationCenter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// A job whose work is only counted, with the supports… answers chosen by the test.
class TestJob : public QMJob
{
public:
    void start() override
    {
        if (!canStart())
            return;
        const auto self = keepAlive(); // observers may let go of the job inside the base
        QMJob::start();
        ++workStarted;
        if (endsAtOnceWith == QMJobStateSucceeded)
            succeed();
        else if (endsAtOnceWith == QMJobStateFailed)
            fail();
    }
    void stop() override
    {
        if (!canStop())
            return;
        const auto self = keepAlive();
        ++workStopped;
        QMJob::stop();
    }
    bool supportsStop() const override { return stopSupported; }
    bool supportsPause() const override { return pauseSupported; }
    bool supportsRetry() const override { return retrySupported; }

    bool stopSupported = true;
    bool pauseSupported = true;
    bool retrySupported = true;
    // Succeeded or failed: the work ends inside start.
    int endsAtOnceWith = QMJobStateNotStarted;
    int workStarted = 0;
    int workStopped = 0;
};

// Records the job notifications of named jobs as "<name> <kind>": "start", "end" or
// "status", with the state at that moment for "status" ("a status 1").
class JobNotificationRecorder
{
public:
    void watch(const std::shared_ptr<QMJob> &job, const QString &name)
    {
        const QMJob *object = job.get();
        auto &center = platform::NotificationCenter::defaultCenter();
        const std::vector<std::pair<QString, QString>> kinds = {
            {QMJobDidStartNotification, QStringLiteral("start")},
            {QMJobDidEndNotification, QStringLiteral("end")},
            {QMJobStatusUpdateNotification, QStringLiteral("status")},
        };
        for (const auto &[notification, kind] : kinds) {
            m_tokens.push_back(center.addObserver(
                this, notification, object,
                [this, object, name, kind](const platform::Notification &n) {
                    QString entry = name + QLatin1Char(' ') + kind;
                    if (kind == QStringLiteral("status"))
                        entry += QLatin1Char(' ') + QString::number(object->state());
                    if (n.object != object || n.userInfo().has_value())
                        entry += QStringLiteral(" (wrong object or user info)");
                    records.append(entry);
                }));
        }
    }
    // The records without the status updates.
    QStringList transitions() const
    {
        QStringList result;
        for (const QString &record : records)
            if (!record.contains(QStringLiteral(" status")))
                result.append(record);
        return result;
    }

    QStringList records;

private:
    std::vector<platform::ObserverToken> m_tokens;
};
