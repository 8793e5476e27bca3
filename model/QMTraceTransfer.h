#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include <io_lib/Read.h>

// The decoded trace as the trace reader process hands it to the application: the fields of
// the library's record that a trace uses, in a compact form that the application checks
// completely before it builds a record of its own from it.
//
// Little-endian throughout:
//   "TMTR", version (u32)
//   format, points, bases (i32), largest value (u16), baseline, left and right cut-off (i32)
//   the fields present (u32, one bit each, in the order that follows)
//   the A, C, G and T curves (u16 per point each), the base letters (a byte each), the base
//   positions (u16 each), the A, C, G and T probabilities (a byte per base each)
//   the information and the identifier text: length (u32), then the bytes (no NUL)
//   CRC-32 of all bytes before it (u32)
class QMTraceTransfer
{
public:
    // Larger transfers are refused on both sides.
    static constexpr qsizetype MaximumSize = qsizetype(1) << 30;

    // The transfer of a record the library returned; none (with the reason) when a count
    // the library reports exceeds the buffer it returned, or a text of it is unterminated.
    static std::optional<QByteArray> encode(const Read &read, QString *error = nullptr);
    // A new record of the library (free it with read_deallocate), or null (with the
    // reason) unless the bytes are exactly one whole, consistent transfer.
    static Read *decode(QByteArrayView bytes, QString *error = nullptr);
};
