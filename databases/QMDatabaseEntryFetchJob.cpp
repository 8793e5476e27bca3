/*
 * Runs the database client script for one entry and turns the way it ended into the job's result.
 * start() clears the last result, asks the entry's database for its fetch link and launches a new
 * runner with this job as delegate. The runner's end comes back through
 * commandRunnerCommandEndedWithCode(), which succeeds or fails the job. m_commandRunner is the one
 * run whose end still counts; start(), stop() and the destructor abandon a run through
 * dropCommandRunner().
 */
#include "databases/QMDatabaseEntryFetchJob.h"

#include "databases/QMDatabase.h"
#include "databases/QMDatabaseClient.h"
#include "databases/QMDatabaseEntry.h"
#include "tools/QMCommandRunner.h"

#include <QRegularExpression>

namespace {

// The script's "ERROR: text" lines without their prefix; the whole text when it has none.
QString errorDescription(const QByteArray &standardError)
{
    // Multiline lets ^ match at every line: "ERROR: no entry" followed by "WARNING: slow" becomes
    // "no entry" and "slow", where otherwise only the first line would lose its prefix.
    static const QRegularExpression prefix(QStringLiteral("^(ERROR|WARNING)[: ]+"),
                                           QRegularExpression::MultilineOption);
    return QString::fromUtf8(standardError).remove(prefix).trimmed();
}

} // namespace

std::shared_ptr<QMDatabaseEntryFetchJob>
QMDatabaseEntryFetchJob::jobWithEntry(std::shared_ptr<QMDatabaseEntry> entry)
{
    return std::make_shared<QMDatabaseEntryFetchJob>(std::move(entry));
}

QMDatabaseEntryFetchJob::QMDatabaseEntryFetchJob(std::shared_ptr<QMDatabaseEntry> entry)
    : m_entry(std::move(entry))
{
}

QMDatabaseEntryFetchJob::~QMDatabaseEntryFetchJob()
{
    dropCommandRunner();
}

void QMDatabaseEntryFetchJob::dropCommandRunner()
{
    if (!m_commandRunner)
        return;
    // Detached first, so that an end reported because of the stop cannot reach this job.
    m_commandRunner->setDelegate(nullptr);
    m_commandRunner->stop();
    m_commandRunner.reset();
}

void QMDatabaseEntryFetchJob::start()
{
    if (!canStart())
        return;
    // Holds the job until the method returns, should its last owner let go when it learns of a
    // failure.
    const auto self = keepAlive();
    m_data.reset();
    m_error.reset();
    // Comes before the first check that can fail, so that a failure below ends a run that has
    // begun.
    QMJob::start();
    const std::shared_ptr<QMDatabase> database = m_entry ? m_entry->database() : nullptr;
    std::optional<QMDatabaseLink> link =
        database ? database->linkForOperation(QMDatabaseOperationFetch) : std::nullopt;
    // A missing entry or database ends here too, which is why m_entry is used unchecked below.
    if (!link) {
        failWithDescription(QStringLiteral("The database does not offer its entries."));
        return;
    }
    // A copy: the database's own link keeps its identifier for the next entry.
    if (!m_entry->databaseIdentifierOverride().isEmpty())
        link->setIdentifier(m_entry->databaseIdentifierOverride());
    // A new runner for every run: a stopped run may still be ending.
    dropCommandRunner();
    m_commandRunner = QMCommandRunner::create();
    m_commandRunner->setDelegate(this);
    QMDatabaseClient::configure(*m_commandRunner,
                                {link->actionString(), link->identifier(), m_entry->identifier()});
    m_commandRunner->setStdinWriteMode(QMCommandRunnerStdinNull);
    m_commandRunner->setStdoutReadMode(QMCommandRunnerReadDelegateAndCollect);
    m_commandRunner->setStderrReadMode(QMCommandRunnerReadDelegateAndCollect);
    if (!m_commandRunner->launch())
        failWithDescription(QStringLiteral("The database client \"%1\" could not be started.")
                                .arg(m_commandRunner->commandPath()));
}

void QMDatabaseEntryFetchJob::stop()
{
    if (!canStop())
        return;
    const auto self = keepAlive();
    dropCommandRunner();
    QMJob::stop();
}

QString QMDatabaseEntryFetchJob::jobDescription() const
{
    return QStringLiteral("Fetching database entry");
}

QString QMDatabaseEntryFetchJob::statusDescription() const
{
    const QString database =
        m_entry && m_entry->database() ? m_entry->database()->displayName() : QString();
    return QStringLiteral("Fetching entry %1 from %2.")
        .arg(m_entry ? m_entry->identifier() : QString(), database);
}

void QMDatabaseEntryFetchJob::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    // The end of a replaced run must not finish the current one.
    if (runner != m_commandRunner.get() || !isRunning())
        return;
    const auto self = keepAlive();
    // Output and errors are read before the reset below, which may destroy the runner.
    QByteArray output = runner->outputData().value_or(QByteArray());
    const QString error = errorDescription(runner->errorData().value_or(QByteArray()));
    m_commandRunner.reset();
    if (code == 0 && !output.isEmpty()) {
        m_data = std::move(output);
        succeed();
        return;
    }
    // Output that came with a status other than 0 is dropped. The script's own words go first:
    // status 2 with "ERROR: no entry" gives "no entry", and with empty standard error "ended with
    // status 2".
    if (!error.isEmpty())
        failWithDescription(error);
    else if (code == 0)
        failWithDescription(QStringLiteral("The database gave no data for the entry %1.")
                                .arg(m_entry->identifier()));
    else
        failWithDescription(QStringLiteral("The database client ended with status %1.").arg(code));
}

void QMDatabaseEntryFetchJob::failWithDescription(const QString &description)
{
    m_data.reset();
    m_error = platform::Error::tarmeloError(description);
    fail();
}
