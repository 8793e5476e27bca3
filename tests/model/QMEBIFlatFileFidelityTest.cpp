#include "model/QMEBIFlatFile.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>

// Real database files read and written back: what the record has no field for, and every
// field it does not change, comes back as it stood; EMBOSS and Biopython read the written
// entries as they read the originals.
namespace {

// The EMBL and Swiss-Prot files of Debian's emboss-test package.
const QString kTestFolder = QStringLiteral("/usr/share/EMBOSS/test/");
const QStringList kEmblFiles = {"embl/condiv.dat",    "embl/est.dat",         "embl/fun.dat",
                                "embl/hum1.dat",      "embl/inv.dat",         "embl/pln.dat",
                                "embl/pro.dat",       "embl/rod.dat",         "embl/sts.dat",
                                "embl/syn.dat",       "embl/vrl.dat",         "embl/vrt.dat",
                                "embl/wgs.dat",       "data/dna.embl",        "data/dna.m-embl",
                                "data/emblfeat.embl", "data/em498477.emblcon"};
const QStringList kSwissFiles = {"swiss/seq.dat",      "swnew/trembl.dat",  "data/amir.swiss",
                                 "data/exu2_drops.sw", "data/prot.m-swiss", "data/prot.swiss",
                                 "data/uniprotft.sw"};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray written(const QMSequence &sequence, const QString &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(sequence.writeTo(&buffer, format));
    return bytes;
}

// An entry's lines but its ID line, split from its residue lines. The writer lays residue
// lines out itself (81 columns, counts on Swiss-Prot lines too), so of those only the
// residues count.
struct Lines
{
    QByteArrayList header;
    QByteArray residues;
};

Lines linesOf(const QByteArray &entry)
{
    Lines lines;
    for (QByteArray line : entry.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() < 2 || line.startsWith("ID"))
            continue;
        if (!line.startsWith("  ")) {
            lines.header.append(line);
            continue;
        }
        for (char c : line)
            if (c != ' ' && (c < '0' || c > '9'))
                lines.residues.append(c);
    }
    return lines;
}

// The first line where the written lines differ from those read; empty when none does.
QByteArray firstDifference(const QByteArrayList &written, const QByteArrayList &read)
{
    for (qsizetype i = 0; i < std::max(written.size(), read.size()); ++i) {
        const QByteArray a = written.value(i), b = read.value(i);
        if (a != b)
            return "line " + QByteArray::number(i) + ": written \"" + a + "\", read \"" + b + '"';
    }
    return {};
}

// The entries of a database file, each up to and including its "//" line.
QByteArrayList entriesOf(const QByteArray &data)
{
    QByteArrayList entries;
    for (qsizetype start = 0; start < data.size();) {
        qsizetype end = data.indexOf("\n//", start);
        if (end < 0)
            break;
        end = data.indexOf('\n', end + 1);
        end = end < 0 ? data.size() : end + 1;
        entries.append(data.mid(start, end - start));
        start = end;
    }
    return entries;
}

class EmbossTestFiles : public testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(kTestFolder + GetParam()))
            GTEST_SKIP() << "Debian's emboss-test is not installed at "
                         << kTestFolder.toStdString();
    }

    QString path() const { return kTestFolder + GetParam(); }
    bool isSwissProt() const { return kSwissFiles.contains(GetParam()); }
    QString format() const { return isSwissProt() ? "swissprot" : "embl"; }
    // EMBOSS's and Biopython's names of the format.
    QString peerFormat() const { return isSwissProt() ? "swiss" : "embl"; }

    // The file's entries read and written back one by one, in a file of their own.
    QString writtenFile()
    {
        QMSequenceArrayPtr array = QMSequenceArray::arrayWithData(contents(path()), format());
        EXPECT_TRUE(array);
        m_written = std::make_unique<QTemporaryFile>();
        EXPECT_TRUE(m_written->open());
        if (array) {
            EXPECT_TRUE(array->writeTo(m_written.get(), format()));
        }
        m_written->flush();
        return m_written->fileName();
    }

private:
    std::unique_ptr<QTemporaryFile> m_written;
};

TEST_P(EmbossTestFiles, EveryLineIsWrittenBack)
{
    const QByteArrayList entries = entriesOf(contents(path()));
    ASSERT_FALSE(entries.isEmpty());
    for (const QByteArray &entry : entries) {
        const QMSequencePtr sequence = QMSequence::withData(entry, format());
        ASSERT_TRUE(sequence);
        SCOPED_TRACE(sequence->name().toStdString());
        Lines read = linesOf(entry);
        const Lines back = linesOf(written(*sequence, format()));
        // emblfeat.embl's "SQ" line miscounts its bases; they are written as they are.
        if (GetParam() == "data/emblfeat.embl")
            read.header.replace(
                read.header.indexOf("SQ   Sequence 100 BP; 28 A; 20 C; 29 G; 23 T; 0 other;"),
                "SQ   Sequence 100 BP; 24 A; 26 C; 27 G; 23 T; 0 other;");
        EXPECT_EQ(firstDifference(back.header, read.header), "");
        // An ID line of the current forms is written as it was read.
        const QByteArray id = entry.left(entry.indexOf('\n'));
        if (id.contains("; SV ") || id.contains(" Reviewed;") || id.contains(" Unreviewed;")) {
            const QByteArray out = written(*sequence, format());
            EXPECT_EQ(out.left(out.indexOf('\n')), id);
        }
        EXPECT_EQ(back.residues, read.residues);
    }
}

// What a peer program prints of every entry, one line each.
QByteArray peerSummary(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// EMBOSS's own ID lines: name, version, topology, molecule type, class, division, length.
QByteArrayList seqretIdentifications(const QString &format, const QString &path)
{
    const QByteArray embl =
        peerSummary("/usr/bin/seqret",
                    {"-auto", "-sequence", format + "::" + path, "-outseq", format + "::stdout"});
    QByteArrayList lines;
    for (const QByteArray &line : embl.split('\n'))
        if (line.startsWith("ID   "))
            lines.append(line);
    return lines;
}

// Opening a file reads it in place (its residues overwrite its own bytes); the records must
// be those that reading a copy gives, down to the lines written back.
TEST_P(EmbossTestFiles, ReadingInPlaceGivesTheRecordsOfReadingACopy)
{
    const QByteArray original = contents(path());
    const QMSequenceArrayPtr copied = QMSequenceArray::arrayWithData(original, format());
    QByteArray data(original.constData(), original.size());
    const QMSequenceArrayPtr taken = QMSequenceArray::arrayTakingData(data, format());
    ASSERT_TRUE(copied);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(data.isEmpty());
    ASSERT_EQ(taken->count(), copied->count());
    for (quint32 i = 0; i < copied->count(); ++i) {
        const QMSequence &expected = *copied->objectAtIndex(i), &actual = *taken->objectAtIndex(i);
        SCOPED_TRACE(expected.name().toStdString());
        EXPECT_TRUE(actual.isEqualToSequence(expected));
        EXPECT_EQ(actual.isUppercase(), expected.isUppercase());
        EXPECT_EQ(written(actual, format()), written(expected, format()));
    }
}

TEST_P(EmbossTestFiles, SeqretReadsWrittenEntriesLikeTheOriginals)
{
    if (!QFileInfo("/usr/bin/seqret").isExecutable())
        GTEST_SKIP() << "EMBOSS seqret is not installed";
    const QByteArrayList original = seqretIdentifications(peerFormat(), path());
    ASSERT_FALSE(original.isEmpty());
    EXPECT_EQ(seqretIdentifications(peerFormat(), writtenFile()), original);
}

// Where Biopython reads a written entry otherwise than its original: name, residues, version,
// topology, molecule type, division, data class, and the identifier it makes of them. What
// the original does not state (the older ID lines have no topology, version or primary
// accession there) the written entry may state.
const char *const kBiopythonComparison = R"(
import sys
from Bio import SeqIO
try:
    originals = list(SeqIO.parse(sys.argv[1], sys.argv[3]))
except ValueError:
    sys.exit(3)
written = list(SeqIO.parse(sys.argv[2], sys.argv[3]))
if len(originals) != len(written):
    print('entries', len(originals), len(written))
keys = ('sequence_version', 'topology', 'molecule_type', 'data_file_division', 'data_class')
for o, w in zip(originals, written):
    for key in keys:
        if o.annotations.get(key) is not None and o.annotations.get(key) != w.annotations.get(key):
            print(o.name, key, o.annotations.get(key), w.annotations.get(key))
    # Constructed (CON) entries have a length but no residues.
    same = len(o.seq) == len(w.seq) and (not o.seq.defined or str(o.seq) == str(w.seq))
    if o.name != w.name or not same:
        print(o.name, 'name or residues', w.name)
    # The older EMBL ID line names the entry, the current one its primary accession.
    if o.id.split('.')[0] == o.name and o.id != w.id:
        print(o.name, 'id', o.id, w.id)
)";

TEST_P(EmbossTestFiles, BiopythonReadsWrittenEntriesLikeTheOriginals)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {"-c", "import Bio"}) != 0)
        GTEST_SKIP() << "Debian's python3-biopython is not installed";
    QProcess process;
    process.start(python, {"-c", kBiopythonComparison, path(), writtenFile(), peerFormat()});
    ASSERT_TRUE(process.waitForFinished(60000));
    if (process.exitCode() == 3)
        GTEST_SKIP() << "Biopython cannot read the original (older GN lines)";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(process.readAllStandardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, EmbossTestFiles, testing::ValuesIn(kEmblFiles + kSwissFiles),
                         [](const testing::TestParamInfo<QString> &info) {
                             QString name = info.param;
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

// An entry with lines of every kind, small enough to read in a failure message.
const QByteArray kEntry =
    "ID   X1; SV 2; linear; genomic DNA; STD; HUM; 70 BP.\n"
    "XX\n"
    "AC   X1; X2;\n"
    "XX\n"
    "DT   01-JAN-2000 (Rel. 62, Created)\n"
    "XX\n"
    "DE   A description that the database wrapped at a word boundary after\n"
    "DE   some seventy columns.\n"
    "XX\n"
    "KW   first; second.\n"
    "XX\n"
    "OS   Homo sapiens (human)\n"
    "OC   Eukaryota; Metazoa.\n"
    "XX\n"
    "RN   [1]\n"
    "RP   1-70\n"
    "RX   DOI; 10.1000/xyz.\n"
    "RA   Someone A.;\n"
    "RT   \"A title\";\n"
    "RL   Submitted (01-JAN-2000) to the INSDC.\n"
    "XX\n"
    "DR   MD5; 0123456789abcdef.\n"
    "XX\n"
    "FH   Key             Location/Qualifiers\n"
    "FH\n"
    "FT   source          1..70\n"
    "FT                   /organism=\"Homo sapiens\"\n"
    "FT   CDS             10..60\n"
    "FT                   /gene=\"abc\"\n"
    "FT   repeat_region   20..30\n"
    "XX\n"
    "SQ   Sequence 70 BP; 18 A; 18 C; 17 G; 17 T; 0 other;\n"
    "     acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt        60\n"
    "     acgtacgtac                                                          70\n"
    "//\n";

QByteArrayList linesOfText(const QByteArray &text)
{
    QByteArrayList lines = text.split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The lines of the written entry that are not lines of the read one, and the read lines it
// lacks.
std::pair<QByteArrayList, QByteArrayList> changedLines(const QByteArray &read,
                                                       const QByteArray &written)
{
    const QByteArrayList before = linesOfText(read), after = linesOfText(written);
    QByteArrayList added, removed;
    for (const QByteArray &line : after)
        if (!before.contains(line))
            added.append(line);
    for (const QByteArray &line : before)
        if (!after.contains(line))
            removed.append(line);
    return {added, removed};
}

TEST(QMEBIFlatFileFidelity, EditsChangeOnlyTheirLines)
{
    const QMSequencePtr unchanged = QMSequence::withData(kEntry, "embl");
    ASSERT_TRUE(unchanged);
    // Residue lines are laid out to 81 columns; everything else stands as it was.
    EXPECT_EQ(linesOfText(written(*unchanged, "embl")).mid(0, 32), linesOfText(kEntry).mid(0, 32));

    struct Case
    {
        const char *what;
        std::function<void(QMSequence &)> edit;
        QByteArrayList added, removed;
    };
    const Case cases[] = {
        {"description",
         [](QMSequence &s) { s.setDescriptiveInformation("Short."); },
         {"DE   Short."},
         {"DE   A description that the database wrapped at a word boundary after",
          "DE   some seventy columns."}},
        {"a feature's qualifier",
         [](QMSequence &s) {
             s.objectInFeaturesAtIndex(1)->insertObjectInQualifiersAtIndex(
                 QMFeatureQualifier::qualifierWithName("pseudo"), 1);
         },
         {"FT                   /pseudo"},
         {}},
        {"a feature removed",
         [](QMSequence &s) { s.removeObjectFromFeaturesAtIndex(0); },
         {},
         {"FT   source          1..70", "FT                   /organism=\"Homo sapiens\""}},
        {"a comment where there was none",
         [](QMSequence &s) { s.setComments({"new"}); },
         {"CC   new"},
         {}},
        {"a residue",
         [](QMSequence &s) {
             s.replaceCharactersInRange({0, 1}, QByteArray("g"));
         },
         {"SQ   Sequence 70 BP; 17 A; 18 C; 18 G; 17 T; 0 other;",
          "     gcgtacgtac gtacgtacgt acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt         60"},
         {"SQ   Sequence 70 BP; 18 A; 18 C; 17 G; 17 T; 0 other;",
          "     acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt         60"}},
    };
    const QByteArray before = written(*unchanged, "embl");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QMSequencePtr sequence = QMSequence::withData(kEntry, "embl");
        c.edit(*sequence);
        const QByteArray after = written(*sequence, "embl");
        const auto [added, removed] = changedLines(before, after);
        EXPECT_EQ(added, c.added) << after.constData();
        EXPECT_EQ(removed, c.removed) << after.constData();
        const QMSequencePtr reread = QMSequence::withData(after, "embl");
        ASSERT_TRUE(reread);
        EXPECT_TRUE(reread->isEqualToSequence(*sequence)) << after.constData();
    }
}

// Fields the entry had no lines for go where the writer puts them, after the lines of the
// field before them (the organelle after the classification, comments after the feature
// table); a copy and a record that took the fields over write the kept lines too.
TEST(QMEBIFlatFileFidelity, NewFieldsGoWhereTheFormatHasThem)
{
    const QMSequencePtr sequence = QMSequence::withData(kEntry, "embl");
    ASSERT_TRUE(sequence);
    sequence->setComments({"new"});
    sequence->setOrganelle("Mitochondrion");
    const QByteArrayList lines = linesOfText(written(*sequence, "embl"));
    EXPECT_EQ(lines.indexOf("OG   Mitochondrion"), lines.indexOf("OC   Eukaryota; Metazoa.") + 1);
    EXPECT_EQ(lines.indexOf("CC   new"), lines.indexOf("FT   repeat_region   20..30") + 1);

    QMSequence taken;
    taken.takeIvarsFrom(*sequence);
    EXPECT_EQ(written(taken, "embl"), written(*sequence, "embl"));
    EXPECT_EQ(written(*sequence->copy(), "embl"), written(*sequence, "embl"));
    // A constructed entry keeps the length its "CO" line builds; given residues, their "SQ"
    // line comes last, right before them.
    const QByteArray constructed = "ID   C1; SV 1; linear; genomic DNA; CON; HUM; 2000 BP.\n"
                                   "XX\n"
                                   "CO   join(A1.1:1..1000,A2.1:1..1000)\n"
                                   "//\n";
    const QMSequencePtr con = QMSequence::withData(constructed, "embl");
    ASSERT_TRUE(con);
    EXPECT_EQ(written(*con, "embl"), constructed);
    con->insertData("acgt", 0);
    EXPECT_TRUE(written(*con, "embl")
                    .contains("CO   join(A1.1:1..1000,A2.1:1..1000)\n"
                              "SQ   Sequence 4 BP;\n"
                              "     acgt "))
        << written(*con, "embl").constData();

    // A parse replaces the kept lines; a cleared record has none.
    sequence->parseData(">x\nACGT\n", "fasta");
    EXPECT_FALSE(written(*sequence, "embl").contains("RN   [1]"));
}

// The same features in the old Swiss-Prot columns and in the current UniProt layout.
const QByteArray kOldFeatureTable = "ID   TEST_HUMAN     STANDARD;      PRT;   200 AA.\n"
                                    "FT   SIGNAL        1     24       By similarity.\n"
                                    "FT   CHAIN        25    196       Protein X, a name that\n"
                                    "FT                                goes on.\n"
                                    "FT                                /FTId=PRO_0000031999.\n"
                                    "FT   NON_TER       1      1\n"
                                    "FT   DOMAIN       <1     50       Partial.\n"
                                    "FT   REGION       60    >70\n"
                                    "FT   DISULFID      ?     31\n"
                                    "FT   SITE        ?80    ?80       Uncertain.\n"
                                    "FT   CONFLICT    100    100       A -> B (in Ref. 1).\n";
const QByteArray kNewFeatureTable =
    "ID   TEST_HUMAN              Reviewed;         200 AA.\n"
    "FT   SIGNAL          1..24\n"
    "FT                   /note=\"By similarity.\"\n"
    "FT   CHAIN           25..196\n"
    "FT                   /note=\"Protein X, a name that goes on.\"\n"
    "FT                   /id=\"PRO_0000031999\"\n"
    "FT   NON_TER         1\n"
    "FT   DOMAIN          <1..50\n"
    "FT                   /note=\"Partial.\"\n"
    "FT   REGION          60..>70\n"
    "FT   DISULFID        ?..31\n"
    "FT   SITE            ?80\n"
    "FT                   /note=\"Uncertain.\"\n"
    "FT   CONFLICT        100\n"
    "FT                   /note=\"A -> B (in Ref. 1).\"\n";

QMSequencePtr proteinWithTable(const QByteArray &table)
{
    return QMSequence::withData(table + "SQ   SEQUENCE   200 AA;\n" + "     " +
                                    QByteArray(200, 'M') + "\n//\n",
                                "swissprot");
}

QStringList locationsOf(const QMSequence &sequence)
{
    QStringList locations;
    for (const QMFeaturePtr &feature : sequence.features())
        locations << feature->key() + u' ' +
                         (feature->location() ? feature->location()->descriptor() : "none");
    return locations;
}

QString noteOf(const QMFeaturePtr &feature)
{
    for (const QMFeatureQualifierPtr &qualifier : feature->qualifiers())
        if (qualifier->name() == "note")
            return qualifier->value();
    return {};
}

TEST(QMEBIFlatFileFidelity, OldAndNewSwissProtFeatureTablesGiveTheSameLocations)
{
    const QMSequencePtr old = proteinWithTable(kOldFeatureTable);
    const QMSequencePtr current = proteinWithTable(kNewFeatureTable);
    ASSERT_TRUE(old && current);
    // An unknown end ("?") lies beyond the known one; an uncertain position ("?80") is taken.
    const QStringList expected = {"SIGNAL 1..24",  "CHAIN 25..196",  "NON_TER 1",
                                  "DOMAIN <1..50", "REGION 60..>70", "DISULFID <31..31",
                                  "SITE 80",       "CONFLICT 100"};
    EXPECT_EQ(locationsOf(*old), expected);
    EXPECT_EQ(locationsOf(*current), expected);
    for (const QMFeaturePtr &feature : old->features()) {
        ASSERT_TRUE(feature->location());
        EXPECT_FALSE(feature->location()->hasUnparsedDescriptor()) << feature->key().toStdString();
        EXPECT_FALSE(feature->location()->rangesInSequence(nullptr).isEmpty());
    }
    // The description becomes a note, its lines joined.
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(noteOf(old->features()[i]), noteOf(current->features()[i])) << i;

    // Written back: unchanged features in their columns, a changed one in the current layout;
    // either way the same locations are read again.
    const QByteArray unchanged = written(*old, "swissprot");
    EXPECT_TRUE(unchanged.contains("FT   DISULFID      ?     31\n")) << unchanged.constData();
    EXPECT_EQ(locationsOf(*QMSequence::withData(unchanged, "swissprot")), expected);
    old->objectInFeaturesAtIndex(1)->setKey("PEPTIDE");
    QStringList edited = expected;
    edited[1] = "PEPTIDE 25..196";
    const QByteArray changed = written(*old, "swissprot");
    EXPECT_TRUE(changed.contains("FT   PEPTIDE         25..196\n")) << changed.constData();
    EXPECT_TRUE(changed.contains("FT   SIGNAL        1     24       By similarity.\n"));
    const QMSequencePtr reread = QMSequence::withData(changed, "swissprot");
    EXPECT_EQ(locationsOf(*reread), edited);
    EXPECT_EQ(noteOf(reread->features()[1]), "\"Protein X, a name that goes on.\"");
}

TEST(QMEBIFlatFileFidelity, SmallLosses)
{
    // A byte-order mark before the ID line.
    const QMSequencePtr marked = QMSequence::withData(
        "\xEF\xBB\xBFID   X1; SV 1; linear; genomic DNA; STD; HUM; 4 BP.\n     acgt\n//\n", "embl");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->name(), "X1");
    EXPECT_EQ(marked->database(), "HUM");

    // A last residue line without a line break, with either line end.
    for (const QByteArray end : {"\n", "\r\n"}) {
        const QMSequencePtr cut = QMSequence::withData(
            "ID   X1" + end + "SQ   Sequence 14 BP;" + end + "     acgtacgtac gtac", "embl");
        ASSERT_TRUE(cut);
        EXPECT_EQ(QByteArray(cut->bytes(), cut->length()), "acgtacgtacgtac");
    }

    // Continuation lines lose their indentation before they are joined.
    const QMSequencePtr indented =
        QMSequence::withData("ID   CRU4_ARATH              Reviewed;         4 AA.\n"
                             "DE   RecName: Full=Cruciferin 4;\n"
                             "DE            Short=CRU4;\n"
                             "OC   Eukaryota; Viridiplantae;\n"
                             "OC     Streptophyta.\n"
                             "     MKVL\n//\n",
                             "swissprot");
    ASSERT_TRUE(indented);
    EXPECT_EQ(indented->descriptiveInformation(), "RecName: Full=Cruciferin 4; Short=CRU4;");
    EXPECT_EQ(indented->organismClassification(), "Eukaryota; Viridiplantae; Streptophyta.");
}

// Long free text is wrapped at word boundaries to 80 columns, lists after an item's ";", and
// reads back whole; a word longer than a line is never broken.
TEST(QMEBIFlatFileFidelity, LongTextIsWrapped)
{
    QMSequence sequence;
    sequence.insertData("acgtacgtac", 0);
    const QString words =
        "Trifolium repens mRNA for non-cyanogenic beta-glucosidase, a description "
        "long enough to wrap twice over at the word boundaries of eighty columns";
    const QString classification =
        "Eukaryota; Viridiplantae; Streptophyta; Embryophyta; Tracheophyta; Spermatophyta; "
        "Magnoliophyta; eudicotyledons; Gunneridae; Pentapetalae; rosids; fabids; Fabales.";
    const QString keywords = "beta-glucosidase; another keyword; a third keyword that is long; "
                             "more keywords to wrap the line.";
    const QString species = "Trifolium repens (white clover), with a name long enough to wrap at "
                            "a blank " +
                            QString(90, u'x') + " and on";
    sequence.setDescriptiveInformation(words);
    sequence.setOrganismClassification(classification);
    sequence.setKeywords(keywords);
    sequence.setOrganismSpecies(species);
    const QByteArray text = written(sequence, "embl");
    for (const QByteArray &line : linesOfText(text)) {
        // Residue lines have their own layout.
        if (!line.contains(QByteArray(90, 'x')) && !line.startsWith("  ")) {
            EXPECT_LE(line.size(), 80) << line.constData();
        }
        if (line.startsWith("OC") || line.startsWith("KW")) {
            EXPECT_TRUE(line.endsWith(';') || line.endsWith('.')) << line.constData();
        }
    }
    EXPECT_GE(text.count("\nDE   "), 2);
    EXPECT_GE(text.count("\nOC   "), 2);
    EXPECT_GE(text.count("\nKW   "), 2);
    EXPECT_TRUE(text.contains("\nOS   " + QByteArray(90, 'x') + "\n")) << text.constData();
    const QMSequencePtr back = QMSequence::withData(text, "embl");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->descriptiveInformation(), words);
    EXPECT_EQ(back->organismClassification(), classification);
    EXPECT_EQ(back->keywords(), keywords);
    EXPECT_EQ(back->organismSpecies(), species);
}

// Records made here, never read from a file, as EMBOSS and Biopython read them.
TEST(QMEBIFlatFileFidelity, PeersReadNewRecords)
{
    QMSequence nucleic;
    nucleic.setName("X1");
    nucleic.setSequenceVersion("3");
    nucleic.setDatabase("HUM");
    nucleic.insertData("acgtacgtacgtacgtacgt", 0);
    nucleic.setMoleculeType(QMMoleculeType().moleculeTypeWithString("circular genomic DNA"));
    QMSequence protein;
    protein.setName("CYC_HUMAN");
    protein.setAccessionNumbers("P99999;");
    protein.insertData("MGDVEKGKKIFVQKCAQCHTVEKGGKHKTGPNLHGLFGRKTGQAPGYSYTAANKNKGIIW", 0);
    ASSERT_TRUE(protein.moleculeType().isProtein());

    if (QFileInfo("/usr/bin/seqret").isExecutable()) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(nucleic.writeTo(&file, "embl"));
        file.flush();
        EXPECT_EQ(seqretIdentifications("embl", file.fileName()),
                  QByteArrayList{"ID   X1; SV 3; circular; genomic DNA; STD; HUM; 20 BP."});
    }

    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {"-c", "import Bio"}) != 0)
        GTEST_SKIP() << "Debian's python3-biopython is not installed";
    const auto biopython = [&](const QMSequence &sequence, const char *format) {
        QTemporaryFile file;
        EXPECT_TRUE(file.open());
        EXPECT_TRUE(sequence.writeTo(&file, format));
        file.flush();
        return peerSummary(python,
                           {"-c", R"(
import sys
from Bio import SeqIO
r = SeqIO.read(sys.argv[1], sys.argv[2])
a = r.annotations
print(r.id, len(r.seq), a.get('topology'), a.get('molecule_type'), a.get('data_file_division'))
)",
                            file.fileName(), format == QLatin1String("embl") ? "embl" : "swiss"});
    };
    EXPECT_EQ(biopython(nucleic, "embl"), "X1.3 20 circular genomic DNA HUM\n");
    EXPECT_EQ(biopython(protein, "swissprot"), "P99999 60 None protein None\n");
}

} // namespace
