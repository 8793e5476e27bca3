/*
 * Maps class names to functions that build widgets, in one process-wide table created on first
 * use.
 */
#include "platform/WidgetFactory.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, WidgetFactory::Maker> &makers()
{
    static QHash<QString, WidgetFactory::Maker> table;
    return table;
}

} // namespace

void WidgetFactory::registerClass(const QString &className, Maker maker)
{
    // insert replaces the maker of a name that is already registered.
    makers().insert(className, std::move(maker));
}

bool WidgetFactory::isRegistered(const QString &className)
{
    return makers().contains(className);
}

QStringList WidgetFactory::registeredClassNames()
{
    return makers().keys();
}

QWidget *WidgetFactory::create(const QString &className, QWidget *parent)
{
    // constFind adds no entry for an unknown name.
    const auto maker = makers().constFind(className);
    return maker == makers().cend() ? nullptr : (*maker)(parent);
}

} // namespace platform
