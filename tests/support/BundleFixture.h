/*
 * Builds a bundle's folders in a temporary place for tests that need one with chosen content. The
 * writing methods create the folders they need, so they can be called in any order, and they
 * return false when writing fails. Root() is the path to hand to the code under test.
 */
#pragma once

#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

// A bundle folder tree in a temporary folder: an information dictionary and resource files.
class BundleFixture
{
public:
    QString root() const { return m_dir.path(); }
    QString resourcePath(const QString &relativePath) const
    {
        return root() + QStringLiteral("/share/tarmelo/resources/") + relativePath;
    }

    bool writeInfo(const QVariant &info) const
    {
        // mkpath also succeeds when the folder is already there, so the information can be written
        // again.
        QDir().mkpath(root() + QStringLiteral("/share/tarmelo"));
        return platform::PropertyList::writeXMLFile(
            info, root() + QStringLiteral("/share/tarmelo/Info.plist"));
    }

    bool addResource(const QString &relativePath, const QByteArray &contents = "x") const
    {
        const QString path = resourcePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A write that takes fewer bytes than given counts as a failure too.
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    bool writeResourcePropertyList(const QString &relativePath, const QVariant &value) const
    {
        const QString path = resourcePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return platform::PropertyList::writeXMLFile(value, path);
    }

    bool addResourceFolder(const QString &relativePath) const
    {
        return QDir().mkpath(resourcePath(relativePath));
    }

private:
    // Deletes the whole tree when the fixture goes, so the fixture must outlive the use of its
    // paths.
    QTemporaryDir m_dir;
};
