/*
 * Checks that a trace record survives being encoded into a byte block and decoded again, and that
 * unusable records and altered blocks are refused. sampleRead builds a fully filled record and
 * sampleTransfer encodes it; the tests then compare fields, or change one thing and expect a
 * refusal. A block ends in a CRC-32 of the bytes before it, so changes meant to reach the later
 * checks have to go through resealed or withWord.
 */
#include "model/QMTraceTransfer.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <malloc.h>
#include <zlib.h>

namespace {

// Pairs read_deallocate with records from read_allocate and with those decode returns, so a test
// that stops at a failed ASSERT still releases its record.
struct ReadDeleter
{
    void operator()(Read *read) const { read_deallocate(read); }
};
using ReadPtr = std::unique_ptr<Read, ReadDeleter>;

// The copy has to come from malloc, because the tests later pass these texts to std::free and
// std::realloc.
char *copyOf(const char *text)
{
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// A record as the library makes it: every array of its own size, texts NUL-terminated.
ReadPtr sampleRead()
{
    // Room for 40 points and 10 bases. The values differ by array and index, so swapped channels
    // or shifted elements show up: traceG[39] is 300 * 39 = 11700, while traceT starts at 65535,
    // the top of the 16-bit range.
    ReadPtr read(read_allocate(40, 10));
    for (int i = 0; i < 40; ++i) {
        read->traceA[i] = TRACE(i);
        read->traceC[i] = TRACE(2 * i);
        read->traceG[i] = TRACE(300 * i);
        read->traceT[i] = TRACE(65535 - i);
    }
    std::memcpy(read->base, "ACGTNACGTA", 10);
    for (int i = 0; i < 10; ++i) {
        // Positions run from 2 to 2 + 4 * 9 = 38, which keeps each base inside the 40 points.
        read->basePos[i] = uint_2(2 + 4 * i);
        read->prob_A[i] = char(i);
        read->prob_C[i] = char(10 + i);
        read->prob_G[i] = char(20 + i);
        read->prob_T[i] = char(127 - i);
    }
    read->format = TT_SCF;
    read->maxTraceVal = 65535;
    read->baseline = -3;
    read->leftCutoff = 2;
    read->rightCutoff = 9;
    read->info = copyOf("NAME=sample1\nMACH=test\n");
    read->ident = copyOf("sample1");
    return read;
}

QByteArray sampleTransfer()
{
    // A failed encode becomes an empty array, which is why callers assert that the result is not
    // empty before they alter it.
    return QMTraceTransfer::encode(*sampleRead()).value_or(QByteArray());
}

// The transfer with its checksum made right again after a change.
QByteArray resealed(QByteArray transfer)
{
    // Drops the last four bytes whatever they are, then appends the CRC-32 of the rest in
    // little-endian order. Input that was already cut loses four more bytes, and input with four
    // bytes added keeps its old checksum as part of the body.
    transfer.chop(4);
    const quint32 crc = quint32(
        crc32(0, reinterpret_cast<const Bytef *>(transfer.constData()), uInt(transfer.size())));
    const quint32 little = qToLittleEndian(crc);
    return transfer + QByteArray(reinterpret_cast<const char *>(&little), 4);
}

QByteArray withWord(QByteArray transfer, qsizetype at, quint32 value)
{
    // Overwrites four bytes in place at a byte offset, which need not be aligned, then renews the
    // checksum so that the new value itself is judged.
    qToLittleEndian(value, transfer.data() + at);
    return resealed(transfer);
}

} // namespace

TEST(QMTraceTransfer, CarriesEveryFieldATraceUses)
{
    const QByteArray transfer = sampleTransfer();
    ASSERT_FALSE(transfer.isEmpty());
    QString error;
    const ReadPtr read(QMTraceTransfer::decode(transfer, &error));
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->format, TT_SCF);
    EXPECT_EQ(read->NPoints, 40);
    EXPECT_EQ(read->NBases, 10);
    EXPECT_EQ(read->traceG[39], TRACE(300 * 39));
    EXPECT_EQ(read->traceT[0], TRACE(65535));
    EXPECT_STREQ(read->base, "ACGTNACGTA");
    EXPECT_EQ(read->basePos[9], 38);
    EXPECT_EQ(read->prob_T[3], 124);
    EXPECT_EQ(read->maxTraceVal, 65535);
    EXPECT_EQ(read->baseline, -3);
    EXPECT_EQ(read->leftCutoff, 2);
    EXPECT_EQ(read->rightCutoff, 9);
    EXPECT_STREQ(read->info, "NAME=sample1\nMACH=test\n");
    EXPECT_STREQ(read->ident, "sample1");
    // Encoding the decoded record again must give identical bytes, which also covers the array
    // elements not compared above.
    EXPECT_EQ(QMTraceTransfer::encode(*read), transfer) << "decoding loses nothing";
}

TEST(QMTraceTransfer, MissingFieldsStayMissing)
{
    ReadPtr read = sampleRead();
    for (char **field :
         {&read->prob_A, &read->prob_C, &read->prob_G, &read->prob_T, &read->info, &read->ident}) {
        // The pointer is cleared after the free so that read_deallocate does not release the same
        // block again.
        std::free(*field);
        *field = nullptr;
    }
    std::free(read->basePos);
    read->basePos = nullptr;
    const ReadPtr copy(QMTraceTransfer::decode(*QMTraceTransfer::encode(*read)));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->prob_A || copy->prob_T || copy->basePos || copy->info || copy->ident);
    EXPECT_STREQ(copy->base, "ACGTNACGTA");
}

TEST(QMTraceTransfer, RecordsWhoseCountsExceedTheirBuffersAreNotSent)
{
    ReadPtr moreBases = sampleRead();
    // The arrays still have room for only 10 bases, so the count alone makes the record unusable.
    moreBases->NBases = 4000; // the ZTR fault: positions counted beyond the base letters
    QString error;
    EXPECT_FALSE(QMTraceTransfer::encode(*moreBases, &error));
    EXPECT_FALSE(error.isEmpty());

    ReadPtr morePoints = sampleRead();
    morePoints->NPoints = 1 << 20;
    EXPECT_FALSE(QMTraceTransfer::encode(*morePoints));

    ReadPtr negative = sampleRead();
    negative->NBases = -1;
    EXPECT_FALSE(QMTraceTransfer::encode(*negative));

    ReadPtr unterminated = sampleRead();
    // The text is grown to the full usable size of its heap block and filled with 'x', leaving no
    // NUL anywhere in the block. The size is asked for again after realloc because the block may
    // have moved or grown.
    const size_t capacity = malloc_usable_size(unterminated->ident);
    unterminated->ident = static_cast<char *>(std::realloc(unterminated->ident, capacity));
    std::memset(unterminated->ident, 'x', malloc_usable_size(unterminated->ident));
    EXPECT_FALSE(QMTraceTransfer::encode(*unterminated));
}

TEST(QMTraceTransfer, RefusesEveryDamagedTransfer)
{
    const QByteArray good = sampleTransfer();
    ASSERT_FALSE(good.isEmpty());
    QByteArray flipped = good;
    // Flips one bit without resealing, so the stored checksum no longer matches.
    flipped[60] = char(flipped[60] ^ 0x10);
    QByteArray textWithNul = good;
    textWithNul[textWithNul.indexOf("MACH")] = '\0';
    struct Case
    {
        const char *name;
        QByteArray transfer;
        const char *expected;
    };
    // Cases without resealing stop at the length or checksum test; resealed ones must fail on form
    // or counts. Offsets 4, 12, 16 and 34 hold the version, the points, the bases and the field
    // mask, and a text's length sits in the four bytes before it. The sample fills twelve fields,
    // so mask 0x7ff, with eleven bits set, leaves one unannounced. For "tail", resealed strips
    // those letters and the old checksum becomes the surplus.
    const Case cases[] = {
        {"empty", QByteArray(), "incomplete"},
        {"header only", good.left(30), "incomplete"},
        {"cut short", good.left(good.size() - 1), "damaged"},
        {"cut short and resealed", resealed(good.left(good.size() - 20)), "counts"},
        {"a changed byte", flipped, "damaged"},
        {"another form", resealed("XXXX" + good.mid(4)), "unknown form"},
        {"a later version", withWord(good, 4, 2), "unknown form"},
        {"more points than sent", withWord(good, 12, 41), "counts"},
        {"more bases than sent", withWord(good, 16, 11), "counts"},
        {"fewer bases than sent", withWord(good, 16, 9), "counts"},
        {"negative points", withWord(good, 12, 0xffffffff), "counts"},
        {"huge points", withWord(good, 12, 0x7fffffff), "counts"},
        {"an unknown field", withWord(good, 34, 0xffffffff), "counts"},
        {"a field fewer", withWord(good, 34, 0x7ff), "counts"},
        {"text longer than sent", withWord(good, good.indexOf("NAME") - 4, 5000), "counts"},
        {"a NUL inside a text", resealed(textWithNul), "counts"},
        {"bytes after the end", resealed(good + "tail"), "counts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const ReadPtr read(QMTraceTransfer::decode(c.transfer, &error));
        EXPECT_FALSE(read);
        // Matching part of the message shows that the intended check refused the block, not an
        // earlier one.
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
    }
}
