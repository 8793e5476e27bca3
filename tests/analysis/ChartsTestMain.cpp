/*
 * Passes the GoogleTest run to runGuiTests, whose result becomes the exit code.
 */
#include "support/GuiTestMain.h"

int main(int argc, char **argv)
{
    return runGuiTests(argc, argv, [] { return RUN_ALL_TESTS(); });
}
