#pragma once

#include <QDateTime>
#include <QObject>

class QMEditLock;

// Asked before a lock is lifted; the editor windows ask the user. Not answering (the default)
// keeps the lock.
class QMEditLockDelegate
{
public:
    virtual ~QMEditLockDelegate() = default;
    virtual bool allowUnlockingEditLock(QMEditLock *lock)
    {
        Q_UNUSED(lock);
        return false;
    }
};

// The lock by which an editor refuses edits. It records when and why it was last set;
// "locked", "date" and "reason" announce every change, a renewed locking included.
class QMEditLock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(QDateTime date READ date NOTIFY dateChanged)
    Q_PROPERTY(int reason READ reason NOTIFY reasonChanged)

public:
    explicit QMEditLock(QObject *parent = nullptr);

    // Not owned; it must clear itself before it goes.
    QMEditLockDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMEditLockDelegate *delegate) { m_delegate = delegate; }

    bool locked() const { return m_locked; }
    // Null until the first locking.
    QDateTime date() const { return m_date; }
    int reason() const { return m_reason; }

    void lock() { lockWithReason(0); }
    // Renews date and reason when already locked.
    void lockWithReason(int reason);
    // Keeps date and reason of the last locking.
    void forceUnlock();
    // Lifts the lock only with the delegate's consent; true when it is unlocked afterwards.
    bool tryUnlock();

signals:
    void lockedChanged();
    void dateChanged();
    void reasonChanged();

private:
    bool m_locked = false;
    QDateTime m_date;
    int m_reason = 0;
    QMEditLockDelegate *m_delegate = nullptr;
};
