/*
 * Turns trace data into a record that can be queried, made into a sequence or written out again.
 * Data from memory or from a file is held to a size bound, unpacked if it is compressed, read
 * through QMTraceReader and decoded by QMTraceTransfer into the library's Read, which the trace
 * then owns through its Reading. The accessors look straight into that structure, so callers must
 * keep their indexes below numberOfPoints() and numberOfBaseCalls(). Writing and freeing call the
 * library in this process, under one mutex.
 */
#include "model/QMTrace.h"

#include "model/QMFileFormat.h"
#include "model/QMTraceReader.h"
#include "model/QMTraceTransfer.h"
#include "platform/Latin1.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

#include <bzlib.h>
#include <zlib.h>

// The library's headers stay in this file, the transfer and the reader program.
#include <io_lib/Read.h>
#include <io_lib/traceType.h>

// A wrapper that lets the header declare its pointer without including the library's headers.
struct QMTrace::Reading
{
    Read *read;
};

namespace {

// The library keeps process-wide state (its compression setting, its message output).
std::mutex &libraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers may pass no error string; the text is then dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// 1 GiB, for the data as given and again for each unpacked layer. The bound also keeps sizes
// within the 32-bit input counts of zlib and bzip2, so the casts below lose nothing.
constexpr qsizetype maximumTraceSize = qsizetype(1) << 30;

enum class Compression
{
    None,
    Gzip,
    Bzip2,
    Unsupported
};

// The magic numbers by which the library recognises compressed input and hands it to an
// external program; everything it would recognise is caught here first.
Compression compressionOf(const QByteArray &data, QString *name)
{
    struct Magic
    {
        QByteArrayView bytes;
        Compression compression;
        const char *name;
    };
    static const Magic magics[] = {
        {"\x1f\x8b", Compression::Gzip, "gzip"},
        {"BZh", Compression::Bzip2, "bzip2"},
        {"BZ0", Compression::Unsupported, "bzip"},
        {"\x1f\x9d", Compression::Unsupported, "compress"},
        {"SZ\n", Compression::Unsupported, "szip"},
    };
    // The name is set only on a match; for None the caller's string stays as it was.
    for (const Magic &magic : magics) {
        if (data.startsWith(magic.bytes)) {
            *name = QString::fromLatin1(magic.name);
            return magic.compression;
        }
    }
    return Compression::None;
}

// Unpacked data is held to the bound of packed data, checked before it grows.
bool appendWithinBound(QByteArray &output, const char *bytes, size_t count)
{
    // The output may reach the bound exactly but not pass it by a byte.
    if (output.size() + qsizetype(count) > maximumTraceSize)
        return false;
    output.append(bytes, qsizetype(count));
    return true;
}

// Joins the output of all gzip members in the data. Null when the data is damaged, ends early or
// would unpack beyond the bound.
std::optional<QByteArray> gunzip(const QByteArray &data)
{
    z_stream stream{};
    // 15 asks for the largest window, and adding 32 makes zlib detect the header itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return std::nullopt;
    QByteArray output;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    // Reaching the end of a member is not enough while input is left. Trailing bytes that form no
    // further member therefore make the whole call fail instead of being ignored.
    while (status != Z_STREAM_END || stream.avail_in > 0) {
        if (status == Z_STREAM_END && inflateReset(&stream) != Z_OK)
            break; // further gzip members follow
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        // Z_OK with the input used up and room left in the buffer means that the stream stops
        // short of its end. A full buffer proves nothing, since inflate() may hold back more
        // output, so the loop then calls it again even without input.
        if (!appendWithinBound(output, buffer, sizeof buffer - stream.avail_out) ||
            (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            status = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

// Follows the same loop as gunzip(), with the same results for damaged, short or oversized data.
// The bzip2 library has no call to reset a stream, so each further stream needs the decompressor
// ended and set up again.
std::optional<QByteArray> bunzip2(const QByteArray &data)
{
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        return std::nullopt;
    QByteArray output;
    char buffer[65536];
    stream.next_in = const_cast<char *>(data.constData());
    stream.avail_in = unsigned(data.size());
    int status = BZ_OK;
    while (status != BZ_STREAM_END || stream.avail_in > 0) {
        if (status == BZ_STREAM_END) { // further bzip2 streams follow
            // Clearing the structure also clears the input position, so the unread rest is
            // remembered and put back.
            char *const nextIn = stream.next_in;
            const unsigned availableIn = stream.avail_in;
            BZ2_bzDecompressEnd(&stream);
            stream = bz_stream{};
            // The previous stream has been ended already, so this return has nothing to release.
            if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
                return std::nullopt;
            stream.next_in = nextIn;
            stream.avail_in = availableIn;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = BZ2_bzDecompress(&stream);
        if (status != BZ_OK && status != BZ_STREAM_END)
            break;
        if (!appendWithinBound(output, buffer, sizeof buffer - stream.avail_out) ||
            (status == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            status = BZ_DATA_ERROR;
            break;
        }
    }
    BZ2_bzDecompressEnd(&stream);
    if (status != BZ_STREAM_END)
        return std::nullopt;
    return output;
}

// Unpacks nested compression too: what reaches the library never starts with a magic
// number of its compression table.
std::optional<QByteArray> uncompressed(QByteArray data, QString *error)
{
    // Each pass takes off one layer, and data is returned only when a pass finds no magic number.
    // Three layers can thus be unpacked; a fourth is still unpacked by the last pass, but no pass
    // is left to accept the result.
    for (int level = 0; level < 4; ++level) {
        QString name;
        const Compression compression = compressionOf(data, &name);
        std::optional<QByteArray> unpacked;
        switch (compression) {
        case Compression::None:
            return data;
        case Compression::Unsupported:
            setError(error,
                     QStringLiteral("Trace data compressed with %1 cannot be read.").arg(name));
            return std::nullopt;
        case Compression::Gzip:
            unpacked = gunzip(data);
            break;
        case Compression::Bzip2:
            unpacked = bunzip2(data);
            break;
        }
        if (!unpacked) {
            setError(
                error,
                QStringLiteral("The %1 compressed trace data is damaged or too large.").arg(name));
            return std::nullopt;
        }
        data = *std::move(unpacked);
    }
    setError(error, QStringLiteral("The trace data is compressed too many times."));
    return std::nullopt;
}

// Without a format the number is 0, which leaves detection to the library when reading.
int stadenIDOfFormat(const QMFileFormat *format)
{
    return format ? format->stadenID() : 0;
}

// A short write counts as a failure like any other. The path keeps its old content until commit()
// succeeds.
bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

// Scans the four probability channels once, so that maxBaseCallConfidence() and
// hasConfidenceData() need no pass of their own. Channels the trace lacks are skipped.
QMTrace::QMTrace(Reading *reading, bool freeReading)
    : m_reading(reading), m_deallocateReading(freeReading)
{
    const Read *read = reading->read;
    const char *probabilities[] = {read->prob_A, read->prob_C, read->prob_G, read->prob_T};
    for (const char *channel : probabilities) {
        if (!channel)
            continue;
        // The stored bytes are taken as signed: 127 is the highest possible, while a byte of 200
        // counts as -56 and cannot raise a maximum that starts at 0.
        for (int i = 0; i < read->NBases; ++i)
            m_largestBaseProb = std::max(m_largestBaseProb, qint8(channel[i]));
    }
}

// Freeing the structure is a library call and so needs the mutex. The wrapper is deleted in either
// case, even when the structure inside is not the trace's to free.
QMTrace::~QMTrace()
{
    if (m_deallocateReading) {
        std::lock_guard lock(libraryMutex());
        read_deallocate(m_reading->read);
    }
    delete m_reading;
}

// Takes over the wrapper whatever happens: when decoding gave no structure, the wrapper is deleted
// here and the result is null.
QMTracePtr QMTrace::traceWithReading(Reading *reading, bool freeReading)
{
    if (!reading->read) {
        delete reading;
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return QMTracePtr(new QMTrace(reading, freeReading));
}

QMTracePtr QMTrace::traceWithData(const QByteArray &data, const QMFileFormat *format,
                                  QString *error)
{
    return traceWithStadenData(data, stadenIDOfFormat(format), error);
}

// Both traceWithData() and traceWithContentsOfFile() end here. The cheap checks on size come
// first, then the unpacking, and only then is a reader process started.
QMTracePtr QMTrace::traceWithStadenData(const QByteArray &data, int stadenID, QString *error)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("There is no trace data."));
        return nullptr;
    }
    if (data.size() > maximumTraceSize) {
        setError(error, QStringLiteral("The trace data is too large."));
        return nullptr;
    }
    const std::optional<QByteArray> bytes = uncompressed(data, error);
    if (!bytes)
        return nullptr;
    // The library reads foreign data in a process of its own; what comes back is checked
    // whole before the record is built from it.
    const std::optional<QByteArray> transfer =
        QMTraceReader::transferOfData(*bytes, stadenID, error);
    if (!transfer)
        return nullptr;
    // The decoded structure belongs to the new trace alone, hence true: the destructor has to free
    // it.
    return traceWithReading(new Reading{QMTraceTransfer::decode(*transfer, error)}, true);
}

QMTracePtr QMTrace::traceWithContentsOfFile(const QString &path, const QMFileFormat *format,
                                            QString *error)
{
    // Tested first so that a directory gets a message of its own. A file is then read under the
    // same bound as data from memory.
    if (QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("'%1' is a directory").arg(QFileInfo(path).fileName()));
        return nullptr;
    }
    QString reason;
    const std::optional<QByteArray> data =
        platform::RegularFile::read(path, &reason, maximumTraceSize);
    if (!data) {
        setError(error, reason);
        return nullptr;
    }
    return traceWithData(*data, format, error);
}

// This lists what may be written, so a format number unknown here is refused until it is added.
bool QMTrace::canWriteStadenFormat(int stadenID)
{
    switch (stadenID) {
    case TT_SCF:
    case TT_PLN:
    case TT_EXP:
    case TT_ZTR:
    case TT_ZTR1:
    case TT_ZTR2:
    case TT_ZTR3:
        return true;
    default:
        return false;
    }
}

std::optional<QByteArray> QMTrace::dataWithFormat(const QMFileFormat *format, QString *error) const
{
    return dataWithStadenFormat(stadenIDOfFormat(format), error);
}

// The library writes into a file held in memory. Its bytes are copied into the result before that
// file is destroyed.
std::optional<QByteArray> QMTrace::dataWithStadenFormat(int stadenID, QString *error) const
{
    if (!canWriteStadenFormat(stadenID)) {
        setError(error, QStringLiteral("Traces cannot be written in this format."));
        return std::nullopt;
    }
    // Held until the return: the compression setting is shared by the whole process, so no other
    // library call made under this mutex may come between setting it and writing.
    std::lock_guard lock(libraryMutex());
    // The last read of compressed input would otherwise make the library compress the
    // output with an external program.
    set_compression_method(COMP_METHOD_NONE);
    mFILE *file = mfcreate(nullptr, 0);
    if (!file) {
        setError(error, QStringLiteral("Not enough memory to write the trace."));
        return std::nullopt;
    }
    const int status = mfwrite_reading(file, m_reading->read, stadenID);
    std::optional<QByteArray> data;
    // A status of success with no bytes written counts as a failure too.
    if (status == 0 && file->size > 0)
        data = QByteArray(file->data, qsizetype(file->size));
    else
        setError(error, QStringLiteral("The trace library could not write the trace."));
    mfdestroy(file);
    return data;
}

bool QMTrace::writeToFile(const QString &path, const QMFileFormat *format, QString *error) const
{
    return writeToFileWithStadenFormat(path, stadenIDOfFormat(format), error);
}

bool QMTrace::writeToFileWithStadenFormat(const QString &path, int stadenID, QString *error) const
{
    const std::optional<QByteArray> data = dataWithStadenFormat(stadenID, error);
    // When the conversion fails, the path is not touched and error already holds the reason.
    return data && writeAtomically(path, *data, error);
}

QString QMTrace::name() const
{
    static const QString prefix = QStringLiteral("NAME=");
    // info() decodes and splits the whole text on each call, so a caller that needs the name often
    // does better to keep it.
    for (const QString &line : info()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

QString QMTrace::identifier() const
{
    const char *ident = m_reading->read->ident;
    return ident ? platform::Latin1::decode(ident) : QString();
}

QStringList QMTrace::info() const
{
    const char *text = m_reading->read->info;
    if (!text || !*text)
        return {};
    QStringList lines = platform::Latin1::decode(text).split(QLatin1Char('\n'));
    // The text "a\nb\n" splits into "a", "b" and an empty string, and only that last one goes.
    // Blank lines within the text stay.
    if (lines.last().isEmpty())
        lines.removeLast(); // the line feed that ends the last line
    return lines;
}

// The count is 0 unless all four curves are there, so a caller that stays below it cannot reach a
// null curve through the four value methods, which check nothing themselves. A negative stored
// count also becomes 0.
quint32 QMTrace::numberOfPoints() const
{
    const Read *read = m_reading->read;
    const bool curves = read->traceA && read->traceC && read->traceG && read->traceT;
    return curves ? quint32(std::max(read->NPoints, 0)) : 0;
}

qint32 QMTrace::baseLine() const
{
    return m_reading->read->baseline;
}

quint16 QMTrace::maxValue() const
{
    return m_reading->read->maxTraceVal;
}

quint16 QMTrace::AValueAtPoint(quint32 point) const
{
    return m_reading->read->traceA[point];
}

quint16 QMTrace::CValueAtPoint(quint32 point) const
{
    return m_reading->read->traceC[point];
}

quint16 QMTrace::GValueAtPoint(quint32 point) const
{
    return m_reading->read->traceG[point];
}

quint16 QMTrace::TValueAtPoint(quint32 point) const
{
    return m_reading->read->traceT[point];
}

// Gives 0 without base letters, so that no index is valid for baseCallAtIndex(), which reads them
// unchecked.
quint32 QMTrace::numberOfBaseCalls() const
{
    const Read *read = m_reading->read;
    return read->base ? quint32(std::max(read->NBases, 0)) : 0;
}

QMBaseCall QMTrace::baseCallAtIndex(quint32 index) const
{
    const Read *read = m_reading->read;
    // A channel the trace lacks gives 0. A stored 127 gives 1.0 and a stored 64 about 0.504.
    const auto probability = [index](const char *channel) {
        return channel ? float(qint8(channel[index])) / 127.0f : 0.0f;
    };
    QMBaseCall call;
    call.base = read->base[index];
    // Positions are optional in a trace; without them each call is placed at 0.
    call.position = read->basePos ? read->basePos[index] : 0;
    call.probabilityA = probability(read->prob_A);
    call.probabilityT = probability(read->prob_T);
    call.probabilityG = probability(read->prob_G);
    call.probabilityC = probability(read->prob_C);
    // Upper and lower case pick the same channel, while call.base keeps the letter as stored.
    switch (call.base) {
    case 'A':
    case 'a':
        call.confidence = call.probabilityA;
        break;
    case 'C':
    case 'c':
        call.confidence = call.probabilityC;
        break;
    case 'G':
    case 'g':
        call.confidence = call.probabilityG;
        break;
    case 'T':
    case 't':
        call.confidence = call.probabilityT;
        break;
    default:
        break;
    }
    return call;
}

QMSequencePtr QMTrace::sequence() const
{
    auto sequence = std::make_shared<QMSequence>();
    const quint32 count = numberOfBaseCalls();
    // Without bases the pointer may be null, so the record is then left empty.
    if (count > 0)
        sequence->insertCharacters(m_reading->read->base, count, 0);
    const QString traceName = name();
    // Name and comments are set only when the trace has them; otherwise the new record keeps its
    // defaults.
    if (!traceName.isNull())
        sequence->setName(traceName);
    const QStringList lines = info();
    if (!lines.isEmpty())
        sequence->setComments(lines);
    return sequence;
}

// With 500 bases, a left cut-off of 20 and a right one of 401, first is 20 and last is 399, which
// gives 380 bases from index 20. Cut-offs of 0 and 501 span all 500 bases and give
// QMNotFoundRange.
QMRange QMTrace::wantedRange() const
{
    // Signed and wide: cut-offs come from the file, and a trace may have no bases at all.
    const qint64 count = numberOfBaseCalls();
    const qint64 first = std::max<qint64>(m_reading->read->leftCutoff, 0);
    // The inner max keeps last from falling below first when the right cut-off is small or unset;
    // the outer min keeps it within the bases. With no bases last is -1, and the test below finds
    // no range.
    const qint64 last =
        std::min(std::max<qint64>(qint64(m_reading->read->rightCutoff) - 2, first), count - 1);
    if (first >= last || (first == 0 && last == count - 1))
        return QMNotFoundRange;
    return QMMakeRange(quint32(first), quint32(last - first + 1));
}

QString QMTrace::description() const
{
    return QStringLiteral("<QMTrace: %1> (%2 bases, %3 points)")
        .arg(QString::asprintf("%p", static_cast<const void *>(this)))
        .arg(numberOfBaseCalls())
        .arg(numberOfPoints());
}
