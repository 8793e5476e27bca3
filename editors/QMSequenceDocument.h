#pragma once

#include "app/QMDocument.h"
#include "model/QMMoleculeType.h"

#include <QString>

#include <memory>
#include <optional>
#include <typeindex>

// The document class name of the sequence document types.
inline const QString QMSequenceDocumentClassName = QStringLiteral("QMSequenceDocument");

// The document of every sequence file: one sequence (single) or a set of sequences or an
// alignment (multi). The kind of its edited object decides its window, the formats its save
// panel offers and the one it proposes; it never changes once the document has content.
// Reading and writing go through the format table and QMSequenceFile.
class QMSequenceDocument : public QMDocument
{
    Q_OBJECT

public:
    // No edited object yet: the platform reads the file next.
    QMSequenceDocument();
    // None unless the object is a QMSequence or a QMSequenceArray.
    static std::shared_ptr<QMSequenceDocument> withEditedObject(const platform::AnyObject &object);
    // Over a new, empty array or sequence.
    static std::shared_ptr<QMSequenceDocument> asMulti(bool multi);

    // Registers the class for opening files of its document types and with the application
    // controller's untitled-document factories.
    static void registerDocumentClass();

    // Whether the edited object is a QMSequenceArray (false without one).
    bool isMulti() const;

    WindowControllerClass windowControllerClass() const override;
    std::type_index editedObjectClass() const override;
    // A multi document opens the add-sequences sheet of its new window.
    void performSpecialSetup() override;

    // Formats EMBOSS writes (and, except for an export, reads) that hold the document's kind
    // and molecule type, by display name.
    std::optional<QList<const QMFileFormat *>>
    formatsForSaveOperation(int operation) const override;
    // "fasta" for a multi document, "swissprot" for a protein, else "embl".
    const QMFileFormat *defaultFormatForSaveOperation(int operation) const override;

    // Fails with a reason when the file yields no sequence, and when a single-sequence
    // document would have to take several (a revert to a file that changed). A multi
    // document stays multi for a file of one sequence.
    bool readFromURL(const QUrl &url, const QString &typeName, platform::Error *error) override;
    bool writeToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                    platform::Error *error) override;

private:
    explicit QMSequenceDocument(const platform::AnyObject &editedObject);
    std::optional<QMMoleculeType> contentMoleculeType() const;

    // The class of the object being taken from a file while the document has none yet.
    std::optional<std::type_index> m_incomingClass;
};
