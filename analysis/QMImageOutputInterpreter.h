#pragma once

#include "analysis/QMAnalysisOutputInterpretation.h"

#include "analysis/QMPlotImage.h"

#include <QMetaType>

#include <memory>

// Reads a plot file (a bitmap format Qt reads, SVG or PostScript) into a QMPlotImage.
class QMImageOutputInterpreter : public QMAnalysisOutputInterpretation
{
public:
    static QMetaType objectClass() { return QMetaType::fromType<QMPlotImage>(); }
    static std::shared_ptr<QMImageOutputInterpreter> interpreter();

    // None when the bytes are no readable image.
    QVariant objectFromData(const QByteArray &data) const override;
};
