#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace quarrow {

// The tools tree the front-end belongs to: its EMBOSS programs, ACD files, data and
// manual pages, and the environment in which its programs find them.
class ToolsTree
{
public:
    explicit ToolsTree(const QString &root);
    // The tree holding the running front-end, which lies in its libexec folder.
    static ToolsTree ofApplication();

    QString root() const { return m_root; }
    QString embossCommand(const QString &name) const;
    QString acdFolder() const;
    QString dataFolder() const;
    QString manualPage(const QString &program) const;
    // Tarmelo's executable: beside the tree in an installed or built copy, else on PATH.
    QString tarmeloExecutable() const;
    QProcessEnvironment environment() const;

    struct Result
    {
        bool ran = false;
        int exitCode = -1;
        QByteArray output;
        QByteArray error;
    };
    // Runs a short EMBOSS helper (wossname, acdpretty, acdtable) to its end.
    Result run(const QString &program, const QStringList &arguments,
               const QString &workingFolder = QString()) const;

private:
    QString m_root;
};

} // namespace quarrow
