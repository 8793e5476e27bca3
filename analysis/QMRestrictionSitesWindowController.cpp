/*
 * Filters a list of restriction sites, groups the cuts by enzyme and serves both to a table and
 * two charts. Changes run one way: the full list, then filter() or filterSubset(), then
 * filteredListChanged(), which rebuilds the cuts per name and refreshes the views. The table model
 * reads the filtered list itself, so that list may change only inside a model reset. The table's
 * selection is the single record of what is chosen: a click in the strip selects a row, and the
 * selection signal carries the residues on to the connected sequence view. Edits rewrite the full
 * list and then take the same path.
 */
#include "analysis/QMRestrictionSitesWindowController.h"

#include "analysis/QMRestrictionSiteRecord.h"
#include "analysis/QMResultPrinting.h"
#include "model/QMSequenceChange.h"
#include "platform/InterfaceOwner.h"
#include "platform/Latin1.h"
#include "platform/PrintInfo.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// The table's columns: record key and title.
const std::pair<const QString *, const char *> columns[] = {
    {&QMRestrictionSiteStartKey, "Start"},         {&QMRestrictionSiteEndKey, "End"},
    {&QMRestrictionSiteEnzymeNameKey, "Enzyme"},   {&QMRestrictionSiteRestrictionSiteKey, "Site"},
    {&QMRestrictionSiteFivePrimeKey, "5'"},        {&QMRestrictionSiteThreePrimeKey, "3'"},
    {&QMRestrictionSiteFivePrimeRevKey, "5' rev"}, {&QMRestrictionSiteThreePrimeRevKey, "3' rev"},
};

// The filtered sites as rows; the list is the window's, so a reset follows every change.
class SiteTableModel : public QAbstractTableModel
{
public:
    // The model keeps a reference, not a copy. The list object must stay the same one for as long
    // as the model is read; its contents may be replaced between beginChange() and endChange().
    SiteTableModel(const QMTable &sites, QObject *parent)
        : QAbstractTableModel(parent), m_sites(sites)
    {
    }

    // A reset tells the view to forget its row count, indexes and selection, so no row number from
    // the former list is used on the new one.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : int(m_sites.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::size(columns));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= m_sites.size())
            return {};
        // A key the record lacks gives an invalid value, which the table shows as an empty cell.
        return m_sites.at(index.row()).value(*columns[index.column()].first);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Row headers and other roles keep Qt's defaults, so the rows are numbered from 1.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole ||
            section >= int(std::size(columns)))
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf8(columns[section].second);
    }

private:
    const QMTable &m_sites;
};

SiteTableModel *siteModel(QAbstractTableModel *model)
{
    // The header knows the model only by its Qt base class, because its own class is local here.
    // The cast holds as long as windowDidLoad() is the one place that sets m_model, and sets it to
    // a SiteTableModel.
    return static_cast<SiteTableModel *>(model);
}

// Below this the divider may not come to the top of the split view.
constexpr int MinimumChartPaneHeight = 58;

} // namespace

QMRestrictionSitesWindowController::QMRestrictionSitesWindowController()
{
    init();
    setAnalysisType(QStringLiteral("Restriction Sites"));
}

QMRestrictionSitesWindowController::~QMRestrictionSitesWindowController()
{
    // Charts that still exist at this point must not call back into a controller that is going
    // away. The casts give both views a common type for the loop; a view already destroyed reads
    // as null.
    for (QMChartView *chart : {static_cast<QMChartView *>(m_sequenceChartView.data()),
                               static_cast<QMChartView *>(m_restrictionSitesChartView.data())}) {
        if (chart) {
            chart->setDataSource(nullptr);
            chart->setDelegate(nullptr);
        }
    }
}

QString QMRestrictionSitesWindowController::defaultNibName() const
{
    return QStringLiteral("RestrictionSites");
}

QTableView *QMRestrictionSitesWindowController::tableView()
{
    // Called for its effect: loading the window is what fills the outlet, so the pointer must be
    // read after it. The other three accessors do the same.
    window();
    return m_tableView;
}

QLabel *QMRestrictionSitesWindowController::titleField()
{
    window();
    return m_titleField;
}

QMSequenceChartView *QMRestrictionSitesWindowController::sequenceChartView()
{
    window();
    return m_sequenceChartView;
}

QMRestrictionSitesChartView *QMRestrictionSitesWindowController::restrictionSitesChartView()
{
    window();
    return m_restrictionSitesChartView;
}

void QMRestrictionSitesWindowController::setRestrictionSites(const QMTable &sites)
{
    m_allRestrictionSites = sites;
    updateContents();
}

void QMRestrictionSitesWindowController::updateTitle()
{
    // Asking for window() would load it, so a title change before that is skipped here.
    if (!isWindowLoaded())
        return;
    window()->setWindowTitle(analysisType());
    if (!m_titleField)
        return;
    const QMSequencePtr &sequence = analysedSequence();
    // Both texts go into one arg() call, which replaces the markers in a single pass; a sequence
    // name that itself contains "%2" is therefore left as it is.
    m_titleField->setText(
        sequence
            ? QStringLiteral("Restriction sites from %1%2")
                  .arg(sequence->name(), m_modified ? QStringLiteral(" (modified)") : QString())
            : QString());
}

// Gives the charts the sequence and its analysed range, then filters anew. The filter runs even
// when no window is loaded, so the filtered list and the cuts per name are right without one.
void QMRestrictionSitesWindowController::updateContents()
{
    if (m_sequenceChartView) {
        m_sequenceChartView->setSequence(analysedSequence());
        m_sequenceChartView->setDisplayRange(analysedSequenceRange());
    }
    if (m_restrictionSitesChartView) {
        m_restrictionSitesChartView->setSequence(analysedSequence());
        m_restrictionSitesChartView->setDisplayRange(analysedSequenceRange());
    }
    filter();
}

// Filtering

QStringList QMRestrictionSitesWindowController::filterWords() const
{
    // Blanks that are doubled or trailing produce empty words: "Eco " gives "Eco" and an empty
    // one. The matching passes over the empty ones, so typing a blank changes nothing in the
    // result.
    return m_filterString.split(QLatin1Char(' '));
}

bool QMRestrictionSitesWindowController::siteMatchesFilterWords(const QVariantMap &site,
                                                                const QStringList &words) const
{
    return QMRestrictionSiteRecord::siteMatchesFilterWords(site, words, m_filterEnzymeName,
                                                           m_filterRestrictionSiteSequence);
}

void QMRestrictionSitesWindowController::filter()
{
    // The reset begins before the list is touched and is ended by filteredListChanged(), so each
    // path from here must reach that call. Before the window is loaded there is no model to tell.
    if (m_model)
        siteModel(m_model)->beginChange();
    if (m_filterString.isEmpty()) {
        m_filteredRestrictionSites = m_allRestrictionSites;
    } else {
        const QStringList words = filterWords();
        m_filteredRestrictionSites.clear();
        for (const QVariantMap &site : std::as_const(m_allRestrictionSites)) {
            if (siteMatchesFilterWords(site, words))
                m_filteredRestrictionSites.append(site);
        }
    }
    filteredListChanged();
}

// Removes from the filtered list what no longer matches, without looking at the full list. This is
// right only when the new filter cannot match a site that the former one rejected;
// setFilterString() checks that.
void QMRestrictionSitesWindowController::filterSubset()
{
    if (m_model)
        siteModel(m_model)->beginChange();
    const QStringList words = filterWords();
    m_filteredRestrictionSites.removeIf(
        [this, &words](const QVariantMap &site) { return !siteMatchesFilterWords(site, words); });
    filteredListChanged();
}

// Second half of a list change, to be called once the filtered list is final. The cuts per name
// are rebuilt first, since the enzyme chart reads its rows from them when it is refreshed.
void QMRestrictionSitesWindowController::filteredListChanged()
{
    updatePerNameIndexes();
    if (m_model)
        siteModel(m_model)->endChange();
    refreshCharts();
}

void QMRestrictionSitesWindowController::setFilterString(const QString &filterString)
{
    const QString old = m_filterString;
    m_filterString = filterString;
    if (filterString == old)
        return;
    // When text is added at the end, the former words are kept or grow longer, and new ones only
    // add conditions, so a rejected site stays rejected. From "Eco" to "EcoR" narrows the list;
    // from "EcoR" back to "Eco" must search the full list, as sites may return. An empty former
    // filter had kept all sites, so narrowing starts from the complete list.
    if (old.isEmpty() || filterString.startsWith(old))
        filterSubset();
    else
        filter();
}

void QMRestrictionSitesWindowController::setFilterEnzymeName(bool filter)
{
    if (filter == m_filterEnzymeName)
        return;
    m_filterEnzymeName = filter;
    // What the former setting kept says nothing of what the new one keeps.
    this->filter();
}

void QMRestrictionSitesWindowController::setFilterRestrictionSiteSequence(bool filter)
{
    if (filter == m_filterRestrictionSiteSequence)
        return;
    m_filterRestrictionSiteSequence = filter;
    this->filter();
}

// Gathers the cuts of the filtered sites into one index set per enzyme name, where a position cut
// twice counts once. A site without a cut index adds nothing, so an enzyme that has only such
// sites gets no row in the chart, though its sites stay in the table.
void QMRestrictionSitesWindowController::updatePerNameIndexes()
{
    m_filteredIndexesPerName.clear();
    for (const QVariantMap &site : std::as_const(m_filteredRestrictionSites)) {
        const QList<quint32> cuts = QMRestrictionSiteRecord::cutIndexesOfSite(site);
        if (cuts.isEmpty())
            continue;
        platform::IndexSet &indexes =
            m_filteredIndexesPerName[site.value(QMRestrictionSiteEnzymeNameKey).toString()];
        for (const quint32 cut : cuts)
            indexes.addIndex(cut);
    }
    // Row 0 is the chart's bottom row: the names read in order from the top.
    m_enzymeNames = m_filteredIndexesPerName.keys();
    // The map's keys come in ascending order, and the chart counts rows from the bottom: for A, B
    // and C the list becomes C, B, A, which puts A in the top row.
    std::reverse(m_enzymeNames.begin(), m_enzymeNames.end());
}

void QMRestrictionSitesWindowController::refreshCharts()
{
    if (m_sequenceChartView)
        m_sequenceChartView->setNeedsDisplay();
    if (m_restrictionSitesChartView)
        m_restrictionSitesChartView->updateView();
}

// Choosing sites

QMTable QMRestrictionSitesWindowController::selectedRecords() const
{
    QMTable records;
    if (!m_tableView || !m_tableView->selectionModel())
        return records;
    QList<int> rows;
    for (const QModelIndex &index : m_tableView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in no promised order, so they are sorted to give the records
    // in table order.
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows)) {
        if (row < m_filteredRestrictionSites.size())
            records.append(m_filteredRestrictionSites.at(row));
    }
    return records;
}

// Makes one row the whole selection and scrolls to it; an index outside the table, such as -1,
// clears the selection. The connected view is not addressed here, as the selection signal leads to
// tableSelectionChanged().
void QMRestrictionSitesWindowController::selectRecord(qsizetype index)
{
    if (!m_tableView || !m_model)
        return;
    if (index < 0 || index >= m_model->rowCount()) {
        m_tableView->clearSelection();
        return;
    }
    const QModelIndex row = m_model->index(int(index), 0);
    m_tableView->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    m_tableView->scrollTo(row);
}

// Only the first selected site in table order is shown in the connected view. With no selection,
// or a record without both of its ends, that view's selection is cleared. The charts are refreshed
// even without a connected view, because the strip marks the selected sites.
void QMRestrictionSitesWindowController::tableSelectionChanged()
{
    if (const std::shared_ptr<QMConnectedSequenceView> &view = connectedSequenceView()) {
        const QMTable selected = selectedRecords();
        const bool placed = !selected.isEmpty() &&
                            selected.first().contains(QMRestrictionSiteStartKey) &&
                            selected.first().contains(QMRestrictionSiteEndKey);
        if (placed) {
            const QMRange residues = QMRestrictionSiteRecord::residuesOfSite(selected.first());
            view->selectResidues(residues);
            if (m_sequenceChartView)
                m_sequenceChartView->audoScrollToRange(residues);
        } else {
            view->unselectAll();
        }
    }
    refreshCharts();
}

quint32
QMRestrictionSitesWindowController::numberOfRestrictionSitesForSequenceChart(QMSequenceChartView *)
{
    return quint32(m_filteredRestrictionSites.size());
}

QVariantMap
QMRestrictionSitesWindowController::sequenceChartRestrictionSiteAtIndex(QMSequenceChartView *,
                                                                        quint32 index)
{
    return index < m_filteredRestrictionSites.size() ? m_filteredRestrictionSites.at(index)
                                                     : QVariantMap();
}

bool QMRestrictionSitesWindowController::sequenceChartIsSpecialSiteAtIndex(QMSequenceChartView *,
                                                                           quint32 index)
{
    // Records are compared by content, not by row, so two equal records in the list are both
    // marked when one of them is selected.
    return index < m_filteredRestrictionSites.size() &&
           selectedRecords().contains(m_filteredRestrictionSites.at(index));
}

void QMRestrictionSitesWindowController::sequenceChartMouseDownAtSequencePosition(
    QMSequenceChartView *, quint32 position)
{
    // Runs from the end of the list and stops at the first hit, which makes the last covering site
    // win.
    for (qsizetype i = m_filteredRestrictionSites.size() - 1; i >= 0; --i) {
        const QMRange residues =
            QMRestrictionSiteRecord::residuesOfSite(m_filteredRestrictionSites.at(i));
        // Subtracting the start, once the position is known not to lie before it, avoids a sum
        // that could overflow. For a site at 4 with length 6, position 9 gives 5 and is inside,
        // while 10 gives 6 and is outside.
        if (position >= residues.location && position - residues.location < residues.length) {
            selectRecord(i);
            return;
        }
    }
    selectRecord(-1);
}

quint32 QMRestrictionSitesWindowController::numberOfEnzymesForRestrictionSitesChart(
    QMRestrictionSitesChartView *)
{
    return quint32(m_enzymeNames.size());
}

QString QMRestrictionSitesWindowController::restrictionSitesChartNameOfEnzymeAtIndex(
    QMRestrictionSitesChartView *, quint32 index)
{
    return m_enzymeNames.value(index);
}

platform::IndexSet
QMRestrictionSitesWindowController::restrictionSitesChartCutIndexesOfEnzymeAtIndex(
    QMRestrictionSitesChartView *, quint32 index)
{
    return m_filteredIndexesPerName.value(m_enzymeNames.value(index));
}

// Following edits

void QMRestrictionSitesWindowController::markModified()
{
    // Set before the title is updated, since the heading reads this flag.
    m_modified = true;
    updateTitle();
    updateContents();
}

// Sorts changes into four cases. A complete change leaves the site records as they are and marks
// the result modified, and so does an edit that neither removes nor adds residues. A change that
// leaves the residues alone is ignored. Any other edit moves or drops the sites one by one.
void QMRestrictionSitesWindowController::sequenceDidChange(
    const platform::Notification &notification)
{
    QMResultWindowController::sequenceDidChange(notification);
    const QMSequenceChangePtr change = QMSequenceChange::of(notification);
    if (change->isComplete()) {
        markModified();
        return;
    }
    if (!change->changesResidues())
        return;
    const QMRestrictionSiteRecord::Edit edit{change->changedRange().location,
                                             change->changedRange().length,
                                             change->changedRangeNewLength()};
    if (edit.length == 0 && edit.newLength == 0) {
        markModified();
        return;
    }
    // The sequence already has its new length; the stored range may stand for all of the old.
    const qint64 oldLength = qint64(analysedSequence()->length()) - edit.newLength + edit.length;
    const QMRange analysed = QMRestrictionSiteRecord::rangeWithinLength(
        analysedSequenceRange(), quint32(std::max<qint64>(0, oldLength)));
    // The new range is needed before the loop, because each site is checked against it.
    const QMRange newAnalysed = QMRestrictionSiteRecord::rangeAfterEdit(analysed, edit);
    QMTable kept;
    for (const QVariantMap &site : std::as_const(m_allRestrictionSites)) {
        if (std::optional<QVariantMap> moved =
                QMRestrictionSiteRecord::siteAfterEdit(site, edit, newAnalysed))
            kept.append(*moved);
    }
    // The sites must be stored before the range is set, because setting it filters again and would
    // otherwise show the positions from before the edit.
    m_allRestrictionSites = kept;
    m_modified = true;
    // Refreshes the charts' range, refilters and retitles.
    setAnalysedSequenceRange(newAnalysed);
    updateTitle();
}

// Printing

void QMRestrictionSitesWindowController::configurePrintInfo(platform::PrintInfo &printInfo)
{
    QMResultWindowController::configurePrintInfo(printInfo);
    QMResultPrinting::setLandscapeOrientation(printInfo);
}

// Prints the enzyme chart itself when it is visible, otherwise the raw output as text, which is
// empty if there is none. The text view belongs to this controller and is replaced at the next
// such call, so the returned pointer must not be deleted or kept.
QWidget *QMRestrictionSitesWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    if (m_restrictionSitesChartView &&
        !QMResultPrinting::isChartCollapsed(m_splitView, *m_restrictionSitesChartView))
        return m_restrictionSitesChartView;
    m_printView = QMResultPrinting::textViewForPrinting(
        platform::Latin1::decode(analysisRawOutput().value_or(QByteArray())), size);
    return m_printView.get();
}

// Loading

void QMRestrictionSitesWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // The binder fills plain pointers, which are then stored in QPointer members that turn null
    // when a widget is destroyed. The outlets bound as optional may stay null and are tested
    // before use.
    QLabel *titleField = nullptr;
    QTableView *tableView = nullptr;
    QMRestrictionSitesChartView *chart = nullptr;
    QMSequenceChartView *strip = nullptr;
    QSplitter *splitView = nullptr;
    QLineEdit *filterField = nullptr;
    QCheckBox *nameButton = nullptr;
    QCheckBox *siteButton = nullptr;
    outlets.bind(titleField, QStringLiteral("titleField"));
    outlets.bind(tableView, QStringLiteral("tableView"));
    outlets.bind(chart, QStringLiteral("restrictionSitesChartView"));
    outlets.bind(strip, QStringLiteral("sequenceChartView"));
    outlets.bindOptional(splitView, QStringLiteral("splitView"));
    outlets.bindOptional(filterField, QStringLiteral("filterField"));
    outlets.bindOptional(nameButton, QStringLiteral("filterEnzymeNameButton"));
    outlets.bindOptional(siteButton, QStringLiteral("filterRestrictionSiteSequenceButton"));
    m_titleField = titleField;
    m_tableView = tableView;
    m_restrictionSitesChartView = chart;
    m_sequenceChartView = strip;
    m_splitView = splitView;
    m_filterField = filterField;
    m_filterEnzymeNameButton = nameButton;
    m_filterRestrictionSiteSequenceButton = siteButton;
}

// Each control is given its current state before its signal is connected, so setting it up does
// not start a filter run.
void QMRestrictionSitesWindowController::connectControls()
{
    if (m_filterField) {
        m_filterField->setText(m_filterString);
        connect(m_filterField, &QLineEdit::textChanged, this,
                [this](const QString &text) { setFilterString(text); });
    }
    if (m_filterEnzymeNameButton) {
        m_filterEnzymeNameButton->setChecked(m_filterEnzymeName);
        connect(m_filterEnzymeNameButton, &QCheckBox::toggled, this,
                &QMRestrictionSitesWindowController::setFilterEnzymeName);
    }
    if (m_filterRestrictionSiteSequenceButton) {
        m_filterRestrictionSiteSequenceButton->setChecked(m_filterRestrictionSiteSequence);
        connect(m_filterRestrictionSiteSequenceButton, &QCheckBox::toggled, this,
                &QMRestrictionSitesWindowController::setFilterRestrictionSiteSequence);
    }
}

// Leaves room for the table's header and three rows, each with 2 points extra: a header of 25 and
// rows of 24 give 25 + 3 * 26 = 103.
void QMRestrictionSitesWindowController::updatePaneMinimumSizes()
{
    const int rowHeight = m_tableView->verticalHeader()->defaultSectionSize();
    m_tableView->setMinimumHeight(m_tableView->horizontalHeader()->sizeHint().height() +
                                  3 * (rowHeight + 2));
    m_restrictionSitesChartView->setMinimumHeight(MinimumChartPaneHeight);
}

void QMRestrictionSitesWindowController::windowDidLoad()
{
    // The model takes the filtered list by reference and must be set on the table before the next
    // connection, as the table gets its selection model along with it.
    m_model = new SiteTableModel(m_filteredRestrictionSites, this);
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableSelectionChanged(); });
    // The controller implements the source and delegate interfaces of both charts; the cast names
    // the one meant for this chart.
    m_sequenceChartView->setDataSource(static_cast<QMSequenceChartDataSource *>(this));
    m_sequenceChartView->setDelegate(static_cast<QMSequenceChartDelegate *>(this));
    m_sequenceChartView->setAutoresizingMask(QMView::HeightSizable);
    // The strip keeps its own best width and takes its height from the enclosing view. The enzyme
    // chart below does the reverse: it fills the width, and its rows decide the height.
    m_sequenceChartView->setFrameSize({m_sequenceChartView->optimalSize().width(),
                                       m_sequenceChartView->superviewBoundsSize().height()});
    // Connected before the optimal size is asked for, since without a source the chart counts no
    // rows.
    m_restrictionSitesChartView->setDataSource(
        static_cast<QMRestrictionSitesChartDataSource *>(this));
    m_restrictionSitesChartView->setDelegate(static_cast<QMRestrictionSitesChartDelegate *>(this));
    m_restrictionSitesChartView->setAutoresizingMask(QMView::WidthSizable);
    m_restrictionSitesChartView->setFrameSize(
        {m_restrictionSitesChartView->superviewBoundsSize().width(),
         m_restrictionSitesChartView->optimalSize().height()});
    updatePaneMinimumSizes();
    if (m_splitView) {
        m_splitView->setCollapsible(0, true);
        m_splitView->setCollapsible(1, true);
        // The table takes any change of the window's height.
        m_splitView->setStretchFactor(0, 0);
        m_splitView->setStretchFactor(1, 1);
    }
    connectControls();
    QMResultWindowController::windowDidLoad();
}
