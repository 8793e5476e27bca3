#pragma once

#include "app/QMDocument.h"
#include "model/QMTrace.h"

#include <QString>

#include <memory>

inline const QString QMTraceDocumentFormatIdentifier = QStringLiteral("scf");

// The document of a chromatogram file: one QMTrace, which never changes after reading, so
// the document is never edited. It reads the formats the trace library reads (by the
// document type's format, then by detection) and writes those it writes; Save and Revert
// stay off, a trace is written only through Save As or Export.
class QMTraceDocument : public QMDocument
{
    Q_OBJECT

public:
    // No edited object yet: the platform reads the file next.
    QMTraceDocument();
    // None unless the object is a QMTrace.
    static std::shared_ptr<QMTraceDocument> withEditedObject(const platform::AnyObject &object);

    // Registers the class for opening files of its document types and with the application
    // controller's untitled-document factories.
    static void registerDocumentClass();

    WindowControllerClass windowControllerClass() const override;
    std::type_index editedObjectClass() const override;

    // Formats the trace library writes, for a save also with trace content that it reads,
    // by display name.
    std::optional<QList<const QMFileFormat *>>
    formatsForSaveOperation(int operation) const override;
    // SCF.
    const QMFileFormat *defaultFormatForSaveOperation(int operation) const override;

    // Fails with a reason naming the file when neither the type's format nor detection
    // reads it.
    bool readFromURL(const QUrl &url, const QString &typeName, platform::Error *error) override;
    bool writeToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                    platform::Error *error) override;

    bool validateMenuItem(QAction *item) override;

private:
    explicit QMTraceDocument(const platform::AnyObject &editedObject);
};
