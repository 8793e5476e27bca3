#pragma once

#include "tools/QMAggregateJob.h"

#include <QString>
#include <QUrl>

#include <memory>

class QMFileFormat;

// The key of the running subjob's own status text, for status panels that show it below the
// aggregate's.
inline const QString QMNativeDatabaseIndexJobSubjobStatusKey =
    QStringLiteral("subjobStatusDescription");

// Indexes a saved native database package: the MRS databank first, then, when asked for, the
// BLAST index, one at a time; the first failure ends the whole job.
class QMNativeDatabaseIndexJob : public QMAggregateJob
{
public:
    static std::shared_ptr<QMNativeDatabaseIndexJob>
    jobWithRawDirectory(const QUrl &rawDirectory, const QMFileFormat *rawFileFormat,
                        const QUrl &dataDirectory, bool blastEnabled, bool blastProtein);
    QMNativeDatabaseIndexJob(const QUrl &rawDirectory, const QMFileFormat *rawFileFormat,
                             const QUrl &dataDirectory, bool blastEnabled, bool blastProtein);

    // The first of the format's MRS script names with a ".pm" file in the script folder; null
    // when none has one.
    static QString availableScriptName(const QMFileFormat *format, const QString &scriptDirectory);
    // The parser script for the format: the available one, else the format's identifier.
    static QString scriptNameForFormat(const QMFileFormat *format, const QString &scriptDirectory);

    // "Indexing database."
    QString jobDescription() const override;
    // The phase: "Creating MRS databank." or "Creating BLAST databank." while that subjob is
    // the lowest active one, else empty.
    QString statusDescription() const override;
    // The standard error of the subjob that failed; empty when none failed.
    QString errorText() const;

    // Adds QMNativeDatabaseIndexJobSubjobStatusKey: the lowest active subjob's status text.
    QVariant valueForKey(const QString &key) const override;

private:
    // The lowest active subjob; none while none is active.
    QMJob *currentSubjob() const;
};
