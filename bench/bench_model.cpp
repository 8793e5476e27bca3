#include "model/QMLocation.h"
#include "model/QMSequence.h"
#include "model/QMTrace.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <random>

#include <io_lib/Read.h>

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

// A Sanger read as a sequencer writes it: 1,000 called bases over 12,000 points, as ZTR.
QByteArray makeZtrTrace()
{
    constexpr int points = 12'000;
    constexpr int bases = 1'000;
    Read *read = read_allocate(points, bases);
    for (int point = 0; point < points; ++point) {
        read->traceA[point] = TRACE(point * 7 % 1000);
        read->traceC[point] = TRACE(point * 11 % 1000);
        read->traceG[point] = TRACE(point * 13 % 1000);
        read->traceT[point] = TRACE(point * 17 % 1000);
    }
    read->maxTraceVal = 999;
    for (int i = 0; i < bases; ++i) {
        read->base[i] = "ACGT"[i % 4];
        read->basePos[i] = uint_2(6 + 12 * i);
        read->prob_A[i] = read->prob_C[i] = read->prob_G[i] = read->prob_T[i] = char(i % 60);
    }
    mFILE *file = mfcreate(nullptr, 0);
    mfwrite_reading(file, read, TT_ZTR);
    const QByteArray data(file->data, qsizetype(file->size));
    mfdestroy(file);
    read_deallocate(read);
    return data;
}

// Opening a trace: the trace reader process decodes it, the application checks the result
// and builds its record; every base call is then read once.
void BM_ReadTrace(benchmark::State &state)
{
    const QByteArray data = makeZtrTrace();
    for (auto _ : state) {
        const QMTracePtr trace = QMTrace::traceWithStadenData(data, TT_ZTR);
        if (!trace) {
            state.SkipWithError("the trace could not be read");
            break;
        }
        float confidence = 0;
        for (quint32 i = 0; i < trace->numberOfBaseCalls(); ++i)
            confidence += trace->baseCallAtIndex(i).confidence;
        benchmark::DoNotOptimize(confidence);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ReadTrace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
