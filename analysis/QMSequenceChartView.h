#pragma once

#include "analysis/QMSequenceRangeChartView.h"
#include "platform/QMRange.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include <memory>

class QMSequenceChartView;
class QMGlyphGenerator;

// The restriction sites a sequence strip boxes: records with "start" and "end" (1-based, in
// either order) and, for special sites, the cut positions "fivePrime", "threePrime",
// "fivePrimeRev" and "threePrimeRev".
class QMSequenceChartDataSource : public QMChartDataSource
{
public:
    virtual quint32 numberOfRestrictionSitesForSequenceChart(QMSequenceChartView *chart) = 0;
    virtual QVariantMap sequenceChartRestrictionSiteAtIndex(QMSequenceChartView *chart,
                                                            quint32 index) = 0;
    // Special sites are drawn in red with their cut marks; none without an answer.
    virtual bool sequenceChartIsSpecialSiteAtIndex(QMSequenceChartView *chart, quint32 index)
    {
        Q_UNUSED(chart)
        Q_UNUSED(index)
        return false;
    }
};

class QMSequenceChartDelegate : public QMChartDelegate
{
public:
    // A click on a residue of the strip, 0-based.
    virtual void sequenceChartMouseDownAtSequencePosition(QMSequenceChartView *chart,
                                                          quint32 position)
    {
        Q_UNUSED(chart)
        Q_UNUSED(position)
    }
};

// A horizontally scrolling strip of a nucleotide sequence: the given strand above its
// complement, one residue every x scale (7 points), with a translucent box over every
// restriction site of the data source. The view is not flipped: y grows upwards, and the
// drawing uses fixed heights (letters at 10 and 30, boxes from 7 to 41).
class QMSequenceChartView : public QMSequenceRangeChartView
{
    Q_OBJECT

public:
    explicit QMSequenceChartView(QWidget *parent = nullptr);

    // Inside a scroll view: as wide as its residues, keeping its height.
    void awakeFromNib() override;

    QMSequenceChartDataSource *sequenceDataSource() const;
    QMSequenceChartDelegate *sequenceDelegate() const;

    double yMin() const override { return 0; }
    double yMax() const override { return 100; }

    QRectF plotRectForSequenceRange(QMRange range) const;
    bool isRangeVisible(QMRange range) const;
    // Scrolls just enough when the range is partly visible, else centres it.
    void audoScrollToRange(QMRange range);
    void scrollRangeToVisible(QMRange range);
    void scrollRangeToCenter(QMRange range);

    // The other strand's letter: the IUPAC nucleotide complement, a blank for anything else.
    static char complementOfResidue(char residue);
    // The span of residues under the view's rectangle, inclusive; none when empty.
    std::optional<QMRange> residuesUnderRect(const QRectF &rect) const;
    // The residue whose column holds the view x; none outside the shown residues.
    std::optional<quint32> residueAtViewX(double x) const;
    // The box over the site's residues, in view coordinates.
    QRectF boxOfSite(const QVariantMap &site) const;

protected:
    void drawBorders(QPainter &painter) override { Q_UNUSED(painter) }
    void drawReference(QPainter &painter) override;
    void drawChart(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void drawCutMarks(QPainter &painter, const QVariantMap &site) const;
    void drawLetters(QPainter &painter, const QByteArray &letters, double x, double baseline);

    std::shared_ptr<QMGlyphGenerator> m_glyphs;
    QList<quint32> m_glyphBuffer;
    QList<QPointF> m_positionBuffer;
};
