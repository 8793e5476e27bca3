/*
 * Collects, in posting order, the will-change and did-change notifications of one sequence so that
 * tests can check their order and contents.
 */
#pragma once

#include "model/QMSequence.h"

#include <gtest/gtest.h>

#include <vector>

// Records the will and did notifications one record posts.
class SequenceChangeRecorder
{
public:
    // The callbacks capture this, so the recorder must stay at the same address while it observes.
    explicit SequenceChangeRecorder(const QMSequence &sequence)
    {
        auto &center = platform::NotificationCenter::defaultCenter();
        for (const QString &name : {QMSequenceWillChange, QMSequenceDidChange})
            m_tokens.push_back(
                center.addObserver(this, name, &sequence, [this](const platform::Notification &n) {
                    notifications.push_back(n);
                }));
    }

    QStringList names() const
    {
        QStringList result;
        for (const auto &n : notifications)
            result << n.name;
        return result;
    }
    // The pair at the given position, checked to be a will followed by a did with equal info.
    std::optional<QVariantMap> pairInfo(size_t first = 0) const
    {
        // first counts single notifications, not pairs: the second pair starts at 2. A missing
        // entry makes at() throw, whereas a mismatch only records a test failure and the will's
        // info is still returned.
        const auto &will = notifications.at(first);
        const auto &did = notifications.at(first + 1);
        EXPECT_EQ(will.name, QMSequenceWillChange);
        EXPECT_EQ(did.name, QMSequenceDidChange);
        EXPECT_EQ(will.userInfo(), did.userInfo());
        return will.userInfo();
    }
    static platform::IndexSet indexes(const std::optional<QVariantMap> &info)
    {
        // The info must hold a value, since it is dereferenced unchecked; an absent key yields an
        // empty set.
        return info->value(QMSequenceChangedFeatureIndexesKey).value<platform::IndexSet>();
    }
    static QString changeType(const std::optional<QVariantMap> &info)
    {
        return info->value(QMSequenceFeatureChangeTypeKey).toString();
    }
    // Observation goes on, and the next pair starts at position 0 again.
    void clear() { notifications.clear(); }

    std::vector<platform::Notification> notifications;

private:
    // Declared last and so destroyed first, before the vector the callbacks append to.
    std::vector<platform::ObserverToken> m_tokens;
};
