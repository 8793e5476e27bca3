#pragma once

#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDialog;
class QLineEdit;
class QMSequenceWindowController;

// A parameter sheet of a sequence window: its interface file is loaded at first use and
// kept for the window's life, so its fields keep the user's last values. It is the owner of
// the file: its outlets are found by name and its buttons' actions (the sheet's end action
// and "showHelp:") performed by the handlers the command gives. A child of the window's
// controller, it never outlives it.
class QMSequenceSheet : public QObject, public platform::InterfaceOwner, public platform::Responder
{
    Q_OBJECT

public:
    using Handler = std::function<void(QMSequenceSheet &sheet, QObject *sender)>;

    // The window's sheet of that file, loaded at first use with the handlers of its end
    // action and of its Help button; none when the file cannot be loaded (the user was told)
    // or lacks one of the outlets. The panel is the outlet named first.
    static QMSequenceSheet *forWindowController(QMSequenceWindowController &controller,
                                                const QString &nibName,
                                                const QStringList &outletNames,
                                                const QString &endAction, Handler end,
                                                Handler help);
    ~QMSequenceSheet() override;

    QMSequenceWindowController &windowController() const { return m_controller; }
    QDialog *panel() const;
    template <typename T> T *outlet(const QString &name) const
    {
        return qobject_cast<T *>(m_outlets.value(name).data());
    }
    // Document-modal on the window.
    void begin();
    void end();

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

    // A field's integer as the user typed it: its leading number, 0 without one.
    static int integerValue(const QLineEdit *field);

private:
    QMSequenceSheet(QMSequenceWindowController &controller, const QString &nibName,
                    const QStringList &outletNames);

    QMSequenceWindowController &m_controller;
    const QStringList m_outletNames;
    QHash<QString, QPointer<QWidget>> m_outlets;
};
