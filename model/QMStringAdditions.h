#pragma once

#include "model/QMRegularExpression.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <concepts>

// Text utilities and regular-expression matching on any text; the text the
// operation works on is the first argument.
namespace QMStringAdditions {

// "%d B" below 1024, else one decimal digit of KiB, MiB, GiB or TiB.
QString stringDescriptionOfByteSize(quint64 size);
// A new random UUID in its upper-case text form.
QString generateUUID();
// The relative path that leads from the directory to the path, both absolute;
// a null text when either does not begin with "/". Compares whole components.
QString pathRelativeToDirectory(const QString &path, const QString &directory);
// "~" and "~/…" are the user's home folder, "~name/…" another user's; an unknown user's path
// stays as it is.
QString stringByExpandingTildeInPath(const QString &path);
// A path in the home folder as "~" or "~/…"; any other path as it is.
QString stringByAbbreviatingWithTildeInPath(const QString &path);

bool matchRegex(QStringView string, const QMRegularExpression &expression);
bool matchRegex(QStringView string, const QMRegularExpression &expression,
                QStringList *captureByIndexIn);
bool matchRegex(QStringView string, const QMRegularExpression &expression,
                const QStringList &captureByKeys, QMRegularExpression::Captures *in);

// Compile the pattern for this one call: for one-off matches. False when it does not compile.
bool matchPattern(QStringView string, const QString &pattern, qint32 options = 0);
bool matchPattern(QStringView string, const QString &pattern, qint32 options,
                  QStringList *captureByIndexIn);
bool matchPattern(QStringView string, const QString &pattern, qint32 options,
                  const QStringList &captureByKeys, QMRegularExpression::Captures *in);

// The text without the characters (Unicode code points) for which inSet is
// true, e.g. QChar::isSpace for white space and line breaks.
template <std::predicate<char32_t> Set>
QString stringByFilteringCharactersInSet(QStringView string, Set inSet)
{
    QString filtered;
    filtered.reserve(string.size());
    for (qsizetype i = 0; i < string.size(); ++i) {
        const QChar c = string[i];
        if (c.isHighSurrogate() && i + 1 < string.size() && string[i + 1].isLowSurrogate()) {
            if (!inSet(QChar::surrogateToUcs4(c, string[i + 1])))
                filtered.append(string.mid(i, 2));
            ++i;
        } else if (!inSet(char32_t(c.unicode()))) {
            filtered.append(c);
        }
    }
    return filtered;
}

// Splits at the separators that lie outside nesting; always at least one part.
QStringList topLevelComponentsSeparatedByCharacter(QStringView string, QChar character,
                                                   QChar nestingIncrementor, QChar decrementor);

} // namespace QMStringAdditions
