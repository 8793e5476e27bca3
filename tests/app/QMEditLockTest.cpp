/*
 * Exercises a lock on editing that keeps the date and reason of its last locking. Leaving it
 * through tryUnlock() needs a delegate that agrees, while forceUnlock() works without one. The
 * stub delegate gives a fixed answer and collects the locks it was asked about, so a test sees the
 * outcome and also whether the question was put.
 */
#include "app/QMEditLock.h"

#include "support/ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class Delegate : public QMEditLockDelegate
{
public:
    explicit Delegate(bool allow) : allow(allow) {}
    bool allowUnlockingEditLock(QMEditLock *lock) override
    {
        asked.append(lock);
        return allow;
    }
    bool allow;
    QList<QMEditLock *> asked;
};

TEST(QMEditLockTest, StartsUnlockedAndUnlocksWithoutAsking)
{
    QMEditLock lock;
    Delegate delegate(false);
    lock.setDelegate(&delegate);
    EXPECT_FALSE(lock.locked());
    EXPECT_TRUE(lock.date().isNull());
    EXPECT_EQ(lock.reason(), 0);
    // The delegate would refuse, so success with an empty list shows that an open lock does not
    // consult it.
    EXPECT_TRUE(lock.tryUnlock());
    EXPECT_TRUE(delegate.asked.isEmpty());
}

TEST(QMEditLockTest, LockingRenewsDateAndReason)
{
    ManualClock clock(1000);
    QMEditLock lock;
    QSignalSpy dates(&lock, &QMEditLock::dateChanged);
    QSignalSpy reasons(&lock, &QMEditLock::reasonChanged);
    lock.lock();
    const QDateTime first = lock.date();
    EXPECT_EQ(first, QDateTime::fromSecsSinceEpoch(1000));
    clock.advance(5);
    // Locking again while locked is a renewal: the date moves from 1000 to 1005 and both signals
    // come a second time.
    lock.lockWithReason(2);
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(lock.reason(), 2);
    EXPECT_GT(lock.date(), first);
    EXPECT_EQ(dates.count(), 2);
    EXPECT_EQ(reasons.count(), 2);

    QSignalSpy locked(&lock, &QMEditLock::lockedChanged);
    lock.forceUnlock();
    EXPECT_FALSE(lock.locked());
    // Unlocking leaves reason and date as they were, so locked() alone tells the state.
    EXPECT_EQ(lock.reason(), 2);
    EXPECT_EQ(lock.date(), QDateTime::fromSecsSinceEpoch(1005));
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(dates.count(), 2);
}

TEST(QMEditLockTest, TryUnlockNeedsTheDelegatesConsent)
{
    QMEditLock lock;
    lock.lockWithReason(50);
    EXPECT_FALSE(lock.tryUnlock());
    EXPECT_TRUE(lock.locked());

    Delegate refusing(false);
    lock.setDelegate(&refusing);
    EXPECT_FALSE(lock.tryUnlock());
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(refusing.asked, QList<QMEditLock *>({&lock}));

    Delegate allowing(true);
    lock.setDelegate(&allowing);
    EXPECT_TRUE(lock.tryUnlock());
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(lock.reason(), 50);
}

} // namespace
