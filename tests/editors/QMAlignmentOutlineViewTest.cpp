/*
 * Checks the overview picture of an alignment: the shading of columns by agreement, the bars for
 * stretches of residues, the reports of clicks and the recounting after edits. The fixture holds
 * one view and the array it shows. The tests find pixels from plot coordinates, where one unit is
 * a column across and a member upwards, and the first member lies on top. Because the view follows
 * the array, later edits to either the array or its members must show in the view's counts.
 */
#include "editors/QMAlignmentOutlineView.h"

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Parsed as raw text, so that the letters and gaps of the row become the sequence as they stand.
QMSequencePtr member(const QByteArray &residues)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->parseData(residues, QStringLiteral("raw"));
    return sequence;
}

// Keeps each report in order, so a test can check both what was clicked and that a click reported
// nothing.
class RecordingDelegate : public QMAlignmentOutlineViewDelegate
{
public:
    void alignmentOutlineViewMouseDownAtPositionInSequence(QMAlignmentOutlineView *,
                                                           quint32 position,
                                                           const QMSequencePtr &sequence) override
    {
        clicks.append({position, sequence});
    }
    QList<std::pair<quint32, QMSequencePtr>> clicks;
};

class QMAlignmentOutlineViewTest : public testing::Test
{
protected:
    // May be called again in one test and then replaces the array. At the default width ten
    // columns get 40 points each, 400 in all, which leaves 30 for the margins.
    void show(const QList<QByteArray> &rows, QSize size = {430, 170})
    {
        QList<QMSequencePtr> members;
        for (const QByteArray &row : rows)
            members.append(member(row));
        array = QMSequenceArray::arrayWithArray(members);
        view.resize(size);
        view.show();
        view.setSequences(array);
        view.setFrameSize(size);
    }
    QImage render()
    {
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        view.viewport()->render(&image);
        return image;
    }
    // The viewport pixel of a plot point (the view is not scrolled and draws y upwards).
    QPoint pixel(double x, double y) const
    {
        const QPointF point = view.viewPointForPlotPoint({x, y});
        return QPoint(int(point.x()), int(view.frameSize().height() - point.y()));
    }
    // The agreement the view keeps, against a count from scratch.
    void expectAgreementAsCounted()
    {
        // A length of QMNotFound asks for the counts up to the end of the longest member.
        const QList<quint32> counted = array->numSequencesEqualInRange({0, QMNotFound});
        ASSERT_EQ(view.xMax(), double(counted.size()));
        for (quint32 column = 0; column < quint32(counted.size()); ++column)
            ASSERT_EQ(view.agreementAtColumn(column), counted.at(column)) << column;
        // A fresh view with this member alone works its runs out anew, so runs kept from before an
        // edit would differ. A failing assertion ends only this helper and not the calling test.
        for (quint32 i = 0; i < array->count(); ++i) {
            QMAlignmentOutlineView reference;
            reference.setSequences(QMSequenceArray::arrayWithObject(array->objectAtIndex(i)));
            ASSERT_EQ(view.runsOfSequenceAtIndex(i), reference.runsOfSequenceAtIndex(0)) << i;
        }
    }

    QMSequenceArrayPtr array;
    QMAlignmentOutlineView view;
};

TEST_F(QMAlignmentOutlineViewTest, ShadesEachColumnByHowManyMembersAgree)
{
    // Ten columns at 40 points each: one stripe per column.
    show({"AAAAAAAAAA", "AAAAACCCCC", "CCCCCGGGGG"});
    // Column 0 holds A, A and C, so two agree; column 7 holds A, C and G, so the largest agreeing
    // group is one.
    EXPECT_EQ(view.agreementAtColumn(0), 2u);
    EXPECT_EQ(view.agreementAtColumn(7), 1u);
    EXPECT_EQ(view.agreementAtColumn(10), 0u) << "beyond the longest member";
    const QImage image = render();
    // Between the rows, where no bar lies.
    const QColor twoThirds = image.pixelColor(pixel(1.3, 2));
    // Blue is the share of agreeing members, and green and red are 0.6 and 0.5 of that.
    EXPECT_NEAR(twoThirds.blueF(), 2.0 / 3, 0.01);
    EXPECT_NEAR(twoThirds.greenF(), 0.6 * 2 / 3, 0.01);
    EXPECT_NEAR(twoThirds.redF(), 0.5 * 2 / 3, 0.01);
    EXPECT_NEAR(image.pixelColor(pixel(7.5, 2)).blueF(), 1.0 / 3, 0.01);
}

TEST_F(QMAlignmentOutlineViewTest, ZoomedOutStripesAverageTheColumnsTheyCover)
{
    // 400 columns over 400 points: two columns a point, one agreeing fully, one not at all.
    QByteArray first, second;
    // Even columns pair C with A, an agreement of 1/2, and odd columns pair A with A, an agreement
    // of 1, so the mean is 0.75.
    for (int i = 0; i < 400; ++i) {
        first.append(i % 2 ? 'A' : 'C');
        second.append('A');
    }
    show({first, second}, {230, 120});
    // Makes sure that a column is narrower than a point, without which nothing would be averaged.
    ASSERT_LT(view.xScale(), 1);
    const QColor half = render().pixelColor(pixel(200, 1.0));
    EXPECT_NEAR(half.blueF(), 0.75, 0.05) << "the mean of 1 and 1/2";
}

TEST_F(QMAlignmentOutlineViewTest, BarsBreakAtGapsAndOneMemberDrawsOnBlack)
{
    show({"AAAA--AAAA", "----------"});
    // A run is a start and a length: the gaps at columns 4 and 5 split the row into 0 to 3 and 6
    // to 9.
    EXPECT_EQ(view.runsOfSequenceAtIndex(0), (QList<QMRange>{{0, 4}, {6, 4}}));
    EXPECT_TRUE(view.runsOfSequenceAtIndex(1).isEmpty());
    QImage image = render();
    // Member 0 lies on the top row, its bar on the row's centre line.
    EXPECT_EQ(image.pixelColor(pixel(2, 1.5)), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(pixel(5, 1.5)), QColor(Qt::white)) << "the gap";
    EXPECT_NE(image.pixelColor(pixel(5, 0.5)), QColor(Qt::white)) << "a member of gaps only";
    // The ends of a bar carry ticks reaching above and below it; the bar itself is thinner.
    const QPoint end = pixel(6, 1.5);
    const double inset = 1.5 * view.lineThickness();
    // One pixel above the centre line, the tick near the bar's end is white, while further along
    // the thinner bar no longer reaches that high.
    EXPECT_EQ(image.pixelColor(QPoint(int(end.x() + inset), end.y() - 1)), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(QPoint(int(end.x() + 3 * inset), end.y() - 1)), QColor(Qt::white));

    show({"AC-GT"});
    image = render();
    EXPECT_EQ(image.pixelColor(pixel(0.8, 0.8)), QColor(Qt::black)) << "no shading for one";
    // The single row spans 0 to 1, so its bar lies at 0.5 and 0.8 falls beside it.
    EXPECT_EQ(image.pixelColor(pixel(0.8, 0.5)), QColor(Qt::white));
}

// The position is rounded to the nearest column boundary: 3.2 reports 3, but 8.6 reports 9. With
// three members, a height of 2.5 is the top row, member 0, and 0.5 the bottom row, member 2.
TEST_F(QMAlignmentOutlineViewTest, ClicksReportTheColumnAndTheMemberOfTheRow)
{
    show({"AAAAAAAAAA", "CCCCCCCCCC", "GGGGGGGGGG"});
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pixel(3.2, 2.5));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pixel(8.6, 0.5));
    // In the margin: nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(delegate.clicks.size(), 2);
    EXPECT_EQ(delegate.clicks[0].first, 3u);
    EXPECT_EQ(delegate.clicks[0].second, array->objectAtIndex(0));
    EXPECT_EQ(delegate.clicks[1].first, 9u);
    EXPECT_EQ(delegate.clicks[1].second, array->objectAtIndex(2));
    // Left of the plot there is no member to report, while the position is held at 0.
    EXPECT_EQ(view.sequenceAtPoint(view.viewPointForPlotPoint({-0.8, 1})), nullptr);
    EXPECT_EQ(view.sequencePositionAtPlotPoint(view.viewPointForPlotPoint({-0.8, 1})), 0u);
    // The delegate is local and the view belongs to the fixture and outlives it, so the pointer is
    // taken back first.
    view.setDelegate(nullptr);
}

// No members and members without residues are different cases, but both give a width of 0, a black
// picture and clicks without a report. Taking the array away altogether must work too.
TEST_F(QMAlignmentOutlineViewTest, EmptyAlignmentsDrawNothingAndReportNothing)
{
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    for (const QList<QByteArray> &rows : {QList<QByteArray>{}, QList<QByteArray>{"", ""}}) {
        show(rows);
        EXPECT_EQ(view.xMax(), 0.0);
        const QImage image = render();
        EXPECT_EQ(image.pixelColor(view.viewport()->rect().center()), QColor(Qt::black));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewport()->rect().center());
    }
    EXPECT_TRUE(delegate.clicks.isEmpty());
    view.setDelegate(nullptr);
    view.setSequences(nullptr);
    EXPECT_EQ(view.yMax(), 0.0);
}

TEST_F(QMAlignmentOutlineViewTest, ChangesRecountOnlyTheColumnsTheyTouch)
{
    show({"ACGTACGTAC", "ACGTACGTAC", "ACG--CGTAC"});
    // Laying out first brings the counts up to date, so that the stale columns below come from the
    // edit alone.
    view.layOut();
    const QMSequencePtr third = array->objectAtIndex(2);
    // A residue replaced in place: its column alone.
    third->replaceCharactersInRange({1, 1}, QByteArray("T"));
    EXPECT_EQ(view.staleColumns(), platform::IndexSet(QMRange{1, 1}));
    expectAgreementAsCounted();
    // A gap inserted shifts the rest of that member: the columns from there on.
    third->insertData("-", 6);
    // The member grows from 10 to 11 columns, so 6 to 10 are stale. Column 1 is no longer among
    // them, because the check before has read the counts anew.
    EXPECT_EQ(view.staleColumns(), platform::IndexSet(QMRange{6, 5}));
    expectAgreementAsCounted();
    third->removeCharactersInRange({0, 3});
    expectAgreementAsCounted();

    struct Change
    {
        const char *what;
        std::function<void()> make;
    };
    // Each change works on what the one before left, so their order matters. The inserted member
    // of 14 letters is longer than the rest and widens the plot. After the same sequence is added
    // a second time, editing it once must renew both of its rows. The last change swaps the whole
    // content while the array object stays the same.
    const QList<Change> changes = {
        {"insert", [&] { array->insertObject(member("TTTTTTTTTTTTTT"), 1); }},
        {"remove", [&] { array->removeObjectAtIndex(0); }},
        {"replace", [&] { array->replaceObjectAtIndex(0, member("GG")); }},
        {"twice", [&] { array->addObject(array->objectAtIndex(0)); }},
        {"edit twice", [&] { array->objectAtIndex(0)->insertData("CC", 1); }},
        {"whole", [&] { array->takeIvarsFrom(*QMSequenceArray::arrayWithObject(member("A"))); }},
    };
    for (const Change &change : changes) {
        // Names the change in a failure message, since the assertions themselves sit in the shared
        // helper.
        SCOPED_TRACE(change.what);
        change.make();
        expectAgreementAsCounted();
    }
}

} // namespace
