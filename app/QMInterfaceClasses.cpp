/*
 * Makes the application's own controls known to the widget factory by class name, so that they can
 * be created from it.
 */
#include "app/QMInterfaceClasses.h"

#include "app/QMFileField.h"
#include "app/QMMiniToolbar.h"
#include "app/QMPullDownButton.h"
#include "platform/WidgetFactory.h"

void QMInterfaceClasses::registerInterfaceClasses()
{
    using platform::WidgetFactory;
    // The first name stands for all three, as they are registered together.
    if (WidgetFactory::isRegistered(QStringLiteral("QMFileField")))
        return;
    WidgetFactory::registerClass<QMFileField>(QStringLiteral("QMFileField"));
    WidgetFactory::registerClass<QMPullDownButton>(QStringLiteral("QMPullDownButton"));
    WidgetFactory::registerClass<QMMiniToolbar>(QStringLiteral("QMMiniToolbar"));
}
