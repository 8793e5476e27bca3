/*
 * Checks how a QMSequence is filled from FASTA and raw bytes and written back to them. Bytes enter
 * through withData, which gives a null pointer for refused data, or through parseData, which
 * returns false and leaves a cleared record. They leave through writeTo, and several tests feed
 * that output back in to show that both directions agree. A SequenceChangeRecorder attached before
 * the call under test collects the notifications it posts, and FullDevice plays a target that runs
 * out of room.
 */
#include "model/QMSequence.h"
#include "support/QtPrinters.h"
#include "model/SequenceChangeRecorder.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray residues(const QMSequence &sequence)
{
    return QByteArray(sequence.bytes(), sequence.length());
}

// A refused write is reported without ending the test, so the caller still compares whatever
// reached the buffer.
QByteArray written(const QMSequence &sequence, const QString &format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(sequence.writeTo(&buffer, format));
    return data;
}

// Takes at most a fixed number of bytes in all, like a full disk.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray data;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Returns a short count rather than an error: with room for 5 bytes, a first write of 8
    // returns 5 and later ones return 0. A writer that looks only for -1 would miss this.
    qint64 writeData(const char *bytes, qint64 length) override
    {
        const qint64 taken = std::min(length, m_room - data.size());
        data.append(bytes, taken);
        return taken;
    }

private:
    qint64 m_room;
};

struct FastaCase
{
    const char *what;
    QByteArray data;
    QString database, name, description;
    QByteArray residues;
};

TEST(QMSequenceFasta, ReadsTheFirstEntry)
{
    // The name ends at the first space, and a tab does not end it. A single colon splits off the
    // database, while two colons, as in "a:b:c", leave the whole text as the name. Among the
    // residues only spaces and line breaks are dropped.
    const FastaCase cases[] = {
        {"database and name", ">embl:X56734 Trifolium repens mRNA\nACGT\nTTGA\n", "embl", "X56734",
         "Trifolium repens mRNA", "ACGTTTGA"},
        {"blanks before the name, CRLF", ">  seq1\r\nAC GT\r\nGG", "", "seq1", "", "ACGTGG"},
        {"three parts", ">a:b:c rest", "", "a:b:c", "rest", ""},
        {"empty name part", ">db: desc\nA", "db", "", "desc", "A"},
        {"one blank taken", ">n  two blanks\nA", "", "n", " two blanks", "A"},
        {"tabs and digits kept", ">n\tx\nA\t1*-\n", "", "n\tx", "", "A\t1*-"},
        {"two entries", ">first\nAAAA\n>second\nCCCC\n", "", "first", "", "AAAA"},
        {"Latin-1 header", ">n caf\xe9\nA", "", "n", QString::fromUtf8("café"), "A"},
        {"no line break", ">only", "", "only", "", ""},
    };
    for (const FastaCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto sequence = QMSequence::withData(c.data, "fasta");
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->database(), c.database);
        EXPECT_EQ(sequence->name(), c.name);
        EXPECT_EQ(sequence->descriptiveInformation(), c.description);
        EXPECT_EQ(residues(*sequence), c.residues);
    }
}

// The residue scanner works on blocks of bytes; separators and the next entry's ">" must be
// found at every offset.
TEST(QMSequenceFasta, LeavesOutBlanksAndLineBreaksAnywhere)
{
    std::mt19937 random(7);
    const QByteArray alphabet = "ACGT \r\nacgt*-ACGTACGTACGT>";
    for (int round = 0; round < 300; ++round) {
        QByteArray body, expected;
        bool ended = false;
        const int size = int(random() % 90);
        for (int i = 0; i < size; ++i) {
            const char c = alphabet.at(random() % alphabet.size());
            body.append(c);
            // Set before the check below, so the '>' itself is left out as well: "AC>GT" must read
            // as "AC", even in the middle of a line.
            ended = ended || c == '>';
            if (!ended && c != ' ' && c != '\r' && c != '\n')
                expected.append(c);
        }
        auto sequence = QMSequence::withData(">n\n" + body, "fasta");
        ASSERT_TRUE(sequence);
        EXPECT_EQ(residues(*sequence), expected) << body.toStdString();
    }
}

TEST(QMSequenceFasta, RefusedDataLeavesAClearedRecordAfterACompleteChange)
{
    // A lone ">" is refused, although ">only" without residues is accepted. The last two cases
    // fail for their format alone.
    const struct
    {
        QByteArray data;
        const char *format;
    } cases[] = {
        {"", "fasta"}, {">", "fasta"}, {"ACGT", "fasta"}, {">n\nACGT", "genbank"}, {"ACGT", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.toStdString() + " as " + c.format);
        // Ten lower-case DNA letters give the old record a type, a case and a length, so each
        // reset checked below is visible.
        auto sequence = QMSequence::withData("acgtacgtac", "raw");
        sequence->setName("old");
        SequenceChangeRecorder recorder(*sequence);
        EXPECT_FALSE(sequence->parseData(c.data, c.format));
        ASSERT_EQ(recorder.notifications.size(), 2u);
        EXPECT_FALSE(recorder.pairInfo().has_value());
        EXPECT_EQ(sequence->length(), 0u);
        EXPECT_EQ(sequence->name(), "");
        EXPECT_TRUE(sequence->isUppercase());
        EXPECT_TRUE(sequence->moleculeType().isUnknown());
        EXPECT_FALSE(QMSequence::withData(c.data, c.format));
    }
}

TEST(QMSequenceFasta, ParsingTakesCaseAndGuessesInsideTheCompleteChange)
{
    QMSequence sequence;
    SequenceChangeRecorder recorder(sequence);
    // Raw data keeps its line break, which makes five bytes, the fewest that referenceGuess in
    // QMSequenceTest.cpp gives a type for.
    ASSERT_TRUE(sequence.parseData("acgt\n", "raw"));
    EXPECT_EQ(residues(sequence), "acgt\n");
    EXPECT_FALSE(sequence.isUppercase());
    EXPECT_TRUE(sequence.moleculeType().isDNA());
    // The outer pair, first and last, carries no user info and stands for the whole record. The
    // pair for the guessed type lies inside it, at 1 and 2.
    ASSERT_EQ(recorder.notifications.size(), 4u);
    EXPECT_FALSE(recorder.notifications.front().userInfo().has_value());
    EXPECT_EQ(recorder.notifications[1].userInfo(),
              (QVariantMap{{QMSequenceChangedPropertiesKey, QStringList{"moleculeType"}}}));
    EXPECT_FALSE(recorder.notifications.back().userInfo().has_value());

    // Lower-case letters behind 200 gaps leave the record uppercase, and so does "12Mkv", where a
    // capital comes before the small letters.
    ASSERT_TRUE(sequence.parseData(">n\n" + QByteArray(200, '-') + "acgt", "fasta"));
    EXPECT_TRUE(sequence.isUppercase());
    ASSERT_TRUE(sequence.parseData(">n\n12 Mkv", "fasta"));
    EXPECT_TRUE(sequence.isUppercase());
    // Empty raw data is a valid empty record, whereas empty FASTA data is refused.
    EXPECT_TRUE(sequence.parseData(QByteArray(), "raw"));
    EXPECT_EQ(sequence.length(), 0u);
}

TEST(QMSequenceFasta, WritesHeaderAndLinesOf76)
{
    QMSequence sequence;
    sequence.setDatabase("embl");
    sequence.setName("X56734");
    sequence.setAccessionNumbers("X56734 S46826");
    sequence.setDescriptiveInformation("T.repens mRNA");
    EXPECT_EQ(written(sequence, "fasta"), ">embl:X56734 X56734 S46826 T.repens mRNA\n");

    // Exactly two full lines, 2 * 76 = 152, so a writer that adds a break after every 76 residues
    // and another at the end would show a fourth line break.
    const QByteArray residues152 = QByteArray(76, 'A') + QByteArray(76, 'C');
    sequence.insertData(residues152, 0);
    const QByteArray text = written(sequence, "fasta");
    EXPECT_TRUE(text.endsWith("\n" + QByteArray(76, 'A') + "\n" + QByteArray(76, 'C') + "\n"));
    EXPECT_EQ(text.count('\n'), 3);

    // Read back, the accession numbers open the description.
    auto back = QMSequence::withData(text, "fasta");
    EXPECT_EQ(back->database(), "embl");
    EXPECT_EQ(back->name(), "X56734");
    EXPECT_EQ(back->descriptiveInformation(), "X56734 S46826 T.repens mRNA");
    EXPECT_EQ(QByteArray(back->bytes(), back->length()), residues152);

    QMSequence plain;
    plain.setName("n");
    plain.insertData("AC", 0);
    EXPECT_EQ(written(plain, "fasta"), ">n\nAC\n");
    // U+2192 has no place in Latin-1, the encoding the header is read in, so a question mark is
    // written for it.
    plain.setName(QString::fromUtf8("n\u2192"));
    EXPECT_EQ(written(plain, "fasta"), ">n?\nAC\n");
}

TEST(QMSequenceFasta, LineBreaksInTheHeaderAreWrittenAsBlanks)
{
    QMSequence sequence;
    sequence.setName("a\nb");
    sequence.setAccessionNumbers("X1;\rX2");
    // The CR LF pair becomes one blank, not two. Were the break kept, ">line two" would start a
    // second entry and the residues after it would be lost on reading.
    sequence.setDescriptiveInformation("line one\r\n>line two");
    sequence.insertData("ACGT", 0);
    const QByteArray text = written(sequence, "fasta");
    EXPECT_EQ(text, ">a b X1; X2 line one >line two\nACGT\n");
    auto back = QMSequence::withData(text, "fasta");
    EXPECT_EQ(QByteArray(back->bytes(), back->length()), "ACGT");
}

TEST(QMSequenceFasta, LongResiduesRoundTrip)
{
    // 200003 = 2631 * 76 + 47, so the last line is a partial one. The T in every seventh place
    // shifts from line to line, because 76 is no multiple of 7, and so shows a lost or swapped
    // line.
    QByteArray long_(200'003, 'G');
    for (qsizetype i = 0; i < long_.size(); i += 7)
        long_[i] = 'T';
    QMSequence sequence;
    sequence.insertData(long_, 0);
    auto back = QMSequence::withData(written(sequence, "fasta"), "fasta");
    EXPECT_EQ(QByteArray(back->bytes(), back->length()), long_);
    EXPECT_EQ(written(sequence, "raw"), long_);
}

TEST(QMSequenceFasta, WritesAppendToBuffersAndAtTheFilePosition)
{
    QMSequence sequence;
    sequence.parseData("acgt\n", "raw");
    QByteArray data = "before;";
    QBuffer buffer(&data);
    // The buffer opens at position 0, where a plain write would overwrite "before;". The expected
    // text shows that writeTo goes to the end instead.
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(sequence.writeTo(&buffer, "raw"));
    EXPECT_EQ(data, "before;acgt\n");

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("header");
    ASSERT_TRUE(sequence.writeTo(&file, "raw"));
    file.seek(0);
    EXPECT_EQ(file.readAll(), "headeracgt\n");
}

TEST(QMSequenceFasta, UnsuitableTargetsAndUnknownFormatsWriteNothing)
{
    QMSequence sequence;
    sequence.parseData(">n\nACGT", "fasta");
    // The three buffers share one array, so the single check at the end covers every refused
    // write.
    QByteArray data;
    QBuffer closed(&data);
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    QBuffer open(&data);
    open.open(QIODevice::WriteOnly);
    for (const char *format : {"fasta", "raw"}) {
        EXPECT_FALSE(sequence.writeTo(nullptr, format));
        EXPECT_FALSE(sequence.writeTo(&closed, format));
        EXPECT_FALSE(sequence.writeTo(&readOnly, format));
    }
    EXPECT_FALSE(sequence.writeTo(&open, "genbank"));
    EXPECT_TRUE(data.isEmpty());
}

TEST(QMSequenceFasta, AWriteTakenInPartFails)
{
    QMSequence sequence;
    sequence.insertData(QByteArray(1000, 'A'), 0);
    for (const char *format : {"fasta", "raw"}) {
        // Room for 999 bytes leaves out just the last of the 1000 raw residues, so a write must be
        // checked to its very end.
        for (qint64 room : {0, 5, 999}) {
            FullDevice device(room);
            EXPECT_FALSE(sequence.writeTo(&device, format)) << format << " " << room;
        }
        // 1000 residues make 14 lines, so the breaks and the short header stay well within 2000
        // bytes.
        FullDevice roomy(2000);
        EXPECT_TRUE(sequence.writeTo(&roomy, format)) << format;
    }
}

} // namespace
