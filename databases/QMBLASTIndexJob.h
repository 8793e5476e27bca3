#pragma once

#include "databases/QMIndexCommandJob.h"
#include "model/QMMoleculeType.h"

#include <QString>

#include <memory>

class QMFileFormat;

// Builds the BLAST index of a package with the application's script "blast_create", run in
// the folder of the links to the raw files; the index files go into the output folder under
// the base name.
class QMBLASTIndexJob : public QMIndexCommandJob
{
public:
    static std::shared_ptr<QMBLASTIndexJob>
    jobWithDatabaseTitle(const QString &title, const QString &dataFileNameBase,
                         const QString &outputDirectory, const QString &inputDirectory,
                         const QMFileFormat *inputFileFormat, const QMMoleculeType &moleculeType);
    QMBLASTIndexJob(const QString &title, const QString &dataFileNameBase,
                    const QString &outputDirectory, const QString &inputDirectory,
                    const QMFileFormat *inputFileFormat, const QMMoleculeType &moleculeType);

    QString databaseTitle() const { return m_title; }
    QString dataFileNameBase() const { return m_dataFileNameBase; }
    QString outputDirectory() const { return m_outputDirectory; }
    QString inputDirectory() const { return m_inputDirectory; }
    const QMFileFormat *inputFileFormat() const { return m_inputFileFormat; }
    const QMMoleculeType &moleculeType() const { return m_moleculeType; }

    // "Creating BLAST index".
    QString jobDescription() const override;
    // "Formatting the sequences for BLAST searches."
    QString statusDescription() const override;

    // The script's output says nothing the user needs; it is read and dropped.
    void commandRunnerGotOutputData(QMCommandRunner *, const QByteArray &) override {}

protected:
    void configureCommandRunner(QMCommandRunner &runner) override;

private:
    QString m_title;
    QString m_dataFileNameBase;
    QString m_outputDirectory;
    QString m_inputDirectory;
    const QMFileFormat *m_inputFileFormat;
    QMMoleculeType m_moleculeType;
};
