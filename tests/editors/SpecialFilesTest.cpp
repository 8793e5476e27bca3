// Every path that reads a file a user or a setting names refuses what is no regular file at
// once: open() of a FIFO without a writer never returns, and a device never ends.
#include "AppEnvironment.h"
#include "model/QMTrace.h"
#include "platform/Document.h"
#include "platform/InterfaceLoader.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/HangGuard.h"
#include "tools/QMQuarrowController.h"
#include "tools/QMSequenceDataConverter.h"
#include "tools/QMSequenceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace {

// A named pipe, a link to /dev/zero and a folder, each under a name the openers accept.
struct SpecialFiles
{
    SpecialFiles(const QString &pipeName, const QString &zeroName, const QString &folderName)
        : pipe(dir.filePath(pipeName)), zero(dir.filePath(zeroName)),
          folder(dir.filePath(folderName))
    {
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        // A symbolic link needs no special rights, unlike making a device file. Opening it follows
        // the link, so a reader would get the endless device.
        QFile::link(QStringLiteral("/dev/zero"), zero);
        QDir().mkpath(folder);
    }
    // Declared before the paths because members are initialised in this order and the paths are
    // built from it. Its destructor removes the folder with what is in it.
    const QTemporaryDir dir;
    const QString pipe, zero, folder;
};

// Like the helpers after it, reduces one way of opening a file to its error text. An empty text
// means that no error was reported, and the test below then fails, as the file's name is missing
// from it.
QString documentError(const QString &path)
{
    platform::Document document;
    platform::Error error;
    document.readFromURL(QUrl::fromLocalFile(path), QStringLiteral("Sequence"), &error);
    return error.description;
}

QString sequenceDocumentError(const QString &path)
{
    platform::Error error;
    openSequenceDocument(path, &error);
    return error.description;
}

QString propertyListError(const QString &path)
{
    QString error;
    platform::PropertyList::readFile(path, &error);
    return error;
}

QString traceError(const QString &path)
{
    QString error;
    QMTrace::traceWithContentsOfFile(path, nullptr, &error);
    return error;
}

QString sequenceFileError(const QString &path)
{
    std::optional<platform::Error> error;
    QMSequenceFile(QUrl::fromLocalFile(path)).readSequencesWithErrorIn(&error);
    return error ? error->description : QString();
}

// The caller chooses the kind of source, so a path and a USA go through the same run. The
// destination is set before run(), and the error is read while the converter still exists.
QString conversionError(const std::function<void(QMSequenceDataConverter &)> &setSource)
{
    const auto converter = QMSequenceDataConverter::converter();
    setSource(*converter);
    converter->setDestinationData();
    converter->run();
    const std::optional<platform::Error> &error = converter->conversionError();
    return error ? error->description : QString();
}

QString interfaceError(const QString &path)
{
    QString error;
    // The caller owns what load() returns. Deleting null does nothing, so the expected failure
    // needs no case of its own.
    delete platform::InterfaceLoader::load(path, nullptr, nullptr, &error);
    return error;
}

TEST(SpecialFiles, EveryOpenerRefusesThemAtOnceNamingTheFile)
{
    const SpecialFiles files(QStringLiteral("pipe.fasta"), QStringLiteral("zero.fasta"),
                             QStringLiteral("folder.fasta"));
    struct Opener
    {
        const char *name;
        std::function<QString(const QString &path)> errorOpening;
    };
    const Opener openers[] = {
        {"document", documentError},
        {"sequence document", sequenceDocumentError},
        {"property list", propertyListError},
        {"trace", traceError},
        {"sequence file", sequenceFileError},
        {"conversion of a file",
         [](const QString &path) {
             return conversionError([&](QMSequenceDataConverter &c) { c.setSourcePath(path); });
         }},
        {"conversion of a USA",
         [](const QString &path) {
             return conversionError([&](QMSequenceDataConverter &c) {
                 c.setSourceUSA(QStringLiteral("fasta::") + path);
             });
         }},
        {"interface file", interfaceError},
    };
    struct Special
    {
        QString path;
        QStringList reasons;
    };
    // The openers do not word their refusals alike, so one matching reason is enough. For the
    // folder, either folder or directory will do.
    const Special specials[] = {
        {files.pipe, {QStringLiteral("named pipe")}},
        {files.zero, {QStringLiteral("device")}},
        {files.folder, {QStringLiteral("folder"), QStringLiteral("directory")}},
    };
    for (const Opener &opener : openers) {
        for (const Special &special : specials) {
            QString error;
            // Made anew for each pair of opener and file, and before the call that might block, so
            // that hung speaks of this one attempt.
            HangGuard guard(files.pipe);
            error = opener.errorOpening(special.path);
            const std::string what = std::string(opener.name) + " of " + special.path.toStdString();
            EXPECT_FALSE(guard.hung) << what;
            EXPECT_TRUE(error.contains(QFileInfo(special.path).fileName()))
                << what << ": " << error.toStdString();
            EXPECT_TRUE(std::any_of(special.reasons.cbegin(), special.reasons.cend(),
                                    [&](const QString &reason) { return error.contains(reason); }))
                << what << ": " << error.toStdString();
        }
    }
}

// The tools package's matrix lists have no error to give: they list nothing.
TEST(SpecialFiles, ScoringMatrixListsOfTheDataFolderAreEmpty)
{
    const SpecialFiles files(QStringLiteral("pipe"), QStringLiteral("zero"),
                             QStringLiteral("folder"));
    QMQuarrowController &tools = QMQuarrowController::sharedInstance();
    for (const QString &special : {files.pipe, files.zero, files.folder}) {
        QTemporaryDir data;
        // The list is looked up under a fixed name, so a link with that name leads to the special
        // file. Each round has its own data folder, which keeps the links from colliding.
        QFile::link(special, data.filePath(QStringLiteral("Matrices.nucleotide")));
        tools.setPathToEMBOSSData(data.path());
        HangGuard guard(files.pipe);
        EXPECT_TRUE(tools.EMBOSSNucleotideScoringMatrixNames().isEmpty()) << special.toStdString();
        EXPECT_FALSE(guard.hung) << special.toStdString();
    }
    // The path set above is kept in the user defaults and names a folder that has been removed by
    // now, so it must not reach later tests.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QMPathEMBOSSDataKey);
}

} // namespace
