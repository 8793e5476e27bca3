// Queries reading the client script's markup, their status texts and error texts.
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMExternalDatabase.h"
#include "databases/QMMRSHit.h"
#include "databases/QMMRSQuery.h"
#include "databases/QMQueryDelegate.h"
#include "model/QMSequence.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts the update calls a query makes to its delegate, whichever query they come from.
struct UpdateCounter : QMQueryDelegate
{
    void queryResultsUpdated(QMQuery *) override { ++updates; }
    int updates = 0;
};

// Feeds markup to a query as its own reader would, in small pieces.
void feed(QMQuery &query, const QByteArray &markup,
          QStringConverter::Encoding encoding = QStringConverter::Latin1)
{
    // The query itself is the reader's delegate. The reader lives for one call, so an unfinished
    // line or open context does not reach the next feed, while hits and counts stay in the query.
    // Pieces of seven bytes split most lines, so the queries are tested on broken input too.
    QMSpartanMarkupReader reader;
    reader.setCharacterEncoding(encoding);
    reader.setDelegate(&query);
    for (qsizetype at = 0; at < markup.size(); at += 7)
        reader.readData(markup.mid(at, 7));
}

// Makes a sequence holding just these bytes, with no molecule type set here. Tests that depend on
// the type set it themselves.
QMSequencePtr residues(const QByteArray &bytes)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->insertData(bytes, 0);
    return sequence;
}

} // namespace

TEST(QueryTest, MRSMarkupGivesCountsAndHits)
{
    QMMRSQuery query("kinase");
    UpdateCounter counter;
    query.setDelegate(&counter);
    // The last score and ";" come after the hit is closed. They must neither change its relevance
    // of 87 nor add a second hit.
    feed(query, "!hitcount\n:total 120\n:included 50\n;\n"
                "!hit\n:identifier P12345\n:description A kinase\n:score 87\n"
                ":database swissprot\n;\n"
                ":score 5\n;\n");
    EXPECT_EQ(query.totalHitCount(), 120u);
    EXPECT_EQ(query.expectedHitCount(), 50u);
    EXPECT_TRUE(query.hasHitCount());
    ASSERT_EQ(query.hits().size(), 1);
    const auto hit = std::dynamic_pointer_cast<QMMRSHit>(query.hits().first());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->identifier(), "P12345");
    EXPECT_EQ(hit->description(), "A kinase");
    EXPECT_EQ(hit->queryRelevance(), 87);
    EXPECT_EQ(hit->databaseIdentifierOverride(), "swissprot");
    // One update for each of the two contexts; the values add none.
    EXPECT_EQ(counter.updates, 2);
    // A number too large for 32 bits is held at the maximum and does not wrap around. This count
    // has no "included" value, so the expected count stays at 50, and with one hit the progress is
    // 1/50.
    feed(query, "!hitcount\n:total 99999999999999999999999\n;\n");
    EXPECT_EQ(query.totalHitCount(), UINT32_MAX);
    EXPECT_DOUBLE_EQ(query.progress(), 1.0 / 50);
}

TEST(QueryTest, ProgressNeverPassesTheEndWhenTheScriptDeliversMoreThanAnnounced)
{
    QMMRSQuery query("x");
    // One hit is announced and three arrive. All three are kept, and the ratio of 3 to 1 is cut to
    // 1.0.
    feed(query, "!hitcount\n:total 3\n:included 1\n;\n!hit\n:identifier A\n;\n"
                "!hit\n:identifier B\n;\n!hit\n:identifier C\n;\n");
    EXPECT_EQ(query.hits().size(), 3);
    EXPECT_DOUBLE_EQ(query.progress(), 1.0);
}

TEST(QueryTest, BLASTMarkupGivesHitsWithTheirSegmentsInOrder)
{
    QMBLASTQuery query(residues("ACGTACGTAC"), nullptr, "blastn");
    UpdateCounter counter;
    query.setDelegate(&counter);
    // Segments are nested in their hit, so the first two "hsp" contexts belong to X1. The third
    // opens after the hit has been closed: it still causes an update, but adds no segment.
    feed(query, "!hitcount\n:total 7\n:included 3\n;\n"
                "!hit\n:identifier X1\n:description first\n:length 300\n:database embl\n"
                "!hsp\n:qloc 1..5\n:hloc 101..105\n:qseq ACGTA\n:hseq ACGTA\n:rscore 10\n"
                ":bscore 20.5\n:evalue 1.5e-10\n;\n"
                "!hsp\n:qloc 6..10\n:hloc complement(200..204)\n:qseq CGTAC\n:hseq CGTAC\n"
                ":rscore 30\n:bscore 40.25\n:evalue 0.0\n;\n;\n"
                "!hsp\n:qloc 1..2\n;\n");
    // The script's "included 3" is not taken over here, unlike in the MRS query; the total of 7
    // is.
    EXPECT_EQ(query.expectedHitCount(), 20u);
    EXPECT_EQ(query.totalHitCount(), 7u);
    ASSERT_EQ(query.hits().size(), 1);
    const auto hit = std::dynamic_pointer_cast<QMBLASTHit>(query.hits().first());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->length(), 300u);
    EXPECT_EQ(hit->databaseIdentifierOverride(), "embl");
    ASSERT_EQ(hit->segments().size(), 2);
    // The locations join the segments in order of arrival, and a match on the reverse strand keeps
    // its complement() within the joined text.
    EXPECT_EQ(hit->qLocation()->descriptor(), "order(1..5,6..10)");
    EXPECT_EQ(hit->hLocation()->descriptor(), "order(101..105,complement(200..204))");
    // The best value is the highest for the two scores but the lowest for the E-value. All three
    // come from the second segment here, though it arrived last.
    EXPECT_EQ(hit->bestRawScore(), 30);
    EXPECT_FLOAT_EQ(hit->bestBitScore(), 40.25f);
    EXPECT_DOUBLE_EQ(hit->bestEValue(), 0.0);
    EXPECT_DOUBLE_EQ(hit->segments().first()->eValue(), 1.5e-10);
    // The first segment is the worse one by raw score, bit score and E-value alike, so -1 stands
    // for a lower rank than the argument.
    EXPECT_EQ(hit->segments().first()->compareScore(*hit->segments().last()), -1);
    // Entering each of the five contexts.
    EXPECT_EQ(counter.updates, 5);
}

TEST(QueryTest, SegmentsMeasureTheirAlignment)
{
    // Column by column: a/A and c/C match regardless of case, -/g is a gap, T/G differs and a/A
    // matches. That makes 3 identical columns, while the length of 5 includes the gap.
    QMBLASTHitSegment segment;
    segment.setQSequence(residues("ac-Ta"));
    segment.setHSequence(residues("ACgGA"));
    EXPECT_EQ(segment.length(), 5u);
    EXPECT_EQ(segment.identity(), 3u);
    const auto alignment = segment.alignment();
    ASSERT_EQ(alignment->count(), 2u);

    // A hit without segments answers the worst possible values, so a segment with ordinary scores
    // beats them in a comparison. Callers must expect infinities here.
    QMBLASTHit empty;
    EXPECT_EQ(empty.bestRawScore(), std::numeric_limits<qint32>::min());
    EXPECT_TRUE(std::isinf(empty.bestBitScore()) && empty.bestBitScore() < 0);
    EXPECT_TRUE(std::isinf(empty.bestEValue()) && empty.bestEValue() > 0);
}

TEST(QueryTest, MRSStatusTexts)
{
    using State = QMQuery::State;
    // The flag separates a count of zero from a count not yet known: a finished search with a
    // known zero has "No matches", while a running one without a count is still "Searching". When
    // n equals t the total is left out, so 250 of 250 reads "250 matches". A failed search puts
    // "(failed)" after its numbers, or ends in "failed" if it has none.
    struct Case
    {
        State state;
        bool counted;
        quint32 n, t;
        const char *text;
    } cases[] = {
        {State::New, true, 1, 1, ""},
        {State::Running, true, 50, 250, "50 of 250 matches for \"kinase\" in EMBL."},
        {State::Running, false, 0, 0, "Searching for \"kinase\" in EMBL."},
        {State::Succeeded, true, 0, 0, "No matches for \"kinase\" in EMBL."},
        {State::Succeeded, true, 1, 1, "One match for \"kinase\" in EMBL."},
        {State::Succeeded, true, 250, 250, "250 matches for \"kinase\" in EMBL."},
        {State::Succeeded, true, 50, 250, "50 of 250 matches for \"kinase\" in EMBL."},
        {State::Aborted, true, 50, 250, "50 of 250 matches for \"kinase\" in EMBL (aborted)."},
        {State::Aborted, false, 0, 0, "Matches for \"kinase\" in EMBL (aborted)."},
        {State::Failed, true, 5, 9, "5 of 9 matches for \"kinase\" in EMBL (failed)."},
        {State::Failed, false, 0, 0, "Searching for \"kinase\" in EMBL failed."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMMRSQuery::statusText(c.state, c.counted, c.n, c.t, "kinase", "EMBL"), c.text);
    // Placeholders in what the user typed stay text.
    EXPECT_EQ(QMMRSQuery::statusText(State::Succeeded, true, 0, 0, "%1 %2", "D"),
              "No matches for \"%1 %2\" in D.");
}

TEST(QueryTest, BLASTStatusTexts)
{
    using State = QMQuery::State;
    // There is no flag for a known count here, so n alone decides. A running search with 0 hits is
    // still "Searching", and just a finished one says "No hits". An aborted search with 0 hits
    // drops the number, and 1 takes the singular.
    struct Case
    {
        State state;
        quint32 n;
        const char *name;
        const char *text;
    } cases[] = {
        {State::Running, 0, "ABC", "Searching with ABC in EMBL."},
        {State::Running, 2, "ABC", "2 hits for ABC in EMBL."},
        {State::Succeeded, 1, "", "1 hit in EMBL."},
        {State::Succeeded, 0, "ABC", "No hits for ABC in EMBL."},
        {State::Aborted, 3, "ABC", "3 hits for ABC in EMBL (aborted)."},
        {State::Aborted, 0, "ABC", "Hits for ABC in EMBL (aborted)."},
        {State::Failed, 4, "", "4 hits in EMBL (failed)."},
        {State::Failed, 0, "ABC", "Searching with ABC in EMBL failed."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMBLASTQuery::statusText(c.state, c.n, c.name, "EMBL"), c.text);
}

TEST(QueryTest, ErrorTextsForTheUser)
{
    // Error texts are picked out of the script's raw output, so a query that never ran will do.
    // The BLAST query skips noise, strips the "WARNING:" or "ERROR:" mark with stray colons, and
    // joins a socket failure to the error before it as one message.
    const QMBLASTQuery blast;
    EXPECT_EQ(blast.improveErrorString("noise\nWARNING: : low complexity\n"), "low complexity");
    EXPECT_EQ(
        blast.improveErrorString("ERROR: the database service cannot be reached\n"
                                 "Socket connect to 127.0.0.1:1 failed: Connection refused\n"),
        "the database service cannot be reached. Connection failed to 127.0.0.1:1 "
        "(Connection refused)");
    EXPECT_EQ(blast.improveErrorString("something else\n"), "");
    const QMMRSQuery mrs;
    // The MRS query keeps the "ERROR:" mark and removes the line breaks around the text.
    EXPECT_EQ(mrs.improveErrorString("\r\n\nERROR: no index\r\n"), "ERROR: no index");
}

TEST(QueryTest, BLASTProgramFollowsTheMoleculeTypes)
{
    // Both molecule types are set by hand, so the choice of program does not hang on what the
    // residues look like.
    const auto protein = residues("MKVLAAGIVGLLLAWSQ");
    protein->setMoleculeType(QMMoleculeType().proteinMoleculeType());
    const auto nucleic = residues("ACGTACGTACGTACGT");
    nucleic->setMoleculeType(QMMoleculeType().dnaMoleculeType());
    QMExternalDatabase dna({}, "dna"), proteins({}, "proteins");
    dna.setInfoDictionary({{"moltype", "DNA"}});
    proteins.setInfoDictionary({{"moltype", "protein"}});
    // The database's type comes from "moltype" in its info dictionary, and program names follow
    // the pair: a protein searched in a DNA database needs "tblastn", a nucleic sequence in a
    // protein database "blastx". Without a database the answer is "blastn", even for a protein.
    struct Case
    {
        const QMDatabase *database;
        const QMSequence *sequence;
        const char *program;
    } cases[] = {{&dna, protein.get(), "tblastn"},
                 {&dna, nucleic.get(), "blastn"},
                 {&proteins, nucleic.get(), "blastx"},
                 {&proteins, protein.get(), "blastp"},
                 {nullptr, protein.get(), "blastn"}};
    for (const Case &c : cases)
        EXPECT_EQ(QMBLASTQuery::BLASTProgramForDatabase(c.database, c.sequence), c.program);
    EXPECT_EQ(QMBLASTQuery::descriptionOfBLASTProgram("tblastn"), "protein sq., translated db.");
    // A program name outside the known ones gets a general text instead of an empty or failed
    // answer.
    EXPECT_EQ(QMBLASTQuery::descriptionOfBLASTProgram("psiblast"), "unknown sequence or database");
}

TEST(QueryTest, QueryWithoutALinkDoesNotStart)
{
    QMMRSQuery query("x");
    // With no link to run, start() returns quietly and the state stays New, not Failed, so a
    // caller has to check the state to notice.
    query.start();
    EXPECT_EQ(query.state(), QMQuery::State::New);
    EXPECT_FALSE(query.isRunning());
}
