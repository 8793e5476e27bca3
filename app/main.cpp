/*
 * Starts the program and hands control to the application controller. It sets up Qt, calls the
 * registration functions for documents, commands, query windows and a view adapter, and gives the
 * controller callbacks for four inspector toggles and for version checks. All of this comes before
 * controller.run(), whose result becomes the exit status of the process. The callbacks capture
 * nothing and look up their shared objects only when called, so setting them does not itself ask
 * for those objects.
 */
#include "analysis/QMMoleculeStructureDocument.h"
#include "analysis/QMTraceDocument.h"
#include "app/QMAlignmentWindowAnalyses.h"
#include "app/QMAppController.h"
#include "app/QMDatabaseDocuments.h"
#include "app/QMQuerySequenceViewAdapter.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "app/QMSequenceWindowCommands.h"
#include "databases/QMDatabaseCommands.h"
#include "databases/QMDatabaseDocument.h"
#include "databases/QMHomologyOutlineView.h"
#include "editors/QMFeatureTableInspector.h"
#include "editors/QMOutlineInspector.h"
#include "editors/QMPropertiesInspector.h"
#include "editors/QMSequenceDocument.h"
#include "editors/QMViewSettingsInspector.h"
#include "update/QMVersionCheckController.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The structure viewer's web views share the application's GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt takes up the context-sharing attribute while this object is constructed, so the attribute
    // has to be set before this line.
    QApplication application(argc, argv);
    // The desktop matches the windows to the installed entry, and so to its icon, by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarmelo.Tarmelo"));
    // Declared after the application, so it is destroyed first, while QApplication still exists.
    QMAppController controller;
    QMSequenceDocument::registerDocumentClass();
    QMTraceDocument::registerDocumentClass();
    QMMoleculeStructureDocument::registerDocumentClass();
    QMDatabaseDocument::registerDocumentClass();
    QMSequenceWindowAnalyses::registerCommands();
    QMAlignmentWindowAnalyses::registerCommands();
    QMSequenceWindowCommands::registerCommands();
    QMDatabaseDocuments::registerDocumentSupport();
    QMDatabaseDocuments::registerBLASTQueryWindows();
    QMDatabaseCommands::registerCommands();
    QMQuerySequenceViewAdapter::registerAdapter();
    controller.setInspectorToggle(
        QStringLiteral("toggleFeatureTableInspector:"),
        [](QObject *sender) { QMFeatureTableInspector::sharedInstance()->toggle(sender); });
    controller.setInspectorToggle(QStringLiteral("toggleOutlineInspector:"), [](QObject *sender) {
        QMOutlineInspector::sharedInstance()->toggle(sender);
    });
    controller.setInspectorToggle(
        QStringLiteral("togglePropertiesInspector:"),
        [](QObject *sender) { QMPropertiesInspector::sharedInstance()->toggle(sender); });
    controller.setInspectorToggle(
        QStringLiteral("toggleViewSettingsInspector:"),
        [](QObject *sender) { QMViewSettingsInspector::sharedInstance()->toggle(sender); });
    // The outline inspector shows the BLAST hit overview of the databases.
    QMHomologyOutlineView::registerInterfaceClasses();
    // Made at the end of launching, it schedules the automatic checks.
    controller.setVersionCheckHook(
        [] { QMVersionCheckController::defaultVersionCheckController(); });
    // Uses the same default controller as the hook above, which only obtains it; this one also
    // calls start() on it.
    controller.setCheckForNewAppVersionHook(
        [] { QMVersionCheckController::defaultVersionCheckController()->start(); });
    return controller.run(application);
}
