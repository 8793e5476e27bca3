#pragma once

#include "analysis/QMAnalysisOutputInterpretation.h"

#include <QImage>
#include <QMetaType>

#include <memory>

// Reads a plot file in any format Qt's image readers know into a QImage.
class QMImageOutputInterpreter : public QMAnalysisOutputInterpretation
{
public:
    static QMetaType objectClass() { return QMetaType::fromType<QImage>(); }
    static std::shared_ptr<QMImageOutputInterpreter> interpreter();

    // None when the bytes are no readable image.
    QVariant objectFromData(const QByteArray &data) const override;
};
