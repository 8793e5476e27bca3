#pragma once

#include "editors/QMInspector.h"
#include "model/QMSequence.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QString>

class QWidget;

// The panel titled "Properties" (interface file "InspectProperties"): the annotation fields
// of the inspected sequence. Each field of the file names the sequence property it shows
// (dynamic property "propertyKey"); a finished edit sets the property on the sequence, whose
// change notifications make it undoable in the inspected window. Models other than a single
// sequence leave the fields empty and disabled. List properties show a line per item.
class QMPropertiesInspector : public QMInspector
{
    Q_OBJECT

public:
    // Made and registered with the inspector manager at the first call.
    static QMPropertiesInspector *sharedInstance();

    QMPropertiesInspector();
    ~QMPropertiesInspector() override;

    // "InspectProperties".
    QString defaultNibName() const override;
    // "Properties of %@", or "Properties".
    QString windowTitleForName(const QString &name) const override;

    // The inspected model when it is a sequence; none otherwise.
    const QMSequencePtr &sequence() const { return m_sequence; }
    // The field that shows the property; none when the file has none.
    QWidget *fieldForProperty(const QString &key) const;

    void update() override;
    // Sets what the fields hold that differs from the sequence, so that switching windows
    // or closing the panel loses no typed text.
    bool commit() override;

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    void setSequence(const QMSequencePtr &sequence);
    void refreshFields();
    void commitField(QWidget *field);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QMSequencePtr m_sequence;
    platform::ObserverToken m_observation;
    // The panel's fields, owned by the panel, which lives as long as the inspector.
    QList<QWidget *> m_fields;
    bool m_refreshing = false;
};
