/*
 * Runs a text query through the client program and collects its answer as hits.
 * configureCommandRunner() prepares the run, then the markup reader reports contexts as they open,
 * carry values and close. A hit is created when its context opens, filled value by value and
 * handed to the base class when the context closes; m_currentHit holds it in the meantime.
 * statusText() words progress and outcome from the counts.
 */
#include "databases/QMMRSQuery.h"

#include "databases/QMDatabase.h"
#include "databases/QMDatabaseLink.h"
#include "databases/QMMRSHit.h"
#include "tools/QMCommandRunner.h"

QMMRSQuery::QMMRSQuery(const QString &queryString, std::shared_ptr<QMDatabase> database)
    : QMQuery(std::move(database)), m_queryString(queryString)
{
}

bool QMMRSQuery::configureCommandRunner(QMCommandRunner &runner)
{
    // A run that broke off inside a hit may have left one behind, and it must not receive values
    // of this run.
    m_currentHit.reset();
    if (!configureClient(runner, QMDatabaseOperationQuery, {m_queryString}))
        return false;
    runner.setStdinWriteMode(QMCommandRunnerStdinNull);
    return true;
}

// Strips line ends from both ends of the text and keeps those inside; spaces stay. A text of
// nothing but line ends comes out empty, as from meets to.
QString QMMRSQuery::improveErrorString(const QString &text) const
{
    qsizetype from = 0, to = text.size();
    const auto lineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    while (from < to && lineEnd(text.at(from)))
        ++from;
    while (to > from && lineEnd(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

void QMMRSQuery::markupReaderEnteringContext(QMSpartanMarkupReader *reader, const QString &name)
{
    Q_UNUSED(reader);
    if (name == QLatin1String("hit"))
        m_currentHit = std::make_shared<QMMRSHit>(QString(), database());
}

void QMMRSQuery::markupReaderGotValueForKey(QMSpartanMarkupReader *reader, const QString &value,
                                            const QString &key)
{
    const QString context = reader->currentContext();
    if (context == QLatin1String("hitcount")) {
        takeHitCountValue(value, key);
    } else if (context == QLatin1String("hit") && m_currentHit) {
        // The values may come in any order, and other keys are passed over. A score outside the
        // range of qint32 is held at the nearest limit: 3000000000 becomes 2147483647 instead of
        // wrapping to a negative number.
        if (key == QLatin1String("identifier"))
            m_currentHit->setIdentifier(value);
        else if (key == QLatin1String("description"))
            m_currentHit->setDescription(value);
        else if (key == QLatin1String("score"))
            m_currentHit->setQueryRelevance(
                qint32(std::clamp<qint64>(leadingInteger(value), std::numeric_limits<qint32>::min(),
                                          std::numeric_limits<qint32>::max())));
        else if (key == QLatin1String("database"))
            m_currentHit->setDatabaseIdentifierOverride(value);
    }
}

void QMMRSQuery::markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name)
{
    Q_UNUSED(reader);
    if (name == QLatin1String("hitcount")) {
        noteHitCount();
    } else if (name == QLatin1String("hit") && m_currentHit) {
        appendHit(std::move(m_currentHit));
        // Leaves the pointer empty whatever appendHit() did with its argument, so a later value
        // cannot change a hit already delivered.
        m_currentHit.reset();
    }
    notifyResultsUpdated();
}

QString QMMRSQuery::statusString() const
{
    return statusText(state(), hasHitCount(), quint32(hits().size()), totalHitCount(),
                      m_queryString, database() ? database()->displayName() : QString());
}

QString QMMRSQuery::statusText(State state, bool hasHitCount, quint32 n, quint32 t,
                               const QString &query, const QString &database)
{
    // A total of 0 is treated like no total, so an unfinished run never reads "0 of 0 matches".
    const bool counted = hasHitCount && t != 0;
    const auto partial = [&](const QString &suffix) {
        // All values go in with one arg() call, so a "%1" typed into the query is shown as typed
        // and not filled by a later value.
        return QStringLiteral("%1 of %2 matches for \"%3\" in %4%5.")
            .arg(QString::number(n), QString::number(t), query, database, suffix);
    };
    const auto plain = [&](const QString &format) { return format.arg(query, database); };
    switch (state) {
    case State::New:
        return {};
    case State::Running:
        return counted ? partial(QString()) : plain(QStringLiteral("Searching for \"%1\" in %2."));
    case State::Aborted:
        return counted ? partial(QStringLiteral(" (aborted)"))
                       : plain(QStringLiteral("Matches for \"%1\" in %2 (aborted)."));
    case State::Failed:
        return counted ? partial(QStringLiteral(" (failed)"))
                       : plain(QStringLiteral("Searching for \"%1\" in %2 failed."));
    case State::Succeeded:
        break;
    }
    // Only a run that succeeded gets here. Counts of 1 and 1 give "One match", 7 and 7 give "7
    // matches", and 7 and 20 give "7 of 20 matches".
    if (t == 0)
        return plain(QStringLiteral("No matches for \"%1\" in %2."));
    if (n == t && t == 1)
        return plain(QStringLiteral("One match for \"%1\" in %2."));
    if (n == t)
        return QStringLiteral("%1 matches for \"%2\" in %3.")
            .arg(QString::number(t), query, database);
    return partial(QString());
}
