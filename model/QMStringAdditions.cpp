/*
 * Formats byte sizes, rewrites paths and wraps regular-expression matching in free functions. The
 * path functions work on the text alone, apart from looking up home folders, so a path need not
 * exist. The matchRegex functions run an expression the caller keeps, while matchPattern compiles
 * one for each call and treats a failed compilation as no match.
 */
#include "model/QMStringAdditions.h"

#include "model/QMUUID.h"

#include <QDir>
#include <QFile>

#include <cmath>

#include <pwd.h>

namespace QMStringAdditions {

namespace {

struct ByteUnit
{
    quint64 size;
    const char *format;
};

// Whether the directory is the path or one of its ancestors.
bool containsPath(const QString &directory, const QString &path)
{
    // The root needs its own case, as its text already ends in the separator looked for below. For
    // other directories that separator keeps "/a/b" from containing "/a/bc".
    if (directory == QLatin1String("/"))
        return true;
    return path.startsWith(directory) &&
           (path.size() == directory.size() || path[directory.size()] == u'/');
}

// Redundant separators, "." and ".." resolved; ".." above the root is the root.
QString standardizedPath(const QString &path)
{
    QString clean = QDir::cleanPath(path);
    // cleanPath() can leave ".." at the root, so each leading "/.." is cut off: "/../../a" becomes
    // "/../a", then "/a".
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    return clean == QLatin1String("/..") ? QStringLiteral("/") : clean;
}

} // namespace

QString stringDescriptionOfByteSize(quint64 size)
{
    static const ByteUnit units[] = {
        {quint64(1) << 40, "%.1f TiB"},
        {quint64(1) << 30, "%.1f GiB"},
        {quint64(1) << 20, "%.1f MiB"},
        {quint64(1) << 10, "%.1f KiB"},
    };
    for (const ByteUnit &unit : units) {
        // The value is rounded to tenths before formatting, so that halves go up: 1280 bytes are
        // 12.5 tenths of a KiB, rounded to 13 and shown as "1.3 KiB".
        if (size >= unit.size)
            return QString::asprintf(unit.format,
                                     std::round(double(size) * 10 / double(unit.size)) * 0.1);
    }
    return QString::asprintf("%d B", int(size));
}

QString generateUUID()
{
    return QMUUID::UUID().stringRepresentation();
}

QString pathRelativeToDirectory(const QString &path, const QString &directory)
{
    const QString target = standardizedPath(path);
    QString base = standardizedPath(directory);
    if (!target.startsWith(u'/') || !base.startsWith(u'/'))
        return QString();
    QString relative = QStringLiteral(".");
    // Climbs from the directory until it contains the path, adding one ".." per step; the root
    // contains every absolute path, so the loop ends. From "/a/d" to "/a/b/c" the base becomes
    // "/a", and "./..//b/c" is cleaned to "../b/c".
    while (!containsPath(base, target)) {
        base.truncate(base.lastIndexOf(u'/'));
        if (base.isEmpty())
            base = QStringLiteral("/");
        relative += QLatin1String("/..");
    }
    return QDir::cleanPath(relative + u'/' + target.mid(base.size()));
}

bool matchRegex(QStringView string, const QMRegularExpression &expression)
{
    return expression.executeWithString(string);
}

bool matchRegex(QStringView string, const QMRegularExpression &expression,
                QStringList *captureByIndexIn)
{
    return expression.executeWithString(string, captureByIndexIn);
}

bool matchRegex(QStringView string, const QMRegularExpression &expression,
                const QStringList &captureByKeys, QMRegularExpression::Captures *in)
{
    return expression.executeWithString(string, captureByKeys, in);
}

bool matchPattern(QStringView string, const QString &pattern, qint32 options)
{
    return matchPattern(string, pattern, options, nullptr);
}

bool matchPattern(QStringView string, const QString &pattern, qint32 options,
                  QStringList *captureByIndexIn)
{
    // Cleared before compiling, so a pattern that fails to compile leaves no captures of an
    // earlier match.
    if (captureByIndexIn)
        captureByIndexIn->clear();
    const auto expression = QMRegularExpression::expressionWithPattern(pattern, options);
    return expression && expression->executeWithString(string, captureByIndexIn);
}

bool matchPattern(QStringView string, const QString &pattern, qint32 options,
                  const QStringList &captureByKeys, QMRegularExpression::Captures *in)
{
    if (in)
        in->clear();
    const auto expression = QMRegularExpression::expressionWithPattern(pattern, options);
    return expression && expression->executeWithString(string, captureByKeys, in);
}

QStringList topLevelComponentsSeparatedByCharacter(QStringView string, QChar character,
                                                   QChar nestingIncrementor, QChar decrementor)
{
    QStringList parts;
    int depth = 0;
    qsizetype partStart = 0;
    // A separator splits just at depth 0: "a,f(b,c),d" with parentheses as nesting gives "a",
    // "f(b,c)" and "d".
    for (qsizetype i = 0; i < string.size(); ++i) {
        const QChar c = string[i];
        if (c == nestingIncrementor) {
            ++depth;
        } else if (c == decrementor) {
            --depth;
        } else if (c == character && depth == 0) {
            parts.append(string.sliced(partStart, i - partStart).toString());
            partStart = i + 1;
        }
    }
    // The rest after the last separator, empty when the text is empty or ends in a separator.
    parts.append(string.sliced(partStart).toString());
    return parts;
}

QString stringByExpandingTildeInPath(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else if (const passwd *entry = getpwnam(QFile::encodeName(user).constData())) {
        // Copied at once, since a later getpwnam() may overwrite the entry.
        home = QFile::decodeName(entry->pw_dir);
    } else {
        return path;
    }
    return slash < 0 ? home : home + path.mid(slash);
}

QString stringByAbbreviatingWithTildeInPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The added separator keeps a sibling folder whose name merely starts like the home folder's
    // from matching.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

} // namespace QMStringAdditions
