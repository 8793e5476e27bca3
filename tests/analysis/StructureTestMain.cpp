#include "analysis/QMMoleculeStructureDocument.h"
#include "app/QMAppController.h"
#include "platform/AppResources.h"
#include "support/GuiTestMain.h"
#include "tools/QMQuarrowController.h"

// The web views need a display (the test runs under Xvfb) and the GL contexts shared before
// the application starts; as the superuser the browser process runs without its sandbox.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return runGuiTests(argc, argv, [] {
        QMAppController controller;
        platform::AppResources::shared().resetForTesting();
        QMQuarrowController::registerBundledPathToQuarrow();
        QMMoleculeStructureDocument::registerDocumentClass();
        return RUN_ALL_TESTS();
    });
}
