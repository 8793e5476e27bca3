#include "model/QMLocation.h"
#include "model/QMSequence.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// One FASTA record of the given residue count in lines of the given width.
QByteArray makeFasta(qsizetype residues, qsizetype lineLength)
{
    // Random bases repeated from a block much longer than a line, which is cheap to make.
    QByteArray block(1 << 20, Qt::Uninitialized);
    std::mt19937 random(42);
    for (char &base : block)
        base = "ACGT"[random() & 3];

    QByteArray data = ">chr1 synthetic chromosome\n";
    data.reserve(data.size() + residues + residues / lineLength + 1);
    for (qsizetype done = 0; done < residues; done += lineLength) {
        const qsizetype count = std::min(lineLength, residues - done);
        data.append(block.constData() + done % (block.size() - lineLength), count);
        data.append('\n');
    }
    return data;
}

// The parser alone, from bytes in memory into one reused record whose residue pages stay
// mapped: not what opening a file costs a user (BM_OpenFasta measures that).
void BM_ParseFasta(benchmark::State &state)
{
    const QByteArray data = makeFasta(250'000'000, state.range(0));
    QMSequence sequence;
    for (auto _ : state) {
        const bool parsed = sequence.parseData(data, QStringLiteral("fasta"));
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(sequence.bytes());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["residues"] = double(sequence.length());
}
BENCHMARK(BM_ParseFasta)->Arg(60)->Arg(76)->Unit(benchmark::kMillisecond);

// Location texts as feature tables write them; the last ones need the grammar's expressions.
void BM_LocationWithDescriptor(benchmark::State &state)
{
    static const QString texts[] = {
        QStringLiteral("1201..2100"),
        QStringLiteral("complement(3300..4211)"),
        QStringLiteral("join(101..400,501..1000)"),
        QStringLiteral("<1..>2100"),
        QStringLiteral("complement(join(J00194.1:100..202, 1..12))"),
        QStringLiteral("order(1..2,\"acgt\")"),
    };
    const QString &text = texts[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(QMLocation::locationWithDescriptor(text));
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_LocationWithDescriptor)->DenseRange(0, 5);

} // namespace

BENCHMARK_MAIN();
