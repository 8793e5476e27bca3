/*
 * Fetches one entry or a batch and then saves or opens the results according to the action given
 * at creation. For the batch save actions, askForTarget must have stored a path before start,
 * which otherwise does nothing. Batch saves are written as each subjob succeeds, while opening
 * waits until the whole job is done; a single entry is handled entirely at the end. Opening tries
 * the richest document the format allows and falls back to plain text. The document hooks and the
 * folder chooser are process-wide and replaceable.
 */
#include "databases/QMDatabaseEntryFetchController.h"

#include "app/QMAppController.h"
#include "app/QMDocument.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMDatabaseEntriesFetchJob.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseEntryFetchJob.h"
#include "databases/QMDatabaseEntrySelector.h"
#include "model/QMFileFormat.h"
#include "model/QMSequenceArray.h"
#include "model/QMTrace.h"
#include "platform/AlertPresenter.h"
#include "platform/DocumentController.h"
#include "platform/SavePanel.h"
#include "tools/QMSequenceFile.h"
#include "tools/QMTemporaryFileManager.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSaveFile>
#include <QUrl>

namespace {

using FetchJobs = QList<std::shared_ptr<QMDatabaseEntryFetchJob>>;

void openTextWithDesktop(const QByteArray &data, const QString &name)
{
    // Each call gets its own temporary folder, so entries of the same name do not overwrite one
    // another.
    const QString folder = QMTemporaryFileManager::sharedInstance().createTemporaryDirectory();
    if (folder.isEmpty())
        return;
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
    QSaveFile file(path);
    // The desktop is asked to open the file only after every byte is written and committed, so it
    // never sees a partial text.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QMDatabaseEntryFetchController::DocumentSupport &support()
{
    // Structure and range hooks start empty and must be tested before use; openText starts with
    // the desktop version and is never left empty.
    static QMDatabaseEntryFetchController::DocumentSupport documentSupport{
        {}, {}, openTextWithDesktop};
    return documentSupport;
}

QString chooseFolderWithDialog(QWidget *window, const QString &message)
{
    QFileDialog dialog(window, QStringLiteral("Save"));
    // Qt's own dialog is required because the message label is added to its grid layout, which a
    // native dialog would not show.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Save To"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(new QLabel(message, &dialog), grid->rowCount(), 0, 1, grid->columnCount());
    // Cancelling gives a null path, which the caller treats as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QMDatabaseEntryFetchController::FolderChooser &folderChooser()
{
    static QMDatabaseEntryFetchController::FolderChooser chooser = chooseFolderWithDialog;
    return chooser;
}

void runAlert(const QString &message, const QString &information)
{
    platform::AlertPresenter::current().runModal(
        {message, information, {QStringLiteral("OK")}, platform::Alert::Warning});
}

// Whether a file can be made at the path; one made for the test goes again.
bool canCreateFile(const QString &path)
{
    QFile file(path);
    // NewOnly fails when the path is already taken, so an existing file is neither truncated here
    // nor deleted by the remove below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

// The name itself when it is free in the folder, else the name with the first free number.
QString freePathInFolder(const QString &folder, const QString &fileName)
{
    const QDir directory(folder);
    QString path = directory.filePath(fileName);
    const QFileInfo name(fileName);
    // Only the last suffix is split off: "a.b.txt" becomes "a.b" and ".txt", so a numbered name
    // keeps its extension.
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    // With "P1.txt" and "P1 2.txt" taken, the loop ends at "P1 3.txt". A dangling link does not
    // count as existing but does occupy the name, hence the second test.
    for (int number = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++number)
        path = directory.filePath(
            QStringLiteral("%1 %2%3").arg(name.completeBaseName()).arg(number).arg(suffix));
    return path;
}

} // namespace

void QMDatabaseEntryFetchController::setDocumentSupport(const DocumentSupport &documentSupport)
{
    support() = documentSupport;
    // openDocumentWithContentsOfData calls openText without a test, so an empty hook is replaced
    // by the default here.
    if (!support().openText)
        support().openText = openTextWithDesktop;
}

const QMDatabaseEntryFetchController::DocumentSupport &
QMDatabaseEntryFetchController::documentSupport()
{
    return support();
}

void QMDatabaseEntryFetchController::setFolderChooser(FolderChooser chooser)
{
    // An empty chooser restores the dialog, so askForTargetFolder has a function to call in either
    // case.
    folderChooser() = chooser ? std::move(chooser) : chooseFolderWithDialog;
}

std::shared_ptr<QMDatabaseEntryFetchController>
QMDatabaseEntryFetchController::withJob(std::shared_ptr<QMJob> job, int action)
{
    // Everything later relies on the job being one of these two types. A null job fails both casts
    // and is rejected as well.
    if (!std::dynamic_pointer_cast<QMDatabaseEntryFetchJob>(job) &&
        !std::dynamic_pointer_cast<QMDatabaseEntriesFetchJob>(job))
        return nullptr;
    return create<QMDatabaseEntryFetchController>(std::move(job), action);
}

std::shared_ptr<QMDatabaseEntryFetchController>
QMDatabaseEntryFetchController::withDatabaseEntry(std::shared_ptr<QMDatabaseEntry> entry,
                                                  int action)
{
    return withJob(QMDatabaseEntryFetchJob::jobWithEntry(std::move(entry)), action);
}

std::shared_ptr<QMDatabaseEntryFetchController> QMDatabaseEntryFetchController::withDatabaseEntries(
    const QList<std::shared_ptr<QMDatabaseEntry>> &entries, int action)
{
    const auto job = QMDatabaseEntriesFetchJob::jobWithDatabaseEntries(entries);
    // At most two entries are fetched at a time, however long the list is.
    job->setMaxSimultaneousJobs(2);
    return withJob(job, action);
}

void QMDatabaseEntryFetchController::fetchEntryNamedByUser(
    QMDatabaseManager *manager, std::shared_ptr<QMDatabase> initialDatabase)
{
    const std::shared_ptr<QMDatabaseEntry> entry =
        QMDatabaseEntrySelector::selectEntryWithInitialDatabaseSelection(std::move(initialDatabase),
                                                                         manager);
    if (!entry)
        return;
    const auto controller = withDatabaseEntry(entry, QMDatabaseEntryFetchOpenEach);
    if (!controller)
        return;
    controller->start();
    // No one else here holds the controller, so it is passed to releaseWhenDone while its job is
    // active; otherwise it ends with the local pointer.
    if (controller->job()->isActive())
        controller->releaseWhenDone();
}

QMDatabaseEntryFetchController::QMDatabaseEntryFetchController(std::shared_ptr<QMJob> job,
                                                               int action)
    : QMJobController(std::move(job)), m_action(action)
{
}

bool QMDatabaseEntryFetchController::initWithJob()
{
    if (!QMJobController::initWithJob())
        return false;
    const QMDatabaseEntriesFetchJob *entries = entriesJob();
    // A single job needs no subjob observers, since jobDone handles its result.
    if (!entries)
        return true;
    auto &center = platform::NotificationCenter::defaultCenter();
    // One observer per subjob lets batch saves write each entry as it arrives. The callbacks
    // capture this, so they must not outlive the controller.
    for (const auto &subjob : entries->fetchJobs())
        m_subjobObservations.push_back(
            center.addObserver(this, QMJobDidEndNotification, subjob.get(),
                               [this](const platform::Notification &n) { subjobDidEnd(n); }));
    return true;
}

QMDatabaseEntriesFetchJob *QMDatabaseEntryFetchController::entriesJob() const
{
    return dynamic_cast<QMDatabaseEntriesFetchJob *>(job().get());
}

QMDatabaseEntryFetchJob *QMDatabaseEntryFetchController::entryJob() const
{
    return dynamic_cast<QMDatabaseEntryFetchJob *>(job().get());
}

QStringList QMDatabaseEntryFetchController::fileExtensionsForEntry(const QMDatabaseEntry &entry)
{
    const QString type = QMFileFormat::documentTypeForFormat(entry.format());
    QStringList extensions;
    if (!type.isNull())
        extensions =
            platform::DocumentController::sharedDocumentController().fileExtensionsFromType(type);
    // The list returned is never empty, so callers may take its first element. An entry without a
    // document type, or with a type that has no extensions, gets "txt".
    return extensions.isEmpty() ? QStringList{QStringLiteral("txt")} : extensions;
}

QString QMDatabaseEntryFetchController::fileNameForEntry(const QMDatabaseEntry &entry)
{
    return entry.fileNameBase() + QLatin1Char('.') + fileExtensionsForEntry(entry).constFirst();
}

// Targets

void QMDatabaseEntryFetchController::askForTarget(QObject *)
{
    // The target questions take their entries from a batch, and askForTargetFile reads the first
    // one, so an empty batch must stop here.
    const QMDatabaseEntriesFetchJob *entries = entriesJob();
    if (!entries || entries->fetchJobs().isEmpty())
        return;
    if (m_action == QMDatabaseEntryFetchSaveTogether)
        askForTargetFile(entries->databaseEntries());
    else if (m_action == QMDatabaseEntryFetchSaveEach)
        askForTargetFolder(entries->databaseEntries());
}

void QMDatabaseEntryFetchController::askForTargetFile(
    const QList<std::shared_ptr<QMDatabaseEntry>> &entries)
{
    // Clearing first means that a cancelled or refused choice leaves no path, and start then does
    // nothing instead of reusing an older target.
    m_targetPath.clear();
    const QStringList extensions = fileExtensionsForEntry(*entries.constFirst());
    // One entry suggests its own name and several suggest "entries"; in both cases the extension
    // is the first entry's, as in "entries.txt".
    const QString name =
        entries.size() == 1 ? entries.constFirst()->fileNameBase() : QStringLiteral("entries");
    platform::SavePanel panel;
    panel.setNameFieldLabel(QStringLiteral("Save To"));
    panel.setNameFieldStringValue(name + QLatin1Char('.') + extensions.constFirst());
    // Other types stay allowed: the name is left as the user typed it.
    bool answered = false;
    bool accepted = false;
    QEventLoop loop;
    panel.beginSheet(parentWindow(), [&](bool ok) {
        answered = true;
        accepted = ok;
        loop.quit();
    });
    // The sheet may answer before beginSheet returns. Quitting a loop that is not yet running has
    // no effect, so entering it then would wait forever.
    if (!answered)
        loop.exec();
    if (!accepted || panel.path().isEmpty())
        return;
    const QString path = panel.path();
    const QFileInfo file(path);
    // An existing path must be a writable file and not a folder; a new one is tested by creating a
    // file and removing it again. Nothing already at the path is changed at this stage.
    if (file.exists() ? !file.isWritable() || file.isDir() : !canCreateFile(path)) {
        runAlert(QStringLiteral("Could not create a file at the selected location."),
                 QStringLiteral("The entry cannot be saved to the selected location, because a "
                                "file named '%1' could not be created there.")
                     .arg(file.fileName()));
        return;
    }
    m_targetPath = path;
}

void QMDatabaseEntryFetchController::askForTargetFolder(
    const QList<std::shared_ptr<QMDatabaseEntry>> &entries)
{
    m_targetPath.clear();
    const QString folder = folderChooser()(
        parentWindow(), QStringLiteral("Select a folder to save the database entries in."));
    if (folder.isEmpty())
        return;
    int existing = 0;
    int uncreatable = 0;
    // All entries are checked before the folder is accepted, so a refusal leaves no files behind.
    // Two entries sharing a name both pass, because the first test file is gone again;
    // saveInTargetFolder numbers the second one.
    for (const auto &entry : entries) {
        const QString path = QDir(folder).filePath(fileNameForEntry(*entry));
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            ++existing;
        else if (!canCreateFile(path))
            ++uncreatable;
    }
    // A single taken name refuses the whole folder. Existing files are reported ahead of
    // uncreatable ones, so the user sees one alert at a time.
    if (existing > 0) {
        runAlert(QStringLiteral("Some files already exist in the selected directory."),
                 QStringLiteral("The entries cannot be saved to the selected directory, because "
                                "%1 files with the same names already exist.")
                     .arg(existing));
        return;
    }
    if (uncreatable > 0) {
        runAlert(QStringLiteral("Some files could not be created in the selected directory."),
                 QStringLiteral("The entries cannot be saved to the selected directory, because "
                                "%1 of the files cannot be created.")
                     .arg(uncreatable));
        return;
    }
    m_targetPath = folder;
}

void QMDatabaseEntryFetchController::start(QObject *sender)
{
    const bool saving =
        m_action == QMDatabaseEntryFetchSaveEach || m_action == QMDatabaseEntryFetchSaveTogether;
    // An empty path means the user cancelled or the target was refused.
    if (saving && m_targetPath.isEmpty())
        return;
    // Only before the first run: a retry fetches only what is missing, so the file keeps
    // the entries that arrived.
    if (m_action == QMDatabaseEntryFetchSaveTogether && !job()->isStarted()) {
        // Committing with nothing written leaves an empty file, replacing any earlier content.
        // This must happen before the first subjob ends, because appendToTargetFile only adds to
        // what is there.
        QSaveFile file(m_targetPath);
        if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
            runAlert(QStringLiteral("Could not create a file at the selected location."),
                     QStringLiteral("The entry cannot be saved to the selected location, because "
                                    "a file named '%1' could not be created there.")
                         .arg(QFileInfo(m_targetPath).fileName()));
            return;
        }
    }
    QMJobController::start(sender);
}

// Carrying out the action

void QMDatabaseEntryFetchController::performActionForJobs(const FetchJobs &jobs)
{
    // Saves reach this once per finished subjob of a batch, opens once with the whole list. Jobs
    // without data are skipped in each branch, and an unknown action does nothing.
    switch (m_action) {
    case QMDatabaseEntryFetchSaveTogether:
        appendToTargetFile(jobs);
        break;
    case QMDatabaseEntryFetchSaveEach:
        saveInTargetFolder(jobs);
        break;
    case QMDatabaseEntryFetchOpenEach:
        for (const auto &job : jobs)
            if (job->fetchedData() && job->databaseEntry())
                openDocumentWithContentsOfData(*job->fetchedData(), *job->databaseEntry());
        break;
    case QMDatabaseEntryFetchOpenTogether:
        openTogether(jobs);
        break;
    default:
        break;
    }
}

void QMDatabaseEntryFetchController::appendToTargetFile(const FetchJobs &jobs)
{
    // Append mode is needed because a batch calls this separately for each entry. With two fetches
    // running at once, entries stand in the order they finished, which may differ from the order
    // of the list.
    QFile file(m_targetPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    for (const auto &job : jobs)
        if (job->fetchedData())
            file.write(*job->fetchedData());
}

void QMDatabaseEntryFetchController::saveInTargetFolder(const FetchJobs &jobs)
{
    for (const auto &job : jobs) {
        if (!job->fetchedData() || !job->databaseEntry())
            continue;
        // Two entries may share a name; the second must not replace the first.
        QSaveFile file(freePathInFolder(m_targetPath, fileNameForEntry(*job->databaseEntry())));
        if (file.open(QIODevice::WriteOnly))
            file.write(*job->fetchedData());
        file.commit();
    }
}

void QMDatabaseEntryFetchController::openTogether(const FetchJobs &jobs)
{
    // Sequences from all entries are gathered in list order into one array, each read in its own
    // entry's format. An entry that gives no sequences is passed over and does not stop the
    // others.
    QMSequenceArrayPtr all = QMSequenceArray::array();
    for (const auto &job : jobs) {
        if (!job->fetchedData() || !job->databaseEntry())
            continue;
        if (const QMSequenceArrayPtr sequences = QMSequenceFile::sequencesWithDataInFormat(
                *job->fetchedData(), job->databaseEntry()->format()))
            all->addObjectsFromArray(sequences->sequences());
    }
    if (QMAppController *application = QMAppController::sharedAppController())
        application->openUntitledSequenceDocumentWithObject(platform::AnyObject(all), true, false,
                                                            nullptr);
}

// Tries structure, trace and sequences in that order, and the first reading that succeeds decides
// the document. Its result is returned as it is, even when null, so the text fallback is used only
// when no reading succeeded.
std::shared_ptr<QMDocument>
QMDatabaseEntryFetchController::openDocumentWithContentsOfData(const QByteArray &data,
                                                               const QMDatabaseEntry &entry)
{
    QMAppController *application = QMAppController::sharedAppController();
    const QMFileFormat *format = entry.format();
    if (application && format) {
        // The format must support structures and be readable by Jmol, and the hook must be set; if
        // the hook gives no structure, the following kinds are still tried.
        if (format->supportsStructure() && format->jmolReadable() &&
            support().moleculeStructureWithData) {
            if (const platform::AnyObject structure = support().moleculeStructureWithData(data))
                return application->openUntitledMoleculeStructureDocumentWithObject(structure, true,
                                                                                    false, nullptr);
        }
        if (format->supportsTrace()) {
            if (const QMTracePtr trace = QMTrace::traceWithData(data, format))
                return application->openUntitledTraceDocumentWithObject(platform::AnyObject(trace),
                                                                        true, false, nullptr);
        }
        const QMSequenceArrayPtr sequences =
            format->supportsSequence() || format->supportsAlignment()
                ? QMSequenceFile::sequencesWithDataInFormat(data, format)
                : nullptr;
        // Several sequences are opened together as one array.
        if (sequences && sequences->count() > 1)
            return application->openUntitledSequenceDocumentWithObject(
                platform::AnyObject(sequences), true, false, nullptr);
        // A lone sequence from a format that supports alignments but not single sequences stays
        // wrapped in its array; otherwise the sequence object itself is opened below.
        if (sequences && sequences->count() == 1 && !format->supportsSequence())
            return application->openUntitledSequenceDocumentWithObject(
                platform::AnyObject(sequences), true, false, nullptr);
        if (sequences && sequences->count() == 1) {
            auto document = application->openUntitledSequenceDocumentWithObject(
                platform::AnyObject(sequences->objectAtIndex(0)), true, false, nullptr);
            // Entries may be BLAST hits, which also know where they matched. For those the
            // matching span is shown in the new document, unless the location has none and reports
            // QMNotFound.
            const auto *hit = dynamic_cast<const QMBLASTHit *>(&entry);
            if (document && hit && support().showRangeInDocument) {
                const QMRange span = hit->hLocation()->spanInSequence(nullptr);
                if (span.location != QMNotFound)
                    support().showRangeInDocument(*document, span);
            }
            return document;
        }
    }
    // Reached without an application controller, without a format, or when the data yielded
    // nothing readable. The text opens outside the application, so there is no document to return.
    support().openText(data, entry.fileNameBase());
    return nullptr;
}

// Job hooks

void QMDatabaseEntryFetchController::subjobDidEnd(const platform::Notification &notification)
{
    const QMDatabaseEntriesFetchJob *entries = entriesJob();
    if (!entries)
        return;
    // The notification carries only a bare object pointer; the search recovers the shared pointer
    // that subjobDone needs. Failed subjobs are ignored here and reported by jobFailed.
    for (const auto &subjob : entries->fetchJobs())
        if (subjob.get() == notification.object && subjob->isSuccess())
            subjobDone(subjob);
}

void QMDatabaseEntryFetchController::subjobDone(const std::shared_ptr<QMDatabaseEntryFetchJob> &job)
{
    // Saving at once keeps the entries that arrived even if a later one fails. Open actions wait
    // for jobDone.
    if (m_action == QMDatabaseEntryFetchSaveEach || m_action == QMDatabaseEntryFetchSaveTogether)
        performActionForJobs({job});
}

void QMDatabaseEntryFetchController::jobDone()
{
    // A single entry has no subjob notifications, so every action runs here. In a batch only the
    // open actions do: its saves were made entry by entry, and repeating them would append or
    // store each entry twice.
    if (entryJob()) {
        performActionForJobs({std::static_pointer_cast<QMDatabaseEntryFetchJob>(job())});
    } else if (const QMDatabaseEntriesFetchJob *entries = entriesJob()) {
        if (m_action == QMDatabaseEntryFetchOpenEach ||
            m_action == QMDatabaseEntryFetchOpenTogether)
            performActionForJobs(entries->fetchJobs());
    }
    QMJobController::jobDone();
}

void QMDatabaseEntryFetchController::jobFailed()
{
    QApplication::beep();
    // A batch may have several failures; the first failed subjob that supplies an error provides
    // the text, so one alert stands for them all.
    std::optional<platform::Error> error;
    if (const QMDatabaseEntryFetchJob *single = entryJob())
        error = single->fetchError();
    else if (const QMDatabaseEntriesFetchJob *entries = entriesJob())
        for (const auto &subjob : entries->fetchJobs())
            if (!error && subjob->isFailure())
                error = subjob->fetchError();
    // Without an error to describe, the beep is the only sign given here. The base class is told
    // in either case, after the alert has been put up.
    if (error) {
        platform::Alert alert;
        alert.messageText = QStringLiteral("The database entry could not be fetched.");
        alert.informativeText = error->description;
        alert.buttonTitles = {QStringLiteral("OK")};
        platform::AlertPresenter::current().beginSheet(alert, parentWindow(), {});
    }
    QMJobController::jobFailed();
}
