/*
 * Prepares the run of the indexing script: the constructor stores the settings, and
 * configureCommandRunner() turns them into a command path, a working directory and an argument
 * list. The inputs are read from the folder at that moment, not when the job is made.
 */
#include "databases/QMBLASTIndexJob.h"

#include "app/QMAppController.h"
#include "model/QMFileFormat.h"
#include "tools/QMCommandRunner.h"

#include <QDir>

std::shared_ptr<QMBLASTIndexJob>
QMBLASTIndexJob::jobWithDatabaseTitle(const QString &title, const QString &dataFileNameBase,
                                      const QString &outputDirectory, const QString &inputDirectory,
                                      const QMFileFormat *inputFileFormat,
                                      const QMMoleculeType &moleculeType)
{
    return std::make_shared<QMBLASTIndexJob>(title, dataFileNameBase, outputDirectory,
                                             inputDirectory, inputFileFormat, moleculeType);
}

// The format is kept as a plain pointer that the job does not own, so it must outlive the job;
// null is allowed.
QMBLASTIndexJob::QMBLASTIndexJob(const QString &title, const QString &dataFileNameBase,
                                 const QString &outputDirectory, const QString &inputDirectory,
                                 const QMFileFormat *inputFileFormat,
                                 const QMMoleculeType &moleculeType)
    : m_title(title), m_dataFileNameBase(dataFileNameBase), m_outputDirectory(outputDirectory),
      m_inputDirectory(inputDirectory), m_inputFileFormat(inputFileFormat),
      m_moleculeType(moleculeType)
{
}

QString QMBLASTIndexJob::jobDescription() const
{
    return QStringLiteral("Creating BLAST index");
}

QString QMBLASTIndexJob::statusDescription() const
{
    return QStringLiteral("Formatting the sequences for BLAST searches.");
}

void QMBLASTIndexJob::configureCommandRunner(QMCommandRunner &runner)
{
    runner.setCommandPath(
        QMAppController::pathForResource(QStringLiteral("blast_create"), QStringLiteral("rb")));
    runner.setWorkingDirectory(m_inputDirectory);
    // entryList() gives bare names without a path, so they resolve only because the working
    // directory is the input folder.
    const QStringList files =
        QDir(m_inputDirectory)
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Unsorted);
    // The script takes its arguments by position: title, output path, format, molecule letter,
    // then the files. An unknown format is therefore passed as an empty string, not left out, or
    // the later arguments would move up.
    runner.setArguments(
        QStringList{m_title, QDir(m_outputDirectory).filePath(m_dataFileNameBase),
                    m_inputFileFormat ? m_inputFileFormat->EMBOSSID() : QString(),
                    m_moleculeType.isProtein() ? QStringLiteral("p") : QStringLiteral("n")} +
        files);
}
