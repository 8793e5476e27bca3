#include "PeakMemory.h"

#include "editors/QMSequenceView.h"
#include "model/QMFileFormat.h"
#include "model/QMSequence.h"
#include "platform/UndoManager.h"
#include "tools/QMSequenceFile.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 ChromosomeLength = 250'000'000;
// Ten residues that the chromosome holds only at its very end.
const QByteArray Wanted = "GATTACAGAT";

// A chromosome of random nucleotides, made once: 250 MB.
const QMSequencePtr &chromosome()
{
    static const QMSequencePtr sequence = [] {
        QByteArray residues(ChromosomeLength, Qt::Uninitialized);
        quint64 state = 0x9E3779B97F4A7C15ull;
        for (char &residue : residues) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            residue = "ACGT"[state >> 62];
        }
        // Chance occurrences of the wanted residues are broken up, one is planted at the end.
        for (qsizetype at = residues.indexOf(Wanted); at >= 0; at = residues.indexOf(Wanted, at))
            residues[at] = 'C';
        residues.replace(ChromosomeLength - Wanted.size(), Wanted.size(), Wanted);
        auto record = std::make_shared<QMSequence>();
        record->parseData(residues, QStringLiteral("raw"));
        return record;
    }();
    return sequence;
}

// An editor view of 1600 by 1000 in a shown window, with an undo manager.
struct Editor
{
    Editor()
    {
        view.setInScrollView(true);
        view.setUndoManager(&undoManager);
        view.resize(1600 + view.verticalScrollBar()->sizeHint().width(), 1000);
        view.show();
        QApplication::processEvents();
    }
    QMSequenceView view;
    platform::UndoManager undoManager;
};

void BM_SetSequenceAndLayOut(benchmark::State &state)
{
    const QMSequencePtr &shown = chromosome();
    // A second record sharing the residues, so that each step really replaces the sequence.
    const QMSequencePtr other = QMSequence::withSequence(*shown, false);
    Editor editor;
    bool flip = false;
    for (auto _ : state) {
        editor.view.setSequence(flip ? shown : other);
        flip = !flip;
        benchmark::DoNotOptimize(editor.view.frameSize());
    }
    state.counters["lines"] = editor.view.lines();
    state.counters["height_px"] = editor.view.frameSize().height();
}
BENCHMARK(BM_SetSequenceAndLayOut)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    Editor editor;
    editor.view.setSequence(chromosome());
    editor.view.setSelectedRange({ChromosomeLength / 2, 1000});
    const double fraction = double(state.range(0)) / 100.0;
    editor.view.scrollPoint({0, (editor.view.frameSize().height() - 1000) * fraction});
    QImage image(editor.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        editor.view.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["residues_shown"] =
        double(editor.view.charactersPerLine()) * (1000 / editor.view.lineHeight());
}
BENCHMARK(BM_PaintViewport)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// The chromosome as a FASTA file on disk, written once.
const QString &chromosomeFile()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(QStringLiteral("chromosome.fasta"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            !chromosome()->writeTo(&out, QStringLiteral("fasta")))
            std::abort();
        return file;
    }();
    return path;
}

// A new record read from the chromosome's file as the sequence document reads it.
QMSequencePtr openChromosome()
{
    return QMSequenceFile::sequenceFileWithPath(
               chromosomeFile(), QMFileFormat::formatWithIdentifier(QStringLiteral("fasta")))
        ->readSequenceWithErrorIn();
}

// Later keystrokes into one record; the first one into a freshly read record is
// BM_TypeFirstResidueAfterOpening.
void BM_TypeResidueInTheMiddle(benchmark::State &state)
{
    const QMSequencePtr sequence = openChromosome();
    Editor editor;
    editor.view.setSequence(sequence);
    editor.view.setInsertionPoint(ChromosomeLength / 2);
    editor.view.autoScrollToSelection();
    editor.view.insertText(QStringLiteral("A"));
    QApplication::processEvents();
    for (auto _ : state) {
        editor.view.insertText(QStringLiteral("A"));
        // Redisplay and the end of the event's undo group.
        QApplication::processEvents();
    }
    state.counters["undo_steps"] = editor.undoManager.canUndo();
}
BENCHMARK(BM_TypeResidueInTheMiddle)->Unit(benchmark::kMillisecond);

// The first residue typed into the middle of a record just read from its file, whose
// residue buffer has never been edited: each step opens the file anew, untimed.
void BM_TypeFirstResidueAfterOpening(benchmark::State &state)
{
    Editor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.view.setSequence(nullptr);
        const QMSequencePtr sequence = openChromosome();
        editor.view.setSequence(sequence);
        editor.view.setInsertionPoint(ChromosomeLength / 2);
        editor.view.autoScrollToSelection();
        QApplication::processEvents();
        state.ResumeTiming();
        editor.view.insertText(QStringLiteral("A"));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TypeFirstResidueAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindNextOverTheWholeSequence(benchmark::State &state)
{
    Editor editor;
    editor.view.setSequence(chromosome());
    for (auto _ : state) {
        editor.view.setInsertionPoint(0);
        benchmark::DoNotOptimize(editor.view.selectNextOccurrenceOfString(
            QString::fromLatin1(Wanted.toLower()), true, false));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ChromosomeLength);
    state.counters["found_at"] = editor.view.selectedRange().location;
}

void BM_FindPreviousOverTheWholeSequence(benchmark::State &state)
{
    Editor editor;
    editor.view.setSequence(chromosome());
    const QString wanted = QString::fromLatin1(Wanted);
    for (auto _ : state) {
        editor.view.setSelectedRange({ChromosomeLength - quint32(Wanted.size()), 1});
        benchmark::DoNotOptimize(editor.view.selectNextOccurrenceOfString(wanted, false, true));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ChromosomeLength);
}
BENCHMARK(BM_FindPreviousOverTheWholeSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextOverTheWholeSequence)->Unit(benchmark::kMillisecond);

// Memory taken by showing, laying out and painting a sequence, beyond its residues and the
// painted image: the same for a thousand residues and for a chromosome. Measured as the
// peak resident size over the resident size before, which sees every allocation, large
// (mapped) blocks included.
void BM_MemoryBeyondTheResidues(benchmark::State &state)
{
    const QMSequencePtr sequence =
        state.range(0) == 0 ? std::make_shared<QMSequence>() : chromosome();
    if (state.range(0) == 0)
        sequence->parseData(QByteArray(1000, 'A'), QStringLiteral("raw"));
    double extra = 0;
    for (auto _ : state) {
        Editor editor;
        QApplication::processEvents();
        const double before = PeakMemory::residentMegabytes();
        PeakMemory::reset();
        editor.view.setSequence(sequence);
        QImage image(editor.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        editor.view.viewport()->render(&image);
        editor.view.scrollPoint({0, editor.view.frameSize().height() / 2});
        editor.view.viewport()->render(&image);
        extra = PeakMemory::megabytes() - before - double(image.sizeInBytes()) / (1 << 20);
    }
    state.counters["extra_MB"] = extra;
    state.counters["residues"] = sequence->length();
}
BENCHMARK(BM_MemoryBeyondTheResidues)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
