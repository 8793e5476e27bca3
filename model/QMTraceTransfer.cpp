/*
 * Converts between the trace library's Read record and a flat little-endian transfer that ends in
 * a CRC-32. Both directions walk the record through forEachArray and forEachText, so the visiting
 * order fixes the meaning of the presence bits as well as the order of the data. encode writes the
 * header, the presence bits, the field data and then the checksum; decode checks size, checksum,
 * form and counts in that order before a Decoder fills a fresh record.
 */
#include "model/QMTraceTransfer.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include <malloc.h>
#include <zlib.h>

namespace {

constexpr char Magic[] = "TMTR";
constexpr quint32 Version = 1;
// Magic, version, three i32 fields, the u16 largest value, three more i32 fields and the presence
// bits: 38 bytes, with the bits at offset 34. decode reads these fields at fixed offsets, so a
// change here must be matched there.
constexpr qsizetype HeaderSize = 4 + 4 + 3 * 4 + 2 + 3 * 4 + 4;
constexpr qsizetype ChecksumSize = 4;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

enum class Extent
{
    Points,
    Bases
};

// The arrays of the record that a trace uses, in transfer order: the one list of them.
template <typename Record, typename Visitor> void forEachArray(Record &read, Visitor &&visit)
{
    // The position in this list is the array's presence bit, from traceA at bit 0 to prob_T at bit
    // 9, so another order is another form of the transfer.
    visit(read.traceA, Extent::Points);
    visit(read.traceC, Extent::Points);
    visit(read.traceG, Extent::Points);
    visit(read.traceT, Extent::Points);
    visit(read.base, Extent::Bases);
    visit(read.basePos, Extent::Bases);
    visit(read.prob_A, Extent::Bases);
    visit(read.prob_C, Extent::Bases);
    visit(read.prob_G, Extent::Bases);
    visit(read.prob_T, Extent::Bases);
}

// Its texts, transferred after the arrays; their presence bits follow the arrays' bits.
template <typename Record, typename Visitor> void forEachText(Record &read, Visitor &&visit)
{
    visit(read.info);
    visit(read.ident);
}

// Bits 0 to 11, for ten arrays and two texts. decode refuses higher bits, so a field added to the
// lists must raise the 12.
constexpr quint32 knownFields = (1u << 12) - 1;

// The cast loses nothing because encode and decode both refuse negative counts first.
quint32 countOf(const Read &read, Extent extent)
{
    return quint32(extent == Extent::Points ? read.NPoints : read.NBases);
}

template <typename T> void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

template <typename T> T valueAt(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// The size fits uInt, since both callers pass at most MaximumSize, 2^30 bytes.
quint32 checksum(QByteArrayView bytes)
{
    return quint32(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// The length of a text the library returned, or none when it does not end inside its
// buffer.
std::optional<size_t> terminatedLength(const char *text)
{
    // The heap block's usable size bounds the search, so text must point to the start of a
    // malloc'ed block. strnlen returns the capacity itself when it meets no NUL.
    const size_t capacity = malloc_usable_size(const_cast<char *>(text));
    const size_t length = strnlen(text, capacity);
    if (length == capacity)
        return std::nullopt;
    return length;
}

struct ReadDeleter
{
    void operator()(Read *read) const { read_deallocate(read); }
};

// Reads the variable part of a transfer into a fresh record, checking each count against
// the bytes that are left before it is used.
class Decoder
{
public:
    Decoder(QByteArrayView body, quint32 present) : m_body(body), m_present(present) {}

    // After a failure the walk goes on, but only to clear the remaining fields. Success also needs
    // the offset to reach the end of the body, so surplus bytes are refused.
    bool fill(Read &read)
    {
        forEachArray(read, [&](auto *&array, Extent extent) {
            using Element = std::remove_reference_t<decltype(*array)>;
            // Clearing the field first leaves it null when it is absent or fails, so the record
            // can be deallocated after a failure at any field.
            std::free(array);
            array = nullptr;
            if (!nextFieldPresent())
                return;
            const qsizetype count = countOf(read, extent);
            // Computed in 64 bits: 2147483647 points of two bytes make 4294967294 bytes, which
            // take can still compare with what is left.
            const qsizetype start = take(qint64(count) * qint64(sizeof(Element)));
            if (start < 0)
                return;
            // One element more, zeroed: the base letters end with a NUL, as the library's own.
            array = static_cast<Element *>(allocate(size_t(count) + 1, sizeof(Element)));
            if (array)
                qFromLittleEndian<Element>(m_body.constData() + start, count, array);
        });
        forEachText(read, [&](char *&text) {
            std::free(text);
            text = nullptr;
            if (!nextFieldPresent())
                return;
            const qsizetype lengthAt = take(4);
            // When the length itself is cut off, start becomes -1 and nothing is read.
            const quint32 length = lengthAt < 0 ? 0 : valueAt<quint32>(m_body, lengthAt);
            const qsizetype start = lengthAt < 0 ? -1 : take(length);
            if (start < 0)
                return;
            // encode stops each text at its first NUL, so one inside the bytes cannot come from
            // it.
            if (std::memchr(m_body.constData() + start, 0, length)) {
                m_consistent = false;
                return;
            }
            text = static_cast<char *>(allocate(size_t(length) + 1, 1));
            if (text)
                std::memcpy(text, m_body.constData() + start, length);
        });
        return m_consistent && !m_outOfMemory && m_offset == m_body.size();
    }

    bool outOfMemory() const { return m_outOfMemory; }

private:
    bool nextFieldPresent()
    {
        // The bit moves on for absent fields and after a failure too, which keeps bits and fields
        // in step.
        const bool present = m_present & m_nextBit;
        m_nextBit <<= 1;
        return present && m_consistent && !m_outOfMemory;
    }

    // The offset of the next length bytes, which are then taken; -1 when fewer are left.
    qsizetype take(qint64 length)
    {
        if (length > m_body.size() - m_offset) {
            m_consistent = false;
            return -1;
        }
        const qsizetype start = m_offset;
        m_offset += qsizetype(length);
        return start;
    }

    // Uses calloc because the record's buffers are released with free, and because its zeroed
    // extra element terminates the base letters and texts.
    void *allocate(size_t count, size_t size)
    {
        void *memory = std::calloc(count, size);
        m_outOfMemory = m_outOfMemory || !memory;
        return memory;
    }

    QByteArrayView m_body;
    quint32 m_present;
    quint32 m_nextBit = 1;
    // The body view includes the header, so the field data starts behind it.
    qsizetype m_offset = HeaderSize;
    bool m_consistent = true;
    bool m_outOfMemory = false;
};

} // namespace

std::optional<QByteArray> QMTraceTransfer::encode(const Read &read, QString *error)
{
    if (read.NPoints < 0 || read.NBases < 0) {
        setError(error, QStringLiteral("The trace library reported a negative count."));
        return std::nullopt;
    }
    QByteArray bytes(Magic, 4);
    append(bytes, Version);
    for (qint32 value : {read.format, read.NPoints, read.NBases})
        append(bytes, value);
    append(bytes, quint16(read.maxTraceVal));
    for (qint32 value : {read.baseline, read.leftCutoff, read.rightCutoff})
        append(bytes, value);
    // The bits precede the data, so a first pass gathers them. An array that is not null sets its
    // bit even when its count is 0, and decode then returns it as not null.
    quint32 present = 0;
    quint32 bit = 1;
    forEachArray(read, [&](const auto *array, Extent) {
        present |= array ? bit : 0;
        bit <<= 1;
    });
    forEachText(read, [&](const char *text) {
        present |= text ? bit : 0;
        bit <<= 1;
    });
    append(bytes, present);

    bool consistent = true;
    forEachArray(read, [&](const auto *array, Extent extent) {
        using Element = std::remove_cv_t<std::remove_reference_t<decltype(*array)>>;
        if (!array || !consistent)
            return;
        const quint32 count = countOf(read, extent);
        const size_t capacity = malloc_usable_size(const_cast<Element *>(array));
        // The block must hold the reported count before it is read: 1000 two-byte points need at
        // least 2000 usable bytes.
        if (capacity / sizeof(Element) < count ||
            bytes.size() + qint64(count) * qint64(sizeof(Element)) > MaximumSize) {
            consistent = false;
            return;
        }
        const qsizetype start = bytes.size();
        bytes.resize(start + qsizetype(count * sizeof(Element)));
        qToLittleEndian<Element>(array, count, bytes.data() + start);
    });
    forEachText(read, [&](const char *text) {
        if (!text || !consistent)
            return;
        const std::optional<size_t> length = terminatedLength(text);
        // The four length bytes are not counted here; the check after the walk covers them.
        if (!length || bytes.size() + qint64(*length) > MaximumSize) {
            consistent = false;
            return;
        }
        append(bytes, quint32(*length));
        bytes.append(text, qsizetype(*length));
    });
    if (!consistent || bytes.size() > MaximumSize - ChecksumSize) {
        setError(error, QStringLiteral("The trace library returned fewer values than it reports."));
        return std::nullopt;
    }
    append(bytes, checksum(bytes));
    return bytes;
}

Read *QMTraceTransfer::decode(QByteArrayView bytes, QString *error)
{
    if (bytes.size() < HeaderSize + ChecksumSize) {
        setError(error, QStringLiteral("The trace reader's output is incomplete."));
        return nullptr;
    }
    if (bytes.size() > MaximumSize) {
        setError(error, QStringLiteral("The trace reader's output is too large."));
        return nullptr;
    }
    const QByteArrayView body = bytes.first(bytes.size() - ChecksumSize);
    // The checksum stands directly behind the body. It shows damage only, so the counts are still
    // checked against the data afterwards.
    if (checksum(body) != valueAt<quint32>(bytes, body.size())) {
        setError(error, QStringLiteral("The trace reader's output is damaged."));
        return nullptr;
    }
    if (!body.startsWith(QByteArrayView(Magic, 4)) || valueAt<quint32>(body, 4) != Version) {
        setError(error, QStringLiteral("The trace reader's output has an unknown form."));
        return nullptr;
    }
    const qint32 points = valueAt<qint32>(body, 12);
    const qint32 bases = valueAt<qint32>(body, 16);
    const quint32 present = valueAt<quint32>(body, 34);
    const QString mismatch = QStringLiteral("The trace reader's output does not match its counts.");
    if (points < 0 || bases < 0 || (present & ~knownFields)) {
        setError(error, mismatch);
        return nullptr;
    }
    // Owns the record until release, so the failure return below frees it together with the fields
    // already filled.
    std::unique_ptr<Read, ReadDeleter> read(read_allocate(0, 0));
    if (!read) {
        setError(error, QStringLiteral("Not enough memory to read the trace."));
        return nullptr;
    }
    read->format = valueAt<qint32>(body, 8);
    // Both counts must be set before fill, which takes the array lengths from the record.
    read->NPoints = points;
    read->NBases = bases;
    read->maxTraceVal = valueAt<quint16>(body, 20);
    read->baseline = valueAt<qint32>(body, 22);
    read->leftCutoff = valueAt<qint32>(body, 26);
    read->rightCutoff = valueAt<qint32>(body, 30);
    Decoder decoder(body, present);
    if (!decoder.fill(*read)) {
        setError(error, decoder.outOfMemory()
                            ? QStringLiteral("Not enough memory to read the trace.")
                            : mismatch);
        return nullptr;
    }
    return read.release();
}
