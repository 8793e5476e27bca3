#pragma once

#include "databases/QMNativeDatabase.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

// Native database packages in a temporary folder of their own.
class PackageFixture
{
public:
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // A package folder with "data", "raw" and an "Info.plist" of the given values.
    QString makePackage(const QString &name, const QVariantMap &info) const
    {
        const QString package = path(name);
        QDir().mkpath(package + "/data");
        QDir().mkpath(package + "/raw/database");
        QVariantMap complete = info;
        complete.insert(QMNativeDatabaseFormatVersionKey, 2);
        platform::PropertyList::writeXMLFile(complete, package + "/Info.plist");
        return package;
    }

    std::shared_ptr<QMNativeDatabase> database(const QString &name, const QVariantMap &info) const
    {
        return QMNativeDatabase::databaseWithPackage(
            *platform::FileAlias::withPath(makePackage(name, info)));
    }

    QString writeFile(const QString &relative, const QByteArray &contents) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(contents);
        return file;
    }

    // File times advance in clock ticks: a file removed within the tick it was made in shares
    // its creation time with the next file to take its inode (other tests make files all the
    // time), and a reference to it would follow that file.
    static void removeAfterATick(const QString &file)
    {
        QThread::msleep(20);
        QFile::remove(file);
    }

private:
    QTemporaryDir m_dir;
};
