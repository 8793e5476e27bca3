#pragma once

#include "editors/QMDragSession.h"
#include "editors/QMEditorView.h"
#include "editors/QMResidueFontMetrics.h"
#include "editors/QMTextFinderClient.h"
#include "model/QMSequence.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"
#include "platform/Responder.h"
#include "platform/UndoManager.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRawFont>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QClipboard;
class QMEditLock;
class QMGlyphGenerator;

// Shows one sequence as lines of blocks of residues, the position of each line's last residue
// at the right edge, and edits it. Layout is arithmetic on a few metrics, never per-line
// state, so a whole chromosome lays out, draws and scrolls as fast as a short sequence.
//
// The selection lies between gaps: gap i stands before residue i. The view changes residues
// only through the sequence's own operations and hands every will-change notification of the
// sequence to the undo recorder of its window's undo manager, so changes made elsewhere
// (inspectors, analyses, other windows) are undoable in the view's window; editing
// operations only name the undo action.
class QMSequenceView : public QMEditorView, public QMTextFinderClient
{
    Q_OBJECT

public:
    static constexpr quint32 NoMark = std::numeric_limits<quint32>::max();

    explicit QMSequenceView(QWidget *parent = nullptr);

    bool isFlipped() const override { return true; }

    // The shown sequence; replacing it is undoable and puts the caret at 0.
    const QMSequencePtr &sequence() const { return m_sequence; }
    void setSequence(const QMSequencePtr &sequence);
    bool allowEditSequence() { return allowEdit(); }

    // Settings.
    double lineSpacingMultiplier() const { return m_lineSpacingMultiplier; }
    void setLineSpacingMultiplier(double multiplier);
    double columnSpacingMultiplier() const { return m_columnSpacingMultiplier; }
    void setColumnSpacingMultiplier(double multiplier);
    double characterSpacingMultiplier() const { return m_characterSpacingMultiplier; }
    void setCharacterSpacingMultiplier(double multiplier);
    bool autoWrap() const { return m_autoWrap; }
    void setAutoWrap(bool autoWrap);
    quint32 maxColumns() const { return m_autoWrapMaxColumns; }
    void setMaxColumns(quint32 columns);
    quint32 minColumns() const { return m_autoWrapMinColumns; }
    void setMinColumns(quint32 columns);
    // The fixed number of blocks per line without auto-wrap.
    quint32 columns() const { return m_manualWrapColumns; }
    void setColumns(quint32 columns);
    quint32 charactersPerColumn() const { return m_charactersPerColumn; }
    // 0 is taken as 1.
    void setCharactersPerColumn(quint32 characters);
    bool isUppercase() const { return m_uppercase; }
    void setUppercase(bool uppercase);
    bool isAntialiasing() const { return m_useAntialiasing; }
    void setAntialiasing(bool antialiasing);
    bool autoSize() const { return m_autoSize; }
    // The font-metrics source; the default measures the fonts.
    void setFontMeasure(QMResidueFontMeasure measure);

    // Metrics and wrap now in force.
    double fontWidth() const { return m_fontWidth; }
    double fontHeight() const { return m_fontHeight; }
    double characterWidth() const { return m_characterWidth; }
    double lineHeight() const { return m_lineHeight; }
    double lineVerticalWhitespace() const { return m_lineVerticalWhitespace; }
    double columnWidth() const { return m_columnWidth; }
    double columnSpacing() const { return m_columnSpacing; }
    double columnTotalWidth() const { return m_columnTotalWidth; }
    double leftMargin() const { return m_leftMargin; }
    double topMargin() const { return m_topMargin; }
    double rightMargin() const { return m_rightMargin; }
    double bottomMargin() const { return m_bottomMargin; }
    // Blocks per line now in force; never 0.
    quint32 wrappedColumns() const { return m_columns; }
    quint32 lines() const { return m_lines; }
    quint32 charactersPerLine() const { return m_charactersPerLine; }
    bool isGlobalFirstResponder() const { return m_isGlobalFirstResponder; }

    void updateFontMetrics();
    void updateFontMetricsForPrinting();

    // Geometry, in the view's coordinates.
    QPointF positionOfCharacterAtIndex(quint32 index) const;
    QRectF rectOfCharacterAtIndex(quint32 index) const;
    void getIndexOfCharacterAtPosition(const QPointF &point, quint32 &index, bool &after) const;
    quint32 indexOfCharacterAtPosition(const QPointF &point) const;
    quint32 indexOfGapCloseToPosition(const QPointF &point) const;
    // The number shown at a line's end: the 1-based position of its last residue.
    quint64 positionNumberForLine(quint32 line) const;

    // Layout and sizing.
    void contentSizeChanged() { contentSizeChangedDisplay(true); }
    void contentSizeChangedDisplay(bool display);
    void rewrap();
    void resizeAndRewrap();
    void resizeAndRewrapForPrinting();
    void resizeWithOldSuperviewSize(const QSizeF &oldSize) override;
    void configureScrollView();
    void autoShowHorizontalScroller();

    // Redisplay.
    void setNeedsDisplayInRange(QMRange range);
    void displayRange(QMRange range);
    void setNeedsDisplayFromIndex(quint32 index);
    void displayFromIndex(quint32 index);

    // Printing.
    QSizeF printSize() const override { return frameSize(); }
    QSizeF pageSize() const { return pageSizeBeforeScaling(); }
    // Lays the view out for the print operation's page first.
    std::optional<std::pair<int, int>> knowsPageRange() override;
    QRectF rectForPage(int page) override;
    QPointF locationOfPrintRect(const QRectF &rect) override;
    // Leaves the print layout too.
    void endDocument() override;
    // Lines per page of the print layout; never 0.
    quint32 linesPerPage() const;

    // Selection.
    QMRange selectedRange() const;
    void setSelectedRange(QMRange range);
    quint32 insertionPoint() const { return m_selectionStartGap; }
    void setInsertionPoint(quint32 gap);
    bool hasSelection() const { return m_selectionStartGap != m_selectionEndGap; }
    Q_INVOKABLE void selectFromGap(quint32 fromGap, quint32 toGap);
    void expandSelectionToGap(quint32 gap);
    bool selectionWordMode() const { return m_selectionWordMode; }
    bool selectionLineMode() const { return m_selectionLineMode; }
    bool keyboardSelecting() const { return m_keyboardSelecting; }
    quint32 mark() const { return m_mark; }
    QString killBuffer() const { return m_killBuffer; }

    // Scrolling.
    void scrollRangeToCenter(QMRange range);
    void autoScrollToRange(QMRange range);
    void autoScrollToSelection();
    void autoScrollToSelectionEnd();
    void autoScrollToSelectionStart();
    void scrollRangeToVisible(QMRange range);

    // Input. The mouse handling as the events drive it, for a point in the view.
    void mouseDown(const QPointF &point, Qt::KeyboardModifiers modifiers, int clickCount) override;
    void mouseDragged(const QPointF &point) override;
    void mouseUp() override;
    bool isDragging() const { return m_drag->isActive(); }
    // The drag's periodic step: the selection follows the last drag point.
    void dragTick();
    // The action a key event is bound to; null for none.
    static QString actionForKeyEvent(const QKeyEvent *event);

    // Actions (also reachable by name through the responder).
    void selectWord();
    void selectLine();
    void selectAll();
    void unselectAll();
    void setMark();
    void swapWithMark();
    void selectToMark();
    void moveBackward();
    void moveForward();
    void moveUp();
    void moveDown();
    void moveWordBackward();
    void moveWordForward();
    void moveBackwardAndModifySelection();
    void moveForwardAndModifySelection();
    void moveUpAndModifySelection();
    void moveDownAndModifySelection();
    void moveWordBackwardAndModifySelection();
    void moveWordForwardAndModifySelection();
    void moveToBeginningOfDocument();
    void moveToEndOfDocument();
    void centerSelectionInVisibleArea();
    void insertText(const QString &text);
    void insertText(const QString &text, const QString &undoActionName, bool failOnInvalid);
    // Upper or lower case like the sequence, without white space; with failOnInvalid none
    // when a character is not a valid residue, else without such characters.
    std::optional<QString> validateText(const QString &text, bool failOnInvalid) const;
    void paste();
    void yank();
    void cut();
    void copy();
    void deleteForward();
    void deleteBackward();
    void deleteToMark();
    void writeRangeToPasteboard(QMRange range, QClipboard *pasteboard) const;
    bool validateMenuItem(QAction *item) override;

    // The find panel's client operations.
    QString selectedString() const override;
    bool selectNextOccurrenceOfString(const QString &string, bool forward, bool wrap) override;
    bool replaceSelectionWithString(const QString &string) override;
    qint64 replaceAllOccurrencesOfString(const QString &string, const QString &withString,
                                         bool selectionOnly) override;

signals:
    // Observed keys "sequence", "selectedRange", "insertionPoint" and "hasSelection"; a
    // selection change announces all three of its keys, which depend on one another.
    void sequenceChanged();
    void selectedRangeChanged();
    void insertionPointChanged();
    void hasSelectionChanged();

protected:
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void viewDidMoveToSuperview() override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Selection
    {
        quint32 start;
        quint32 end;
    };
    enum class Move
    {
        Backward,
        Forward,
        Up,
        Down,
        WordBackward,
        WordForward
    };

    void registerActions();
    void fontsMade() override;
    void fontSettingsChanged() override;
    void applyMetrics(const QMResidueFontMetrics &metrics);
    void wrapToWidth(double width);
    void computeLines();
    void setWrappedColumns(quint64 columns);
    void handleFirstResponderStatus(bool isFirstResponder);

    quint32 sequenceLength() const { return m_sequence ? m_sequence->length() : 0; }
    quint32 clampedGap(quint64 gap) const;
    void clampSelectionToSequence();
    Selection currentSelection() const { return {m_selectionStartGap, m_selectionEndGap}; }
    void restoreSelection(Selection selection) { selectFromGap(selection.start, selection.end); }
    void storeSelection(quint32 start, quint32 end);
    void selectionChangedFromStartGap(quint32 oldStart, quint32 oldEnd);
    void selectUnits(quint32 unit);
    void modifySelection(Move move);
    void setCaret(quint32 gap);
    // The selection follows a dragged point.
    void dragTo(const QPointF &point);
    void finishEdit(const QString &undoActionName);
    void removeRange(QMRange range);
    void replaceRangeWithBytes(QMRange range, const QByteArray &bytes);

    void sequenceWillChange(const platform::Notification &notification);
    void sequenceDidChange(const platform::Notification &notification);

    void drawSelection(QPainter &painter, const QRectF &rect);
    void drawCaret(QPainter &painter);
    void drawResidues(QPainter &painter, const QRectF &rect, quint32 firstLine, quint32 lastLine);
    void drawPositionNumbers(QPainter &painter, const QRectF &rect, quint32 firstLine,
                             quint32 lastLine);

    QMSequencePtr m_sequence;
    bool m_useAntialiasing = true;
    bool m_uppercase = true;
    bool m_autoSize = false;
    bool m_autoWrap = true;
    quint32 m_autoWrapMinColumns = 1;
    quint32 m_autoWrapMaxColumns = std::numeric_limits<quint32>::max();
    quint32 m_manualWrapColumns = 6;
    quint32 m_charactersPerColumn = 10;
    double m_lineSpacingMultiplier = 1.0;
    double m_columnSpacingMultiplier = 1.0;
    double m_characterSpacingMultiplier = 1.0;
    double m_fontWidth = 0;
    double m_fontHeight = 0;
    double m_characterWidth = 0;
    double m_lineHeight = 0;
    double m_lineVerticalWhitespace = 0;
    double m_columnWidth = 0;
    double m_columnSpacing = 0;
    double m_columnTotalWidth = 0;
    double m_leftMargin = 0;
    double m_topMargin = 0;
    double m_rightMargin = 0;
    double m_bottomMargin = 0;
    quint32 m_columns = 1;
    quint32 m_lines = 0;
    quint32 m_charactersPerLine = 10;
    quint32 m_selectionStartGap = 0;
    quint32 m_selectionEndGap = 0;
    bool m_selectionWordMode = false;
    bool m_selectionLineMode = false;
    bool m_keyboardSelecting = false;
    bool m_keyboardSelectingForward = false;
    QString m_killBuffer;
    quint32 m_mark = NoMark;
    bool m_isGlobalFirstResponder = false;

    // Number metrics, the fonts as drawn and their glyph caches.
    double m_littleCapHeight = 0;
    double m_digitAdvance = 0;
    std::shared_ptr<QMGlyphGenerator> m_glyphs;
    std::shared_ptr<QMGlyphGenerator> m_littleGlyphs;
    QMResidueFontMeasure m_measure;
    // Reused by every drawing pass.
    std::vector<quint32> m_glyphBuffer;
    std::vector<QPointF> m_positionBuffer;

    platform::ObserverToken m_willChangeObservation;
    platform::ObserverToken m_didChangeObservation;

    // The drag in progress: the selection when it began and its anchor.
    QMDragSession *m_drag;
    Selection m_dragStart{0, 0};
    bool m_dragAnchoredAtStart = true;
};
