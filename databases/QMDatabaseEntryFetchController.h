#pragma once

#include "app/QMJobController.h"
#include "platform/AnyObject.h"
#include "platform/QMRange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMDatabase;
class QMDatabaseEntriesFetchJob;
class QMDatabaseEntry;
class QMDatabaseEntryFetchJob;
class QMDocument;
class QMDatabaseManager;

// What is done with fetched entries.
enum QMDatabaseEntryFetchAction : int
{
    // Each entry in a document of its own, once every entry arrived.
    QMDatabaseEntryFetchOpenEach = 0,
    // All entries in one multi-sequence document, once every entry arrived.
    QMDatabaseEntryFetchOpenTogether = 1,
    // Each entry in its own file in the target folder, as soon as it arrived.
    QMDatabaseEntryFetchSaveEach = 2,
    // Every entry appended to the target file, as soon as it arrived.
    QMDatabaseEntryFetchSaveTogether = 3,
};

// Fetches one entry or many (two at a time) under the job status sheet and carries out an
// action on what arrived. Entries open as structure, chromatogram or sequence documents by
// their database's entry format; what no reader takes opens as text in the desktop's
// editor. Saved files are named after the entries' identifiers made safe as file names, and
// no existing file is overwritten: the target is refused when one is in the way, and a name
// taken meanwhile gets a number.
//
// The caller's idiom is that of every job controller: make it, set the parent window, ask
// for the target of a save (askForTarget), send start(), then releaseWhenDone() while the
// job runs.
class QMDatabaseEntryFetchController : public QMJobController
{
    friend class QMJobController;

public:
    // What opening needs from the libraries beside the databases; the application sets it at
    // start-up. Without a structure maker structures open as text; without the range shower
    // a BLAST hit's document opens unselected.
    struct DocumentSupport
    {
        // A molecule structure of the text, none when it holds none.
        std::function<platform::AnyObject(const QByteArray &data)> moleculeStructureWithData;
        // Selects the residues in the document's sequence view and centres them.
        std::function<void(QMDocument &document, QMRange range)> showRangeInDocument;
        // Hands text to the desktop's text editor; the name is a file name for it. The
        // default writes a temporary ".txt" file and opens it with the desktop.
        std::function<void(const QByteArray &data, const QString &name)> openText;
    };
    static void setDocumentSupport(const DocumentSupport &support);
    static const DocumentSupport &documentSupport();

    // The folder panel of the save-each action: answers the chosen folder, null for Cancel.
    // Tests install one that answers at once.
    using FolderChooser = std::function<QString(QWidget *window, const QString &message)>;
    static void setFolderChooser(FolderChooser chooser);

    // None unless the job is an entry fetch job or an entries fetch job.
    static std::shared_ptr<QMDatabaseEntryFetchController> withJob(std::shared_ptr<QMJob> job,
                                                                   int action);
    static std::shared_ptr<QMDatabaseEntryFetchController>
    withDatabaseEntry(std::shared_ptr<QMDatabaseEntry> entry, int action);
    // Two entries at a time.
    static std::shared_ptr<QMDatabaseEntryFetchController>
    withDatabaseEntries(const QList<std::shared_ptr<QMDatabaseEntry>> &entries, int action);

    // The application's Fetch command and the Databases window's Fetch buttons: the entry
    // named in the entry panel, fetched into a document of its own. The panel lists the
    // manager's databases (none: the shared registry) and starts on the initial database
    // unless the user fetched from another one last time.
    static void fetchEntryNamedByUser(QMDatabaseManager *manager = nullptr,
                                      std::shared_ptr<QMDatabase> initialDatabase = nullptr);

    // Opens the entry's data as its format says (see the class comment); the document, none
    // when it went to the text editor.
    static std::shared_ptr<QMDocument> openDocumentWithContentsOfData(const QByteArray &data,
                                                                      const QMDatabaseEntry &entry);
    // The extensions of the document type of the entry's format; "txt" alone without one.
    static QStringList fileExtensionsForEntry(const QMDatabaseEntry &entry);

    int action() const { return m_action; }
    // The file of the save-together action, the folder of the save-each action.
    QString targetPath() const { return m_targetPath; }
    void setTargetPath(const QString &path) { m_targetPath = path; }

    // For a job of several entries and a save action: asks for the file or folder (waiting
    // for the answer) and sets it as the target, or none when cancelled or refused.
    void askForTarget(QObject *sender = nullptr);
    // Nothing for a save without a target. Empties the target file of the save-together
    // action before the first run (a retry keeps what arrived).
    void start(QObject *sender = nullptr) override;

    void performActionForJobs(const QList<std::shared_ptr<QMDatabaseEntryFetchJob>> &jobs);

protected:
    bool initWithJob() override;
    void jobDone() override;
    // Beeps and shows why.
    void jobFailed() override;

private:
    QMDatabaseEntryFetchController(std::shared_ptr<QMJob> job, int action);

    QMDatabaseEntriesFetchJob *entriesJob() const;
    QMDatabaseEntryFetchJob *entryJob() const;
    void subjobDidEnd(const platform::Notification &notification);
    void subjobDone(const std::shared_ptr<QMDatabaseEntryFetchJob> &job);
    void askForTargetFile(const QList<std::shared_ptr<QMDatabaseEntry>> &entries);
    void askForTargetFolder(const QList<std::shared_ptr<QMDatabaseEntry>> &entries);
    void appendToTargetFile(const QList<std::shared_ptr<QMDatabaseEntryFetchJob>> &jobs);
    void saveInTargetFolder(const QList<std::shared_ptr<QMDatabaseEntryFetchJob>> &jobs);
    void openTogether(const QList<std::shared_ptr<QMDatabaseEntryFetchJob>> &jobs);
    static QString fileNameForEntry(const QMDatabaseEntry &entry);

    int m_action;
    QString m_targetPath;
    std::vector<platform::ObserverToken> m_subjobObservations;
};
