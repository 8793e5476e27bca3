#pragma once

#include "analysis/QMResultWindowController.h"
#include "analysis/QMTableOutputInterpreter.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QPointer>

#include <memory>

// A table result: tandem repeats ("TandemRepeatsTable"), pattern matches
// ("PatternSearchTable") or BLAST matches ("BLASTMatchesTable"). The interface file's table
// view names its columns' record keys and titles in its "columnKeys" property
// ("key=Title" items). Choosing a row selects its residues in the connected sequence view;
// any change of the analysed sequence ends that connection, since the positions may no
// longer hold.
class QMTableResultsWindowController : public QMResultWindowController
{
    Q_OBJECT

public:
    // None for a type other than tandem repeats, pattern search and BLAST, or when the
    // interface file is missing.
    static std::unique_ptr<QMTableResultsWindowController> withTableType(QMTableType type);
    static QString defaultNibNameForTableType(QMTableType type);
    static QString defaultNibPathForTableType(QMTableType type);

    QString defaultNibName() const override;
    QMTableType tableType() const { return m_tableType; }
    const QMTable &table() const { return m_table; }
    void setTable(const QMTable &table);
    // Loads the window.
    QTableView *tableView()
    {
        window();
        return m_tableView;
    }

    void updateContents() override;
    void sequenceDidChange(const platform::Notification &notification) override;
    // The rows of the selection changed: the first one chosen is selected in the view.
    void tableSelectionChanged();
    // The residues a record names (1-based start and end, or BLAST's q_start and q_end, in
    // either order); none when it names no positions.
    static std::optional<QMRange> residuesOfRecord(const QVariantMap &record);

    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    explicit QMTableResultsWindowController(QMTableType type);

    QMTableType m_tableType;
    QMTable m_table;
    QPointer<QTableView> m_tableView;
    QStandardItemModel *m_model = nullptr;
    QStringList m_columnKeys;
    std::unique_ptr<QWidget> m_printView;
};
