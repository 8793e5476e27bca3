#include "app/QMFontNameToDisplayNameTransformer.h"

#include <QFontDatabase>

QVariant QMFontNameToDisplayNameTransformer::transformedValue(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString name = value.toString();
    const QStringList families = QFontDatabase::families();
    // Font matching would answer some other font for any name; only an installed one counts.
    const auto family = std::find_if(families.cbegin(), families.cend(), [&](const QString &f) {
        return f.compare(name, Qt::CaseInsensitive) == 0;
    });
    return family == families.cend() ? QVariant() : QVariant(*family);
}
