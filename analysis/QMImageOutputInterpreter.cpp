/*
 * Wraps the decoded plot in a QVariant and maps a null image to an invalid one, which callers can
 * test with isValid().
 */
#include "analysis/QMImageOutputInterpreter.h"

std::shared_ptr<QMImageOutputInterpreter> QMImageOutputInterpreter::interpreter()
{
    return std::make_shared<QMImageOutputInterpreter>();
}

QVariant QMImageOutputInterpreter::objectFromData(const QByteArray &data) const
{
    const QMPlotImage image = QMPlotImage::fromData(data);
    if (image.isNull())
        return {};
    return QVariant::fromValue(image);
}
