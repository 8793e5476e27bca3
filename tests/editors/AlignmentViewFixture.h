#pragma once

#include "GeometryPrinters.h"
#include "editors/QMAlignmentView.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QImage>
#include <QRawFont>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

// Cap height 10, mean width 8, number cap height 6: rows 20 high, cells 16 wide, number rows
// 12, 8 between groups, margins left 6 and top 2, name insets 11.2.
inline QMResidueFontMetrics alignmentMetrics(const QRawFont &, const QRawFont &)
{
    return {10, 8, 6, 5};
}

// Names 5.2 a letter: the eight-letter names make a name column of 64, so the residue cells
// start at x 70.
constexpr double AlignmentNameAdvance = 5.2;
constexpr double AlignmentResidueLeft = 70;

inline QMSequencePtr alignmentMember(const QString &name, const QByteArray &residues,
                                     QMMoleculeType type)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->parseData(residues, QStringLiteral("raw"));
    sequence->setName(name);
    sequence->setMoleculeType(type);
    return sequence;
}

// Members "member00", "member01", ... of the residues.
inline QMSequenceArrayPtr makeAlignment(const QList<QByteArray> &residues,
                                        QMMoleculeType type = QMMoleculeType().dnaMoleculeType())
{
    QList<QMSequencePtr> members;
    for (qsizetype i = 0; i < residues.size(); ++i)
        members.append(alignmentMember(QStringLiteral("member%1").arg(i, 2, 10, QLatin1Char('0')),
                                       residues.at(i), type));
    return QMSequenceArray::arrayWithArray(members);
}

// A view that counts its beeps instead of sounding them.
class TestAlignmentView : public QMAlignmentView
{
public:
    using QMAlignmentView::QMAlignmentView;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// The members' residues, in order.
inline QList<QByteArray> rowsOf(const QMSequenceArray &array)
{
    QList<QByteArray> rows;
    for (quint32 i = 0; i < array.count(); ++i) {
        const QMSequence &member = *array.objectAtIndex(i);
        rows.append(member.dataWithCharactersInRange({0, member.length()}));
    }
    return rows;
}

// A shown view in a scroll view with exact metrics, 50 columns a line group; it counts the
// names it measures, and has its own undo manager.
class AlignmentViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = new TestAlignmentView(&window);
        view->setUndoManager(&undoManager);
        view->setFontMeasure(&alignmentMetrics);
        view->setNameMeasure([this](const QRawFont &, const QString &name) {
            ++namesMeasured;
            return AlignmentNameAdvance * name.size();
        });
        view->setAutoWrap(false);
        view->setCharactersPerLine(50);
        view->setInScrollView(true);
        window.resize(1000, 500);
        view->resize(1000, 500);
        window.show();
    }

    QMSequenceArrayPtr show(const QList<QByteArray> &residues,
                            QMMoleculeType type = QMMoleculeType().dnaMoleculeType())
    {
        array = makeAlignment(residues, type);
        view->setSequences(array);
        QApplication::processEvents();
        return array;
    }

    QImage render() const
    {
        QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view->viewport()->render(&image);
        return image;
    }

    // A pixel of a cell, clear of its letter and of the grid.
    QColor cellColor(const QImage &image, quint32 column, quint32 member) const
    {
        const QRectF cell = view->layout().rectOfCharacterAtIndex(column, member);
        return image.pixelColor(cell.topLeft().toPoint() + QPoint(2, 2));
    }

    // Ends the event's undo group, as returning to the event loop does.
    void endEvent() { QApplication::processEvents(); }

    QWidget window;
    platform::UndoManager undoManager;
    TestAlignmentView *view = nullptr;
    QMSequenceArrayPtr array;
    int namesMeasured = 0;
};

// Equal within the rounding of blended colours.
inline bool sameColor(const QColor &a, const QColor &b)
{
    constexpr int tolerance = 3;
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
