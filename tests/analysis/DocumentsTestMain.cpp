/*
 * Runs the tests inside runGuiTests while an application controller is alive. Defaults, the
 * bundled tools path and two document classes are registered first, because the tests start in the
 * last statement of the callback.
 */
#include "analysis/QMTraceDocument.h"
#include "app/QMAppController.h"
#include "editors/QMSequenceDocument.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/GuiTestMain.h"
#include "tools/QMQuarrowController.h"

// The application's controller with its defaults, the bundled tools tree and the document
// classes, as at launch.
int main(int argc, char **argv)
{
    return runGuiTests(argc, argv, [] {
        QMAppController controller;
        platform::AppResources::shared().resetForTesting();
        const QString preferences = platform::Bundle::mainBundle().pathForResource(
            QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
        // A property list that gives no value counts as an empty map, so nothing is registered
        // from it.
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
        QMQuarrowController::registerBundledPathToQuarrow();
        QMSequenceDocument::registerDocumentClass();
        QMTraceDocument::registerDocumentClass();
        return RUN_ALL_TESTS();
    });
}
