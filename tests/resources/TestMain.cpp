/*
 * Runs this folder's tests through runGuiTests, with a QMAppController alive until they end.
 */
#include "app/QMAppController.h"

#include "support/GuiTestMain.h"

int main(int argc, char **argv)
{
    return runGuiTests(argc, argv, [] {
        QMAppController controller;
        return RUN_ALL_TESTS();
    });
}
