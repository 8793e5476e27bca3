#pragma once

#include "tools/QMCommandRunner.h"

#include <QString>
#include <QStringList>

#include <memory>

// The test binary doubles as the child program: with TARMELO_TEST_CHILD naming a mode,
// main() acts as that child instead of running the tests.
inline const char *const TestChildVariable = "TARMELO_TEST_CHILD";

// Runs the child mode; answers the process's exit status.
int runTestChild(const char *mode, int argc, char **argv);

// A runner that starts this binary as the child of the given mode.
std::shared_ptr<QMCommandRunner> childRunner(const QString &mode,
                                             const QStringList &arguments = {});
