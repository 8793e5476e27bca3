// What the EMBOSS front-end costs: opening a program's form (its ACD file read through
// acdpretty and acdtable, then every field built), and the tools-tree assembly with and
// without the front-end's scripts, whose difference is what writing them costs.
#include "AcdDefinition.h"
#include "ProgramForm.h"
#include "ToolsTree.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// BM_OpenForm's argument is an index into this array, so the DenseRange(0, 2) at its registration
// must change with the number of entries.
const char *const Programs[] = {"restrict", "needle", "eprimer32"};

void BM_OpenForm(benchmark::State &state)
{
    // Built once before the loop, so the timing leaves out the tree's own construction.
    const quarrow::ToolsTree tree(QStringLiteral(TARMELO_QUARROW_TREE));
    const QString program = QString::fromLatin1(Programs[state.range(0)]);
    qsizetype fields = 0;
    for (auto _ : state) {
        QString error;
        const std::optional<quarrow::AcdDefinition> definition =
            quarrow::AcdDefinition::read(tree, program, &error);
        if (!definition) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        // The form lives for one pass, so destroying it is timed along with building it.
        const quarrow::ProgramForm form(*definition);
        fields = form.fieldNames().size();
    }
    state.SetLabel(program.toStdString());
    state.counters["fields"] = double(fields);
}
BENCHMARK(BM_OpenForm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_AssembleTree(benchmark::State &state)
{
    // All three iterations are given the same target path; the folder is deleted when the function
    // returns.
    QTemporaryDir folder;
    QStringList arguments{QStringLiteral(TARMELO_ASSEMBLE_SCRIPT),
                          folder.filePath(QStringLiteral("quarrow")), QStringLiteral("26")};
    if (state.range(0))
        arguments.append(QStringLiteral(TARMELO_FRONTEND));
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sh"), arguments);
        // The wait also fails when sh cannot be started or runs beyond 120 seconds.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError(process.readAllStandardError().constData());
            return;
        }
    }
    state.SetLabel(state.range(0) ? "with the front-end scripts" : "without them");
}
BENCHMARK(BM_AssembleTree)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the benchmark flags out of argc and argv, after QApplication has taken Qt's own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
