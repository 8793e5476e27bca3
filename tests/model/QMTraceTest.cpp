#include "model/QMTrace.h"
#include "model/QMFileFormat.h"
#include "support/QtPrinters.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <bzlib.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <array>

namespace {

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

// Channel values and probabilities that differ per channel, so a swapped channel shows.
quint16 sample(quint32 point, int channel)
{
    static constexpr std::array<quint32, 4> factors{7, 11, 13, 17}; // A, C, G, T
    return quint16(point * factors[size_t(channel)] % 100);
}

quint8 probability(qsizetype index, char base, char channel)
{
    if (base == channel)
        return quint8(10 + index % 50);
    return quint8(QByteArrayView("ACGT").indexOf(channel) + 1);
}

struct ScfContent
{
    QByteArray bases = "ACGTNACGTA";
    quint32 leftClip = 2;
    quint32 rightClip = 3; // bases clipped at the end
    QByteArray comments = "NAME=sample1\nMACH=test\n";
    bool probabilities = true;
    quint32 points() const { return quint32(bases.size()) * 4 + 4; }
};

// An SCF 2.00 file made by hand, so the fixture does not depend on the code under test.
QByteArray makeScf(const ScfContent &content)
{
    const quint32 points = content.points();
    const quint32 samplesOffset = 128;
    const quint32 basesOffset = samplesOffset + points * 8;
    const quint32 commentsOffset = basesOffset + quint32(content.bases.size()) * 12;
    const QByteArray comments = content.comments + '\0';
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.writeRawData(".scf", 4);
    out << points << samplesOffset << quint32(content.bases.size()) << content.leftClip
        << content.rightClip << basesOffset << quint32(comments.size()) << commentsOffset;
    out.writeRawData("2.00", 4);
    out << quint32(2) << quint32(0) << quint32(0) << quint32(0);
    for (int i = 0; i < 18; ++i)
        out << quint32(0);
    for (quint32 point = 0; point < points; ++point) {
        for (int channel = 0; channel < 4; ++channel)
            out << sample(point, channel);
    }
    for (qsizetype i = 0; i < content.bases.size(); ++i) {
        const char base = content.bases.at(i);
        out << quint32(2 + 4 * i);
        for (char channel : {'A', 'C', 'G', 'T'})
            out << quint8(content.probabilities ? probability(i, base, channel) : 0);
        out << qint8(base) << quint8(0) << quint8(0) << quint8(0);
    }
    out.writeRawData(comments.constData(), int(comments.size()));
    return data;
}

// A minimal ABIF file: four DATA channels in the filter-wheel order GATC, the called bases,
// their positions and confidences, and the sample name.
QByteArray makeAbif(const QByteArray &bases, quint32 points)
{
    QByteArray blob;
    QByteArray directory;
    const auto add = [&](const char *name, quint32 number, quint16 type, quint16 elementSize,
                         const QByteArray &value, quint32 count) {
        QDataStream entry(&directory, QIODevice::Append);
        entry.writeRawData(name, 4);
        entry << number << type << elementSize << count << quint32(value.size());
        if (value.size() <= 4) {
            entry.writeRawData(value.leftJustified(4, '\0').constData(), 4);
        } else {
            entry << quint32(128 + blob.size());
            blob += value;
        }
        entry << quint32(0);
    };
    const QByteArray wheel = "GATC";
    for (quint32 lane = 0; lane < 4; ++lane) {
        QByteArray values;
        QDataStream out(&values, QIODevice::WriteOnly);
        const int channel = int(QByteArrayView("ACGT").indexOf(wheel.at(lane)));
        for (quint32 point = 0; point < points; ++point)
            out << sample(point, channel);
        add("DATA", 9 + lane, 4, 2, values, points);
    }
    add("FWO_", 1, 2, 1, wheel, 4);
    add("PBAS", 1, 2, 1, bases, quint32(bases.size()));
    QByteArray positions;
    QByteArray confidences;
    QDataStream positionsOut(&positions, QIODevice::WriteOnly);
    for (qsizetype i = 0; i < bases.size(); ++i) {
        positionsOut << quint16(2 + 4 * i);
        confidences += char(probability(i, 'A', 'A'));
    }
    add("PLOC", 1, 4, 2, positions, quint32(bases.size()));
    add("PCON", 1, 2, 1, confidences, quint32(bases.size()));
    const QByteArray name = "sample1";
    add("SMPL", 1, 18, 1, char(name.size()) + name, quint32(name.size() + 1));

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.writeRawData("ABIF", 4);
    out << quint16(101);
    out.writeRawData("tdir", 4);
    out << quint32(1) << quint16(1023) << quint16(28) << quint32(directory.size() / 28)
        << quint32(directory.size()) << quint32(128 + blob.size()) << quint32(0);
    return data.leftJustified(128, '\0') + blob + directory;
}

QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    deflate(&stream, Z_FINISH);
    output.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return output;
}

QByteArray bzip2(const QByteArray &data)
{
    QByteArray output(data.size() + data.size() / 100 + 600, '\0');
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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(QMTrace, ReadsCurvesBaseCallsAndInformation)
{
    const ScfContent content;
    for (int format : {scfFormat, detectFormat}) {
        SCOPED_TRACE(format);
        QString error;
        const QMTracePtr trace = QMTrace::traceWithStadenData(makeScf(content), format, &error);
        ASSERT_TRUE(trace) << error.toStdString();
        EXPECT_EQ(trace->numberOfPoints(), content.points());
        EXPECT_EQ(trace->maxValue(), 99);
        EXPECT_EQ(trace->AValueAtPoint(3), sample(3, 0));
        EXPECT_EQ(trace->CValueAtPoint(3), sample(3, 1));
        EXPECT_EQ(trace->GValueAtPoint(3), sample(3, 2));
        EXPECT_EQ(trace->TValueAtPoint(3), sample(3, 3));
        EXPECT_EQ(basesOf(*trace), content.bases);
        EXPECT_EQ(trace->name(), "sample1");
        EXPECT_EQ(trace->info(), QStringList({"NAME=sample1", "MACH=test"}));

        // The probabilities come in the order A, T, G, C.
        const QMBaseCall call = trace->baseCallAtIndex(3); // T
        EXPECT_EQ(call.position, 14);
        EXPECT_FLOAT_EQ(call.confidence, 13 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityA, 1 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityT, 13 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityG, 3 / 127.0f);
        EXPECT_FLOAT_EQ(call.probabilityC, 2 / 127.0f);
        EXPECT_FLOAT_EQ(trace->baseCallAtIndex(4).confidence, 0.0f) << "N has no confidence";
        EXPECT_TRUE(trace->hasConfidenceData());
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
        for (int readFormat : {c.format, detectFormat}) {
            const QMTracePtr copy = QMTrace::traceWithStadenData(*data, readFormat, &error);
            ASSERT_TRUE(copy) << error.toStdString();
            EXPECT_EQ(basesOf(*copy), basesOf(*original));
            if (c.curves) {
                EXPECT_EQ(copy->numberOfPoints(), original->numberOfPoints());
                EXPECT_EQ(copy->GValueAtPoint(5), original->GValueAtPoint(5));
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
    const QMFileFormat ztr({{QMFormatStadenID, "7"}}, "ztr");
    const std::optional<QByteArray> data = original->dataWithFormat(&ztr);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->startsWith("\xaeZTR"));
    EXPECT_TRUE(QMTrace::traceWithData(*data, &ztr));
    EXPECT_TRUE(QMTrace::traceWithData(*data, nullptr)) << "no format detects it";
    const QMFileFormat scf({{QMFormatStadenID, 1}}, "scf");
    EXPECT_FALSE(QMTrace::traceWithData(*data, &scf));
    EXPECT_FALSE(original->dataWithFormat(nullptr));
}

TEST(QMTrace, ReadsAbiFiles)
{
    const QByteArray bases = "ACGTTGCA";
    QString error;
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
    for (int format : {abiFormat, alfFormat, sffFormat, ctfFormat, detectFormat, 99, -1}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(QMTrace::canWriteStadenFormat(format));
        QString error;
        EXPECT_FALSE(trace->dataWithStadenFormat(format, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(trace->writeToFileWithStadenFormat(path, format));
        EXPECT_EQ(fileContents(path), "old content");
    }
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
    EXPECT_EQ(fileContents(path), *trace->dataWithStadenFormat(ztrFormat));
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
    error.clear();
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
        m_oldPath = qgetenv("PATH");
        for (const char *name : {"sh", "bzip", "bzip2", "gzip", "uncompress", "szip"}) {
            const QString path = m_folder.filePath(name);
            writeFile(path, "#!/bin/sh\necho started > '" + marker().toUtf8() + "'\n");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_folder.path().toUtf8());
    }
    void TearDown() override
    {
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
    const QByteArray expectedOutput = *readScf()->dataWithStadenFormat(scfFormat);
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
        EXPECT_FALSE(QMTrace::traceWithStadenData(input, scfFormat));
    }
}

TEST(QMTrace, ExperimentFilesNeverOpenTheTraceTheyName)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("referenced.scf"), makeScf({}));
    const QByteArray experiment = "ID   exp1\n"
                                  "LN   referenced.scf\n"
                                  "LT   SCF\n"
                                  "QL   2\n"
                                  "AV   5 6 7 8 9 10 11 12\n"
                                  "SQ\n"
                                  "     GGGGCCCC\n"
                                  "//\n";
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
        EXPECT_EQ(trace->baseCallAtIndex(5).position, 0);
    }
}
