/*
 * Builds SCF and ABIF chromatograms in memory. Both builders take channel values and confidences
 * from the same two small functions, so a test can work out what to expect at a point or base.
 * Bases peak at points 2, 6, 10 and so on. Offsets are computed from the sizes of the parts, so a
 * change to the layout must change the writes and the offsets together.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDataStream>
#include <QIODevice>

#include <array>

// Chromatogram files made by hand, so that trace fixtures do not depend on the code under
// test.
namespace tracefixtures {

// Channel values and probabilities that differ per channel, so a swapped channel shows.
inline quint16 sample(quint32 point, int channel)
{
    static constexpr std::array<quint32, 4> factors{7, 11, 13, 17}; // A, C, G, T
    // Point 3 gives 21, 33, 39 and 51; at point 0 all four channels are 0.
    return quint16(point * factors[size_t(channel)] % 100);
}

inline quint8 probability(qsizetype index, char base, char channel)
{
    // The called base gets 10 to 59, the other channels 1 to 4. An N matches no channel and so
    // gets 1, 2, 3, 4.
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
    // Ten bases give 44 points, which leaves room for the last peak at 2 + 4 * 9 = 38.
    quint32 points() const { return quint32(bases.size()) * 4 + 4; }
};

// An SCF 2.00 file made by hand, so the fixture does not depend on the code under test.
inline QByteArray makeScf(const ScfContent &content)
{
    const quint32 points = content.points();
    const quint32 samplesOffset = 128;
    // A point takes four 2-byte samples, a base a 12-byte record: by default the bases start at
    // 128 + 44 * 8 = 480 and the comments at 600.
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
    // These 72 bytes fill the header from 56 to the 128 that samplesOffset states.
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
inline QByteArray makeAbif(const QByteArray &bases, quint32 points)
{
    QByteArray blob;
    QByteArray directory;
    const auto add = [&](const char *name, quint32 number, quint16 type, quint16 elementSize,
                         const QByteArray &value, quint32 count) {
        QDataStream entry(&directory, QIODevice::Append);
        entry.writeRawData(name, 4);
        entry << number << type << elementSize << count << quint32(value.size());
        // A value of up to four bytes sits in the offset field itself, as with FWO_ below.
        if (value.size() <= 4) {
            entry.writeRawData(value.leftJustified(4, '\0').constData(), 4);
        } else {
            // Must be taken before the append, while the blob's size is still this value's start.
            entry << quint32(128 + blob.size());
            blob += value;
        }
        entry << quint32(0);
    };
    const QByteArray wheel = "GATC";
    for (quint32 lane = 0; lane < 4; ++lane) {
        QByteArray values;
        QDataStream out(&values, QIODevice::WriteOnly);
        // The first lane is G, so DATA 9 gets channel 2; DATA 10 to 12 get A, T and C.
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
    // A Pascal string: length byte 7, then the seven characters.
    add("SMPL", 1, 18, 1, char(name.size()) + name, quint32(name.size() + 1));

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.writeRawData("ABIF", 4);
    out << quint16(101);
    out.writeRawData("tdir", 4);
    out << quint32(1) << quint16(1023) << quint16(28) << quint32(directory.size() / 28)
        << quint32(directory.size()) << quint32(128 + blob.size()) << quint32(0);
    // Blob and directory offsets count from 128, so the header is padded to just that.
    return data.leftJustified(128, '\0') + blob + directory;
}

} // namespace tracefixtures
