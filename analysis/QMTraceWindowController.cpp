/*
 * Shows the edited object's trace with its name and opens its called bases as a sequence document.
 * Both windowDidLoad and editedObjectWasReplacedBy go through updateView, which hands the trace to
 * the view and then sets the selection, so the view holds the state that openSequence reads back.
 * The outlets must be connected before updateView runs, because it uses the view and the field
 * without a check.
 */
#include "analysis/QMTraceWindowController.h"

#include "app/QMAppController.h"
#include "app/QMDocument.h"
#include "platform/InterfaceOwner.h"
#include "platform/WidgetFactory.h"

#include <QApplication>
#include <QPageLayout>

QMTraceWindowController::QMTraceWindowController()
{
    registerInterfaceClasses();
    addAction(QStringLiteral("openSequence:"), [this](QObject *sender) { openSequence(sender); });
}

void QMTraceWindowController::registerInterfaceClasses()
{
    // Each window's constructor comes through here, so a class that is already registered is
    // skipped.
    if (!platform::WidgetFactory::isRegistered(QStringLiteral("QMTraceView")))
        platform::WidgetFactory::registerClass<QMTraceView>(QStringLiteral("QMTraceView"));
}

void QMTraceWindowController::registerDependentKeys(platform::DependentKeyTable &table)
{
    table.add(QStringLiteral("inspectionView"), {QStringLiteral("traceView")});
    QMDocumentWindowController::registerDependentKeys(table);
}

const platform::DependentKeyTable &QMTraceWindowController::dependentKeys() const
{
    static const platform::DependentKeyTable table = [] {
        platform::DependentKeyTable keys;
        registerDependentKeys(keys);
        return keys;
    }();
    return table;
}

QString QMTraceWindowController::defaultNibName() const
{
    return QStringLiteral("Trace");
}

void QMTraceWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // The outlets are bound into plain pointers and then stored in the QPointer members, which
    // become null by themselves if the widgets are destroyed.
    QMTraceView *view = nullptr;
    QLineEdit *field = nullptr;
    outlets.bind(view, QStringLiteral("traceView"));
    outlets.bind(field, QStringLiteral("nameField"));
    m_traceView = view;
    m_nameField = field;
}

void QMTraceWindowController::windowDidLoad()
{
    QMDocumentWindowController::windowDidLoad();
    updateView();
    // Announced once the view is there; inspectionView is registered as depending on this key.
    didChangeValueForKey(QStringLiteral("traceView"));
}

QWidget *QMTraceWindowController::printableViewWithPrintSize(const QSizeF &)
{
    return m_traceView;
}

void QMTraceWindowController::configurePrintInfo(platform::PrintInfo &printInfo)
{
    QMDocumentWindowController::configurePrintInfo(printInfo);
    QPageLayout layout = printInfo.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    printInfo.setPageLayout(layout);
}

void QMTraceWindowController::updateView()
{
    const QMTracePtr trace = editedObject().as<QMTrace>();
    m_traceView->setTrace(trace);
    const QMRange wanted = trace ? trace->wantedRange() : QMNotFoundRange;
    // A trace without bases has nothing to select.
    m_traceView->setSelectedRange(wanted.isNotFound() ? QMRange{0, 0} : wanted);
    m_nameField->setText(trace ? trace->name() : QString());
}

void QMTraceWindowController::editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                                        const platform::AnyObject &newObject)
{
    // Without a loaded view there is nothing to fill yet, and windowDidLoad does it later. If the
    // trace is the one already shown, the update is skipped, so the user's selection stays.
    if (m_traceView && newObject.as<QMTrace>() != m_traceView->trace())
        updateView();
    QMDocumentWindowController::editedObjectWasReplacedBy(oldObject, newObject);
}

void QMTraceWindowController::openSequence(QObject *)
{
    const QMTracePtr trace = editedObject().as<QMTrace>();
    const QMSequencePtr sequence = trace ? trace->sequence() : nullptr;
    QMAppController *application = QMAppController::sharedAppController();
    if (!sequence || sequence->length() == 0 || !application) {
        QApplication::beep();
        return;
    }
    // The tail is cut before the head, since removing the head first would shift the end. Location
    // 5 and length 10 give the end 15: the sequence is cut to 15 bases, then the first 5 go,
    // leaving 10.
    const QMRange selected = m_traceView->selectedRange();
    if (selected.length > 1 && selected.end() <= sequence->length()) {
        sequence->setLength(selected.end());
        sequence->removeCharactersInRange({0, selected.location});
    }
    const std::shared_ptr<QMDocument> document =
        application->openUntitledSequenceDocumentWithObject(platform::AnyObject(sequence), true,
                                                            false, nullptr);
    // Only a single selected base is carried over: base 7 becomes the stretch between gaps 7 and
    // 8.
    if (!document || selected.length != 1 || selected.location >= sequence->length())
        return;
    // The sequence window's view selects between gaps; its class is not known here.
    if (QMWindowController *window = document->mainWindowController())
        if (QWidget *view = window->inspectionView())
            QMetaObject::invokeMethod(view, "selectFromGap", Q_ARG(quint32, selected.location),
                                      Q_ARG(quint32, selected.location + 1));
}
