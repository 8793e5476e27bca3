#pragma once

#include "analysis/QMTraceView.h"
#include "app/QMDocumentWindowController.h"

#include <QLineEdit>
#include <QPointer>

// The window of a chromatogram (interface file "Trace"): the trace view, preselecting the
// quality-clipped range, and a field with the trace's name. "openSequence:" opens the
// selected called bases (all of them without a selection of several) as a new sequence
// document. Printed landscape.
class QMTraceWindowController : public QMDocumentWindowController
{
    Q_OBJECT

public:
    QMTraceWindowController();

    // Makes the interface file's own view classes known to the interface loader.
    static void registerInterfaceClasses();

    // "inspectionView" depends on "traceView"; then the base class's.
    static void registerDependentKeys(platform::DependentKeyTable &table);
    const platform::DependentKeyTable &dependentKeys() const override;

    // "Trace".
    QString defaultNibName() const override;

    QMTraceView *traceView() const { return m_traceView; }
    QLineEdit *nameField() const { return m_nameField; }

    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void configurePrintInfo(platform::PrintInfo &printInfo) override;

    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override;
    QWidget *inspectionView() override { return m_traceView; }

    // Beeps when the trace has no called bases.
    void openSequence(QObject *sender);

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    void updateView();

    QPointer<QMTraceView> m_traceView;
    QPointer<QLineEdit> m_nameField;
};
