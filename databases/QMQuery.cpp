/*
 * Runs one search as an external command and keeps its results and state. start() empties the
 * hits, lets the subclass configure the runner and launches it; output then flows in pieces to the
 * markup reader, and the exit code closes the run and goes to the delegate. Changes of the hits
 * are posted with the query as sender, so any number of observers can follow them beside the one
 * delegate.
 */
#include "databases/QMQuery.h"

#include "databases/QMDatabase.h"
#include "databases/QMDatabaseClient.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMQueryDelegate.h"
#include "tools/QMCommandRunner.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Posted by a query after a change of one of its keys, named under ChangedKeyKey.
const QString DidChangeValueForKey = QStringLiteral("QMQueryDidChangeValueForKey");
const QString ChangedKeyKey = QStringLiteral("key");

} // namespace

QMQuery::QMQuery(std::shared_ptr<QMDatabase> database)
    : m_database(std::move(database)), m_commandRunner(QMCommandRunner::create())
{
    m_markupReader.setDelegate(this);
    // Latin-1 maps each byte to one character, so a piece of output can end anywhere without
    // splitting a character.
    m_markupReader.setCharacterEncoding(QStringConverter::Latin1);
    m_commandRunner->setDelegate(this);
}

QMQuery::~QMQuery()
{
    // Detached before the stop, so that an end reported by the runner does not reach a query being
    // destroyed.
    m_commandRunner->setDelegate(nullptr);
    m_commandRunner->stop();
    m_markupReader.setDelegate(nullptr);
}

double QMQuery::progress() const
{
    const quint32 expected = expectedHitCount();
    // Without an expected count there is no share to compute, so the first hit moves the result
    // from 0 to 1.
    if (expected == 0)
        return m_hits.isEmpty() ? 0.0 : 1.0;
    // 30 hits of 120 expected give 0.25; 130 of 120 would give 1.08 and are held at 1.
    return std::clamp(double(m_hits.size()) / expected, 0.0, 1.0);
}

void QMQuery::start()
{
    if (isRunning())
        return;
    m_aborted = false;
    // The counts themselves keep the values of the last run; this flag tells readers that they are
    // not yet those of the new one.
    m_hasHitCount = false;
    m_hits.clear();
    didChangeValueForKey(QMQueryHitsKey);
    m_markupReader.reset();
    if (!configureCommandRunner(*m_commandRunner))
        return;
    m_started = true;
    // A previous run may have left 0 here, which would make succeeded() true during the new one.
    m_exitStatus = -1;
    if (!m_commandRunner->launch())
        m_exitStatus = QMCommandRunner::NotRunStatus;
}

void QMQuery::stop()
{
    // Set before the runner stops, so a delegate told of the end can already see aborted() and
    // treat it as the user's wish.
    m_aborted = true;
    m_commandRunner->stop();
}

bool QMQuery::isRunning() const
{
    return m_commandRunner->isActive();
}

QMQuery::State QMQuery::state() const
{
    if (!m_started)
        return State::New;
    // Asked before the aborted flag: a stopped run still counts as running until its command is
    // gone.
    if (isRunning())
        return State::Running;
    if (m_aborted)
        return State::Aborted;
    return succeeded() ? State::Succeeded : State::Failed;
}

bool QMQuery::configureClient(QMCommandRunner &runner, int operation, const QStringList &arguments)
{
    const auto link = m_database ? m_database->linkForOperation(operation) : std::nullopt;
    if (!link)
        return false;
    QMDatabaseClient::configure(runner,
                                QStringList{link->actionString(), link->identifier()} + arguments);
    runner.setStdoutReadMode(QMCommandRunnerReadDelegate);
    return true;
}

void QMQuery::takeHitCountValue(const QString &value, const QString &key)
{
    // Limited in 64 bits before narrowing: "-5" becomes 0, and "5000000000" becomes 4294967295
    // instead of wrapping to 705032704.
    const auto count = quint32(std::clamp<qint64>(leadingInteger(value), 0, UINT32_MAX));
    if (key == QLatin1String("total"))
        m_totalCount = count;
    else if (key == QLatin1String("included"))
        m_expectedCount = count;
}

void QMQuery::appendHit(std::shared_ptr<QMDatabaseEntry> hit)
{
    m_hits.append(std::move(hit));
    didChangeValueForKey(QMQueryHitsKey);
}

platform::ObserverToken QMQuery::observeKey(const void *observer, const QString &key,
                                            KeyObserver handler) const
{
    // All keys share one notification name. The center filters by this query as sender, the
    // handler by the key in the user info.
    return platform::NotificationCenter::defaultCenter().addObserver(
        observer, DidChangeValueForKey, this,
        [key, handler = std::move(handler)](const platform::Notification &notification) {
            const QString changed =
                notification.userInfo().value_or(QVariantMap()).value(ChangedKeyKey).toString();
            if (changed == key)
                handler(key);
        });
}

void QMQuery::didChangeValueForKey(const QString &key) const
{
    platform::NotificationCenter::defaultCenter().post(DidChangeValueForKey, this,
                                                       QVariantMap{{ChangedKeyKey, key}});
}

void QMQuery::notifyResultsUpdated()
{
    if (m_delegate)
        m_delegate->queryResultsUpdated(this);
}

qint64 QMQuery::leadingInteger(const QString &value)
{
    // "12 hits" gives 12, while "x12" has no leading number and gives 0.
    static const QRegularExpression integer(QStringLiteral("^\\s*([-+]?\\d+)"));
    const auto match = integer.match(value);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    if (ok)
        return number;
    // The digits matched, so a failed conversion means overflow; the result is the limit on the
    // side of the sign.
    return match.captured(1).startsWith(u'-') ? std::numeric_limits<qint64>::min()
                                              : std::numeric_limits<qint64>::max();
}

void QMQuery::commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data)
{
    if (runner == m_commandRunner.get())
        m_markupReader.readData(data);
}

void QMQuery::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    if (runner != m_commandRunner.get())
        return;
    // Stored before the delegate is called, and also without one, so that succeeded() is right
    // inside queryFinished() and later.
    m_exitStatus = code;
    if (!m_delegate)
        return;
    if (code == 0) {
        m_delegate->queryFinished(this, true, std::nullopt);
        return;
    }
    const QString text = QString::fromUtf8(runner->errorData().value_or(QByteArray()));
    m_delegate->queryFinished(
        this, false, platform::Error{runner->commandPath(), code, improveErrorString(text)});
}
