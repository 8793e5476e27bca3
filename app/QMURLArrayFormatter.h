#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// Shows and reads a file field's value, a list of addresses (QList<QUrl>): one address as
// its name while shown and as its full path or text while edited; none or several as a
// placeholder text.
class QMURLArrayFormatter
{
public:
    static inline const QString NoFileSelected = QStringLiteral("No file selected");
    static inline const QString MultipleFiles = QStringLiteral("Multiple files");

    // A file's name, another address's last path component; the empty text unless the value
    // is a list of exactly one address.
    QString stringForObjectValue(const QVariant &value) const;
    // A file's absolute path, another address's full text; as above otherwise.
    QString editingStringForObjectValue(const QVariant &value) const;
    // The placeholder shown (in the disabled text colour) in place of the text: none for one
    // address, "No file selected" for none or a value that is no list, "Multiple files" for
    // several.
    std::optional<QString> placeholderForObjectValue(const QVariant &value) const;
    // The empty text is the empty list; a text starting with "/" or "~" is a file's path
    // ("~" is the home folder); anything else must be an address with a scheme. False, with
    // the reason in error, for a text that forms no address.
    bool getObjectValue(QVariant *value, const QString &text, QString *error = nullptr) const;

    static std::optional<QList<QUrl>> urlList(const QVariant &value);
};
