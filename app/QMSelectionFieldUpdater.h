#pragma once

#include "platform/QMRange.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;

// Shows a view's selected range (1-based, "10 - 14") in a field beside another control:
// the field keeps its right edge and fits its text, is hidden while nothing is selected, and
// the neighbour to its left ends 4 pixels before it.
class QMSelectionFieldUpdater : public QObject
{
    Q_OBJECT

public:
    // The main view tells of changes with its signal selectedRangeChanged(); selectedRange
    // reads the range from it.
    QMSelectionFieldUpdater(QObject *mainView, std::function<QMRange()> selectedRange,
                            QLabel *selectionField, QWidget *neighborControl,
                            QObject *parent = nullptr);

public slots:
    void update();

private:
    std::function<QMRange()> m_selectedRange;
    QPointer<QLabel> m_selectionField;
    QPointer<QWidget> m_neighborControl;
};
