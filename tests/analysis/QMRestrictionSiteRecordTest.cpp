/*
 * Checks the arithmetic on restriction sites kept as QVariantMap records: matching filter words,
 * turning 1-based start and end into 0-based residue ranges, averaging cut positions, and carrying
 * ranges and sites through edits. An edit is written as its 0-based position, the residues removed
 * and the residues inserted. The tests of edited sites move the analysed range with rangeAfterEdit
 * first and hand the result to siteAfterEdit, which judges a site against the range as it stands
 * after the edit.
 */
#include "analysis/QMRestrictionSiteRecord.h"

#include <gtest/gtest.h>

using namespace QMRestrictionSiteRecord;

namespace {

// A site at 100-105 (1-based) of an EcoRI-like enzyme cutting after 101 on the given strand
// and after 105 on the other.
QVariantMap siteAt(int start, int end)
{
    return {{"start", start},         {"end", end},
            {"enzymeName", "EcoRI"},  {"restrictionSite", "GAATTC"},
            {"fivePrime", start + 1}, {"threePrime", end}};
}

} // namespace

TEST(QMRestrictionSiteRecordTest, FilterWordsAreFoundInTheNameOrTheSite)
{
    const QVariantMap site = siteAt(11, 16);
    struct Case
    {
        const char *filter;
        bool inName, inSite, matches;
    };
    // Every word has to match in a place that is switched on: "ecori gaattc" fails with names
    // alone because "gaattc" is only in the site. Splitting at single spaces leaves empty words,
    // which match anything, so "   " passes with both places off. "E.o" fails because the dot is
    // an ordinary character.
    const Case cases[] = {
        {"eco ri", true, true, true},         {"ecori gaattc", true, true, true},
        {"ecori gaattc", true, false, false}, {"gaattc", false, true, true},
        {"eco", false, true, false},          {"   ", false, false, true},
        {"x", false, false, false},           {"ECO  aat", true, true, true},
        {"bam", true, true, false},           {"E.o", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(siteMatchesFilterWords(site, QString::fromLatin1(c.filter).split(u' '), c.inName,
                                         c.inSite),
                  c.matches);
    }
}

TEST(QMRestrictionSiteRecordTest, ResiduesAndCutIndexesOfSites)
{
    EXPECT_EQ(residuesOfSite(siteAt(11, 16)), QMRange(10, 6));
    EXPECT_EQ(residuesOfSite(siteAt(16, 11)), QMRange(10, 6));
    EXPECT_EQ(residuesOfSite({}), QMRange(0, 0));
    // (12 + 16) / 2, and none for the other strand, whose cuts are missing.
    EXPECT_EQ(cutIndexesOfSite(siteAt(11, 16)), QList<quint32>{14});
    QVariantMap both = siteAt(11, 16);
    both.insert("fivePrimeRev", 9);
    both.insert("threePrimeRev", 4);
    // The other strand's cuts are averaged in whole numbers, (9 + 4) / 2 = 6, and come second in
    // the list.
    EXPECT_EQ(cutIndexesOfSite(both), (QList<quint32>{14, 6}));
}

TEST(QMRestrictionSiteRecordTest, RangesCutToTheSequence)
{
    EXPECT_EQ(rangeWithinLength(QMNotFoundRange, 300), QMRange(0, 300));
    EXPECT_EQ(rangeWithinLength({0, 0xffffffffu}, 300), QMRange(0, 300));
    // A 32-bit sum of 250 and 0xffffffff would wrap to 249, so the end has to be cut without
    // overflowing: 300 - 250 leaves 50.
    EXPECT_EQ(rangeWithinLength({250, 0xffffffffu}, 300), QMRange(250, 50));
    EXPECT_EQ(rangeWithinLength({400, 10}, 300), QMRange(300, 0));
}

TEST(QMRestrictionSiteRecordTest, TheAnalysedRangeFollowsEdits)
{
    struct Case
    {
        const char *what;
        Edit edit;
        // Residues inserted exactly at either end stay outside the range: at 100 they push it to
        // 105, at 200 they leave it alone. Only an insertion strictly inside lengthens it. For
        // {90, 20, 3}, residues 90 to 109 go and three new ones take 90 to 92, so the range starts
        // at 93 with 90 residues left.
        QMRange after;
    };
    // The range of residues 100 to 199, 0-based.
    const Case cases[] = {
        {"insertion before", {50, 0, 5}, {105, 100}},
        {"insertion at its start", {100, 0, 5}, {105, 100}},
        {"deletion before", {10, 20, 0}, {80, 100}},
        {"insertion at its end", {200, 0, 5}, {100, 100}},
        {"deletion after", {250, 10, 0}, {100, 100}},
        {"deletion over its start", {90, 20, 0}, {90, 90}},
        {"replacement over its start", {90, 20, 3}, {93, 90}},
        {"deletion of all of it", {50, 200, 0}, {50, 0}},
        {"deletion over its end", {150, 100, 0}, {100, 50}},
        {"insertion inside", {150, 0, 5}, {100, 105}},
        {"deletion inside", {150, 10, 0}, {100, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rangeAfterEdit({100, 100}, c.edit), c.after);
    }
}

TEST(QMRestrictionSiteRecordTest, SitesShiftBeforeAndAreDroppedInsideEdits)
{
    // The whole sequence of 300 residues analysed; the site covers 0-based 99 to 104.
    struct Case
    {
        const char *what;
        Edit edit;
        // The expected 1-based start, or nothing where the edit touches the site. Position 99 is
        // in front of the first residue and shifts the site; position 100 already splits it;
        // position 105 is past the last residue and changes nothing.
        std::optional<int> newStart;
    };
    const Case cases[] = {
        {"insertion of 5 before", {50, 0, 5}, 105},
        {"insertion right before its first residue", {99, 0, 5}, 105},
        {"deletion of 10 before", {10, 10, 0}, 90},
        {"insertion after its first residue", {100, 0, 5}, std::nullopt},
        {"deletion of its last residue", {104, 1, 0}, std::nullopt},
        {"deletion over its start", {95, 10, 0}, std::nullopt},
        {"one residue replaced inside", {102, 1, 1}, std::nullopt},
        {"one residue replaced before", {10, 1, 1}, 100},
        {"insertion right after its last residue", {105, 0, 5}, 100},
        {"deletion far after", {250, 40, 0}, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QMRange analysed = rangeAfterEdit({0, 300}, c.edit);
        const std::optional<QVariantMap> site = siteAfterEdit(siteAt(100, 105), c.edit, analysed);
        ASSERT_EQ(site.has_value(), c.newStart.has_value());
        if (!site)
            continue;
        // The start, the end and both cuts have to move by the same amount, so one shift checks
        // all four.
        const int shift = *c.newStart - 100;
        EXPECT_EQ(site->value("start"), 100 + shift);
        EXPECT_EQ(site->value("end"), 105 + shift);
        EXPECT_EQ(site->value("fivePrime"), 101 + shift);
        EXPECT_EQ(site->value("threePrime"), 105 + shift);
        EXPECT_EQ(site->value("enzymeName"), "EcoRI");
    }
}

TEST(QMRestrictionSiteRecordTest, SitesWhoseCutsLeaveTheAnalysedRangeAreDropped)
{
    // Residues 91 to 110 analysed and an enzyme that cuts beyond its site: deleting residues
    // after the site takes away the one it cut after, while its own residues stay.
    QVariantMap cutsBeyond = siteAt(100, 105);
    cutsBeyond.insert("threePrime", 108);
    // Removes 0-based 106 to 115, of which the range 90 to 109 loses its last four and keeps 16
    // residues, 1-based 91 to 106. The cut after 108 is then outside, while the site at 95-100
    // cuts after 96 and 100 and stays as it was.
    const Edit edit{106, 10, 0};
    const QMRange analysed = rangeAfterEdit({90, 20}, edit);
    EXPECT_EQ(analysed, QMRange(90, 16));
    EXPECT_FALSE(siteAfterEdit(cutsBeyond, edit, analysed));
    EXPECT_EQ(siteAfterEdit(siteAt(95, 100), edit, analysed), siteAt(95, 100));
    // Nothing moves when the length stays, so the cuts are not looked at.
    EXPECT_TRUE(siteAfterEdit(cutsBeyond, {107, 1, 1}, {90, 20}));
}
