/*
 * Compiles patterns and checks what a match reports: whether it matched, the captures by index,
 * the captures by name, or both from one call. A pattern goes through compiled() with its options,
 * and the resulting expression can then be run on many texts, even from several threads at once.
 * Captures are handed back through output arguments, which a failed match empties. The tables pin
 * down how options alter the dot, the anchors and the set of recognised line ends.
 */
#include "model/QMRegularExpression.h"
#include "model/QMStringAdditions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Expression = std::unique_ptr<QMRegularExpression>;

Expression compiled(const QString &pattern, qint32 options = 0)
{
    Expression expression = QMRegularExpression::expressionWithPattern(pattern, options);
    // A failure is recorded here but the null pointer is still returned, so callers assert on the
    // result before they dereference it.
    EXPECT_TRUE(expression) << pattern.toStdString();
    return expression;
}

TEST(QMRegularExpression, CapturesByIndexMarkGroupsThatTookNoPart)
{
    const Expression expression = compiled(u"^x(y)?(z)()"_s);
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->captureCount(), 3u);
    // The list starts with an old entry to show that a match replaces the content instead of
    // appending to it.
    QStringList captures{u"stale"_s};
    ASSERT_TRUE(expression->executeWithString(u"xz", &captures));
    ASSERT_EQ(captures.size(), 4);
    EXPECT_EQ(captures[0], u"xz"_s);
    // The optional (y)? took no part and gives a null string, while the empty group () did take
    // part and gives an empty, non-null one. Callers can tell the two cases apart by isNull()
    // alone, since isEmpty() is true for both.
    EXPECT_TRUE(captures[1].isNull());
    EXPECT_EQ(captures[2], u"z"_s);
    EXPECT_TRUE(captures[3].isEmpty());
    EXPECT_FALSE(captures[3].isNull());

    EXPECT_FALSE(expression->executeWithString(u"yz", &captures));
    EXPECT_TRUE(captures.isEmpty());
}

TEST(QMRegularExpression, CapturesByNameAsTheLocationGrammarAsksThem)
{
    const QString element = u"^ *(?:(?<extid>(?:\\w|[.-])+):)?"
                            "(?:(?<startmod>[<>])?(?<start>\\d+)(?:(?<operator>\\.\\.|\\.|\\^)"
                            "(?<endmod>[<>])?(?<end>\\d+))?|\"?(?<sequence>[ATGCatgc]+)\"?) *$"_s;
    // 113 is 0x71, that is the line-break bits 0x70 from the table of newline conventions plus bit
    // 0x1.
    const Expression expression = compiled(element, 113);
    ASSERT_TRUE(expression);
    const QStringList names{u"extid"_s,  u"startmod"_s, u"start"_s,    u"operator"_s,
                            u"endmod"_s, u"end"_s,      u"sequence"_s, u"unknown"_s};
    QMRegularExpression::Captures groups;
    ASSERT_TRUE(expression->executeWithString(u"J00194.1:<1..>888", names, &groups));
    // Eight names are asked for and seven come back: a name the pattern lacks gets no entry,
    // whereas a group that exists but took no part, such as sequence here, gets a null one.
    EXPECT_EQ(groups.size(), 7);
    EXPECT_FALSE(groups.contains(u"unknown"_s));
    EXPECT_EQ(groups[u"extid"_s], u"J00194.1"_s);
    EXPECT_EQ(groups[u"startmod"_s], u"<"_s);
    EXPECT_EQ(groups[u"operator"_s], u".."_s);
    EXPECT_EQ(groups[u"end"_s], u"888"_s);
    EXPECT_TRUE(groups[u"sequence"_s].isNull());

    ASSERT_TRUE(expression->executeWithString(u"\"acgt\"", names, &groups));
    EXPECT_EQ(groups[u"sequence"_s], u"acgt"_s);
    EXPECT_TRUE(groups[u"start"_s].isNull());
    // After the operator the pattern requires digits, so "1..x" fails as a whole instead of
    // matching just the "1".
    EXPECT_FALSE(expression->executeWithString(u"1..x", names, &groups));
    EXPECT_TRUE(groups.isEmpty());
}

TEST(QMRegularExpression, DuplicateNamesGiveTheGroupThatTookPart)
{
    const Expression expression = compiled(u"(?<n>a)(?<m>x)?|(?<n>b)"_s);
    ASSERT_TRUE(expression);
    QMRegularExpression::Captures groups;
    QStringList captures;
    ASSERT_TRUE(expression->executeWithString(u"b", &captures, {u"n"_s, u"m"_s}, &groups));
    EXPECT_EQ(groups[u"n"_s], u"b"_s);
    EXPECT_TRUE(groups[u"m"_s].isNull());
    // Both groups called n keep their own index, 1 and 3. QString compares null and empty as
    // equal, so this line checks the positions; the null of group m is checked above.
    EXPECT_EQ(captures, (QStringList{u"b"_s, QString(), QString(), u"b"_s}));
    ASSERT_TRUE(expression->executeWithString(u"a", {u"n"_s}, &groups));
    EXPECT_EQ(groups[u"n"_s], u"a"_s);
}

TEST(QMRegularExpression, OptionsCaseDotAndLineAnchors)
{
    struct Case
    {
        const char16_t *pattern;
        qint32 options;
        const char16_t *text;
        bool matches;
    };
    // Without MultiLine the dot also matches a line feed, ^ matches just at the start and $ just
    // at the very end, not before a final line feed. MultiLine reverses all three. Caseless
    // follows Unicode, pairing U+00DF with U+1E9E.
    const Case cases[] = {
        {u"abc", 0, u"xABC", false},
        {u"abc", QMRegularExpression::Caseless, u"xABC", true},
        {u"stra\u00dfe", QMRegularExpression::Caseless, u"STRA\u1e9eE", true},
        {u"a.b", 0, u"a\nb", true},
        {u"a.b", QMRegularExpression::MultiLine, u"a\nb", false},
        {u"^b", 0, u"a\nb", false},
        {u"^b", QMRegularExpression::MultiLine, u"a\nb", true},
        {u"a$", 0, u"a\n", false},
        {u"a$", 0, u"ba", true},
        {u"a$", QMRegularExpression::MultiLine, u"a\nb", true},
        {u"\\x{e9}+", 0, u"\u00e9\u00e9", true},
    };
    for (const Case &c : cases) {
        const Expression expression = compiled(QString::fromUtf16(c.pattern), c.options);
        ASSERT_TRUE(expression);
        EXPECT_EQ(expression->executeWithString(c.text), c.matches)
            << QString::fromUtf16(c.pattern).toStdString() << " options " << c.options;
    }
}

TEST(QMRegularExpression, NewlineConventions)
{
    struct Case
    {
        qint32 lineBreakBits;
        qint32 storedBits;
        bool cr, lf, crlf, lineSeparator;
    };
    // In "a\r\nb" the a is followed by CR, so ^a$ matches there when CR or CR LF ends a line, but
    // not when LF alone does. Bits of 0x00 are stored as the default 0x70, while 0x30 is stored
    // unchanged although it acts like 0x70.
    const Case cases[] = {
        {0x10, 0x10, false, true, false, false},
        {0x20, 0x20, true, false, true, false},
        {0x40, 0x40, false, false, true, false},
        {0x70, 0x70, true, true, true, false},
        {0x00, 0x70, true, true, true, false},
        {0x30, 0x30, true, true, true, false}, // no meaning: any of CR, LF, CR LF
        {0xF0, 0xF0, true, true, true, true},
    };
    const char16_t *texts[] = {u"a\rb", u"a\nb", u"a\r\nb", u"a\u2028b"};
    for (const Case &c : cases) {
        const Expression expression =
            compiled(u"^a$"_s, QMRegularExpression::MultiLine | c.lineBreakBits);
        ASSERT_TRUE(expression);
        EXPECT_EQ(expression->options(), QMRegularExpression::MultiLine | c.storedBits);
        const bool expected[] = {c.cr, c.lf, c.crlf, c.lineSeparator};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expression->executeWithString(texts[i]), expected[i])
                << "bits " << c.lineBreakBits << " text " << i;
    }
}

TEST(QMRegularExpression, PatternsThatDoNotCompileGiveNoExpression)
{
    // In turn: an unclosed group, an unknown escape, a reversed range and a quantifier with
    // nothing to repeat.
    for (const QString &pattern : {u"(ab"_s, u"a\\y"_s, u"[z-a]"_s, u"*a"_s})
        EXPECT_FALSE(QMRegularExpression::expressionWithPattern(pattern)) << pattern.toStdString();

    QStringList captures{u"stale"_s};
    EXPECT_FALSE(QMStringAdditions::matchPattern(u"ab", u"(ab"_s, 0, &captures));
    EXPECT_TRUE(captures.isEmpty());
}

TEST(QMRegularExpression, SearchesFromTheStartAndReadsUtf8Offsets)
{
    const Expression expression = compiled(u"Writing index '(\\w+)'"_s);
    ASSERT_TRUE(expression);
    QStringList captures;
    // The two umlauts take two bytes each in UTF-8, so "id" starts at byte 20 but at string index
    // 18. Offsets used without conversion would cut the captures two places late.
    ASSERT_TRUE(expression->executeWithString(u"\u00e4\u00f6 Writing index 'id' done", &captures));
    EXPECT_EQ(captures[1], u"id"_s);
    EXPECT_EQ(captures[0], u"Writing index 'id'"_s);
}

TEST(QMRegularExpression, LongSubjectsOutgrowingTheJitStackStillMatch)
{
    const Expression expression = compiled(u"^(a|b)*c$"_s);
    ASSERT_TRUE(expression);
    // The group repeats 20,000 times before the c, which calls for far more matching state than a
    // short text does. Capture 1 holds the last repetition.
    const QString text = QString(20000, u'a') + u'c';
    QStringList captures;
    ASSERT_TRUE(expression->executeWithString(text, &captures));
    EXPECT_EQ(captures[1], u"a"_s);
}

TEST(QMRegularExpression, OneExpressionServesConcurrentMatches)
{
    const Expression expression = compiled(u"^(\\d+)\\.\\.(\\d+)$"_s);
    ASSERT_TRUE(expression);
    // Each thread writes to its own element and the vector is not resized while they run, so no
    // lock is needed.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Thread t uses the numbers from t * 100000 to t * 100000 + 1999. No two threads
                // share a number, so a capture that leaked over from another match would show.
                const QString start = QString::number(t * 100000 + i);
                QStringList captures;
                const bool matched =
                    expression->executeWithString(QString(start + u".."_s + start), &captures);
                if (!matched || captures.value(1) != start || captures.value(2) != start)
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
