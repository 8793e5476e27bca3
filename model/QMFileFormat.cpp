/*
 * Answers questions about file formats from a table made of the "Formats" property list and the
 * bundle's document types. The static lookups go through table(), which builds a FormatTable at
 * first use and shares it between threads. A format object keeps its raw dictionary entry and
 * converts values between list, text and number at each call. What a format holds and which
 * outside tools support it is answered by lists(), on top of arrayForKey. A table that is dropped
 * moves to retiredTables, since callers hold plain pointers into it.
 */
#include "model/QMFileFormat.h"

#include "model/QMSequence.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/TextValue.h"

#include <QMap>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Read without a lock once published, so it must not change after buildTable returns it.
struct FormatTable
{
    // Owns the formats; the plain pointers in sortedFormats point to the same objects.
    QMap<QString, std::shared_ptr<const QMFileFormat>> formats;
    QList<const QMFileFormat *> sortedFormats;
    // Document type name and format identifier, in the information dictionary's order.
    QList<std::pair<QString, QString>> documentTypes;
};

// Both list types count, because a QVariant made from a QStringList has its own type id.
bool isList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// The integer value of a number, truncating reals.
qint64 integerOfNumber(const QVariant &number)
{
    if (number.typeId() == QMetaType::Double)
        return qint64(number.toDouble());
    return number.toLongLong();
}

// Narrowed to int, so a real loses its fraction (2.9 gives "2") and a boolean gives "1" or "0".
QString textOfNumber(const QVariant &number)
{
    return QString::number(int(integerOfNumber(number)));
}

// An absent or unreadable resource, or one whose root is not a dictionary, gives an empty map, and
// the table then simply has no formats.
QVariantMap readFormatsResource()
{
    const QString path = platform::AppResources::shared().pathForResource(QStringLiteral("Formats"),
                                                                          QStringLiteral("plist"));
    if (path.isNull())
        return {};
    const std::optional<QVariant> root = platform::PropertyList::readFile(path);
    return root && root->typeId() == QMetaType::QVariantMap ? root->toMap() : QVariantMap();
}

std::shared_ptr<const FormatTable> buildTable()
{
    auto table = std::make_shared<FormatTable>();
    const QVariantMap entries = readFormatsResource();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // An entry that is not a dictionary gives null and is left out, so the stored pointers are
        // never null and the loops below may dereference them.
        if (std::unique_ptr<QMFileFormat> format =
                QMFileFormat::withFileFormatDictionary(it.value(), it.key()))
            table->formats.insert(it.key(), std::move(format));
    }
    for (const auto &format : std::as_const(table->formats))
        table->sortedFormats.append(format.get());
    // The map hands out formats in identifier order and the sort is stable, so names that differ
    // only in letter case stay in identifier order.
    std::stable_sort(table->sortedFormats.begin(), table->sortedFormats.end(),
                     [](const QMFileFormat *a, const QMFileFormat *b) {
                         return a->nameCaseInsensitiveCompare(*b) < 0;
                     });

    const QVariantList types = platform::Bundle::mainBundle()
                                   .objectForInfoDictionaryKey(platform::CFBundleDocumentTypes)
                                   .toList();
    for (const QVariant &type : types) {
        const QVariantMap entry = type.toMap();
        const QVariant identifier = entry.value(QMFormat);
        const QVariant name = entry.value(platform::CFBundleTypeName);
        // Both values must be texts. The identifier is not checked against the formats here, so a
        // document type may name a format the table lacks.
        if (identifier.typeId() == QMetaType::QString && name.typeId() == QMetaType::QString)
            table->documentTypes.append({name.toString(), identifier.toString()});
    }
    return table;
}

// Guards currentTable and retiredTables, but not the contents of a table.
std::mutex tableMutex;
std::shared_ptr<const FormatTable> currentTable;
// Tables dropped for tests, kept so that their formats stay valid.
std::vector<std::shared_ptr<const FormatTable>> retiredTables;

// Built outside the lock: a missing resource shows an alert, and whatever runs while it is
// up may ask for formats again.
std::shared_ptr<const FormatTable> table()
{
    {
        std::lock_guard lock(tableMutex);
        if (currentTable)
            return currentTable;
    }
    std::shared_ptr<const FormatTable> built = buildTable();
    std::lock_guard lock(tableMutex);
    // Another caller may have installed its table during the build. The first one stays, so that
    // everyone gets pointers to the same format objects.
    if (!currentTable)
        currentTable = std::move(built);
    else
        retiredTables.push_back(std::move(built));
    return currentTable;
}

} // namespace

QStringList QMFileFormat::allFormatIdentifiers()
{
    return table()->formats.keys();
}

QList<const QMFileFormat *> QMFileFormat::allFormats()
{
    return table()->sortedFormats;
}

// The plain pointer outlives the local shared pointer because currentTable or retiredTables keeps
// the table. An unknown identifier gives null.
const QMFileFormat *QMFileFormat::formatWithIdentifier(const QString &identifier)
{
    const auto formats = table();
    const auto it = formats->formats.constFind(identifier);
    return it == formats->formats.cend() ? nullptr : it->get();
}

// Compares exactly, letter case included. When several formats share the name, the one with the
// lowest identifier wins, as the map is walked in key order.
const QMFileFormat *QMFileFormat::formatWithName(const QString &name)
{
    for (const auto &format : std::as_const(table()->formats)) {
        if (format->name() == name)
            return format.get();
    }
    return nullptr;
}

// The first entry with this type name decides, even if its identifier is not in the table; the
// result is then null and later entries are not tried.
const QMFileFormat *QMFileFormat::formatForDocumentType(const QString &documentType)
{
    for (const auto &[type, identifier] : std::as_const(table()->documentTypes)) {
        if (type == documentType)
            return formatWithIdentifier(identifier);
    }
    return nullptr;
}

QString QMFileFormat::documentTypeForFormat(const QMFileFormat *format)
{
    if (!format)
        return {};
    for (const auto &[type, identifier] : std::as_const(table()->documentTypes)) {
        if (identifier == format->identifier())
            return type;
    }
    return {};
}

void QMFileFormat::resetForTesting()
{
    std::lock_guard lock(tableMutex);
    // Moved to the retired tables instead of released, which would destroy formats that callers
    // still point to.
    if (currentTable)
        retiredTables.push_back(std::move(currentTable));
    currentTable.reset();
}

std::unique_ptr<QMFileFormat> QMFileFormat::withFileFormatDictionary(const QVariant &dictionary,
                                                                     const QString &identifier)
{
    if (dictionary.typeId() != QMetaType::QVariantMap)
        return nullptr;
    return std::make_unique<QMFileFormat>(dictionary.toMap(), identifier);
}

QVariantList QMFileFormat::arrayForKey(const QString &key) const
{
    const QVariant value = m_dict.value(key);
    if (isList(value))
        return value.toList();
    if (value.typeId() == QMetaType::QString) {
        QVariantList parts;
        // Parts are neither trimmed nor dropped when empty: "a, b" gives "a" and " b", and an
        // empty text gives one empty part.
        for (const QString &part : value.toString().split(QLatin1Char(',')))
            parts.append(part);
        return parts;
    }
    if (platform::PropertyList::isNumber(value))
        return {value};
    return {};
}

QString QMFileFormat::stringForKey(const QString &key) const
{
    const QVariant value = m_dict.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isList(value)) {
        QStringList parts;
        // An element that is neither text nor number still takes its place, as whatever toString
        // gives for it. A list of "a" and 2.7 becomes "a,2".
        for (const QVariant &element : value.toList())
            parts.append(platform::PropertyList::isNumber(element) ? textOfNumber(element)
                                                                   : element.toString());
        return parts.join(QLatin1Char(','));
    }
    if (platform::PropertyList::isNumber(value))
        return textOfNumber(value);
    return {};
}

QVariant QMFileFormat::numberForKey(const QString &key) const
{
    const QVariant value = m_dict.value(key);
    if (platform::PropertyList::isNumber(value))
        return value;
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    // The words are tested before the integer conversion, which would otherwise take them as
    // ordinary text.
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 ||
        text.compare(u"yes", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0 ||
        text.compare(u"no", Qt::CaseInsensitive) == 0)
        return false;
    return platform::TextValue::intValue(text);
}

// The first identifier is the main one and the rest are the aliases: "x,y,z" gives "x" here and
// "y", "z" from EMBOSSAliases.
QString QMFileFormat::EMBOSSID() const
{
    const QStringList ids = textsForKey(QMFormatEMBOSSIDs);
    return ids.isEmpty() ? QString() : ids.first();
}

QStringList QMFileFormat::EMBOSSAliases() const
{
    return textsForKey(QMFormatEMBOSSIDs).mid(1);
}

int QMFileFormat::stadenID() const
{
    const QVariant number = numberForKey(QMFormatStadenID);
    return number.isValid() ? int(integerOfNumber(number)) : 0;
}

// Asks QMSequence by identifier, so unlike the EMBOSS, Staden and Jmol properties this does not
// depend on the dictionary entry.
bool QMFileFormat::nativeReadable() const
{
    return QMSequence::canReadFormatWithIdentifier(m_identifier);
}

bool QMFileFormat::nativeWritable() const
{
    return QMSequence::canWriteToFormatWithIdentifier(m_identifier);
}

int QMFileFormat::nameCaseInsensitiveCompare(const QMFileFormat &other) const
{
    return nameCaseInsensitiveCompare(other.name());
}

int QMFileFormat::nameCaseInsensitiveCompare(const QString &name) const
{
    return this->name().compare(name, Qt::CaseInsensitive);
}

// Elements that are neither text nor number are skipped, so positions may shift against
// arrayForKey.
QStringList QMFileFormat::textsForKey(const QString &key) const
{
    QStringList texts;
    for (const QVariant &element : arrayForKey(key)) {
        if (element.typeId() == QMetaType::QString)
            texts.append(element.toString());
        else if (platform::PropertyList::isNumber(element))
            texts.append(textOfNumber(element));
    }
    return texts;
}

// Matches whole elements exactly, with letter case and blanks. "seq,aln" lists both "seq" and
// "aln", whereas "seq, aln" does not list "aln". Numbers never match.
bool QMFileFormat::lists(const QString &key, QStringView text) const
{
    const QVariantList elements = arrayForKey(key);
    return std::any_of(elements.cbegin(), elements.cend(), [text](const QVariant &element) {
        return element.typeId() == QMetaType::QString && element.toString() == text;
    });
}
