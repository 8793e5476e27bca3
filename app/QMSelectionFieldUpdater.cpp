/*
 * Fits a label to the text of the selected range and lets the control on its left take the
 * remaining room. update() does all the work, once at construction and then at each change signal
 * of the main view.
 */
#include "app/QMSelectionFieldUpdater.h"

#include "app/QMRangeToDescriptionStringTransformer.h"

#include <QLabel>

QMSelectionFieldUpdater::QMSelectionFieldUpdater(QObject *mainView,
                                                 std::function<QMRange()> selectedRange,
                                                 QLabel *selectionField, QWidget *neighborControl,
                                                 QObject *parent)
    : QObject(parent), m_selectedRange(std::move(selectedRange)), m_selectionField(selectionField),
      m_neighborControl(neighborControl)
{
    // The view is known only as a QObject, so the signal is looked up by name at run time.
    if (mainView)
        connect(mainView, SIGNAL(selectedRangeChanged()), this, SLOT(update()));
    update();
}

void QMSelectionFieldUpdater::update()
{
    if (!m_selectionField)
        return;
    const QString text = QMRangeToDescriptionStringTransformer()
                             .transformedValue(QVariant::fromValue(m_selectedRange()))
                             .toString();
    // Taken before the geometry changes: a field at 200, 60 wide, ends at 260, so a text 45 wide
    // moves it to 215.
    const int right = m_selectionField->x() + m_selectionField->width();
    m_selectionField->setText(text);
    m_selectionField->setHidden(text.isEmpty());
    const int width = m_selectionField->sizeHint().width();
    m_selectionField->setGeometry(right - width, m_selectionField->y(), width,
                                  m_selectionField->height());
    if (m_neighborControl) {
        // With the field at 215, a neighbour at 10 becomes 201 wide.
        const int end = text.isEmpty() ? right : m_selectionField->x();
        m_neighborControl->resize(qMax(0, end - 4 - m_neighborControl->x()),
                                  m_neighborControl->height());
        m_neighborControl->update();
    }
    m_selectionField->update();
}
