/*
 * Checks trace documents from file to screen: opening, the formats offered for saving, drawing,
 * selecting with the mouse and passing bases on to a sequence document. Most tests build a small
 * trace file in a temporary directory, open it through the shared document controller and work on
 * the view of the window that results. Drawing is judged by counting pixels near a colour in parts
 * of the grabbed image, clicks by turning base indexes into viewport positions. The controller
 * outlives each test, so the fixture closes all documents afterwards.
 */
#include "analysis/QMTraceDocument.h"

#include "analysis/QMTraceView.h"
#include "analysis/QMTraceWindowController.h"
#include "app/QMAppController.h"
#include "app/QMColorAdditions.h"
#include "editors/QMSequenceDocument.h"
#include "editors/QMSequenceView.h"
#include "model/QMFileFormat.h"
#include "platform/ActionDispatcher.h"
#include "platform/DocumentController.h"
#include "support/TraceFixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tracefixtures;

namespace {

// A read from the EMBOSS test data (package emboss-test).
const QString DebianTrace = QStringLiteral("/usr/share/EMBOSS/test/data/abiview.abi");

class QMTraceDocumentTest : public testing::Test
{
protected:
    // The controller is shared by the whole process, so documents left open would turn up in the
    // next test. The events that closing has queued are run here as well.
    void TearDown() override
    {
        platform::DocumentController &controller =
            platform::DocumentController::sharedDocumentController();
        for (const auto &document : controller.documents())
            document->close();
        QCoreApplication::processEvents();
    }

    QString write(const QString &name, const QByteArray &data) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // An ASSERT cannot be used in a function that returns a value. The file is closed by its
        // destructor on return, so the data is written out before anyone opens the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    // Opens the file as the application does, under the given document type (by default the
    // one of its extension), in its window.
    QMTraceWindowController *open(const QString &path, QString type = {})
    {
        platform::DocumentController &controller =
            platform::DocumentController::sharedDocumentController();
        if (type.isEmpty())
            type = controller.typeForFileExtension(QFileInfo(path).suffix());
        // The cast gives null both when reading fails and when the controller makes another kind
        // of document. In the first case the error member holds the reason, which the tests print.
        document = std::dynamic_pointer_cast<QMTraceDocument>(
            controller.makeDocumentWithContentsOfURL(QUrl::fromLocalFile(path), type, &error));
        if (!document)
            return nullptr;
        // Registering the document is what lets TearDown find and close it.
        controller.addDocument(document);
        document->makeWindowControllers();
        auto *window = qobject_cast<QMTraceWindowController *>(document->mainWindowController());
        if (window) {
            // A fixed size makes the pixel counts comparable, and the window has to be shown and
            // its events run before the layout can be relied on.
            window->window()->resize(900, 260);
            window->window()->show();
            QCoreApplication::processEvents();
        }
        return window;
    }

    static QImage render(QMTraceView *view)
    {
        QCoreApplication::processEvents();
        return view->viewport()->grab().toImage();
    }

    static int countColor(const QImage &image, const QColor &color, QRect area = {}, int slack = 8)
    {
        // A null rectangle, the default, stands for the whole image. Any other area has to lie
        // inside the image.
        if (area.isNull())
            area = image.rect();
        int count = 0;
        // The bottom and right of a QRect are its last row and column, so both loops include them.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The slack applies to each channel alone: with 8, a channel of 100 accepts 92 to
                // 108. Larger values also catch the blended edges of lines and letters.
                if (std::abs(pixel.red() - color.red()) <= slack &&
                    std::abs(pixel.green() - color.green()) <= slack &&
                    std::abs(pixel.blue() - color.blue()) <= slack)
                    ++count;
            }
        return count;
    }

    // The base's x in the viewport.
    static int viewportX(QMTraceView *view, quint32 base)
    {
        // The base's sample number becomes a view coordinate, and the left edge of the visible
        // part is subtracted because the view may be scrolled.
        return int(std::lround(view->viewXForPlotX(view->trace()->baseCallAtIndex(base).position) -
                               view->visibleRect().left()));
    }

    QTemporaryDir dir;
    std::shared_ptr<QMTraceDocument> document;
    platform::Error error;
};

TEST_F(QMTraceDocumentTest, OpensScfWithItsClippedRangeAndName)
{
    QMTraceWindowController *window = open(write(QStringLiteral("read.scf"), makeScf({})));
    ASSERT_NE(window, nullptr) << error.description.toStdString();
    const QMTracePtr trace = window->traceView()->trace();
    ASSERT_NE(trace, nullptr);
    // The window shows the very object the document holds, not a copy of it.
    EXPECT_EQ(trace, document->editedObject().as<QMTrace>());
    EXPECT_EQ(window->nameField()->text(), QStringLiteral("sample1"));
    // The range left by the file's clipping becomes the first selection.
    EXPECT_EQ(window->traceView()->selectedRange(), trace->wantedRange());
    EXPECT_FALSE(trace->wantedRange().isNotFound());
    EXPECT_EQ(window->inspectionView(), window->traceView());
    // 3 points per sample across.
    EXPECT_DOUBLE_EQ(window->traceView()->frameSize().width(), 3.0 * trace->numberOfPoints());
}

TEST_F(QMTraceDocumentTest, AbiUnderTheScfTypeIsReadByDetection)
{
    // The extension says SCF but the content is ABIF, so opening succeeds only if the content
    // decides and not the type derived from the name.
    const QString path = write(QStringLiteral("read.scf"), makeAbif("ACGTACGTAC", 48));
    QMTraceWindowController *window = open(path);
    ASSERT_NE(window, nullptr) << error.description.toStdString();
    EXPECT_EQ(window->traceView()->trace()->numberOfBaseCalls(), 10u);
    // No cut-offs: nothing is preselected.
    EXPECT_EQ(window->traceView()->selectedRange(), QMMakeRange(0, 0));
}

TEST_F(QMTraceDocumentTest, TheFactoryOpensTracesOnly)
{
    QMAppController *application = QMAppController::sharedAppController();
    ASSERT_NE(application, nullptr);
    const QMTracePtr trace = QMTrace::traceWithData(makeScf({}));
    ASSERT_NE(trace, nullptr);
    const auto made = application->openUntitledTraceDocumentWithObject(trace, true, false, nullptr);
    ASSERT_NE(made, nullptr);
    auto *window = qobject_cast<QMTraceWindowController *>(made->mainWindowController());
    ASSERT_NE(window, nullptr);
    // The view gets the object that was passed in.
    EXPECT_EQ(window->traceView()->trace(), trace);
    // A sequence is a valid object of the program but no trace, so no document is made for it.
    EXPECT_EQ(
        application->makeUntitledTraceDocumentWithObject(std::make_shared<QMSequence>(), nullptr),
        nullptr);
}

TEST_F(QMTraceDocumentTest, AnUnreadableFileFailsNamingIt)
{
    EXPECT_EQ(open(write(QStringLiteral("broken.scf"), "not a trace at all")), nullptr);
    // The message has to name the file, so that the user knows which one failed.
    EXPECT_TRUE(error.description.contains(QStringLiteral("broken.scf")))
        << error.description.toStdString();
}

TEST_F(QMTraceDocumentTest, SaveAndRevertAreDisabled)
{
    ASSERT_NE(open(write(QStringLiteral("read.scf"), makeScf({}))), nullptr);
    for (const char *action : {"saveDocument:", "revertDocumentToSaved:", "saveDocumentAs:"}) {
        QAction item;
        item.setProperty(platform::ActionDispatcher::ActionProperty, QString::fromLatin1(action));
        // One side is a std::string, so the texts are compared and not the pointers. The document
        // should enable only the last of the three actions.
        EXPECT_EQ(document->validateMenuItem(&item), action == std::string("saveDocumentAs:"))
            << action;
    }
}

TEST_F(QMTraceDocumentTest, SavePanelOffersWhatTheLibraryWrites)
{
    ASSERT_NE(open(write(QStringLiteral("read.scf"), makeScf({}))), nullptr);
    const auto saving = document->formatsForSaveOperation(QMDocumentSaveOperationSave).value();
    const auto exporting = document->formatsForSaveOperation(QMDocumentSaveOperationExport).value();
    ASSERT_FALSE(saving.isEmpty());
    // Formats for saving must also be readable again, since the saved file becomes the document's
    // own. The list for export only asks that the library can write them, so it contains every
    // format for saving.
    for (const QMFileFormat *format : saving) {
        EXPECT_TRUE(format->supportsTrace() && format->stadenReadable())
            << format->name().toStdString();
        EXPECT_TRUE(exporting.contains(format));
    }
    for (const QMFileFormat *format : exporting)
        EXPECT_TRUE(QMTrace::canWriteStadenFormat(format->stadenID()));
    // Comparing each name with the one before it proves the list sorted without regard to case;
    // equal names may stand side by side.
    for (qsizetype i = 1; i < saving.size(); ++i)
        EXPECT_LE(saving[i - 1]->nameCaseInsensitiveCompare(*saving[i]), 0);
    EXPECT_EQ(document->defaultFormatForSaveOperation(QMDocumentSaveOperationSave)->identifier(),
              QStringLiteral("scf"));
    // Written as SCF, the trace reads back alike.
    const QString copy = dir.filePath(QStringLiteral("copy.scf"));
    ASSERT_TRUE(document->writeToURL(QUrl::fromLocalFile(copy), QStringLiteral("SCF"),
                                     platform::Document::SaveAsOperation, &error))
        << error.description.toStdString();
    const QMTracePtr again = QMTrace::traceWithContentsOfFile(copy);
    ASSERT_NE(again, nullptr);
    // The default content of the fixture has 10 bases, and all of them must survive writing and
    // reading.
    EXPECT_EQ(again->numberOfBaseCalls(), 10u);
}

TEST_F(QMTraceDocumentTest, DrawsChannelsCallsConfidencesAndClippedRange)
{
    ScfContent content;
    // Ten bases four times give 40. Clipping 5 on the left and 10 on the right leaves 40 - 5 - 10
    // = 25 bases from index 5, the range expected below.
    content.bases = QByteArray("ACGTTGCAAC").repeated(4);
    content.leftClip = 5;
    content.rightClip = 10;
    QMTraceWindowController *window = open(write(QStringLiteral("read.scf"), makeScf(content)));
    ASSERT_NE(window, nullptr);
    QMTraceView *view = window->traceView();
    const QImage image = render(view);
    image.save(dir.filePath(QStringLiteral("trace.png")));
    // The picture is kept for viewing only when the environment names a directory; the temporary
    // one goes away with the test.
    if (qEnvironmentVariableIsSet("TARMELO_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("TARMELO_SCREENSHOT_DIR") + QStringLiteral("/trace.png"));
    const int height = image.height();
    // The four channels in their colours, above the letter band.
    const QRect curves(0, 0, image.width(), height - 22);
    // The slack of 40 takes in the softened edges of the thin curves, and 20 pixels are enough to
    // show that a channel was drawn at all.
    for (char base : {'A', 'C', 'G', 'T'})
        EXPECT_GT(countColor(image, QMColorAdditions::traceColorForNucleicAcid(base), curves, 40),
                  20)
            << base;
    // Outside the clipped range the background is shaded; inside it is not.
    const QMRange selected = view->selectedRange();
    ASSERT_EQ(selected, QMMakeRange(5, 25));
    // The strip stops 12 pixels short of the first selected base to stay clear of the edge of the
    // shading. Curves and bars cover part of it, so a quarter of its area in the shade is enough.
    const QRect before(0, height / 2, viewportX(view, selected.location) - 12, 10);
    // Base 10 lies well within the selected bases 5 to 29, so not one pixel of the shade may
    // appear here.
    const QRect inside(viewportX(view, 10), height / 2, 10, 10);
    EXPECT_GT(countColor(image, QColor::fromRgbF(0.92f, 0.92f, 0.92f), before, 3),
              before.width() * before.height() / 4);
    EXPECT_EQ(countColor(image, QColor::fromRgbF(0.92f, 0.92f, 0.92f), inside, 1), 0);
    // Letters in the band: dark pixels at the called bases' cells.
    const QRect band(0, height - 19, image.width(), 18);
    // With a slack of 100 from black, each pixel whose three channels are at most 100 counts as
    // part of a letter.
    EXPECT_GT(countColor(image, Qt::black, band, 100), 30);
    // Confidence bars: the profile's fill near the top of the chart.
    const QRect top(0, 0, image.width(), height / 2);
    EXPECT_GT(countColor(image, QColor::fromHsvF(0.65f, 0.05f, 1), top, 12), 50);
}

TEST_F(QMTraceDocumentTest, WithoutConfidencesDrawsNumbersButNoProfile)
{
    // The profile's fill, near the top, with and without confidence data.
    const auto profilePixels = [&](bool probabilities, QImage &image) {
        ScfContent content;
        content.bases = QByteArray("ACGTTGCAAC").repeated(4);
        content.probabilities = probabilities;
        QMTraceWindowController *window = open(write(QStringLiteral("read.scf"), makeScf(content)));
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        EXPECT_EQ(window->traceView()->trace()->hasConfidenceData(), probabilities);
        image = render(window->traceView());
        int pale = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // This accepts pale blue, also when it is blended with white. The fill with hue
                // 0.65, saturation 0.05 and value 1 is about 242, 244, 255: red is above 200, blue
                // is 13 higher, and red and green differ by 2.
                pale += pixel.red() > 200 && pixel.blue() - pixel.red() >= 3 &&
                        std::abs(pixel.red() - pixel.green()) <= 3;
            }
        return pale;
    };
    QImage withConfidences, withoutConfidences;
    const int with = profilePixels(true, withConfidences);
    const int without = profilePixels(false, withoutConfidences);
    EXPECT_GT(with, 100);
    // Edges of other drawing may happen to match the pale blue, so the test asks for less than a
    // fifth of the pixels instead of none.
    EXPECT_LT(without * 5, with);
    // The grey of the base numbers 10, 20 and 30 stays.
    EXPECT_GT(countColor(withoutConfidences, QColor::fromRgbF(0.5f, 0.5f, 0.5f),
                         QRect(0, 0, withoutConfidences.width(), 14), 30),
              10);
}

TEST_F(QMTraceDocumentTest, DrawsARealTraceFromDebian)
{
    if (!QFileInfo::exists(DebianTrace))
        GTEST_SKIP() << "the package emboss-test is not installed";
    QMTraceWindowController *window = open(DebianTrace);
    ASSERT_NE(window, nullptr) << error.description.toStdString();
    const QMTracePtr trace = window->traceView()->trace();
    EXPECT_GT(trace->numberOfBaseCalls(), 100u);
    EXPECT_GT(trace->numberOfPoints(), 1000u);
    // No peak is cut off at the top.
    quint16 highest = 0;
    for (quint32 i = 0; i < trace->numberOfPoints(); ++i)
        highest = std::max({highest, trace->AValueAtPoint(i), trace->CValueAtPoint(i),
                            trace->GValueAtPoint(i), trace->TValueAtPoint(i)});
    EXPECT_DOUBLE_EQ(window->traceView()->yMax(), highest);
    const QImage image = render(window->traceView());
    if (qEnvironmentVariableIsSet("TARMELO_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("TARMELO_SCREENSHOT_DIR") +
                   QStringLiteral("/real-trace.png"));
    // The empty rectangle makes the count run over the whole image.
    for (char base : {'A', 'C', 'G', 'T'})
        EXPECT_GT(countColor(image, QMColorAdditions::traceColorForNucleicAcid(base), {}, 40), 20)
            << base;
}

TEST_F(QMTraceDocumentTest, ClicksAndDragsMapToBases)
{
    ScfContent content;
    content.bases = QByteArray("ACGTTGCAAC").repeated(4);
    // Without clipping the trace has no preselected part that could affect the first clicks.
    content.leftClip = 0;
    content.rightClip = 0;
    QMTraceWindowController *window = open(write(QStringLiteral("read.scf"), makeScf(content)));
    ASSERT_NE(window, nullptr);
    QMTraceView *view = window->traceView();
    QWidget *port = view->viewport();
    const int y = port->height() / 2;
    // Only x decides which base is meant; y stays at half the height of the viewport.
    const auto at = [&](quint32 base) { return QPoint(viewportX(view, base), y); };
    // Base positions are 2 + 4 i: a click between two picks the nearer.
    for (quint32 base : {0u, 7u, 39u}) {
        // For base 7 the position is 2 + 28 + 1 = 31, one sample from its own peak at 30 and three
        // from the next at 34.
        EXPECT_EQ(view->baseClosestToViewX(view->viewXForPlotX(2 + 4 * base + 1)), base);
        QTest::mouseClick(port, Qt::LeftButton, {}, at(base));
        EXPECT_EQ(view->selectedRange(), QMMakeRange(base, 1));
    }
    // Shift-click right of the selection extends it; in its left half it trims from the left.
    QTest::mouseClick(port, Qt::LeftButton, {}, at(20));
    // The plain click leaves base 20 selected, and extending up to 29 includes both ends, hence 10
    // bases.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(29));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(20, 10));
    // Base 22 is in the left half of 20 to 29, so the start moves to it and 22 to 29 remain, 8
    // bases.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(22));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(22, 8));
    // Left of the selection, the start moves outwards while the end stays at 29: 15 to 29 are 15
    // bases.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(15));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(15, 15));
    // Dragging a selection moves it, no further than the first base.
    view->setSelectedRange({20, 10});
    // The pointer goes from base 25 to base 2, 23 to the left. That would put the start at 20 - 23
    // = -3, so it stops at 0 and the length of 10 is kept.
    QTest::mousePress(port, Qt::LeftButton, {}, at(25));
    // The event is built by hand so that it reports the left button as held down; the move itself
    // changes no button.
    QMouseEvent move(QEvent::MouseMove, at(2), port->mapToGlobal(at(2)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, at(2));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(0, 10));
    // A click on the selection without dragging selects the clicked base.
    QTest::mouseClick(port, Qt::LeftButton, {}, at(5));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(5, 1));
    // Dragging from a base selects towards the drag.
    QTest::mousePress(port, Qt::LeftButton, {}, at(12));
    QMouseEvent drag(QEvent::MouseMove, at(8), port->mapToGlobal(at(8)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(port, &drag);
    QTest::mouseRelease(port, Qt::LeftButton, {}, at(8));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(8, 5));
    EXPECT_TRUE(view->performAction(QStringLiteral("selectAll:"), nullptr));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(0, 40));
}

TEST_F(QMTraceDocumentTest, OpensTheSelectedBasesAsASequence)
{
    ScfContent content;
    content.bases = QByteArray("ACGTTGCAAC").repeated(4);
    QMTraceWindowController *window = open(write(QStringLiteral("read.scf"), makeScf(content)));
    ASSERT_NE(window, nullptr);
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    // A new document is added at the end of the controller's list, so the last one is what the
    // call before has opened. The cast gives null if that is no sequence document.
    const auto newest = [&] {
        return std::dynamic_pointer_cast<QMSequenceDocument>(controller.documents().last());
    };
    window->traceView()->setSelectedRange({9, 10});
    window->openSequence(nullptr);
    std::shared_ptr<QMSequenceDocument> made = newest();
    ASSERT_NE(made, nullptr);
    // With several bases selected the new sequence holds only those, here the ten from index 9.
    QMSequencePtr sequence = made->editedObject().as<QMSequence>();
    EXPECT_EQ(sequence->dataWithCharactersInRange({0, sequence->length()}),
              content.bases.mid(9, 10));

    // A single selected base acts as a cursor: the whole read of 40 bases is opened, and the same
    // base is selected in the new window.
    window->traceView()->setSelectedRange({9, 1});
    window->openSequence(nullptr);
    made = newest();
    sequence = made->editedObject().as<QMSequence>();
    EXPECT_EQ(sequence->length(), 40u);
    auto *view = qobject_cast<QMSequenceView *>(made->mainWindowController()->inspectionView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedRange(), QMMakeRange(9, 1));
}

TEST_F(QMTraceDocumentTest, ATraceWithoutBasesHasNoSelectionAndDrawsNoCalls)
{
    ScfContent content;
    content.bases = "";
    content.leftClip = content.rightClip = 0;
    // The comments carry no sample name, which is why the name field is expected to be empty.
    content.comments = "MACH=test\n";
    QMTraceWindowController *window = open(write(QStringLiteral("empty.scf"), makeScf(content)));
    // Whether such a file can be read depends on the library, so a refusal skips the test instead
    // of failing it.
    if (!window)
        GTEST_SKIP() << "the trace library reads no SCF without bases: "
                     << error.description.toStdString();
    QMTraceView *view = window->traceView();
    EXPECT_EQ(view->selectedRange(), QMMakeRange(0, 0));
    EXPECT_EQ(window->nameField()->text(), QString());
    // Selecting everything and clicking must both cope with zero bases, where there is no closest
    // base to pick, and leave the empty range.
    view->selectAll();
    EXPECT_EQ(view->selectedRange(), QMMakeRange(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 20));
    EXPECT_EQ(view->selectedRange(), QMMakeRange(0, 0));
    // The image is not examined; the call makes the painting code run once without bases.
    render(view);
}

} // namespace
