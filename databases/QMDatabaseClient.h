#pragma once

#include <QStringList>

class QMCommandRunner;

// How every caller starts the client script "db.rb": from the resource folder "dbclient",
// started directly with an argument vector (never through a shell).
class QMDatabaseClient
{
public:
    // Working folder, program and arguments; the streams are the caller's. Without the
    // folder the program path does not exist and the run does not start.
    static void configure(QMCommandRunner &runner, const QStringList &arguments);
};
