// Sequence files and conversion, run with the real seqret of the bundled tools tree, or
// with stand-in programs where a failure must be forced.
#include "tools/QMSequenceFile.h"

#include "QuarrowFixture.h"
#include "TestSupport.h"
#include "model/QMFileFormat.h"
#include "model/QMTrace.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "tools/QMQuarrowController.h"
#include "tools/QMSequenceDataConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The entry has 30 bases in the repeating order acgt and exactly one feature. The reading test
// checks the residues, the definition and the feature count, so a change here has to be carried
// over there.
const QByteArray genbankEntry = "LOCUS       TEST1                     30 bp    DNA     linear   "
                                "SYN 01-JAN-2000\n"
                                "DEFINITION  A test sequence.\n"
                                "ACCESSION   TEST1\n"
                                "FEATURES             Location/Qualifiers\n"
                                "     CDS             1..30\n"
                                "                     /note=\"a note\"\n"
                                "ORIGIN\n"
                                "        1 acgtacgtac gtacgtacgt acgtacgtac\n"
                                "//\n";
const QByteArray twoFasta = ">s1 first\nACGTACGTACGG\n>s2 second\nACGTTCGTACGG\n";
// Twelve columns, with a mismatch in column 5 and a gap in column 11 of s1. The gap must survive
// reading, as the expected residues "ACGTACGTAC-G" show.
const QByteArray clustalAlignment = "CLUSTAL W (1.83) multiple sequence alignment\n"
                                    "\n"
                                    "s1              ACGTACGTAC-G\n"
                                    "s2              ACGTTCGTACGG\n"
                                    "                **** ***** *\n";
// Letters such as E, L and Q are no nucleotide codes, so the data can be recognised as protein
// without naming a molecule type.
const QByteArray proteinFasta = ">P1 a protein\nMKVLAAGIVEKLLQWERTY\n";

const QMFileFormat *format(const char *identifier)
{
    return QMFileFormat::formatWithIdentifier(QString::fromLatin1(identifier));
}

// Copies by explicit length, so the result does not depend on a terminating null byte.
QByteArray residues(const QMSequence &sequence)
{
    return QByteArray(sequence.bytes(), sequence.length());
}

// A file that is absent or cannot be opened reads as empty. The callers compare with non-empty
// text, so such a file fails their checks instead of passing unnoticed.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A trace file made through the trace library from plain bases.
QByteArray ztrTrace(const QByteArray &bases)
{
    // A trace that cannot be made and one that cannot be encoded both come back as an empty array,
    // so the caller has to check for that before using the data.
    const QMTracePtr trace = QMTrace::traceWithStadenData(bases + "\n", 4);
    return trace ? trace->dataWithStadenFormat(7).value_or(QByteArray()) : QByteArray();
}

// Keeps one entry for each end reported, in order. Tests can thus wait for a number of ends and
// also notice a surplus one. Declare it before the converter, so that it is destroyed after it.
struct EndRecorder : QMSequenceDataConverterDelegate
{
    void sequenceDataConverterConversionEndedSuccessfully(QMSequenceDataConverter *,
                                                          bool success) override
    {
        results.append(success);
    }
    QList<bool> results;
};

// The bundled tools tree with Debian's EMBOSS.
class QMSequenceFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QuarrowFixture::clearUserPaths();
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            QuarrowFixture::defaultPathPreferences());
        QMQuarrowController::registerBundledPathToQuarrow();
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on the
        // folder and on the formats being there.
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(format("embl")) << "the Formats resource is missing";
        // These tests need the real program, so a tree without it skips them rather than failing
        // them one by one.
        if (QMQuarrowController::sharedInstance()
                .pathToEMBOSSCommand(QStringLiteral("seqret"))
                .isEmpty())
            GTEST_SKIP() << "the bundled tools tree has no EMBOSS folder";
    }
    void TearDown() override { QuarrowFixture::clearUserPaths(); }

    QString write(const QString &name, const QByteArray &data) const
    {
        return writeFile(m_folder.filePath(name), data, false);
    }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Writes the data under the given name and reads it back by path. A null format leaves
    // recognition to the reader, and a null error pointer means the caller does not want the
    // reason.
    QMSequenceArrayPtr read(const QString &name, const QByteArray &data,
                            const QMFileFormat *fileFormat,
                            std::optional<platform::Error> *error = nullptr) const
    {
        return QMSequenceFile::sequenceFileWithPath(write(name, data), fileFormat)
            ->readSequencesWithErrorIn(error);
    }

private:
    QTemporaryDir m_folder;
};

// A tools tree whose seqret is a shell script, to force what real seqret rarely does.
class QMSequenceFileFakeSeqretTest : public testing::Test
{
protected:
    // Registers no paths, because constructing m_fixture has already cleared the user's values and
    // registered its own tree.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(format("embl"));
    }
    // Each call replaces the previous script, so a test can go through several behaviours. Until
    // the first call the tree has no seqret at all, which the test for the missing program depends
    // on.
    void setSeqret(const QByteArray &body)
    {
        m_fixture.addProgram(QStringLiteral("emboss/bin"), QStringLiteral("seqret"), body);
    }
    // A script that creates this file proves that it was started. It lies in the tools tree, apart
    // from the files being read and written.
    QString marker() const { return m_fixture.path(QStringLiteral("seqret-ran")); }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QuarrowFixture m_fixture;

private:
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(QMSequenceFileFakeSeqretTest, ReadsNativeFormatsWithoutRunningAProgram)
{
    // Starting this script would leave the marker behind and fail with status 1, so a read that
    // succeeds without a marker shows that seqret was not used.
    setSeqret("touch '" + marker().toUtf8() + "'\nexit 1");
    const QString file = writeFile(path("two.fasta"), twoFasta, false);
    std::optional<platform::Error> error;
    const QMSequenceArrayPtr sequences = QMSequenceFile::sequenceFileWithPath(file, format("fasta"))
                                             ->readSequencesWithErrorIn(&error);
    ASSERT_TRUE(sequences);
    EXPECT_FALSE(error);
    ASSERT_EQ(sequences->count(), 2u);
    EXPECT_EQ(sequences->objectAtIndex(1)->name(), "s2");
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(QMSequenceFileTest, ReadsForeignFormatsThroughSeqret)
{
    const QMSequenceArrayPtr genbank = read("entry.gb", genbankEntry, format("gb"));
    ASSERT_TRUE(genbank);
    ASSERT_EQ(genbank->count(), 1u);
    const QMSequencePtr sequence = genbank->objectAtIndex(0);
    EXPECT_EQ(sequence->name(), "TEST1");
    // Eight repeats make 32 bases, cut to the 30 of the entry. Case is levelled because the entry
    // is written in lower case.
    EXPECT_EQ(residues(*sequence).toUpper(), QByteArray("ACGT").repeated(8).left(30));
    EXPECT_EQ(sequence->descriptiveInformation(), "A test sequence.");
    EXPECT_EQ(sequence->countOfFeatures(), 1u) << "seqret was asked for the feature table";

    // The second pass gives no format, so the content has to be recognised. The cast is needed
    // because all elements of a braced list in a range for must have the same type, and a bare
    // nullptr has its own.
    for (const QMFileFormat *clustal :
         {format("clustal"), static_cast<const QMFileFormat *>(nullptr)}) {
        SCOPED_TRACE(clustal ? "named" : "detected");
        const QMSequenceArrayPtr alignment = read("alignment.aln", clustalAlignment, clustal);
        ASSERT_TRUE(alignment);
        ASSERT_EQ(alignment->count(), 2u);
        EXPECT_EQ(residues(*alignment->objectAtIndex(0)), "ACGTACGTAC-G");
        EXPECT_EQ(alignment->objectAtIndex(1)->name(), "s2");
    }
}

TEST_F(QMSequenceFileTest, ReadsTheCalledSequenceOfChromatograms)
{
    const QByteArray bases = "ACGTTGCAACGTAGCT";
    const QByteArray ztr = ztrTrace(bases);
    // Stops here if the trace library could not make the file, since reading empty data would test
    // something else.
    ASSERT_FALSE(ztr.isEmpty());
    for (const QMFileFormat *traceFormat :
         {format("ztr"), static_cast<const QMFileFormat *>(nullptr)}) {
        SCOPED_TRACE(traceFormat ? "named" : "detected");
        std::optional<platform::Error> error;
        const QMSequenceArrayPtr sequences = read("trace.ztr", ztr, traceFormat, &error);
        ASSERT_TRUE(sequences);
        EXPECT_FALSE(error) << "the trace library read it after seqret failed";
        ASSERT_EQ(sequences->count(), 1u);
        EXPECT_EQ(residues(*sequences->objectAtIndex(0)), bases);
    }
}

TEST_F(QMSequenceFileTest, ReadSequenceAnswersTheFirstOfSeveral)
{
    // Two complete entries stand in the file, each closed by its own "//" line, and the call still
    // has to answer a single sequence.
    const QMSequencePtr first = QMSequenceFile::sequenceFileWithPath(
                                    write("two.gb", genbankEntry + genbankEntry), format("gb"))
                                    ->readSequenceWithErrorIn();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "TEST1");
}

TEST_F(QMSequenceFileTest, ReportsWhatCouldNotBeRead)
{
    std::optional<platform::Error> error;
    // An empty name gives the temporary folder itself, which exists but is no file.
    EXPECT_FALSE(QMSequenceFile::sequenceFileWithPath(path(""))->readSequencesWithErrorIn(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "Tarmelo");
    EXPECT_EQ(error->description,
              QString("'%1' is a directory").arg(QFileInfo(path("")).fileName()));

    EXPECT_FALSE(
        QMSequenceFile::sequenceFileWithPath(path("missing"))->readSequencesWithErrorIn(&error));
    EXPECT_TRUE(error);

    // The error still holds the reason for the missing file when this call starts, so finding none
    // afterwards also proves that the reader clears it. An empty file gives no sequences and no
    // error.
    EXPECT_FALSE(read("empty", QByteArray(), format("gb"), &error));
    EXPECT_FALSE(error) << "an empty file is no error";

    // Content nobody recognises: the first seqret error stays, that of the named format.
    const QByteArray garbage = "%%%% this is not a sequence file %%%%\n";
    EXPECT_FALSE(read("garbage.gb", garbage, format("gb"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain,
              QMQuarrowController::sharedInstance().pathToEMBOSSCommand(QStringLiteral("seqret")));
    EXPECT_TRUE(error->description.contains("genbank::stdin")) << error->description.toStdString();
    // No format is named here, so the test accepts whichever format the reported attempt used and
    // checks only that the data was fed through standard input.
    EXPECT_FALSE(read("garbage", garbage, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->description.contains("::stdin")) << error->description.toStdString();
}

TEST_F(QMSequenceFileTest, ReadsOtherAddressesThroughTheNetworkLayer)
{
    // A data address carries its content in itself, so the path for addresses that are not files
    // is exercised without a server. Base64 keeps the line feeds and the '>' signs out of the
    // address.
    const QUrl url(QStringLiteral("data:text/plain;base64,") + twoFasta.toBase64());
    const QMSequenceArrayPtr sequences =
        QMSequenceFile::sequenceFileWithURL(url, format("fasta"))->readSequencesWithErrorIn();
    ASSERT_TRUE(sequences);
    EXPECT_EQ(sequences->count(), 2u);
}

TEST_F(QMSequenceFileTest, WritesNativelyAndThroughSeqret)
{
    const QMSequenceArrayPtr nucleic = QMSequenceArray::arrayWithData(twoFasta, "fasta");
    const QMSequenceArrayPtr protein = QMSequenceArray::arrayWithData(proteinFasta, "fasta");
    ASSERT_TRUE(nucleic && protein);
    ASSERT_TRUE(protein->moleculeType()->isProtein());

    // The sequences are held by reference to avoid copies; nucleic and protein are declared
    // outside and outlive the array.
    struct Case
    {
        const QMSequenceArrayPtr &sequences;
        const char *format;
        QByteArray expectedStart;
    };
    const Case cases[] = {
        {nucleic, "fasta", ">s1"},  // native
        {nucleic, "gb", "LOCUS"},   // through EMBL
        {protein, "pir", ">P1;P1"}, // through Swiss-Prot
        {nucleic, "msf", "!!NA_MULTIPLE_ALIGNMENT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        // The file exists beforehand, so a successful write has to replace its content. Old text
        // left in front would fail the check of the first bytes.
        const QString file = write(QString("out.") + c.format, "old content");
        std::optional<platform::Error> error;
        ASSERT_TRUE(QMSequenceFile::sequenceFileWithPath(file, format(c.format))
                        ->writeSequences(*c.sequences, &error))
            << (error ? error->description.toStdString() : std::string());
        EXPECT_TRUE(contents(file).startsWith(c.expectedStart)) << contents(file).toStdString();
        // Reading back rewrites the same file. That works because the content is read completely,
        // as an argument, before the helper opens the file for writing.
        const QMSequenceArrayPtr back =
            read(QString("out.") + c.format, contents(file), format(c.format));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->count(), c.sequences->count());
        // Some formats store the residues in lower case, so the result is raised to upper case,
        // which the original data already has.
        EXPECT_EQ(residues(*back->objectAtIndex(0)).toUpper(),
                  residues(*c.sequences->objectAtIndex(0)));
    }
    EXPECT_TRUE(QMSequenceFile::sequenceFileWithPath(path("one.gb"), format("gb"))
                    ->writeSequence(*nucleic->objectAtIndex(1)));
    EXPECT_TRUE(contents(path("one.gb")).contains("s2"));
}

TEST_F(QMSequenceFileTest, WritesOnlyFilesWithAFormat)
{
    const QMSequenceArrayPtr nucleic = QMSequenceArray::arrayWithData(twoFasta, "fasta");
    ASSERT_TRUE(nucleic);
    // Starts with an error already set. Both refusals below answer false and must leave no error,
    // so a call that merely ignored the pointer would be caught.
    std::optional<platform::Error> error = platform::Error::tarmeloError("stale");
    EXPECT_FALSE(QMSequenceFile::sequenceFileWithPath(path("x"))->writeSequences(*nucleic, &error));
    EXPECT_FALSE(error);
    // A format alone is not enough: the address must also be that of a file.
    EXPECT_FALSE(QMSequenceFile::sequenceFileWithURL(QUrl("http://localhost/x"), format("fasta"))
                     ->writeSequences(*nucleic, &error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(QFile::exists(path("x")));
}

TEST_F(QMSequenceFileFakeSeqretTest, FailedConversionsLeaveTheTargetUntouched)
{
    const QMSequenceArrayPtr nucleic = QMSequenceArray::arrayWithData(twoFasta, "fasta");
    ASSERT_TRUE(nucleic);
    struct Case
    {
        const char *name;
        QByteArray seqret;
        int code;
    };
    // Both scripts first read their input to the end, so the writing side does not meet a closed
    // pipe before the message is out. The second exits with 0, so the status alone cannot decide
    // whether a conversion worked.
    const Case cases[] = {
        {"failing", "cat > /dev/null\necho 'Error: it went wrong' >&2\nexit 3", 3},
        // EMBOSS reports some failures only on standard error.
        {"silent", "cat > /dev/null\necho 'Error: it went wrong' >&2\nexit 0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setSeqret(c.seqret);
        const QString file = writeFile(path("target.gb"), "old content", false);
        std::optional<platform::Error> error;
        EXPECT_FALSE(QMSequenceFile::sequenceFileWithPath(file, format("gb"))
                         ->writeSequences(*nucleic, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, m_fixture.path("emboss/bin/seqret"));
        // The code is the script's own exit status, so the silent case reports an error whose code
        // is 0.
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->description, "Error: it went wrong\n");
        // The target must still hold its former bytes, so the output may not go straight into it
        // before success is known.
        EXPECT_EQ(contents(file), "old content");
    }
}

TEST_F(QMSequenceFileFakeSeqretTest, ConverterArgumentsAndLineBreaks)
{
    // The stand-in echoes its arguments, then what it read.
    setSeqret("for a in \"$@\"; do echo \"$a\"; done\necho --\ncat");
    std::optional<platform::Error> error;
    const std::optional<QByteArray> output = QMSequenceDataConverter::convertData(
        ">s1\rACGT\r\n>s2\rTTTT\r", format("gb"), format("embl"), &error);
    ASSERT_TRUE(output) << (error ? error->description.toStdString() : std::string());
    // The arguments come before "--" and the input after it. A lone carriage return becomes a line
    // feed, while the pair \r\n stays: ">s1\rACGT\r\n" arrives as ">s1\nACGT\r\n". Writing EMBL
    // also adds -feature.
    EXPECT_EQ(*output, "genbank::stdin\nembl::stdout\n-feature\n--\n>s1\nACGT\r\n>s2\nTTTT\n");

    const auto converter = QMSequenceDataConverter::converter();
    // An address takes the place of data. No source format is set, so nothing stands before the
    // "::", and since no input is fed, nothing follows the "--" line in the output.
    converter->setSourceUSA("embl:X12345");
    converter->setDestinationData();
    converter->setDestinationFormat(format("fasta"));
    converter->setOneSequenceOnly(true);
    ASSERT_TRUE(converter->run());
    EXPECT_EQ(*converter->destinationData(), "::embl:X12345\nfasta::stdout\n-firstonly\n--\n");
    EXPECT_EQ(converter->sourceUSA(), "embl:X12345");
    // Only the address was given, so there must be no source data, which is different from empty
    // data.
    EXPECT_FALSE(converter->sourceData());
}

TEST_F(QMSequenceFileFakeSeqretTest, MissingSeqretIsReported)
{
    // No script was added, so emboss/bin is empty and the program cannot be found.
    std::optional<platform::Error> error;
    EXPECT_FALSE(
        QMSequenceDataConverter::convertData(twoFasta, format("fasta"), format("gb"), &error));
    ASSERT_TRUE(error);
    // This value lies outside the 0 to 255 of ordinary exit statuses, so a program that never ran
    // is told apart from one that failed.
    EXPECT_EQ(error->code, 2147483647);
    EXPECT_TRUE(error->description.endsWith("command not found"));

    // Started asynchronously, the failure still arrives as an end.
    EndRecorder recorder;
    const auto converter = QMSequenceDataConverter::converter();
    converter->setDelegate(&recorder);
    converter->setSourceData(twoFasta);
    converter->setDestinationData();
    converter->begin();
    // Nothing was started, so the converter is already idle. The delegate must still hear of the
    // end, or a caller waiting for it would hang.
    EXPECT_FALSE(converter->isActive());
    ASSERT_TRUE(waitUntil([&] { return !recorder.results.isEmpty(); }));
    EXPECT_EQ(recorder.results, QList<bool>{false});
    EXPECT_EQ(converter->conversionError()->code, 2147483647);
}

TEST_F(QMSequenceFileTest, SourceFilesAreFedAsBytes)
{
    // By name, seqret would read "a:b.fa" as entry "b.fa" of file "a", and "x|" as the
    // output of the program "x".
    const QString marker = path("program-ran");
    // Made executable, so that it really would run and leave the marker if seqret took the second
    // name for a command.
    writeFile(path("program"), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    for (const QString &name : {QString("a:b.fa"), QString("program|")}) {
        SCOPED_TRACE(name.toStdString());
        const QString source = write(name, twoFasta);
        const auto converter = QMSequenceDataConverter::converter();
        converter->setSourcePath(source);
        converter->setDestinationPath(path("converted.embl"));
        converter->setDestinationFormat(format("embl"));
        ASSERT_TRUE(converter->run()) << converter->conversionError()->description.toStdString();
        EXPECT_TRUE(contents(path("converted.embl")).startsWith("ID   s1"));
        // The converter still answers the plain path as its source, although seqret received only
        // the content.
        EXPECT_EQ(converter->sourceUSA(), source);
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(QMSequenceFileTest, ConvertsAsynchronously)
{
    EndRecorder recorder;
    const auto converter = QMSequenceDataConverter::converter();
    converter->setDelegate(&recorder);
    converter->setSourceData(genbankEntry);
    converter->setSourceFormat(format("gb"));
    converter->setDestinationFormat(format("fasta"));
    converter->setDestinationPath(path("async.fasta"));
    converter->begin();
    EXPECT_TRUE(converter->isActive());
    // A second start is refused while the first conversion runs and must not disturb it: the
    // recorder below still gets one successful end.
    EXPECT_FALSE(converter->run()) << "busy";
    ASSERT_TRUE(waitUntil([&] { return !recorder.results.isEmpty(); }));
    EXPECT_EQ(recorder.results, QList<bool>{true});
    EXPECT_FALSE(converter->isActive());
    EXPECT_TRUE(contents(path("async.fasta")).startsWith(">TEST1"));

    // A failure leaves the destination as it was.
    writeFile(path("async.fasta"), "old content", false);
    // The same converter is used again. Its formats, destination and delegate stay set, and only
    // the data changes.
    converter->setSourceData("%%%% not a sequence %%%%\n");
    converter->begin();
    // The recorder keeps the first result, so the second end is recognised by the count reaching
    // two.
    ASSERT_TRUE(waitUntil([&] { return recorder.results.size() == 2; }));
    EXPECT_EQ(recorder.results.last(), false);
    ASSERT_TRUE(converter->conversionError());
    EXPECT_FALSE(converter->conversionError()->description.isEmpty());
    EXPECT_EQ(contents(path("async.fasta")), "old content");
}
