#pragma once

#include "app/QMView.h"
#include "editors/QMAlignmentChangeObserver.h"
#include "editors/QMAlignmentLayout.h"
#include "editors/QMAlignmentRenderer.h"
#include "editors/QMAlignmentSelection.h"
#include "editors/QMResidueFontMetrics.h"
#include "model/QMSequenceArray.h"
#include "platform/IndexSet.h"

#include <QFont>
#include <QRawFont>
#include <QRegion>

#include <functional>
#include <memory>
#include <vector>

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
class QMAlignmentView : public QMView
{
    Q_OBJECT

public:
    explicit QMAlignmentView(QWidget *parent = nullptr);
    ~QMAlignmentView() override;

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
    const std::shared_ptr<QMEditLock> &lock() const { return m_lock; }
    void setLock(const std::shared_ptr<QMEditLock> &lock) { m_lock = lock; }

    // Settings.
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { setFont(font, true); }
    // With update, the metrics, wrap and scroll view follow, changed font or not.
    void setFont(const QFont &font, bool update);
    QFont littleFont() const { return m_littleFont; }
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

    // The geometry now in force.
    const QMAlignmentLayout &layout() const { return m_layout; }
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

    // Selection as drawn: the block and the members selected by name.
    QMAlignmentSelection selection() const { return m_selection; }
    void setSelection(const QMAlignmentSelection &selection);
    const platform::IndexSet &nameDisplaySelectedSequences() const
    {
        return m_nameDisplaySelectedSequences;
    }
    void setNameDisplaySelectedSequences(const platform::IndexSet &sequences);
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

protected:
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void viewDidMoveToSuperview() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void makeFonts();
    double unitsPerPoint() const;
    QMResidueFontMetrics measureFonts() const;
    void measureAllNames();
    double measureName(quint32 member) const;
    double widestName() const;
    void prepareWrap();
    void sequencesDidChange(const QMAlignmentChange &change);
    void memberDidChange(const QMAlignmentChange &change);
    void setFirstResponder(bool isFirstResponder);

    QMSequenceArrayPtr m_sequences;
    std::shared_ptr<QMEditLock> m_lock;
    QFont m_font;
    QFont m_littleFont;
    bool m_useAntialiasing = true;
    bool m_drawConsensus = false;
    bool m_autoSize = false;
    QMAlignmentLayout::WrapSettings m_wrap;
    QMAlignmentRenderer::Style m_style;
    QMAlignmentSelection m_selection;
    platform::IndexSet m_nameDisplaySelectedSequences;
    bool m_isGlobalFirstResponder = false;

    QMAlignmentLayout m_layout;
    QMAlignmentRenderer m_renderer;
    QMResidueFontMeasure m_measure;
    QMAlignmentNameMeasure m_nameMeasure;
    QRawFont m_rawFont;
    QRawFont m_littleRawFont;
    // Each member's name width, measured when the member or the font changes.
    std::vector<double> m_nameWidths;
    QMAlignmentChangeObserver m_changes;
    // The part of the viewport a paint event asks for, while it is drawn.
    QRegion m_paintRegion;
    bool m_printLayout = false;
    // The font the print layout scales from.
    QFont m_screenFont;
};
