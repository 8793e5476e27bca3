#pragma once

#include "analysis/QMAnalysisOutputInterpretation.h"

#include <QMetaType>
#include <QString>
#include <QStringConverter>

#include <memory>

// Decodes program output as text (a QString).
class QMTextOutputInterpreter : public QMAnalysisOutputInterpretation
{
public:
    explicit QMTextOutputInterpreter(QStringConverter::Encoding encoding = QStringConverter::Utf8);

    static QMetaType objectClass() { return QMetaType::fromType<QString>(); }
    // A new UTF-8 interpreter.
    static std::shared_ptr<QMTextOutputInterpreter> interpreter();

    QStringConverter::Encoding encoding() const { return m_encoding; }

    // None when the bytes are not valid in the encoding.
    QVariant objectFromData(const QByteArray &data) const override;

private:
    QStringConverter::Encoding m_encoding;
};
