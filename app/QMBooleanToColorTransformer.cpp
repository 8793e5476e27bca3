/*
 * Chooses the colour by toBool, with an invalid value taking the red branch.
 */
#include "app/QMBooleanToColorTransformer.h"

#include <QColor>

QVariant QMBooleanToColorTransformer::transformedValue(const QVariant &value) const
{
    const bool yes = value.isValid() && value.toBool();
    return QColor(yes ? Qt::black : Qt::red);
}
