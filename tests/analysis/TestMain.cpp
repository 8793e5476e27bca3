#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The command runner hands output and ends to the main thread through the event loop, so
// the tests run inside a QCoreApplication.
int main(int argc, char **argv)
{
    // Never touch the user's own settings or support folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setSettingsFile(home.filePath(QStringLiteral("Tarmelo.conf")));
    const QString preferences = platform::Bundle::mainBundle().pathForResource(
        QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
    defaults.registerDefaults(
        platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
    return RUN_ALL_TESTS();
}
