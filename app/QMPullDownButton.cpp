#include "app/QMPullDownButton.h"

#include <QMenu>

QMPullDownButton::QMPullDownButton(QWidget *parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // An interface file cannot give a button its menu; the owner fills this one.
    setMenu(new QMenu(this));
}
