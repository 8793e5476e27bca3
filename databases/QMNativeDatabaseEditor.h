#pragma once

#include "databases/QMNativeDatabaseFlatfile.h"

#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QMFileFormat;
class QMNativeDatabaseIndexJob;

// The observable keys of an editor.
inline const QString QMNativeDatabaseEditorNameKey = QStringLiteral("name");
inline const QString QMNativeDatabaseEditorNotesKey = QStringLiteral("notes");
inline const QString QMNativeDatabaseEditorFlatfilesKey = QStringLiteral("flatfiles");
inline const QString QMNativeDatabaseEditorFormatKey = QStringLiteral("fileFormatIdentifier");
inline const QString QMNativeDatabaseEditorBLASTEnabledKey = QStringLiteral("BLASTEnabled");
inline const QString QMNativeDatabaseEditorBLASTProteinKey = QStringLiteral("BLASTProtein");

// A native database's settings in memory (name, notes, raw files, their format, the BLAST
// index) and every operation on its package on disk. The edited object of a database
// document. Every setter tells observers through valueChanged, changed or not. Package
// operations work on file URLs only and hand back a Tarmelo error on failure.
class QMNativeDatabaseEditor : public QObject
{
    Q_OBJECT

public:
    using Flatfiles = QList<std::shared_ptr<QMNativeDatabaseFlatfile>>;

    // None (and the error) when the package's "Info.plist" cannot be read.
    static std::shared_ptr<QMNativeDatabaseEditor>
    databaseEditorWithContentsOfURL(const QUrl &url, platform::Error *error);
    // "Untitled Database", no notes, no raw files, EMBL, no BLAST index.
    QMNativeDatabaseEditor();

    // Not owned: the document that holds the editor; the editor itself sends it nothing.
    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

    QString name() const { return m_name.isNull() ? QStringLiteral("") : m_name; }
    void setName(const QString &name);
    QString notes() const { return m_notes.isNull() ? QStringLiteral("") : m_notes; }
    void setNotes(const QString &notes);
    const Flatfiles &flatfiles() const { return m_flatfiles; }
    void setFlatfiles(const Flatfiles &flatfiles);
    QString fileFormatIdentifier() const { return m_fileFormatIdentifier; }
    void setFileFormatIdentifier(const QString &identifier);
    bool isBLASTEnabled() const { return m_BLASTEnabled; }
    void setBLASTEnabled(bool enabled);
    bool isBLASTProtein() const { return m_BLASTProtein; }
    void setBLASTProtein(bool protein);

    // The package operations, none of them stopping at its first failed item.
    bool createPackageWithURL(const QUrl &url, platform::Error *error) const;
    bool deletePackageWithURL(const QUrl &url, platform::Error *error) const;
    bool readInfoFromPackageWithURL(const QUrl &url, platform::Error *error);
    bool writeInfoToPackageWithURL(const QUrl &url, platform::Error *error) const;
    // Hard links where allowed and possible, else copies.
    bool takeDataFromPackageWithURL(const QUrl &oldURL, const QUrl &toPackageWithURL,
                                    bool allowLinks, platform::Error *error) const;
    bool clearRawDirectoryInPackageWithURL(const QUrl &url, platform::Error *error) const;
    // Links the readable raw files and gives every raw file its status and attributes.
    bool fillRawDirectoryInPackageWithURL(const QUrl &url, platform::Error *error);
    bool clearDataDirectoryInPackageWithURL(const QUrl &url, platform::Error *error) const;
    bool readFromPackageWithURL(const QUrl &url, platform::Error *error)
    {
        return readInfoFromPackageWithURL(url, error);
    }
    // Creates the package, remakes its raw links and writes its info; the index files are
    // left alone.
    bool writeToPackageWithURL(const QUrl &url, platform::Error *error);

    std::shared_ptr<QMNativeDatabaseIndexJob> jobForIndexingInPackageWithURL(const QUrl &url) const;
    // The formats of the format table with an MRS parser script in the "mrs" folder.
    static QList<const QMFileFormat *> supportedFormats();

signals:
    void valueWillChange(const QString &key);
    void valueChanged(const QString &key);

private:
    template <typename T> void change(const QString &key, T &member, const T &value)
    {
        emit valueWillChange(key);
        member = value;
        emit valueChanged(key);
    }
    QString linkExtension() const;

    QObject *m_delegate = nullptr;
    QString m_name = QStringLiteral("Untitled Database");
    QString m_notes = QStringLiteral("");
    Flatfiles m_flatfiles;
    QString m_fileFormatIdentifier = QStringLiteral("embl");
    bool m_BLASTEnabled = false;
    bool m_BLASTProtein = false;
};
