#include "editors/QMAlignmentOutlineView.h"
#include "editors/QMAlignmentView.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

#include "platform/UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr quint32 Members = 1000;
constexpr quint32 Columns = 10'000;

// Members of random nucleotides with a gap in about every tenth column, as aligned reads
// look; names of ten letters.
QMSequenceArrayPtr makeAlignment(quint32 members, quint32 columns)
{
    quint64 state = 0x9E3779B97F4A7C15ull;
    QList<QMSequencePtr> sequences;
    sequences.reserve(members);
    for (quint32 m = 0; m < members; ++m) {
        QByteArray residues(columns, Qt::Uninitialized);
        for (char &residue : residues) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const quint32 pick = quint32(state >> 58);
            residue = pick < 6 ? '-' : "ACGT"[pick & 3];
        }
        auto sequence = std::make_shared<QMSequence>();
        sequence->parseData(residues, QStringLiteral("raw"));
        sequence->setName(QStringLiteral("member%1").arg(m, 4, 10, QLatin1Char('0')));
        sequence->setMoleculeType(QMMoleculeType().dnaMoleculeType());
        sequences.append(sequence);
    }
    return QMSequenceArray::arrayWithArray(sequences);
}

// A thousand members of ten thousand columns, made once.
const QMSequenceArrayPtr &alignment()
{
    static const QMSequenceArrayPtr array = makeAlignment(Members, Columns);
    return array;
}

// An alignment view whose viewport is 1600 by 1000, in a shown window, the consensus on.
struct Editor
{
    Editor()
    {
        view.setInScrollView(true);
        view.setDrawConsensus(true);
        view.resize(1600 + view.verticalScrollBar()->sizeHint().width(),
                    1000 + view.horizontalScrollBar()->sizeHint().height());
        view.show();
        QApplication::processEvents();
    }
    QMAlignmentView view;
};

// One step of an edit that goes back and forth: kind 0 replaces the residue at the place
// (by turns with "A" and "C"), kind 1 inserts the residue there and, on the next step,
// removes it again.
void editMember(QMSequence &member, quint32 at, int64_t kind, bool flip, const char *residue)
{
    if (kind == 0)
        member.replaceCharactersInRange({at, 1}, QByteArray(flip ? "A" : "C"));
    else if (flip)
        member.replaceCharactersInRange({at, 1}, QByteArray());
    else
        member.insertData(residue, at);
}

size_t allocatedBytes()
{
    return mallinfo2().uordblks;
}

// Showing the array: observing it, measuring the thousand names, finding the longest member
// and wrapping into line groups, up to the view's new frame.
void BM_SetAlignmentAndLayOut(benchmark::State &state)
{
    const QMSequenceArrayPtr &shown = alignment();
    // Another array of the same members, so that each step really changes the array shown.
    const QMSequenceArrayPtr other = QMSequenceArray::withSequenceArray(*shown, false);
    Editor editor;
    bool flip = false;
    for (auto _ : state) {
        editor.view.setSequences(flip ? shown : other);
        flip = !flip;
        benchmark::DoNotOptimize(editor.view.frameSize());
    }
    state.counters["line_groups"] = editor.view.layout().lineGroups();
    state.counters["height_px"] = editor.view.frameSize().height();
}
BENCHMARK(BM_SetAlignmentAndLayOut)->Unit(benchmark::kMillisecond);

// One member's residues change, as an edit makes them: the view hears of it, lays out again
// when the length changed, and redraws what changed (the event loop runs the redisplay).
// Argument 0 replaces a residue (same length), 1 inserts one and removes it again.
void BM_RelayOutAfterMemberChange(benchmark::State &state)
{
    const QMSequenceArrayPtr array = alignment()->copy();
    Editor editor;
    editor.view.setSequences(array);
    QApplication::processEvents();
    const QMSequencePtr member = array->objectAtIndex(Members / 2);
    const quint32 at = Columns / 2;
    // The changed cell in sight, so that its redisplay is painted.
    editor.view.scrollRectToVisible(editor.view.layout().rectOfCharacterAtIndex(at, Members / 2));
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        editMember(*member, at, state.range(0), flip, "A");
        flip = !flip;
        QApplication::processEvents();
    }
    state.counters["line_groups"] = editor.view.layout().lineGroups();
}
BENCHMARK(BM_RelayOutAfterMemberChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Painting the whole 1600 by 1000 viewport at the top, middle or end of the alignment
// (argument 0: percent down), wrapped to the width or (argument 1 set) in one line group
// scrolled across to the same fraction.
void BM_PaintViewport(benchmark::State &state)
{
    Editor editor;
    editor.view.setAutoWrap(state.range(1) == 0);
    editor.view.setSequences(alignment());
    editor.view.setSelection(QMMakeAlignmentBlockSelection(Columns / 2 - 20, Columns / 2 + 20,
                                                           Members / 2 - 20, Members / 2 + 20));
    const double fraction = double(state.range(0)) / 100.0;
    const QSizeF frame = editor.view.frameSize();
    const QSizeF shown = editor.view.viewport()->size();
    editor.view.scrollPoint(
        {(frame.width() - shown.width()) * fraction, (frame.height() - shown.height()) * fraction});
    QImage image(editor.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        editor.view.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
    const QMAlignmentLayout &layout = editor.view.layout();
    state.counters["cells_shown"] =
        std::min<double>(layout.charactersPerLine(), shown.width() / layout.characterWidth()) *
        (shown.height() / layout.lineHeight());
}
BENCHMARK(BM_PaintViewport)
    ->ArgsProduct({{0, 50, 100}, {0, 1}})
    ->ArgNames({"percent", "one_group"})
    ->Unit(benchmark::kMillisecond);

// Sliding a block of 10 columns over 100 members by one column, back and forth: the edit,
// the notifications, the undo entry and the redisplay (the event loop runs it).
void BM_SlideBlock(benchmark::State &state)
{
    const QMSequenceArrayPtr array = alignment()->copy();
    constexpr quint32 first = Members / 2 - 50;
    constexpr quint32 at = Columns / 2;
    // Room on both sides of the block in every member.
    for (quint32 m = first; m < first + 100; ++m) {
        const QMSequencePtr member = array->objectAtIndex(m);
        member->replaceCharactersInRange({at - 2, 2}, QByteArray("--"));
        member->replaceCharactersInRange({at, 10}, QByteArray("ACGTACGTAC"));
        member->replaceCharactersInRange({at + 10, 2}, QByteArray("--"));
    }
    Editor editor;
    platform::UndoManager undoManager;
    editor.view.setUndoManager(&undoManager);
    editor.view.setSequences(array);
    editor.view.setSelectedRange({at, 10}, {first, 100});
    editor.view.autoScrollToSelection();
    QApplication::processEvents();
    bool forward = true;
    for (auto _ : state) {
        if (editor.view.moveSelectionForward(forward, 1, false) != 1)
            state.SkipWithError("the block did not move");
        forward = !forward;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SlideBlock)->Unit(benchmark::kMillisecond);

// Selecting a whole column of the thousand members, and its redisplay.
void BM_SelectColumn(benchmark::State &state)
{
    Editor editor;
    editor.view.setSequences(alignment());
    QApplication::processEvents();
    quint32 column = 0;
    for (auto _ : state) {
        editor.view.setSelectedRange({column, 1}, {0, Members});
        column = (column + 1) % 40;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SelectColumn)->Unit(benchmark::kMillisecond);

// Pasting a text of 1,000 rows of 100 residues as a new member, undoable, and its layout.
void BM_PasteRows(benchmark::State &state)
{
    const QMSequenceArrayPtr array = alignment()->copy();
    Editor editor;
    platform::UndoManager undoManager;
    editor.view.setUndoManager(&undoManager);
    editor.view.setSequences(array);
    QString text;
    for (int row = 0; row < 1000; ++row)
        text += QString(100, QLatin1Char("ACGT"[row & 3])) + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
    QApplication::processEvents();
    for (auto _ : state) {
        editor.view.paste();
        QApplication::processEvents();
        state.PauseTiming();
        array->removeLastObject();
        undoManager.removeAllActions();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteRows)->Unit(benchmark::kMillisecond);

// Heap taken by showing, laying out and painting an alignment at two places, beyond its
// members: for a thousand members of a thousand and of ten thousand columns.
void BM_MemoryBeyondTheAlignment(benchmark::State &state)
{
    const QMSequenceArrayPtr array =
        state.range(0) == 0 ? makeAlignment(Members, Columns / 10) : alignment();
    size_t extra = 0;
    for (auto _ : state) {
        Editor editor;
        const size_t before = allocatedBytes();
        editor.view.setSequences(array);
        QImage image(editor.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const size_t withImage = allocatedBytes();
        editor.view.viewport()->render(&image);
        editor.view.scrollPoint({0, editor.view.frameSize().height() / 2});
        editor.view.viewport()->render(&image);
        extra = allocatedBytes() - withImage + (withImage - before - image.sizeInBytes());
    }
    state.counters["extra_bytes"] = double(extra);
    state.counters["columns"] = array->longestLength();
}
BENCHMARK(BM_MemoryBeyondTheAlignment)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The outline inspector's overview of the alignment, shown in a viewport of 640 by 400 as
// the panel shows it: the width follows the panel, the height at least 5 points a member.
struct Outline
{
    Outline()
    {
        view.setInScrollView(true);
        view.resize(640 + view.verticalScrollBar()->sizeHint().width(),
                    400 + view.horizontalScrollBar()->sizeHint().height());
        view.show();
        QApplication::processEvents();
    }
    QMAlignmentOutlineView view;
};

// Showing an array in the overview: observing it, counting the agreement of every column and
// finding every member's runs of residues (nothing left for the first drawing).
void BM_AlignmentOutlineLayOut(benchmark::State &state)
{
    const QMSequenceArrayPtr &shown = alignment();
    const QMSequenceArrayPtr other = QMSequenceArray::withSequenceArray(*shown, false);
    Outline outline;
    bool flip = false;
    for (auto _ : state) {
        outline.view.setSequences(flip ? other : shown);
        outline.view.layOut();
        flip = !flip;
    }
    state.counters["columns"] = outline.view.xMax();
}
BENCHMARK(BM_AlignmentOutlineLayOut)->Unit(benchmark::kMillisecond);

// Painting the whole viewport of the laid-out overview at the top of the alignment: the
// shading of every column (averaged per point) and the bars of the members in sight.
void BM_AlignmentOutlinePaint(benchmark::State &state)
{
    Outline outline;
    outline.view.setSequences(alignment());
    outline.view.layOut();
    QImage image(outline.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        outline.view.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["frame_height"] = outline.view.frameSize().height();
}
BENCHMARK(BM_AlignmentOutlinePaint)->Unit(benchmark::kMillisecond);

// One member changes while the overview shows the alignment: the edit, its notification,
// recounting the columns it touched and the member's runs, and painting the viewport again.
// Argument 0 replaces a residue in the middle; 1 inserts a gap there (shifting the rest of
// the member, so half the columns are recounted) and removes it again.
void BM_AlignmentOutlineAfterMemberChange(benchmark::State &state)
{
    const QMSequenceArrayPtr array = alignment()->copy();
    Outline outline;
    outline.view.setSequences(array);
    outline.view.layOut();
    const QMSequencePtr member = array->objectAtIndex(Members / 2);
    const quint32 at = Columns / 2;
    QImage image(outline.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    bool flip = false;
    for (auto _ : state) {
        editMember(*member, at, state.range(0), flip, "-");
        flip = !flip;
        outline.view.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AlignmentOutlineAfterMemberChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
