#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

// Makes the project's own widget classes by class name, for interface files that name them
// (as custom widgets in Qt Designer). Classes register once, before their first interface
// file loads. Main thread only.
class WidgetFactory
{
public:
    using Maker = std::function<QWidget *(QWidget *parent)>;

    static void registerClass(const QString &className, Maker maker);
    template <typename T> static void registerClass(const QString &className)
    {
        registerClass(className, [](QWidget *parent) { return new T(parent); });
    }

    static bool isRegistered(const QString &className);
    static QStringList registeredClassNames();
    // None for a class that is not registered.
    static QWidget *create(const QString &className, QWidget *parent);
};

} // namespace platform
