/*
 * Checks layout, drawing and mouse handling of a view that shows hits as rows along their query.
 * The fixture shows a query of 100 residues first and then feeds it hits as markup, so the view
 * has to follow the query's changes. The tests work in plot coordinates, with x a residue index
 * from 0 and y a row, where the first hit is the top row. These are turned into view points for
 * hit testing and into pixels for clicks and for colours in a rendered image.
 */
#include "databases/QMHomologyOutlineView.h"

#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMBLASTQuery.h"
#include "model/QMSequence.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Three hits on a query of 100 residues: the first with two overlapping segments (the
// second scoring higher) on the direct strand, the second on the complement strand, the
// third without segments.
const QByteArray hitsMarkup = "!hit\n:identifier H1\n:length 300\n"
                              "!hsp\n:qloc 11..40\n:hloc 101..130\n:bscore 20\n;\n"
                              "!hsp\n:qloc 31..60\n:hloc 201..230\n:bscore 80\n;\n;\n"
                              "!hit\n:identifier H2\n:length 300\n"
                              "!hsp\n:qloc 51..90\n:hloc complement(1..40)\n:bscore 50\n;\n;\n"
                              "!hit\n:identifier H3\n:length 10\n;\n";

// The query is the reader's delegate, so what the reader parses ends up as hits in the query.
void feed(QMQuery &query, const QByteArray &markup)
{
    QMSpartanMarkupReader reader;
    reader.setCharacterEncoding(QStringConverter::Latin1);
    reader.setDelegate(&query);
    reader.readData(markup);
}

// Only the length matters to the tests, so the sequence is all A; a length of 0 gives an empty
// query.
std::shared_ptr<QMBLASTQuery> makeQuery(quint32 length)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->insertData(QByteArray(qsizetype(length), 'A'), 0);
    return std::make_shared<QMBLASTQuery>(sequence, nullptr, QStringLiteral("blastn"));
}

class RecordingDelegate : public QMHomologyOutlineViewDelegate
{
public:
    void homologyOutlineViewMouseDownOnHitSegment(QMChartView *, const platform::AnyObject &hit,
                                                  const platform::AnyObject &segment) override
    {
        clicks.append({hit.as<QMBLASTHit>(), segment.as<QMBLASTHitSegment>()});
    }
    QList<std::pair<std::shared_ptr<QMBLASTHit>, std::shared_ptr<QMBLASTHitSegment>>> clicks;
};

class QMHomologyOutlineViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        query = makeQuery(100);
        view.resize(515, 120);
        view.show();
        view.setQuery(query);
        view.setFrameSize({515, 120});
        // Hits arrive after the query is shown, as from a running script.
        feed(*query, hitsMarkup);
    }
    // The query hands out hits by their base type; the cast gives null for one of another type.
    std::shared_ptr<QMBLASTHit> hit(int index) const
    {
        return std::dynamic_pointer_cast<QMBLASTHit>(query->hits().at(index));
    }
    QImage render()
    {
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        view.viewport()->render(&image);
        return image;
    }
    // View points count y up from the bottom edge and pixels count down from the top, so y is
    // taken from the frame height: at height 120, a view point with y 30 lies on pixel row 90.
    QPoint pixel(double x, double y) const
    {
        const QPointF point = view.viewPointForPlotPoint({x, y});
        return QPoint(int(std::lround(point.x())), int(view.frameSize().height() - point.y()));
    }
    QPointF viewPoint(double x, double y) const { return view.viewPointForPlotPoint({x, y}); }

    std::shared_ptr<QMBLASTQuery> query;
    QMHomologyOutlineView view;
};

TEST_F(QMHomologyOutlineViewTest, RowsAndPlotRangeFollowTheArrivingHits)
{
    // Three hits take rows 0 to 2 below a limit of 3. Across, the range leaves 1.5 on either side
    // of the residue indexes 0 to 99: 0 - 1.5 is -1.5 and 99 + 1.5 is 100.5.
    EXPECT_EQ(view.yMax(), 3.0);
    EXPECT_DOUBLE_EQ(view.xMin(), -1.5);
    EXPECT_DOUBLE_EQ(view.xMax(), 100.5);
    // The optimal height grew with the hits: the view heard of them.
    EXPECT_DOUBLE_EQ(view.optimalSize().height(), 20 + 20 * 3.6);
}

TEST_F(QMHomologyOutlineViewTest, SegmentsLieAlongTheQueryAndPointTheHitStrandsWay)
{
    const QImage image = render();
    const QColor white(Qt::white);
    // The first hit's row is the top one (y 2): boxes over query 10 to 59.
    EXPECT_NE(image.pixelColor(pixel(20, 2)), white);
    // The markup counts residues from 1, so 11..40 and 31..60 cover the indexes 10 to 39 and 30 to
    // 59. 20 lies in the first and 55 in the second, while 5 and 70 miss both.
    EXPECT_NE(image.pixelColor(pixel(55, 2)), white);
    EXPECT_EQ(image.pixelColor(pixel(5, 2)), white);
    EXPECT_EQ(image.pixelColor(pixel(70, 2)), white);
    // A direct-strand segment juts out right of its end on the centre line, not left.
    EXPECT_NE(image.pixelColor(pixel(59, 2) + QPoint(3, 0)), white);
    EXPECT_EQ(image.pixelColor(pixel(10, 2) - QPoint(3, 0)), white);
    // The second hit (y 1) is on the complement strand: it points left.
    EXPECT_NE(image.pixelColor(pixel(50, 1) - QPoint(3, 0)), white);
    // The segment 51..90 covers the indexes 50 to 89, so this pixel is just past its blunt right
    // end.
    EXPECT_EQ(image.pixelColor(pixel(89, 1) + QPoint(3, 0)), white);
    // The query bar above the first hit.
    EXPECT_EQ(image.pixelColor(pixel(50, 2.7)), QColor(Qt::black));
}

TEST_F(QMHomologyOutlineViewTest, HitTestingTakesTheBestSegmentAndStaysInRange)
{
    EXPECT_EQ(view.hitAtPoint(viewPoint(35, 2)), hit(0));
    // Index 35 lies in both segments, and the second wins with a score of 80 against 20.
    EXPECT_EQ(view.segmentAtPoint(viewPoint(35, 2)), hit(0)->segments().at(1)) << "the overlap";
    EXPECT_EQ(view.segmentAtPoint(viewPoint(15, 2)), hit(0)->segments().at(0));
    EXPECT_EQ(view.segmentAtPoint(viewPoint(80, 2)), nullptr);
    // Points in the margins are held to the nearest residue: -1.4 gives the first, 0, and 100.4
    // the last, 99.
    EXPECT_EQ(view.queryIndexAtPoint(viewPoint(-1.4, 1)), 0u);
    EXPECT_EQ(view.queryIndexAtPoint(viewPoint(100.4, 1)), 99u);
    EXPECT_EQ(view.hitAtPoint(viewPoint(50, -0.55)), hit(2)) << "below the last row";
    EXPECT_EQ(view.hitAtPoint(viewPoint(50, 2.7)), hit(0)) << "the query bar";
    EXPECT_EQ(view.segmentAtPoint(viewPoint(50, 0)), nullptr) << "a hit without segments";

    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    // This click lands inside the second hit's segment, which covers 50 to 89. The next one, in
    // the corner, hits no segment and must not reach the delegate.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pixel(70, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(delegate.clicks.size(), 1);
    EXPECT_EQ(delegate.clicks[0].first, hit(1));
    EXPECT_EQ(delegate.clicks[0].second, hit(1)->segments().first());
    // The delegate is a local and the view belongs to the fixture, so the view has to let go of it
    // before it is destroyed.
    view.setDelegate(nullptr);
}

TEST_F(QMHomologyOutlineViewTest, HighlightedHitsLieOnARowAcrossThePlot)
{
    // Handed over as the query window's selection.
    view.showQuery(platform::AnyObject(query), view.selectionOfHit(platform::AnyObject(hit(1))));
    ASSERT_EQ(view.highligtedHits(), QMQuery::Hits{hit(1)});
    const QImage image = render();
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // Index 20 is outside the hit's own segment, so the row's background shows here and not the
    // segment.
    EXPECT_EQ(image.pixelColor(pixel(20, 1)), highlight);
    EXPECT_EQ(image.pixelColor(pixel(-1.3, 1.4)), highlight) << "from the plot's left end";
    EXPECT_NE(image.pixelColor(pixel(20, 2)), highlight);
    EXPECT_TRUE(view.isQuery(platform::AnyObject(query)));
    EXPECT_FALSE(view.isQuery(platform::AnyObject(std::make_shared<QMSequence>())));
}

TEST_F(QMHomologyOutlineViewTest, EmptyQueriesDrawNoBarAndReportNoHit)
{
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.setQuery(makeQuery(0));
    // Without hits there is no row to fall back on, so the index is QMNotFound and not 0.
    EXPECT_EQ(view.hitIndexAtPoint(viewPoint(0, 0)), QMNotFound);
    const QImage image = render();
    EXPECT_EQ(image.pixelColor(view.viewport()->rect().center()), QColor(Qt::white))
        << "no query bar";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewport()->rect().center());
    // Empty arguments clear the view's query.
    view.showQuery({}, {});
    EXPECT_EQ(view.query(), nullptr);
    EXPECT_TRUE(delegate.clicks.isEmpty());
    view.setDelegate(nullptr);
}

} // namespace
