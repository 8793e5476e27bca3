/*
 * Connects the application's database command names to the windows and panels that carry them out.
 * Registration needs the shared application controller to exist already, since its pointer is used
 * without a check. The handlers capture nothing and look up their targets when a command runs, so
 * registering creates no window.
 */
#include "databases/QMDatabaseCommands.h"

#include "app/QMAppController.h"
#include "databases/QMBLASTQueryWindowController.h"
#include "databases/QMDatabaseEntryFetchController.h"
#include "databases/QMDatabaseListWindowController.h"
#include "databases/QMMRSQueryWindowController.h"

#include <QApplication>

void QMDatabaseCommands::registerCommands()
{
    QMAppController *application = QMAppController::sharedAppController();
    application->setApplicationCommand(QStringLiteral("databaseFetch:"), [](QObject *) {
        QMDatabaseEntryFetchController::fetchEntryNamedByUser();
    });
    application->setApplicationCommand(QStringLiteral("showDatabaseList:"), [](QObject *) {
        // The list window can be absent; the command then only beeps.
        if (QMDatabaseListWindowController *list = QMDatabaseListWindowController::sharedInstance())
            list->showWindow();
        else
            QApplication::beep();
    });
    application->setApplicationCommand(QStringLiteral("databaseNewQuery:"), [](QObject *) {
        QMQueryWindowController::openNewWindow(QMMRSQueryWindowController::queryWindowController());
    });
    application->setApplicationCommand(QStringLiteral("databaseNewBLASTQuery:"), [](QObject *) {
        QMQueryWindowController::openNewWindow(
            QMBLASTQueryWindowController::queryWindowController());
    });
}
