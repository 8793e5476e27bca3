/*
 * Takes documents through editing, saving, reverting, closing, quitting and opening, with real
 * files in a temporary folder. TextDocument supplies the contents as plain bytes, the runner set
 * by the fixture answers save panels with chosenPath, and RecordingAlertPresenter answers
 * questions with the button a test has set. openDocument() hands its documents to the shared
 * DocumentController, which outlives each test, so TearDown empties it again. The edited state
 * follows the undo manager, and the tests call endEvent() after edit() before they check it, undo
 * or save.
 */
#include "platform/Document.h"

#include "platform/DocumentController.h"
#include "platform/SavePanel.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Document;
using platform::DocumentController;
using platform::SavePanel;

namespace {

// A document of plain text; "Sequence" is the information dictionary's default type, with
// the extension "seq".
class TextDocument : public Document
{
public:
    QByteArray text;
    bool failWriting = false;

    // Undo calls edit() with the old text, which registers the opposite step in turn; that is what
    // gives redo something to run.
    void edit(const QByteArray &newText)
    {
        const QByteArray old = text;
        // The old bytes are captured by value, because the member holds other text by the time the
        // undo runs.
        undoManager()->registerUndo(this, [this, old] { edit(old); });
        text = newText;
    }

    bool readFromData(const QByteArray &data, const QString &, platform::Error *) override
    {
        // No undo step is registered, so reading a file or reverting to it is not an edit that
        // could be taken back.
        text = data;
        return true;
    }
    std::optional<QByteArray> dataOfType(const QString &, platform::Error *error) override
    {
        // Lets a test make a save fail while the contents are being produced. The description set
        // here is what the alert then shows.
        if (failWriting) {
            *error = platform::Error::tarmeloError(QStringLiteral("No contents."));
            return std::nullopt;
        }
        return text;
    }
    void makeWindowControllers() override
    {
        auto controller = std::make_unique<platform::WindowController>();
        controller->setWindow(new QMainWindow);
        // Closing this window is to close the document as well, which the test of closing an
        // edited document's window relies on.
        controller->setShouldCloseDocument(true);
        addWindowController(std::move(controller));
    }
};

// Gives an empty array if the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeContents(const QString &path, const QByteArray &data)
{
    // A failure leaves only this helper, not the test that called it; ASSERT_TRUE also requires
    // the function to return void.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Handles the events already queued, as the event loop would between two actions of a user.
void endEvent()
{
    QCoreApplication::processEvents();
}

// Answers every save panel with a path and records what the panel offered.
class DocumentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The runner calls done before it returns, so a save through the panel is finished, file
        // included, when the test's next line runs. An empty chosenPath acts as a cancelled panel.
        SavePanel::setRunner([this](SavePanel &panel, QWidget *, SavePanel::Completion done) {
            offeredTypes = panel.allowedFileTypes();
            ++panelsRun;
            if (chosenPath.isEmpty()) {
                done(false);
                return;
            }
            panel.setPath(chosenPath);
            done(true);
        });
    }
    void TearDown() override
    {
        // The runner captures this and would dangle once the fixture is destroyed.
        SavePanel::setRunner({});
        DocumentController &controller = DocumentController::sharedDocumentController();
        for (const auto &document : controller.documents())
            controller.removeDocument(document.get());
        // Tests set handlers that capture a local counter by reference, and that counter is
        // already gone here.
        controller.setTerminationHandler({});
        // Queued events are handled while the alert presenter and the temporary folder still
        // exist, since the members are destroyed only after TearDown.
        endEvent();
    }

    // Given a file, the document starts out as saved: the text goes to disk, and the URL and type
    // are set by hand without passing through readFromData(). Without one it stays untitled. The
    // text is assigned directly, so no undo step exists at the start.
    std::shared_ptr<TextDocument> openDocument(const QByteArray &text, const QString &file = {})
    {
        auto document = std::make_shared<TextDocument>();
        document->text = text;
        if (!file.isEmpty()) {
            writeContents(file, text);
            document->setFileURL(QUrl::fromLocalFile(file));
            document->setFileType(QStringLiteral("Sequence"));
        }
        DocumentController::sharedDocumentController().addDocument(document);
        document->makeWindowControllers();
        return document;
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingAlertPresenter alerts;
    QString chosenPath;
    QStringList offeredTypes;
    int panelsRun = 0;
};

} // namespace

TEST_F(DocumentTest, UntitledDocumentsAreNumberedInTheOrderTheyAreNamed)
{
    TextDocument first;
    TextDocument second;
    // Numbers are handed out for the whole process, so other tests may have used some already. The
    // first name is taken as found: "Untitled" counts as 1, and from "Untitled 4" section() picks
    // the 4, so the second document must be "Untitled 5".
    const QString firstName = first.displayName();
    const int number = firstName == u"Untitled" ? 1 : firstName.section(u' ', 1).toInt();
    ASSERT_GT(number, 0) << firstName.toStdString();
    EXPECT_EQ(second.displayName(), QStringLiteral("Untitled %1").arg(number + 1));
    // Asking again must not use up another number.
    EXPECT_EQ(first.displayName(), firstName);
    first.setFileURL(QUrl::fromLocalFile(path(QStringLiteral("named.seq"))));
    EXPECT_EQ(first.displayName(), QStringLiteral("named.seq"));
}

TEST_F(DocumentTest, TheChangeCountFollowsTheUndoManager)
{
    const auto document = openDocument("ACGT", path(QStringLiteral("a.seq")));
    document->edit("ACGTT");
    endEvent();
    EXPECT_TRUE(document->isDocumentEdited());
    document->undoManager()->undo();
    // Undo and redo change the edited state at once, without waiting for endEvent().
    EXPECT_FALSE(document->isDocumentEdited());
    document->undoManager()->redo();
    EXPECT_TRUE(document->isDocumentEdited());

    // Saving moves the clean point to ACGTT, so the undo that follows leads away from it and marks
    // the document as edited, although it returns to the text first opened.
    document->saveDocument(nullptr);
    EXPECT_FALSE(document->isDocumentEdited());
    document->undoManager()->undo();
    EXPECT_TRUE(document->isDocumentEdited());
    // A new change after undoing past the save: no redo leads back to the file's contents.
    document->edit("AC");
    endEvent();
    document->undoManager()->undo();
    EXPECT_EQ(document->text, QByteArray("ACGT"));
    EXPECT_TRUE(document->isDocumentEdited()) << "the file holds ACGTT";
}

TEST_F(DocumentTest, SavingReplacesTheFileAtomically)
{
    const QString file = path(QStringLiteral("b.seq"));
    const auto document = openDocument("OLD", file);
    // The text is set without edit(), so nothing marks the document as changed; saveDocument() has
    // to write it all the same.
    document->text = "NEW";
    document->saveDocument(nullptr);
    EXPECT_EQ(contents(file), QByteArray("NEW"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.seq")})
        << "no temporary file is left behind";

    document->failWriting = true;
    document->text = "LOST";
    document->saveDocument(nullptr);
    // A failed save must leave the last good contents in place, and the error appears as a sheet
    // on a window.
    EXPECT_EQ(contents(file), QByteArray("NEW"));
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_TRUE(alerts.records.first().windowModal);
    EXPECT_EQ(alerts.records.first().alert.messageText, QStringLiteral("No contents."));
}

TEST_F(DocumentTest, UntitledDocumentsSaveThroughThePanelWithTheTypesExtension)
{
    const auto document = openDocument("ACGT");
    // An undo step that does nothing is enough to mark the document as edited, so the last check
    // can show that saving clears the mark.
    document->undoManager()->registerUndo(this, [] {});
    endEvent();
    // The chosen name has no extension, so the save has to add that of the default type: chosen
    // becomes chosen.seq.
    chosenPath = path(QStringLiteral("chosen"));
    document->saveDocument(nullptr);
    EXPECT_EQ(offeredTypes, QStringList{QStringLiteral("seq")});
    EXPECT_EQ(document->fileURL().toLocalFile(), path(QStringLiteral("chosen.seq")));
    EXPECT_EQ(document->fileType(), QStringLiteral("Sequence"));
    EXPECT_EQ(contents(path(QStringLiteral("chosen.seq"))), QByteArray("ACGT"));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentTest, SaveToWritesACopyAndLeavesTheDocumentAsItWas)
{
    const QString file = path(QStringLiteral("c.seq"));
    const auto document = openDocument("ACGT", file);
    document->edit("ACGTA");
    endEvent();
    chosenPath = path(QStringLiteral("copy"));
    // This asks for a path although the document has a file. Afterwards the document still belongs
    // to c.seq and is still edited, since c.seq keeps the old text.
    document->saveDocumentTo(nullptr);
    EXPECT_EQ(contents(path(QStringLiteral("copy.seq"))), QByteArray("ACGTA"));
    EXPECT_EQ(document->fileURL().toLocalFile(), file);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(contents(file), QByteArray("ACGT"));
}

TEST_F(DocumentTest, RevertReadsTheFileAgainAfterAsking)
{
    const auto document = openDocument("ACGT", path(QStringLiteral("d.seq")));
    document->edit("A");
    endEvent();
    // The second button declines, so the edited text must stay.
    alerts.answer = platform::AlertSecondButtonReturn;
    document->revertDocumentToSaved(nullptr);
    EXPECT_EQ(document->text, QByteArray("A"));

    alerts.answer = platform::AlertFirstButtonReturn;
    document->revertDocumentToSaved(nullptr);
    EXPECT_EQ(document->text, QByteArray("ACGT"));
    EXPECT_FALSE(document->isDocumentEdited());
    // The old undo steps belong to the discarded text and must go with it.
    EXPECT_FALSE(document->undoManager()->canUndo());
    ASSERT_EQ(alerts.records.size(), 2);
    EXPECT_EQ(alerts.records.last().alert.messageText,
              QStringLiteral("Do you want to revert to the most recently saved revision of the "
                             "document “d.seq”?"));
}

TEST_F(DocumentTest, ClosingAnEditedDocumentsWindowAsksFirst)
{
    const QString file = path(QStringLiteral("e.seq"));
    const auto document = openDocument("ACGT", file);
    QWidget *window = document->windowForSheet();
    // Shown first, so that isVisible() can tell a refused close from one that went through.
    window->show();
    document->edit("ACG");
    endEvent();
    DocumentController &controller = DocumentController::sharedDocumentController();

    alerts.answer = platform::AlertSecondButtonReturn; // Cancel
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(controller.documentFor(document.get()));
    ASSERT_EQ(alerts.records.size(), 1);
    const RecordingAlertPresenter::Record question = alerts.records.first();
    EXPECT_TRUE(question.windowModal);
    EXPECT_EQ(question.window, window);
    EXPECT_EQ(question.alert.messageText,
              QStringLiteral("Do you want to save the changes you made in the document “e.seq”?"));
    EXPECT_EQ(question.alert.buttonTitles,
              (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel"),
                           QStringLiteral("Don't Save")}));

    alerts.answer = platform::AlertFirstButtonReturn; // Save
    window->close();
    EXPECT_EQ(contents(file), QByteArray("ACG"));
    // The controller has let go of the document, but the test's own shared_ptr keeps it alive for
    // the last check.
    EXPECT_FALSE(controller.documentFor(document.get()));
    EXPECT_TRUE(document->windowControllers().isEmpty());
}

TEST_F(DocumentTest, QuittingReviewsTheUnsavedDocuments)
{
    const auto first = openDocument("A", path(QStringLiteral("f1.seq")));
    const auto second = openDocument("C", path(QStringLiteral("f2.seq")));
    // This document is not edited, so it must appear neither in the count of 2 nor among the
    // questions.
    openDocument("G", path(QStringLiteral("f3.seq")));
    first->edit("AA");
    second->edit("CC");
    endEvent();
    DocumentController &controller = DocumentController::sharedDocumentController();
    int terminations = 0;
    controller.setTerminationHandler([&terminations] { ++terminations; });

    alerts.answer = platform::AlertSecondButtonReturn; // Cancel
    controller.terminate(nullptr);
    EXPECT_EQ(terminations, 0);
    ASSERT_EQ(alerts.records.size(), 1);
    // The question concerns the whole application, so it is not a sheet on one document's window.
    EXPECT_FALSE(alerts.records.first().windowModal);
    EXPECT_EQ(alerts.records.first().alert.messageText,
              QStringLiteral("You have 2 documents with unsaved changes. Do you want to review "
                             "these changes before quitting?"));

    // Review, then Save for each document.
    alerts.answer = platform::AlertFirstButtonReturn;
    // The first button means Review in the opening question and Save in each document's own, so
    // one answer serves them all. The handler runs once, after the last save.
    controller.terminate(nullptr);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(contents(path(QStringLiteral("f1.seq"))), QByteArray("AA"));
    EXPECT_EQ(contents(path(QStringLiteral("f2.seq"))), QByteArray("CC"));
    // One question from the cancelled attempt, one to start the review and one for each of the two
    // edited documents make 4.
    EXPECT_EQ(alerts.records.size(), 4);
}

TEST_F(DocumentTest, QuittingCanDiscardTheChanges)
{
    const auto first = openDocument("A", path(QStringLiteral("g1.seq")));
    const auto second = openDocument("C", path(QStringLiteral("g2.seq")));
    first->edit("AA");
    second->edit("CC");
    endEvent();
    int terminations = 0;
    DocumentController::sharedDocumentController().setTerminationHandler(
        [&terminations] { ++terminations; });
    // At the quit question the third button discards all the changes, so g1.seq keeps its A while
    // the document held AA.
    alerts.answer = platform::AlertThirdButtonReturn;
    DocumentController::sharedDocumentController().terminate(nullptr);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(contents(path(QStringLiteral("g1.seq"))), QByteArray("A"));
    // Closed without asking again, so that the application's closing of its windows goes
    // through.
    EXPECT_EQ(alerts.records.size(), 1);
    EXPECT_TRUE(DocumentController::sharedDocumentController().documents().isEmpty());
    EXPECT_TRUE(first->windowControllers().isEmpty());
}

TEST_F(DocumentTest, OpeningAFileMakesADocumentOfItsTypesClassOnce)
{
    DocumentController &controller = DocumentController::sharedDocumentController();
    // Null is passed for the error, so a caller that does not want the reason can leave it out.
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(
                  QUrl::fromLocalFile(path(QStringLiteral("none.seq"))), false, nullptr),
              nullptr)
        << "no class is registered for the type yet";
    controller.registerDocumentClass(
        controller.documentClassNameForType(QStringLiteral("Sequence")),
        [] { return std::make_shared<TextDocument>(); });
    const QString file = path(QStringLiteral("h.seq"));
    writeContents(file, "ACGT");
    platform::Error error;
    const auto document = std::dynamic_pointer_cast<TextDocument>(
        controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(file), true, &error));
    ASSERT_TRUE(document) << error.description.toStdString();
    EXPECT_EQ(document->text, QByteArray("ACGT"));
    EXPECT_EQ(document->fileType(), QStringLiteral("Sequence"));
    EXPECT_EQ(document->windowControllers().size(), 1);
    // A file that is already open gives back its document, so two documents never compete for the
    // same file.
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(file), true, &error),
              document);
    EXPECT_EQ(controller.documents().size(), 1);

    writeContents(path(QStringLiteral("i.unknown")), "ACGT");
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(
                  QUrl::fromLocalFile(path(QStringLiteral("i.unknown"))), true, &error),
              nullptr);
    EXPECT_EQ(error.description,
              QStringLiteral("The document “i.unknown” could not be opened. Tarmelo cannot open "
                             "files of this type."));
    // The empty factory takes the registration away again, because the controller is shared and a
    // repeated run of this test in the same process starts by expecting none.
    controller.registerDocumentClass(
        controller.documentClassNameForType(QStringLiteral("Sequence")), {});
}
