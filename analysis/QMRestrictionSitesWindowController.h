#pragma once

#include "analysis/QMRestrictionSitesChartView.h"
#include "analysis/QMResultWindowController.h"
#include "analysis/QMSequenceChartView.h"
#include "analysis/QMTableOutputInterpreter.h"

#include <QMap>
#include <QPointer>

#include <memory>

class QAbstractTableModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;

// The sites of a restrict run ("RestrictionSites"): a strip of both strands with a box per
// site, a chart with a row per enzyme and a tick per cut, and a table of the sites, all over
// the sites that pass the filter (words looked for in the enzyme name and the recognition
// sequence). Choosing a site in the table, or clicking its box in the strip, selects its
// residues in the connected sequence view.
//
// The window follows edits of the analysed sequence: sites after an edit shift with it,
// sites the edit touches are dropped, and the heading says the result was modified.
class QMRestrictionSitesWindowController : public QMResultWindowController,
                                           public QMSequenceChartDataSource,
                                           public QMSequenceChartDelegate,
                                           public QMRestrictionSitesChartDataSource,
                                           public QMRestrictionSitesChartDelegate
{
    Q_OBJECT

public:
    QMRestrictionSitesWindowController();
    ~QMRestrictionSitesWindowController() override;

    QString defaultNibName() const override;

    const QMTable &restrictionSites() const { return m_allRestrictionSites; }
    void setRestrictionSites(const QMTable &sites);
    const QMTable &filteredRestrictionSites() const { return m_filteredRestrictionSites; }
    const QMap<QString, platform::IndexSet> &filteredIndexesPerName() const
    {
        return m_filteredIndexesPerName;
    }
    bool isModified() const { return m_modified; }

    // Load the window.
    QTableView *tableView();
    QLabel *titleField();
    QMSequenceChartView *sequenceChartView();
    QMRestrictionSitesChartView *restrictionSitesChartView();

    void updateTitle() override;
    void updateContents() override;
    void sequenceDidChange(const platform::Notification &notification) override;

    // Filtering. A longer text that begins with the former one only narrows the filtered
    // list; any other text, and any change of where the words are looked for, filters the
    // whole list again.
    QString filterString() const { return m_filterString; }
    void setFilterString(const QString &filterString);
    bool filterEnzymeName() const { return m_filterEnzymeName; }
    void setFilterEnzymeName(bool filter);
    bool filterRestrictionSiteSequence() const { return m_filterRestrictionSiteSequence; }
    void setFilterRestrictionSiteSequence(bool filter);
    bool siteMatchesFilterWords(const QVariantMap &site, const QStringList &words) const;
    void filter();
    void filterSubset();

    // The table's selected sites, in table order.
    QMTable selectedRecords() const;
    void selectRecord(qsizetype index);
    void tableSelectionChanged();

    quint32 numberOfRestrictionSitesForSequenceChart(QMSequenceChartView *chart) override;
    QVariantMap sequenceChartRestrictionSiteAtIndex(QMSequenceChartView *chart,
                                                    quint32 index) override;
    bool sequenceChartIsSpecialSiteAtIndex(QMSequenceChartView *chart, quint32 index) override;
    // The last site in list order that covers the residue becomes the only chosen one.
    void sequenceChartMouseDownAtSequencePosition(QMSequenceChartView *chart,
                                                  quint32 position) override;

    quint32 numberOfEnzymesForRestrictionSitesChart(QMRestrictionSitesChartView *chart) override;
    QString restrictionSitesChartNameOfEnzymeAtIndex(QMRestrictionSitesChartView *chart,
                                                     quint32 index) override;
    platform::IndexSet
    restrictionSitesChartCutIndexesOfEnzymeAtIndex(QMRestrictionSitesChartView *chart,
                                                   quint32 index) override;

    void configurePrintInfo(platform::PrintInfo &printInfo) override;
    // The enzyme chart; the program's text when the chart is collapsed.
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    QStringList filterWords() const;
    void updatePerNameIndexes();
    // Hands the filtered list back to the table and the charts.
    void filteredListChanged();
    void refreshCharts();
    void markModified();
    void updatePaneMinimumSizes();
    void connectControls();

    QPointer<QLabel> m_titleField;
    QPointer<QLineEdit> m_filterField;
    QPointer<QCheckBox> m_filterEnzymeNameButton;
    QPointer<QCheckBox> m_filterRestrictionSiteSequenceButton;
    QPointer<QTableView> m_tableView;
    QPointer<QMRestrictionSitesChartView> m_restrictionSitesChartView;
    QPointer<QMSequenceChartView> m_sequenceChartView;
    QPointer<QSplitter> m_splitView;
    QAbstractTableModel *m_model = nullptr;

    QMTable m_allRestrictionSites;
    QMTable m_filteredRestrictionSites;
    QMap<QString, platform::IndexSet> m_filteredIndexesPerName;
    QStringList m_enzymeNames;
    QString m_filterString;
    bool m_filterEnzymeName = true;
    bool m_filterRestrictionSiteSequence = true;
    bool m_modified = false;
    std::unique_ptr<QWidget> m_printView;
};
