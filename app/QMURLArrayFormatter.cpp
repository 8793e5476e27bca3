/*
 * Turns a file field's value into text and back. Reading starts at urlList, which accepts two
 * forms of list; singleURL narrows it to one address for the two text methods, and the placeholder
 * covers the other cases. getObjectValue goes the opposite way and produces a list of no or one
 * address.
 */
#include "app/QMURLArrayFormatter.h"

#include "model/QMStringAdditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

std::optional<QUrl> singleURL(const QVariant &value)
{
    const std::optional<QList<QUrl>> urls = QMURLArrayFormatter::urlList(value);
    if (!urls || urls->size() != 1)
        return std::nullopt;
    return urls->first();
}

} // namespace

std::optional<QList<QUrl>> QMURLArrayFormatter::urlList(const QVariant &value)
{
    // Values may hold a typed list or a general list of variants. One element that is no QUrl
    // rejects the whole general list, while an empty one gives an empty list.
    if (value.typeId() == qMetaTypeId<QList<QUrl>>())
        return value.value<QList<QUrl>>();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QUrl> urls;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QUrl)
            return std::nullopt;
        urls.append(element.toUrl());
    }
    return urls;
}

QString QMURLArrayFormatter::stringForObjectValue(const QVariant &value) const
{
    const std::optional<QUrl> url = singleURL(value);
    if (!url)
        return {};
    if (url->isLocalFile()) {
        // Cleaning drops a trailing slash, which would leave the file name empty: "/a/b/" becomes
        // "/a/b" and shows "b". The root has no name and is shown as "/".
        const QString path = QDir::cleanPath(url->toLocalFile());
        return path == u"/" ? path : QFileInfo(path).fileName();
    }
    const QString path = url->path();
    // Skipping empty parts finds "b" in "/a/b/" too; a path without parts shows the whole address.
    const QString last = path.section(u'/', -1, -1, QString::SectionSkipEmpty);
    return last.isEmpty() ? url->toDisplayString() : last;
}

QString QMURLArrayFormatter::editingStringForObjectValue(const QVariant &value) const
{
    const std::optional<QUrl> url = singleURL(value);
    if (!url)
        return {};
    return url->isLocalFile() ? QFileInfo(url->toLocalFile()).absoluteFilePath() : url->toString();
}

std::optional<QString> QMURLArrayFormatter::placeholderForObjectValue(const QVariant &value) const
{
    const std::optional<QList<QUrl>> urls = urlList(value);
    if (urls && urls->size() == 1)
        return std::nullopt;
    return urls && urls->size() > 1 ? MultipleFiles : NoFileSelected;
}

bool QMURLArrayFormatter::getObjectValue(QVariant *value, const QString &text, QString *error) const
{
    QList<QUrl> urls;
    // Paths are tested first, because as an address they would have no scheme and be refused.
    if (text.startsWith(u'/') || text.startsWith(u'~')) {
        urls.append(QUrl::fromLocalFile(
            text.startsWith(u'~') ? QMStringAdditions::stringByExpandingTildeInPath(text) : text));
    } else if (!text.isEmpty()) {
        const QUrl url(text, QUrl::StrictMode);
        // A relative address would name nothing anyone could open.
        if (!url.isValid() || url.scheme().isEmpty()) {
            if (error)
                *error = QStringLiteral("\"%1\" is not a file path or an address.").arg(text);
            return false;
        }
        urls.append(url);
    }
    // The value is written only on success; a null pointer just checks the text.
    if (value)
        *value = QVariant::fromValue(urls);
    return true;
}
