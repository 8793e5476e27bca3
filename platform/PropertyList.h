#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Property lists in their XML and binary forms, read into QVariant: dictionaries become
// QVariantMap, arrays (and binary sets) QVariantList, strings QString, integers qint64
// (quint64 above its range), reals double, booleans bool, dates QDateTime in UTC and data
// QByteArray. A binary UID becomes the dictionary {"CF$UID": n}, as in the XML form.
// Writing produces the XML form; QStringList, QVariantHash and the other integer and real
// types are accepted too. XML dates carry whole seconds.
class PropertyList
{
public:
    // None when the bytes are neither form or are malformed; the reason goes to error.
    static std::optional<QVariant> fromData(const QByteArray &data, QString *error = nullptr);
    static std::optional<QVariant> readFile(const QString &path, QString *error = nullptr);

    // None when the value holds something a property list cannot (a null value, an
    // unsupported type, a text with characters XML 1.0 cannot carry).
    static std::optional<QByteArray> toXMLData(const QVariant &value, QString *error = nullptr);
    // Whether a value read from a property list is a number: an integer, a real or a boolean
    // (the XML form's booleans are numbers to a reader that asks for one).
    static bool isNumber(const QVariant &value);

    // Atomic: a failed write leaves an existing file as it was.
    static bool writeXMLFile(const QVariant &value, const QString &path, QString *error = nullptr);
};

} // namespace platform
