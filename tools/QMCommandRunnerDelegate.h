#pragma once

#include "platform/DelegatePointer.h"

#include <QByteArray>

class QMCommandRunner;

// What a command runner tells its owner, always on the main thread. Every operation is
// optional: the default bodies do nothing. A launched runner may outlive its delegate; it
// then tells nobody.
class QMCommandRunnerDelegate : public platform::DelegateLifetime
{
public:
    virtual ~QMCommandRunnerDelegate() = default;

    // One piece of standard output (1 to 512 bytes) in the order the program wrote it,
    // before the piece joins the collected output.
    virtual void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data)
    {
        Q_UNUSED(runner);
        Q_UNUSED(data);
    }
    // Likewise for standard error.
    virtual void commandRunnerGotErrorData(QMCommandRunner *runner, const QByteArray &data)
    {
        Q_UNUSED(runner);
        Q_UNUSED(data);
    }
    // A launched program has ended and all its output was delivered; the runner is idle
    // again, so its results are final. The runner stays alive until this returns.
    virtual void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
    {
        Q_UNUSED(runner);
        Q_UNUSED(code);
    }
};
