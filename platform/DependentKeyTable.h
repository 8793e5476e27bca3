#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

// Which observable keys of a class change when another key changes ("inspectionModel"
// depends on "editedObject"). A class fills its table once, adding its own entries to its
// base class's.
class DependentKeyTable
{
public:
    // The key's value depends on each of the keys it depends on.
    void add(const QString &key, const QStringList &dependsOn);

    // Every key whose value may change when the given one changes, directly or through
    // other dependent keys, each once; without the key itself.
    QStringList keysAffectedBy(const QString &key) const;

private:
    QHash<QString, QStringList> m_affected;
};

} // namespace platform
