#pragma once

#include "editors/QMAlignmentLayout.h"
#include "editors/QMAlignmentSelection.h"
#include "editors/QMDragSession.h"
#include "platform/IndexSet.h"

#include <QPointF>

#include <optional>

class QMAlignmentView;

// The mouse in an alignment view: clicks select a block, a row, a word or names; a drag
// extends the block or the names from the click, or, started in the block, slides it over the
// gaps as one undo step. Each drag runs as a drag session whose periodic events do the work.
class QMAlignmentInput
{
public:
    explicit QMAlignmentInput(QMAlignmentView &view);
    QMAlignmentInput(const QMAlignmentInput &) = delete;
    QMAlignmentInput &operator=(const QMAlignmentInput &) = delete;

    void mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers, int clickCount);
    void mouseDragged(const QPointF &point);
    void mouseUp();
    bool isDragging() const { return m_drag->isActive(); }
    // The drag's periodic event.
    void dragTick() { m_drag->tick(); }

private:
    enum class DragKind
    {
        Select,
        Move,
        Names
    };

    void nameMouseDown(const QMAlignmentLayout::CharacterInfo &hit, Qt::KeyboardModifiers modifiers,
                       int clickCount);
    void residueMouseDown(const QMAlignmentLayout::CharacterInfo &hit,
                          Qt::KeyboardModifiers modifiers, int clickCount);
    void extendSelectionTo(quint32 gap, quint32 member);
    // The edge of [low, high] nearer to the point moves to it (the high one from the middle
    // on); towardHigh tells which moved. On an edge nothing moves.
    static void moveNearerEdge(quint32 &low, quint32 &high, quint32 to, bool &towardHigh);
    void beginSelectDrag();
    void beginMoveDrag(quint32 gap, quint32 member);
    void beginNameDrag(quint32 member);
    void selectDragTo(const QPointF &point);
    void moveDragTo(const QPointF &point);
    void nameDragTo(const QPointF &point);

    QMAlignmentView &m_view;
    // The drag in progress and what it started from.
    QMDragSession *m_drag;
    DragKind m_dragKind = DragKind::Select;
    QMAlignmentSelection m_dragStart;
    bool m_dragKeepWidth = false;
    bool m_dragRight = true;
    bool m_dragDown = true;
    // Moving: the gap nearest to the click, the distance moved, the lock's answer (asked
    // once a drag) and the click's insertion point for a click without a drag.
    quint32 m_moveAnchor = 0;
    qint64 m_moved = 0;
    std::optional<bool> m_moveAllowed;
    QMAlignmentSelection m_clickInsertionPoint;
    // Names: the member under the click and the name selection after the click.
    quint32 m_nameAnchor = 0;
    platform::IndexSet m_nameDragStart;
    // Where the pointer went down, for its shape after a move.
    QPointF m_pressPoint;
};
