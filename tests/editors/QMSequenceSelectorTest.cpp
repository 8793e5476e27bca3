// The sequence selector against real sequence documents and files.
#include "app/QMSequenceSelector.h"

#include "AppEnvironment.h"
#include "app/QMAppController.h"
#include "app/QMFileField.h"
#include "model/QMSequenceArray.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Every test starts with a fresh selector in files mode that allows several rows to be selected.
// The mode lives in the shared user defaults and open documents live in a shared controller, so
// both are put back after each test; otherwise one test would change what the next one lists.
class QMSequenceSelectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The stored mode has to be written before the selector is created, because a new selector
        // takes its source from it.
        platform::UserDefaults::standardUserDefaults().setInteger(QMSequenceSelectorModeFiles,
                                                                  QMSequenceSelectorModeKey);
        selector = QMSequenceSelector::sequenceSelector();
        ASSERT_TRUE(selector);
        selector->setAllowsMultipleSelection(true);
    }
    void TearDown() override
    {
        // Switching the mode of a selector also writes the stored value, so a test that does so
        // would leave it behind.
        platform::UserDefaults::standardUserDefaults().setInteger(QMSequenceSelectorModeFiles,
                                                                  QMSequenceSelectorModeKey);
        closeAllDocuments();
    }
    QUrl file(const QString &name, const QByteArray &data) const
    {
        return QUrl::fromLocalFile(files.write(name, data));
    }
    // The iterator walks the tree depth first, so sequence rows nested under a document row would
    // be included too. Each entry joins the first two columns with a slash, as in "first/10".
    QStringList rowTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator row(selector->outlineView()); *row; ++row)
            texts.append((*row)->text(0) + QLatin1Char('/') + (*row)->text(1));
        return texts;
    }
    // Registers the document with the shared controller, which is where the selector looks for
    // open documents.
    std::shared_ptr<QMSequenceDocument> openDocument(const platform::AnyObject &object)
    {
        auto document = QMSequenceDocument::withEditedObject(object);
        platform::DocumentController::sharedDocumentController().addDocument(document);
        return document;
    }

    SampleFiles files;
    RecordingAlertPresenter alerts;
    // Held by shared pointer so that a test can drop this reference and see through a weak pointer
    // whether the selector keeps itself alive. As the last member it is destroyed first, before
    // the sample files.
    std::shared_ptr<QMSequenceSelector> selector;
};

} // namespace

// One selector reads all the cases in turn, so each case also checks that a new read replaces the
// rows and the error text of the one before.
TEST_F(QMSequenceSelectorTest, FilesListTheirSequencesAndTheErrorsOfTheOthers)
{
    // The folder carries the suffix of a sequence file, so it has to be recognised as a directory
    // and not by its name.
    QDir(files.path({})).mkdir(QStringLiteral("folder.fasta"));
    struct Case
    {
        QList<QUrl> urls;
        QStringList rows;
        QString error;
    };
    // The mixed cases show that one bad address doesn't discard the sequences of the good ones:
    // they stay listed while the error names the other file.
    const Case cases[] = {
        {{file("pair.fasta", samples::fastaPair), file("entry.embl", samples::emblWithFeature)},
         {"first/10", "second/10", "TEST1/40"},
         {}},
        {{file("pair.fasta", samples::fastaPair), QUrl::fromLocalFile(files.path("folder.fasta"))},
         {"first/10", "second/10"},
         "Error: 'folder.fasta' is a directory."},
        {{file("empty.fasta", {})}, {}, "Error: failed to read 'empty.fasta'."},
        {{file("one.fasta", samples::fastaDNA), file("empty.fasta", {})},
         {"dna1/18"},
         "Error: failed to read 'empty.fasta'."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.urls.first().fileName().toStdString());
        selector->readSequencesFromURLs(c.urls);
        EXPECT_EQ(rowTexts(), c.rows);
        EXPECT_EQ(selector->errorText(), c.error);
        // Every sequence read is chosen, and the very objects read are handed out.
        EXPECT_EQ(selector->selectedSequences(), selector->sequencesFromFiles());
        // An error alone doesn't disable the button. What counts is whether there is at least one
        // row.
        EXPECT_EQ(selector->confirmButton()->isEnabled(), !c.rows.isEmpty());
    }
    // No address keeps the last file sequences.
    selector->readSequencesFromURLs({file("pair.fasta", samples::fastaPair)});
    // An empty address list is not the same as a file without sequences: the latter cleared the
    // rows above, the former leaves the two sequences of the pair in place.
    selector->readSequencesFromURLs({});
    EXPECT_EQ(selector->sequencesFromFiles().size(), 2);
}

// Four documents are opened, but the one with an empty sequence and the one with an empty array
// have nothing to offer, which leaves two.
TEST_F(QMSequenceSelectorTest, OpenDocumentsOfferCopiesOfTheirSequences)
{
    const auto pair = QMSequenceArray::arrayWithData(samples::fastaPair, QStringLiteral("fasta"));
    openDocument(platform::AnyObject(pair));
    openDocument(platform::AnyObject(std::make_shared<QMSequence>()));
    openDocument(platform::AnyObject(QMSequenceArray::array()));
    auto single = std::make_shared<QMSequence>();
    single->parseData("ACGTAC", QStringLiteral("raw"));
    openDocument(platform::AnyObject(single));

    selector->setMode(QMSequenceSelectorModeOpenDocuments);
    EXPECT_EQ(selector->documents().size(), 2) << "empty documents are not offered";
    QTreeWidget *outline = selector->outlineView();
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    // Each document is a top-level row with its sequences below it. A document with a single
    // sequence has the same shape, so its sequence is child 0 and not the row itself.
    QTreeWidgetItem *multi = outline->topLevelItem(0);
    EXPECT_EQ(multi->childCount(), 2);
    EXPECT_TRUE(multi->isExpanded());
    EXPECT_EQ(multi->child(1)->text(0), QStringLiteral("second"));
    // Raw residues carry no name, so the list shows a placeholder.
    EXPECT_EQ(outline->topLevelItem(1)->child(0)->text(0), QStringLiteral("(no name)"));
    // Document rows can't be selected, so a selection consists of sequences alone.
    EXPECT_FALSE(multi->flags() & Qt::ItemIsSelectable);
    // Unlike sequences read from files, those of open documents are not chosen in advance.
    EXPECT_FALSE(selector->confirmButton()->isEnabled());

    multi->child(1)->setSelected(true);
    outline->topLevelItem(1)->child(0)->setSelected(true);
    EXPECT_TRUE(selector->confirmButton()->isEnabled());
    const QList<QMSequencePtr> chosen = selector->selectedSequences();
    ASSERT_EQ(chosen.size(), 2);
    // This compares pointers: the chosen sequence has the same name as the document's member but
    // is another object, so changing it leaves the document alone. In files mode the objects read
    // are handed out themselves.
    EXPECT_NE(chosen[0], pair->objectAtIndex(1));
    EXPECT_EQ(chosen[0]->name(), QStringLiteral("second"));
    EXPECT_EQ(residuesOfSequence(*chosen[1]), QByteArray("ACGTAC"));
    // The call to setMode above also stored the mode for later selectors.
    EXPECT_EQ(
        platform::UserDefaults::standardUserDefaults().integerForKey(QMSequenceSelectorModeKey),
        QMSequenceSelectorModeOpenDocuments);
}

TEST_F(QMSequenceSelectorTest, TheStoredModeIsTheNextSelectorsSourceAndZeroShowsNoList)
{
    // The fixture's selector was created before this change, so the test needs one of its own to
    // see the stored zero.
    platform::UserDefaults::standardUserDefaults().setInteger(0, QMSequenceSelectorModeKey);
    const auto next = QMSequenceSelector::sequenceSelector();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->mode(), 0);
    next->readSequencesFromURLs({file("pair.fasta", samples::fastaPair)});
    EXPECT_EQ(next->outlineView()->topLevelItemCount(), 0);
    EXPECT_TRUE(next->selectedSequences().isEmpty());
    // The sequences read while no list was shown were kept, so switching to files shows them
    // without reading the file again.
    next->setMode(QMSequenceSelectorModeFiles);
    EXPECT_EQ(next->outlineView()->topLevelItemCount(), 2);
}

TEST_F(QMSequenceSelectorTest, ARunEndsWithTheButtonsCodeAndASecondRunIsRefused)
{
    selector->setTitle(QStringLiteral("Open sequences"));
    selector->setPrompt(QStringLiteral("Open"));
    EXPECT_EQ(selector->prompt(), QStringLiteral("Open"));
    selector->readSequencesFromURLs({file("pair.fasta", samples::fastaPair)});
    // The timer fires once the event loop of the outer run is turning. The inner call must return
    // 0 at once instead of nesting a second loop, and the click then ends the outer run with 1.
    QTimer::singleShot(0, [this] {
        EXPECT_EQ(selector->runModal(), 0) << "a run is active";
        selector->confirmButton()->click();
    });
    EXPECT_EQ(selector->runModal(), 1);
    EXPECT_FALSE(selector->isActive());
    // The choice can still be read after the run has ended, which is when a caller asks for it.
    EXPECT_EQ(selector->selectedSequences().size(), 2);

    // A sheet keeps the selector alive until its delegate was told.
    QWidget window;
    window.show();
    int told = 0;
    std::weak_ptr<QMSequenceSelector> weak = selector;
    selector->beginSheetModalForWindow(&window, [&told](QMSequenceSelector &ended) {
        ++told;
        EXPECT_EQ(ended.returnCode(), 0);
    });
    // An active sheet blocks a modal run in the same way as another modal run does.
    EXPECT_EQ(selector->runModal(), 0);
    // From here on no reference in the test keeps the selector alive, only what it holds on itself
    // while the sheet is active.
    selector.reset();
    ASSERT_FALSE(weak.expired());
    weak.lock()->endWithCode(0);
    // The delegate is called within endWithCode, before any event is processed.
    EXPECT_EQ(told, 1);
    // The selector lets go of itself in a later turn of the event loop, so it isn't destroyed
    // while its own method is still running.
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
}

TEST_F(QMSequenceSelectorTest, OpenSequencesOpensEachChosenSequenceInADocumentOfItsOwn)
{
    QMAppController &application = *QMAppController::sharedAppController();
    const QUrl pair = file("pair.fasta", samples::fastaPair);
    // The cancel run comes first. The two documents counted after the loop can then only stem from
    // the confirmed run, which shows that cancelling opened none.
    for (const char *button : {"cancelButton", "confirmButton"}) {
        SCOPED_TRACE(button);
        // The panel exists only while openSequences runs its modal loop, so it has to be operated
        // from a timer that fires inside that loop.
        QTimer::singleShot(0, [pair, button] {
            auto *panel = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("titleField"))->text(),
                      QStringLiteral("Open sequences"));
            auto *field = panel->findChild<QMFileField *>(QStringLiteral("fileField"));
            field->setURLs({pair});
            emit field->actionSent();
            panel->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        });
        application.openSequences(nullptr);
    }
    const QList<std::shared_ptr<platform::Document>> opened = application.documents();
    ASSERT_EQ(opened.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto *document = qobject_cast<QMSequenceDocument *>(opened[i].get());
        // Both sequences come from one file, yet each document holds a single sequence and not the
        // pair.
        ASSERT_TRUE(document && !document->isMulti());
        EXPECT_EQ(document->editedObject().as<QMSequence>()->name(),
                  i == 0 ? QStringLiteral("first") : QStringLiteral("second"));
        EXPECT_TRUE(document->mainWindowController());
    }
}

TEST_F(QMSequenceSelectorTest, ASheetWhoseWindowGoesEndsWithoutAnAnswer)
{
    // Held by pointer so that the window can be destroyed in the middle of the test.
    auto window = std::make_unique<QWidget>();
    window->show();
    int told = 0;
    std::weak_ptr<QMSequenceSelector> weak = selector;
    selector->beginSheetModalForWindow(window.get(), [&told](QMSequenceSelector &) { ++told; });
    selector.reset();
    window.reset();
    // Losing the window ends the sheet at once, but the selector itself is released only when
    // events are processed.
    ASSERT_FALSE(weak.expired());
    EXPECT_FALSE(weak.lock()->isActive());
    QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired());
    // The delegate hears nothing here, unlike after endWithCode, since no answer was given.
    EXPECT_EQ(told, 0);
}
