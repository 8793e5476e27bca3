#include "app/QMAppController.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMAppController controller;
    return controller.run(application);
}
