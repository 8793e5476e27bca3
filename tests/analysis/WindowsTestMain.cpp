#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/GuiTestMain.h"

// The analysis windows are widgets: the tests run in a QApplication, with the application's
// default preferences (which name the tools tree and the plot format).
int main(int argc, char **argv)
{
    return runGuiTests(argc, argv, [] {
        const QString preferences = platform::Bundle::mainBundle().pathForResource(
            QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
        return RUN_ALL_TESTS();
    });
}
