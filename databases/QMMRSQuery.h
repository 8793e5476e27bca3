#pragma once

#include "databases/QMQuery.h"

class QMMRSHit;

// A text query of a database's index: "hitcount" gives the counts, each "hit" context one
// hit with its relevance.
class QMMRSQuery : public QMQuery
{
public:
    explicit QMMRSQuery(const QString &queryString = QString(),
                        std::shared_ptr<QMDatabase> database = nullptr);

    QString queryString() const { return m_queryString; }
    void setQueryString(const QString &queryString) { m_queryString = queryString; }

    // What the query window shows of the run: the counts, the query and the database.
    QString statusString() const;
    // The same for a run in that state with n hits delivered of t announced.
    static QString statusText(State state, bool hasHitCount, quint32 n, quint32 t,
                              const QString &query, const QString &database);

    void markupReaderEnteringContext(QMSpartanMarkupReader *reader, const QString &name) override;
    void markupReaderGotValueForKey(QMSpartanMarkupReader *reader, const QString &value,
                                    const QString &key) override;
    void markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name) override;

    QString improveErrorString(const QString &text) const override;

protected:
    bool configureCommandRunner(QMCommandRunner &runner) override;

private:
    QString m_queryString;
    std::shared_ptr<QMMRSHit> m_currentHit;
};
