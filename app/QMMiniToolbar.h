#pragma once

#include <QWidget>

// A grey strip for small buttons along the edge of a pane: a gradient from light grey at
// the top to a darker grey at the bottom, closed by a dark line along its bottom edge. A
// strip placed within a point of its parent's top edge is stretched to meet it.
class QMMiniToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit QMMiniToolbar(QWidget *parent = nullptr);

    // Stretches the strip to its parent's top edge when it lies within a point of it.
    void awakeFromNib();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
