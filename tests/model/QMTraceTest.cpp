/*
 * Builds small trace files byte by byte, reads them through QMTrace and compares curves, bases,
 * positions, confidences and texts with what went in. The builders take their curve values from
 * sample(), and the tests use it again for the expected values, so the two sides move together.
 * Writable formats also make a round trip. validTraces() supplies the test that its fixtures read,
 * and damagedTraces() cuts or patches such files into ones that must be refused. A global
 * environment has to make the trace reader program available before the first test runs.
 */
#include "model/QMTrace.h"
#include "model/QMFileFormat.h"
#include "support/BuildTreeBundle.h"
#include "support/QtPrinters.h"
#include "support/TraceFixtures.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <bzlib.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace tracefixtures;

// The trace reader program lives in the build tree's bundle.
class TraceReaderEnvironment : public testing::Environment
{
public:
    void SetUp() override { useBuildTreeBundle(); }
};
// The initializer registers the environment before main() runs, early enough for RUN_ALL_TESTS to
// call its SetUp ahead of the tests. GoogleTest takes ownership of the object, so nothing here may
// delete it.
[[maybe_unused]] testing::Environment *const traceReader =
    testing::AddGlobalTestEnvironment(new TraceReaderEnvironment);

// Trace-library format numbers.
constexpr int detectFormat = 0;
constexpr int scfFormat = 1;
constexpr int abiFormat = 2;
constexpr int alfFormat = 3;
constexpr int plnFormat = 4;
constexpr int expFormat = 5;
constexpr int ctfFormat = 6;
constexpr int ztrFormat = 7;
constexpr int sffFormat = 12;

// Pads the stream's buffer with zeros to a multiple of eight bytes, as SFF sections are.
void padToEight(QDataStream &out, const QByteArray &data)
{
    // The stream writes straight into this array, so its size grows with each zero and ends the
    // loop. A size that is already a multiple of eight gets no padding.
    while (data.size() % 8 != 0)
        out << quint8(0);
}

// A 454 SFF file holding one read, with one flow per base.
QByteArray makeSff(const QByteArray &bases)
{
    // Four flows per base, so eight bases give 32 flows.
    const QByteArray flows = QByteArray("TACG").repeated(int(bases.size()));
    const QByteArray key = "TCAG";
    const QByteArray name = "read1";
    // Rounds up to a multiple of eight: with eight bases the common header is 31 + 32 + 4 = 67
    // bytes, stored as 72. The stored length must equal what padToEight() leaves, because the read
    // is looked for right behind it.
    const auto padded = [](qsizetype size) { return quint16((size + 7) / 8 * 8); };
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The length is given because the mark and version contain zero bytes.
    out.writeRawData(".sff\0\0\0\1", 8);
    // No index (offset and length zero), one read, then the header, key and flow lengths and the
    // flowgram format. QDataStream writes big-endian by default, as SFF needs; with the eight
    // bytes before them these fields make up the 31 counted above.
    out << quint64(0) << quint32(0) << quint32(1) << padded(31 + flows.size() + key.size())
        << quint16(key.size()) << quint16(flows.size()) << quint8(1);
    out.writeRawData(flows.constData(), int(flows.size()));
    out.writeRawData(key.constData(), int(key.size()));
    padToEight(out, data);
    // The read header has 16 fixed bytes before the name. Quality clips of 1 and the base count
    // keep the whole read, and zeros mean that no adapter clips are set.
    out << padded(16 + name.size()) << quint16(name.size()) << quint32(bases.size()) << quint16(1)
        << quint16(bases.size()) << quint16(0) << quint16(0);
    out.writeRawData(name.constData(), int(name.size()));
    padToEight(out, data);
    // Flow values are in hundredths, so 100 stands for one base and 3 for background.
    for (qsizetype i = 0; i < flows.size(); ++i)
        out << quint16(i % 4 == 0 ? 100 : 3);
    // The steps add up to flows 1, 5, 9 and so on. The last base lands on flow 4n - 3, within the
    // 4n flows; for eight bases that is 29 of 32.
    for (qsizetype i = 0; i < bases.size(); ++i)
        out << quint8(i == 0 ? 1 : 4); // flows since the previous base
    out.writeRawData(bases.constData(), int(bases.size()));
    for (qsizetype i = 0; i < bases.size(); ++i)
        out << quint8(20 + i % 20);
    padToEight(out, data);
    return data;
}

// A Pharmacia ALF file: the "ALF " mark, an index of 128-byte entries from byte 522 whose
// twelfth word is a section's offset and whose tenth its size, the called bases as text
// lines and the processed curves (little-endian, A C G T per point) after a 396-byte header.
QByteArray makeAlf(const QByteArray &bases, quint32 points)
{
    // The text of the bases has to fit into the 1024 bytes between these offsets, or it would
    // overwrite the header of the curves. Eight bases take 78.
    constexpr qsizetype basesOffset = 1024;
    constexpr qsizetype curvesOffset = 2048;
    QByteArray text;
    for (qsizetype i = 0; i < bases.size(); ++i)
        text += bases.at(i) + QByteArray(" 0 ") + QByteArray::number(2 + 4 * i) + ".0\r\n";
    QByteArray data(curvesOffset + 396 + qsizetype(points) * 8, '\0');
    // Writes the lowest byte first: 396 is 0x018c and becomes 8c 01. Bytes beyond the given width
    // keep the zeros the array was filled with.
    const auto putLittle = [&data](qsizetype at, quint32 value, int width) {
        for (int i = 0; i < width; ++i, value >>= 8)
            data[at + i] = char(value & 0xff);
    };
    data.replace(518, 4, "ALF ");
    data.replace(522, 4, "Sequ");
    // The twelfth word of an entry starts 11 * 4 = 44 bytes in, and the tenth 36 bytes in. The
    // second entry follows at 522 + 128 = 650.
    putLittle(522 + 36, quint32(text.size()), 2);
    putLittle(522 + 44, basesOffset, 4);
    data.replace(650, 4, "Proc");
    putLittle(650 + 36, 396 + points * 8, 4);
    putLittle(650 + 44, curvesOffset, 4);
    // Replaces as many bytes as it inserts, so the offsets behind it stay right.
    data.replace(basesOffset, text.size(), text);
    for (quint32 point = 0; point < points; ++point) {
        // Channels alternate within a point: channel 2 of point 1 goes (1 * 4 + 2) * 2 = 12 bytes
        // behind the curve header.
        for (int channel = 0; channel < 4; ++channel)
            putLittle(curvesOffset + 396 + (point * 4 + channel) * 2, sample(point, channel), 2);
    }
    return data;
}

// A ZTR file of raw (uncompressed) chunks: curves, bases and base positions, each count
// chosen by the caller so that they may disagree.
QByteArray makeZtr(const QByteArray &bases, quint32 positions, quint32 points = 40)
{
    QByteArray data("\xaeZTR\r\n\x1a\n\x01\x02", 10);
    // Append keeps the ten header bytes; the chunks follow them.
    QDataStream out(&data, QIODevice::Append);
    // A chunk is its four-letter type, the length of its metadata (none here), the length of its
    // contents and the contents.
    const auto chunk = [&out](const char *type, const QByteArray &contents) {
        out.writeRawData(type, 4);
        out << quint32(0) << quint32(contents.size());
        out.writeRawData(contents.constData(), int(contents.size()));
    };
    // The first zero marks raw data and the second pads, so that the 16-bit samples start at an
    // even offset.
    QByteArray curves(2, '\0');
    QDataStream curvesOut(&curves, QIODevice::Append);
    // One channel is written out in full before the next, unlike the ALF curves, which alternate.
    for (int channel = 0; channel < 4; ++channel) {
        for (quint32 point = 0; point < points; ++point)
            curvesOut << sample(point, channel);
    }
    // Again a zero for raw data, here with three bytes of padding before the 32-bit positions.
    QByteArray positionBytes(4, '\0');
    QDataStream positionsOut(&positionBytes, QIODevice::Append);
    for (quint32 i = 0; i < positions; ++i)
        positionsOut << quint32(2 + 4 * i);
    chunk("SMP4", curves);
    // The leading zero character is the raw format byte, joined to the bases as one more byte.
    chunk("BASE", '\0' + bases);
    chunk("BPOS", positionBytes);
    return data;
}

QByteArray gzip(const QByteArray &data)
{
    // The zeroed struct makes zlib use its own allocator.
    z_stream stream{};
    // Adding 16 to the window bits asks for a gzip header and trailer in place of the zlib ones.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    // One call is enough, since the output has the size deflateBound() promised for this stream.
    // That bound depends on the settings, so it is asked for after deflateInit2().
    deflate(&stream, Z_FINISH);
    output.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return output;
}

QByteArray bzip2(const QByteArray &data)
{
    // One percent plus 600 bytes is the room bzip2 asks for to hold even data that does not
    // shrink.
    QByteArray output(data.size() + data.size() / 100 + 600, '\0');
    // Goes in as the room available and comes back as the length used.
    auto length = unsigned(output.size());
    BZ2_bzBuffToBuffCompress(output.data(), &length, const_cast<char *>(data.constData()),
                             unsigned(data.size()), 9, 0, 0);
    output.truncate(length);
    return output;
}

QByteArray basesOf(const QMTrace &trace)
{
    QByteArray bases;
    for (quint32 i = 0; i < trace.numberOfBaseCalls(); ++i)
        bases += trace.baseCallAtIndex(i).base;
    return bases;
}

QMTracePtr readScf(const ScfContent &content = {})
{
    return QMTrace::traceWithStadenData(makeScf(content), scfFormat);
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // ASSERT_TRUE returns from this helper alone; the calling test goes on after the recorded
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(QMTrace, ReadsCurvesBaseCallsAndInformation)
{
    const ScfContent content;
    // Naming the format and detecting it must lead to the same trace.
    for (int format : {scfFormat, detectFormat}) {
        SCOPED_TRACE(format);
        QString error;
        const QMTracePtr trace = QMTrace::traceWithStadenData(makeScf(content), format, &error);
        ASSERT_TRUE(trace) << error.toStdString();
        EXPECT_EQ(trace->numberOfPoints(), content.points());
        EXPECT_EQ(trace->maxValue(), 99);
        // sample() numbers its channels A, C, G, T, from 0 to 3.
        EXPECT_EQ(trace->AValueAtPoint(3), sample(3, 0));
        EXPECT_EQ(trace->CValueAtPoint(3), sample(3, 1));
        EXPECT_EQ(trace->GValueAtPoint(3), sample(3, 2));
        EXPECT_EQ(trace->TValueAtPoint(3), sample(3, 3));
        EXPECT_EQ(basesOf(*trace), content.bases);
        EXPECT_EQ(trace->name(), "sample1");
        EXPECT_EQ(trace->info(), QStringList({"NAME=sample1", "MACH=test"}));

        // The probabilities come in the order A, T, G, C.
        const QMBaseCall call = trace->baseCallAtIndex(3); // T
        // Base i lies at point 2 + 4 * i, so base 3 is at 14.
        EXPECT_EQ(call.position, 14);
        // Stored values are divided by 127. The confidence is the probability of the called base,
        // here the 13 stored for T.
        EXPECT_FLOAT_EQ(call.confidence, 13 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityA, 1 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityT, 13 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityG, 3 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityC, 2 / 127.0f);
        EXPECT_FLOAT_EQ(trace->baseCallAtIndex(4).confidence, 0.0f) << "N has no confidence";
        EXPECT_TRUE(trace->hasConfidenceData());
        // The largest value stored for a called base is 19.
        EXPECT_FLOAT_EQ(trace->maxBaseCallConfidence(), 19 / 127.0f);
        EXPECT_EQ(trace->description().section(' ', 2),
                  QString("(10 bases, %1 points)").arg(content.points()));
    }
}

TEST(QMTrace, WithoutProbabilitiesHasNoConfidence)
{
    ScfContent content;
    content.probabilities = false;
    const QMTracePtr trace = readScf(content);
    ASSERT_TRUE(trace);
    EXPECT_FALSE(trace->hasConfidenceData());
    // A missing confidence reads as exactly zero for each base.
    for (quint32 i = 0; i < trace->numberOfBaseCalls(); ++i)
        EXPECT_EQ(trace->baseCallAtIndex(i).confidence, 0.0f);
}

TEST(QMTrace, SequenceHoldsCalledBasesNameAndInformation)
{
    const QMTracePtr trace = readScf();
    ASSERT_TRUE(trace);
    const QMSequencePtr sequence = trace->sequence();
    EXPECT_EQ(QByteArray(sequence->bytes(), sequence->length()), "ACGTNACGTA");
    EXPECT_EQ(sequence->name(), "sample1");
    EXPECT_EQ(sequence->comments(), QStringList({"NAME=sample1", "MACH=test"}));
    EXPECT_TRUE(sequence->moleculeType().isNucleicAcid());

    // Without a NAME line the trace has a null name, and the sequence made from it compares equal
    // to an empty one.
    ScfContent anonymous;
    anonymous.comments = "MACH=test\n";
    const QMTracePtr unnamed = readScf(anonymous);
    ASSERT_TRUE(unnamed);
    EXPECT_TRUE(unnamed->name().isNull());
    EXPECT_EQ(unnamed->sequence()->name(), "");
}

TEST(QMTrace, WantedRangeLiesBetweenTheCutOffs)
{
    struct Case
    {
        int bases;
        quint32 leftClip;
        quint32 rightClip;
        QMRange expected;
    };
    // The range starts at the left clip and holds bases - left - right: 500 - 10 - 10 = 480.
    // QMNotFoundRange answers both for a read without clips and for one with nothing left between
    // them, so a caller cannot tell these two apart by the range.
    const Case cases[] = {
        {500, 10, 10, {10, 480}},     // cut-offs 10 and 491
        {500, 0, 0, QMNotFoundRange}, // the whole read
        {10, 5, 0, {5, 5}},           {10, 0, 3, {0, 7}},
        {10, 8, 3, QMNotFoundRange},  // the cut-offs meet
        {10, 12, 0, QMNotFoundRange}, // left cut-off beyond the end
        {0, 0, 0, QMNotFoundRange},   // no bases
        {0, 5, 0, QMNotFoundRange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bases << " bases, clips " << c.leftClip << ", " << c.rightClip);
        ScfContent content;
        // Repeats once more than the division gives, then cuts: ten bases come from three repeats.
        // Zero bases give an empty string.
        content.bases = QByteArray("ACGT").repeated(c.bases / 4 + 1).left(c.bases);
        content.leftClip = c.leftClip;
        content.rightClip = c.rightClip;
        const QMTracePtr trace = readScf(content);
        ASSERT_TRUE(trace);
        EXPECT_EQ(trace->wantedRange(), c.expected);
    }
}

TEST(QMTrace, WritesAndReadsBackEveryWritableFormat)
{
    ScfContent content;
    content.bases = "ACGTGACGTA"; // plain text writes N as "-"
    const QMTracePtr original = readScf(content);
    ASSERT_TRUE(original);
    struct Case
    {
        int format;
        bool curves;
        bool information;
        bool confidences;
    };
    // The flags say what survives in a format besides the bases: plain text keeps nothing more,
    // and an experiment file keeps the name but no curves. The confidences flag is set just for
    // those that are compared below.
    const Case cases[] = {
        {scfFormat, true, true, true},
        {ztrFormat, true, true, true},
        {expFormat, false, false, true},
        {plnFormat, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        QString error;
        const std::optional<QByteArray> data = original->dataWithStadenFormat(c.format, &error);
        ASSERT_TRUE(data) << error.toStdString();
        // What was written has to be recognisable by itself too, so each result is read by its
        // number and by detection.
        for (int readFormat : {c.format, detectFormat}) {
            const QMTracePtr copy = QMTrace::traceWithStadenData(*data, readFormat, &error);
            ASSERT_TRUE(copy) << error.toStdString();
            EXPECT_EQ(basesOf(*copy), basesOf(*original));
            if (c.curves) {
                EXPECT_EQ(copy->numberOfPoints(), original->numberOfPoints());
                EXPECT_EQ(copy->GValueAtPoint(5), original->GValueAtPoint(5));
                // Positions and clips are compared only where curves are kept.
                EXPECT_EQ(copy->baseCallAtIndex(6).position, original->baseCallAtIndex(6).position);
                EXPECT_EQ(copy->wantedRange(), original->wantedRange());
            }
            if (c.information) {
                EXPECT_EQ(copy->name(), "sample1");
            }
            if (c.confidences) {
                EXPECT_FLOAT_EQ(copy->baseCallAtIndex(6).confidence,
                                original->baseCallAtIndex(6).confidence);
            }
        }
    }
}

TEST(QMTrace, TakesTheTraceLibraryNumberFromTheFormat)
{
    const QMTracePtr original = readScf();
    ASSERT_TRUE(original);
    // The number may be given as text, as here, or as an integer, as for "scf" below.
    const QMFileFormat ztr({{QMFormatStadenID, "7"}}, "ztr");
    const std::optional<QByteArray> data = original->dataWithFormat(&ztr);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->startsWith("\xaeZTR"));
    EXPECT_TRUE(QMTrace::traceWithData(*data, &ztr));
    EXPECT_TRUE(QMTrace::traceWithData(*data, nullptr)) << "no format detects it";
    const QMFileFormat scf({{QMFormatStadenID, 1}}, "scf");
    // A named format is binding: ZTR data read as SCF fails and does not fall back on detection.
    EXPECT_FALSE(QMTrace::traceWithData(*data, &scf));
    // Reading can detect a format, but writing has nothing to go by without one.
    EXPECT_FALSE(original->dataWithFormat(nullptr));
}

TEST(QMTrace, ReadsAbiFiles)
{
    const QByteArray bases = "ACGTTGCA";
    QString error;
    // makeAbif() gets eight bases and 40 points; base 2 is therefore expected at point 2 + 4 * 2 =
    // 10.
    const QMTracePtr trace =
        QMTrace::traceWithStadenData(makeAbif(bases, 40), detectFormat, &error);
    ASSERT_TRUE(trace) << error.toStdString();
    EXPECT_EQ(basesOf(*trace), bases);
    EXPECT_EQ(trace->numberOfPoints(), 40u);
    EXPECT_EQ(trace->CValueAtPoint(7), sample(7, 1)) << "channels follow the filter wheel";
    EXPECT_EQ(trace->TValueAtPoint(7), sample(7, 3));
    EXPECT_EQ(trace->baseCallAtIndex(2).position, 10);
    EXPECT_FLOAT_EQ(trace->baseCallAtIndex(2).confidence, 12 / 127.0f);
    EXPECT_EQ(trace->name(), "sample1");
    EXPECT_TRUE(QMTrace::traceWithStadenData(makeAbif(bases, 40), abiFormat));
}

TEST(QMTrace, RefusesFormatsTheLibraryCannotWrite)
{
    const QMTracePtr trace = readScf();
    ASSERT_TRUE(trace);
    QTemporaryDir folder;
    const QString path = folder.filePath("existing.trace");
    writeFile(path, "old content");
    // Besides formats that can only be read or not handled at all, this takes the detection number
    // 0, which names nothing to write, and two numbers that no format has.
    for (int format : {abiFormat, alfFormat, sffFormat, ctfFormat, detectFormat, 99, -1}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(QMTrace::canWriteStadenFormat(format));
        QString error;
        EXPECT_FALSE(trace->dataWithStadenFormat(format, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(trace->writeToFileWithStadenFormat(path, format));
        // The refusal has to come before the file is touched, so the old content must still be
        // there.
        EXPECT_EQ(fileContents(path), "old content");
    }
    // The format can be written but the folder does not exist, and it is not created on the way.
    EXPECT_FALSE(trace->writeToFileWithStadenFormat(folder.filePath("missing/x.scf"), scfFormat));
}

TEST(QMTrace, WritesFilesAtomically)
{
    const QMTracePtr trace = readScf();
    ASSERT_TRUE(trace);
    QTemporaryDir folder;
    const QString path = folder.filePath("trace.ztr");
    writeFile(path, "old content");
    ASSERT_TRUE(trace->writeToFileWithStadenFormat(path, ztrFormat));
    // The file must hold the same bytes as the in-memory result, with nothing of the old content
    // left behind.
    EXPECT_EQ(fileContents(path), *trace->dataWithStadenFormat(ztrFormat));
    // A temporary file left beside the target would show up in this list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"trace.ztr"});

    const QMTracePtr copy = QMTrace::traceWithContentsOfFile(path);
    ASSERT_TRUE(copy);
    EXPECT_EQ(basesOf(*copy), basesOf(*trace));
}

TEST(QMTrace, ReportsUnreadableInput)
{
    QTemporaryDir folder;
    QString error;
    EXPECT_FALSE(QMTrace::traceWithContentsOfFile(folder.path(), nullptr, &error));
    EXPECT_EQ(error, QString("'%1' is a directory").arg(QDir(folder.path()).dirName()));
    EXPECT_FALSE(QMTrace::traceWithContentsOfFile(folder.filePath("missing.scf"), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QMTrace::traceWithData(QByteArray()));
    // Cleared so that the text checked below can only come from the next call.
    error.clear();
    // Detection must not take ordinary prose for a plain-text trace.
    EXPECT_FALSE(
        QMTrace::traceWithData("This is a plain letter, not any kind of trace.", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Programs that the library would start to decompress, standing in for the real ones:
// each leaves a mark when it runs.
class QMTraceCompressedInput : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Has to be saved before the variable is replaced, since TearDown() puts this value back.
        m_oldPath = qgetenv("PATH");
        for (const char *name : {"sh", "bzip", "bzip2", "gzip", "uncompress", "szip"}) {
            const QString path = m_folder.filePath(name);
            // The interpreter is given by its full path and echo is built into the shell, so the
            // script works although PATH holds nothing but this folder.
            writeFile(path, "#!/bin/sh\necho started > '" + marker().toUtf8() + "'\n");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // From here on a program started by name, directly or through "sh", is one of these
        // scripts.
        qputenv("PATH", m_folder.path().toUtf8());
    }
    void TearDown() override
    {
        // PATH belongs to the whole process, so it is restored for the tests that follow.
        qputenv("PATH", m_oldPath);
        EXPECT_FALSE(QFile::exists(marker())) << "a program was started";
    }
    QString marker() const { return m_folder.filePath("started"); }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldPath;
};

TEST_F(QMTraceCompressedInput, GzipAndBzip2AreUnpackedInProcess)
{
    const QByteArray plain = makeScf({});
    // The reference is the written form of the uncompressed trace; the loop compares each
    // compressed input with it.
    const QByteArray expectedOutput = *readScf()->dataWithStadenFormat(scfFormat);
    // The third input is packed twice, so unpacking has to go on until no known mark is left. The
    // last has a second, empty gzip member, which is legal and adds no data.
    const QByteArray inputs[] = {gzip(plain), bzip2(plain), gzip(bzip2(plain)),
                                 gzip(plain) + gzip(QByteArray())};
    for (const QByteArray &input : inputs) {
        QString error;
        const QMTracePtr trace = QMTrace::traceWithData(input, nullptr, &error);
        ASSERT_TRUE(trace) << error.toStdString();
        EXPECT_EQ(basesOf(*trace), "ACGTNACGTA");
        // Writing is not compressed after a compressed read.
        EXPECT_EQ(trace->dataWithStadenFormat(scfFormat), expectedOutput);
    }
}

TEST_F(QMTraceCompressedInput, OtherCompressionsAndDamagedDataAreRefused)
{
    const QByteArray plain = makeScf({});
    // The first three put a foreign mark before a valid trace, and the fourth hides one inside
    // gzip, so the check has to be repeated after unpacking. The others start with a proper mark
    // but are cut off or hold no real stream.
    const QByteArray inputs[] = {
        QByteArray("\x1f\x9d\x90") + plain, // compress
        QByteArray("BZ0") + plain,          // bzip
        QByteArray("SZ\n") + plain,         // szip
        gzip(QByteArray("\x1f\x9d\x90") + plain),
        gzip(plain).left(60),
        bzip2(plain).left(60),
        QByteArray("BZh9 not really bzip2"),
    };
    for (const QByteArray &input : inputs) {
        QString error;
        EXPECT_FALSE(QMTrace::traceWithData(input, nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
        // Naming the right format must not get around the refusal.
        EXPECT_FALSE(QMTrace::traceWithStadenData(input, scfFormat));
    }
}

TEST(QMTrace, ExperimentFilesNeverOpenTheTraceTheyName)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("referenced.scf"), makeScf({}));
    // LN and LT name a trace that exists in the current folder and would read well. If it were
    // opened, the result would have curves and ten bases instead of these eight. AV holds the
    // confidences, the sixth being 10.
    const QByteArray experiment = "ID   exp1\n"
                                  "LN   referenced.scf\n"
                                  "LT   SCF\n"
                                  "QL   2\n"
                                  "AV   5 6 7 8 9 10 11 12\n"
                                  "SQ\n"
                                  "     GGGGCCCC\n"
                                  "//\n";
    // The current folder is shared by the whole process, so it is put back before an assertion can
    // leave the test.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QMTracePtr named = QMTrace::traceWithStadenData(experiment, expFormat);
    const QMTracePtr detected = QMTrace::traceWithData(experiment);
    QDir::setCurrent(oldCurrent);
    for (const QMTracePtr &trace : {named, detected}) {
        ASSERT_TRUE(trace);
        EXPECT_EQ(trace->numberOfPoints(), 0u);
        EXPECT_EQ(basesOf(*trace), "GGGGCCCC");
        EXPECT_FLOAT_EQ(trace->baseCallAtIndex(5).confidence, 10 / 127.0f);
        // Without curves there is no point to refer to, and the position stays zero.
        EXPECT_EQ(trace->baseCallAtIndex(5).position, 0);
    }
}

namespace {

struct TraceFixture
{
    const char *name;
    // The number the data is read with; the tests below also try detection.
    int format;
    QByteArray data;
};

QByteArray writtenAs(int format)
{
    ScfContent content;
    content.bases = "ACGTGACGTA";
    const QMTracePtr trace = readScf(content);
    // A failed write gives empty data, which then fails the test that reads the valid fixtures.
    return trace ? trace->dataWithStadenFormat(format).value_or(QByteArray()) : QByteArray();
}

// A valid trace of every format the library reads, built here or written by the library.
QList<TraceFixture> validTraces()
{
    // ZTR comes twice, once as the library writes it and once from raw chunks, whose layout the
    // damaged copies rely on.
    return {
        {"SCF", scfFormat, makeScf({})},
        {"ABI", abiFormat, makeAbif("ACGTTGCA", 40)},
        {"ALF", alfFormat, makeAlf("ACGTTGCA", 40)},
        {"plain", plnFormat, writtenAs(plnFormat)},
        {"EXP", expFormat, writtenAs(expFormat)},
        {"ZTR", ztrFormat, writtenAs(ztrFormat)},
        {"raw ZTR", ztrFormat, makeZtr("ACGTTGCA", 8)},
        {"SFF", sffFormat, makeSff("ACGTTGCA")},
    };
}

// Takes the data by value and returns the changed copy, so one good trace serves for many damaged
// ones. Four bytes must exist at the offset. 0x00ffffff is stored as 00 ff ff ff.
QByteArray withBigEndian(QByteArray data, qsizetype at, quint32 value)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        data[at + i] = char(value & 0xff);
    return data;
}

// The same for the formats with the low byte first: 1 << 30 is stored as 00 00 00 40.
QByteArray withLittleEndian(QByteArray data, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i, value >>= 8)
        data[at + i] = char(value & 0xff);
    return data;
}

quint32 bigEndianAt(const QByteArray &data, qsizetype at)
{
    quint32 value = 0;
    // The cast to uchar keeps bytes of 0x80 and above from being sign-extended into the higher
    // bits.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | uchar(data[at + i]);
    return value;
}

// The ABIF directory entry of that name (the directory's offset is the header's last word).
qsizetype abifEntry(const QByteArray &data, const char *name)
{
    // Starts at the directory so that the same letters earlier in the file are passed over. The
    // result is -1 if the name is not there.
    return data.indexOf(name, bigEndianAt(data, 26));
}

// The base count of an SFF file's first read, after the common header whose length is the
// big-endian 16-bit word at byte 24.
qsizetype sffBaseCount(const QByteArray &data)
{
    // Skips two 16-bit lengths at the start of the read header. With eight bases the common header
    // is 72 bytes long, so the count lies at 76.
    return (uchar(data[24]) << 8 | uchar(data[25])) + 4;
}

QList<TraceFixture> damagedTraces()
{
    QList<TraceFixture> damaged;
    // Every binary format cut short at several places.
    for (const TraceFixture &valid : validTraces()) {
        if (valid.format == plnFormat)
            continue; // any part of a plain trace is a plain trace
        // The cuts are relative to the length, to fall in different sections, plus one of 16 bytes
        // that leaves little more than the mark.
        for (qsizetype length : {valid.data.size() * 3 / 4, valid.data.size() / 2,
                                 valid.data.size() / 4, qsizetype(16)})
            damaged.append({valid.name, valid.format, valid.data.left(length)});
    }
    // Good originals that the entries below patch, one field at a time.
    const QByteArray scf = makeScf({});
    const QByteArray abi = makeAbif("ACGTTGCA", 40);
    const QByteArray alf = makeAlf("ACGTTGCA", 40);
    const QByteArray sff = makeSff("ACGTTGCA");
    const QByteArray ztr = makeZtr("ACGTTGCA", 8);
    // Each offset is a field of the format's header: in SCF, 4 and 12 are the sample and base
    // counts, 8 the offset of the samples and 28 the size of the comments. Byte 12 of an ABI entry
    // is its element count, bytes 28 and 29 of SFF are the flow count, and 18 is the first ZTR
    // chunk's length, behind the ten-byte header, the type and the metadata length. Values near
    // 0x7fffffff also overflow a signed 32-bit sum as soon as a little is added.
    damaged += {
        {"SCF with more samples than it holds", scfFormat, withBigEndian(scf, 4, 0x7fffffff)},
        {"SCF with samples beyond its end", scfFormat, withBigEndian(scf, 8, 0x7ffffff0)},
        {"SCF with more bases than it holds", scfFormat, withBigEndian(scf, 12, 0x00ffffff)},
        {"SCF with comments beyond its end", scfFormat, withBigEndian(scf, 28, 0x7fffffff)},
        {"ABI with its directory beyond its end", abiFormat, withBigEndian(abi, 26, 0x7ffffff0)},
        {"ABI with more bases than it holds", abiFormat,
         withBigEndian(abi, abifEntry(abi, "PBAS") + 12, 100000)},
        {"ALF with its bases beyond its end", alfFormat, withLittleEndian(alf, 522 + 44, 1 << 30)},
        {"ALF with curves beyond its end", alfFormat, withLittleEndian(alf, 650 + 36, 1 << 30)},
        {"SFF with more bases than it holds", sffFormat,
         withBigEndian(sff, sffBaseCount(sff), 0x00ffffff)},
        {"SFF with more flows than it holds", sffFormat, sff.left(28) + "\xff\xff" + sff.mid(30)},
        {"ZTR whose base chunk is shorter than its positions", ztrFormat, makeZtr("AC", 4000)},
        {"ZTR with a chunk beyond its end", ztrFormat, withBigEndian(ztr, 18, 0x7fffffff)},
        {"plain text that is binary data", plnFormat, QByteArray("AC\0GT\x01\x02\xff", 8)},
        {"experiment file without its sequence's end", expFormat,
         writtenAs(expFormat).replace("//", "")},
        // Debian's library is built without CTF and reads none.
        {"CTF header and garbage", ctfFormat, QByteArray("\0\x07\xfd\xe3\0garbage", 12)},
        {"CTF of a cut SCF", ctfFormat, scf.left(scf.size() / 2)},
    };
    return damaged;
}

} // namespace

TEST(QMTrace, BuiltFixturesOfEveryFormatRead)
{
    for (const TraceFixture &fixture : validTraces()) {
        SCOPED_TRACE(fixture.name);
        for (int format : {fixture.format, detectFormat}) {
            QString error;
            const QMTracePtr trace = QMTrace::traceWithStadenData(fixture.data, format, &error);
            ASSERT_TRUE(trace) << error.toStdString();
            // An empty trace would count as read, so at least one base is asked for.
            EXPECT_GT(trace->numberOfBaseCalls(), 0u);
        }
    }
}

TEST(QMTrace, TruncatedAndCorruptedTracesAreRefused)
{
    for (const TraceFixture &fixture : damagedTraces()) {
        // The cut copies share the name of their original, so the size tells which one failed.
        SCOPED_TRACE(testing::Message() << fixture.name << ", " << fixture.data.size() << " bytes");
        // Detection must refuse them as well: a damaged binary trace may not slip through as
        // another format, such as plain text.
        for (int format : {fixture.format, detectFormat}) {
            QString error;
            const QMTracePtr trace = QMTrace::traceWithStadenData(fixture.data, format, &error);
            EXPECT_FALSE(trace) << "read with format " << format;
            // A refusal without a message would leave the user with no reason.
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Still here, and still reading.
    EXPECT_TRUE(readScf());
}
