/*
 * Gives the test binary its two roles: a child run returns before any test setup, while a normal
 * run moves data, configuration and settings into a temporary folder and then runs the tests.
 */
#include "TestChild.h"

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (const char *mode = std::getenv(TestChildVariable))
        return runTestChild(mode, argc, argv);

    // Never touch the user's own settings or support folder.
    QTemporaryDir home;
    // Set before the application object exists, so nothing started later sees the user's own
    // folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
    platform::UserDefaults::standardUserDefaults().setSettingsFile(
        home.filePath(QStringLiteral("Tarmelo.conf")));
    return RUN_ALL_TESTS();
}
