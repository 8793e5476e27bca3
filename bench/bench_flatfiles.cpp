#include "PeakMemory.h"

#include "model/QMFileFormat.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "tools/QMSequenceFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <random>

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

QByteArray largeEmblEntry()
{
    std::mt19937 random(7);
    QByteArray text;
    append(text, *annotatedRecord(100'000'000, 3000, random), QStringLiteral("embl"));
    return text;
}

QByteArray manyEmblEntries()
{
    QByteArray data;
    std::mt19937 random(11);
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    for (int i = 0; i < 100'000; ++i) {
        const QMSequencePtr entry = annotatedRecord(1500, 3, random);
        entry->setName(QStringLiteral("E%1").arg(i));
        entry->setAccessionNumbers(QStringLiteral("AB%1;").arg(i, 6, 10, QLatin1Char('0')));
        entry->writeTo(&buffer, QStringLiteral("embl"));
    }
    return data;
}

QByteArray manyFastaRecords()
{
    QByteArray data;
    std::mt19937 random(13);
    QMSequence record;
    for (int i = 0; i < 242'000; ++i) {
        record.parseData(randomResidues(1000, random), QStringLiteral("raw"));
        record.setName(QStringLiteral("read%1").arg(i));
        append(data, record, QStringLiteral("fasta"));
    }
    return data;
}

// A file on disk, written once per case; its bytes are not kept in memory, so the case's
// peak is that of opening it.
class DiskFile
{
public:
    DiskFile(const char *name, const QByteArray &data) : m_path(m_dir.filePath(name))
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            std::abort();
        m_size = data.size();
    }
    QString path() const { return m_path; }
    qint64 size() const { return m_size; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_size = 0;
};

// Opens a file as the sequence document does (QMSequenceFile in the file's format) into new
// records, asks every record for its features when told to, which makes them all, and lets
// the records go untimed. The freed heap goes back to the kernel before each read
// (malloc_trim), so that every read pays for fresh pages as a newly started application
// does. The peak resident size is that of the case alone, everything the process holds
// included; bench/compare.sh measures whole processes.
void openFile(benchmark::State &state, const DiskFile &file, const char *format, bool features)
{
    const QMFileFormat *fileFormat =
        QMFileFormat::formatWithIdentifier(QString::fromLatin1(format));
    if (!fileFormat) {
        state.SkipWithError("no format table: run from the build tree");
        return;
    }
    malloc_trim(0);
    PeakMemory::reset();
    quint64 records = 0, madeFeatures = 0;
    for (auto _ : state) {
        QMSequenceArrayPtr array = QMSequenceFile::sequenceFileWithPath(file.path(), fileFormat)
                                       ->readSequencesWithErrorIn();
        if (!array) {
            state.SkipWithError("the file did not read");
            return;
        }
        records = array->count();
        madeFeatures = 0;
        if (features)
            for (const QMSequencePtr &sequence : *array)
                madeFeatures += sequence->countOfFeatures();
        state.PauseTiming();
        array.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.size());
    state.counters["records"] = double(records);
    state.counters["features"] = double(madeFeatures);
    state.counters["fileMB"] = double(file.size()) / 1e6;
    state.counters["peakMB"] = PeakMemory::megabytes();
}

// One entry of 100 Mbp with 3,000 features. Argument 1 makes every feature; 0 leaves them
// to be made when first asked for.
void BM_OpenEmbl(benchmark::State &state)
{
    static const DiskFile file("large.embl", largeEmblEntry());
    openFile(state, file, "embl", state.range(0) != 0);
}
BENCHMARK(BM_OpenEmbl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 entries of 1,500 bp with three features each.
void BM_OpenEmblMany(benchmark::State &state)
{
    static const DiskFile file("many.embl", manyEmblEntries());
    openFile(state, file, "embl", state.range(0) != 0);
}
BENCHMARK(BM_OpenEmblMany)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray oneFastaRecord()
{
    std::mt19937 random(17);
    QMSequence record;
    record.parseData(randomResidues(250'000'000, random), QStringLiteral("raw"));
    record.setName(QStringLiteral("chr1"));
    QByteArray data;
    append(data, record, QStringLiteral("fasta"));
    return data;
}

// One chromosome of 250 Mbp (254 MB).
void BM_OpenFasta(benchmark::State &state)
{
    static const DiskFile file("one.fasta", oneFastaRecord());
    openFile(state, file, "fasta", false);
}
BENCHMARK(BM_OpenFasta)->Unit(benchmark::kMillisecond)->UseRealTime();

// 242,000 reads of 1,000 bases (253 MB).
void BM_OpenFastaMany(benchmark::State &state)
{
    static const DiskFile file("many.fasta", manyFastaRecords());
    openFile(state, file, "fasta", false);
}
BENCHMARK(BM_OpenFastaMany)->Unit(benchmark::kMillisecond)->UseRealTime();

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

} // namespace
