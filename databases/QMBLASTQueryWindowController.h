#pragma once

#include "databases/QMBLASTQuery.h"
#include "databases/QMQuerySequenceView.h"
#include "databases/QMQueryWindowController.h"

#include "platform/UndoManager.h"

class QTextEdit;

// The window of a BLAST search (interface file "BLASTQuery"): the query sequence typed or
// pasted into the settings sheet's sequence view, the program chosen from the database's and
// the sequence's molecule types, hits with their best E-value and bit score, and a text pane
// that describes the segments of the selected hits. It serves the outline inspector: the
// model is the query, the selection the selected hits.
class QMBLASTQueryWindowController : public QMQueryWindowController
{
    Q_OBJECT

public:
    // Columns of the segment alignments in the text pane.
    static constexpr quint32 AlignmentWidth = 46;

    // "inspectionName" and "inspectionModel" depend on "query".
    static void registerDependentKeys(platform::DependentKeyTable &table);
    const platform::DependentKeyTable &dependentKeys() const override;

    // None when the interface file is missing. A manager of none is the shared one.
    static std::unique_ptr<QMBLASTQueryWindowController>
    queryWindowController(QMDatabaseManager *manager = nullptr);
    static std::unique_ptr<QMBLASTQueryWindowController>
    queryWindowControllerWithDatabase(const std::shared_ptr<QMDatabase> &database,
                                      QMDatabaseManager *manager = nullptr);
    // A running query (the sequence window's BLAST command) makes a window that is not new.
    static std::unique_ptr<QMBLASTQueryWindowController>
    queryWindowControllerWithQuery(std::shared_ptr<QMBLASTQuery> query,
                                   QMDatabaseManager *manager = nullptr);

    static QString BLASTProgramForDatabase(const QMDatabase *database,
                                           const QMSequence *querySequence)
    {
        return QMBLASTQuery::BLASTProgramForDatabase(database, querySequence);
    }
    static QString descriptionOfBLASTProgram(const QString &program)
    {
        return QMBLASTQuery::descriptionOfBLASTProgram(program);
    }

    QString defaultNibName() const override { return QStringLiteral("BLASTQuery"); }
    QString defaultDatabasePrefKey() const override { return QMQueryBLASTDatabaseKey; }
    int databaseAccessType() const override { return QMDatabaseOperationBLAST; }

    std::shared_ptr<QMBLASTQuery> blastQuery() const;

    // "%@ Hits" with the database's name; the query; the selected hits (a QMQuery::Hits).
    QString inspectionName() override;
    platform::AnyObject inspectionModel() override;
    platform::AnyObject inspectionSelection() override;
    // Selects exactly the rows of the given hits (a QMQuery::Hits); anything else is ignored.
    void setInspectionSelection(const platform::AnyObject &selection);
    // Typing in the query view is undoable in the window.
    platform::UndoManager *undoManager() override { return &m_undoManager; }

    void updateWindowTitle() override;
    void updateBLASTProgramField();
    QString statusString() const override;
    void updateSelectionInfo() override;
    void updateControlsFromQuery() override;
    bool updateQueryFromControls() override;
    void showOutline(QObject *sender);
    platform::Alert alertForError(const platform::Error &error) const override;
    QVariant resultsTableObjectValueForEntry(const QMDatabaseEntry &entry,
                                             const QString &column) const override;
    // The segment descriptions of the hits, as the text pane shows them.
    static QString hitInfoHTML(const QMQuery::Hits &hits);

    QMQuerySequenceView *querySequenceView();
    QLabel *blastProgramField();
    QTextEdit *hitInfoTextView();
    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    QMBLASTQueryWindowController(std::shared_ptr<QMBLASTQuery> query, QMDatabaseManager *manager);

    QPointer<QWidget> m_querySequenceViewWidget;
    std::unique_ptr<QMQuerySequenceView> m_querySequenceView;
    QPointer<QLabel> m_blastProgramField;
    QPointer<QTextEdit> m_hitInfoTextView;
    platform::UndoManager m_undoManager;
};
