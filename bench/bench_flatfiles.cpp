#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

#include <QBuffer>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include <sys/resource.h>

namespace {

QByteArray randomResidues(qsizetype count, std::mt19937 &random)
{
    static const char bases[] = "ACGT";
    QByteArray residues(count, Qt::Uninitialized);
    char *out = residues.data();
    for (qsizetype i = 0; i < count; ++i)
        out[i] = bases[random() & 3];
    return residues;
}

QMFeaturePtr codingFeature(quint32 start, quint32 index)
{
    const QString location = QStringLiteral("join(%1..%2,%3..%4)")
                                 .arg(start + 1)
                                 .arg(start + 300)
                                 .arg(start + 401)
                                 .arg(start + 900);
    return QMFeature::featureWithKey(
        QStringLiteral("CDS"), QMLocation::locationWithDescriptor(location),
        {QMFeatureQualifier::qualifierWithName(QStringLiteral("gene"),
                                               QStringLiteral("\"gene%1\"").arg(index)),
         QMFeatureQualifier::qualifierWithName(QStringLiteral("product"),
                                               QStringLiteral("\"hypothetical protein\"")),
         QMFeatureQualifier::qualifierWithName(QStringLiteral("codon_start"),
                                               QStringLiteral("1"))});
}

QMSequencePtr annotatedRecord(qsizetype length, int features, std::mt19937 &random)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->setName(QStringLiteral("BENCH1"));
    sequence->setDescriptiveInformation(QStringLiteral("synthetic entry for timing"));
    sequence->setOrganismSpecies(QStringLiteral("Homo sapiens (human)"));
    QList<QMFeaturePtr> list;
    const quint32 step = quint32(length / std::max(features, 1));
    for (int i = 0; i < features; ++i)
        list.append(codingFeature(quint32(i) * step, quint32(i)));
    sequence->setFeatures(list);
    sequence->insertData(randomResidues(length, random), 0);
    return sequence;
}

void append(QByteArray &data, const QMSequence &sequence, const QString &format)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    sequence.writeTo(&buffer, format);
}

const QByteArray &largeEmblEntry()
{
    static const QByteArray data = [] {
        std::mt19937 random(7);
        QByteArray text;
        append(text, *annotatedRecord(100'000'000, 3000, random), QStringLiteral("embl"));
        return text;
    }();
    return data;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ParseEmbl(benchmark::State &state)
{
    const QByteArray &data = largeEmblEntry();
    QMSequence sequence;
    for (auto _ : state) {
        const bool parsed = sequence.parseData(data, QStringLiteral("embl"));
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["features"] = double(sequence.countOfFeatures());
    state.counters["peakMB"] = peakMegabytes();
    state.counters["inputMB"] = double(data.size()) / 1e6;
}
BENCHMARK(BM_ParseEmbl)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 1 writes into the same buffer each time, 0 into a new one: fresh memory costs
// page faults that can outweigh the formatting itself.
void BM_WriteEmbl(benchmark::State &state)
{
    std::mt19937 random(7);
    const QMSequencePtr sequence = annotatedRecord(100'000'000, 3000, random);
    const bool reuse = state.range(0) != 0;
    QByteArray data;
    if (reuse) {
        QBuffer warmUp(&data);
        warmUp.open(QIODevice::WriteOnly);
        sequence->writeTo(&warmUp, QStringLiteral("embl"));
    }
    for (auto _ : state) {
        if (reuse)
            data.truncate(0);
        else
            data = QByteArray();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(sequence->writeTo(&buffer, QStringLiteral("embl")));
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_WriteEmbl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 1 also makes every record's features, which records otherwise make only when
// they are first asked for them.
void BM_ParseEmblMany(benchmark::State &state)
{
    const bool makeFeatures = state.range(0) != 0;
    QByteArray data;
    {
        std::mt19937 random(11);
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        for (int i = 0; i < 100'000; ++i) {
            const QMSequencePtr entry = annotatedRecord(1500, 3, random);
            entry->setName(QStringLiteral("E%1").arg(i));
            entry->setAccessionNumbers(QStringLiteral("AB%1;").arg(i, 6, 10, QLatin1Char('0')));
            entry->writeTo(&buffer, QStringLiteral("embl"));
        }
    }
    // One untimed read first, so that every timed one finds the heap grown.
    QMSequenceArray().parseData(data, QStringLiteral("embl"));
    for (auto _ : state) {
        auto array = std::make_unique<QMSequenceArray>();
        const bool parsed = array->parseData(data, QStringLiteral("embl"));
        benchmark::DoNotOptimize(parsed);
        quint64 features = 0;
        if (makeFeatures)
            for (quint32 i = 0; i < array->count(); ++i)
                features += array->objectAtIndex(i)->countOfFeatures();
        state.counters["entries"] = double(array->count());
        state.counters["features"] = double(features);
        state.counters["peakMB"] = peakMegabytes();
        // Letting 100,000 records go is not part of reading them.
        state.PauseTiming();
        array.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["inputMB"] = double(data.size()) / 1e6;
}
BENCHMARK(BM_ParseEmblMany)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5);

void BM_ParseFastaMany(benchmark::State &state)
{
    QByteArray data;
    {
        std::mt19937 random(13);
        QMSequence record;
        for (int i = 0; i < 200'000; ++i) {
            record.parseData(randomResidues(2500, random), QStringLiteral("raw"));
            record.setName(QStringLiteral("read%1").arg(i));
            append(data, record, QStringLiteral("fasta"));
        }
    }
    // One untimed read first, so that every timed one finds the heap grown.
    QMSequenceArray().parseData(data, QStringLiteral("fasta"));
    for (auto _ : state) {
        auto array = std::make_unique<QMSequenceArray>();
        const bool parsed = array->parseData(data, QStringLiteral("fasta"));
        benchmark::DoNotOptimize(parsed);
        state.counters["entries"] = double(array->count());
        state.counters["peakMB"] = peakMegabytes();
        // Letting 100,000 records go is not part of reading them.
        state.PauseTiming();
        array.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["inputMB"] = double(data.size()) / 1e6;
}
BENCHMARK(BM_ParseFastaMany)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

} // namespace
