#pragma once

#include "databases/QMSpartanMarkupReader.h"

#include "platform/NotificationCenter.h"
#include "tools/QMCommandRunnerDelegate.h"

#include <QList>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

class QMCommandRunner;
class QMDatabase;
class QMDatabaseEntry;
class QMQueryDelegate;

// The observable key of a query's hits.
inline const QString QMQueryHitsKey = QStringLiteral("hits");

// One search of one database through the client script "db.rb": the hits found so far, the
// counts the script announced, and one run whose standard output feeds a markup reader.
// Subclasses say how the script is run and turn the markup into hits. Main thread only.
class QMQuery : public QMCommandRunnerDelegate, public QMSpartanMarkupReaderDelegate
{
public:
    using Hits = QList<std::shared_ptr<QMDatabaseEntry>>;
    // Where the last run stands; New before the first run.
    enum class State
    {
        New,
        Running,
        Succeeded,
        Aborted,
        Failed
    };

    explicit QMQuery(std::shared_ptr<QMDatabase> database = nullptr);
    // Stops the script: nobody is left to read it.
    ~QMQuery() override;
    QMQuery(const QMQuery &) = delete;
    QMQuery &operator=(const QMQuery &) = delete;

    // Not owned.
    QMQueryDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMQueryDelegate *delegate) { m_delegate = delegate; }
    const std::shared_ptr<QMDatabase> &database() const { return m_database; }
    void setDatabase(std::shared_ptr<QMDatabase> database) { m_database = std::move(database); }
    // Not passed to the script.
    quint32 maximumHitCount() const { return m_maxHits; }
    void setMaximumHitCount(quint32 count) { m_maxHits = count; }

    const Hits &hits() const { return m_hits; }
    // Told after each change of "hits" (a run's start empties them, each hit read adds one)
    // and of the subclasses' keys ("querySequence"); several owners watch one query.
    using KeyObserver = std::function<void(const QString &key)>;
    [[nodiscard]] platform::ObserverToken observeKey(const void *observer, const QString &key,
                                                     KeyObserver handler) const;
    bool hasHitCount() const { return m_hasHitCount; }
    // The number of hits the script announced it will deliver.
    virtual quint32 expectedHitCount() const { return m_expectedCount; }
    // The number of matching entries in the database.
    quint32 totalHitCount() const { return m_totalCount; }
    // The share of the expected hits delivered, from 0 to 1: a script that delivers more
    // than it announced must not drive a progress bar past its end.
    double progress() const;

    void start();
    // The end arrives later, as a failure with aborted() set.
    void stop();
    bool isRunning() const;
    State state() const;
    bool succeeded() const { return m_exitStatus == 0; }
    bool aborted() const { return m_aborted; }

    void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data) override;
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

    // The description shown to the user for the script's standard error.
    virtual QString improveErrorString(const QString &text) const { return text; }

protected:
    // Prepares the run; false means there is nothing to run.
    virtual bool configureCommandRunner(QMCommandRunner &runner) = 0;

    // The client script with its working folder, the action string and identifier of the
    // database's link for the operation, then the further arguments; false without a link.
    bool configureClient(QMCommandRunner &runner, int operation, const QStringList &arguments);

    // The values of a "hitcount" context, and its end.
    void takeHitCountValue(const QString &value, const QString &key);
    void noteHitCount() { m_hasHitCount = true; }
    void appendHit(std::shared_ptr<QMDatabaseEntry> hit);
    void notifyResultsUpdated();
    void didChangeValueForKey(const QString &key) const;

    // The leading decimal integer of a value; 0 when there is none.
    static qint64 leadingInteger(const QString &value);

private:
    QMQueryDelegate *m_delegate = nullptr;
    std::shared_ptr<QMDatabase> m_database;
    quint32 m_maxHits = std::numeric_limits<quint32>::max();
    bool m_hasHitCount = false;
    quint32 m_expectedCount = 0;
    quint32 m_totalCount = 0;
    Hits m_hits;
    QMSpartanMarkupReader m_markupReader;
    std::shared_ptr<QMCommandRunner> m_commandRunner;
    bool m_aborted = false;
    bool m_started = false;
    int m_exitStatus = -1;
};
