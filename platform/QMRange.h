#pragma once

#include <QMetaType>
#include <QtGlobal>

// The not-found marker: the largest signed 32-bit integer. A range whose
// location is the marker means no range (or, where said, the whole sequence).
inline constexpr quint32 QMNotFound = 2147483647u;

// A run of positions: 0-based location and a length.
struct QMRange
{
    quint32 location = 0;
    quint32 length = 0;

    constexpr quint32 end() const { return location + length; }
    constexpr bool isNotFound() const { return location == QMNotFound; }
    constexpr bool contains(quint32 index) const { return index >= location && index - location < length; }
    friend constexpr bool operator==(const QMRange &, const QMRange &) = default;

    QMRange intersection(const QMRange &other) const;
    QMRange unionWith(const QMRange &other) const;
};

constexpr QMRange QMMakeRange(quint32 location, quint32 length) { return {location, length}; }
inline constexpr QMRange QMNotFoundRange{QMNotFound, 0};

Q_DECLARE_METATYPE(QMRange)
