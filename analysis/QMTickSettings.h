#pragma once

#include <QByteArray>
#include <QString>

// One set of ticks along a chart axis: where they start and how far apart they lie (plot
// units), how long and wide they are (points), and whether and how their values are written.
struct QMTickSettings
{
    bool enabled = true;
    double start = 0;
    double spacing = 10;
    double length = 5;
    double width = 1;
    bool drawValue = true;
    // A printf conversion: e, E, f, g or G; any other character writes as g.
    char valueFormat = 'f';
    quint32 valueFieldWidth = 0;
    quint32 valuePrecision = 0;

    friend bool operator==(const QMTickSettings &, const QMTickSettings &) = default;

    // Field widths and precisions beyond this are taken as this.
    static constexpr quint32 MaxFieldWidth = 100;
    static constexpr quint32 MaxPrecision = 100;

    // The printf format of the labels, "%<width>.<precision><conversion>", built from checked
    // parts only, so that no setting can make it read arguments it was not given.
    QByteArray labelFormat() const;
    QString labelForValue(double value) const;
};
