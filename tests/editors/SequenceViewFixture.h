#pragma once

#include "editors/QMSequenceView.h"
#include "model/QMSequence.h"
#include "platform/UndoManager.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRawFont>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>
#include <ostream>

inline void PrintTo(const QMRange &range, std::ostream *os)
{
    *os << '(' << range.location << ", " << range.length << ')';
}

// Metrics with round numbers: cap height 10, mean width 6. The layout then reads
// characterWidth 12, block 120 + gap 6, lineHeight 20, margins left 9, right 8, top and
// bottom 8.
inline QMResidueFontMetrics exactMetrics(const QRawFont &, const QRawFont &)
{
    return {10, 6, 5, 4};
}

// A view that counts its beeps instead of sounding them.
class TestSequenceView : public QMSequenceView
{
public:
    using QMSequenceView::QMSequenceView;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

inline QMSequencePtr makeSequence(const QByteArray &residues,
                                  QMMoleculeType type = QMMoleculeType().dnaMoleculeType())
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->parseData(residues, QStringLiteral("raw"));
    sequence->setMoleculeType(type);
    return sequence;
}

inline QByteArray residuesOf(const QMSequence &sequence)
{
    return sequence.dataWithCharactersInRange({0, sequence.length()});
}

// The first and last rows of each band of rows that hold the position numbers' red, from the
// top.
inline std::vector<std::pair<int, int>> redRowBands(const QImage &image)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool red = false;
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 110 && c.blue() < 110;
        }
        if (!red)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// A view with exact metrics and 6 fixed blocks of 10 residues a line, in a parent widget,
// with its own undo manager.
class SequenceViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = new TestSequenceView(&window);
        view->setFontMeasure(&exactMetrics);
        view->setAutoWrap(false);
        view->setUndoManager(&undoManager);
        window.resize(900, 400);
        view->resize(900, 400);
        // Shown, so that the viewport has its size.
        window.show();
    }

    QMSequencePtr show(const QByteArray &residues,
                       QMMoleculeType type = QMMoleculeType().dnaMoleculeType())
    {
        sequence = makeSequence(residues, type);
        view->setSequence(sequence);
        return sequence;
    }

    // Ends the event's undo group, as returning to the event loop does.
    void endEvent() { QApplication::processEvents(); }

    QWidget window;
    TestSequenceView *view = nullptr;
    platform::UndoManager undoManager;
    QMSequencePtr sequence;
};
