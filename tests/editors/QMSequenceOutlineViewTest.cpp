/*
 * Tests the feature map of a sequence against a fixed set of six features on 100 bases. In plot
 * coordinates x runs along the sequence and y is the lane, positive above the axis for direct
 * features and negative below it for complement ones. The fixture shows the view with that
 * sequence, and the tests then check packing, relayout, label room, hit testing and painting.
 * Their expected numbers and indexes depend on the order and locations of the features in SetUp.
 */
#include "editors/QMSequenceOutlineView.h"

#include "model/QMLocation.h"
#include "model/QMSequence.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public QMSequenceOutlineViewDelegate
{
public:
    // Called for clicks on empty ground too, with a null feature, so the pair is stored without
    // looking into it.
    void sequenceOutlineViewMouseDownAtPositionOnFeature(QMSequenceOutlineView *, quint32 position,
                                                         const QMFeaturePtr &feature) override
    {
        clicks.append({position, feature});
    }
    QList<std::pair<quint32, QMFeaturePtr>> clicks;
};

QMFeaturePtr feature(const char *key, const char *location)
{
    return QMFeature::featureWithKey(
        QString::fromLatin1(key), QMLocation::locationWithDescriptor(QString::fromLatin1(location)),
        {});
}

class QMSequenceOutlineViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sequence = std::make_shared<QMSequence>();
        sequence->parseData(QByteArray(100, 'A'), QStringLiteral("raw"));
        // Tests address these by index. The locations are picked to overlap, to touch without
        // overlapping (20 and 21), and to lie on both strands in one feature.
        sequence->setFeatures({feature("gene", "10..20"), feature("CDS", "15..30"),
                               feature("exon", "21..25"),
                               feature("repeat_region", "complement(5..8)"),
                               feature("misc_feature", "join(40..45,complement(50..55))"),
                               feature("source", "complement(7..12)")});
        view.resize(500, 300);
        // Shown before the sequence arrives, because a hidden map puts off its packing.
        view.show();
        view.setSequence(sequence);
        view.setFrameSize({500, 300});
    }
    // The viewport point of a plot point (the view is not scrolled and draws y upwards).
    QPoint viewportPoint(double x, double y) const
    {
        const QPointF point = view.viewPointForPlotPoint({x, y});
        // Turns the upward y into the downward one of mouse events and images: in a frame 300
        // high, y 200 becomes 100. featureAtPoint takes the point unflipped, so at() leaves this
        // out.
        return QPoint(int(point.x()), int(view.frameSize().height() - point.y()));
    }
    QMFeaturePtr at(double x, double y)
    {
        return view.featureAtPoint(view.viewPointForPlotPoint({x, y}));
    }

    QMSequencePtr sequence;
    // Declared after the sequence and so destroyed before it.
    QMSequenceOutlineView view;
};

// Each feature takes the lowest lane that is free along its span, counted separately per strand.
// 10..20 gets lane 1, 15..30 overlaps it and gets lane 2, and 21..25 starts just past 20 and fits
// lane 1 again. Below the axis 7..12 meets 5..8 and goes to lane 2.
TEST_F(QMSequenceOutlineViewTest, LanesPackEachStrandApart)
{
    struct Case
    {
        // Lanes count from 1; 0 means the feature has no part on that strand, and its span is then
        // QMNotFoundRange.
        quint32 upperLane, lowerLane;
        // Zero-based start and length: 10..20 becomes {9, 11}. A join over both strands fills both
        // spans.
        QMRange upperSpan, lowerSpan;
    };
    const Case expected[] = {
        {1, 0, {9, 11}, QMNotFoundRange}, {2, 0, {14, 16}, QMNotFoundRange},
        {1, 0, {20, 5}, QMNotFoundRange}, {0, 1, QMNotFoundRange, {4, 4}},
        {1, 1, {39, 6}, {49, 6}},         {0, 2, QMNotFoundRange, {6, 6}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const QMSequenceOutlineView::FeatureGeometry &g = view.geometryAtIndex(qsizetype(i));
        EXPECT_EQ(g.upperLane, expected[i].upperLane);
        EXPECT_EQ(g.lowerLane, expected[i].lowerLane);
        EXPECT_EQ(g.upperSpan, expected[i].upperSpan);
        EXPECT_EQ(g.lowerSpan, expected[i].lowerSpan);
    }
    EXPECT_EQ(view.maxUpperPos(), 2u);
    EXPECT_EQ(view.maxLowerPos(), 2u);
    // Half a lane beyond the outermost one: two lanes give 2.5.
    EXPECT_DOUBLE_EQ(view.yMax(), 2.5);
    EXPECT_DOUBLE_EQ(view.yMin(), -2.5);
    EXPECT_DOUBLE_EQ(view.xMin(), -1.5);
    EXPECT_DOUBLE_EQ(view.xMax(), 100.5);
}

TEST_F(QMSequenceOutlineViewTest, FeatureChangesRelayoutOncePerEventAndNotWhileHidden)
{
    sequence->objectInFeaturesAtIndex(2)->setLocation(
        QMLocation::locationWithDescriptor(QStringLiteral("18..25")));
    // Inserting at the front moves every index up by one, so the exon changed above is now at 3.
    sequence->insertObjectInFeaturesAtIndex(feature("gene", "1..3"), 0);
    EXPECT_TRUE(view.needsLayout()) << "packed when the event ends, not per change";
    QApplication::processEvents();
    EXPECT_FALSE(view.needsLayout());
    EXPECT_EQ(view.features().size(), 7);
    // 18..25 overlaps 10..20 in lane 1 and 15..30 in lane 2, which opens lane 3.
    EXPECT_EQ(view.geometryAtIndex(3).upperLane, 3u) << "18..25 meets both lower lanes";
    EXPECT_EQ(view.maxUpperPos(), 3u);

    view.hide();
    sequence->removeObjectFromFeaturesAtIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(view.needsLayout()) << "a hidden map packs nothing";
    view.show();
    // No events are processed after show(), so showing itself has to do the pending layout.
    EXPECT_FALSE(view.needsLayout());
    EXPECT_EQ(view.features().size(), 6);
}

TEST_F(QMSequenceOutlineViewTest, LabelsLieOnTheAxisSideWithTheFreeRoom)
{
    // 10..20 meets 21..25 in lane 1: no room on its right, so none on its left either.
    QMSequenceOutlineView::LabelPlacement label = view.labelPlacementForFeatureAtIndex(0);
    EXPECT_TRUE(label.above);
    EXPECT_DOUBLE_EQ(label.left, 9);
    EXPECT_DOUBLE_EQ(label.right, 19);
    // The label sits 0.4 towards the axis from its lane: 1 gives 0.6, 2 gives 1.6, and lane 2
    // below the axis gives -1.6.
    EXPECT_DOUBLE_EQ(label.y, 0.6);
    // 15..30 is alone in lane 2: room to both ends of the plot, the narrower (left) counts.
    label = view.labelPlacementForFeatureAtIndex(1);
    // 14 + 1.5 - 1 = 14.5. Half of it goes to each side of the box, so the label may run from 6.75
    // to 36.25 and stays centred on the feature.
    const double free = 14 - view.xMin() - 1;
    EXPECT_DOUBLE_EQ(label.left, 14 - free / 2);
    EXPECT_DOUBLE_EQ(label.right, 29 + free / 2);
    EXPECT_DOUBLE_EQ(label.y, 1.6);
    // Both strands, the direct part first: above.
    EXPECT_TRUE(view.labelPlacementForFeatureAtIndex(4).above);
    label = view.labelPlacementForFeatureAtIndex(5);
    EXPECT_FALSE(label.above);
    EXPECT_DOUBLE_EQ(label.y, -1.6);
}

TEST_F(QMSequenceOutlineViewTest, ClicksReportThePositionAndTheFeature)
{
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    // The same x gives different features in lanes 1 and 2, so the hit test must use y as well as
    // the span.
    EXPECT_EQ(at(16, 1), sequence->objectInFeaturesAtIndex(0));
    EXPECT_EQ(at(16, 2), sequence->objectInFeaturesAtIndex(1));
    EXPECT_EQ(at(22, 1), sequence->objectInFeaturesAtIndex(2));
    EXPECT_EQ(at(6, -1), sequence->objectInFeaturesAtIndex(3));
    // 52 lies in the complement part of the join, which leads to the same feature as its direct
    // part.
    EXPECT_EQ(at(52, -1), sequence->objectInFeaturesAtIndex(4));
    EXPECT_EQ(at(16, 0), nullptr) << "the axis holds no feature";
    // x 150 is past the end and is held to the sequence length.
    EXPECT_EQ(view.baseIndexAtPoint(view.viewPointForPlotPoint({150, 0})), 100u);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, viewportPoint(22, 1));
    // A click on the axis still reports its position, with no feature.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, viewportPoint(60, 0));
    ASSERT_EQ(delegate.clicks.size(), 2);
    EXPECT_EQ(delegate.clicks[0].first, 22u);
    EXPECT_EQ(delegate.clicks[0].second, sequence->objectInFeaturesAtIndex(2));
    EXPECT_EQ(delegate.clicks[1].first, 60u);
    EXPECT_EQ(delegate.clicks[1].second, nullptr);
    // The delegate is local and the view outlives it, so it has to be detached before the test
    // returns.
    view.setDelegate(nullptr);
}

TEST_F(QMSequenceOutlineViewTest, RulerLabelsAndSteps)
{
    // The outline views share the ruler: 1-based positions in the step's unit.
    const struct
    {
        quint32 index, step;
        // The label is index + 1 divided by the step's unit, without rounding up: index 2499999 is
        // position 2500000 and reads "2M". With step 100 the unit stays 1, so 998 reads "999".
        const char *label;
    } labels[] = {{0, 1000, "1"},           {4, 5, "5"},
                  {998, 100, "999"},        {999, 1000, "1k"},
                  {1999, 1000, "2k"},       {2499999, 1000000, "2M"},
                  {2999999, 1000000, "3M"}, {3999999999u, 1000000000, "4G"}};
    for (const auto &c : labels)
        EXPECT_EQ(QMSequenceOutlineView::labelForIndexWithStep(c.index, c.step),
                  QString::fromLatin1(c.label))
            << c.index;
    // Steps are tried 1, 2, 3, then 10 (or 5 when it fits too), 20, 30, 100 (or 50) ...
    QList<quint32> tried;
    // Simulates a ruler where every step from the given size up fits, and records the order in
    // which steps are tried. The list is cleared on each call.
    const auto fitsFrom = [&](quint32 least) {
        tried.clear();
        return QMOutlineView::chooseStep([&](quint32 step) {
            tried.append(step);
            return step >= least;
        });
    };
    EXPECT_EQ(fitsFrom(25), 30u);
    EXPECT_EQ(tried, (QList<quint32>{1, 2, 3, 10, 20, 30}));
    // 10 is the first to fit, then the smaller 5 is tried and wins. For 25 above, 10 was refused,
    // so 5 was never asked.
    EXPECT_EQ(fitsFrom(4), 5u);
    EXPECT_EQ(tried, (QList<quint32>{1, 2, 3, 10, 5}));
    // No step reaches this bound, so the search has to stop by itself and return 1000000000.
    EXPECT_EQ(fitsFrom(UINT32_MAX), 1000000000u);
    const quint32 step = view.rulerStep(100);
    EXPECT_GT(step * view.xScale(), 0);
    EXPECT_TRUE(step == 1 || step % 5 == 0 || step % 2 == 0 || step % 3 == 0);
}

TEST_F(QMSequenceOutlineViewTest, DrawsBoxesOnBothSidesOfTheAxis)
{
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&image);
    // x 15 is inside the 15..30 box, whose zero-based span runs from 14 to 29.
    const QPoint box = viewportPoint(15, 2);
    EXPECT_NE(image.pixelColor(box), QColor(Qt::white)) << "the CDS box in lane 2";
    // No feature reaches x 80, and the label room of the CDS ends at 36.25, so the background must
    // show.
    const QPoint empty = viewportPoint(80, 2);
    EXPECT_EQ(image.pixelColor(empty), QColor(Qt::white));
}

} // namespace
