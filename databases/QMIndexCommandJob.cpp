#include "databases/QMIndexCommandJob.h"

#include "tools/QMCommandRunner.h"

QMIndexCommandJob::QMIndexCommandJob()
{
    replaceCommandRunner();
}

QMIndexCommandJob::~QMIndexCommandJob()
{
    m_commandRunner->setDelegate(nullptr);
    m_commandRunner->stop();
}

void QMIndexCommandJob::replaceCommandRunner()
{
    if (m_commandRunner) {
        m_commandRunner->setDelegate(nullptr);
        m_commandRunner->stop();
    }
    m_commandRunner = QMCommandRunner::create();
    m_commandRunner->setDelegate(this);
}

void QMIndexCommandJob::start()
{
    if (!canStart())
        return;
    const auto hold = keepAlive();
    // A retry right after a stop: the stopped program may not have ended yet.
    if (m_commandRunner->isActive())
        replaceCommandRunner();
    prepareRun();
    QMJob::start();
    // An observer of the start may have stopped the job already.
    if (!isRunning())
        return;
    configureCommandRunner(*m_commandRunner);
    m_commandRunner->setStdinWriteMode(QMCommandRunnerStdinNull);
    if (!m_commandRunner->launch())
        fail();
}

void QMIndexCommandJob::stop()
{
    if (!canStop())
        return;
    const auto hold = keepAlive();
    m_commandRunner->stop();
    QMJob::stop();
}

QString QMIndexCommandJob::errorText() const
{
    return QString::fromUtf8(m_commandRunner->errorData().value_or(QByteArray())).trimmed();
}

void QMIndexCommandJob::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    // A stopped job stays stopped when its program ends.
    if (runner != m_commandRunner.get() || !isRunning())
        return;
    const auto hold = keepAlive();
    if (code == 0)
        succeed();
    else
        fail();
}
