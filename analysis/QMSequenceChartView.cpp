/*
 * Draws a nucleotide sequence as two rows of letters, the stored strand over its complement, with
 * boxes over the restriction sites and red cut marks on special ones. Drawing and hit testing
 * share the base view's conversions between view x and plot x, where residue n fills the plot span
 * from n to n + 1. Letters are read from the sequence and sites from the data source anew on each
 * draw, so neither is cached here. A left click runs the conversion backwards and hands the
 * 0-based residue to the delegate.
 */
#include "analysis/QMSequenceChartView.h"

#include "analysis/QMRestrictionSiteRecord.h"
#include "app/QMGlyphGenerator.h"

#include <QGlyphRun>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

// Fixed view heights of the strip: the two lines of letters and the boxes over both.
constexpr double GivenStrandBaseline = 30;
constexpr double OtherStrandBaseline = 10;
constexpr double BoxBottom = 7;
constexpr double BoxHeight = 34;

// An alpha of 0.3 lets what lies beneath show through, and overlapping boxes add up to a darker
// tone.
const QColor NormalFill = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f);
const QColor NormalOutline = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.6f);
const QColor SpecialFill = QColor::fromRgbF(0.8f, 0.2f, 0.3f, 0.3f);
const QColor SpecialOutline = QColor::fromRgbF(0.8f, 0.2f, 0.3f, 0.6f);

void drawBox(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &outline)
{
    painter.fillRect(box, fill);
    painter.setPen(QPen(outline, 1));
    // With a brush set, drawRect would lay a second fill over the translucent one.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
}

} // namespace

QMSequenceChartView::QMSequenceChartView(QWidget *parent) : QMSequenceRangeChartView(parent)
{
    setXScale(7);
    setMargins({10, 10, 0, 0});
    setMarginColor(backgroundColor());
    QFont font = chartFont();
    // The size also sets the length of the cut marks: see drawCutMarks.
    font.setPointSize(10);
    setChartFont(font);
}

void QMSequenceChartView::awakeFromNib()
{
    // The base class goes first, so the settings made below are the ones that stand.
    QMSequenceRangeChartView::awakeFromNib();
    if (isInScrollView())
        setAutoSizeSettings({3, 2});
    PrintSettings settings;
    settings.xPin = settings.yPin = 0;
    settings.xSource = settings.ySource = 2;
    settings.xMode = settings.yMode = 0;
    settings.keepRatio = false;
    setPrintSettings(settings);
}

QMSequenceChartDataSource *QMSequenceChartView::sequenceDataSource() const
{
    // Null when there is no data source or when it is of another chart's type, so callers must
    // test the result.
    return dynamic_cast<QMSequenceChartDataSource *>(dataSource());
}

QMSequenceChartDelegate *QMSequenceChartView::sequenceDelegate() const
{
    return dynamic_cast<QMSequenceChartDelegate *>(delegate());
}

QRectF QMSequenceChartView::plotRectForSequenceRange(QMRange range) const
{
    // Residue n begins at x = n, so the range {5, 3} covers x 5 to 8; y spans yMin to yMax.
    return QRectF(range.location, 0, range.length, 100);
}

bool QMSequenceChartView::isRangeVisible(QMRange range) const
{
    return isPlotRectVisible(plotRectForSequenceRange(range));
}

void QMSequenceChartView::audoScrollToRange(QMRange range)
{
    autoScrollToPlotRect(plotRectForSequenceRange(range));
}

void QMSequenceChartView::scrollRangeToVisible(QMRange range)
{
    scrollPlotRectToVisible(plotRectForSequenceRange(range));
}

void QMSequenceChartView::scrollRangeToCenter(QMRange range)
{
    scrollPlotRectToCenter(plotRectForSequenceRange(range));
}

char QMSequenceChartView::complementOfResidue(char residue)
{
    // Knows capitals only, so callers convert first. An ambiguity code maps to the code for the
    // complements of its set: R (A or G) gives Y (T or C). U gives A, but A gives T, so applying
    // it twice does not restore RNA.
    switch (residue) {
    case 'A':
        return 'T';
    case 'B':
        return 'V';
    case 'C':
        return 'G';
    case 'D':
        return 'H';
    case 'G':
        return 'C';
    case 'H':
        return 'D';
    case 'K':
        return 'M';
    case 'M':
        return 'K';
    case 'N':
        return 'N';
    case 'R':
        return 'Y';
    case 'S':
        return 'S';
    case 'T':
    case 'U':
        return 'A';
    case 'V':
        return 'B';
    case 'W':
        return 'W';
    case 'Y':
        return 'R';
    default:
        return ' ';
    }
}

std::optional<QMRange> QMSequenceChartView::residuesUnderRect(const QRectF &rect) const
{
    const QMRange range = displayRange();
    // Without a scale every view x maps to the range's start: nothing can be told apart.
    if (range.length == 0 || rect.width() <= 0 || xScale() == 0)
        return std::nullopt;
    // Rounds outwards so that residues cut by an edge are drawn whole. Plot edges 2.4 and 5.2 give
    // 2 and 6, hence the range {2, 5}, whose last residue may lie just past the right edge.
    const double left = std::floor(plotXForViewX(rect.left()));
    const double right = std::ceil(plotXForViewX(rect.right()));
    const double first = std::max(double(range.location), left);
    // Computed in double, since location plus length could wrap in 32 bits; the length is known to
    // be at least 1 here.
    const double last = std::min(right, double(range.location) + range.length - 1);
    // The negated test also returns none for a NaN right edge, where a plain last < first would be
    // false.
    if (!(last >= first))
        return std::nullopt;
    return QMRange{quint32(first), quint32(last - first + 1)};
}

std::optional<quint32> QMSequenceChartView::residueAtViewX(double x) const
{
    const QMRange range = displayRange();
    if (range.length == 0 || xScale() == 0)
        return std::nullopt;
    const double plotX = plotXForViewX(x);
    // The end is exclusive: with {0, 50} shown, 49.9 gives residue 49 and 50.0 gives none.
    // Negative values must be gone before the conversion to unsigned below.
    if (plotX < 0 || plotX < range.location || plotX >= double(range.location) + range.length)
        return std::nullopt;
    return quint32(plotX);
}

QRectF QMSequenceChartView::boxOfSite(const QVariantMap &site) const
{
    const QMRange residues = QMRestrictionSiteRecord::residuesOfSite(site);
    const double left = viewXForPlotX(residues.location);
    // The right edge is that of the last residue: {4, 6} runs from plot x 4 to 10, which is 42
    // points at 7 points each.
    const double right = viewXForPlotX(double(residues.location) + residues.length);
    return QRectF(left, BoxBottom, right - left, BoxHeight);
}

void QMSequenceChartView::drawLetters(QPainter &painter, const QByteArray &letters, double x,
                                      double baseline)
{
    const qsizetype count = letters.size();
    // The buffers are members so that both strands and later draws can reuse their storage.
    m_glyphBuffer.resize(count);
    m_positionBuffer.resize(count);
    const double advance = xScale();
    int glyphs = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 glyph = m_glyphs->glyphForCharacter(letters.at(i));
        if (glyph == QMGlyphGenerator::NoGlyph)
            continue;
        // Glyphs are packed but positions follow the letter's index, so a letter without a glyph
        // leaves a gap. If the middle one of three has none, the others stand at 0 and 14 with an
        // advance of 7.
        m_glyphBuffer[glyphs] = glyph;
        m_positionBuffer[glyphs] = QPointF(double(i) * advance, 0);
        ++glyphs;
    }
    if (glyphs == 0)
        return;
    QGlyphRun run;
    run.setRawFont(m_glyphs->font());
    // setRawData does not copy: both buffers must stay unchanged until the run is drawn.
    run.setRawData(m_glyphBuffer.constData(), m_positionBuffer.constData(), glyphs);
    // The view's y runs upwards; the letters stand upright on their baseline.
    painter.save();
    // The move comes before the flip; the other way round, the baseline height would be negated
    // too.
    painter.translate(x, baseline);
    painter.scale(1, -1);
    painter.drawGlyphRun(QPointF(), run);
    painter.restore();
}

void QMSequenceChartView::drawReference(QPainter &painter)
{
    if (!sequence())
        return;
    // Only the residues under the area being redrawn are fetched, so the cost does not grow with
    // the sequence.
    const std::optional<QMRange> span = residuesUnderRect(currentDrawRect());
    if (!span)
        return;
    const QRawFont font = QRawFont::fromFont(drawingFont());
    // The generator is kept until the font changes. drawLetters uses it without a test, so this
    // must come before the calls below.
    if (!m_glyphs || m_glyphs->font() != font)
        m_glyphs = QMGlyphGenerator::glyphGeneratorWithFornt(font, QStringConverter::Latin1);
    // Lower-case letters would get a blank as their complement.
    QByteArray given = sequence()->dataWithCharactersInRange(*span).toUpper();
    QByteArray other(given.size(), ' ');
    // Complemented in place, not reversed, so that pairs stand in one column: GAATTC has CTTAAG
    // beneath it.
    for (qsizetype i = 0; i < given.size(); ++i)
        other[i] = complementOfResidue(given.at(i));
    painter.setPen(textColor());
    const double x = viewXForPlotX(span->location);
    drawLetters(painter, given, x, GivenStrandBaseline);
    drawLetters(painter, other, x, OtherStrandBaseline);
}

void QMSequenceChartView::drawCutMarks(QPainter &painter, const QVariantMap &site) const
{
    // With the 10 point font the marks are 14 high: 27 to 41 on the upper strand, ending level
    // with the box top, and 7 to 21 on the lower. Each starts 3 below its letters' baseline.
    const double height = chartFont().pointSizeF() + 4;
    const std::pair<const QString *, double> cuts[] = {
        {&QMRestrictionSiteFivePrimeKey, 27},
        {&QMRestrictionSiteFivePrimeRevKey, 27},
        {&QMRestrictionSiteThreePrimeKey, 7},
        {&QMRestrictionSiteThreePrimeRevKey, 7},
    };
    QPainterPath marks;
    for (const auto &[key, bottom] : cuts) {
        // A missing key reads as 0 and is skipped. Positions are 1-based, so cut 5 follows the
        // residue with index 4, whose right edge is plot x 5: the value serves as it is.
        const qint64 value = site.value(*key).toLongLong();
        if (value < 1)
            continue;
        // After the residue: at its right edge.
        const double x = viewXForPlotX(double(value));
        marks.moveTo(x, bottom);
        marks.lineTo(x, bottom + height);
    }
    painter.strokePath(marks, QPen(Qt::red, 2));
}

void QMSequenceChartView::drawChart(QPainter &painter)
{
    QMSequenceChartDataSource *source = sequenceDataSource();
    if (!source)
        return;
    const QRectF drawn = currentDrawRect();
    const quint32 count = source->numberOfRestrictionSitesForSequenceChart(this);
    // Special sites are put aside and drawn in a second pass, so that normal boxes never cover
    // them.
    QList<quint32> special;
    for (quint32 i = 0; i < count; ++i) {
        if (source->sequenceChartIsSpecialSiteAtIndex(this, i)) {
            special.append(i);
            continue;
        }
        const QRectF box = boxOfSite(source->sequenceChartRestrictionSiteAtIndex(this, i));
        // QRectF::intersects is false for a box of zero width, so a site without residues draws
        // none.
        if (box.intersects(drawn))
            drawBox(painter, box, NormalFill, NormalOutline);
    }
    for (const quint32 i : std::as_const(special)) {
        const QVariantMap site = source->sequenceChartRestrictionSiteAtIndex(this, i);
        const QRectF box = boxOfSite(site);
        if (box.intersects(drawn))
            drawBox(painter, box, SpecialFill, SpecialOutline);
        // Drawn even when the box is out of the redrawn area, because an enzyme may cut outside
        // its recognition site.
        drawCutMarks(painter, site);
    }
}

void QMSequenceChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMSequenceRangeChartView::mousePressEvent(event);
        return;
    }
    // A left click is consumed even when it hits no residue.
    event->accept();
    const std::optional<quint32> residue =
        residueAtViewX(viewPointFromViewport(event->position()).x());
    if (!residue || !sequence() || *residue >= sequence()->length())
        return;
    if (QMSequenceChartDelegate *delegate = sequenceDelegate())
        delegate->sequenceChartMouseDownAtSequencePosition(this, *residue);
}
