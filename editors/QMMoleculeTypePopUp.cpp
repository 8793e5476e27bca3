/*
 * Fills a combo box with the molecule types and turns a chosen item back into a type derived from
 * the current one.
 */
#include "editors/QMMoleculeTypePopUp.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QStringList>

namespace {

// The positions are the item numbers that typeForItem() switches on, so both must change together.
const QStringList MoleculeTypeTitles{QStringLiteral("DNA"), QStringLiteral("mRNA"),
                                     QStringLiteral("PRT")};

} // namespace

bool QMMoleculeTypePopUp::opensPopUp(const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_F4 ||
           ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
            (key->modifiers() & Qt::AltModifier));
}

void QMMoleculeTypePopUp::setTitle(QComboBox *popUp, const QString &title)
{
    // Refilling and selecting would otherwise emit index changes as if the user had picked an
    // item.
    const QSignalBlocker quiet(popUp);
    popUp->clear();
    popUp->addItems(MoleculeTypeTitles);
    int index = popUp->findText(title);
    // An unlisted title becomes item 3, which typeForItem() answers with the current type
    // unchanged.
    if (index < 0) {
        popUp->addItem(title);
        index = popUp->count() - 1;
    }
    popUp->setCurrentIndex(index);
}

QMMoleculeType QMMoleculeTypePopUp::typeForItem(const QMMoleculeType &current, int item)
{
    switch (item) {
    case 0:
        return current.dnaMoleculeType();
    case 1:
        return current.messengerRNAMoleculeType();
    case 2:
        return current.proteinMoleculeType();
    default:
        return current;
    }
}
