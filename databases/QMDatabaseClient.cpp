/*
 * Points a command runner at the bundled client script, using the resource folder both as working
 * directory and as the base of the program path.
 */
#include "databases/QMDatabaseClient.h"

#include "app/QMAppController.h"
#include "tools/QMCommandRunner.h"

void QMDatabaseClient::configure(QMCommandRunner &runner, const QStringList &arguments)
{
    const QString folder = QMAppController::pathForResource(QStringLiteral("dbclient"), QString());
    runner.setWorkingDirectory(folder);
    runner.setCommandPath(folder + QStringLiteral("/db.rb"));
    runner.setArguments(arguments);
}
