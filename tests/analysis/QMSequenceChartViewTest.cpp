/*
 * Checks a strip chart that draws a DNA sequence with its complement and boxes restriction sites
 * over both strands. The fixture gives the view one object as data source and delegate, a sequence
 * of 40 residues and a fixed size, so that at the full display range residue i, counted from 0,
 * starts at x = 10 + 7 i. The tests set sites, special indexes or a display range, then grab the
 * viewport as an image or send it mouse presses and compare pixels and recorded clicks with
 * positions worked out by hand.
 */
#include "analysis/QMSequenceChartView.h"

#include "model/QMMoleculeType.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Sites and special indexes the test sets; records the residues clicked.
class Sites : public QMSequenceChartDataSource, public QMSequenceChartDelegate
{
public:
    // Start and end count residues from 1, while the positions that arrive in clicks count from 0.
    QList<QVariantMap> sites;
    QSet<quint32> special;
    QList<quint32> clicks;

    quint32 numberOfRestrictionSitesForSequenceChart(QMSequenceChartView *) override
    {
        return quint32(sites.size());
    }
    QVariantMap sequenceChartRestrictionSiteAtIndex(QMSequenceChartView *, quint32 index) override
    {
        return sites.at(index);
    }
    bool sequenceChartIsSpecialSiteAtIndex(QMSequenceChartView *, quint32 index) override
    {
        return special.contains(index);
    }
    void sequenceChartMouseDownAtSequencePosition(QMSequenceChartView *, quint32 position) override
    {
        clicks.append(position);
    }
};

QMSequencePtr sequenceOf(const QByteArray &residues)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->parseData(residues, QStringLiteral("raw"));
    sequence->setMoleculeType(QMMoleculeType().dnaMoleculeType());
    return sequence;
}

// A strip of 40 residues at 7 points each between margins of 10: 300 by 48 points.
class QMSequenceChartViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.setDataSource(&sites);
        strip.setDelegate(&sites);
        // The padding with A brings the text to 40 residues, so 10 + 40 * 7 + 10 fills the frame
        // width of 300 exactly and the scale comes out at 7.
        strip.setSequence(sequenceOf(QByteArray("ACGTU-acgtRYKMBVDHNSW").leftJustified(40, 'A')));
        strip.setFrameSize({300, 48});
    }
    void TearDown() override
    {
        strip.setDataSource(nullptr);
        strip.setDelegate(nullptr);
    }
    QImage render()
    {
        // Pending events run first, so that the grab shows the view after the latest changes.
        QApplication::processEvents();
        return strip.viewport()->grab().toImage();
    }
    // The image pixel of a view point (the image runs top-down).
    static QPoint pixel(double x, double y) { return QPoint(int(x), 47 - int(y)); }
    void click(double viewX)
    {
        // The height of 24 is the middle of the strip; only x varies between the tests.
        const QPointF at(viewX, 24);
        QMouseEvent press(QEvent::MouseButtonPress, at, strip.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip.viewport(), &press);
    }

    Sites sites;
    QMSequenceChartView strip;
};

bool isReddish(const QColor &color)
{
    // A margin of 20 over both other channels keeps greys and faint tints from counting as red.
    return color.red() > color.green() + 20 && color.red() > color.blue() + 20;
}

bool isGrey(const QColor &color)
{
    // The limit of 250 keeps a white background from passing as grey.
    return color.red() == color.green() && color.green() == color.blue() && color.red() < 250;
}

} // namespace

TEST_F(QMSequenceChartViewTest, StartsAsAStripOfSevenPointsAResidue)
{
    EXPECT_EQ(strip.margins(), QMChartView::Margins({10, 10, 0, 0}));
    EXPECT_EQ(strip.optimalXScale(), 7);
    EXPECT_EQ(strip.chartFont().pointSize(), 10);
    EXPECT_EQ(strip.displayRange(), QMRange(0, 40));
    EXPECT_DOUBLE_EQ(strip.xScale(), 7);
    EXPECT_DOUBLE_EQ(strip.optimalSize().width(), 300);
    QMSequenceChartView loaded;
    loaded.setInScrollView(true);
    EXPECT_EQ(loaded.autoSizeSettings(), QMView::AutoSizeSettings({3, 2}));
    EXPECT_EQ(loaded.printSettings(), QMView::PrintSettings({0, 0, 2, 2, 0, 0, false}));
}

TEST_F(QMSequenceChartViewTest, TheOtherStrandShowsTheNucleotideComplements)
{
    // The two strings pair up by index: B at index 5 gives V, and the gap, X and * at the end give
    // blanks.
    const QByteArray given = "ACGTUBDHKMNRSVWY-X*";
    const QByteArray other = "TGCAAVHDMKNYSBWR   ";
    for (qsizetype i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(given.at(i));
        EXPECT_EQ(QMSequenceChartView::complementOfResidue(given.at(i)), other.at(i));
    }
}

TEST_F(QMSequenceChartViewTest, DrawsBothStrandsAndBoxesSitesOverThem)
{
    // Reverse order: residues 11 to 16; the special site's cuts after 11 (given strand) and
    // after 15 (the other).
    sites.sites = {{{"start", 16}, {"end", 11}},
                   {{"start", 31}, {"end", 34}, {"fivePrime", 31}, {"threePrime", 33}}};
    // Residues 11 to 16 cover the columns with indexes 10 to 15: x runs from 10 + 7 * 10 = 80 to
    // 10 + 7 * 16 = 122, hence the width of 42. The smaller number is the left edge although it is
    // given as the end.
    EXPECT_EQ(strip.boxOfSite(sites.sites.at(0)), QRectF(80, 7, 42, 34));
    const QImage plain = render();
    // Letters on both lines, at the residues' columns.
    int inked = 0;
    for (int x = 10; x < 290; ++x)
        for (const double y : {14.0, 33.0})
            inked += plain.pixelColor(pixel(x, y)).lightness() < 100;
    EXPECT_GT(inked, 40);
    // The box is grey over both strands and stops at its edges.
    EXPECT_TRUE(isGrey(plain.pixelColor(pixel(100, 25))));
    // The box ends at y = 7 + 34 = 41 and covers x from 80 to 122, so 45, 76 and 126 each lie
    // about 4 points outside one edge.
    EXPECT_EQ(plain.pixelColor(pixel(100, 45)), strip.backgroundColor());
    EXPECT_EQ(plain.pixelColor(pixel(76, 25)), strip.backgroundColor());
    EXPECT_EQ(plain.pixelColor(pixel(126, 25)), strip.backgroundColor());

    // Index 1 is the second site, whose residues 31 to 34 span x from 220 to 248. The set changes
    // without the view's knowledge, so a redraw is requested by hand.
    sites.special = {1};
    strip.setNeedsDisplay();
    const QImage chosen = render();
    // A red tint over the site, and cut marks: the top line's right of residue 31, the
    // bottom line's right of residue 33.
    EXPECT_TRUE(isReddish(chosen.pixelColor(pixel(242, 25))));
    // Cut marks stand at the right edge of their residue: 10 + 7 * 31 = 227 and 10 + 7 * 33 = 241.
    // Each x is probed on both lines, since a mark across both strands would be wrong.
    EXPECT_EQ(chosen.pixelColor(pixel(227, 35)), QColor(Qt::red));
    EXPECT_NE(chosen.pixelColor(pixel(227, 12)), QColor(Qt::red));
    EXPECT_EQ(chosen.pixelColor(pixel(241, 12)), QColor(Qt::red));
    EXPECT_NE(chosen.pixelColor(pixel(241, 35)), QColor(Qt::red));
    EXPECT_TRUE(isGrey(chosen.pixelColor(pixel(100, 25))));
}

TEST_F(QMSequenceChartViewTest, AnEmptyDisplayRangeDrawsOnlyTheBackground)
{
    sites.sites = {{{"start", 1}, {"end", 6}}};
    strip.setDisplayRange({5, 0});
    EXPECT_EQ(strip.xScale(), 0);
    const QImage image = render();
    // Every third pixel both ways is enough to hit letters or a box, and the assertion stops at
    // the first difference.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_EQ(image.pixelColor(x, y), strip.backgroundColor()) << x << ", " << y;
    click(50);
    EXPECT_TRUE(sites.clicks.isEmpty());
    EXPECT_FALSE(strip.residuesUnderRect(strip.bounds()));
}

TEST_F(QMSequenceChartViewTest, ClicksReportTheResidueUnderThePointer)
{
    // Residue 5 spans view x 45 to 52.
    click(51.5);
    click(45.2);
    click(9);
    click(295);
    EXPECT_EQ(sites.clicks, (QList<quint32>{5, 5}));
    // A shown part of the sequence: clicks beyond it report nothing either.
    strip.setDisplayRange({10, 5});
    // One point into the fifth shown residue gives 10 + 4 = 14, a position in the whole sequence
    // and not in the shown part. The next click is one point past the last shown residue.
    click(10 + 4 * strip.xScale() + 1);
    click(10 + 5 * strip.xScale() + 1);
    EXPECT_EQ(sites.clicks, (QList<quint32>{5, 5, 14}));
}

TEST_F(QMSequenceChartViewTest, TheDisplayRangeStaysInsideTheSequenceAndFollowsIt)
{
    // Only 40 - 30 = 10 residues remain after position 30. That range touches the end of the
    // sequence, so the five inserted residues lengthen it to 15 while its start stays.
    strip.setDisplayRange({30, 100});
    EXPECT_EQ(strip.displayRange(), QMRange(30, 10));
    strip.sequence()->insertData("GGGGG", 0);
    EXPECT_EQ(strip.displayRange(), QMRange(30, 15));
    strip.setDisplayRange(QMNotFoundRange);
    EXPECT_EQ(strip.displayRange(), QMRange(0, 45));
    // In plot coordinates one residue is one unit wide and the height runs to 100, whatever the
    // scale on screen.
    EXPECT_EQ(strip.plotRectForSequenceRange({3, 4}), QRectF(3, 0, 4, 100));
}
