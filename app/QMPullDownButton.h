#pragma once

#include <QToolButton>

// A button that pulls its menu down when pressed and shows only its image: no title and
// no arrow, like a plain image button (the action pop-ups under tables).
class QMPullDownButton : public QToolButton
{
    Q_OBJECT

public:
    explicit QMPullDownButton(QWidget *parent = nullptr);
};
