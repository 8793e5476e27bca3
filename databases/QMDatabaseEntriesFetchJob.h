#pragma once

#include "tools/QMAggregateJob.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

class QMDatabaseEntry;
class QMDatabaseEntryFetchJob;

// Fetches many entries, one entry fetch job per entry in the entries' order.
class QMDatabaseEntriesFetchJob : public QMAggregateJob
{
public:
    using Entries = QList<std::shared_ptr<QMDatabaseEntry>>;
    using FetchJobs = QList<std::shared_ptr<QMDatabaseEntryFetchJob>>;

    static std::shared_ptr<QMDatabaseEntriesFetchJob>
    jobWithDatabaseEntries(const Entries &entries);
    // None when any of the jobs is not an entry fetch job.
    static std::shared_ptr<QMDatabaseEntriesFetchJob> withJobs(const JobList &jobs);
    explicit QMDatabaseEntriesFetchJob(const FetchJobs &jobs);

    FetchJobs fetchJobs() const { return m_fetchJobs; }
    Entries databaseEntries() const;
    // The data of the subjob of that very entry; none for another entry or before success.
    std::optional<QByteArray> fetchedDataForEntry(const QMDatabaseEntry *entry) const;

    // "Fetching N database entries."
    QString jobDescription() const override;
    // "Fetching ID from DATABASE. N entries fetched." while a subjob runs (the first running
    // one), else "N entries fetched.".
    QString statusDescription() const override;

private:
    static JobList jobList(const FetchJobs &jobs);

    FetchJobs m_fetchJobs;
};
