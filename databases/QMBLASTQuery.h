#pragma once

#include "databases/QMQuery.h"

#include "model/QMSequence.h"

class QMBLASTHit;
class QMBLASTHitSegment;

// The observable key of the query's sequence.
inline const QString QMBLASTQueryQuerySequenceKey = QStringLiteral("querySequence");

// A BLAST search of a database for a sequence: "hitcount" gives the counts, each "hit"
// context one hit, each "hsp" inside it one segment pair of that hit.
class QMBLASTQuery : public QMQuery
{
public:
    explicit QMBLASTQuery(QMSequencePtr sequence = nullptr,
                          std::shared_ptr<QMDatabase> database = nullptr,
                          const QString &program = QString());

    const QMSequencePtr &querySequence() const { return m_querySequence; }
    void setQuerySequence(QMSequencePtr sequence);
    QString program() const { return m_program; }
    void setProgram(const QString &program) { m_program = program; }

    // The script announces no useful count before the hits: progress runs against 20.
    quint32 expectedHitCount() const override { return 20; }

    // What the query window shows of the run: the hits, the sequence and the database.
    QString statusString() const;
    // The same for a run in that state with n hits delivered.
    static QString statusText(State state, quint32 n, const QString &sequenceName,
                              const QString &database);

    // "blastn", "blastp", "blastx" or "tblastn" from the molecule types of the database and
    // of the sequence.
    static QString BLASTProgramForDatabase(const QMDatabase *database,
                                           const QMSequence *querySequence);
    static QString descriptionOfBLASTProgram(const QString &program);

    void markupReaderEnteringContext(QMSpartanMarkupReader *reader, const QString &name) override;
    void markupReaderGotValueForKey(QMSpartanMarkupReader *reader, const QString &value,
                                    const QString &key) override;
    void markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name) override;

    QString improveErrorString(const QString &text) const override;

protected:
    bool configureCommandRunner(QMCommandRunner &runner) override;

private:
    void takeSegmentValue(const QString &value, const QString &key);

    QMSequencePtr m_querySequence;
    QString m_program;
    std::shared_ptr<QMBLASTHit> m_currentHit;
    std::shared_ptr<QMBLASTHitSegment> m_currentHitSegment;
};
