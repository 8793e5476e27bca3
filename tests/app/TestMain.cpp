#include "app/QMAppController.h"

#include "support/GuiTestMain.h"

int main(int argc, char **argv)
{
    // The application's one controller, made first as in the application, so that it is the
    // shared document controller.
    return runGuiTests(argc, argv, [] {
        QMAppController controller;
        return RUN_ALL_TESTS();
    });
}
