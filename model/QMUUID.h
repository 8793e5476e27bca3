#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

class QDataStream;

// An immutable 128-bit identifier. Text form: 32 upper-case hexadecimal digits
// in groups of 8, 4, 4, 4 and 12 joined by "-"; archived form: one data object
// of the 16 bytes.
class QMUUID
{
public:
    using Bytes = std::array<quint8, 16>;

    // init: a new random identifier.
    QMUUID();
    // initWithUUIDRef:
    explicit QMUUID(const QUuid &uuid) : m_UUID(uuid) {}
    // initWithBytes:
    explicit QMUUID(const Bytes &bytes);

    static QMUUID UUID() { return QMUUID(); }
    // Accepts the text form in either letter case, with or without braces.
    static std::optional<QMUUID> UUIDWithStringRepresentation(QStringView string);
    static QMUUID UUIDWithBytes(const Bytes &bytes) { return QMUUID(bytes); }
    // initWithData: none unless the data has exactly 16 bytes.
    static std::optional<QMUUID> withData(const QByteArray &data);
    // initWithCoder: none (and the stream marked corrupt) unless it holds 16 bytes.
    static std::optional<QMUUID> withCoder(QDataStream &coder);
    void encodeWithCoder(QDataStream &coder) const;

    QUuid UUIDRef() const { return m_UUID; }
    QString stringRepresentation() const;
    // Lower case, without "-".
    QString simpleStringRepresentation() const;
    QString description() const { return stringRepresentation(); }
    Bytes bytes() const;
    QByteArray data() const { return m_UUID.toRfc4122(); }

    bool isEqualToUUID(const QMUUID &other) const { return m_UUID == other.m_UUID; }
    friend bool operator==(const QMUUID &a, const QMUUID &b) { return a.isEqualToUUID(b); }
    quint32 hash() const;

private:
    QUuid m_UUID;
};

inline size_t qHash(const QMUUID &uuid, size_t seed = 0)
{
    return qHash(uuid.hash(), seed);
}

Q_DECLARE_METATYPE(QMUUID)
