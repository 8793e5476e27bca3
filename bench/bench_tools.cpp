#include "tools/QMCommandRunner.h"
#include "tools/QMCommandRunnerDelegate.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype CatBytes = 20 << 20;

// Ends an event loop when the launched program's end arrives.
class EndWaiter : public QMCommandRunnerDelegate
{
public:
    void commandRunnerCommandEndedWithCode(QMCommandRunner *, int code) override
    {
        status = code;
        loop.quit();
    }
    int wait()
    {
        loop.exec();
        return status;
    }

    QEventLoop loop;
    int status = -1;
};

std::shared_ptr<QMCommandRunner> catRunner(const QByteArray &input)
{
    auto runner = QMCommandRunner::create();
    runner->setCommandPath(QStringLiteral("/bin/cat"));
    runner->setInputData(input);
    return runner;
}

// 20 MB in through standard input and out again, collected. Argument 0: run on the main
// thread (deliveries are direct calls); 1: launch, each piece handed to the running event
// loop and waited for.
void BM_RunCatThroughput(benchmark::State &state)
{
    const QByteArray input(CatBytes, 'x');
    const bool launched = state.range(0) == 1;
    for (auto _ : state) {
        auto runner = catRunner(input);
        EndWaiter waiter;
        runner->setDelegate(&waiter);
        if (launched) {
            runner->launch();
            waiter.wait();
        } else {
            runner->run();
        }
        if (runner->outputData().value_or(QByteArray()).size() != CatBytes)
            state.SkipWithError("cat lost bytes");
    }
    state.SetBytesProcessed(state.iterations() * CatBytes);
    state.SetLabel(launched ? "launch" : "run");
}
BENCHMARK(BM_RunCatThroughput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From launch until the end of a program that exits at once has been delivered.
void BM_LaunchImmediateExit(benchmark::State &state)
{
    for (auto _ : state) {
        auto runner = QMCommandRunner::create();
        runner->setCommandPath(QStringLiteral("/bin/true"));
        EndWaiter waiter;
        runner->setDelegate(&waiter);
        runner->launch();
        waiter.wait();
    }
}
BENCHMARK(BM_LaunchImmediateExit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same program run synchronously, for comparison: the cost of spawning and reaping.
void BM_RunImmediateExit(benchmark::State &state)
{
    for (auto _ : state) {
        auto runner = QMCommandRunner::create();
        runner->setCommandPath(QStringLiteral("/bin/true"));
        runner->run();
    }
}
BENCHMARK(BM_RunImmediateExit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Building one child's environment from the defaults, the tools folders and the support folder.
void BM_BuildEnvironment(benchmark::State &state)
{
    auto runner = QMCommandRunner::create();
    for (auto _ : state)
        benchmark::DoNotOptimize(runner->environment());
}
BENCHMARK(BM_BuildEnvironment)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
