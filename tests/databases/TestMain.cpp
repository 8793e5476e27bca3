#include "app/QMInterfaceClasses.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/GuiTestMain.h"
#include "tools/QMQuarrowController.h"

#include <QTemporaryDir>

int main(int argc, char **argv)
{
    // Aliases search the home folder: give the tests a home of their own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    return runGuiTests(argc, argv, [] {
        platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
        const QString preferences = platform::Bundle::mainBundle().pathForResource(
            QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
        defaults.registerDefaults(
            platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
        QMQuarrowController::registerBundledPathToQuarrow();
        // The database window's interface file names the project's own controls.
        QMInterfaceClasses::registerInterfaceClasses();
        return RUN_ALL_TESTS();
    });
}
