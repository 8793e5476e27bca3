#pragma once

#include <QString>
#include <QStringList>

// Makes uniquely named temporary files and folders with /usr/bin/mktemp and removes
// every one of them, with all they hold, when the application ends.
class QMTemporaryFileManager
{
public:
    static QMTemporaryFileManager &sharedInstance();

    // Names are made in the user's temporary folder.
    QMTemporaryFileManager();
    // Names are made in the folder, or in "/tmp" when it is null.
    explicit QMTemporaryFileManager(const QString &directory);

    QString directory() const { return m_directory; }
    QStringList createdPaths() const { return m_createdPaths; }

    // The path of a new empty file or folder, or null when mktemp fails.
    QString createTemporaryFile();
    QString createTemporaryDirectory();

    // Removes every path made so far (never what a symbolic link inside points to);
    // failures are ignored. The list is kept, so a later call tries them again.
    void removeAllCreatedFilesAndDirectories();

private:
    QString create(bool directory);

    QStringList m_createdPaths;
    QString m_directory;
};
