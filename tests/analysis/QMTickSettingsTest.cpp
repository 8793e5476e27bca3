/*
 * Checks how tick labels of a chart axis are written from a format character, a field width and a
 * precision. The settings build a printf format from the three, which is compared first, and then
 * apply it to a value.
 */
#include "analysis/QMTickSettings.h"

#include <gtest/gtest.h>

namespace {

QMTickSettings labels(char format, quint32 width, quint32 precision)
{
    QMTickSettings settings;
    settings.valueFormat = format;
    settings.valueFieldWidth = width;
    settings.valuePrecision = precision;
    return settings;
}

TEST(QMTickSettingsTest, LabelsFollowTheirFormat)
{
    struct Case
    {
        QMTickSettings settings;
        double value;
        const char *format;
        const char *label;
    };
    // The rounding is that of printf: -12.5 lies halfway and goes to the even -12. A width of 3
    // pads 30 to " 30".
    const Case cases[] = {
        {labels('f', 0, 0), 100, "%0.0f", "100"},
        {labels('f', 0, 0), -12.5, "%0.0f", "-12"},
        {labels('G', 3, 3), 30, "%3.3G", " 30"},
        {labels('G', 3, 3), 1.5e-7, "%3.3G", "1.5E-07"},
        {labels('G', 3, 3), 2.5e12, "%3.3G", "2.5E+12"},
        {labels('e', 0, 1), 1234, "%0.1e", "1.2e+03"},
        {labels('E', 8, 2), 0.5, "%8.2E", "5.00E-01"},
        {labels('g', 0, 6), 0.0001, "%0.6g", "0.0001"},
        // Only the five floating conversions: any other character writes as g, so that no
        // setting reads an argument that is not there.
        {labels('s', 0, 3), 42, "%0.3g", "42"},
        {labels('n', 0, 3), 42, "%0.3g", "42"},
        {labels('d', 0, 3), 42, "%0.3g", "42"},
        {labels('%', 0, 3), 42, "%0.3g", "42"},
        {labels('\0', 0, 3), 42, "%0.3g", "42"},
        // Widths and precisions that would overflow a printf int are capped.
        {labels('f', 4294967295u, 2), 1, "%100.2f", nullptr},
        {labels('f', 0, 4294967295u), 1, "%0.100f", nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.settings.labelFormat(), QByteArray(c.format)) << c.format;
        // The capped cases have no label text here; their lengths are checked after the loop.
        if (c.label) {
            EXPECT_EQ(c.settings.labelForValue(c.value), QString::fromLatin1(c.label)) << c.format;
        }
    }
    // The width pads the label to 100 characters, while the precision gives "1." and 100 decimals,
    // 102 in all.
    EXPECT_EQ(labels('f', 4294967295u, 2).labelForValue(1).size(), 100);
    EXPECT_EQ(labels('f', 0, 4294967295u).labelForValue(1).size(), 102);
}

} // namespace
