/*
 * Sets up one application environment for the whole test program and offers helpers to the tests.
 * The environment object is registered while globals are initialised, so googletest runs its SetUp
 * before the first test and its TearDown after the last. All tests therefore share one controller,
 * and closeAllDocuments clears what they leave open in it.
 */
#include "AppEnvironment.h"

#include "app/QMAppController.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QFileInfo>

namespace {

// The application's controller (the shared document controller) with its registered defaults,
// the bundled tools tree and the sequence document class, as at launch.
class AppEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        m_controller = std::make_unique<QMAppController>();
        platform::AppResources::shared().resetForTesting();
        const QString preferences = platform::Bundle::mainBundle().pathForResource(
            QStringLiteral("DefaultPreferences"), QStringLiteral("plist"));
        // A missing or unreadable file gives an empty map, not a failure.
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            platform::PropertyList::readFile(preferences).value_or(QVariant()).toMap());
        QMQuarrowController::registerBundledPathToQuarrow();
        QMSequenceDocument::registerDocumentClass();
    }
    void TearDown() override
    {
        // Documents must close while their controller still exists.
        closeAllDocuments();
        m_controller.reset();
    }

private:
    std::unique_ptr<QMAppController> m_controller;
};

// Googletest owns the object and deletes it.
[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

bool embossAvailable()
{
    const QString seqret =
        QMQuarrowController::sharedInstance().pathToEMBOSSCommand(QStringLiteral("seqret"));
    return !seqret.isEmpty() && QFileInfo(seqret).isExecutable();
}

void closeAllDocuments()
{
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    for (const auto &document : controller.documents())
        document->close();
    // Lets work queued by the closing documents run before returning.
    QCoreApplication::processEvents();
}
