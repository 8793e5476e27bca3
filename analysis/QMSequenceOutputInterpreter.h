#pragma once

#include "analysis/QMAnalysisOutputInterpretation.h"
#include "model/QMSequenceArray.h"

#include <QMetaType>
#include <QString>

#include <memory>

// Reads program output in one sequence text format into a new QMSequenceArray
// (held in the QVariant as a QMSequenceArrayPtr).
class QMSequenceOutputInterpreter : public QMAnalysisOutputInterpretation
{
public:
    // The sequence record's recommended format, "embl".
    QMSequenceOutputInterpreter();
    explicit QMSequenceOutputInterpreter(const QString &formatIdentifier);

    static QMetaType objectClass() { return QMetaType::fromType<QMSequenceArrayPtr>(); }
    static std::shared_ptr<QMSequenceOutputInterpreter>
    interpreterWithFormatIdentifier(const QString &formatIdentifier);
    // One "embl" interpreter shared for the life of the program.
    static std::shared_ptr<QMSequenceOutputInterpreter> interpreter();

    QString formatIdentifier() const { return m_formatIdentifier; }

    // None when the bytes do not parse in the format or hold no sequence.
    QVariant objectFromData(const QByteArray &data) const override;

private:
    QString m_formatIdentifier;
};
