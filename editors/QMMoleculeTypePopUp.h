#pragma once

#include "model/QMMoleculeType.h"

#include <QString>

class QComboBox;
class QEvent;

// The editor windows' molecule-type pop-up: it offers "DNA", "mRNA" and "PRT" and shows the
// shown content's type by its short title, which may be none of the three.
class QMMoleculeTypePopUp
{
public:
    // Whether the event (a press, or Space, F4 or Alt+Up/Down) opens the pop-up's list.
    static bool opensPopUp(const QEvent *event);
    // The three items, plus the title as a fourth one when it is none of them, showing it.
    static void setTitle(QComboBox *popUp, const QString &title);
    // Items 0 to 2 derive DNA, mRNA or protein from the current type; another item keeps it.
    static QMMoleculeType typeForItem(const QMMoleculeType &current, int item);
};
