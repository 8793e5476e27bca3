#pragma once

#include "editors/QMAlignmentChangeObserver.h"
#include "editors/QMAlignmentInput.h"
#include "editors/QMEditorView.h"
#include "editors/QMAlignmentLayout.h"
#include "editors/QMAlignmentRenderer.h"
#include "editors/QMAlignmentSelection.h"
#include "editors/QMResidueFontMetrics.h"
#include "editors/QMTextFinderClient.h"
#include "model/QMSequenceArray.h"
#include "platform/IndexSet.h"
#include "platform/Responder.h"
#include "platform/UndoManager.h"

#include <QFont>
#include <QPointer>
#include <QRawFont>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QClipboard;
class QMCaselessByteSearch;
class QMEditLock;

// The width of a member name set in the residue font, in drawing units.
using QMAlignmentNameMeasure = std::function<double(const QRawFont &font, const QString &name)>;

// Shows an array of sequences as a multiple alignment: line groups of the same columns for
// every member, one member a row, under a row of position numbers and over an optional
// consensus row, with the member names in a column on the left.
//
// The view keeps the settings and the fonts and follows the array; the geometry is its
// QMAlignmentLayout (layout()), the drawing its QMAlignmentRenderer. Nothing is kept per row or
// per cell, so a thousand members of ten thousand columns lay out and draw as fast as ten.
//
// The user selects a block of columns and members, or members by name, slides the block over
// the gaps around it and edits it (the edits themselves are QMAlignmentEditor's). Every
// will-change notification of the array goes to the undo recorder of the view's undo manager,
// whoever makes the change; the view only names the undo actions.
class QMAlignmentView : public QMEditorView, public QMTextFinderClient
{
    Q_OBJECT
    // The mouse selects and slides through the view's own operations.
    friend class QMAlignmentInput;

public:
    explicit QMAlignmentView(QWidget *parent = nullptr);

    bool isFlipped() const override { return true; }

    // The shown alignment.
    const QMSequenceArrayPtr &sequences() const { return m_sequences; }
    void setSequences(const QMSequenceArrayPtr &sequences);
    quint32 numberOfSequences() const { return m_sequences ? m_sequences->count() : 0; }
    // The key "sequences" edits the array itself.
    quint32 countOfSequences() const { return numberOfSequences(); }
    QMSequencePtr objectInSequencesAtIndex(quint32 index) const
    {
        return m_sequences->objectAtIndex(index);
    }
    void insertObjectInSequencesAtIndex(const QMSequencePtr &sequence, quint32 index)
    {
        m_sequences->insertObject(sequence, index);
    }
    void removeObjectFromSequencesAtIndex(quint32 index)
    {
        m_sequences->removeObjectAtIndex(index);
    }
    bool allowEditAlignment() { return allowEdit(); }

    // Settings.
    bool autoWrap() const { return m_wrap.autoWrap; }
    void setAutoWrap(bool autoWrap);
    quint32 maxCharactersPerLine() const { return m_wrap.maxCharacters; }
    void setMaxCharactersPerLine(quint32 characters);
    quint32 minCharactersPerLine() const { return m_wrap.minCharacters; }
    void setMinCharactersPerLine(quint32 characters);
    // The fixed columns per line group without auto-wrap; layout() has those in force.
    quint32 charactersPerLine() const { return m_wrap.manualCharacters; }
    void setCharactersPerLine(quint32 characters);
    bool drawBackgroundColors() const { return m_style.drawBackgroundColors; }
    void setDrawBackgroundColors(bool draw);
    bool drawHorizontalGridLines() const { return m_style.drawHorizontalGridLines; }
    void setDrawHorizontalGridLines(bool draw);
    bool drawVerticalGridLines() const { return m_style.drawVerticalGridLines; }
    void setDrawVerticalGridLines(bool draw);
    // The consensus row with three or more members, identity marks with two.
    bool drawConsensus() const { return m_drawConsensus; }
    void setDrawConsensus(bool draw);
    bool isUppercase() const { return m_style.uppercase; }
    void setUppercase(bool uppercase);
    bool isAntialiasing() const { return m_useAntialiasing; }
    void setAntialiasing(bool antialiasing);
    bool autoSize() const { return m_autoSize; }
    // The measuring of the fonts and of the names; the defaults measure the fonts.
    void setFontMeasure(QMResidueFontMeasure measure);
    void setNameMeasure(QMAlignmentNameMeasure measure);

    // The geometry now in force. Member changes are laid out once an event, when control
    // returns to the event loop, or first when the geometry is asked for here.
    const QMAlignmentLayout &layout()
    {
        layOutChangedMembers();
        return m_layout;
    }
    const QMAlignmentLayout &layout() const { return m_layout; }
    void layOutChangedMembers();
    QRectF nameDisplayRect() const { return m_layout.nameDisplayRect(bounds().height()); }

    // Layout.
    void updateFontMetrics();
    void updateFontMetricsForPrinting();
    void contentSizeChanged() { contentSizeChangedDisplay(true); }
    void contentSizeChangedDisplay(bool display);
    void rewrap();
    void resizeAndRewrap();
    void resizeAndRewrapForPrinting();
    void resizeWithOldSuperviewSize(const QSizeF &oldSize) override;
    void configureScrollView();
    void autoShowHorizontalScroller();

    // Redisplay of a block of columns and members.
    void setNeedsDisplayInRange(QMRange columns, QMRange sequences);
    void setNeedsDisplayFromIndex(quint32 index, QMRange sequences);
    void displayRange(QMRange columns, QMRange sequences);
    void displayFromIndex(quint32 index, QMRange sequences);

    // The block: gaps are limited to the longest length and members to the last one.
    QMAlignmentSelection selection() const { return m_selection; }
    // Stores the block as given and redraws what changed.
    void setSelection(const QMAlignmentSelection &selection);
    quint32 insertionPoint() const { return m_selection.startGap; }
    quint32 insertionPointSequence() const { return m_selection.firstSequence; }
    QMRange selectedRange() const { return QMAlignmentSelectionColumnRange(m_selection); }
    QMRange selectedSequences() const { return QMAlignmentSelectionSequenceRange(m_selection); }
    // At least one column and one member.
    bool hasSelection() const;
    quint32 numberOfSelectedSequences() const;
    void setInsertionPoint(quint32 gap, quint32 sequence);
    void setSelectedRange(QMRange columns, QMRange sequences);
    // From the anchor gap and member to the moving ones; nothing without members.
    void selectFromGap(quint32 fromGap, quint32 toGap, quint32 fromSequence, quint32 toSequence);
    void selectWord();
    void selectLine();
    void selectAll();
    void unselectAll();

    // The members selected in the name column.
    const platform::IndexSet &nameDisplaySelectedSequences() const
    {
        return m_nameDisplaySelectedSequences;
    }
    void setNameDisplaySelectedSequences(const platform::IndexSet &sequences);
    bool hasNameDisplaySelection() const { return !m_nameDisplaySelectedSequences.isEmpty(); }
    void nameDisplayUnselectAll();
    void nameDisplaySelectAll();
    // extend adds to (or takes from) the selection, range adds the members up to the nearer
    // selected one.
    void nameDisplaySelectSequence(quint32 sequence, bool extend, bool range);
    // The block's members, or none for an insertion point.
    void nameDisplayAutoSelect();

    // Input: the mouse as its events drive it, for a point in the view.
    void mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers, int clickCount) override;
    void mouseDragged(const QPointF &point) override;
    void mouseUp() override;
    bool isDragging() const { return m_input.isDragging(); }
    // The drag's periodic event.
    void dragTick() { m_input.dragTick(); }

    // Actions (also reachable by name through the responder).
    void moveBackward() { slideAction(false, false); }
    void moveForward() { slideAction(true, false); }
    void moveWordBackward() { slideAction(false, true); }
    void moveWordForward() { slideAction(true, true); }
    // The modify-selection actions change nothing: they beep and show the block's edge.
    void modifySelectionBackward();
    void modifySelectionForward();
    void moveToBeginningOfDocument();
    void moveToEndOfDocument();
    void centerSelectionInVisibleArea();

    // Scrolling, in a scroll view.
    void scrollRangeToCenter(QMRange columns, QMRange sequences);
    void autoScrollToRange(QMRange columns, QMRange sequences);
    void autoScrollToSelection();
    void autoScrollToSelectionStart();
    void autoScrollToSelectionEnd();
    void scrollRangeToVisible(QMRange columns, QMRange sequences);

    // Slides the block over the gaps next to it and selects the moved residues; the steps
    // moved, 0 when nothing moved (editing refused included).
    quint32 moveSelectionForward(bool forward, quint32 steps, bool indefinitely);
    quint32 moveCharactersInRange(QMRange columns, QMRange sequences, bool forward, quint32 steps,
                                  bool indefinitely, QMRange *resultingRange = nullptr,
                                  QMRange *movedSequencesRange = nullptr);

    // Edit commands; each named for undo.
    void deleteBackward();
    void deleteForward();
    void cut();
    void copy();
    void paste();
    void clearRange(QMRange columns, QMRange sequences);
    void deleteRange(QMRange columns, QMRange sequences);
    void writeRangeToPasteboard(QMRange columns, QMRange sequences, QClipboard *pasteboard) const;
    bool validateMenuItem(QAction *item) override;

    // The find panel's client: the first selected member's part of the block, and the next
    // occurrence member by member from the block on. Nothing is replaced in an alignment.
    QString selectedString() const override;
    bool selectNextOccurrenceOfString(const QString &string, bool forward, bool wrap) override;
    bool implementsReplacing() const override { return false; }
    bool replaceSelectionWithString(const QString &) override { return false; }
    qint64 replaceAllOccurrencesOfString(const QString &, const QString &, bool) override
    {
        return -1;
    }
    bool isGlobalFirstResponder() const { return m_isGlobalFirstResponder; }
    QColor selectionColor() const;
    // The pointer's shape over a point of the view: the first cursor rectangle of the visible
    // area that holds it, the arrow elsewhere.
    Qt::CursorShape cursorAtPoint(const QPointF &point) const;

    // Printing.
    QSizeF printSize() const override { return frameSize(); }
    QSizeF pageSize() const { return pageSizeBeforeScaling(); }
    // Lays the view out for the print operation's page first.
    std::optional<std::pair<int, int>> knowsPageRange() override;
    QRectF rectForPage(int page) override;
    QPointF locationOfPrintRect(const QRectF &rect) override;
    // Leaves the print layout too.
    void endDocument() override;

signals:
    // Observed keys: "sequences", "numberOfSequences", the block ("selectedRange" and the
    // keys that follow it) and the name selection.
    void sequencesChanged();
    void numberOfSequencesChanged();
    void selectionChanged();
    void nameDisplaySelectionChanged();
    // A double click on a name; alt when the option key was held.
    void selectedSequenceNamesDoubleClicked(bool alt);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void viewDidMoveToSuperview() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fontsMade() override;
    void fontSettingsChanged() override;
    QMResidueFontMetrics measureFonts() const;
    void measureAllNames();
    double measureName(quint32 member) const;
    double widestName() const;
    void prepareWrap();
    void registerActions();
    void sequencesWillChange(const QMAlignmentChange &change);
    void sequencesDidChange(const QMAlignmentChange &change);
    // Keeps both selections inside the members after members went.
    void clampSelections();
    void selectionChangedFrom(const QMAlignmentSelection &old);
    void storeSelection(const QMAlignmentSelection &selection);
    quint32 clampedGap(quint32 gap) const;
    quint32 clampedMember(quint32 member) const;
    void slideAction(bool forward, bool indefinitely);
    // The occurrence within [from, to) of the member's residues, nearest to from going
    // forward or to to going backward.
    bool selectOccurrence(const QMCaselessByteSearch &search, quint32 member, bool forward,
                          quint64 from, quint64 to);
    // Editing allowed and a block of a column and a member at least; beeps without one.
    bool prepareBlockEdit();
    // The edits of the block, once editing is allowed.
    void clearBlock();
    void deleteBlock();
    quint32 slideSelection(bool forward, quint32 steps, bool indefinitely);
    quint32 slideRange(QMRange columns, QMRange sequences, bool forward, quint32 steps,
                       bool indefinitely, QMRange *resultingRange, QMRange *movedSequencesRange);
    void memberDidChange(const QMAlignmentChange &change);
    void layOutLater(bool redisplayAll);
    void setFirstResponder(bool isFirstResponder);

    QMSequenceArrayPtr m_sequences;
    bool m_useAntialiasing = true;
    bool m_drawConsensus = false;
    bool m_autoSize = false;
    QMAlignmentLayout::WrapSettings m_wrap;
    QMAlignmentRenderer::Style m_style;
    QMAlignmentSelection m_selection;
    platform::IndexSet m_nameDisplaySelectedSequences;
    bool m_isGlobalFirstResponder = false;
    bool m_keyboardSelecting = false;

    QMAlignmentInput m_input{*this};

    QMAlignmentLayout m_layout;
    QMAlignmentRenderer m_renderer;
    QMResidueFontMeasure m_measure;
    QMAlignmentNameMeasure m_nameMeasure;
    // Each member's name width, measured when the member or the font changes.
    std::vector<double> m_nameWidths;
    QMAlignmentChangeObserver m_changes;
    // Member changes waiting for their layout, and what they redraw then.
    struct PendingRedisplay
    {
        quint32 member;
        QMRange columns;
        // From the columns' location to the end.
        bool toEnd;
    };
    bool m_layoutDirty = false;
    bool m_layOutScheduled = false;
    bool m_redisplayAll = false;
    std::vector<PendingRedisplay> m_pendingRedisplay;
    // The part of the viewport a paint event asks for, while it is drawn.
    QRegion m_paintRegion;
};
