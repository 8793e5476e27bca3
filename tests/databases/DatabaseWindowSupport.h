/*
 * Opens a database document with its window and follows the index jobs that saving it starts. A
 * test makes a DatabaseWindow, edits through its controller or editor and saves; an
 * IndexJobWatcher must exist before that save, since it gathers starts, status texts and ends from
 * the shared notification center as they are posted. Once the jobs have ended, queryPackage and
 * blastPackage search the package by its path and return the identifiers found.
 * forgetPackagesUnder takes a test's packages out of the shared registry and belongs before their
 * folder is removed.
 */
#pragma once

// Database documents with their windows, as a user opens them, and the jobs their saves start.
#include "PackageFixture.h"
#include "databases/QMDatabaseDocument.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseWindowController.h"
#include "databases/QMMRSIndexJob.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMMRSQuery.h"
#include "databases/QMNativeDatabaseEditor.h"
#include "databases/QMNativeDatabaseIndexJob.h"
#include "model/QMSequence.h"
#include "platform/DocumentController.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "support/WaitFor.h"
#include "tools/QMCommandRunner.h"

inline const QString EmblTestFolder = QStringLiteral("/usr/share/EMBOSS/test/embl/");
inline const QString DatabaseType = QStringLiteral("Orlendo Database");

// The registry forgets the packages a test made while they still exist, so that later saves do
// not search for them.
inline void forgetPackagesUnder(const QString &folder)
{
    QMDatabaseManager *manager = QMDatabaseManager::sharedInstance();
    if (!manager)
        return;
    // The loop runs over a list of its own, because each removal changes the manager's. The slash
    // after the folder keeps neighbours out: for "/tmp/a", the package "/tmp/a/x.tdb" matches and
    // "/tmp/ab/x.tdb" does not.
    for (const auto &database : QMDatabaseManager::NativeDatabases(manager->nativeDatabases()))
        if (database->packagePath().startsWith(folder + "/"))
            manager->removeNativeDatabase(database);
}

// A database document listed by the document controller, with its loaded window.
struct DatabaseWindow
{
    explicit DatabaseWindow(
        std::shared_ptr<QMDatabaseDocument> opened = std::make_shared<QMDatabaseDocument>())
        : document(std::move(opened))
    {
        // The document is listed before its window controllers are made, and only then can the
        // main one be looked up. The window() call is there for its effect, loading the window, so
        // that the controls exist when a test reaches for them.
        platform::DocumentController::sharedDocumentController().addDocument(document);
        document->makeWindowControllers();
        controller = dynamic_cast<QMDatabaseWindowController *>(document->mainWindowController());
        if (controller)
            controller->window();
    }
    ~DatabaseWindow() { document->close(); }

    QMNativeDatabaseEditor &editor() const { return *document->editor(); }
    QString undoName() const { return controller->undoManager()->undoActionName(); }
    bool save(const QString &path, platform::Error *error = nullptr) const
    {
        platform::Error failure;
        return document->saveToURL(QUrl::fromLocalFile(path), DatabaseType,
                                   platform::Document::SaveOperation, error ? error : &failure);
    }

    std::shared_ptr<QMDatabaseDocument> document;
    QMDatabaseWindowController *controller = nullptr;
};

// Follows the index jobs that saves start: the MRS progress texts in order, and each index
// job's end.
class IndexJobWatcher
{
public:
    IndexJobWatcher()
    {
        auto &center = platform::NotificationCenter::defaultCenter();
        // No sender is named, so jobs of other kinds are heard too; the casts pick out the wanted
        // ones. The object is taken as a QMJob unchecked, so these notifications must be posted
        // with one.
        m_tokens.push_back(center.addObserver(
            this, QMJobDidStartNotification, nullptr, [this](const platform::Notification &n) {
                if (auto *job = indexJob(n))
                    started.append(const_cast<QMNativeDatabaseIndexJob *>(job));
            }));
        m_tokens.push_back(center.addObserver(
            this, QMJobStatusUpdateNotification, nullptr, [this](const platform::Notification &n) {
                const auto *mrs =
                    dynamic_cast<const QMMRSIndexJob *>(static_cast<const QMJob *>(n.object));
                // Only repeats in a row are dropped: A, A, B, A is kept as A, B, A.
                if (mrs && (statuses.isEmpty() || statuses.last() != mrs->statusDescription()))
                    statuses.append(mrs->statusDescription());
            }));
        m_tokens.push_back(center.addObserver(this, QMJobDidEndNotification, nullptr,
                                              [this](const platform::Notification &n) {
                                                  if (auto *job = indexJob(n))
                                                      endStates.append(job->state());
                                              }));
    }

    // Counts the ends since the watcher was made, so after a second save the number to wait for is
    // 2, not 1.
    bool waitForEnds(qsizetype count) const
    {
        return waitFor([&] { return endStates.size() >= count; });
    }

    QList<QMNativeDatabaseIndexJob *> started;
    QStringList statuses;
    QList<int> endStates;

private:
    static const QMNativeDatabaseIndexJob *indexJob(const platform::Notification &n)
    {
        return dynamic_cast<const QMNativeDatabaseIndexJob *>(static_cast<const QMJob *>(n.object));
    }

    std::vector<platform::ObserverToken> m_tokens;
};

// The identifiers of the hits of a text query of the package.
inline QStringList queryPackage(const QString &package, const QString &text)
{
    // The package has to exist: withPath gives nothing for a missing path, and the result is
    // dereferenced at once.
    auto database = QMNativeDatabase::databaseWithPackage(*platform::FileAlias::withPath(package));
    QMMRSQuery query(text, database);
    query.start();
    waitFor([&] { return !query.isRunning(); });
    QStringList identifiers;
    for (const auto &hit : query.hits())
        identifiers.append(hit->identifier());
    return identifiers;
}

// The identifiers of the hits of a BLAST search of the package with the entry of a flat file.
inline QStringList blastPackage(const QString &package, const QString &flatFile,
                                const QString &identifier)
{
    QFile file(flatFile);
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    // Cuts one entry out of the file, from its ID line through the "//" line that closes it; the 4
    // keeps that terminator. For "ID   A\n//\n" start is 0 and end is 6, so all 10 bytes are
    // taken. An entry not found gives an empty list, like a search without hits.
    const qsizetype start = text.indexOf("ID   " + identifier.toLatin1());
    const qsizetype end = text.indexOf("\n//\n", start);
    const QMSequencePtr entry =
        start < 0 || end < 0 ? nullptr
                             : QMSequence::withData(text.mid(start, end + 4 - start), "embl");
    if (!entry)
        return {};
    auto database = QMNativeDatabase::databaseWithPackage(*platform::FileAlias::withPath(package));
    // blastn compares nucleotides with nucleotides, so the package needs a nucleotide BLAST index.
    const auto query = database->homologyQueryWithSequence(entry, "blastn");
    query->start();
    waitFor([&] { return !query->isRunning(); });
    QStringList identifiers;
    for (const auto &hit : query->hits())
        identifiers.append(hit->identifier());
    return identifiers;
}
