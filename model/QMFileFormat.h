#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// Keys of an entry of the "Formats" resource.
inline const QString QMFormatName = QStringLiteral("QMFormatName");
inline const QString QMFormatEMBOSSIDs = QStringLiteral("QMFormatEMBOSSIDs");
inline const QString QMFormatStadenID = QStringLiteral("QMFormatStadenID");
inline const QString QMFormatJmolID = QStringLiteral("QMFormatJmolID");
inline const QString QMFormatMRSScripts = QStringLiteral("QMFormatMRSScripts");
inline const QString QMFormatContent = QStringLiteral("QMFormatContent");
inline const QString QMFormatSequenceContent = QStringLiteral("QMFormatSequenceContent");
inline const QString QMFormatEMBOSSSupport = QStringLiteral("QMFormatEMBOSSSupport");
inline const QString QMFormatStadenSupport = QStringLiteral("QMFormatStadenSupport");
inline const QString QMFormatJmolSupport = QStringLiteral("QMFormatJmolSupport");
// Key of a document type of the information dictionary: the identifier of its format.
inline const QString QMFormat = QStringLiteral("QMFormat");

// One file format of the table in the bundle resource "Formats": how the format is read
// and written (natively, through EMBOSS, the trace library or Jmol) and what it holds.
// The table is built at first use; its formats live for the whole run, so callers keep
// plain pointers to them. Safe to use from any thread.
class QMFileFormat
{
public:
    // Identifiers in plain text order.
    static QStringList allFormatIdentifiers();
    // Sorted with nameCaseInsensitiveCompare.
    static QList<const QMFileFormat *> allFormats();
    static const QMFileFormat *formatWithIdentifier(const QString &identifier);
    static const QMFileFormat *formatWithName(const QString &name);
    static const QMFileFormat *formatForDocumentType(const QString &documentType);
    // The first document type, in the information dictionary's order, naming the format's
    // identifier; null when none does.
    static QString documentTypeForFormat(const QMFileFormat *format);

    // Drops the table, so that the next use builds it again from the current main bundle.
    // Formats handed out before stay valid.
    static void resetForTesting();

    QMFileFormat(const QVariantMap &dict, const QString &identifier)
        : m_dict(dict), m_identifier(identifier)
    {
    }
    // None unless the dictionary is a dictionary.
    static std::unique_ptr<QMFileFormat> withFileFormatDictionary(const QVariant &dictionary,
                                                                  const QString &identifier);

    const QVariantMap &dict() const { return m_dict; }
    QString identifier() const { return m_identifier; }
    QString name() const { return stringForKey(QMFormatName); }

    // A list as it is, a text split at ",", a number as a one-element list; else empty.
    QVariantList arrayForKey(const QString &key) const;
    // A text as it is, a list joined with ",", a number as its integer value; else null.
    QString stringForKey(const QString &key) const;
    // A number as it is (integer, real or boolean); a text "true" or "yes" (any case) gives
    // true, "false" or "no" false, any other text its integer value; else invalid (none).
    QVariant numberForKey(const QString &key) const;

    // Null when there is none.
    QString EMBOSSID() const;
    QStringList EMBOSSAliases() const;
    // 0 when absent: the trace library then detects the format.
    int stadenID() const;
    QString jmolID() const { return stringForKey(QMFormatJmolID); }
    QStringList mrsScriptNames() const { return textsForKey(QMFormatMRSScripts); }

    bool supportsSequence() const { return lists(QMFormatContent, u"seq"); }
    bool supportsAlignment() const { return lists(QMFormatContent, u"aln"); }
    bool supportsTrace() const { return lists(QMFormatContent, u"trace"); }
    bool supportsStructure() const { return lists(QMFormatContent, u"struct"); }
    bool oneSequenceOnly() const { return supportsSequence() && !supportsAlignment(); }
    bool supportsNucleic() const { return lists(QMFormatSequenceContent, u"nuc"); }
    bool supportsProtein() const { return lists(QMFormatSequenceContent, u"prt"); }
    bool supportsFeatureTable() const { return lists(QMFormatSequenceContent, u"feat"); }

    // Whether the sequence record reads (writes) the format itself.
    bool nativeReadable() const;
    bool nativeWritable() const;
    bool EMBOSSReadable() const { return lists(QMFormatEMBOSSSupport, u"read"); }
    bool EMBOSSWritable() const { return lists(QMFormatEMBOSSSupport, u"write"); }
    bool stadenReadable() const { return lists(QMFormatStadenSupport, u"read"); }
    bool stadenWritable() const { return lists(QMFormatStadenSupport, u"write"); }
    bool jmolReadable() const { return lists(QMFormatJmolSupport, u"read"); }
    bool jmolWritable() const { return lists(QMFormatJmolSupport, u"write"); }

    // Negative, zero or positive as the display names compare, ignoring case.
    int nameCaseInsensitiveCompare(const QMFileFormat &other) const;
    int nameCaseInsensitiveCompare(const QString &name) const;

private:
    // The texts of the list (numbers as their integer values).
    QStringList textsForKey(const QString &key) const;
    bool lists(const QString &key, QStringView text) const;

    QVariantMap m_dict;
    QString m_identifier;
};
