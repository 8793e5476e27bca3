/*
 * Builds the sequences and the throwaway tools tree that the analysis tests run against. A
 * FakeToolsTree makes its folders in a temporary place and points the user default for the tools
 * path there, then turns shell script bodies into executables in the program folders. The default
 * is shared by the whole process, so one tree at a time can be current.
 */
#include "AnalysisTestSupport.h"

#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QDir>
#include <QFile>

// Tests the condition before the clock, so one that already holds succeeds even with no time left.
// Events are handled in slices of up to 5 ms, which also lets conditions that change without an
// event, such as a file's contents, be noticed.
bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QMSequencePtr makeSequence(const QString &name, const QByteArray &residues,
                           const QMMoleculeType &type)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->setName(name);
    sequence->insertData(residues, 0);
    sequence->setMoleculeType(type);
    return sequence;
}

QMSequencePtr dnaSequence(const QString &name, const QByteArray &residues)
{
    return makeSequence(name, residues, QMMoleculeType().dnaMoleculeType());
}

QMSequencePtr proteinSequence(const QString &name, const QByteArray &residues)
{
    return makeSequence(name, residues, QMMoleculeType().proteinMoleculeType());
}

QMSequenceArrayPtr arrayOf(const QList<QMSequencePtr> &sequences)
{
    return QMSequenceArray::arrayWithArray(sequences);
}

// A file that cannot be opened reads as empty, so a test can poll for a file that is yet to be
// written.
QByteArray readFileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ToolsTreeGuard::ToolsTreeGuard(const QString &root)
{
    platform::UserDefaults::standardUserDefaults().setObject(root, QMPathQuarrowKey);
}

// Removes the value instead of putting an earlier one back, so guards must not be nested.
ToolsTreeGuard::~ToolsTreeGuard()
{
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QMPathQuarrowKey);
}

// The folder is declared before the guard: its path exists when the guard takes it, and the
// default is removed before the folder is deleted.
FakeToolsTree::FakeToolsTree() : m_guard(m_dir.path())
{
    for (const char *folder : {"emboss/bin", "emboss/acd", "emboss/data", "emboss/html",
                               "blast/bin", "staden/bin", "mrs/bin", "mrs/data"})
        QDir(root()).mkpath(QString::fromLatin1(folder));
}

namespace {

// Replaces a script of the same name; answers an empty string if the file cannot be opened.
QString writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    // Closing flushes the text, so a program started next finds the whole script.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

QString FakeToolsTree::addEMBOSSProgram(const QString &name, const QByteArray &body) const
{
    return writeScript(QDir(root()).filePath(QStringLiteral("emboss/bin/") + name), body);
}

QString FakeToolsTree::addBLASTProgram(const QString &name, const QByteArray &body) const
{
    return writeScript(QDir(root()).filePath(QStringLiteral("blast/bin/") + name), body);
}

void FakeToolsTree::setEMBOSSVersion(const QString &version) const
{
    addEMBOSSProgram(QStringLiteral("embossversion"),
                     version.isNull() ? QByteArray("exit 1") : "echo " + version.toLatin1());
}
