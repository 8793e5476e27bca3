/*
 * Keeps one parameter panel per interface name for a sequence window and shows or hides it on
 * request. The first request builds the object, binds its widgets by name and accepts it if the
 * loaded objects are exactly the panel; later requests find it again as a named child of the
 * controller. begin and end then just open and hide that same panel.
 */
#include "app/QMSequenceSheet.h"

#include "app/QMAppController.h"
#include "editors/QMSequenceWindowController.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>

QMSequenceSheet *QMSequenceSheet::forWindowController(QMSequenceWindowController &controller,
                                                      const QString &nibName,
                                                      const QStringList &outletNames,
                                                      const QString &endAction, Handler end,
                                                      Handler help)
{
    // A sheet found here keeps the handlers of its first call; those passed now are dropped.
    if (auto *loaded = controller.findChild<QMSequenceSheet *>(nibName, Qt::FindDirectChildrenOnly))
        return loaded;
    auto *sheet = new QMSequenceSheet(controller, nibName, outletNames);
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(nibName, sheet, &objects) ||
        objects != QList<QObject *>{sheet->panel()}) {
        // Deleting the panel clears its QPointer outlet, so the destructor's delete of panel()
        // gets null and does not free it twice.
        qDeleteAll(objects);
        delete sheet;
        return nullptr;
    }
    sheet->addAction(endAction, [sheet, end](QObject *sender) { end(*sheet, sender); });
    sheet->addAction(QStringLiteral("showHelp:"),
                     [sheet, help](QObject *sender) { help(*sheet, sender); });
    return sheet;
}

QMSequenceSheet::QMSequenceSheet(QMSequenceWindowController &controller, const QString &nibName,
                                 const QStringList &outletNames)
    : QObject(&controller), m_controller(controller), m_outletNames(outletNames)
{
    setObjectName(nibName);
}

QMSequenceSheet::~QMSequenceSheet()
{
    delete panel();
}

QDialog *QMSequenceSheet::panel() const
{
    return outlet<QDialog>(m_outletNames.value(0));
}

void QMSequenceSheet::connectOutlets(platform::OutletBinder &outlets)
{
    for (const QString &name : m_outletNames) {
        QWidget *widget = nullptr;
        outlets.bind(widget, name);
        m_outlets.insert(name, widget);
    }
}

void QMSequenceSheet::begin()
{
    QDialog *sheet = panel();
    QWidget *window = m_controller.isWindowLoaded() ? m_controller.window() : nullptr;
    if (!sheet)
        return;
    // The flags are passed along because reparenting without them would turn the dialog into an
    // embedded child widget.
    sheet->setParent(window, sheet->windowFlags() | Qt::Dialog);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

void QMSequenceSheet::end()
{
    if (QDialog *sheet = panel())
        sheet->hide();
}

int QMSequenceSheet::integerValue(const QLineEdit *field)
{
    // At most nine digits, so toInt cannot overflow: "25 bp" gives 25, "abc" gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d{1,9})"));
    const auto match = leading.match(field ? field->text() : QString());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
