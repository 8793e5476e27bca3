// What a user pays with a bacterial genome of 10,000 annotations open: the feature map
// packed again after one edit, the map painted, and the annotations list shown and scrolled.
#include "editors/QMFeatureTableModel.h"
#include "editors/QMSequenceOutlineView.h"
#include "model/QMLocation.h"
#include "model/QMSequence.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 GenomeLength = 5'000'000;
constexpr int FeatureCount = 10'000;

// Genes spread over the genome, a third on the complement strand, every tenth split in two.
QMSequencePtr annotatedGenome()
{
    auto genome = std::make_shared<QMSequence>();
    genome->parseData(QByteArray(GenomeLength, 'A'), QStringLiteral("raw"));
    QList<QMFeaturePtr> features;
    // The seed is fixed, so each call builds the same genome and runs can be compared.
    quint64 state = 0x9E3779B97F4A7C15ull;
    // Gives a number from 0 to bound - 1 from the upper 31 bits of the state; the low bits of a
    // generator that wraps at 2^64 repeat with short periods.
    const auto next = [&state](quint32 bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return quint32((state >> 33) % bound);
    };
    for (int i = 0; i < FeatureCount; ++i) {
        // The start lies between 1 and 4,996,000 and the end at most 3,199 further, so the largest
        // end, 4,999,199, stays inside the genome.
        const quint32 start = next(GenomeLength - 4000) + 1;
        const quint32 end = start + 200 + next(3000);
        QString text = QStringLiteral("%1..%2").arg(start).arg(end);
        // The end is at least start + 200, so the second part, from start + 150, is never empty.
        if (i % 10 == 0)
            text = QStringLiteral("join(%1..%2,%3..%4)")
                       .arg(start)
                       .arg(start + 100)
                       .arg(start + 150)
                       .arg(end);
        // Follows the split so that it wraps the whole text: feature 30 becomes
        // complement(join(...)), feature 3 the complement of a plain range.
        if (i % 3 == 0)
            text = QStringLiteral("complement(%1)").arg(text);
        features.append(
            QMFeature::featureWithKey(i % 2 ? QStringLiteral("CDS") : QStringLiteral("gene"),
                                      QMLocation::locationWithDescriptor(text),
                                      {QMFeatureQualifier::qualifierWithNameTextValue(
                                          QStringLiteral("gene"), QStringLiteral("g%1").arg(i))}));
    }
    genome->setFeatures(features);
    return genome;
}

// The map the size of a wide outline panel, the whole genome across it.
struct Outline
{
    Outline() : genome(annotatedGenome())
    {
        view.resize(1200, 400);
        view.show();
        view.setSequence(genome);
        view.setFrameSize({1200, 400});
        QApplication::processEvents();
    }
    // Declared before the view, so it is ready when the constructor body uses it and is released
    // after the view is destroyed.
    QMSequencePtr genome;
    QMSequenceOutlineView view;
};

void BM_OutlineLayoutAfterOneFeatureChanges(benchmark::State &state)
{
    Outline outline;
    const QMFeaturePtr feature = outline.genome->objectInFeaturesAtIndex(FeatureCount / 2);
    quint32 shift = 0;
    for (auto _ : state) {
        ++shift;
        // The start cycles through 1000 to 1099: step 1 gives 1001, step 100 gives 1000.
        // Successive steps differ, so each one really moves the feature.
        feature->setLocation(QMLocation::locationWithRange({1000 + shift % 100, 500}, -1));
        // What the edit's event costs the map once it ends (its drawing is measured below).
        outline.view.calculateFeatureGeometry();
    }
    state.counters["upper_lanes"] = outline.view.maxUpperPos();
    state.counters["lower_lanes"] = outline.view.maxLowerPos();
}
BENCHMARK(BM_OutlineLayoutAfterOneFeatureChanges)->Unit(benchmark::kMillisecond);

void BM_OutlinePaint(benchmark::State &state)
{
    Outline outline;
    QImage image(outline.view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        outline.view.viewport()->render(&image);
}
BENCHMARK(BM_OutlinePaint)->Unit(benchmark::kMillisecond);

void BM_AnnotationsListShowAndScroll(benchmark::State &state)
{
    const QMSequencePtr genome = annotatedGenome();
    QImage image(360, 300, QImage::Format_RGB32);
    for (auto _ : state) {
        // Model and list are made anew in each step, so their construction is timed too. The model
        // comes first and so outlives the list that points to it.
        QMFeatureTableModel model;
        QTableView list;
        list.setModel(&model);
        list.resize(image.size());
        model.setSequence(genome);
        list.show();
        list.render(&image);
        for (int page = 0; page < 10; ++page) {
            // Page 0 is the top and page 9 nine tenths down: a maximum of 1000 gives 0, 100 and so
            // on to 900.
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() * page / 10);
            list.render(&image);
        }
    }
}
BENCHMARK(BM_AnnotationsListShowAndScroll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // QApplication chooses its platform plugin when constructed, so the default must be set before
    // it; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
