#include "app/QMAppController.h"

#include "support/GuiTestMain.h"

#include <QTemporaryDir>

int main(int argc, char **argv)
{
    // Downloads, Desktop and the Trash of the tests are those of a home of their own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    return runGuiTests(argc, argv, [] {
        QMAppController controller;
        return RUN_ALL_TESTS();
    });
}
