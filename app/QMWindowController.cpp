/*
 * Gives a window controller its nib loading, key-change signals and printing. Construction
 * registers the print and page layout actions by name and turns the base's window and document
 * signals into valueChanged. Printing and page layout work on one print information object, which
 * printInfo() sets up on first use: the layout panel writes accepted changes into it, and later
 * print runs read them.
 */
#include "app/QMWindowController.h"

#include "app/QMAppController.h"
#include "platform/ActionDispatcher.h"
#include "platform/Document.h"
#include "platform/PrintOperation.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPrinter>

#include <memory>

QMWindowController::QMWindowController()
{
    addAction(QStringLiteral("print:"), [this](QObject *sender) { print(sender); });
    addAction(QStringLiteral("printDocument:"), [this](QObject *sender) { printDocument(sender); });
    addAction(QStringLiteral("runPageLayout:"), [this](QObject *sender) { runPageLayout(sender); });
    connect(this, &WindowController::windowChanged, this,
            [this] { didChangeValueForKey(QStringLiteral("window")); });
    connect(this, &WindowController::documentChanged, this,
            [this] { didChangeValueForKey(QStringLiteral("document")); });
}

QMWindowController::~QMWindowController()
{
    // The guarded pointers turn null when an object dies earlier, for instance as the child of one
    // deleted just before, so nothing is deleted twice.
    for (const QPointer<QObject> &object : std::as_const(m_extraNibObjects))
        delete object.data();
}

void QMWindowController::registerDependentKeys(platform::DependentKeyTable &table)
{
    table.add(QStringLiteral("inspectionUndoManager"), {QStringLiteral("window")});
}

const platform::DependentKeyTable &QMWindowController::dependentKeys() const
{
    // Built once, on the first call, and reused afterwards. The lambda captures nothing, so
    // registerDependentKeys must stay callable without an object.
    static const platform::DependentKeyTable table = [] {
        platform::DependentKeyTable keys;
        registerDependentKeys(keys);
        return keys;
    }();
    return table;
}

// Emits the key first, then those depending on it: "window" is followed by
// "inspectionUndoManager". Dependents are emitted directly, not through a recursive call.
void QMWindowController::didChangeValueForKey(const QString &key)
{
    emit valueChanged(key);
    for (const QString &dependent : dependentKeys().keysAffectedBy(key))
        emit valueChanged(dependent);
}

QString QMWindowController::defaultNibName() const
{
    return {};
}

QString QMWindowController::pathForNibNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    return QMAppController::pathForResource(name, QStringLiteral("nib"));
}

QString QMWindowController::defaultNibPath() const
{
    return pathForNibNamed(defaultNibName());
}

bool QMWindowController::init()
{
    // An empty path, as the empty default name gives, makes init fail before any interface path is
    // set.
    const QString path = defaultNibPath();
    if (path.isEmpty())
        return false;
    setWindowInterfacePath(path);
    return true;
}

bool QMWindowController::loadExtraNibNamed(const QString &name)
{
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(name, this, &objects))
        return false;
    // The controller takes over these objects: its destructor deletes those still alive.
    for (QObject *object : std::as_const(objects))
        m_extraNibObjects.append(object);
    return true;
}

QList<QObject *> QMWindowController::extraNibObjects() const
{
    QList<QObject *> objects;
    for (const QPointer<QObject> &object : m_extraNibObjects) {
        if (object)
            objects.append(object);
    }
    return objects;
}

bool QMWindowController::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    return action == u"print:" || action == u"printDocument:" || action == u"runPageLayout:";
}

platform::PrintInfo &QMWindowController::printInfo()
{
    if (!m_printInfo) {
        // The source is chosen once: while m_printInfo is set, a document attached later does not
        // replace it, and configurePrintInfo does not run again over the user's settings.
        m_printInfo = document() ? document()->printInfo() : platform::PrintInfo::sharedPrintInfo();
        configurePrintInfo(*m_printInfo);
    }
    return *m_printInfo;
}

void QMWindowController::configurePrintInfo(platform::PrintInfo &printInfo)
{
    printInfo.setHorizontalPagination(platform::PrintInfo::AutoPagination);
    printInfo.setVerticalPagination(platform::PrintInfo::AutoPagination);
    printInfo.setHorizontallyCentered(false);
    printInfo.setVerticallyCentered(false);
}

QWidget *QMWindowController::printableViewWithPrintSize(const QSizeF &)
{
    // The size is ignored here. A main window prints its central widget, leaving out menus and
    // tool bars; without a window the result is null.
    QWidget *shown = window();
    if (auto *mainWindow = qobject_cast<QMainWindow *>(shown);
        mainWindow && mainWindow->centralWidget())
        return mainWindow->centralWidget();
    return shown;
}

void QMWindowController::runPageLayoutPanel()
{
    // The panel holds only a raw pointer to the printer, and open() returns at once, so the
    // finished handler's shared pointer keeps the printer alive.
    auto printer = std::make_shared<QPrinter>();
    printInfo().applyToPrinter(*printer);
    auto *panel = new QPageSetupDialog(printer.get(), window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window() ? Qt::WindowModal : Qt::ApplicationModal);
    // The connection's context is the panel, so the handler can still run after the controller is
    // gone.
    const QPointer<QMWindowController> self(this);
    connect(panel, &QDialog::finished, panel, [self, printer](int result) {
        if (!self)
            return;
        const bool accepted = result == QDialog::Accepted;
        if (accepted)
            self->printInfo().takeFromPrinter(*printer);
        // Reported after cancelling too, with false and the print information unchanged.
        self->pageLayoutPanelDidRun(accepted);
    });
    panel->open();
}

void QMWindowController::runPageLayout(QObject *)
{
    runPageLayoutPanel();
}

void QMWindowController::printShowingPrintPanel(bool showPanels)
{
    const platform::PrintInfo &info = printInfo();
    const QSizeF paper = info.paperSize();
    // Paper of 600 by 800 with margins of 50 all round leaves 500 by 700.
    const QSizeF printable(paper.width() - info.leftMargin() - info.rightMargin(),
                           paper.height() - info.topMargin() - info.bottomMargin());
    QWidget *view = printableViewWithPrintSize(printable);
    if (!view) {
        QApplication::beep();
        return;
    }
    platform::PrintOperation operation(view, info);
    operation.setShowsPrintPanel(showPanels);
    const QPointer<QMWindowController> self(this);
    operation.runOperationModalForWindow(window(), [self](bool success) {
        if (self)
            self->printOperationDidRun(success);
    });
}

void QMWindowController::print(QObject *sender)
{
    // A sender tagged 1 prints without the print panel; other tags show it.
    printShowingPrintPanel(platform::ActionDispatcher::tag(sender) != 1);
}

void QMWindowController::printDocument(QObject *sender)
{
    print(sender);
}

QString QMWindowController::inspectionName()
{
    QWidget *shown = window();
    // "[*]" is Qt's placeholder for the modified mark. It is removed from a copy, so the window
    // keeps its title.
    return shown ? shown->windowTitle().remove(QStringLiteral("[*]")) : QString();
}
