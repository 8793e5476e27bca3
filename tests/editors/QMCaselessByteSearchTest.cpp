/*
 * Checks a case-insensitive search that takes its pattern as Unicode text and looks for it in a
 * window of raw bytes. The window's start and excluded end are offsets into the whole array, and
 * hits come back as offsets from the array's start, or as nullopt. The long-text tests repeat the
 * search, moving one end of the window past each hit.
 */
#include "editors/QMCaselessByteSearch.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(QMCaselessByteSearchTest, FindsFirstAndLastIgnoringCase)
{
    const QByteArray bytes("acgTACGtacgt\xc9\xe9");
    const QMCaselessByteSearch acg(QStringLiteral("ACG"));
    EXPECT_EQ(acg.findFirst(bytes.constData(), 0, bytes.size()), 0);
    EXPECT_EQ(acg.findFirst(bytes.constData(), 1, bytes.size()), 4);
    EXPECT_EQ(acg.findLast(bytes.constData(), 0, bytes.size()), 8);
    // Occurrences must lie wholly within the window.
    EXPECT_EQ(acg.findLast(bytes.constData(), 0, 10), 4);
    EXPECT_EQ(acg.findFirst(bytes.constData(), 9, 12), std::nullopt);
    EXPECT_EQ(acg.findLast(bytes.constData(), 5, 7), std::nullopt);

    // The pattern has the small letter first and the data has the capital first, at offsets 12 and
    // 13, so both letters match only by ignoring case.
    const QMCaselessByteSearch accented(QStringLiteral("\u00e9\u00c9"));
    EXPECT_EQ(accented.findFirst(bytes.constData(), 0, bytes.size()), 12);
    // The multiplication and division signs are no letter pair.
    const QByteArray signs("\xd7");
    EXPECT_EQ(QMCaselessByteSearch(QStringLiteral("\u00f7")).findFirst(signs.constData(), 0, 1),
              std::nullopt);
}

TEST(QMCaselessByteSearchTest, TextsThatCannotMatchFindNothing)
{
    EXPECT_FALSE(QMCaselessByteSearch(QString()).canMatch());
    EXPECT_FALSE(QMCaselessByteSearch(QStringLiteral("A\u03b1")).canMatch());
    const QByteArray bytes("AAAA");
    EXPECT_EQ(QMCaselessByteSearch(QString()).findFirst(bytes.constData(), 0, 4), std::nullopt);
}

TEST(QMCaselessByteSearchTest, FindsOccurrencesAnywhereInALongText)
{
    // Longer than several blocks, with the text straddling block boundaries.
    QByteArray bytes(3 * (1 << 18) + 100, 'a');
    const QList<qsizetype> planted = {(1 << 18) - 3, 2 * (1 << 18) - 1, 3 * (1 << 18) + 90};
    for (qsizetype at : planted)
        bytes.replace(at, 6, "GATTAC");
    const QMCaselessByteSearch search(QStringLiteral("gattac"));
    qsizetype from = 0;
    for (qsizetype at : planted) {
        const auto found = search.findFirst(bytes.constData(), from, bytes.size());
        ASSERT_EQ(found, at);
        from = *found + 1;
    }
    qsizetype to = bytes.size();
    for (auto at = planted.crbegin(); at != planted.crend(); ++at) {
        const auto found = search.findLast(bytes.constData(), 0, to);
        ASSERT_EQ(found, *at);
        // The text is six bytes long, so an end five bytes past the hit's start cuts off its last
        // byte and keeps it from being found again.
        to = *found + 5;
    }
}

TEST(QMCaselessByteSearchTest, LongTexts)
{
    QByteArray bytes((1 << 18) + 20, 'c');
    const QString needle(qsizetype(1 << 18) + 5, QLatin1Char('C'));
    const QMCaselessByteSearch search(needle);
    EXPECT_EQ(search.findFirst(bytes.constData(), 0, bytes.size()), 0);
    // The text has 2^18 + 5 bytes and the data 2^18 + 20, so 15 is the last start that fits.
    EXPECT_EQ(search.findLast(bytes.constData(), 0, bytes.size()), 15);
    EXPECT_EQ(search.findLast(bytes.constData(), 3, bytes.size() - 12), 3);
    EXPECT_EQ(search.findLast(bytes.constData(), 3, bytes.size() - 13), std::nullopt);
}

} // namespace
