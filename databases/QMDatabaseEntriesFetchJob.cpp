/*
 * Runs a batch of entry fetches as one aggregate job and answers questions about the entries
 * behind it. The base class runs the subjobs through its general job list, while a second list
 * keeps the same shared objects under their concrete type, so entries and data can be read without
 * casts. Both lists are filled from one source at construction and keep the same order.
 */
#include "databases/QMDatabaseEntriesFetchJob.h"

#include "databases/QMDatabase.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseEntryFetchJob.h"

std::shared_ptr<QMDatabaseEntriesFetchJob>
QMDatabaseEntriesFetchJob::jobWithDatabaseEntries(const Entries &entries)
{
    FetchJobs jobs;
    for (const auto &entry : entries)
        jobs.append(QMDatabaseEntryFetchJob::jobWithEntry(entry));
    return std::make_shared<QMDatabaseEntriesFetchJob>(jobs);
}

std::shared_ptr<QMDatabaseEntriesFetchJob> QMDatabaseEntriesFetchJob::withJobs(const JobList &jobs)
{
    FetchJobs fetchJobs;
    for (const auto &job : jobs) {
        auto fetchJob = std::dynamic_pointer_cast<QMDatabaseEntryFetchJob>(job);
        // One job of another type rejects the whole list, because a partial batch would silently
        // drop work.
        if (!fetchJob)
            return nullptr;
        fetchJobs.append(std::move(fetchJob));
    }
    return std::make_shared<QMDatabaseEntriesFetchJob>(fetchJobs);
}

QMDatabaseEntriesFetchJob::QMDatabaseEntriesFetchJob(const FetchJobs &jobs)
    : QMAggregateJob(jobList(jobs)), m_fetchJobs(jobs)
{
}

QMAggregateJob::JobList QMDatabaseEntriesFetchJob::jobList(const FetchJobs &jobs)
{
    return JobList(jobs.cbegin(), jobs.cend());
}

QMDatabaseEntriesFetchJob::Entries QMDatabaseEntriesFetchJob::databaseEntries() const
{
    Entries entries;
    for (const auto &job : m_fetchJobs)
        entries.append(job->databaseEntry());
    return entries;
}

std::optional<QByteArray>
QMDatabaseEntriesFetchJob::fetchedDataForEntry(const QMDatabaseEntry *entry) const
{
    // Entries are matched by address, not by identifier: a different object with the same
    // identifier finds nothing. If one entry object was listed twice, the first subjob answers.
    for (const auto &job : m_fetchJobs)
        if (job->databaseEntry().get() == entry)
            return job->fetchedData();
    return std::nullopt;
}

QString QMDatabaseEntriesFetchJob::jobDescription() const
{
    return QStringLiteral("Fetching %1 database entries.").arg(m_fetchJobs.size());
}

QString QMDatabaseEntriesFetchJob::statusDescription() const
{
    const qsizetype fetched = completedJobIndexes().count();
    for (const auto &job : m_fetchJobs) {
        if (!job->isRunning())
            continue;
        // Entry and database may both be missing; the text then has empty names in their places.
        const auto &entry = job->databaseEntry();
        const QString database =
            entry && entry->database() ? entry->database()->displayName() : QString();
        return QStringLiteral("Fetching %1 from %2. %3 entries fetched.")
            .arg(entry ? entry->identifier().toUpper() : QString(), database)
            .arg(fetched);
    }
    // Reached when no subjob is running, such as before the start or after the end.
    return QStringLiteral("%1 entries fetched.").arg(fetched);
}
