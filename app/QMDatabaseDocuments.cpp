/*
 * Installs the callbacks through which fetched entries and BLAST sheets reach structures, sequence
 * views and query windows. Registering does none of that work; it happens when a callback is
 * called, so both functions must run before the first fetch or search that relies on them.
 */
#include "app/QMDatabaseDocuments.h"

#include "analysis/QMMoleculeStructure.h"
#include "app/QMDocument.h"
#include "app/QMSequenceWindowBLAST.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMBLASTQueryWindowController.h"
#include "databases/QMDatabaseEntryFetchController.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"

namespace QMDatabaseDocuments {

void registerDocumentSupport()
{
    // Starting from the current support keeps whatever else it holds; only the two callbacks below
    // are replaced.
    QMDatabaseEntryFetchController::DocumentSupport support =
        QMDatabaseEntryFetchController::documentSupport();
    support.moleculeStructureWithData = [](const QByteArray &data) {
        return data.isEmpty()
                   ? platform::AnyObject()
                   : platform::AnyObject(QMMoleculeStructure::moleculeStructureWithData(data));
    };
    support.showRangeInDocument = [](QMDocument &document, QMRange range) {
        // The cast gives null when the main window is missing or of another class, and the range
        // is then ignored.
        auto *window = qobject_cast<QMSequenceWindowController *>(document.mainWindowController());
        QMSequenceView *view = window ? window->sequenceView() : nullptr;
        if (!view)
            return;
        view->setSelectedRange(range);
        view->scrollRangeToCenter(range);
    };
    QMDatabaseEntryFetchController::setDocumentSupport(support);
}

void registerBLASTQueryWindows()
{
    QMSequenceWindowBLAST::setQueryWindowOpener(
        [](std::unique_ptr<QMBLASTQuery> query, QMSequenceWindowController &) {
            QMQueryWindowController::openNewWindow(
                QMBLASTQueryWindowController::queryWindowControllerWithQuery(std::move(query)));
        });
}

} // namespace QMDatabaseDocuments
