#include "app/QMAppController.h"
#include "editors/QMSequenceDocument.h"
#include "update/QMVersionCheckController.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMAppController controller;
    QMSequenceDocument::registerDocumentClass();
    // Made at the end of launching, it schedules the automatic checks.
    controller.setVersionCheckHook(
        [] { QMVersionCheckController::defaultVersionCheckController(); });
    controller.setCheckForNewAppVersionHook(
        [] { QMVersionCheckController::defaultVersionCheckController()->start(); });
    return controller.run(application);
}
