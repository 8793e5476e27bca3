#pragma once

#include "platform/Error.h"
#include "tools/QMCommandRunnerDelegate.h"
#include "tools/QMJob.h"

#include <QByteArray>

#include <memory>
#include <optional>

class QMCommandRunner;
class QMDatabaseEntry;

// Fetches one entry through the client script's "fetch" method of the entry's database: the
// script's standard output becomes the fetched data. A run that prints nothing fetched
// nothing, whatever its exit status, and fails like a failed run, with the script's
// standard error as the reason. Stoppable and retryable, not pausable. Main thread only.
class QMDatabaseEntryFetchJob : public QMJob, public QMCommandRunnerDelegate
{
public:
    static std::shared_ptr<QMDatabaseEntryFetchJob>
    jobWithEntry(std::shared_ptr<QMDatabaseEntry> entry);
    explicit QMDatabaseEntryFetchJob(std::shared_ptr<QMDatabaseEntry> entry);
    // Detaches and stops the script: nobody is left to take its output.
    ~QMDatabaseEntryFetchJob() override;

    const std::shared_ptr<QMDatabaseEntry> &databaseEntry() const { return m_entry; }
    // None until a run succeeded.
    const std::optional<QByteArray> &fetchedData() const { return m_data; }
    void setFetchedData(const std::optional<QByteArray> &data) { m_data = data; }
    // Why the last run failed; none otherwise.
    const std::optional<platform::Error> &fetchError() const { return m_error; }

    void start() override;
    void stop() override;

    // "Fetching database entry".
    QString jobDescription() const override;
    // "Fetching entry ID from DATABASE."
    QString statusDescription() const override;
    bool supportsStop() const override { return true; }
    bool supportsPause() const override { return false; }
    bool supportsRetry() const override { return true; }

    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

private:
    void failWithDescription(const QString &description);
    void dropCommandRunner();

    std::shared_ptr<QMDatabaseEntry> m_entry;
    std::optional<QByteArray> m_data;
    std::optional<platform::Error> m_error;
    std::shared_ptr<QMCommandRunner> m_commandRunner;
};
