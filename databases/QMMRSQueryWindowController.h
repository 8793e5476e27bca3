#pragma once

#include "databases/QMMRSQuery.h"
#include "databases/QMQueryWindowController.h"

class QLineEdit;

// The window of an MRS text query (interface file "MRSQuery"): the query string in the
// settings sheet, hits with their relevance.
class QMMRSQueryWindowController : public QMQueryWindowController
{
    Q_OBJECT

public:
    // None when the interface file is missing. A manager of none is the shared one.
    static std::unique_ptr<QMMRSQueryWindowController>
    queryWindowController(QMDatabaseManager *manager = nullptr);
    static std::unique_ptr<QMMRSQueryWindowController>
    queryWindowControllerWithDatabase(const std::shared_ptr<QMDatabase> &database,
                                      QMDatabaseManager *manager = nullptr);
    static std::unique_ptr<QMMRSQueryWindowController>
    queryWindowControllerWithQuery(std::shared_ptr<QMMRSQuery> query,
                                   QMDatabaseManager *manager = nullptr);

    QString defaultNibName() const override { return QStringLiteral("MRSQuery"); }
    QString defaultDatabasePrefKey() const override { return QMQueryMRSDatabaseKey; }
    int databaseAccessType() const override { return QMDatabaseOperationQuery; }

    std::shared_ptr<QMMRSQuery> mrsQuery() const;
    QString statusString() const override;
    void updateControlsFromQuery() override;
    bool updateQueryFromControls() override;
    platform::Alert alertForError(const platform::Error &error) const override;
    // The identifier in upper case, the description, and the relevance scaled so that 25
    // shows as 50 and 100 as 100.
    QVariant resultsTableObjectValueForEntry(const QMDatabaseEntry &entry,
                                             const QString &column) const override;

    QLineEdit *queryField();
    void connectOutlets(platform::OutletBinder &outlets) override;

private:
    QMMRSQueryWindowController(std::shared_ptr<QMMRSQuery> query, QMDatabaseManager *manager);

    QPointer<QLineEdit> m_queryField;
};
