/*
 * Opens sequence documents in real windows and checks what the window controller does with them:
 * the edit lock and its question, the molecule type pop-up, menu validation, the view's settings,
 * printing and closing. The fixture's open helpers put a document in its window and keep it in a
 * member, so a test acts through the controller and reads the result back through sequence().
 * Alerts go to a recording presenter that gives a preset answer and stores what was asked, which
 * lets the tests count questions. Changed user defaults are noted on the way and taken back in
 * TearDown().
 */
#include "editors/QMSequenceWindowController.h"

#include "AppEnvironment.h"
#include "app/QMPreferencesWindowController.h"
#include "editors/QMSequenceView.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QMSequenceWindowControllerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The user defaults are shared by the whole process, so a key left set would reach the
        // windows of later tests. A key set twice stands in the list twice and is removed twice.
        for (const QString &key : settingsChanged)
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
        closeAllDocuments();
    }

    // The document of the file (or an untitled DNA sequence) in its window.
    QMSequenceWindowController *open(std::shared_ptr<QMSequenceDocument> made)
    {
        // Held here and not just by the window, so that a test can go on using the document after
        // closing it. A second open() in the same test lets go of the first document.
        document = std::move(made);
        if (!document)
            return nullptr;
        return showWindowOfDocument<QMSequenceWindowController>(document);
    }
    QMSequenceWindowController *openFile(const QString &name, const QByteArray &data,
                                         bool readOnly = false)
    {
        const QString path = files.write(name, data);
        // Done between writing and opening: earlier the write could fail, later the document would
        // open a writable file. The null result lets a test skip itself where permissions cannot
        // be taken away.
        if (readOnly && !readOnlyFiles.makeReadOnly(path))
            return nullptr;
        return open(openSequenceDocument(path));
    }
    QMSequenceWindowController *openUntitled(const QByteArray &residues, const QMMoleculeType &type)
    {
        auto sequence = std::make_shared<QMSequence>();
        sequence->parseData(residues, QStringLiteral("raw"));
        sequence->setMoleculeType(type);
        return open(QMSequenceDocument::withEditedObject(sequence));
    }
    // Asks the document afresh on each call, so after a replacement or an undo it gives the object
    // now in place. The document member must be set.
    QMSequencePtr sequence() const { return document->editedObject().as<QMSequence>(); }
    void setDefault(const QVariant &value, const QString &key)
    {
        platform::UserDefaults::standardUserDefaults().setObject(value, key);
        settingsChanged.append(key);
    }

    // Members are destroyed in reverse order of declaration: readOnlyFiles goes before the
    // document, and files goes last, after the objects that were made from its paths.
    SampleFiles files;
    RecordingAlertPresenter alerts;
    std::shared_ptr<QMSequenceDocument> document;
    QStringList settingsChanged;
    ReadOnlyFiles readOnlyFiles;
};

QAction *itemWithAction(const char *action, QObject *parent)
{
    // The action name sits in a property and no slot is connected, so the item serves to be
    // validated and not to be triggered. The parent deletes it.
    auto *item = new QAction(parent);
    item->setProperty(platform::ActionDispatcher::ActionProperty, QString::fromLatin1(action));
    return item;
}

} // namespace

TEST_F(QMSequenceWindowControllerTest, AnAnnotatedSequenceAsksOnceBeforeTheFirstEdit)
{
    // Read-only and annotated: the feature table is the reason given.
    QMSequenceWindowController *controller =
        openFile(QStringLiteral("entry.embl"), samples::emblWithFeature, true);
    if (!controller)
        GTEST_SKIP() << "no file can be made read-only here";
    ASSERT_TRUE(controller->lock()->locked());
    EXPECT_EQ(controller->lock()->reason(), QMSequenceEditLockFeatureTable);
    QMSequenceView *view = controller->sequenceView();
    view->setInsertionPoint(0);
    view->insertText(QStringLiteral("G"));
    ASSERT_EQ(alerts.records.size(), 1);
    // The reference points into the list of records, so it is used up before the next edit, which
    // could append to the list.
    const platform::Alert &asked = alerts.records[0].alert;
    EXPECT_EQ(asked.messageText, QStringLiteral("Unlock sequence editing?"));
    EXPECT_EQ(asked.informativeText,
              QStringLiteral("This document contains a feature table with descriptions of various "
                             "subsections of the sequence. If you edit the sequence, the feature "
                             "table may no longer be accurate. Are you sure you want to enable "
                             "editing?"));
    EXPECT_EQ(asked.buttonTitles,
              (QStringList{QStringLiteral("Unlock"), QStringLiteral("Cancel")}));
    EXPECT_EQ(sequence()->length(), 41u);
    view->insertText(QStringLiteral("G"));
    EXPECT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(sequence()->length(), 42u);
}

TEST_F(QMSequenceWindowControllerTest, AReadOnlyFileAsksWithTheNotWritableTextAndCancelKeepsIt)
{
    QMSequenceWindowController *controller =
        openFile(QStringLiteral("plain.fasta"), samples::fastaDNA, true);
    if (!controller)
        GTEST_SKIP() << "no file can be made read-only here";
    EXPECT_EQ(controller->lock()->reason(), QMSequenceEditLockFileNotWritable);
    // The buttons are Unlock and Cancel in that order, so the second one refuses. The answer has
    // to be set before the insert, which asks and is answered within the same call.
    alerts.answer = platform::AlertSecondButtonReturn;
    controller->sequenceView()->insertText(QStringLiteral("A"));
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.informativeText,
              QStringLiteral("The opened sequence file is not writable, so you may not be able to "
                             "save your changes to it. Are you sure you want to enable editing?"));
    EXPECT_EQ(residuesOfSequence(*sequence()), QByteArray("ACGTTGCAACGTTGCAAC"));
    EXPECT_TRUE(controller->lock()->locked());
}

TEST_F(QMSequenceWindowControllerTest, NewAndWritableSequencesWithoutFeaturesAreNotLocked)
{
    EXPECT_FALSE(openUntitled("ACGT", QMMoleculeType().dnaMoleculeType())->lock()->locked());
    EXPECT_FALSE(openFile(QStringLiteral("plain.fasta"), samples::fastaDNA)->lock()->locked());
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMSequenceWindowControllerTest, TheUnlockQuestionsTextsFollowTheReason)
{
    EXPECT_EQ(QMSequenceWindowController::unlockExplanationForReason(1),
              QStringLiteral("You have locked this document to disallow editing the sequence."));
    EXPECT_EQ(QMSequenceWindowController::unlockExplanationForReason(0),
              QStringLiteral("The document has been locked to disallow editing the sequence."));
    QMSequenceWindowController *controller = openUntitled("ACGT", QMMoleculeType());
    // This lock belongs to no window, so the controller must refuse it without putting a question
    // to the user.
    QMEditLock foreign;
    EXPECT_FALSE(controller->allowUnlockingEditLock(&foreign));
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMSequenceWindowControllerTest, ReplacingTheSequenceOpensTheLockAndUndoRestoresIt)
{
    QMSequenceWindowController *controller =
        openFile(QStringLiteral("entry.embl"), samples::emblWithFeature);
    ASSERT_TRUE(controller && controller->lock()->locked());
    // Holding the pointer keeps the object alive while another takes its place, and lets the
    // checks after the undo ask for this very object instead of one with equal residues.
    const QMSequencePtr original = sequence();
    auto replacement = std::make_shared<QMSequence>();
    replacement->parseData("TTTT", QStringLiteral("raw"));
    document->setEditedObject(replacement);
    EXPECT_EQ(controller->sequenceView()->sequence(), replacement);
    EXPECT_FALSE(controller->lock()->locked());
    EXPECT_TRUE(alerts.records.isEmpty());
    // Undo steps are grouped by event, so going through the event loop closes the group of the
    // replacement before it is undone.
    QApplication::processEvents();
    document->undoManager()->undo();
    EXPECT_EQ(sequence(), original);
    EXPECT_EQ(controller->sequenceView()->sequence(), original);
}

TEST_F(QMSequenceWindowControllerTest, TheMoleculeTypePopUpDerivesTheChosenTypeUndoably)
{
    // The pop-up's title for this type is plain DNA, so the check after the undo compares the
    // whole type to see that the circular form came back too.
    const QMMoleculeType circularDNA = QMMoleculeType().dnaMoleculeType().circularMoleculeType();
    QMSequenceWindowController *controller = openUntitled("ACGTACGT", circularDNA);
    QComboBox *popUp = controller->moleculeTypePopUpButton();
    EXPECT_EQ(popUp->currentText(), QStringLiteral("DNA"));
    // Fills the list as opening the pop-up would, so it has to come before an index is chosen. For
    // DNA that gives three items, with mRNA at index 1.
    controller->moleculeTypeButtonWillPopUp();
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("mRNA"));
    // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the test
    // calls the handler itself.
    popUp->setCurrentIndex(1);
    controller->moleculeTypePopUpButtonChanged(popUp);
    EXPECT_EQ(sequence()->moleculeType(), circularDNA.messengerRNAMoleculeType());
    EXPECT_EQ(popUp->currentText(), QStringLiteral("mRNA"));
    QApplication::processEvents();
    document->undoManager()->undo();
    EXPECT_EQ(sequence()->moleculeType(), circularDNA);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("DNA"));

    // A type that is none of the three keeps its own title and stays as it is when chosen.
    sequence()->setMoleculeType(QMMoleculeType().transferRNAMoleculeType());
    // The type was changed directly in the sequence, so the list has to be filled anew. The fourth
    // item stands for the type at hand.
    controller->moleculeTypeButtonWillPopUp();
    ASSERT_EQ(popUp->count(), 4);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("RNA"));
    controller->moleculeTypePopUpButtonChanged(popUp);
    EXPECT_EQ(sequence()->moleculeType(), QMMoleculeType().transferRNAMoleculeType());
}

TEST_F(QMSequenceWindowControllerTest, AnalysisItemsAreEnabledByMoleculeType)
{
    struct Case
    {
        const char *action;
        bool dna, rna, protein, unknown;
    };
    // Showing properties, selecting a range and printing need no known type, while a BLAST search
    // wants one of the three. The row for copy: expects a refusal throughout, so validation may
    // not let an action pass just because the table of types does not speak of it.
    const Case cases[] = {
        {"showProperties:", true, true, true, true},
        {"sequenceSelectRange:", true, true, true, true},
        {"sequenceBlast:", true, true, true, false},
        {"sequenceFindRestrictionSites:", true, false, false, false},
        {"sequenceFindPrimers:", true, false, false, false},
        {"sequenceTranslate:", true, true, false, false},
        {"sequenceReverseAndComplement:", true, true, false, false},
        {"sequencePlotHydropathy:", false, false, true, false},
        {"sequenceBackTranslate:", false, false, true, false},
        {"print:", true, true, true, true},
        {"copy:", false, false, false, false},
    };
    const QMMoleculeType types[] = {QMMoleculeType().dnaMoleculeType(),
                                    QMMoleculeType().rnaMoleculeType(),
                                    QMMoleculeType().proteinMoleculeType(), QMMoleculeType()};
    // One window serves the whole table and the type changes inside its sequence, so validation
    // has to read the type at the time of the call and not remember the one from opening.
    QMSequenceWindowController *controller = openUntitled("ACGU", types[0]);
    for (int t = 0; t < 4; ++t) {
        sequence()->setMoleculeType(types[t]);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.action) + " for " + types[t].string().toStdString());
            // The columns follow the order of types[]. For t = 2, protein, sequenceTranslate:
            // gives expected[2], which is false, and sequenceBackTranslate: gives true.
            const bool expected[] = {c.dna, c.rna, c.protein, c.unknown};
            QAction *item = itemWithAction(c.action, controller);
            EXPECT_EQ(controller->validateMenuItem(item), expected[t]);
        }
    }
}

TEST_F(QMSequenceWindowControllerTest, TheViewTakesTheEditorSettingsOfTheUserDefaults)
{
    // This family has to be available to the application, since a missing one is passed over, as
    // the second half shows. The eight values are set before the window opens.
    setDefault(QStringLiteral("DejaVu Sans"), QMSequenceEditorFontNameKey);
    setDefault(15.0, QMSequenceEditorFontSizeKey);
    setDefault(false, QMSequenceEditorUppercaseKey);
    setDefault(false, QMSequenceEditorAntialiasKey);
    setDefault(1.5, QMSequenceEditorLineSpacingMultiplierKey);
    setDefault(1.25, QMSequenceEditorCharacterSpacingMultiplierKey);
    setDefault(2.0, QMSequenceEditorColumnSpacingMultiplierKey);
    setDefault(7, QMSequenceEditorCharactersPerColumnKey);
    QMSequenceView *view = openUntitled("ACGT", QMMoleculeType())->sequenceView();
    EXPECT_EQ(view->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(view->font().pointSizeF(), 15.0);
    EXPECT_FALSE(view->isUppercase());
    EXPECT_FALSE(view->isAntialiasing());
    EXPECT_DOUBLE_EQ(view->lineSpacingMultiplier(), 1.5);
    EXPECT_DOUBLE_EQ(view->characterSpacingMultiplier(), 1.25);
    EXPECT_DOUBLE_EQ(view->columnSpacingMultiplier(), 2.0);
    EXPECT_EQ(view->charactersPerColumn(), 7u);

    // A font that is not installed leaves the view's own.
    closeAllDocuments();
    setDefault(QStringLiteral("No Such Font Family"), QMSequenceEditorFontNameKey);
    // A view made without a controller tells which family to expect, so the test depends on no
    // particular standard font of the platform.
    const QFont standard = QMSequenceView().font();
    EXPECT_EQ(openUntitled("ACGT", QMMoleculeType())->sequenceView()->font().family(),
              standard.family());
}

TEST_F(QMSequenceWindowControllerTest, ThePrintViewTakesTheWindowsLayoutButNotItsAntialiasing)
{
    QMSequenceWindowController *controller = openUntitled("ACGTACGTACGT", QMMoleculeType());
    QMSequenceView *view = controller->sequenceView();
    view->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 17));
    view->setUppercase(false);
    view->setAntialiasing(false);
    view->setCharactersPerColumn(4);
    view->setLineSpacingMultiplier(1.75);
    view->setCharacterSpacingMultiplier(1.5);
    view->setColumnSpacingMultiplier(3);
    auto *printed =
        qobject_cast<QMSequenceView *>(controller->printableViewWithPrintSize({500, 700}));
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->frameSize(), QSizeF(500, 700));
    EXPECT_EQ(printed->sequence(), view->sequence());
    EXPECT_EQ(printed->font(), view->font());
    EXPECT_FALSE(printed->isUppercase());
    EXPECT_EQ(printed->charactersPerColumn(), 4u);
    EXPECT_DOUBLE_EQ(printed->lineSpacingMultiplier(), 1.75);
    EXPECT_DOUBLE_EQ(printed->characterSpacingMultiplier(), 1.5);
    EXPECT_DOUBLE_EQ(printed->columnSpacingMultiplier(), 3);
    // The window's view was set to false above, so this value cannot have been copied from it.
    EXPECT_TRUE(printed->isAntialiasing());
}

TEST_F(QMSequenceWindowControllerTest, TheInspectorsSeeTheSequenceView)
{
    QMSequenceWindowController *controller = openUntitled("ACGT", QMMoleculeType());
    EXPECT_EQ(controller->inspectionView(), controller->sequenceView());
    EXPECT_EQ(controller->inspectionModel(), document->editedObject());
    EXPECT_TRUE(controller->dependentKeys()
                    .keysAffectedBy(QStringLiteral("sequenceView"))
                    .contains(QStringLiteral("inspectionView")));
}

TEST_F(QMSequenceWindowControllerTest, AWindowThatGoesLeavesItsViewLocked)
{
    QMSequenceWindowController *controller = openUntitled("ACGT", QMMoleculeType());
    // The shared pointer keeps the lock alive after the window has gone, when the controller
    // pointer must no longer be used.
    const std::shared_ptr<QMEditLock> lock = controller->lock();
    document->close();
    QApplication::processEvents();
    EXPECT_TRUE(lock->locked());
    EXPECT_FALSE(lock->tryUnlock());
}

TEST_F(QMSequenceWindowControllerTest, PrintingWithoutThePanelWritesTheSequencesPages)
{
    QMSequenceWindowController *controller =
        openFile(QStringLiteral("entry.embl"), samples::emblWithFeature);
    ASSERT_TRUE(controller);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("sequence.pdf"));
    controller->printInfo().setOutputFileName(pdf);
    QObject sender;
    // Tag 1 on the sender selects printing without the panel. A panel would wait for a user, and
    // the test would not go on.
    sender.setProperty(platform::ActionDispatcher::TagProperty, 1);
    ASSERT_TRUE(controller->performAction(QStringLiteral("print:"), &sender));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The line break after Page keeps the /Type /Pages entry of the page tree out of the count, so
    // that just the single page is found.
    EXPECT_EQ(printed.readAll().count("/Type /Page\n"), 1);
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMSequenceWindowControllerTest, ADocumentWithoutContentShowsAnEmptyWindow)
{
    QMSequenceWindowController *controller = open(std::make_shared<QMSequenceDocument>());
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->sequenceView()->sequence());
    EXPECT_FALSE(controller->moleculeTypePopUpButton()->isEnabled());
    // There is no sequence whose type could be derived, so the call has to return without touching
    // one.
    controller->moleculeTypePopUpButtonChanged(controller->moleculeTypePopUpButton());
    EXPECT_FALSE(controller->validateMenuItem(itemWithAction("sequenceTranslate:", controller)));
    EXPECT_TRUE(controller->printableViewWithPrintSize({300, 400}));
    platform::Error error;
    EXPECT_FALSE(document->writeToURL(QUrl::fromLocalFile(files.path(QStringLiteral("none.embl"))),
                                      QStringLiteral("EMBL"), platform::Document::SaveOperation,
                                      &error));
    EXPECT_FALSE(error.description.isEmpty());
}
