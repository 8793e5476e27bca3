#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class Responder;

// Finds the objects of a loaded interface file by object name and remembers which required
// ones were missing, so that the load fails.
class OutletBinder
{
public:
    explicit OutletBinder(QWidget *root) : m_root(root) {}

    QWidget *root() const { return m_root; }

    // The root itself or one of its descendants with that name and class; none otherwise.
    template <typename T> T *find(const QString &objectName) const
    {
        QObject *object = findObject(objectName);
        return qobject_cast<T *>(object);
    }

    // A required outlet: its absence fails the load.
    template <typename T> void bind(T *&outlet, const QString &objectName)
    {
        outlet = find<T>(objectName);
        if (!outlet)
            m_missing.append(objectName);
    }
    template <typename T> void bindOptional(T *&outlet, const QString &objectName)
    {
        outlet = find<T>(objectName);
    }

    QStringList missing() const { return m_missing; }

private:
    QObject *findObject(const QString &objectName) const;

    QWidget *m_root;
    QStringList m_missing;
};

// The owner of an interface file: it receives the file's outlets and is the target of
// controls that name it.
class InterfaceOwner
{
public:
    virtual ~InterfaceOwner() = default;

    // Binds the owner's outlets; called once the file's objects exist.
    virtual void connectOutlets(OutletBinder &outlets) { Q_UNUSED(outlets) }
    // The target of the file's controls that send to their owner; none sends them along the
    // responder chain.
    virtual Responder *interfaceActionTarget();
};

} // namespace platform
