#pragma once

#include "databases/QMIndexCommandJob.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Builds the MRS full-text databank of a package with the tools package's "mrs.pl": its
// data folder receives the databank, its raw folder holds the folder of links to the raw
// files. The progress lines of the program become the status texts.
class QMMRSIndexJob : public QMIndexCommandJob
{
public:
    static std::shared_ptr<QMMRSIndexJob> jobWithDataFileName(const QString &dataFileName,
                                                              const QString &scriptName,
                                                              const QString &outputDirectory,
                                                              const QString &inputDirectory,
                                                              const QString &scriptDirectory);
    // "/" is appended to the input folder.
    QMMRSIndexJob(const QString &dataFileName, const QString &scriptName,
                  const QString &outputDirectory, const QString &inputDirectory,
                  const QString &scriptDirectory);

    QString dataFileName() const { return m_dataFileName; }
    QString scriptName() const { return m_scriptName; }
    QString outputDirectory() const { return m_outputDirectory; }
    QString inputDirectory() const { return m_inputDirectory; }
    QString scriptDirectory() const { return m_scriptDirectory; }

    // "Creating MSR index".
    QString jobDescription() const override;
    // The last progress text; "Initiating..." before the first.
    QString statusDescription() const override;
    // Observers re-read it on the job's status update.
    void setStatusDescription(const QString &status);

    // Handles every complete line once; an unfinished one waits for the next piece.
    void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data) override;

protected:
    void configureCommandRunner(QMCommandRunner &runner) override;
    void prepareRun() override { m_remainingOutputData.clear(); }

private:
    void takeOutputLine(const QString &line);

    QString m_dataFileName;
    QString m_scriptName;
    QString m_outputDirectory;
    QString m_inputDirectory;
    QString m_scriptDirectory;
    QString m_status;
    QByteArray m_remainingOutputData;
};
