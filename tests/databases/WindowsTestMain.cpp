#include "app/QMAppController.h"
#include "app/QMInterfaceClasses.h"
#include "app/QMQuerySequenceViewAdapter.h"
#include "databases/QMDatabaseDocument.h"
#include "editors/QMSequenceDocument.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/GuiTestMain.h"
#include "tools/QMQuarrowController.h"

#include <QTemporaryDir>

// The query windows and the Databases window, as the application sets them up.
int main(int argc, char **argv)
{
    // Aliases search the home folder, and the trash lies in it: a home of the tests' own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    return runGuiTests(argc, argv, [] {
        platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
        const QString preferences = platform::Bundle::mainBundle().pathForResource(
            QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
        defaults.registerDefaults(
            platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
        QMQuarrowController::registerBundledPathToQuarrow();
        QMAppController controller;
        QMInterfaceClasses::registerInterfaceClasses();
        QMSequenceDocument::registerDocumentClass();
        QMDatabaseDocument::registerDocumentClass();
        QMQuerySequenceViewAdapter::registerAdapter();
        return RUN_ALL_TESTS();
    });
}
