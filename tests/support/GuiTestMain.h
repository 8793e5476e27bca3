#pragma once

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the tests in a QApplication (offscreen unless the environment says otherwise), with
// the user's settings and data folders in a temporary home and the main bundle at the build
// tree; setup runs once the application exists.
template <typename Setup> int runGuiTests(int argc, char **argv, Setup setup)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
    platform::UserDefaults::standardUserDefaults().setSettingsFile(
        home.filePath(QStringLiteral("Tarmelo.conf")));
    return setup();
}
