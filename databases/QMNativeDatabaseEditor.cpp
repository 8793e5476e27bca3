/*
 * Holds the editable settings of a database package and carries them to and from its folder on
 * disk. Reading goes through the setters, so loaded values take the same route as edits. Writing
 * makes the folders, replaces the links to the flat files and then stores "Info.plist", while
 * indexing is left to a job that works from the raw folder into the data folder. The file helpers
 * report plain success or failure, and failWith() turns a failure into the error text of the step
 * concerned.
 */
#include "databases/QMNativeDatabaseEditor.h"

#include "app/QMAppController.h"
#include "databases/QMNativeDatabase.h"
#include "databases/QMNativeDatabaseIndexJob.h"
#include "databases/QMNativeDatabaseRawFiles.h"
#include "model/QMFileFormat.h"
#include "platform/DocumentController.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString CreateFailure =
    QStringLiteral("Couldn't create the directory structure of the database package.");
const QString DeleteFailure = QStringLiteral("Couldn't delete the database package.");
const QString ReadInfoFailure = QStringLiteral("Couldn't read database info file.");
const QString WriteInfoFailure = QStringLiteral("Couldn't write database info file.");
const QString TakeDataFailure =
    QStringLiteral("Couldn't take data files from old to new database package.");
const QString ClearRawFailure =
    QStringLiteral("Couldn't remove links to old flatfiles in database.");
const QString FillRawFailure = QStringLiteral("Couldn't create links to flatfiles in database.");
const QString ClearDataFailure =
    QStringLiteral("Couldn't remove old index data files in database.");

// Returns false in every case, so a caller can write "step || failWith(...)" and return the
// result. The error pointer may be null when the caller does not want the text.
bool failWith(platform::Error *error, const QString &description)
{
    if (error)
        *error = platform::Error::tarmeloError(description);
    return false;
}

bool isThere(const QFileInfo &info)
{
    // exists() follows links and is false for a link whose target is gone; the second test finds
    // such a link, which still occupies the name.
    return info.exists() || info.isSymLink();
}

// A folder is removed with its contents; a link is removed, never what it points to.
bool removeItem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

QFileInfoList itemsIn(const QString &folder)
{
    // QDir::System is needed to list links whose targets are missing, and QDir::Hidden for names
    // that begin with a dot. Without QDir::NoDotAndDotDot a removal would reach the folder itself
    // and the one above it.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                      QDir::NoDotAndDotDot);
}

bool removeItemsIn(const QString &folder)
{
    bool removed = true;
    // removeItem() stands before the "&&" so that it runs for each item even after a failure. An
    // empty or missing folder has no items and counts as success.
    for (const QFileInfo &item : itemsIn(folder))
        removed = removeItem(item.absoluteFilePath()) && removed;
    return removed;
}

// A plain file where the folder belongs makes way for it; no folders above are made.
bool makeFolder(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder does not pass as the folder: the link is removed and a real folder made,
    // so that what is written later does not land in the link's target.
    if (info.isDir() && !info.isSymLink())
        return true;
    if (isThere(info) && !QFile::remove(path))
        return false;
    return QDir().mkdir(path);
}

// Brings one item to the path given, a folder by recursion and anything else by a hard link or a
// copy. A failure inside a folder does not stop the remaining items, but makes the whole result
// false.
bool linkOrCopy(const QFileInfo &item, const QString &to, bool allowLinks)
{
    if (item.isDir() && !item.isSymLink()) {
        bool taken = makeFolder(to);
        for (const QFileInfo &inner : itemsIn(item.absoluteFilePath()))
            taken = linkOrCopy(inner, QDir(to).filePath(inner.fileName()), allowLinks) && taken;
        return taken;
    }
    // Neither link() nor QFile::copy() overwrites, so the old item has to go first. If it cannot
    // be removed, both fail below and the result is false.
    if (isThere(QFileInfo(to)))
        QFile::remove(to);
    // A hard link needs no extra space but cannot cross file systems; when it fails, the copy
    // takes its place. Linked files share their contents, so writing into one of them in place
    // changes the other as well.
    if (allowLinks && ::link(QFile::encodeName(item.absoluteFilePath()).constData(),
                             QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(item.absoluteFilePath(), to);
}

} // namespace

std::shared_ptr<QMNativeDatabaseEditor>
QMNativeDatabaseEditor::databaseEditorWithContentsOfURL(const QUrl &url, platform::Error *error)
{
    auto editor = std::make_shared<QMNativeDatabaseEditor>();
    // An editor whose package could not be read is dropped, so the caller gets either a loaded
    // editor or null.
    if (!editor->readFromPackageWithURL(url, error))
        return nullptr;
    return editor;
}

QMNativeDatabaseEditor::QMNativeDatabaseEditor() = default;

// Like the other setters, this hands change() the property's key, the member and the new value,
// and does not assign the member itself.
void QMNativeDatabaseEditor::setName(const QString &name)
{
    change(QMNativeDatabaseEditorNameKey, m_name, name);
}

void QMNativeDatabaseEditor::setNotes(const QString &notes)
{
    change(QMNativeDatabaseEditorNotesKey, m_notes, notes);
}

void QMNativeDatabaseEditor::setFlatfiles(const Flatfiles &flatfiles)
{
    change(QMNativeDatabaseEditorFlatfilesKey, m_flatfiles, flatfiles);
}

void QMNativeDatabaseEditor::setFileFormatIdentifier(const QString &identifier)
{
    change(QMNativeDatabaseEditorFormatKey, m_fileFormatIdentifier, identifier);
}

void QMNativeDatabaseEditor::setBLASTEnabled(bool enabled)
{
    change(QMNativeDatabaseEditorBLASTEnabledKey, m_BLASTEnabled, enabled);
}

void QMNativeDatabaseEditor::setBLASTProtein(bool protein)
{
    change(QMNativeDatabaseEditorBLASTProteinKey, m_BLASTProtein, protein);
}

// Folders that exist already are kept with their contents, so this can also run on a package that
// is being saved again.
bool QMNativeDatabaseEditor::createPackageWithURL(const QUrl &url, platform::Error *error) const
{
    if (!url.isLocalFile())
        return failWith(error, CreateFailure);
    const QString package = url.toLocalFile();
    // The subfolders are tried even when one before them failed.
    bool made = makeFolder(package);
    // makeFolder() comes before "&& made", as the other way round a failure would skip it.
    made = makeFolder(QMNativeDatabase::dataDirectoryURLForPackageURL(url).toLocalFile()) && made;
    made = makeFolder(QMNativeDatabase::rawDirectoryURLForPackageURL(url).toLocalFile()) && made;
    return made || failWith(error, CreateFailure);
}

bool QMNativeDatabaseEditor::deletePackageWithURL(const QUrl &url, platform::Error *error) const
{
    if (!url.isLocalFile())
        return failWith(error, DeleteFailure);
    const QString package = url.toLocalFile();
    // A package that is already gone counts as deleted. A link at this path is tested as itself,
    // so one without a target is still removed.
    if (!isThere(QFileInfo(package)))
        return true;
    return removeItem(package) || failWith(error, DeleteFailure);
}

bool QMNativeDatabaseEditor::readInfoFromPackageWithURL(const QUrl &url, platform::Error *error)
{
    if (!url.isLocalFile())
        return failWith(error, ReadInfoFailure);
    const std::optional<QVariant> plist = platform::PropertyList::readFile(
        QMNativeDatabase::infoPlistURLForPackageURL(url).toLocalFile());
    // Both checks come before the first setter, so a failed read leaves the editor as it was.
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return failWith(error, ReadInfoFailure);
    const QVariantMap info = plist->toMap();
    const auto text = [&info](const QString &key) { return info.value(key).toString(); };
    // A key missing from the file leaves the editor's present value alone instead of clearing it,
    // so on a fresh editor the defaults remain.
    if (info.contains(QMNativeDatabaseNameKey))
        setName(text(QMNativeDatabaseNameKey));
    if (info.contains(QMNativeDatabaseNotesKey))
        setNotes(text(QMNativeDatabaseNotesKey));
    if (info.contains(QMNativeDatabaseFormatKey))
        setFileFormatIdentifier(text(QMNativeDatabaseFormatKey));
    if (info.contains(QMNativeDatabaseBLASTEnabledKey))
        setBLASTEnabled(info.value(QMNativeDatabaseBLASTEnabledKey).toBool());
    if (info.contains(QMNativeDatabaseBLASTProteinKey))
        setBLASTProtein(info.value(QMNativeDatabaseBLASTProteinKey).toBool());
    if (info.contains(QMNativeDatabaseFilesKey))
        setFlatfiles(QMNativeDatabaseFlatfile::flatfilesWithPlist(
            info.value(QMNativeDatabaseFilesKey).toList()));
    return true;
}

bool QMNativeDatabaseEditor::writeInfoToPackageWithURL(const QUrl &url,
                                                       platform::Error *error) const
{
    if (!url.isLocalFile())
        return failWith(error, WriteInfoFailure);
    QVariantList files;
    for (const auto &flatfile : m_flatfiles)
        files.append(flatfile->plistRepresentation());
    QVariantMap info{{QMNativeDatabaseNameKey, name()},
                     {QMNativeDatabaseNotesKey, notes()},
                     {QMNativeDatabaseFilesKey, files},
                     {QMNativeDatabaseBLASTEnabledKey, m_BLASTEnabled},
                     {QMNativeDatabaseBLASTProteinKey, m_BLASTProtein},
                     {QMNativeDatabaseFormatVersionKey, 2},
                     {QMNativeDatabaseProgramVersionKey, QMAppController::projectVersion()}};
    // The format is written only when one was set. readInfoFromPackageWithURL() tests for the key,
    // so a package without a format does not turn into one with an empty identifier.
    if (!m_fileFormatIdentifier.isNull())
        info.insert(QMNativeDatabaseFormatKey, m_fileFormatIdentifier);
    return platform::PropertyList::writeXMLFile(
               info, QMNativeDatabase::infoPlistURLForPackageURL(url).toLocalFile()) ||
           failWith(error, WriteInfoFailure);
}

// Takes over the index files of another package, so that they need not be built again. The data
// folder of the new package must exist, as only folders below it are made here;
// createPackageWithURL() provides it. An old package without index files gives success with
// nothing taken.
bool QMNativeDatabaseEditor::takeDataFromPackageWithURL(const QUrl &oldURL,
                                                        const QUrl &toPackageWithURL,
                                                        bool allowLinks,
                                                        platform::Error *error) const
{
    if (!oldURL.isLocalFile() || !toPackageWithURL.isLocalFile())
        return failWith(error, TakeDataFailure);
    const QString from = QMNativeDatabase::dataDirectoryURLForPackageURL(oldURL).toLocalFile();
    const QString to =
        QMNativeDatabase::dataDirectoryURLForPackageURL(toPackageWithURL).toLocalFile();
    bool taken = true;
    // "old/data/x" goes to "new/data/x", replacing a file of that name; other files in the new
    // folder stay.
    for (const QFileInfo &item : itemsIn(from))
        taken = linkOrCopy(item, QDir(to).filePath(item.fileName()), allowLinks) && taken;
    return taken || failWith(error, TakeDataFailure);
}

bool QMNativeDatabaseEditor::clearRawDirectoryInPackageWithURL(const QUrl &url,
                                                               platform::Error *error) const
{
    if (!url.isLocalFile())
        return failWith(error, ClearRawFailure);
    // Links are removed as links, so the user's flat files outside the package are not touched.
    return removeItemsIn(QMNativeDatabase::rawDirectoryURLForPackageURL(url).toLocalFile()) ||
           failWith(error, ClearRawFailure);
}

// Empties the index folder but keeps the folder itself.
bool QMNativeDatabaseEditor::clearDataDirectoryInPackageWithURL(const QUrl &url,
                                                                platform::Error *error) const
{
    if (!url.isLocalFile())
        return failWith(error, ClearDataFailure);
    return removeItemsIn(QMNativeDatabase::dataDirectoryURLForPackageURL(url).toLocalFile()) ||
           failWith(error, ClearDataFailure);
}

// Chooses the file name extension for the links in the raw folder: the first one listed for the
// document type of the format, or "dat" when the format has no document type or the type no
// extension.
QString QMNativeDatabaseEditor::linkExtension() const
{
    const QString type = QMFileFormat::documentTypeForFormat(
        QMFileFormat::formatWithIdentifier(m_fileFormatIdentifier));
    const QStringList extensions =
        type.isEmpty()
            ? QStringList()
            : platform::DocumentController::sharedDocumentController().fileExtensionsFromType(type);
    return extensions.value(0, QStringLiteral("dat"));
}

bool QMNativeDatabaseEditor::fillRawDirectoryInPackageWithURL(const QUrl &url,
                                                              platform::Error *error)
{
    if (!url.isLocalFile())
        return failWith(error, FillRawFailure);
    // Linking changes the flat files in place and does not go through setFlatfiles(), so the two
    // signals are sent by hand around it. A URL that is not local has returned before and sends
    // neither.
    emit valueWillChange(QMNativeDatabaseEditorFlatfilesKey);
    const bool filled =
        QMNativeDatabaseRawFiles::linkRawFiles(url.toLocalFile(), m_flatfiles, linkExtension());
    // The statuses changed even when the folder could not be made.
    emit valueChanged(QMNativeDatabaseEditorFlatfilesKey);
    return filled || failWith(error, FillRawFailure);
}

bool QMNativeDatabaseEditor::writeToPackageWithURL(const QUrl &url, platform::Error *error)
{
    // The order matters. The folders must exist before links go into them, old links must be gone
    // so that none remains for a flat file taken off the list, and the info comes last because
    // linking updates the flat files it records. The first failure ends the chain and gives its
    // error, and steps already done are not undone. The index files are neither cleared nor
    // rebuilt here.
    return createPackageWithURL(url, error) && clearRawDirectoryInPackageWithURL(url, error) &&
           fillRawDirectoryInPackageWithURL(url, error) && writeInfoToPackageWithURL(url, error);
}

// Makes the job from the current format and BLAST settings but does not start it. It works from
// the links in the raw folder, so the package should be written first.
std::shared_ptr<QMNativeDatabaseIndexJob>
QMNativeDatabaseEditor::jobForIndexingInPackageWithURL(const QUrl &url) const
{
    return QMNativeDatabaseIndexJob::jobWithRawDirectory(
        QMNativeDatabase::rawDirectoryURLForPackageURL(url),
        QMFileFormat::formatWithIdentifier(m_fileFormatIdentifier),
        QMNativeDatabase::dataDirectoryURLForPackageURL(url), m_BLASTEnabled, m_BLASTProtein);
}

QList<const QMFileFormat *> QMNativeDatabaseEditor::supportedFormats()
{
    const QString scripts = QMAppController::pathForResource(QStringLiteral("mrs"), QString());
    QList<const QMFileFormat *> formats;
    // A format is offered only if an indexing script for it is found in the "mrs" resource folder,
    // so the list follows what is installed and may be empty. The order of allFormats() is kept.
    for (const QMFileFormat *format : QMFileFormat::allFormats())
        if (!QMNativeDatabaseIndexJob::availableScriptName(format, scripts).isNull())
            formats.append(format);
    return formats;
}
