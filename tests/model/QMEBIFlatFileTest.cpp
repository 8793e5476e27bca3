/*
 * Exercises reading and writing of EMBL and Swiss-Prot flat-file entries, both directly on
 * QMEBIFlatFile and through QMSequence. Reading goes from bytes through parse() into an Entry,
 * whose feature table is stored undecoded and turned into features by a separate call. Writing
 * goes from a QMSequence to a QIODevice, and several tests send the result back through the reader
 * to show that nothing changed on the way. The tests share one constant sample entry and a builder
 * that makes a fresh record per call, so they can run in any order. The helpers report failures
 * without stopping the test, so a failed parse or write also shows up in the comparisons that
 * follow it.
 */
#include "model/QMEBIFlatFile.h"
#include "model/QMSequence.h"
#include "support/QtPrinters.h"
#include "model/SequenceChangeRecorder.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Decodes the stored table anew on each call, so two calls on the same entry return separately
// built lists. Tests compare contents and should not hold on to a feature from one call expecting
// to find it in the next.
QList<QMFeaturePtr> featuresOf(const QMEBIFlatFile::Entry &entry)
{
    return QMEBIFlatFile::decodeFeatureTable(entry.featureTable);
}

// A failed parse is recorded as a test failure, but the entry is still returned, in whatever state
// parse() left it.
QMEBIFlatFile::Entry read(const QByteArray &text)
{
    QMEBIFlatFile::Entry entry;
    EXPECT_TRUE(QMEBIFlatFile::parse(text, entry));
    return entry;
}

// QBuffer writes straight into the byte array it was given, so the bytes are complete without
// closing or flushing the buffer first.
QByteArray written(const QMSequence &sequence)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QMEBIFlatFile::write(sequence, &buffer));
    return bytes;
}

// Values are passed exactly as they stand in the file, with their quotation marks: "\"bglA\"" is
// written as /gene="bglA". A null QString makes a qualifier without a value, such as /pseudo.
QMFeaturePtr feature(const QString &key, const QString &location,
                     const QList<std::pair<QString, QString>> &qualifiers = {})
{
    QList<QMFeatureQualifierPtr> list;
    for (const auto &[name, value] : qualifiers)
        list.append(QMFeatureQualifier::qualifierWithName(name, value));
    return QMFeature::featureWithKey(key, QMLocation::locationWithDescriptor(location), list);
}

// Keeps a missing value apart from an empty one: "/pseudo" gives "pseudo", while "/empty=" gives
// "empty=".
QString qualifierText(const QMFeatureQualifierPtr &qualifier)
{
    return qualifier->hasValue() ? qualifier->name() + u'=' + qualifier->value()
                                 : qualifier->name();
}

QStringList qualifierTexts(const QMFeaturePtr &feature)
{
    QStringList texts;
    for (const QMFeatureQualifierPtr &qualifier : feature->qualifiers())
        texts << qualifierText(qualifier);
    return texts;
}

// A feature may have no location object, as when its key is followed directly by a qualifier. That
// case gives an empty string here instead of a null dereference.
QString locationText(const QMFeaturePtr &feature)
{
    return feature->location() ? feature->location()->descriptor() : QString();
}

// An entry as the databases write it: wrapped texts, references, cross-references, spacers.
const QByteArray kDatabaseEntry =
    "ID   X56734; SV 1; linear; mRNA; STD; PLN; 70 BP.\n"
    "XX\n"
    "AC   X56734; S46826;\n"
    "AC   S46827;\n"
    "XX\n"
    "DT   13-MAR-1991 (Rel. 27, Created)\n"
    "DT   14-NOV-2006 (Rel. 89, Last updated, Version 7)\n"
    "XX\n"
    "DE   Trifolium repens mRNA for non-cyanogenic\n"
    "DE   beta-glucosidase\n"
    "XX\n"
    "KW   beta-glucosidase.\n"
    "XX\n"
    "OS   Trifolium repens\n"
    "OS   (white clover)\n"
    "OC   Eukaryota; Viridiplantae; Streptophyta;\n"
    "OC   Embryophyta.\n"
    "OG   Plastid:Chloroplast\n"
    "XX\n"
    "RN   [5]\n"
    "RA   Oxtoby E., Dunn M.A.;\n"
    "DR   MD5; 1e51ca3a5450c43524b9185c236cc5cc.\n"
    "CC   first comment\n"
    "CC   second comment\n"
    "FH   Key             Location/Qualifiers\n"
    "FH\n"
    "FT   source          1..70\n"
    "FT                   /organism=\"Trifolium repens\"\n"
    "FT   CDS             14..>70\n"
    "XX\n"
    "SQ   Sequence 70 BP; 22 A; 12 C; 8 G; 28 T; 0 other;\n"
    "     aaacaaacca aatatggatt ttattgtagc catatttgct ctgtttgtta ttagctcatt        60\n"
    "     cacaattact                                                               70\n"
    "//\n";

// Covers the semicolon-separated form and the older one in which name and data class are separated
// by blanks or a tab. Topology and molecule are joined into one type string, "linear" and "mRNA"
// giving "linear mRNA", and an empty part leaves no stray blank. The version is accepted as "SV
// 1", "sv2" or a plain "3", and parts that are absent give empty strings, or "Unknown" for the
// type.
TEST(QMEBIFlatFileReading, IdentificationLineForms)
{
    struct Case
    {
        QByteArray line;
        QString name, version, type, dataClass, database;
    };
    const Case cases[] = {
        {"ID   X56734; SV 1; linear; mRNA; STD; PLN; 1859 BP.", "X56734", "1", "linear mRNA", "STD",
         "PLN"},
        {"ID   A1; sv2 ; ; mRNA ; ; EST; 10 BP.", "A1", "2", "mRNA", "", "EST"},
        {"ID   B2; 3; circular; ; STD; PHG; 10 BP.", "B2", "3", "circular", "STD", "PHG"},
        {"ID   HSFOS      standard; RNA; HUM; 1859 BP.", "HSFOS", "", "RNA", "standard", "HUM"},
        {"ID   CYC_HUMAN      STANDARD;      PRT;   104 AA.", "CYC_HUMAN", "", "PRT", "STANDARD",
         ""},
        // The current Swiss-Prot form has no molecule type: its second part is the length.
        {"ID   CYC_HUMAN               Reviewed;         105 AA.", "CYC_HUMAN", "", "Unknown",
         "Reviewed", ""},
        {"ID   -   standard; DNA; ;   0 BP", "-", "", "DNA", "standard", ""},
        {"ID   seq1\tclass", "seq1", "", "Unknown", "class", ""},
        {"ID   seq1", "seq1", "", "Unknown", "", ""},
    };
    for (const Case &c : cases) {
        // Names the table row in failure messages, including those raised inside read().
        SCOPED_TRACE(c.line.toStdString());
        const QMEBIFlatFile::Entry entry = read(c.line + "\n//\n");
        EXPECT_EQ(entry.m_name, c.name);
        EXPECT_EQ(entry.m_sequenceVersion, c.version);
        EXPECT_EQ(entry.m_moleculeType.string(), c.type);
        EXPECT_EQ(entry.m_dataClass, c.dataClass);
        EXPECT_EQ(entry.m_database, c.database);
    }
    // The topology in front must not hide the molecule: "linear mRNA" still counts as messenger
    // RNA. This text also ends without a "//" line.
    EXPECT_TRUE(
        read("ID   X; SV 1; linear; mRNA; STD; PLN; 1 BP.\n").m_moleculeType.isMessengerRNA());
}

TEST(QMEBIFlatFileReading, EveryFieldWithContinuationLines)
{
    const QMEBIFlatFile::Entry entry = read(kDatabaseEntry);
    // Wrapped text fields are joined with one blank between lines, so "X56734; S46826;" and
    // "S46827;" become one string. Dates and comments stay lists with one item per line.
    EXPECT_EQ(entry.m_accessionNumbers, "X56734; S46826; S46827;");
    EXPECT_EQ(entry.m_dates, QStringList({"13-MAR-1991 (Rel. 27, Created)",
                                          "14-NOV-2006 (Rel. 89, Last updated, Version 7)"}));
    EXPECT_EQ(entry.m_description, "Trifolium repens mRNA for non-cyanogenic beta-glucosidase");
    EXPECT_EQ(entry.m_keywords, "beta-glucosidase.");
    EXPECT_EQ(entry.m_organismSpecies, "Trifolium repens (white clover)");
    EXPECT_EQ(entry.m_organismClassification,
              "Eukaryota; Viridiplantae; Streptophyta; Embryophyta.");
    EXPECT_EQ(entry.m_organelle, "Plastid:Chloroplast");
    EXPECT_EQ(entry.m_comments, QStringList({"first comment", "second comment"}));
    // Stops the test when the count is wrong, because the lines below index into the list.
    ASSERT_EQ(featuresOf(entry).size(), 2);
    EXPECT_EQ(featuresOf(entry)[0]->key(), "source");
    EXPECT_EQ(locationText(featuresOf(entry)[0]), "1..70");
    EXPECT_EQ(qualifierTexts(featuresOf(entry)[0]), QStringList{"organism=\"Trifolium repens\""});
    EXPECT_EQ(featuresOf(entry)[1]->key(), "CDS");
    EXPECT_EQ(locationText(featuresOf(entry)[1]), "14..>70");
    // The blanks between groups and the running counts 60 and 70 at the line ends must not reach
    // the residues.
    EXPECT_EQ(entry.residues, "aaacaaaccaaatatggattttattgtagccatatttgctctgtttgttattagctcatt"
                              "cacaattact");
}

TEST(QMEBIFlatFileReading, LaterLinesReplaceSingleLineFields)
{
    // The version comes from the ID line first and is then replaced by the SV line. The second ID
    // line has no version part, so it changes the name to "B" and leaves "A.2" in place.
    const QMEBIFlatFile::Entry entry =
        read("ID   A; SV 1; linear; DNA; STD; PLN; 1 BP.\nSV   A.2\nID   B\n");
    EXPECT_EQ(entry.m_sequenceVersion, "A.2");
    EXPECT_EQ(entry.m_name, "B");
}

TEST(QMEBIFlatFileReading, FeatureTable)
{
    // Each line tries one rule of the table. A qualifier ahead of the first key belongs to no
    // feature and is dropped. Wrapped notes are joined with a blank, while the wrapped translation
    // is joined without one, giving "MKVLAAGIVEMKV". Inside open quotes a line starting with a
    // slash, here "/usr/lib", continues the value instead of starting a qualifier. A location may
    // also begin on the line after its key, as for "gene".
    const QMEBIFlatFile::Entry entry =
        read("FT                   /dropped=\"before any key\"\n"
             "FT   CDS             join(1..10,\n"
             "FT                   20..30)\n"
             "FT                   /note=\"wrapped at a\n"
             "FT                   word boundary\"\n"
             "FT                   /translation=\"MKVLAAGIVE\n"
             "FT                   MKV\"\n"
             "FT                   /pseudo\n"
             "FT                   /empty=\n"
             "FT                   /note=\"a path\n"
             "FT                   /usr/lib inside quotes\"\n"
             "FT                   /codon_start=1\n"
             "FT   gene\n"
             "FT                   complement(5..8)\n"
             "FT   misc_feature    \t<1..2\n"
             "FT   CHAIN         1    141       Hemoglobin subunit alpha.\n"
             "FT                                /FTId=PRO_0000052653.\n"
             "//\n");
    ASSERT_EQ(featuresOf(entry).size(), 4);
    EXPECT_EQ(featuresOf(entry)[0]->key(), "CDS");
    // The two location lines come back without a blank after the comma because a parsed location
    // gives its own descriptor. Text that cannot be parsed keeps the blank from joining the lines,
    // as "join(1..5, bogus)" shows in the saving test.
    EXPECT_EQ(locationText(featuresOf(entry)[0]), "join(1..10,20..30)");
    EXPECT_EQ(qualifierTexts(featuresOf(entry)[0]),
              QStringList({"note=\"wrapped at a word boundary\"", "translation=\"MKVLAAGIVEMKV\"",
                           "pseudo", "empty=", "note=\"a path /usr/lib inside quotes\"",
                           "codon_start=1"}));
    // "/pseudo" and "/empty=" differ only in the equals sign, and that difference has to survive
    // reading, or a later save would write one in place of the other.
    EXPECT_FALSE(featuresOf(entry)[0]->qualifiers()[2]->hasValue());
    EXPECT_TRUE(featuresOf(entry)[0]->qualifiers()[3]->hasValue());
    EXPECT_EQ(featuresOf(entry)[1]->key(), "gene");
    EXPECT_EQ(locationText(featuresOf(entry)[1]), "complement(5..8)");
    EXPECT_EQ(locationText(featuresOf(entry)[2]), "<1..2");
    // The old Swiss-Prot columns: from, to and a description that becomes a note.
    EXPECT_EQ(featuresOf(entry)[3]->key(), "CHAIN");
    ASSERT_TRUE(featuresOf(entry)[3]->location());
    // The descriptor text alone would not prove that the columns 1 and 141 were understood. This
    // confirms that "1..141" comes from a parsed location and not from kept text.
    EXPECT_FALSE(featuresOf(entry)[3]->location()->hasUnparsedDescriptor());
    EXPECT_EQ(locationText(featuresOf(entry)[3]), "1..141");
    EXPECT_EQ(qualifierTexts(featuresOf(entry)[3]),
              QStringList({"note=\"Hemoglobin subunit alpha.\"", "FTId=PRO_0000052653."}));
    EXPECT_FALSE(featuresOf(entry)[0]->location()->hasUnparsedDescriptor());
}

// Opening and saving never drops a feature: one whose location does not parse writes its
// text back, whichever form the entry has.
TEST(QMSequenceEbi, UnparsableLocationsSurviveSaving)
{
    struct Case
    {
        // Passed to parseData() for both the first and the second reading. Saving takes no format
        // name, so the writer has to find the right form from the record itself.
        const char *format;
        QByteArray entry;
        // Key, location text and qualifiers of each feature, as read the first time.
        QStringList features;
    };
    // The embl row mixes locations that parse with two that do not, plus a "gene" without a
    // location, whose middle part stays empty. In the swissprot row equal ends collapse, so "1
    // 1" becomes "1", and 2 and 141 become "2..141" with the wrapped description as one note. The
    // "?" positions cannot be parsed, so the whole rest of that line, inner blanks and "Missing."
    // included, is kept as the location and no note is made.
    const Case cases[] = {
        {"embl",
         "ID   X1; SV 1; linear; DNA; STD; SYN; 20 BP.\n"
         "FT   CDS             join(1..5,\n"
         "FT                   bogus)\n"
         "FT                   /gene=\"abc\"\n"
         "FT   misc_feature    <1..>20\n"
         "FT   gene\n"
         "FT                   /note=\"no location at all\"\n"
         "FT   repeat_region   one-of(1,2\n"
         "SQ   Sequence 20 BP;\n"
         "     acgtacgtac gtacgtacgt                                              20\n"
         "//\n",
         {"CDS|join(1..5, bogus)|gene=\"abc\"", "misc_feature|<1..>20|",
          "gene||note=\"no location at all\"", "repeat_region|one-of(1,2|"}},
        {"swissprot",
         "ID   HBA_HUMAN      STANDARD;      PRT;   10 AA.\n"
         "FT   INIT_MET      1      1\n"
         "FT   CHAIN         2    141       Hemoglobin subunit alpha, a description\n"
         "FT                                that goes on.\n"
         "FT                                /FTId=PRO_0000052653.\n"
         "FT   VARIANT       ?     ?        Missing.\n"
         "FT   DOMAIN          1..10\n"
         "SQ   SEQUENCE   10 AA;  1000 MW;  0 CRC64;\n"
         "     MVLSPADKTN\n"
         "//\n",
         {"INIT_MET|1|",
          "CHAIN|2..141|note=\"Hemoglobin subunit alpha, a description that goes on.\";"
          "FTId=PRO_0000052653.",
          "VARIANT|?     ?        Missing.|", "DOMAIN|1..10|"}},
    };
    // Flattens a feature to "key|location|qualifiers" with qualifiers joined by semicolons, so
    // that one list comparison covers features, their order and their contents.
    const auto summaries = [](const QMSequence &sequence) {
        QStringList texts;
        for (const QMFeaturePtr &feature : sequence.features())
            texts << feature->key() + u'|' + locationText(feature) + u'|' +
                         qualifierTexts(feature).join(u';');
        return texts;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        QMSequence opened;
        ASSERT_TRUE(opened.parseData(c.entry, c.format));
        EXPECT_EQ(summaries(opened), c.features);

        // The first save may normalise the layout of the input, so it is compared by content. Its
        // bytes then become the reference that the second save has to reproduce.
        const QByteArray saved = written(opened);
        QMSequence reopened;
        ASSERT_TRUE(reopened.parseData(saved, c.format));
        EXPECT_EQ(summaries(reopened), c.features) << saved.constData();
        EXPECT_TRUE(reopened.isEqualToSequence(opened));
        // Saved again, the entry does not change any more.
        EXPECT_EQ(written(reopened), saved);
    }
}

TEST(QMEBIFlatFileReading, ResidueLines)
{
    struct Case
    {
        const char *lines;
        const char *residues;
    };
    // Residues are read in groups of ten. The first line ends in a group of five, so the blank
    // after "acgta" already ends it before the count. The third line is full, so its "60" follows
    // a complete group and must still not be taken for residues. Lines of blanks add nothing.
    const Case cases[] = {
        {"     acgtacgtac gtacgtacgt acgta                                      25\n",
         "acgtacgtacgtacgtacgtacgta"},
        // Swiss-Prot lines carry no count.
        {"     MKVLAAGIVE MKVLAAGIVE\n     MKV\n", "MKVLAAGIVEMKVLAAGIVEMKV"},
        {"     AAAAAAAAAA CCCCCCCCCC GGGGGGGGGG TTTTTTTTTT AAAAAAAAAA CCCCCCCCCC 60\n",
         "AAAAAAAAAACCCCCCCCCCGGGGGGGGGGTTTTTTTTTTAAAAAAAAAACCCCCCCCCC"},
        // A blank inside a group ends the line.
        {"     ACGT ACGT\n", "ACGT"},
        {"  \n     \n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        // Residue lines are recognised without an SQ line in front of them, as these entries have
        // none.
        EXPECT_EQ(read(QByteArray("ID   x\n") + c.lines + "//\n").residues, c.residues);
    }
}

TEST(QMEBIFlatFileReading, LineEndings)
{
    // The same entry with CR LF and with lone CR breaks must read like the LF original. A carriage
    // return left behind would show up at the end of the name or of a comment.
    QByteArray crlf = kDatabaseEntry;
    crlf.replace("\n", "\r\n");
    QByteArray cr = kDatabaseEntry;
    cr.replace('\n', '\r');
    const QMEBIFlatFile::Entry expected = read(kDatabaseEntry);
    for (const QByteArray &text : {crlf, cr}) {
        const QMEBIFlatFile::Entry entry = read(text);
        EXPECT_EQ(entry.m_name, expected.m_name);
        EXPECT_EQ(entry.m_description, expected.m_description);
        EXPECT_EQ(entry.m_comments, expected.m_comments);
        EXPECT_EQ(featuresOf(entry).size(), featuresOf(expected).size());
        EXPECT_EQ(entry.residues, expected.residues);
    }
}

TEST(QMEBIFlatFileReading, EntryEndsAtSlashesOrDataEnd)
{
    // Reading has to stop at the first "//". Otherwise the second ID line would replace the name
    // with "second" and "tttt" would be added to the residues.
    const QMEBIFlatFile::Entry first = read("ID   first\n     acgt\n//\nID   second\n     tttt\n");
    EXPECT_EQ(first.m_name, "first");
    EXPECT_EQ(first.residues, "acgt");
    // A last residue line without a line break is read.
    EXPECT_EQ(read("ID   x\n     acgt\n     gggg").residues, "acgtgggg");

    QMEBIFlatFile::Entry entry;
    // Success depends on the amount of data, not on finding a name: the five bytes of "ID  \n" are
    // refused, while the six bytes of "junk.." are accepted and leave the name empty.
    EXPECT_FALSE(QMEBIFlatFile::parse("ID  \n", entry));
    EXPECT_FALSE(QMEBIFlatFile::parse({}, entry));
    EXPECT_TRUE(QMEBIFlatFile::parse("junk..", entry));
    EXPECT_TRUE(entry.m_name.isEmpty());
}

// Through the record, which dispatches "embl" and "swissprot" here.

TEST(QMSequenceEbi, ParsingFillsTheRecord)
{
    QMSequence sequence;
    // Attached before parsing, so that it sees the whole load. Filling many fields must reach
    // observers as a single pair of will-change and did-change, without user info on the first.
    SequenceChangeRecorder recorder(sequence);
    ASSERT_TRUE(sequence.parseData(kDatabaseEntry, "embl"));
    EXPECT_EQ(recorder.names(), QStringList({QMSequenceWillChange, QMSequenceDidChange}));
    EXPECT_FALSE(recorder.notifications[0].userInfo());
    EXPECT_EQ(sequence.name(), "X56734");
    EXPECT_EQ(sequence.database(), "PLN");
    EXPECT_TRUE(sequence.moleculeType().isMessengerRNA());
    EXPECT_EQ(sequence.organelle(), "Plastid:Chloroplast");
    EXPECT_EQ(sequence.countOfFeatures(), 2u);
    EXPECT_EQ(sequence.length(), 70u);
    EXPECT_FALSE(sequence.isUppercase());

    // Read features are observed: a change in place reaches the record's observers.
    recorder.clear();
    sequence.objectInFeaturesAtIndex(1)->setKey("gene");
    ASSERT_EQ(recorder.notifications.size(), 2u);
    EXPECT_EQ(SequenceChangeRecorder::changeType(recorder.pairInfo()),
              textOfFeatureChangeType(QMSequenceFeatureChangeType::modify));
    // The change info names the position of the changed feature, here index 1, the second one.
    EXPECT_EQ(SequenceChangeRecorder::indexes(recorder.pairInfo()), platform::IndexSet(1));

    // Parsing again replaces everything; too little data leaves the record cleared.
    ASSERT_TRUE(sequence.parseData("ID   P1\n     MKVL\n//\n", "swissprot"));
    EXPECT_EQ(sequence.name(), "P1");
    EXPECT_EQ(sequence.countOfFeatures(), 0u);
    EXPECT_EQ(QByteArray(sequence.bytes(), sequence.length()), "MKVL");
    // A refused parse is not a no-op: the name "P1" and its four residues are gone afterwards.
    // Callers that need the old contents must keep them before parsing.
    EXPECT_FALSE(sequence.parseData("ID  \n", "embl"));
    EXPECT_TRUE(sequence.name().isEmpty());
    EXPECT_EQ(sequence.length(), 0u);
}

TEST(QMSequenceEbi, UnknownTypeIsGuessed)
{
    QMSequence sequence;
    // This ID form names no molecule type, so the entry alone would give "Unknown". The record
    // settles on protein from the residues instead.
    ASSERT_TRUE(sequence.parseData("ID   CYC_HUMAN               Reviewed;         20 AA.\n"
                                   "     MGDVEKGKKI FVQKCAQCHT\n"
                                   "//\n",
                                   "swissprot"));
    EXPECT_EQ(sequence.dataClass(), "Reviewed");
    EXPECT_TRUE(sequence.moleculeType().isProtein());
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(sequence.writeTo(&buffer, "embl"));
    // Although "embl" is requested, a protein record gets the Swiss-Prot ID line, because the form
    // follows the molecule type. The data class read earlier is written back, and the length is
    // padded on the left.
    EXPECT_TRUE(text.startsWith("ID   CYC_HUMAN               Reviewed;          20 AA.\n"))
        << text.constData();
    // Having a name, a data class and a guessed type does not count as loss for FASTA.
    EXPECT_FALSE(sequence.wouldGetLossyOutputWithFormat("fasta"));
}

// Writing

QMSequencePtr annotatedRecord()
{
    // Fills the fields the writer has lines for, so that the exact-output, read-back and device
    // tests can share one record. Changing a value here means changing the expected text in the
    // exact-output test too.
    auto sequence = std::make_shared<QMSequence>();
    sequence->setName("X56734");
    sequence->setDataClass("STD");
    // Topology and molecule are set as one string; the writer splits them again into the "linear;
    // mRNA;" parts of the ID line.
    sequence->setMoleculeType(QMMoleculeType().moleculeTypeWithString("linear mRNA"));
    sequence->setDatabase("PLN");
    sequence->setAccessionNumbers("X56734; S46826;");
    sequence->setSequenceVersion("1");
    sequence->setDates({"13-MAR-1991 (Rel. 27, Created)", "14-NOV-2006 (Rel. 89)"});
    sequence->setDescriptiveInformation("Trifolium repens mRNA for beta-glucosidase");
    sequence->setKeywords("beta-glucosidase.");
    sequence->setOrganismSpecies("Trifolium repens (white clover)");
    sequence->setOrganismClassification("Eukaryota; Viridiplantae.");
    sequence->setOrganelle("Plastid");
    sequence->setFeatures(
        {feature("source", "1..70", {{"organism", "\"Trifolium repens\""}}),
         feature("CDS", "join(14..30,40..>70)", {{"gene", "\"bglA\""}, {"pseudo", QString()}})});
    sequence->setComments({"a comment"});
    sequence->insertData("aaacaaaccaaatatggattttattgtagccatatttgctctgtttgttattagctcatt"
                         "cacaattact",
                         0);
    return sequence;
}

TEST(QMEBIFlatFileWriting, EntryByteExact)
{
    // Fixes the order of the lines as well as their contents: comments follow the feature table,
    // no XX spacers are written, and the SQ line gives only the length, without base counts.
    EXPECT_EQ(written(*annotatedRecord()),
              "ID   X56734; SV 1; linear; mRNA; STD; PLN; 70 BP.\n"
              "AC   X56734; S46826;\n"
              "DT   13-MAR-1991 (Rel. 27, Created)\n"
              "DT   14-NOV-2006 (Rel. 89)\n"
              "DE   Trifolium repens mRNA for beta-glucosidase\n"
              "KW   beta-glucosidase.\n"
              "OS   Trifolium repens (white clover)\n"
              "OC   Eukaryota; Viridiplantae.\n"
              "OG   Plastid\n"
              "FH   Key             Location/Qualifiers\n"
              "FH\n"
              "FT   source          1..70\n"
              "FT                   /organism=\"Trifolium repens\"\n"
              "FT   CDS             join(14..30,40..>70)\n"
              "FT                   /gene=\"bglA\"\n"
              "FT                   /pseudo\n"
              "CC   a comment\n"
              "SQ   Sequence 70 BP;\n"
              "     aaacaaacca aatatggatt ttattgtagc catatttgct ctgtttgtta ttagctcatt         60\n"
              "     cacaattact                                                                70\n"
              "//\n");
}

TEST(QMEBIFlatFileWriting, EmptyRecord)
{
    // An empty record still gives a complete entry. Missing ID parts get defaults, such as "-" for
    // the name and "unassigned DNA" for the type, while the database part stays blank. Lines for
    // empty fields, including the FH header, are left out.
    EXPECT_EQ(written(QMSequence()), "ID   -; SV 1; linear; unassigned DNA; STD; ; 0 BP.\n"
                                     "SQ   Sequence 0 BP;\n"
                                     "//\n");
}

TEST(QMEBIFlatFileWriting, ResidueLinesAre81Columns)
{
    // Chosen around the line size of 60: just below, exactly full and just above, plus longer
    // inputs with a partial and with a full last line.
    for (const int length : {1, 59, 60, 61, 125, 600}) {
        SCOPED_TRACE(length);
        QMSequence sequence;
        sequence.insertData(QByteArray(length, 'a'), 0);
        const QList<QByteArray> lines = written(sequence).split('\n');
        const auto first = std::find_if(lines.cbegin(), lines.cend(),
                                        [](const QByteArray &l) { return l.startsWith("SQ"); });
        // Must stop the test if there is no SQ line, since the iterator is dereferenced below.
        ASSERT_NE(first, lines.cend());
        // Rounds up to whole lines: 60 residues give 119 / 60 = 1 line, and 61 give 120 / 60 = 2.
        const qsizetype expectedLines = (length + 59) / 60;
        for (qsizetype i = 1; i <= expectedLines; ++i) {
            const QByteArray &line = *(first + i);
            // The number at the line end is the running total, not the count of that line. For 125
            // residues the third line shows min(125, 180) = 125 and holds 125 - 120 = 5 residues.
            const int count = std::min(length, int(i) * 60);
            const QByteArray number = QByteArray::number(count);
            EXPECT_EQ(line.size(), 81);
            EXPECT_TRUE(line.endsWith(" " + number)) << line.constData();
            EXPECT_EQ(line.count('a'), count - (i - 1) * 60);
        }
        // The terminator follows directly, so a full last line does not lead to an extra empty
        // residue line.
        EXPECT_EQ(*(first + expectedLines + 1), "//");
    }
    QMSequence sixty;
    sixty.insertData(QByteArray(60, 'c'), 0);
    // Index 2 is the first residue line, after ID and SQ. Its 81 columns are 5 blanks, six groups
    // of 10 residues plus a blank (66), and the total right-aligned in 10.
    const QByteArray line = written(sixty).split('\n').at(2);
    EXPECT_EQ(line.mid(5, 66),
              "cccccccccc cccccccccc cccccccccc cccccccccc cccccccccc cccccccccc ");
    EXPECT_EQ(line.mid(71), "        60");
}

TEST(QMEBIFlatFileWriting, KeyPadding)
{
    struct Case
    {
        QString key;
        QByteArray line;
    };
    // Keys are padded to 16 columns, so "CDS" gets 13 blanks and the 15 letters of
    // "misc_difference" get one. From 16 letters on the location moves to the right instead of the
    // key being cut.
    const Case cases[] = {
        {"CDS", "FT   CDS             1..2"},
        {"misc_difference", "FT   misc_difference 1..2"},
        // A long key keeps one blank, so that it never runs into the location.
        {"misc_difference1", "FT   misc_difference1 1..2"},
        {"misc_difference12", "FT   misc_difference12 1..2"},
    };
    for (const Case &c : cases) {
        QMSequence sequence;
        sequence.setFeatures({feature(c.key, "1..2")});
        EXPECT_TRUE(written(sequence).contains("\n" + c.line + "\n")) << c.line.constData();
        // Reading back shows that the key is not cut at a fixed column: the 17 letters of
        // "misc_difference12" return whole.
        EXPECT_EQ(featuresOf(read(written(sequence))).at(0)->key(), c.key);
    }
}

TEST(QMEBIFlatFileWriting, LineBreaksInFieldsBecomeBlanks)
{
    QMSequence sequence;
    // The pair "\r\n" has to become one blank, not two. A break written as it stands would start a
    // line without its two-letter code, which the reader could not assign to the field.
    sequence.setDescriptiveInformation("two\r\nlines\nand\rmore");
    sequence.setComments({"a\nb"});
    sequence.setFeatures({feature("CDS", "1..2", {{"note", "\"x\ny\""}})});
    const QByteArray text = written(sequence);
    EXPECT_TRUE(text.contains("\nDE   two lines and more\n"));
    EXPECT_TRUE(text.contains("\nCC   a b\n"));
    EXPECT_TRUE(text.contains("\nFT                   /note=\"x y\"\n"));
    // The comment returns as one item, not as two, but the original line break is lost for good.
    EXPECT_EQ(read(text).m_comments, QStringList{"a b"});
}

TEST(QMEBIFlatFileWriting, ResidueLinesLeaveOutSpacing)
{
    QMSequence sequence;
    // Holds 10 + 10 + 4 + 4 = 28 residues among blanks, a tab and line breaks. The spacing must
    // count neither towards the length in the ID and SQ lines nor towards the groups, so the last
    // two runs of four share one group.
    sequence.parseData("acgtacgtac gtacgtacgt\nacgt\tacgt\r\n", "raw");
    const QList<QByteArray> lines = written(sequence).split('\n');
    EXPECT_EQ(lines.at(0), "ID   -; SV 1; linear; unassigned DNA; STD; ; 28 BP.");
    EXPECT_EQ(lines.at(1), "SQ   Sequence 28 BP;");
    EXPECT_EQ(lines.at(2).size(), 81);
    EXPECT_TRUE(lines.at(2).startsWith("     acgtacgtac gtacgtacgt acgtacgt  "));
    EXPECT_TRUE(lines.at(2).endsWith(" 28"));
}

TEST(QMEBIFlatFileWriting, ProteinUnit)
{
    QMSequence sequence;
    sequence.insertData("MKVLAAGIVEMKV", 0);
    // The type was not set but follows from the inserted residues. The Swiss-Prot form expected
    // below depends on it, so the test stops here if the guess is different.
    ASSERT_TRUE(sequence.moleculeType().isProtein());
    const QByteArray text = written(sequence);
    // Without a name and a data class, the protein form falls back to "-" and "Unreviewed", where
    // the nucleotide form would use "STD".
    EXPECT_TRUE(text.startsWith("ID   -                       Unreviewed;        13 AA.\n"))
        << text.constData();
    // The Swiss-Prot "SQ" line with mass and check sum (as EMBOSS writes them too), and
    // residue lines without a count.
    EXPECT_TRUE(text.contains("\nSQ   SEQUENCE    13 AA;   1389 MW;  D798084DFAF9587D CRC64;\n"
                              "     MKVLAAGIVE MKV\n//\n"))
        << text.constData();
}

TEST(QMEBIFlatFileWriting, WrittenEntryReadsBack)
{
    const QMSequencePtr original = annotatedRecord();
    const QMEBIFlatFile::Entry entry = read(written(*original));
    EXPECT_EQ(entry.m_name, original->name());
    EXPECT_EQ(entry.m_dataClass, original->dataClass());
    // Compares the type itself and not its string, so splitting it over two ID parts and joining
    // it again must give an equal value.
    EXPECT_EQ(entry.m_moleculeType, original->moleculeType());
    EXPECT_EQ(entry.m_database, original->database());
    EXPECT_EQ(entry.m_accessionNumbers, original->accessionNumbers());
    EXPECT_EQ(entry.m_sequenceVersion, original->sequenceVersion());
    EXPECT_EQ(entry.m_dates, original->dates());
    EXPECT_EQ(entry.m_description, original->descriptiveInformation());
    EXPECT_EQ(entry.m_keywords, original->keywords());
    EXPECT_EQ(entry.m_organismSpecies, original->organismSpecies());
    EXPECT_EQ(entry.m_organismClassification, original->organismClassification());
    EXPECT_EQ(entry.m_organelle, original->organelle());
    EXPECT_EQ(entry.m_comments, original->comments());
    // Guards the indexing below, where both lists are read at the same position.
    ASSERT_EQ(featuresOf(entry).size(), original->features().size());
    for (qsizetype i = 0; i < featuresOf(entry).size(); ++i)
        EXPECT_TRUE(featuresOf(entry)[i]->isEqualToFeature(*original->features()[i])) << i;
    EXPECT_EQ(entry.residues, QByteArray(original->bytes(), original->length()));
}

TEST(QMEBIFlatFileWriting, Targets)
{
    const QMSequencePtr sequence = annotatedRecord();
    const QByteArray expected = written(*sequence);

    // A byte buffer is appended to.
    QByteArray bytes = "before\n";
    QBuffer buffer(&bytes);
    // Opening without Append leaves the position at 0, so "before\n" survives only because write()
    // itself goes to the end of the buffer. An entry written at the current position would
    // overwrite it.
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(QMEBIFlatFile::write(*sequence, &buffer));
    EXPECT_EQ(bytes, "before\n" + expected);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(QMEBIFlatFile::write(*sequence, &file));
    // Writing leaves the position at the end of the file, where readAll() would return nothing.
    file.seek(0);
    EXPECT_EQ(file.readAll(), expected);

    // This buffer was not opened. The writer has to report failure and leave the data untouched,
    // and a null device must likewise give false and not a crash.
    QBuffer closed;
    EXPECT_FALSE(QMEBIFlatFile::write(*sequence, &closed));
    EXPECT_TRUE(closed.data().isEmpty());
    EXPECT_FALSE(QMEBIFlatFile::write(*sequence, nullptr));
}

// Takes at most a few bytes of each write, as a full disk or a closed pipe would.
class ShortWritingDevice : public QIODevice
{
protected:
    // Required by QIODevice, but of no use here because the device is opened for writing only.
    qint64 readData(char *, qint64) override { return -1; }
    // Returns a short count, not the -1 of an error. A writer that only looks for negative results
    // would take this for success.
    qint64 writeData(const char *, qint64 length) override { return std::min<qint64>(length, 10); }
};

TEST(QMEBIFlatFileWriting, DeviceTakingPartFails)
{
    ShortWritingDevice device;
    // Without this the write would fail because the device is closed, and the test would pass
    // without reaching writeData().
    device.open(QIODevice::WriteOnly);
    EXPECT_FALSE(QMEBIFlatFile::write(*annotatedRecord(), &device));
}

TEST(QMEBIFlatFileWriting, LossyOutputTable)
{
    using Setter = std::function<void(QMSequence &)>;
    struct Case
    {
        const char *field;
        // Fills a single field, so that a result of true can be traced to that field alone.
        Setter set;
        // Kept apart from the other formats because organelle, classification, species and version
        // count as kept in GenBank output but as lost elsewhere.
        bool lossyAsGenBank;
        bool lossyOtherwise;
    };
    // Comments, keywords, dates and database are reported as lost for "gb" as well. The last three
    // rows are reported for none of the formats tried, which also shows that the residues inserted
    // beforehand cause no report themselves.
    const Case cases[] = {
        {"comments", [](QMSequence &s) { s.setComments({"c"}); }, true, true},
        {"keywords", [](QMSequence &s) { s.setKeywords("k"); }, true, true},
        {"dates", [](QMSequence &s) { s.setDates({"d"}); }, true, true},
        {"database", [](QMSequence &s) { s.setDatabase("d"); }, true, true},
        {"organelle", [](QMSequence &s) { s.setOrganelle("o"); }, false, true},
        {"classification", [](QMSequence &s) { s.setOrganismClassification("o"); }, false, true},
        {"species", [](QMSequence &s) { s.setOrganismSpecies("o"); }, false, true},
        {"version", [](QMSequence &s) { s.setSequenceVersion("1"); }, false, true},
        {"description", [](QMSequence &s) { s.setDescriptiveInformation("d"); }, false, false},
        {"accession", [](QMSequence &s) { s.setAccessionNumbers("a"); }, false, false},
        {"features", [](QMSequence &s) { s.setFeatures({feature("CDS", "1..2")}); }, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QMSequence sequence;
        sequence.insertData("ACGTACGTACGT", 0);
        c.set(sequence);
        EXPECT_FALSE(QMEBIFlatFile::wouldGetLossyOutputWithFormat(sequence, "embl"));
        EXPECT_EQ(QMEBIFlatFile::wouldGetLossyOutputWithFormat(sequence, "gb"), c.lossyAsGenBank);
        // "swissprot" belongs to this group and not with "embl": asked for by that name, it
        // reports the same losses as plain FASTA.
        for (const char *format : {"swissprot", "fasta", "raw", "pir"})
            EXPECT_EQ(QMEBIFlatFile::wouldGetLossyOutputWithFormat(sequence, format),
                      c.lossyOtherwise)
                << format;
    }
}

} // namespace
