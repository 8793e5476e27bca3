/*
 * Checks the alignment window from opening to printing: adding, removing, opening and retyping
 * members, deleting gaps, and what undo, alerts, edit lock and menu items report meanwhile. A test
 * opens a document from a file or from names and residues, acts through the controller, and reads
 * the result from the document's array, the view or the recorded alerts. The fixture keeps the
 * current document, so its accessors need a successful open first. An alert's answer has to be set
 * before the action that asks. Format tests use EMBOSS seqret to make or read files independently
 * of the application.
 */
#include "editors/QMAlignmentWindowController.h"

#include "AppEnvironment.h"
#include "app/QMAppController.h"
#include "app/QMPreferencesWindowController.h"
#include "app/QMSequenceSelector.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMFileFormat.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three rows of six columns, gaps included, so the set is aligned as it stands. The word after
// each name is a description and must not end up in the member name.
const QByteArray fastaAlignment =
    ">seq1 first\nAC-GTA\n>seq2 second\nACCGTA\n>seq3 third\nA--GTA\n";
// The sample record with a feature table comes first, then a plain second one. Two records make
// the file an alignment, and the features of the first decide the lock reason further down.
const QByteArray emblPair =
    samples::emblWithFeature +
    "ID   TEST2; SV 1; linear; genomic DNA; STD; SYN; 8 BP.\n"
    "XX\n"
    "AC   X00003;\n"
    "XX\n"
    "SQ   Sequence 8 BP; 2 A; 2 C; 2 G; 2 T; 0 other;\n"
    "     acgtacgt                                                           8\n"
    "//\n";

// A copy of the FASTA alignment in another format, made by EMBOSS itself.
QByteArray convertedBySeqret(const QByteArray &fasta, const QString &format)
{
    // Without seqret the result is empty, which the caller has to check before using it as file
    // data.
    const QString seqret = QStandardPaths::findExecutable(QStringLiteral("seqret"));
    if (seqret.isEmpty())
        return {};
    QProcess process;
    process.start(seqret,
                  {QStringLiteral("-auto"), QStringLiteral("-sequence"), QStringLiteral("stdin"),
                   QStringLiteral("-sformat"), QStringLiteral("fasta"), QStringLiteral("-outseq"),
                   QStringLiteral("stdout"), QStringLiteral("-osformat"), format});
    process.write(fasta);
    // Closing the channel tells seqret that its input has ended. Otherwise it would keep reading
    // and waitForFinished() would run into its time limit.
    process.closeWriteChannel();
    process.waitForFinished();
    return process.readAllStandardOutput();
}

// The names of the sequences EMBOSS reads from the file, in order.
QStringList namesReadBySeqret(const QString &path, const QString &format)
{
    // Seqret rewrites the file as FASTA whatever its format, so the names can be taken from the
    // header lines alone.
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("seqret")),
                  {QStringLiteral("-auto"), QStringLiteral("-sequence"), path,
                   QStringLiteral("-sformat"), format, QStringLiteral("-outseq"),
                   QStringLiteral("stdout"), QStringLiteral("-osformat"), QStringLiteral("fasta")});
    process.waitForFinished();
    QStringList names;
    // The name is the first word after the mark: ">seq1 first" gives "seq1".
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith('>'))
            names.append(QString::fromLatin1(line.mid(1).split(' ').first()));
    return names;
}

// Holds one document at a time. Opening another replaces the pointer but does not close the old
// window, so tests that open several in a loop call closeAllDocuments() between rounds.
class QMAlignmentWindowControllerTest : public testing::Test
{
protected:
    // TearDown() runs before the fixture's fields are destroyed, so the documents close while the
    // alert presenter and the sample files still exist.
    void TearDown() override { closeAllDocuments(); }

    QMAlignmentWindowController *open(std::shared_ptr<QMSequenceDocument> made)
    {
        // The document is stored before its window is shown. A document that could not be made
        // gives a null controller, which the tests assert on before going further.
        document = std::move(made);
        if (!document)
            return nullptr;
        return showWindowOfDocument<QMAlignmentWindowController>(document);
    }
    QMAlignmentWindowController *openFile(const QString &name, const QByteArray &data,
                                          bool readOnly = false)
    {
        // Null also comes back when the file cannot be made read-only; nothing has been opened
        // then, and the caller can skip its test.
        const QString path = files.write(name, data);
        if (readOnly && !readOnlyFiles.makeReadOnly(path))
            return nullptr;
        return open(openSequenceDocument(path));
    }
    // An untitled alignment of members with these names and residues.
    QMAlignmentWindowController *openMembers(const QList<std::pair<QString, QByteArray>> &members)
    {
        // The array keeps the order of the list, so an index in a test is the position in that
        // list. An empty list gives an alignment without members.
        auto array = QMSequenceArray::array();
        for (const auto &[name, residues] : members) {
            auto sequence = std::make_shared<QMSequence>();
            sequence->parseData(residues, QStringLiteral("raw"));
            sequence->setName(name);
            array->addObject(sequence);
        }
        return open(QMSequenceDocument::withEditedObject(array));
    }
    // Asks the document anew at each call, so it returns the current array even after the edited
    // object was replaced.
    QMSequenceArrayPtr members() const { return document->editedObject().as<QMSequenceArray>(); }
    QStringList names() const
    {
        QStringList list;
        for (const QMSequencePtr &member : *members())
            list.append(member->name());
        return list;
    }
    platform::UndoManager &undo() const { return *document->undoManager(); }
    // The residues do not matter to the tests that use this; just the name does.
    static QMSequencePtr named(const QString &name)
    {
        auto sequence = std::make_shared<QMSequence>();
        sequence->parseData("ACGT", QStringLiteral("raw"));
        sequence->setName(name);
        return sequence;
    }

    // Fields are destroyed in reverse order: readOnlyFiles goes first, then the document, and
    // files last, so the document never outlives the presenter or the sample files.
    SampleFiles files;
    RecordingAlertPresenter alerts;
    std::shared_ptr<QMSequenceDocument> document;
    ReadOnlyFiles readOnlyFiles;
};

// Builds a menu item the way the action dispatcher reads it, with the action name and the tag as
// properties. The parent owns the item.
QAction *itemWithAction(const QString &action, int tag, QObject *parent)
{
    auto *item = new QAction(parent);
    item->setProperty(platform::ActionDispatcher::ActionProperty, action);
    item->setProperty(platform::ActionDispatcher::TagProperty, tag);
    return item;
}

} // namespace

TEST_F(QMAlignmentWindowControllerTest, FilesOfSeveralSequencesOpenInAlignmentWindows)
{
    const QByteArray clustal = convertedBySeqret(fastaAlignment, QStringLiteral("clustal"));
    const QByteArray msf = convertedBySeqret(fastaAlignment, QStringLiteral("msf"));
    // An empty conversion ends the test here, so the loop never writes an empty file and blames
    // the reader for it.
    ASSERT_FALSE(clustal.isEmpty() || msf.isEmpty()) << "seqret could not run";
    const std::tuple<const char *, QByteArray, QStringList> cases[] = {
        {"three.fasta", fastaAlignment, {"seq1", "seq2", "seq3"}},
        {"pair.embl", emblPair, {"TEST1", "TEST2"}},
        {"three.aln", clustal, {"seq1", "seq2", "seq3"}},
        {"three.msf", msf, {"seq1", "seq2", "seq3"}},
    };
    for (const auto &[file, data, expected] : cases) {
        SCOPED_TRACE(file);
        QMAlignmentWindowController *controller = openFile(QString::fromLatin1(file), data);
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->window()->isVisible());
        // The view must show the document's own array, not an equal copy of it.
        EXPECT_EQ(controller->alignmentView()->sequences(), members());
        EXPECT_EQ(names(), expected);
        // Each round starts without documents from the round before.
        closeAllDocuments();
    }
    // Checked once after the loop: opening any of the four files must not have raised an alert.
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMAlignmentWindowControllerTest, EveryWritableAlignmentFormatSavesWhatSeqretReadsBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("seqret")).isEmpty())
        GTEST_SKIP() << "EMBOSS seqret is not installed";
    ASSERT_TRUE(openFile(QStringLiteral("three.fasta"), fastaAlignment));
    const QList<const QMFileFormat *> formats =
        *document->formatsForSaveOperation(QMDocumentSaveOperationSave);
    // Guards the loop below, which would pass without checking anything if the list of formats
    // were empty.
    ASSERT_GT(formats.size(), 3);
    for (const QMFileFormat *format : formats) {
        SCOPED_TRACE(format->identifier().toStdString());
        // The identifier serves as the suffix, which gives each format its own file.
        const QString path = files.path(QStringLiteral("saved.") + format->identifier());
        platform::Error error;
        ASSERT_TRUE(document->writeToURL(QUrl::fromLocalFile(path),
                                         QMFileFormat::documentTypeForFormat(format),
                                         platform::Document::SaveOperation, &error))
            << error.description.toStdString();
        // Seqret is told the format by name, so the file must be valid in the format it claims to
        // be. The order of the names is checked as well.
        EXPECT_EQ(namesReadBySeqret(path, format->EMBOSSID()),
                  (QStringList{"seq1", "seq2", "seq3"}));
    }
}

TEST_F(QMAlignmentWindowControllerTest, TheViewTakesTheAlignmentSettingsOfTheUserDefaults)
{
    // The defaults are set before the window is made, because the view takes them up while it is
    // being created.
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    const QStringList keys{QMAlignmentEditorConsensusKey, QMAlignmentEditorUppercaseKey,
                           QMAlignmentEditorDrawHorizontalLinesKey, QMAlignmentEditorAutoWrapKey};
    for (const QString &key : keys)
        defaults.setObject(true, key);
    QMAlignmentWindowController *controller = openMembers({{"a", "ACGT"}, {"b", "ACGA"}});
    // The shared defaults are put back before the first assertion. An ASSERT that returned early
    // would otherwise leave the changed settings to the tests that follow.
    for (const QString &key : keys)
        defaults.removeObjectForKey(key);
    ASSERT_TRUE(controller);
    QMAlignmentView *view = controller->alignmentView();
    EXPECT_TRUE(view->drawConsensus());
    EXPECT_TRUE(view->isUppercase());
    EXPECT_TRUE(view->drawHorizontalGridLines());
    EXPECT_TRUE(view->autoWrap());
    EXPECT_EQ(view->font().family(), defaults.stringForKey(QMAlignmentEditorFontNameKey));
}

TEST_F(QMAlignmentWindowControllerTest, ANewAlignmentAsksForItsSequencesAndClosesWhenCancelled)
{
    QMAppController &application = *QMAppController::sharedAppController();
    const QString path = files.write(QStringLiteral("pair.fasta"), samples::fastaPair);
    // Code 0 cancels the selector and 1 accepts it. Both rounds read the same file, so the code
    // alone decides whether the document stays.
    for (const int code : {0, 1}) {
        SCOPED_TRACE(code);
        auto made = std::dynamic_pointer_cast<QMSequenceDocument>(
            application.openUntitledSequenceDocumentAsAlignment(true, true, true, nullptr));
        ASSERT_TRUE(made);
        auto *controller =
            qobject_cast<QMAlignmentWindowController *>(made->mainWindowController());
        ASSERT_TRUE(controller);
        // The selector is already active here although no action was sent: a new alignment opens
        // it by itself, as a sheet on its window.
        QMSequenceSelector *selector = controller->addSequencesSelector();
        ASSERT_TRUE(selector && selector->isActive() && selector->isSheet());
        EXPECT_EQ(selector->title(), QStringLiteral("Add sequences to alignment"));
        EXPECT_EQ(selector->prompt(), QStringLiteral("Add"));
        EXPECT_EQ(selector->panel()->parentWidget(), controller->window());
        selector->setMode(QMSequenceSelectorModeFiles);
        selector->readSequencesFromURLs({QUrl::fromLocalFile(path)});
        selector->endWithCode(code);
        // What ending the sheet set off may still be waiting in the event loop, so the documents
        // are looked at after it has run.
        QCoreApplication::processEvents();
        if (code == 0) {
            EXPECT_FALSE(application.documents().contains(made));
            continue;
        }
        ASSERT_TRUE(application.documents().contains(made));
        EXPECT_EQ(made->editedObject().as<QMSequenceArray>()->count(), 2u);
        // Filling a new alignment is part of creating it: there is nothing to undo and the
        // document does not count as edited.
        EXPECT_FALSE(made->undoManager()->canUndo());
        EXPECT_FALSE(made->isDocumentEdited());
    }
}

TEST_F(QMAlignmentWindowControllerTest, SequencesAddedFromAFileOrAnOpenDocumentCanBeUndone)
{
    const QString path = files.write(QStringLiteral("pair.fasta"), samples::fastaPair);
    const auto other =
        openSequenceDocument(files.write(QStringLiteral("dna.fasta"), samples::fastaDNA));
    ASSERT_TRUE(other);
    // The document is registered with the shared controller, as the selector's list of open
    // documents is used further down to find it.
    platform::DocumentController::sharedDocumentController().addDocument(other);
    QMAlignmentWindowController *controller = openMembers({{"first", "ACGT"}});
    ASSERT_TRUE(controller);

    // The sender is null, so the action has to work without a menu item or a tag.
    controller->alignmentAddSequences(nullptr);
    QMSequenceSelector *selector = controller->addSequencesSelector();
    ASSERT_TRUE(selector && selector->isActive());
    selector->setMode(QMSequenceSelectorModeFiles);
    selector->readSequencesFromURLs({QUrl::fromLocalFile(path)});
    selector->endWithCode(1);
    // The file brings "first" and "second". The member already there keeps its name, so the
    // newcomer becomes "first#1", while "second" is free and stays.
    EXPECT_EQ(names(), (QStringList{"first", "first#1", "second"}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Sequences"));

    controller->alignmentAddSequences(nullptr);
    selector = controller->addSequencesSelector();
    selector->setMode(QMSequenceSelectorModeOpenDocuments);
    const QMSequencePtr dna = other->editedObject().as<QMSequence>();
    // Goes through the whole tree, since the position of the document's row is not fixed, and
    // selects by the name in column 0.
    QTreeWidgetItemIterator row(selector->outlineView());
    for (; *row; ++row)
        if ((*row)->text(0) == dna->name())
            (*row)->setSelected(true);
    selector->endWithCode(1);
    ASSERT_EQ(members()->count(), 4u);
    EXPECT_EQ(members()->objectAtIndex(3)->name(), dna->name());
    EXPECT_NE(members()->objectAtIndex(3), dna) << "an open document's sequence is copied";
    // One added sequence gives the singular action name; the two from the file gave the plural.
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Sequence"));

    // The additions are two steps, undone last one first: four members become three, then one.
    undo().undo();
    undo().undo();
    EXPECT_EQ(names(), (QStringList{"first"}));
    QCoreApplication::processEvents();
}

// A taken name gets "#" and the first number that is free, counted from 1. With members "seq" and
// "seq#1", an added "seq" tries "seq#1", finds it in use and becomes "seq#2".
TEST_F(QMAlignmentWindowControllerTest, AddedSequencesTakeNamesNoMemberHas)
{
    struct Case
    {
        QStringList members;
        QStringList added;
        QStringList expected;
    };
    // The last two cases show that the added names must also differ among themselves, and that an
    // empty name becomes "noname" before the numbering applies.
    const Case cases[] = {
        {{"seq", "seq#1"}, {"seq"}, {"seq", "seq#1", "seq#2"}},
        // Out of order the name is still new: a single pass would have made a second seq#1.
        {{"seq#1", "seq"}, {"seq"}, {"seq#1", "seq", "seq#2"}},
        {{}, {"", ""}, {"noname", "noname#1"}},
        {{"a"}, {"b", "b"}, {"a", "b", "b#1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members.join(',').toStdString());
        QList<std::pair<QString, QByteArray>> made;
        for (const QString &name : c.members)
            made.append({name, "ACGT"});
        QMAlignmentWindowController *controller = openMembers(made);
        ASSERT_TRUE(controller);
        QList<QMSequencePtr> added;
        for (const QString &name : c.added)
            added.append(named(name));
        // Calls the controller directly, so the naming is tested without the selector.
        controller->addSequences(added);
        EXPECT_EQ(names(), c.expected);
        closeAllDocuments();
    }
}

TEST_F(QMAlignmentWindowControllerTest, RemovingMembersSelectedByNameIsOneUndoStep)
{
    QMAlignmentWindowController *controller =
        openMembers({{"a", "AC"}, {"b", "AG"}, {"c", "AT"}, {"d", "AA"}, {"e", "CC"}});
    ASSERT_TRUE(controller);
    QMAlignmentView *view = controller->alignmentView();
    platform::IndexSet selected;
    // Indexes 0, 2 and 3 are a, c and d. The gap in the selection matters: once a is gone the
    // others have moved down by one, and removing by stale indexes would hit the wrong members.
    for (const quint32 index : {0u, 2u, 3u})
        selected.addIndex(index);
    view->setNameDisplaySelectedSequences(selected);
    QAction *remove = itemWithAction(QStringLiteral("alignmentRemoveSelectedSequences:"), 0, view);
    EXPECT_TRUE(controller->validateMenuItem(remove));
    controller->alignmentRemoveSelectedSequences(remove);
    EXPECT_EQ(names(), (QStringList{"b", "e"}));
    // The selection has to go with the members. Left as it was, it would point at other members or
    // past the end, and the menu item would stay enabled.
    EXPECT_TRUE(view->nameDisplaySelectedSequences().isEmpty());
    EXPECT_FALSE(controller->validateMenuItem(remove));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Sequences"));
    QCoreApplication::processEvents();
    undo().undo();
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "d", "e"}));
    // Undo brings back the name selection together with the members, at the same indexes.
    EXPECT_EQ(view->nameDisplaySelectedSequences(), selected);
    undo().redo();
    EXPECT_EQ(names(), (QStringList{"b", "e"}));
}

TEST_F(QMAlignmentWindowControllerTest, SelectedMembersOpenInTheirOwnWindowsOrAsCopies)
{
    QMAlignmentWindowController *controller = openMembers({{"a", "ACGT"}, {"b", "AGGT"}});
    ASSERT_TRUE(controller);
    // Selects the name at index 1, which is "b".
    controller->alignmentView()->setNameDisplaySelectedSequences(platform::IndexSet(1));
    controller->openSelectedSequences(false);
    // The member window joins the alignment's document as its second window controller; no new
    // document is made.
    ASSERT_EQ(document->windowControllers().size(), 2);
    auto *member = qobject_cast<QMSequenceWindowController *>(document->windowControllers()[1]);
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->window()->isVisible());
    EXPECT_EQ(member->editedObject().as<QMSequence>(), members()->objectAtIndex(1));
    // Edits in the member window are the alignment's.
    member->sequenceView()->setInsertionPoint(0);
    // Typing T before the first residue turns "AGGT" into "TAGGT", read here from the alignment's
    // member and not from the window.
    member->sequenceView()->insertText(QStringLiteral("T"));
    EXPECT_EQ(residuesOfSequence(*members()->objectAtIndex(1)), QByteArray("TAGGT"));
    // The edit is registered with the alignment's undo manager, since both windows belong to one
    // document.
    EXPECT_TRUE(undo().canUndo());

    QMAppController &application = *QMAppController::sharedAppController();
    QObject copies;
    // Tag 1 asks for copies, which open as documents of their own.
    copies.setProperty(platform::ActionDispatcher::TagProperty, 1);
    controller->alignmentOpenSelectedSequences(&copies);
    // The alignment and one new document, which is the last in the list.
    ASSERT_EQ(application.documents().size(), 2);
    const auto *copy = qobject_cast<QMDocument *>(application.documents().last().get());
    const QMSequencePtr opened = copy->editedObject().as<QMSequence>();
    ASSERT_TRUE(opened);
    // A different object with equal residues: later edits of the copy must not reach the
    // alignment.
    EXPECT_NE(opened, members()->objectAtIndex(1));
    EXPECT_EQ(residuesOfSequence(*opened), QByteArray("TAGGT"));
}

TEST_F(QMAlignmentWindowControllerTest, DeletingAllGapsAsksFirstAndIsOneUndoEntry)
{
    QMAlignmentWindowController *controller = openMembers({{"a", "A-C--G"}, {"b", "ACG"}});
    ASSERT_TRUE(controller);
    // The second button is Cancel, as the button titles below show, so the first attempt must
    // leave the gaps in place.
    alerts.answer = platform::AlertSecondButtonReturn;
    controller->alignmentDeleteAllGaps(nullptr);
    ASSERT_EQ(alerts.records.size(), 1);
    // The question belongs to the alignment's window and does not block the whole application.
    EXPECT_TRUE(alerts.records[0].windowModal);
    EXPECT_EQ(alerts.records[0].window, controller->window());
    EXPECT_EQ(alerts.records[0].alert.messageText,
              QStringLiteral("Are you sure you want to delete all gaps?"));
    EXPECT_EQ(alerts.records[0].alert.buttonTitles,
              (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_EQ(residuesOfSequence(*members()->objectAtIndex(0)), QByteArray("A-C--G"));

    alerts.answer = platform::AlertFirstButtonReturn;
    controller->alignmentDeleteAllGaps(nullptr);
    // "A-C--G" loses its three gaps. The second member had none and must come through unchanged.
    EXPECT_EQ(residuesOfSequence(*members()->objectAtIndex(0)), QByteArray("ACG"));
    EXPECT_EQ(residuesOfSequence(*members()->objectAtIndex(1)), QByteArray("ACG"));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Delete Gaps"));
    QCoreApplication::processEvents();
    undo().undo();
    EXPECT_EQ(residuesOfSequence(*members()->objectAtIndex(0)), QByteArray("A-C--G"));
    // One undo empties the stack: both members share a single entry, and the cancelled attempt
    // left none behind.
    EXPECT_FALSE(undo().canUndo());

    // Tag 1 deletes at once.
    QObject now;
    now.setProperty(platform::ActionDispatcher::TagProperty, 1);
    controller->alignmentDeleteAllGaps(&now);
    // Still two alerts, the cancelled one and the confirmed one, so this deletion did not ask.
    EXPECT_EQ(alerts.records.size(), 2);
    EXPECT_EQ(residuesOfSequence(*members()->objectAtIndex(0)), QByteArray("ACG"));
}

TEST_F(QMAlignmentWindowControllerTest, AnAnnotatedReadOnlyAlignmentAsksWithTheFeatureTableText)
{
    // The file is both annotated and read-only. Null is taken to mean that the file could not be
    // made read-only, and the test is then skipped.
    QMAlignmentWindowController *controller = openFile(QStringLiteral("pair.embl"), emblPair, true);
    if (!controller)
        GTEST_SKIP() << "no file can be made read-only here";
    QMEditLock &lock = *controller->lock();
    ASSERT_TRUE(lock.locked());
    // Both reasons for locking apply here and the feature table wins. A read-only file without
    // features reports the file instead, as the next test shows.
    EXPECT_EQ(lock.reason(), QMAlignmentEditLockFeatureTable);
    // The view holds the same lock object as the controller, so unlocking in one place counts in
    // the other.
    EXPECT_EQ(controller->alignmentView()->lock().get(), &lock);
    alerts.answer = platform::AlertSecondButtonReturn;
    // The alert is answered during the call, so the result already reflects the answer: Cancel
    // keeps the lock closed.
    EXPECT_FALSE(lock.tryUnlock());
    EXPECT_TRUE(lock.locked());
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.messageText, QStringLiteral("Unlock alignment editing?"));
    EXPECT_EQ(alerts.records[0].alert.informativeText,
              QStringLiteral("This document contains a feature table with descriptions of "
                             "various subsections of one or more of the sequences. If you edit "
                             "the alignment, the feature table may no longer be accurate. Are "
                             "you sure you want to enable editing?"));
    alerts.answer = platform::AlertFirstButtonReturn;
    // The same lock can be tried again after a refusal; the first button, which confirms, opens
    // it.
    EXPECT_TRUE(lock.tryUnlock());
    EXPECT_FALSE(lock.locked());
}

TEST_F(QMAlignmentWindowControllerTest, LockReasonsAndReplacements)
{
    const QString path = files.write(QStringLiteral("three.fasta"), fastaAlignment);
    // Where files cannot be made read-only this part is left out, and the untitled document and
    // the texts are still checked.
    if (readOnlyFiles.makeReadOnly(path)) {
        QMAlignmentWindowController *controller = open(openSequenceDocument(path));
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->lock()->reason(), QMAlignmentEditLockFileNotWritable);
        // A new array shown in the window opens the lock.
        controller->setEditedObject(platform::AnyObject(members()->copy()));
        EXPECT_FALSE(controller->lock()->locked());
        // members() now returns the copy, so this also shows that the document took over the new
        // array and the view followed.
        EXPECT_EQ(controller->alignmentView()->sequences(), members());
        closeAllDocuments();
    }
    QMAlignmentWindowController *untitled = openMembers({{"a", "AC"}});
    ASSERT_TRUE(untitled);
    EXPECT_FALSE(untitled->lock()->locked());
    // The explanation depends on the reason alone, so it can be asked for without a window.
    EXPECT_EQ(QMAlignmentWindowController::unlockExplanationForReason(1),
              QStringLiteral("You have locked this document to disallow editing the alignment."));
    EXPECT_EQ(QMAlignmentWindowController::unlockExplanationForReason(0),
              QStringLiteral("The document has been locked to disallow editing the alignment."));
}

TEST_F(QMAlignmentWindowControllerTest, MenuItemsAreEnabledByMembersAndNameSelection)
{
    struct Case
    {
        const char *action;
        int tag;
        quint32 members;
        quint32 namesSelected;
        bool enabled;
    };
    // The columns are action, tag, members, selected names and the expected state. Aligning needs
    // two sequences. With tag 1, three members without selected names are not enough, while
    // selecting two of them is; an array of exactly two passes without a selection. With tag 0,
    // three members pass with nothing selected.
    const Case cases[] = {
        {"alignmentAddSequences:", 0, 0, 0, true},
        {"alignmentDeleteAllGaps:", 0, 0, 0, true},
        {"showOutline:", 0, 0, 0, true},
        {"alignmentRemoveSelectedSequences:", 0, 3, 0, false},
        {"alignmentOpenSelectedSequences:", 1, 3, 1, true},
        {"alignmentConsensus:", 0, 0, 0, false},
        {"alignmentDotPlot:", 0, 1, 0, true},
        {"alignmentAlignMulti:", 0, 1, 0, false},
        {"alignmentAlignMulti:", 0, 2, 0, true},
        {"alignmentAlignLocal:", 1, 3, 0, false},
        {"alignmentAlignLocal:", 1, 3, 2, true},
        {"alignmentAlignGlobal:", 1, 2, 0, true},
        {"alignmentAlignGlobal:", 0, 3, 0, true},
        {"alignmentAlignGlobal:", 0, 1, 0, false},
        {"print:", 0, 0, 0, true},
        {"copy:", 0, 2, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " with " + std::to_string(c.members));
        QList<std::pair<QString, QByteArray>> made;
        // Zero members makes an empty alignment, in which adding sequences, deleting gaps, the
        // outline and printing must still be enabled.
        for (quint32 i = 0; i < c.members; ++i)
            made.append({QStringLiteral("m%1").arg(i), "ACGT"});
        QMAlignmentWindowController *controller = openMembers(made);
        ASSERT_TRUE(controller);
        // Selects the first names from index 0 on; with a count of zero the selection is left as
        // the new view has it.
        if (c.namesSelected)
            controller->alignmentView()->setNameDisplaySelectedSequences(
                platform::IndexSet(QMRange{0, c.namesSelected}));
        QAction *item = itemWithAction(QString::fromLatin1(c.action), c.tag, controller);
        EXPECT_EQ(controller->validateMenuItem(item), c.enabled);
        closeAllDocuments();
    }
}

TEST_F(QMAlignmentWindowControllerTest, TheMoleculeTypePopUpGivesEveryMemberTheChosenType)
{
    QMAlignmentWindowController *controller = openMembers({{"a", "ACGT"}, {"b", "ACGA"}});
    ASSERT_TRUE(controller);
    // Gives both members a known type first, so that the undo at the end has a definite state to
    // return to.
    members()->setMoleculeType(QMMoleculeType().dnaMoleculeType());
    QCoreApplication::processEvents();
    QComboBox *popUp = controller->moleculeTypePopUpButton();
    EXPECT_EQ(popUp->currentText(), QStringLiteral("DNA"));
    // Setting the index from code does not emit Qt's activated signal, which is kept for choices
    // by the user, so the handler is called directly on the next line.
    popUp->setCurrentIndex(2);
    controller->moleculeTypePopUpButtonChanged(popUp);
    for (const QMSequencePtr &member : *members())
        EXPECT_TRUE(member->moleculeType().isProtein());
    EXPECT_EQ(popUp->currentText(), QStringLiteral("PRT"));
    QCoreApplication::processEvents();
    // One undo takes the type back for both members, but no further than the DNA set at the start.
    undo().undo();
    for (const QMSequencePtr &member : *members())
        EXPECT_TRUE(member->moleculeType().isDNA());
    // The pop-up follows the members after the undo, although nobody touched the control itself.
    EXPECT_EQ(popUp->currentText(), QStringLiteral("DNA"));
}

TEST_F(QMAlignmentWindowControllerTest, PrintingUsesTheWindowsLookButNotItsAntialiasingOrWrap)
{
    QMAlignmentWindowController *controller = openMembers({{"a", "ACGT"}, {"b", "ACGA"}});
    ASSERT_TRUE(controller);
    QMAlignmentView *view = controller->alignmentView();
    // The look is changed away from what the view started with, and the switches are flipped, not
    // set. A printed view that merely kept its own defaults would then differ and fail the
    // comparison.
    QFont font = view->font();
    font.setPointSizeF(17);
    view->setFont(font);
    view->setDrawConsensus(!view->drawConsensus());
    view->setUppercase(!view->isUppercase());
    view->setDrawBackgroundColors(!view->drawBackgroundColors());
    view->setDrawVerticalGridLines(!view->drawVerticalGridLines());
    view->setAntialiasing(!view->isAntialiasing());
    view->setAutoWrap(!view->autoWrap());
    auto *printed =
        qobject_cast<QMAlignmentView *>(controller->printableViewWithPrintSize(QSizeF(500, 700)));
    ASSERT_TRUE(printed);
    // An untouched view supplies the defaults. Antialiasing and wrapping were flipped in the
    // window, so matching this one shows that they were not copied.
    QMAlignmentView fresh;
    EXPECT_EQ(printed->sequences(), view->sequences());
    EXPECT_EQ(printed->font().pointSizeF(), 17);
    EXPECT_EQ(printed->drawConsensus(), view->drawConsensus());
    EXPECT_EQ(printed->isUppercase(), view->isUppercase());
    EXPECT_EQ(printed->drawBackgroundColors(), view->drawBackgroundColors());
    EXPECT_EQ(printed->drawVerticalGridLines(), view->drawVerticalGridLines());
    EXPECT_EQ(printed->isAntialiasing(), fresh.isAntialiasing());
    EXPECT_EQ(printed->autoWrap(), fresh.autoWrap());

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("alignment.pdf"));
    // With an output file name set, the print job writes a PDF there and needs no printer.
    controller->printInfo().setOutputFileName(pdf);
    QObject sender;
    sender.setProperty(platform::ActionDispatcher::TagProperty, 1);
    // Printing goes by the action name, the way a menu item would start it, and must be finished
    // when the call returns, as the file is read right after.
    ASSERT_TRUE(controller->performAction(QStringLiteral("print:"), &sender));
    QFile output(pdf);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    // The newline after "/Page" keeps the "/Pages" tree node from being counted as a page.
    EXPECT_GE(output.readAll().count("/Type /Page\n"), 1);
}

TEST_F(QMAlignmentWindowControllerTest, TheInspectorsSeeTheViewAndTheMembersOfTheBlockSelection)
{
    QMAlignmentWindowController *controller =
        openMembers({{"a", "ACGT"}, {"b", "ACGA"}, {"c", "ACGG"}});
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->inspectionView(), controller->alignmentView());
    EXPECT_EQ(controller->inspectionModel(), document->editedObject());
    // Columns 0 and 1 of rows 1 to 2, the row end being inclusive, which covers the members "b"
    // and "c".
    controller->alignmentView()->setSelection(QMMakeAlignmentBlockSelection(0, 2, 1, 2));
    const QMSequenceArrayPtr selected = controller->inspectionSelection().as<QMSequenceArray>();
    ASSERT_TRUE(selected);
    ASSERT_EQ(selected->count(), 2u);
    // The selection holds the alignment's own members and not copies, so what an inspector reads
    // or changes there concerns the document itself.
    EXPECT_EQ(selected->objectAtIndex(0), members()->objectAtIndex(1));
    EXPECT_EQ(selected->objectAtIndex(1), members()->objectAtIndex(2));
}
