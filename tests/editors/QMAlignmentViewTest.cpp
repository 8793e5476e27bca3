/*
 * Checks how an alignment view lays out its line groups and which parts of the viewport it
 * repaints. The fixture's show() fills the view with one member per residue string, and the tests
 * then change members or settings and read the layout back. Layout runs late: it is brought up to
 * date when asked for through the non-const view, or when the event loop runs, so the place of
 * processEvents() matters. The repaint tests attach the spy after showing, act, run the events and
 * compare regions.
 */
#include "AlignmentViewFixture.h"

#include <QMouseEvent>
#include <QPaintEvent>

namespace {

// Collects what the viewport is asked to paint.
class PaintSpy : public QObject
{
public:
    // Recording starts here, so a spy made after show() and processEvents() misses the paints that
    // came before. Qt drops the filter when the spy is destroyed.
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // False passes the event on, so the viewport still paints as usual while being watched.
        return false;
    }
};

using QMAlignmentViewTest = AlignmentViewTest;

TEST_F(QMAlignmentViewTest, LaysOutTheArrayInLineGroups)
{
    show({QByteArray(120, 'A'), QByteArray(100, 'C'), QByteArray(120, 'G')});
    const QMAlignmentLayout &layout = view->layout();
    EXPECT_EQ(layout.charactersPerLine(), 50u);
    // The longest member has 120 residues: 50 + 50 + 20 makes three groups.
    EXPECT_EQ(layout.lineGroups(), 3u);
    EXPECT_DOUBLE_EQ(layout.nameDisplayWidth(), 64);
    EXPECT_DOUBLE_EQ(layout.residueLeft(), AlignmentResidueLeft);
    // The view sizes itself to its content, and at least to the viewport.
    const QSizeF viewport = view->viewport()->size();
    EXPECT_EQ(view->frameSize(), layout.contentSize().expandedTo(viewport));

    view->setAutoWrap(true);
    // 6 + 64 + 10 around the cells.
    EXPECT_EQ(layout.charactersPerLine(), quint32((viewport.width() - 80) / 16));
    view->setDrawConsensus(true);
    EXPECT_DOUBLE_EQ(layout.consensusDisplayHeight(), 12);
}

TEST_F(QMAlignmentViewTest, HorizontalScrollerWhenTheGroupsAreWiderThanTheView)
{
    show({QByteArray(500, 'A'), QByteArray(500, 'C')});
    view->setAutoWrap(true);
    EXPECT_FALSE(view->hasHorizontalScroller());
    // 400 wide holds 20 cells; at least 50 are wanted.
    window.resize(400, 300);
    view->resize(400, 300);
    QApplication::processEvents();
    view->setMinCharactersPerLine(50);
    EXPECT_EQ(view->layout().charactersPerLine(), 50u);
    EXPECT_TRUE(view->hasHorizontalScroller());
    // With the minimum gone, the line falls back to the 20 cells that fit.
    view->setMinCharactersPerLine(1);
    EXPECT_FALSE(view->hasHorizontalScroller());
    // An unwrapped line does not adapt to the width, so the scroller returns.
    view->setAutoWrap(false);
    EXPECT_TRUE(view->hasHorizontalScroller());
}

TEST_F(QMAlignmentViewTest, FollowsMembersAndMeasuresOnlyChangedNames)
{
    show({QByteArray(120, 'A'), QByteArray(100, 'C'), QByteArray(120, 'G')});
    EXPECT_EQ(namesMeasured, 3);

    // Replacing one residue keeps the length at 100; the insertion then makes it 200, which is
    // four groups of 50.
    array->objectAtIndex(1)->replaceCharactersInRange({10, 1}, QByteArray("T"));
    array->objectAtIndex(1)->insertData(QByteArray(100, 'T'), 50);
    // Laid out once for both changes, when asked for.
    EXPECT_EQ(namesMeasured, 3);
    EXPECT_EQ(view->layout().longestLength(), 200u);
    EXPECT_EQ(view->layout().lineGroups(), 4u);

    // The name has 18 characters, hence the factor 18 in the expected width.
    array->objectAtIndex(2)->setName(QStringLiteral("a much longer name"));
    EXPECT_EQ(namesMeasured, 4);
    EXPECT_DOUBLE_EQ(view->layout().nameDisplayWidth(), 18 * AlignmentNameAdvance + 22.4);

    view->insertObjectInSequencesAtIndex(
        alignmentMember(QStringLiteral("new"), "ACGT", QMMoleculeType()), 1);
    EXPECT_EQ(array->objectAtIndex(1)->name(), QStringLiteral("new"));
    EXPECT_EQ(namesMeasured, 5);
    EXPECT_EQ(view->layout().numberOfSequences(), 4u);
    EXPECT_DOUBLE_EQ(view->layout().lineGroupHeight(), 80);
    // The insertion at 1 moved the long-named member from 2 to 3. Removing it narrows the name
    // column to 64 again from widths already measured, so the count stays at 5.
    view->removeObjectFromSequencesAtIndex(3);
    EXPECT_EQ(namesMeasured, 5);
    EXPECT_DOUBLE_EQ(view->layout().nameDisplayWidth(), 64);
    EXPECT_EQ(view->layout().numberOfSequences(), 3u);

    view->setSequences(nullptr);
    EXPECT_EQ(view->layout().numberOfSequences(), 0u);
    EXPECT_EQ(view->layout().lineGroups(), 0u);
}

TEST_F(QMAlignmentViewTest, MemberChangesAreLaidOutOnceAnEvent)
{
    show({QByteArray(120, 'A'), QByteArray(100, 'C')});
    // The const reference picks the layout() that leaves pending changes alone. Asking the
    // non-const view would lay out at once and hide the delay tested here.
    const QMAlignmentView &shown = *view;
    for (quint32 member = 0; member < 2; ++member)
        array->objectAtIndex(member)->insertData(QByteArray(30, 'T'), 0);
    view->insertObjectInSequencesAtIndex(alignmentMember(QStringLiteral("new"), "ACGT", {}), 2);
    // Nothing laid out yet: one layout follows when control returns to the event loop.
    EXPECT_EQ(shown.layout().longestLength(), 120u);
    EXPECT_EQ(shown.layout().numberOfSequences(), 2u);
    QApplication::processEvents();
    // The first member grew from 120 to 150, the second from 100 to 130.
    EXPECT_EQ(shown.layout().longestLength(), 150u);
    EXPECT_EQ(shown.layout().numberOfSequences(), 3u);
}

TEST_F(QMAlignmentViewTest, ResidueChangeRedrawsItsCellOnly)
{
    show({QByteArray(120, 'A'), QByteArray(120, 'C'), QByteArray(120, 'G')});
    PaintSpy spy(view->viewport());
    array->objectAtIndex(1)->replaceCharactersInRange({10, 2}, QByteArray("TT"));
    QApplication::processEvents();
    const QRectF cells = view->layout().rectOfCharacterAtIndex(10, 1).united(
        view->layout().rectOfCharacterAtIndex(11, 1));
    // The regions must be equal, so a repaint of a neighbouring cell or another row fails the test
    // too.
    EXPECT_EQ(spy.painted, QRegion(cells.toAlignedRect()));
}

TEST_F(QMAlignmentViewTest, LengthChangeRedrawsTheMemberFromTheChange)
{
    show({QByteArray(120, 'A'), QByteArray(100, 'C'), QByteArray(120, 'G')});
    PaintSpy spy(view->viewport());
    // Longest length and line groups stay as they were.
    array->objectAtIndex(1)->insertData("TTT", 60);
    const QMAlignmentLayout &layout = view->layout();
    QApplication::processEvents();
    EXPECT_TRUE(spy.painted.contains(layout.rectOfCharacterAtIndex(62, 1).toAlignedRect()));
    // Column 119 lies past the member's new end at 103: the row is redrawn to the end of the line
    // group, not just to its last residue.
    EXPECT_TRUE(spy.painted.contains(layout.rectOfCharacterAtIndex(119, 1).toAlignedRect()));
    EXPECT_FALSE(spy.painted.intersects(layout.rectOfCharacterAtIndex(59, 1).toAlignedRect()));
    EXPECT_FALSE(spy.painted.intersects(layout.rectOfCharacterAtIndex(62, 0).toAlignedRect()));
}

TEST_F(QMAlignmentViewTest, SelectionRedrawsTheOldAndTheNewBlock)
{
    show({QByteArray(120, 'A'), QByteArray(120, 'C'), QByteArray(120, 'G')});
    // The column end is exclusive and the row end inclusive: 2, 4, 0, 0 covers columns 2 and 3 of
    // row 0.
    view->setSelection(QMMakeAlignmentBlockSelection(2, 4, 0, 0));
    // The first selection has to be painted before the spy exists, or its region would be counted
    // as well.
    QApplication::processEvents();
    PaintSpy spy(view->viewport());
    view->setSelection(QMMakeAlignmentBlockSelection(60, 61, 2, 2));
    QApplication::processEvents();
    const QMAlignmentLayout &layout = view->layout();
    const QRect oldBlock = layout.rectOfCharacterAtIndex(2, 0)
                               .united(layout.rectOfCharacterAtIndex(3, 0))
                               .toAlignedRect();
    EXPECT_EQ(spy.painted,
              QRegion(oldBlock) + QRegion(layout.rectOfCharacterAtIndex(60, 2).toAlignedRect()));
}

TEST_F(QMAlignmentViewTest, PointerShapeFollowsTheAreas)
{
    show({QByteArray(120, 'A'), QByteArray(120, 'C'), QByteArray(120, 'G')});
    view->setSelection(QMMakeAlignmentBlockSelection(2, 4, 0, 1));
    const QMAlignmentLayout &layout = view->layout();
    // The event is sent straight to the viewport and handled before sendEvent() returns, so the
    // cursor can be read at once.
    const auto moveTo = [&](QPointF point) {
        QMouseEvent move(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        return view->viewport()->cursor().shape();
    };
    // Column 3 of row 1 is inside the selected block and column 10 outside it. An x of 30 falls in
    // the name column, which runs from 6 to 70, and a y of 1 is above the rows.
    EXPECT_EQ(moveTo(layout.rectOfCharacterAtIndex(3, 1).center()), Qt::OpenHandCursor);
    EXPECT_EQ(moveTo(layout.rectOfCharacterAtIndex(10, 1).center()), Qt::CrossCursor);
    EXPECT_EQ(moveTo({30, layout.rowsTop(0) + 5}), Qt::PointingHandCursor);
    EXPECT_EQ(moveTo({30, 1}), Qt::ArrowCursor);
}

} // namespace
