/*
 * Writes records built in memory to a temporary file, runs the external seqret program on it and
 * compares what comes back with the record. Two tests read FASTA output, which carries only the
 * name, description and residues; the third has seqret write EMBL again and parses that, so fields
 * and features can be compared too. Everything is skipped where seqret is not installed.
 */
#include "model/QMEBIFlatFile.h"
#include "model/QMSequence.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>

// What the writer writes against Debian's EMBOSS, the suite the analyses run.
namespace {

// The parsed entry holds its feature table undecoded, so each call decodes it afresh.
QList<QMFeaturePtr> featuresOf(const QMEBIFlatFile::Entry &entry)
{
    return QMEBIFlatFile::decodeFeatureTable(entry.featureTable);
}

const QString kSeqret = QStringLiteral("/usr/bin/seqret");

class EmbossInterop : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running.
        if (!QFileInfo(kSeqret).isExecutable())
            GTEST_SKIP() << "EMBOSS seqret is not installed at " << kSeqret.toStdString();
    }

    // The record as this writer writes it, in a file that seqret reads.
    QString writtenFile(const QMSequence &sequence)
    {
        // Replacing the pointer deletes the file of an earlier call, so a returned path is good
        // only until the next call or the end of the test.
        m_file = std::make_unique<QTemporaryFile>();
        EXPECT_TRUE(m_file->open());
        EXPECT_TRUE(QMEBIFlatFile::write(sequence, m_file.get()));
        // Another process opens the file by name, so buffered bytes have to reach it first.
        m_file->flush();
        return m_file->fileName();
    }

    static QByteArray seqret(const QStringList &arguments)
    {
        QProcess process;
        // With -auto seqret never prompts; a prompt would leave the process waiting until the
        // timeout.
        process.start(kSeqret, QStringList{"-auto"} + arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return process.readAllStandardOutput();
    }

    // The residues of seqret's FASTA output.
    static QByteArray fastaResidues(const QByteArray &fasta)
    {
        // Drops the header line and then the line breaks, so ">X d\nAC\nGT\n" gives "ACGT". It
        // expects a single entry, since a second header would end up among the residues.
        QByteArray residues = fasta.mid(fasta.indexOf('\n') + 1);
        residues.replace("\n", "");
        return residues;
    }

private:
    // Kept as a member because the file is removed from disk when this object is destroyed, and
    // seqret runs after writtenFile has returned.
    std::unique_ptr<QTemporaryFile> m_file;
};

// A record with texts and qualifier values long enough to wrap. Its features refer to positions up
// to 130, the number of residues inserted, so the two must change together.
QMSequencePtr nucleicRecord()
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->setName("X56734");
    sequence->setAccessionNumbers("X56734; S46826;");
    sequence->setSequenceVersion("1");
    sequence->setDates(
        {"13-MAR-1991 (Rel. 27, Created)", "14-NOV-2006 (Rel. 89, Last updated, Version 7)"});
    sequence->setDescriptiveInformation("Trifolium repens mRNA for non-cyanogenic "
                                        "beta-glucosidase, a description long enough to wrap");
    sequence->setKeywords("beta-glucosidase; another keyword; a third keyword that is long; "
                          "more keywords to wrap the line.");
    sequence->setOrganismSpecies("Trifolium repens (white clover)");
    sequence->setOrganismClassification("Eukaryota; Viridiplantae; Streptophyta; Embryophyta; "
                                        "Tracheophyta; Spermatophyta; Magnoliophyta.");
    sequence->setOrganelle("Plastid:Chloroplast");
    // Values include their own double quotes, as they stand in the feature table.
    const auto qualifier = [](const QString &name, const QString &value) {
        return QMFeatureQualifier::qualifierWithName(name, value);
    };
    // Covers a plain range, a join with an open end, and a qualifier without a value.
    sequence->setFeatures(
        {QMFeature::featureWithKey(
             "source", QMLocation::locationWithDescriptor("1..130"),
             {qualifier("organism", "\"Trifolium repens\""), qualifier("mol_type", "\"mRNA\"")}),
         QMFeature::featureWithKey(
             "CDS", QMLocation::locationWithDescriptor("join(14..30,40..>130)"),
             {qualifier("gene", "\"bglA\""),
              qualifier("note", "\"a note that goes on and on and on and on and on and on "
                                "and on past the eightieth column\""),
              qualifier("translation", "\"MKVLAAGIVEMKVLAAGIVEMKVLAAGIVEMKVLAAGIVEMKVLAAGIVE"
                                       "MKVLAAGIVEMKVLAAGIVE\""),
              QMFeatureQualifier::qualifierWithName("pseudo")})});
    sequence->insertData("aaacaaaccaaatatggattttattgtagccatatttgctctgtttgttattagctcatt"
                         "cacaattactaaacaaaccaaatatggattttattgtagccatatttgctctgtttgtta"
                         "agctcattcc",
                         0);
    return sequence;
}

TEST_F(EmbossInterop, SeqretReadsWrittenNucleicEntry)
{
    const QMSequencePtr sequence = nucleicRecord();
    const QByteArray fasta =
        seqret({"-sequence", "embl::" + writtenFile(*sequence), "-outseq", "fasta::stdout"});
    // The blank after the name rules out a longer name that merely starts the same way.
    EXPECT_TRUE(fasta.startsWith(">X56734 ")) << fasta.constData();
    EXPECT_EQ(fastaResidues(fasta), QByteArray(sequence->bytes(), sequence->length()));
}

TEST_F(EmbossInterop, SeqretReadsWrittenProteinEntry)
{
    QMSequence sequence;
    sequence.setName("CYC_HUMAN");
    sequence.setDescriptiveInformation("Cytochrome c");
    const QByteArray residues = "MGDVEKGKKIFVQKCAQCHTVEKGGKHKTGPNLHGLFGRKTGQAPGYSYTAANKNKGIIW"
                                "GEDTLMEYLENPKKYIPGTKMIFVGIKKKEERADLIAYLKKATNE";
    sequence.insertData(residues, 0);
    // No molecule type is set here, so it has to follow from the residues. The file is read as
    // Swiss-Prot below, which makes no sense for a record not taken as protein.
    ASSERT_TRUE(sequence.moleculeType().isProtein());
    const QByteArray fasta =
        seqret({"-sequence", "swissprot::" + writtenFile(sequence), "-outseq", "fasta::stdout"});
    EXPECT_TRUE(fasta.startsWith(">CYC_HUMAN Cytochrome c\n")) << fasta.constData();
    EXPECT_EQ(fastaResidues(fasta), residues);
}

// EMBOSS wraps long texts and qualifier values at blanks, rewrites the ID line in the
// current form with its own type and division, and drops comments: everything else reads
// back as the record held it.
TEST_F(EmbossInterop, SeqretEmblOutputReadsIntoSameRecord)
{
    const QMSequencePtr sequence = nucleicRecord();
    const QByteArray embl = seqret(
        {"-feature", "-sequence", "embl::" + writtenFile(*sequence), "-outseq", "embl::stdout"});
    ASSERT_TRUE(embl.contains("\nDE   ")) << embl.constData();
    const QList<QByteArray> lines = embl.split('\n');
    // Qualifiers start at index 21, after "FT" and 19 blanks, with a slash; any other character
    // there marks a continued line. The note and the translation must each wrap at least once,
    // since 70 residues with name and quotes need 85 columns. This proves that the comparisons
    // below really rejoin wrapped values.
    const auto continued = std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &l) {
        return l.startsWith("FT                   ") && l.at(21) != '/';
    });
    EXPECT_GE(continued, 2) << "the qualifier values were not wrapped";

    QMEBIFlatFile::Entry entry;
    ASSERT_TRUE(QMEBIFlatFile::parse(embl, entry));
    EXPECT_EQ(entry.m_name, sequence->name());
    EXPECT_EQ(entry.m_accessionNumbers, sequence->accessionNumbers());
    EXPECT_EQ(entry.m_sequenceVersion, sequence->sequenceVersion());
    EXPECT_EQ(entry.m_dates, sequence->dates());
    EXPECT_EQ(entry.m_description, sequence->descriptiveInformation());
    EXPECT_EQ(entry.m_keywords, sequence->keywords());
    EXPECT_EQ(entry.m_organismSpecies, sequence->organismSpecies());
    EXPECT_EQ(entry.m_organismClassification, sequence->organismClassification());
    EXPECT_EQ(entry.m_organelle, sequence->organelle());
    // Only the kind of molecule is compared, because seqret puts its own type on the ID line.
    EXPECT_TRUE(entry.m_moleculeType.isDNA());
    const QList<QMFeaturePtr> features = sequence->features();
    // Stops here on a different count, as the loop indexes the decoded list by the record's own
    // features.
    ASSERT_EQ(featuresOf(entry).size(), features.size());
    for (qsizetype i = 0; i < features.size(); ++i)
        EXPECT_TRUE(featuresOf(entry)[i]->isEqualToFeature(*features[i])) << i;
    EXPECT_EQ(entry.residues, QByteArray(sequence->bytes(), sequence->length()));
}

} // namespace
