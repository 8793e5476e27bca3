/*
 * Wraps a QUuid and converts it to and from text, 16 raw bytes and a QDataStream. The byte forms
 * use RFC 4122 order. Text or data that cannot be read comes back as none, which keeps it distinct
 * from a valid nil identifier.
 */
#include "model/QMUUID.h"

#include <QDataStream>

#include <cstring>

namespace {

bool isNilText(QStringView string)
{
    const QUuid nil;
    return string == nil.toString(QUuid::WithoutBraces) || string == nil.toString();
}

} // namespace

QMUUID::QMUUID() : m_UUID(QUuid::createUuid()) {}

QMUUID::QMUUID(const Bytes &bytes)
    : m_UUID(QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size()))))
{
}

std::optional<QMUUID> QMUUID::UUIDWithStringRepresentation(QStringView string)
{
    const QUuid uuid = QUuid::fromString(string);
    // QUuid reads a malformed text as the nil identifier, which has a valid text too.
    if (uuid.isNull() && !isNilText(string))
        return std::nullopt;
    return QMUUID(uuid);
}

std::optional<QMUUID> QMUUID::withData(const QByteArray &data)
{
    // fromRfc4122 turns data that is too short into the nil identifier, so the size is checked
    // first.
    if (data.size() != 16)
        return std::nullopt;
    return QMUUID(QUuid::fromRfc4122(data));
}

std::optional<QMUUID> QMUUID::withCoder(QDataStream &coder)
{
    QByteArray data;
    coder >> data;
    std::optional<QMUUID> uuid = withData(data);
    // setStatus does not replace an earlier error, so a stream that ended too soon keeps its own
    // status.
    if (!uuid)
        coder.setStatus(QDataStream::ReadCorruptData);
    return uuid;
}

void QMUUID::encodeWithCoder(QDataStream &coder) const
{
    coder << data();
}

QString QMUUID::stringRepresentation() const
{
    return m_UUID.toString(QUuid::WithoutBraces).toUpper();
}

QString QMUUID::simpleStringRepresentation() const
{
    return m_UUID.toString(QUuid::Id128);
}

QMUUID::Bytes QMUUID::bytes() const
{
    Bytes bytes;
    const QByteArray data = m_UUID.toRfc4122();
    std::memcpy(bytes.data(), data.constData(), bytes.size());
    return bytes;
}

// Each result byte is the XOR of four identifier bytes, and each of the 16 is used once, so equal
// identifiers have equal hashes.
quint32 QMUUID::hash() const
{
    const Bytes b = bytes();
    const quint32 h0 = b[0] ^ b[5] ^ b[11] ^ b[14];
    const quint32 h1 = b[3] ^ b[7] ^ b[10] ^ b[12];
    const quint32 h2 = b[2] ^ b[4] ^ b[8] ^ b[15];
    const quint32 h3 = b[1] ^ b[6] ^ b[9] ^ b[13];
    return h0 | (h1 << 8) | (h2 << 16) | (h3 << 24);
}
