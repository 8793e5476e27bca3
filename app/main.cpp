#include "app/QMAppController.h"
#include "editors/QMSequenceDocument.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMAppController controller;
    QMSequenceDocument::registerDocumentClass();
    return controller.run(application);
}
