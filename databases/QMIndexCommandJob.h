#pragma once

#include "tools/QMCommandRunnerDelegate.h"
#include "tools/QMJob.h"

#include <QString>

#include <memory>

class QMCommandRunner;

// The shape the index jobs share: one program run by a command runner of the job's own,
// started by start() and ended by its exit status (0 succeeds, anything else fails).
// A program that cannot be started fails the job at once, and stop() ends the program
// together with the programs it started. Stoppable and retryable, never paused.
class QMIndexCommandJob : public QMJob, public QMCommandRunnerDelegate
{
public:
    QMIndexCommandJob();
    // Stops the program: nobody is left to hear its end.
    ~QMIndexCommandJob() override;

    void start() override;
    void stop() override;
    bool supportsStop() const override { return true; }
    bool supportsPause() const override { return false; }
    bool supportsRetry() const override { return true; }

    // The standard error of the last run, or why it could not start; empty while none.
    QString errorText() const;

    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

    // The job's own runner; replaced by a retry that comes before the stopped program ended.
    const std::shared_ptr<QMCommandRunner> &commandRunner() const { return m_commandRunner; }

protected:
    // Prepares the program, its arguments and its environment for one run.
    virtual void configureCommandRunner(QMCommandRunner &runner) = 0;
    // Before each run; nothing in the base.
    virtual void prepareRun() {}

private:
    void replaceCommandRunner();

    std::shared_ptr<QMCommandRunner> m_commandRunner;
};
