/*
 * Checks the text helpers for byte sizes, UUIDs, relative and tilde paths, character filtering,
 * nested lists and regular expressions against fixed expected values. Most tests walk a table of
 * inputs and results, so a new case is usually one more row. The tests share no state and may run
 * in any order; the tilde test alone depends on its surroundings, since it takes the home folder
 * from Qt.
 */
#include "model/QMStringAdditions.h"
#include "support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace QMStringAdditions;

namespace {

TEST(QMStringAdditions, ByteSizeTexts)
{
    // The rows sit on either side of the unit steps. The unit is chosen before rounding: 1048575
    // bytes are 1023.999 KiB, shown as 1024.0 KiB and not as 1.0 MiB. TiB is the largest unit, so
    // 2^50 bytes stay at 1024.0 TiB.
    const std::pair<quint64, const char *> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1024.0 KiB"},
        {1048576, "1.0 MiB"},
        {(quint64(1) << 30) + (quint64(1) << 28), "1.3 GiB"}, // 1.25: halves away from zero
        {quint64(1) << 40, "1.0 TiB"},
        {quint64(1) << 50, "1024.0 TiB"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(stringDescriptionOfByteSize(size), QString::fromLatin1(text)) << size;
}

TEST(QMStringAdditions, GeneratedUUIDsAreUpperCaseAndNew)
{
    const QString uuid = generateUUID();
    EXPECT_TRUE(matchPattern(uuid, u"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_s))
        << uuid.toStdString();
    // A well-formed constant would pass the pattern, so a second call has to give another value.
    EXPECT_NE(uuid, generateUUID());
}

TEST(QMStringAdditions, PathRelativeToDirectoryComparesWholeComponents)
{
    struct Case
    {
        const char *path;
        const char *directory;
        const char *relative; // nullptr: none
    };
    // "/a/bc/d" begins with the text "/a/b" but not with the component "b", hence "../bc/d". Paths
    // are cleaned first: "//a/./b/../c/" becomes /a/c, and a ".." above the root is dropped. An
    // absolute path paired with a relative or empty one has no answer.
    const Case cases[] = {
        {"/a/b/c/d", "/a/b", "c/d"},
        {"/a/x", "/a/b", "../x"},
        {"/a/bc/d", "/a/b", "../bc/d"},
        {"/a/b", "/a/b/", "."},
        {"/a/b", "/a/b/c/d", "../.."},
        {"//a/./b/../c/", "/a//", "c"},
        {"/x", "/", "x"},
        {"/", "/a", ".."},
        {"/a/../../b", "/c", "../b"},
        {"/x", "/../..", "x"},
        {"a/b", "/a", nullptr},
        {"/a", "a", nullptr},
        {"", "/", nullptr},
    };
    for (const Case &c : cases) {
        const QString relative =
            pathRelativeToDirectory(QString::fromLatin1(c.path), QString::fromLatin1(c.directory));
        if (c.relative)
            EXPECT_EQ(relative, QString::fromLatin1(c.relative)) << c.path << " in " << c.directory;
        else
            EXPECT_TRUE(relative.isNull()) << c.path << " in " << c.directory;
    }
}

TEST(QMStringAdditions, TildeStandsForAHomeFolder)
{
    // The expected values are built from this folder, so they hold for whichever account runs the
    // test.
    const QString home = QDir::homePath();
    const struct
    {
        QString path, expanded;
    } cases[] = {
        {"~", home},
        {"~/data/Ehum.cut", home + "/data/Ehum.cut"},
        {"~root/x", "/root/x"},
        {"~no-such-user-here/x", "~no-such-user-here/x"},
        {"/tmp/~/x", "/tmp/~/x"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stringByExpandingTildeInPath(c.path), c.expanded) << c.path.toStdString();
    EXPECT_EQ(stringByAbbreviatingWithTildeInPath(home), "~");
    EXPECT_EQ(stringByAbbreviatingWithTildeInPath(home + "/a/b"), "~/a/b");
    // Only whole components of the home folder count.
    EXPECT_EQ(stringByAbbreviatingWithTildeInPath(home + "x/a"), home + "x/a");
    EXPECT_EQ(stringByAbbreviatingWithTildeInPath("/usr/share"), "/usr/share");
}

TEST(QMStringAdditions, FilteringRemovesCharactersOfTheSet)
{
    const auto isSpace = [](char32_t c) { return QChar::isSpace(c); };
    EXPECT_EQ(stringByFilteringCharactersInSet(u"AC G\tT\r\n\u00a0X\u2028", isSpace), u"ACGTX"_s);

    // The emoji takes two UTF-16 units. The pair must be joined before the predicate is asked, or
    // the emoji would never match, and a kept pair must come through whole.
    const QString withEmoji = u"A\U0001F600C"_s;
    EXPECT_EQ(
        stringByFilteringCharactersInSet(withEmoji, [](char32_t c) { return c == U'\U0001F600'; }),
        u"AC"_s);
    EXPECT_EQ(stringByFilteringCharactersInSet(withEmoji, [](char32_t c) { return c == U'C'; }),
              u"A\U0001F600"_s);
}

TEST(QMStringAdditions, TopLevelComponentsSplitOutsideNesting)
{
    // A separator splits only at depth zero: in "f(g(1,2),3),4" the commas stand at depths 2, 1
    // and 0, so the last one alone splits. Empty parts are kept, which is why empty text gives one
    // empty part.
    const std::pair<const char16_t *, QStringList> cases[] = {
        {u"1..2,order(3..4,5..6)", {u"1..2"_s, u"order(3..4,5..6)"_s}},
        {u"a,,b", {u"a"_s, u""_s, u"b"_s}},
        {u"", {u""_s}},
        {u"a,", {u"a"_s, u""_s}},
        {u"f(g(1,2),3),4", {u"f(g(1,2),3)"_s, u"4"_s}},
    };
    for (const auto &[text, parts] : cases)
        EXPECT_EQ(topLevelComponentsSeparatedByCharacter(text, u',', u'(', u')'), parts)
            << QString::fromUtf16(text).toStdString();
}

TEST(QMStringAdditions, MatchingThroughTheText)
{
    // MultiLine lets $ match before the line feed after "database"; without it the dot would stop
    // at that line feed and nothing would match.
    const auto expression = QMRegularExpression::expressionWithPattern(
        u"ERROR[: ]+(.*)$"_s, QMRegularExpression::MultiLine | QMRegularExpression::NewlineLF);
    ASSERT_TRUE(expression);
    QStringList captures;
    ASSERT_TRUE(matchRegex(u"blast\nERROR: no database\nmore", *expression, &captures));
    EXPECT_EQ(captures.value(1), u"no database"_s);
    EXPECT_FALSE(matchRegex(u"all fine", *expression));

    // Of the two names asked for, the pattern has just "value", so "other" gets no entry, and
    // neither does "key", which was not asked for.
    QMRegularExpression::Captures groups;
    ASSERT_TRUE(matchPattern(u"key=value", u"(?<key>\\w+)=(?<value>\\w+)"_s, 0,
                             {u"value"_s, u"other"_s}, &groups));
    EXPECT_EQ(groups, (QMRegularExpression::Captures{{u"value"_s, u"value"_s}}));
    EXPECT_TRUE(matchPattern(u"ABC", u"b"_s, QMRegularExpression::Caseless));
    EXPECT_FALSE(matchPattern(u"ABC", u"b"_s));
}

} // namespace
