/*
 * Derives the paths of the tools tree from one cleaned root by appending fixed subfolders, and
 * builds the environment that points EMBOSS at them. Helper programs run in that environment and
 * block the caller until they end or time out. Apart from the search for the Tarmelo executable,
 * the path functions check nothing on disk, so a wrong root shows itself when a path is used.
 */
#include "ToolsTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quarrow {

namespace {
constexpr int HelperTimeoutMs = 60000;
}

ToolsTree::ToolsTree(const QString &root) : m_root(QDir::cleanPath(root)) {}

ToolsTree ToolsTree::ofApplication()
{
    // The constructor cleans the path: a program in /p/libexec gives /p/libexec/.. and so the root
    // /p.
    return ToolsTree(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

QString ToolsTree::embossCommand(const QString &name) const
{
    return m_root + QStringLiteral("/emboss/bin/") + name;
}

QString ToolsTree::acdFolder() const
{
    return m_root + QStringLiteral("/emboss/acd");
}

QString ToolsTree::dataFolder() const
{
    return m_root + QStringLiteral("/emboss/data");
}

QString ToolsTree::manualPage(const QString &program) const
{
    return m_root + QStringLiteral("/emboss/html/") + program + QStringLiteral(".html");
}

QString ToolsTree::tarmeloExecutable() const
{
    // The tree is lib/tarmelo/quarrow of a prefix whose bin folder holds the application.
    const QFileInfo beside(m_root + QStringLiteral("/../../../bin/tarmelo"));
    // With the root /usr/lib/tarmelo/quarrow the three steps up reach /usr, which gives
    // /usr/bin/tarmelo.
    if (beside.isFile() && beside.isExecutable())
        return beside.canonicalFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("tarmelo"));
}

QProcessEnvironment ToolsTree::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("EMBOSS_ACDROOT"), acdFolder());
    environment.insert(QStringLiteral("EMBOSS_DATA"), dataFolder());
    // The tree's programs (its wrappers and the aligners EMBOSS runs) come first.
    const QString path = environment.value(QStringLiteral("PATH"));
    const QString bin = m_root + QStringLiteral("/emboss/bin");
    // An empty PATH gets no trailing colon, since an empty entry would stand for the current
    // folder.
    environment.insert(QStringLiteral("PATH"),
                       path.isEmpty() ? bin : bin + QLatin1Char(':') + path);
    return environment;
}

ToolsTree::Result ToolsTree::run(const QString &program, const QStringList &arguments,
                                 const QString &workingFolder) const
{
    Result result;
    QProcess process;
    process.setProcessEnvironment(environment());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(embossCommand(program), arguments);
    // A helper that reads its standard input meets the end at once instead of waiting for it.
    process.closeWriteChannel();
    // Here ran stays false and exitCode -1, whether the helper never started or overran the time
    // limit.
    if (!process.waitForStarted() || !process.waitForFinished(HelperTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.error = process.readAllStandardError();
        return result;
    }
    // A crashed helper also leaves ran false, so callers check ran before they trust exitCode.
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.error = process.readAllStandardError();
    return result;
}

} // namespace quarrow
