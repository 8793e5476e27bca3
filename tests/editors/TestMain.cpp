#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Views need a QApplication; the tests run it on the offscreen platform.
int main(int argc, char **argv)
{
    // Never touch the user's own settings or support folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
    platform::UserDefaults::standardUserDefaults().setSettingsFile(
        home.filePath(QStringLiteral("Tarmelo.conf")));
    return RUN_ALL_TESTS();
}
