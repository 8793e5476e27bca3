#pragma once

#include "editors/QMSequenceDocument.h"
#include "model/QMSequence.h"
#include "platform/DocumentController.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Sample entries of the formats the document reads natively and through seqret.
namespace samples {

inline const QByteArray emblWithFeature =
    "ID   TEST1; SV 1; linear; genomic DNA; STD; SYN; 40 BP.\n"
    "XX\n"
    "AC   X00002;\n"
    "XX\n"
    "DE   Test entry.\n"
    "XX\n"
    "FH   Key             Location/Qualifiers\n"
    "FT   CDS             1..12\n"
    "FT                   /gene=\"abc\"\n"
    "XX\n"
    "SQ   Sequence 40 BP; 10 A; 10 C; 10 G; 10 T; 0 other;\n"
    "     acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt"
    "                              40\n"
    "//\n";

inline const QByteArray swissProt = "ID   TEST_HUMAN              Reviewed;          20 AA.\n"
                                    "AC   P00001;\n"
                                    "DE   RecName: Full=Test protein;\n"
                                    "SQ   SEQUENCE   20 AA;  2000 MW;  0000000000000000 CRC64;\n"
                                    "     MKTAYIAKQR QISFVKSHFS\n"
                                    "//\n";

inline const QByteArray genBank =
    "LOCUS       TESTSEQ                   60 bp    DNA     linear   SYN 01-JAN-2000\n"
    "DEFINITION  Test sequence.\n"
    "ACCESSION   X00001\n"
    "ORIGIN\n"
    "        1 acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt\n"
    "//\n";

inline const QByteArray fastaDNA = ">dna1 a test sequence\nACGTTGCAACGTTGCAAC\n";
inline const QByteArray fastaPair = ">first\nACGTACGTAA\n>second\nACGTACGTCC\n";

} // namespace samples

// A folder of sample files that goes with the test.
class SampleFiles
{
public:
    QString write(const QString &name, const QByteArray &data) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
        return path;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Makes sample files read-only. The superuser may write any file that is not immutable, so
// for the superuser the files are made immutable, until this goes.
class ReadOnlyFiles
{
public:
    ReadOnlyFiles() = default;
    ReadOnlyFiles(const ReadOnlyFiles &) = delete;
    ReadOnlyFiles &operator=(const ReadOnlyFiles &) = delete;
    ~ReadOnlyFiles()
    {
        for (const QString &path : std::as_const(m_immutable))
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    }
    // False when the file stays writable here.
    bool makeReadOnly(const QString &path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        if (!QFileInfo(path).isWritable())
            return true;
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0)
            m_immutable.append(path);
        return !QFileInfo(path).isWritable();
    }

private:
    QStringList m_immutable;
};

// Opens a file as the application does: the document type by the file's extension.
inline std::shared_ptr<QMSequenceDocument> openSequenceDocument(const QString &path,
                                                                platform::Error *error = nullptr)
{
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    const QUrl url = QUrl::fromLocalFile(path);
    const QString type = controller.typeForFileExtension(QFileInfo(path).suffix());
    platform::Error failure;
    std::shared_ptr<platform::Document> document =
        controller.makeDocumentWithContentsOfURL(url, type, &failure);
    if (error)
        *error = failure;
    return std::dynamic_pointer_cast<QMSequenceDocument>(document);
}

// The document among the open ones, with its window shown; the window's controller, none
// when it is not of that class.
template <typename Controller>
Controller *showWindowOfDocument(const std::shared_ptr<QMSequenceDocument> &document)
{
    platform::DocumentController::sharedDocumentController().addDocument(document);
    document->makeWindowControllers();
    auto *controller = qobject_cast<Controller *>(document->mainWindowController());
    if (controller)
        controller->window()->show();
    return controller;
}

inline QByteArray residuesOfSequence(const QMSequence &sequence)
{
    return sequence.dataWithCharactersInRange({0, sequence.length()});
}

// Whether seqret of the bundled tools tree can run.
bool embossAvailable();

// Runs the event loop until the condition holds or the time is up; whether it holds.
inline bool processEventsUntil(const std::function<bool()> &condition, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The shared controller's documents of the system's own kinds, in order.
inline QList<std::shared_ptr<QMDocument>> openDocuments()
{
    QList<std::shared_ptr<QMDocument>> found;
    for (const auto &document :
         platform::DocumentController::sharedDocumentController().documents())
        if (auto held = std::dynamic_pointer_cast<QMDocument>(document))
            found.append(held);
    return found;
}

// Takes every document out of the shared controller and lets them go.
void closeAllDocuments();
