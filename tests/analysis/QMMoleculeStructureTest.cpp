/*
 * Opens structure files through the shared document controller and checks what the web page behind
 * the window receives and draws. The text must reach the page's script unchanged, with the file's
 * bytes read as Latin-1, even where it resembles script or markup. Page loading and script results
 * arrive through the event loop, so the tests poll with time limits and wait for the molecule to
 * be passed before they question the page. Further tests cover menu validation, unreadable files,
 * a tools folder without the viewer, and the application's document factory.
 */
#include "analysis/QMMoleculeStructureDocument.h"

#include "analysis/QMMoleculeStructureWindowController.h"
#include "app/QMAppController.h"
#include "platform/ActionDispatcher.h"
#include "platform/DocumentController.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Tripeptide = QStringLiteral(TARMELO_TEST_DATA_DIR "/tripeptide.pdb");

class QMMoleculeStructureTest : public testing::Test
{
protected:
    // The document controller and the tools path are shared by the whole process, so both are put
    // back here. Otherwise documents would stay open, and the empty folder set by one test would
    // still be in force for the next.
    void TearDown() override
    {
        platform::DocumentController &controller =
            platform::DocumentController::sharedDocumentController();
        for (const auto &document : controller.documents())
            document->close();
        QCoreApplication::processEvents();
        QMQuarrowController::registerBundledPathToQuarrow();
    }

    // Follows the steps of opening a document: read it, register it, make its window controllers,
    // show the window. Returns null when reading fails or the document is of another type; a read
    // failure leaves its reason in error.
    QMMoleculeStructureWindowController *open(const QString &path)
    {
        platform::DocumentController &controller =
            platform::DocumentController::sharedDocumentController();
        const QString type = controller.typeForFileExtension(QFileInfo(path).suffix());
        document = std::dynamic_pointer_cast<QMMoleculeStructureDocument>(
            controller.makeDocumentWithContentsOfURL(QUrl::fromLocalFile(path), type, &error));
        if (!document)
            return nullptr;
        controller.addDocument(document);
        document->makeWindowControllers();
        auto *window =
            qobject_cast<QMMoleculeStructureWindowController *>(document->mainWindowController());
        if (window)
            window->window()->show();
        return window;
    }

    // Runs the event loop until the condition holds or the time is up.
    template <typename Condition> static bool waitFor(Condition condition, int ms = 60000)
    {
        // Events are handled in slices of at most 50 ms between checks. The condition is tested
        // once more after the loop, so one that came true in the last slice still counts as met.
        QDeadlineTimer deadline(ms);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condition();
    }

    static std::optional<QVariant> evaluate(QWebEngineView *view, const QString &script)
    {
        // The script runs asynchronously and its callback needs the event loop, which waitFor
        // keeps running. An empty optional means no answer within 10 seconds; a script that yields
        // undefined gives an invalid QVariant inside the optional instead.
        std::optional<QVariant> result;
        view->page()->runJavaScript(script, [&result](const QVariant &value) { result = value; });
        if (!waitFor([&] { return result.has_value(); }, 10000))
            return std::nullopt;
        return result;
    }

    // Tests that need the viewer's script call this first and skip themselves when the file is
    // absent from the tools tree.
    static bool viewerInstalled()
    {
        return QFileInfo(QMQuarrowController::sharedInstance().pathToQuarrow() +
                         QStringLiteral("/share/jmol/build/3Dmol-min.js"))
            .isFile();
    }

    // Kept in the fixture so that tests can still use the document after open returns.
    std::shared_ptr<QMMoleculeStructureDocument> document;
    platform::Error error;
};

TEST_F(QMMoleculeStructureTest, ThePageShowsTheFilesExactText)
{
    if (!viewerInstalled())
        GTEST_SKIP() << "the tools tree has no 3Dmol.js (npm could not fetch it when it was built)";
    QMMoleculeStructureWindowController *window = open(Tripeptide);
    ASSERT_NE(window, nullptr) << error.description.toStdString();
    window->window()->resize(640, 480);
    // The page's variables can be relied on only once the molecule has been passed, so this wait
    // comes before the scripts below.
    ASSERT_TRUE(waitFor([&] { return window->hasPassedMolecule(); }));
    EXPECT_EQ(evaluate(window->webView(), QStringLiteral("appletReady()")), QVariant(true));

    QFile file(Tripeptide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Without a byte above 127 the file would read the same as Latin-1 and as UTF-8, and the
    // comparison below would prove less. The cast matters where char is signed, as such bytes are
    // negative there.
    ASSERT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) > 127; }));
    const std::optional<QVariant> received =
        evaluate(window->webView(), QStringLiteral("loadedText"));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->toString(), QString::fromLatin1(bytes));
    EXPECT_EQ(
        evaluate(window->webView(), QStringLiteral("viewer.getModel().selectedAtoms({}).length")),
        QVariant(15));

    // The molecule is drawn: the view holds more than its background.
    QImage shot;
    QSet<QRgb> colours;
    // Drawing may finish some time after the text has arrived, so the window is grabbed repeatedly
    // for up to 20 seconds. The result is ignored here so that the last picture can still be
    // saved; the final check decides.
    waitFor(
        [&] {
            shot = window->window()->grab().toImage();
            // Cleared for each picture, so that colours from several frames do not add up to more
            // than 20. Looking at every third pixel in both directions keeps a round short.
            colours.clear();
            for (int y = 0; y < shot.height(); y += 3)
                for (int x = 0; x < shot.width(); x += 3)
                    colours.insert(shot.pixel(x, y));
            return colours.size() > 20;
        },
        20000);
    if (qEnvironmentVariableIsSet("TARMELO_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("TARMELO_SCREENSHOT_DIR") +
                  QStringLiteral("/structure.png"));
    EXPECT_GT(colours.size(), 20);
}

TEST_F(QMMoleculeStructureTest, TextThatLooksLikeScriptStaysText)
{
    if (!viewerInstalled())
        GTEST_SKIP() << "the tools tree has no 3Dmol.js (npm could not fetch it when it was built)";
    QFile original(Tripeptide);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Holds quotes, backslashes, an escape sequence, a template placeholder, a backtick, a closing
    // script tag, a control byte and two bytes above 127. If part of it ran as script, loadedText
    // would change; if line ends were normalised, the \r\n would be lost. The real structure
    // follows, so the file still contains atoms.
    const QByteArray bytes = "REMARK \"); loadedText = 'hacked'; (\"\\ \\u0041 ${x} `\r\n"
                             "REMARK </script><script>loadedText = 1</script>\x01\x85\xa0\n" +
                             original.readAll();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tricky.pdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes before the document reads the file.
    file.close();
    QMMoleculeStructureWindowController *window = open(path);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->hasPassedMolecule(); }));
    const std::optional<QVariant> received =
        evaluate(window->webView(), QStringLiteral("loadedText"));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->toString(), QString::fromLatin1(bytes));
}

TEST_F(QMMoleculeStructureTest, SaveAndRevertAreDisabled)
{
    RecordingAlertPresenter alerts;
    ASSERT_NE(open(Tripeptide), nullptr);
    for (const char *action : {"saveDocument:", "revertDocumentToSaved:", "saveDocumentAs:"}) {
        QAction item;
        // The menu item carries its action's name in this property, and validateMenuItem decides
        // by it.
        item.setProperty(platform::ActionDispatcher::ActionProperty, QString::fromLatin1(action));
        // The right side is true for "saveDocumentAs:" alone, so the other two actions must be
        // refused.
        EXPECT_EQ(document->validateMenuItem(&item), action == std::string("saveDocumentAs:"))
            << action;
    }
}

TEST_F(QMMoleculeStructureTest, AFileThatCannotBeReadFailsNamingIt)
{
    EXPECT_EQ(open(QStringLiteral("/nonexistent/missing.pdb")), nullptr);
    EXPECT_TRUE(error.description.contains(QStringLiteral("missing.pdb")))
        << error.description.toStdString();
}

TEST_F(QMMoleculeStructureTest, AMissingViewerFolderClosesTheWindowWithAnAlert)
{
    QTemporaryDir tools;
    // An empty folder takes the place of the tools tree and must be set before the document opens.
    // TearDown restores the usual path.
    QMQuarrowController::sharedInstance().setPathToQuarrow(tools.path());
    RecordingAlertPresenter alerts;
    QMMoleculeStructureWindowController *window = open(Tripeptide);
    ASSERT_NE(window, nullptr);
    // QPointer becomes null if closing deletes the window, so the last check accepts a window that
    // is gone as well as one that is hidden.
    const QPointer<QWidget> shown = window->window();
    ASSERT_TRUE(waitFor([&] { return !alerts.records.isEmpty(); }, 5000));
    const platform::Alert &alert = alerts.records.first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("Failed to show molecule"));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("The Jmol program could not be found in Quarrow. %1 depends on Jmol "
                             "to display molecule structures.")
                  .arg(QMAppController::appName()));
    EXPECT_FALSE(alerts.records.first().windowModal);
    EXPECT_TRUE(!shown || !shown->isVisible());
}

TEST_F(QMMoleculeStructureTest, TheFactoryMakesDocumentsOfStructuresOnly)
{
    QMAppController *application = QMAppController::sharedAppController();
    ASSERT_NE(application, nullptr);
    // The lone byte 0xe9 is é in Latin-1 but not valid UTF-8, so this shows which decoding is
    // used.
    const auto structure = QMMoleculeStructure::moleculeStructureWithData("HEADER\n\xe9");
    EXPECT_EQ(structure->contents(), QStringLiteral("HEADER\n\u00e9"));
    platform::Error made;
    const auto madeDocument =
        application->makeUntitledMoleculeStructureDocumentWithObject(structure, &made);
    ASSERT_NE(madeDocument, nullptr);
    // Compares pointers: the document must hold the very object it was given, not a copy.
    EXPECT_EQ(madeDocument->editedObject().as<QMMoleculeStructure>(), structure);
    // An object of another type is refused with null, here with no error object to fill in.
    EXPECT_EQ(application->makeUntitledMoleculeStructureDocumentWithObject(
                  std::make_shared<QString>(), nullptr),
              nullptr);
}

} // namespace
