/*
 * Turns a package's folders and settings into a list of indexing subjobs, passes it to the
 * aggregate base at construction and afterwards only reports on it. Starting and sequencing the
 * subjobs is left to the base class. Progress texts come from the active subjob with the lowest
 * index, whose dynamic type selects the phase, and the error text from the first failed index
 * command in list order.
 */
#include "databases/QMNativeDatabaseIndexJob.h"

#include "app/QMAppController.h"
#include "databases/QMBLASTIndexJob.h"
#include "databases/QMMRSIndexJob.h"
#include "databases/QMNativeDatabase.h"
#include "model/QMFileFormat.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A free function, because the base constructor needs the finished list before the derived object
// exists. Both URLs must be local files: toLocalFile() gives an empty string for others.
QMAggregateJob::JobList indexSubjobs(const QUrl &rawDirectory, const QMFileFormat *format,
                                     const QUrl &dataDirectory, bool blastEnabled,
                                     bool blastProtein)
{
    const QString scripts = QMAppController::pathForResource(QStringLiteral("mrs"), QString());
    const QString name = QMNativeDatabase::defaultDataFileName();
    const QString raw = rawDirectory.toLocalFile();
    const QString data = dataDirectory.toLocalFile();
    QMAggregateJob::JobList jobs{QMMRSIndexJob::jobWithDataFileName(
        name, QMNativeDatabaseIndexJob::scriptNameForFormat(format, scripts), data, raw, scripts)};
    if (blastEnabled) {
        // The protein flag matters only inside this branch; without a BLAST index it is ignored.
        const QMMoleculeType type = blastProtein ? QMMoleculeType().proteinMoleculeType()
                                                 : QMMoleculeType().genomicDNAMoleculeType();
        // BLAST reads the folder of links itself, so with raw folder "/p/raw" and name "database"
        // it gets "/p/raw/database", whereas the MRS job gets "/p/raw" and the name separately.
        jobs.append(QMBLASTIndexJob::jobWithDatabaseTitle(QStringLiteral("blast"), name, data,
                                                          QDir(raw).filePath(name), format, type));
    }
    return jobs;
}

} // namespace

std::shared_ptr<QMNativeDatabaseIndexJob> QMNativeDatabaseIndexJob::jobWithRawDirectory(
    const QUrl &rawDirectory, const QMFileFormat *rawFileFormat, const QUrl &dataDirectory,
    bool blastEnabled, bool blastProtein)
{
    return std::make_shared<QMNativeDatabaseIndexJob>(rawDirectory, rawFileFormat, dataDirectory,
                                                      blastEnabled, blastProtein);
}

QMNativeDatabaseIndexJob::QMNativeDatabaseIndexJob(const QUrl &rawDirectory,
                                                   const QMFileFormat *rawFileFormat,
                                                   const QUrl &dataDirectory, bool blastEnabled,
                                                   bool blastProtein)
    : QMAggregateJob(
          indexSubjobs(rawDirectory, rawFileFormat, dataDirectory, blastEnabled, blastProtein))
{
}

QString QMNativeDatabaseIndexJob::availableScriptName(const QMFileFormat *format,
                                                      const QString &scriptDirectory)
{
    if (!format || scriptDirectory.isEmpty())
        return {};
    // The format's own order decides: for names "a" and "b" with only "b.pm" present the result is
    // "b". A directory with a matching name does not count.
    for (const QString &name : format->mrsScriptNames())
        if (QFileInfo(QDir(scriptDirectory).filePath(name + QStringLiteral(".pm"))).isFile())
            return name;
    return {};
}

QString QMNativeDatabaseIndexJob::scriptNameForFormat(const QMFileFormat *format,
                                                      const QString &scriptDirectory)
{
    const QString available = availableScriptName(format, scriptDirectory);
    // Null means that no script was found. A null format has no identifier to fall back on, so its
    // result stays null. The fallback name has no script file behind it; to learn whether one
    // exists, use availableScriptName().
    if (!available.isNull() || !format)
        return available;
    return format->identifier();
}

QString QMNativeDatabaseIndexJob::jobDescription() const
{
    return QStringLiteral("Indexing database.");
}

QMJob *QMNativeDatabaseIndexJob::currentSubjob() const
{
    // The empty set has no first index to look up, so it must be ruled out first. The returned
    // pointer is borrowed from the job list.
    if (activeJobIndexes().isEmpty())
        return nullptr;
    return jobs().at(activeJobIndexes().firstIndex()).get();
}

QString QMNativeDatabaseIndexJob::statusDescription() const
{
    QMJob *job = currentSubjob();
    // A dynamic_cast of a null pointer gives null, so having no active subjob falls through to the
    // empty text.
    if (dynamic_cast<QMMRSIndexJob *>(job))
        return QStringLiteral("Creating MRS databank.");
    if (dynamic_cast<QMBLASTIndexJob *>(job))
        return QStringLiteral("Creating BLAST databank.");
    return QStringLiteral("");
}

QString QMNativeDatabaseIndexJob::errorText() const
{
    for (const auto &job : jobs())
        if (job->isFailure())
            if (auto *indexJob = dynamic_cast<const QMIndexCommandJob *>(job.get()))
                return indexJob->errorText();
    return {};
}

QVariant QMNativeDatabaseIndexJob::valueForKey(const QString &key) const
{
    if (key == QMNativeDatabaseIndexJobSubjobStatusKey) {
        QMJob *job = currentSubjob();
        return job ? job->statusDescription() : QString();
    }
    return QMAggregateJob::valueForKey(key);
}
