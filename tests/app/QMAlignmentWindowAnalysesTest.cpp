/*
 * Drives the analysis commands of the alignment window from the menu item to the result. A typical
 * test opens a window over sequences built in memory, performs a command, presses OK in the sheet
 * it brings up and runs the event loop until the window has no analyzer left. It then looks at the
 * window's sequences, the newly opened documents or the recorded alerts. The application
 * controller, the user defaults and the list of documents are shared by the whole process, so the
 * fixture puts them back after each test.
 */
#include "app/QMAlignmentWindowAnalyses.h"

#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMImageResultWindowController.h"
#include "app/QMAppController.h"
#include "editors/AppEnvironment.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMAlignmentWindowController.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three related sequences of unequal lengths each, so that every aligner has to insert gaps.
const QList<QByteArray> dnaMembers = {
    "ATGGCTAGCTAGGACTTACGATCGATCGGATCCATGCAAGTTCGA",
    "ATGGCTAGCAGGACTTACGATCGTTCGATCCATGCAAGTTA",
    "ATGGCAAGCTAGGACTACGATCGATCGGATCCATGAAGTTCGAAT",
};
// The second member is the longest here with 54 residues, against 53 and 51. The length check of
// the aligner test relies on that.
const QList<QByteArray> proteinMembers = {
    "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEK",
    "MKTAYIAKQRQISFVKSHFSRQLERLGLIEVQAPILSRVGDGTQDNLSGAEKAV",
    "MKTAYIAKQRISFVKSHFSRQLEERLGLIEVQAPILSRVGDTQDNLSGAEK",
};

// Runs the event loop until the condition holds or the time, two minutes by default, is up.
// Sleeping instead would block the runs, whose output and end arrive through that loop. The
// condition is asked once more at the end, so one that comes true with the last events still
// counts.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 120000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The range is a start and a length, so this covers the whole sequence, gaps included.
QByteArray residues(const QMSequence &sequence)
{
    return sequence.dataWithCharactersInRange({0, sequence.length()});
}

class QMAlignmentWindowAnalysesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QMAlignmentWindowAnalyses::registerCommands();
        // The windows get the application's menus, as they do when it runs.
        platform::WindowController::setMainMenuMaker(
            [] { return QMAppController::sharedAppController()->makeMainMenuBar(); });
    }
    void TearDown() override
    {
        // The menu maker is set for all windows of the process, so it is taken back here. Result
        // windows that belong to no document, such as the dot plot's image, are not reached by
        // closing the documents and are closed one by one.
        platform::WindowController::setMainMenuMaker({});
        for (platform::WindowController *controller :
             QMAppController::sharedAppController()->strayWindowControllers())
            controller->close();
        // Removing the value lets the registered default apply again, so the next test is back to
        // the usual tools folder.
        for (const QString &key : settingsChanged)
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
        closeAllDocuments();
    }

    // Builds the sequences, wraps them in a document and shows its window. The array and the
    // document stay in the fixture, since tests compare against that very array to see whether the
    // window's contents were replaced. A second call overwrites both. Members without a given name
    // are called seq1, seq2 and so on.
    QMAlignmentWindowController *open(const QList<QByteArray> &members, const QMMoleculeType &type,
                                      const QStringList &names = {})
    {
        QList<QMSequencePtr> sequences;
        for (qsizetype i = 0; i < members.size(); ++i) {
            auto sequence = std::make_shared<QMSequence>();
            sequence->parseData(members.at(i), QStringLiteral("raw"));
            sequence->setMoleculeType(type);
            sequence->setName(names.value(i, QStringLiteral("seq%1").arg(i + 1)));
            sequences.append(sequence);
        }
        array = QMSequenceArray::arrayWithArray(sequences);
        document = QMSequenceDocument::withEditedObject(platform::AnyObject(array));
        return showWindowOfDocument<QMAlignmentWindowController>(document);
    }

    // The window's menu item of the command with the tag; none when the menu has none.
    static QAction *menuItem(QMAlignmentWindowController *controller, const char *action, int tag)
    {
        // The action name alone is not enough: "alignmentAlignMulti:" with tag 0 opens the sheet,
        // and with tag 1 it runs at once.
        for (QAction *item : controller->window()->findChildren<QAction *>()) {
            if (platform::ActionDispatcher::actionName(item) == QLatin1String(action) &&
                platform::ActionDispatcher::tag(item) == tag)
                return item;
        }
        return nullptr;
    }
    // Chooses the menu item, as the user does; without one the command is sent as such an
    // item would.
    static void perform(QMAlignmentWindowController *controller, const char *action, int tag = 0)
    {
        if (QAction *item = menuItem(controller, action, tag)) {
            // As when its menu opens.
            for (QObject *menu : item->associatedObjects())
                if (auto *shown = qobject_cast<QMenu *>(menu))
                    platform::ActionDispatcher::shared().validateMenu(shown);
            // Validating the menu has just refreshed the enabled state, as happens when a user
            // opens it. A failure here leaves this helper but not the calling test, which goes on
            // to its own checks.
            ASSERT_TRUE(item->isEnabled()) << action;
            item->trigger();
            return;
        }
        // The temporary action carries the tag to the command and lives just for this call.
        QAction item;
        item.setProperty(platform::ActionDispatcher::TagProperty, tag);
        ASSERT_TRUE(controller->performAction(QString::fromLatin1(action), &item));
    }
    // A run has ended when the window has no current analyzer. That is also so after a failed run
    // or when nothing was started, so callers check the alerts and results separately. False means
    // that the time ran out.
    static bool runEnded(QMAlignmentWindowController *controller)
    {
        return waitUntil([controller] {
            return !QMDocumentWindowAnalyses::forWindowController(*controller).currentAnalyzer();
        });
    }
    static void pressOK(QDialog *sheet)
    {
        // The click goes through the button's signal as a user's would. The sheet must have a
        // button of this name, for the result of the search is not checked.
        sheet->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    }
    // The documents opened after the window's own, in their order.
    QList<std::shared_ptr<QMSequenceDocument>> newDocuments() const
    {
        QList<std::shared_ptr<QMSequenceDocument>> made;
        // The fixture's own document is left out by comparing pointers. A document of another
        // class would show up as a null entry, so the count would still reveal it.
        for (const auto &each :
             platform::DocumentController::sharedDocumentController().documents())
            if (each != document)
                made.append(std::dynamic_pointer_cast<QMSequenceDocument>(each));
        return made;
    }
    std::string lastAlert() const { return alerts.lastAlertText(); }

    QMSequenceArrayPtr array;
    std::shared_ptr<QMSequenceDocument> document;
    RecordingAlertPresenter alerts;
    // A test that sets a user default adds its key here, and TearDown removes the value even when
    // an assertion has ended the test early.
    QStringList settingsChanged;
};

// The algorithm is the index of the entry in the sheet's pop-up, and the name becomes part of the
// test's name.
struct AlignerCase
{
    const char *name;
    int algorithm;
    bool protein;
};

// Adds the parameter to the common fixture, so the parameterized tests open windows with the same
// helpers.
class QMMultipleAlignmentTest : public QMAlignmentWindowAnalysesTest,
                                public testing::WithParamInterface<AlignerCase>
{
};

} // namespace

TEST_P(QMMultipleAlignmentTest, TheChosenAlignerReplacesTheAlignmentUndoably)
{
    const AlignerCase aligner = GetParam();
    const QList<QByteArray> input = aligner.protein ? proteinMembers : dnaMembers;
    const QMMoleculeType type = aligner.protein ? QMMoleculeType().proteinMoleculeType()
                                                : QMMoleculeType().dnaMoleculeType();
    QMAlignmentWindowController *controller = open(input, type);
    ASSERT_TRUE(controller);
    // Without this check a missing menu item would go unnoticed, because perform then sends the
    // command directly.
    ASSERT_TRUE(menuItem(controller, "alignmentAlignMulti:", 0));
    perform(controller, "alignmentAlignMulti:");
    QMAlignmentWindowAnalyses &analyses =
        QMAlignmentWindowAnalyses::forWindowController(*controller);
    QDialog *sheet = analyses.multiAlignPanel();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isVisible());
    sheet->findChild<QComboBox *>(QStringLiteral("multiAlignAlgorithm"))
        ->setCurrentIndex(aligner.algorithm);
    // Setting the index in code does not emit the combo box's activated signal, which stands for a
    // user's choice, so the handler is called by hand.
    analyses.changeMultipleAlignmentAlgorithm(nullptr);
    pressOK(sheet);
    // The sheet goes away at once, while the aligner is still to be waited for.
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(runEnded(controller));
    ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();

    // The window and its document show the aligned rows, in place of the input.
    const QMSequenceArrayPtr aligned = controller->sequences();
    ASSERT_TRUE(aligned);
    // This compares the array objects, not their contents: the result must be a new array, and the
    // document, the window and the view must share it.
    EXPECT_NE(aligned, array);
    EXPECT_EQ(document->editedObject().as<QMSequenceArray>(), aligned);
    EXPECT_EQ(controller->alignmentView()->sequences(), aligned);
    ASSERT_EQ(aligned->count(), 3u);
    QStringList names;
    for (const QMSequencePtr &member : *aligned) {
        names.append(member->name());
        // In an alignment the rows are padded with gaps to one common length.
        EXPECT_EQ(member->length(), aligned->longestLength()) << member->name().toStdString();
        // Without its gaps a row must be one of the inputs again. The test looks for it anywhere
        // in the list and ignores case, since an aligner may reorder the rows or change the case
        // of letters. The names are sorted below for the same reason.
        QByteArray ungapped = residues(*member);
        ungapped.replace("-", "");
        EXPECT_TRUE(input.contains(ungapped.toUpper())) << ungapped.toStdString();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"seq1", "seq2", "seq3"}));
    // The second protein is the longest with 54 residues, so a longer result has gaps in all three
    // rows. The second DNA member has 41 and is the shortest, so there the check shows that this
    // row was padded.
    EXPECT_GT(aligned->longestLength(), quint32(input.at(1).size()));
    EXPECT_EQ(aligned->moleculeType()->isProtein(), aligner.protein);

    platform::UndoManager *undo = controller->undoManager();
    EXPECT_EQ(undo->undoActionName(), "Align");
    // Undoing has to bring back the original array object itself, in the window, the document and
    // the view. The loop after it shows that the run did not write gaps into the input sequences.
    undo->undo();
    EXPECT_EQ(controller->sequences(), array);
    EXPECT_EQ(document->editedObject().as<QMSequenceArray>(), array);
    EXPECT_EQ(controller->alignmentView()->sequences(), array);
    for (quint32 i = 0; i < 3; ++i)
        EXPECT_EQ(residues(*array->objectAtIndex(i)), input.at(i));
    // Redoing returns the same result object at once, without another run of the aligner.
    undo->redo();
    EXPECT_EQ(controller->sequences(), aligned);
}

// Pairs each of the four pop-up entries with DNA and protein input. Googletest accepts letters,
// digits and underscores in these names, hence the underscore before the molecule type.
INSTANTIATE_TEST_SUITE_P(
    Aligners, QMMultipleAlignmentTest,
    testing::Values(AlignerCase{"ClustalW_DNA", 0, false}, AlignerCase{"ClustalW_Protein", 0, true},
                    AlignerCase{"Kalign_DNA", 1, false}, AlignerCase{"Kalign_Protein", 1, true},
                    AlignerCase{"MUSCLE_DNA", 2, false}, AlignerCase{"MUSCLE_Protein", 2, true},
                    AlignerCase{"TCoffee_DNA", 3, false}, AlignerCase{"TCoffee_Protein", 3, true}),
    [](const testing::TestParamInfo<AlignerCase> &info) { return std::string(info.param.name); });

TEST_F(QMAlignmentWindowAnalysesTest, ClustalWsFastPairwiseStageAndTheQuickKalignRunAlign)
{
    QMAlignmentWindowController *controller = open(dnaMembers, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    perform(controller, "alignmentAlignMulti:");
    QMAlignmentWindowAnalyses &analyses =
        QMAlignmentWindowAnalyses::forWindowController(*controller);
    QDialog *sheet = analyses.multiAlignPanel();
    // The DNA presets, with the slow stage chosen and the fast stage's fields off.
    auto *fastWordSize = sheet->findChild<QLineEdit *>(QStringLiteral("clustalPWFWordSize"));
    EXPECT_EQ(fastWordSize->text(), "2");
    EXPECT_FALSE(fastWordSize->isEnabled());
    // Asking relative to the sheet tells whether the widget itself is hidden, whatever the state
    // of the sheet.
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("clustalMUProteinSubstitutionMatrix"))
                     ->isVisibleTo(sheet));
    // A real click is used so that the button's signal reaches the code that enables one stage's
    // fields and disables the other's.
    sheet->findChild<QRadioButton *>(QStringLiteral("clustalPairwiseFast"))->click();
    EXPECT_TRUE(fastWordSize->isEnabled());
    EXPECT_FALSE(
        sheet->findChild<QLineEdit *>(QStringLiteral("clustalPWSGapOpeningPenalty"))->isEnabled());
    pressOK(sheet);
    ASSERT_TRUE(runEnded(controller));
    ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
    const QMSequenceArrayPtr clustal = controller->sequences();
    EXPECT_NE(clustal, array);

    // The menu's quick item aligns with Kalign, without a sheet.
    controller->undoManager()->undo();
    // The undo before this puts the unaligned array back, so the comparison below shows that the
    // quick run made a result of its own.
    perform(controller, "alignmentAlignMulti:", 1);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(runEnded(controller));
    ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
    const QMSequenceArrayPtr kalign = controller->sequences();
    ASSERT_NE(kalign, array);
    ASSERT_EQ(kalign->count(), 3u);
    for (const QMSequencePtr &member : *kalign)
        EXPECT_EQ(member->length(), kalign->longestLength());
}

TEST_F(QMAlignmentWindowAnalysesTest, AnAlignmentOfTwoInANewWindowShowsTheirConsensus)
{
    QMAlignmentWindowController *controller =
        open(dnaMembers.mid(0, 2), QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    perform(controller, "alignmentAlignMulti:");
    QDialog *sheet = QMAlignmentWindowAnalyses::forWindowController(*controller).multiAlignPanel();
    // Entry 2 is MUSCLE, as in the table of aligners above.
    sheet->findChild<QComboBox *>(QStringLiteral("multiAlignAlgorithm"))->setCurrentIndex(2);
    sheet->findChild<QAbstractButton *>(QStringLiteral("multiAlignOpenInNewWindow"))
        ->setChecked(true);
    pressOK(sheet);
    ASSERT_TRUE(runEnded(controller));
    ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
    // With the new window chosen, the original window keeps its array and gets no undo step. The
    // result is the one additional document.
    EXPECT_EQ(controller->sequences(), array);
    EXPECT_FALSE(controller->undoManager()->canUndo());
    const auto made = newDocuments();
    ASSERT_EQ(made.size(), 1);
    auto *window =
        qobject_cast<QMAlignmentWindowController *>(made.first()->mainWindowController());
    ASSERT_TRUE(window);
    QMAlignmentView *view = window->alignmentView();
    EXPECT_EQ(view->sequences()->count(), 2u);
    // A fresh window for a pair is set up to compare the two rows: the consensus is on, grid lines
    // and background colors are off.
    EXPECT_TRUE(view->drawConsensus());
    EXPECT_FALSE(view->drawHorizontalGridLines());
    EXPECT_FALSE(view->drawVerticalGridLines());
    EXPECT_FALSE(view->drawBackgroundColors());
}

TEST_F(QMAlignmentWindowAnalysesTest, RepeatedNamesRefuseEveryAlignerBeforeAnythingRuns)
{
    const QMSequenceArrayPtr names = QMSequenceArray::array();
    // A name that repeats is reported once and in sorted order, so B, A, B, C, A gives A and B. C
    // occurs once and is not listed.
    for (const char *name : {"B", "A", "B", "C", "A"}) {
        auto member = std::make_shared<QMSequence>();
        member->setName(QString::fromLatin1(name));
        names->addObject(member);
    }
    EXPECT_EQ(QMAlignmentWindowAnalyses::sequenceNamesThatAreNotUnique(*names),
              QStringList({"A", "B"}));

    QMAlignmentWindowController *controller =
        open(dnaMembers, QMMoleculeType().dnaMoleculeType(), {"x", "y", "x"});
    ASSERT_TRUE(controller);
    // Tag 0 would open the sheet and tag 1 would run at once; both must stop at the same check.
    for (int tag : {0, 1}) {
        // Emptying the records lets the count below stand for this pass alone.
        alerts.records.clear();
        perform(controller, "alignmentAlignMulti:", tag);
        ASSERT_EQ(alerts.records.size(), 1);
        EXPECT_EQ(alerts.records.first().alert.messageText, "Sequence names are not unique");
        EXPECT_TRUE(alerts.records.first().alert.informativeText.endsWith(
            "The following names occur more than once in the alignment: x."));
        // No analyzer was started and no panel was even created, so the refusal came before
        // either.
        EXPECT_FALSE(QMDocumentWindowAnalyses::forWindowController(*controller).currentAnalyzer());
        EXPECT_FALSE(QMAlignmentWindowAnalyses::forWindowController(*controller).multiAlignPanel());
    }
}

TEST_F(QMAlignmentWindowAnalysesTest, EmptyAndUntypedAlignmentsAndMissingProgramsRunNothing)
{
    // Two members without residues: there are sequences to choose from, but nothing in them to
    // analyze. The alerts add up over this test, so the expected count rises from one step to the
    // next.
    QMAlignmentWindowController *empty = open({"", ""}, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(empty);
    perform(empty, "alignmentConsensus:", 1);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.last().alert.messageText, "The sequences are empty");
    closeAllDocuments();

    QMAlignmentWindowController *untyped = open(dnaMembers, QMMoleculeType());
    ASSERT_TRUE(untyped);
    perform(untyped, "alignmentDotPlot:", 1);
    ASSERT_EQ(alerts.records.size(), 2);
    EXPECT_EQ(alerts.records.last().alert.messageText, "Molecule type unknown");
    // The dot plot would show its image in a window without a document, so an empty list means
    // that none was made.
    EXPECT_TRUE(QMAppController::sharedAppController()->strayWindowControllers().isEmpty());
    closeAllDocuments();

    // Without emma the missing-program sheet tells so, and Kalign takes its place.
    QTemporaryDir commands;
    // The path is looked up while the usual tools folder is still set; after the preference below
    // points to the new folder, the lookup would go there. A link is enough to make that folder
    // hold kalign and nothing else.
    const QString kalign = QMQuarrowController::sharedInstance().pathToEMBOSSCommand("kalign");
    ASSERT_TRUE(QFile::link(kalign, commands.filePath("kalign")));
    platform::UserDefaults::standardUserDefaults().setObject(commands.path(),
                                                             QMPathEMBOSSCommandsKey);
    settingsChanged.append(QMPathEMBOSSCommandsKey);
    QMAlignmentWindowController *controller = open(dnaMembers, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    perform(controller, "alignmentAlignMulti:");
    ASSERT_EQ(alerts.records.size(), 3);
    EXPECT_EQ(alerts.records.last().alert.messageText, "Command not found");
    EXPECT_TRUE(alerts.records.last().alert.informativeText.contains("'emma'"));
    // The alert does not stop the command: the sheet still opens, for the aligner that was found.
    QDialog *sheet = QMAlignmentWindowAnalyses::forWindowController(*controller).multiAlignPanel();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(QMAlignmentWindowAnalysesTest, OutputThatGivesNoAlignmentShowsTheFailureSheet)
{
    // An aligner that exits with 0 but writes no sequences.
    QTemporaryDir commands;
    QFile kalign(commands.filePath("kalign"));
    ASSERT_TRUE(kalign.open(QIODevice::WriteOnly));
    // The script reads its input to the end, so the sender does not run into a closed pipe, and
    // the final echo makes it end with status 0. The failure thus has to be noticed from the
    // output, not from the status.
    kalign.write("#!/bin/sh\ncat >/dev/null\necho 'kalign: nothing to align here'\n");
    kalign.close();
    kalign.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::UserDefaults::standardUserDefaults().setObject(commands.path(),
                                                             QMPathEMBOSSCommandsKey);
    settingsChanged.append(QMPathEMBOSSCommandsKey);
    QMAlignmentWindowController *controller = open(dnaMembers, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    perform(controller, "alignmentAlignMulti:", 1);
    ASSERT_TRUE(runEnded(controller));
    // The first alert is about emma, which the temporary folder lacks; the second is the failure
    // under test.
    ASSERT_EQ(alerts.records.size(), 2);
    EXPECT_TRUE(alerts.records.first().alert.informativeText.contains("'emma'"));
    EXPECT_EQ(alerts.records.last().alert.messageText, "Multiple alignment failed");
    EXPECT_TRUE(alerts.records.last().alert.informativeText.startsWith(
        "The sequences could not be aligned with the command kalign."))
        << lastAlert();
    // A failed run must leave the window's sequences alone and add nothing to undo.
    EXPECT_EQ(controller->sequences(), array);
    EXPECT_FALSE(controller->undoManager()->canUndo());
}

TEST_F(QMAlignmentWindowAnalysesTest, PairwiseAlignmentsOpenTheirPairInANewWindow)
{
    // The fourth member is the second with seven more residues, and the fifth is the first without
    // its leading five, so all five are related and can be aligned in pairs.
    const QList<QByteArray> five = {dnaMembers.at(0), dnaMembers.at(1), dnaMembers.at(2),
                                    dnaMembers.at(1) + "GATTACA", dnaMembers.at(0).mid(5)};
    QMAlignmentWindowController *controller = open(five, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    QMAlignmentView *view = controller->alignmentView();
    // Rows count from 0 and the default names from 1, so rows 2 and 4 are seq3 and seq5, the names
    // expected below.
    platform::IndexSet rows;
    rows.addIndex(2);
    rows.addIndex(4);
    view->setNameDisplaySelectedSequences(rows);

    // Quick local (matcher) and global (stretcher) runs take the first and last selected rows.
    for (const char *command : {"alignmentAlignLocal:", "alignmentAlignGlobal:"}) {
        SCOPED_TRACE(command);
        perform(controller, command, 1);
        ASSERT_TRUE(runEnded(controller));
        ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
        const auto made = newDocuments();
        ASSERT_EQ(made.size(), 1);
        const QMSequenceArrayPtr pair = made.first()->editedObject().as<QMSequenceArray>();
        ASSERT_TRUE(pair);
        ASSERT_EQ(pair->count(), 2u);
        EXPECT_EQ(pair->objectAtIndex(0)->name(), "seq3");
        EXPECT_EQ(pair->objectAtIndex(1)->name(), "seq5");
        // Gaps bring both rows of the pair to the same length.
        EXPECT_EQ(pair->objectAtIndex(0)->length(), pair->objectAtIndex(1)->length());
        auto *window =
            qobject_cast<QMAlignmentWindowController *>(made.first()->mainWindowController());
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->alignmentView()->drawConsensus());
        // Closing the result keeps newDocuments at one entry in the next pass.
        made.first()->close();
    }
    // The pairs went to documents of their own, so the five sequences are still as they were
    // opened.
    EXPECT_EQ(controller->sequences(), array);

    // The sheets preset the pair from the name selection and run the chosen method.
    QMAlignmentWindowAnalyses &analyses =
        QMAlignmentWindowAnalyses::forWindowController(*controller);
    struct SheetCase
    {
        const char *command;
        const char *method;
        const char *program;
    };
    for (const SheetCase &run :
         {SheetCase{"alignmentAlignLocal:", "localAlignMethodWater", "water"},
          SheetCase{"alignmentAlignGlobal:", "globalAlignMethodNeedle", "needle"}}) {
        SCOPED_TRACE(run.program);
        // With a single row selected, A takes that row and B the one after it, here 3 and 4.
        view->setNameDisplaySelectedSequences(platform::IndexSet(3));
        perform(controller, run.command);
        QDialog *sheet = QString::fromLatin1(run.program) == "water" ? analyses.localAlignPanel()
                                                                     : analyses.globalAlignPanel();
        ASSERT_TRUE(sheet && sheet->isVisible());
        // The text before "Method" is the common start of the sheet's widget names:
        // "localAlignMethodWater" gives "localAlign", and so "localAlignSequenceA".
        const QString prefix = QString::fromLatin1(run.method).section("Method", 0, 0);
        auto *a = sheet->findChild<QComboBox *>(prefix + "SequenceA");
        auto *b = sheet->findChild<QComboBox *>(prefix + "SequenceB");
        EXPECT_EQ(a->currentIndex(), 3);
        EXPECT_EQ(b->currentIndex(), 4);
        EXPECT_EQ(a->count(), 5);
        sheet->findChild<QRadioButton *>(QString::fromLatin1(run.method))->setChecked(true);
        // B is moved off its preset to the first member, so a result named seq4 and seq1 proves
        // that the run follows the boxes and not the selection.
        b->setCurrentIndex(0);
        pressOK(sheet);
        ASSERT_TRUE(runEnded(controller));
        ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
        const auto made = newDocuments();
        ASSERT_EQ(made.size(), 1);
        const QMSequenceArrayPtr pair = made.first()->editedObject().as<QMSequenceArray>();
        ASSERT_EQ(pair->count(), 2u);
        EXPECT_EQ(pair->objectAtIndex(0)->name(), "seq4");
        EXPECT_EQ(pair->objectAtIndex(1)->name(), "seq1");
        made.first()->close();
    }
    // With the last row selected, B wraps round to the first member.
    view->setNameDisplaySelectedSequences(platform::IndexSet(4));
    perform(controller, "alignmentAlignLocal:");
    EXPECT_EQ(
        analyses.localAlignPanel()->findChild<QComboBox *>("localAlignSequenceB")->currentIndex(),
        0);
    EXPECT_EQ(analyses.localAlignPanel()
                  ->findChild<QComboBox *>("localAlignWaterScoringMatrix")
                  ->currentText(),
              "EDNAFULL");
    // Each method's gaps take their presets for DNA at every opening.
    const std::pair<const char *, const char *> gaps[] = {
        {"localAlignWaterGapOpenPenalty", "10"},
        {"localAlignWaterGapExtendPenalty", "0.5"},
        {"localAlignMatcherGapOpenPenalty", "16"},
        {"localAlignMatcherGapExtendPenalty", "4"},
        {"localAlignSuperMatcherGapeExtendPenalty", "0.5"},
    };
    // The method sections are filled in whichever method is chosen, so the fields can be read
    // without switching between them.
    for (const auto &[name, value] : gaps)
        EXPECT_EQ(analyses.localAlignPanel()->findChild<QLineEdit *>(name)->text(), value) << name;
}

TEST_F(QMAlignmentWindowAnalysesTest, TheConsensusOpensAsANewSequence)
{
    // The rows differ in two columns. The fourth holds T, T, A and the fifth A, T, A, so the
    // majority gives T and A, and the expected consensus equals the first row.
    QMAlignmentWindowController *controller =
        open({"ACGTACGTAC", "ACGTTCGTAC", "ACGAACGTAC"}, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    perform(controller, "alignmentConsensus:");
    QDialog *sheet = QMAlignmentWindowAnalyses::forWindowController(*controller).consensusPanel();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->findChild<QComboBox *>("consensusScoringMatrix")->currentText(), "EDNAFULL");
    pressOK(sheet);
    ASSERT_TRUE(runEnded(controller));
    ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
    const auto made = newDocuments();
    ASSERT_EQ(made.size(), 1);
    const QMSequencePtr consensus = made.first()->editedObject().as<QMSequence>();
    ASSERT_TRUE(consensus);
    EXPECT_EQ(consensus->name(), "consensus");
    // The comparison ignores case, so letters written in lower case by the program do not matter.
    EXPECT_EQ(residues(*consensus).toUpper(), "ACGTACGTAC");
}

TEST_F(QMAlignmentWindowAnalysesTest, TheDotPlotShowsItsImage)
{
    QMAlignmentWindowController *controller = open(dnaMembers, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    QMAlignmentWindowAnalyses &analyses =
        QMAlignmentWindowAnalyses::forWindowController(*controller);
    perform(controller, "alignmentDotPlot:");
    QDialog *sheet = analyses.polydotPanel();
    ASSERT_TRUE(sheet && sheet->isVisible());
    // On first use without selected rows, every member is included.
    EXPECT_EQ(analyses.polydotSelectedSequences(), array->sequences());
    // Leaves out the middle member, so that the choice differs from the preset and can be
    // recognized at the next opening.
    sheet->findChild<QListWidget *>("polydotIncludedSequences")->item(1)->setSelected(false);
    // No waiting follows: the image window must already exist when the click returns.
    pressOK(sheet);
    ASSERT_TRUE(alerts.records.isEmpty()) << lastAlert();
    QMImageResultWindowController *image = nullptr;
    // The image belongs to no document, so it is looked for among the application's stray windows
    // by its class.
    for (platform::WindowController *each :
         QMAppController::sharedAppController()->strayWindowControllers())
        if (auto *found = qobject_cast<QMImageResultWindowController *>(each))
            image = found;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->window()->windowTitle(), "Dot Plot");
    EXPECT_FALSE(image->image().isNull());
    EXPECT_TRUE(image->window()->isVisible());
    // The sheet keeps its choice for the next opening.
    perform(controller, "alignmentDotPlot:");
    // Members 0 and 2 remain chosen. Had the sheet been preset afresh, all three would be back.
    EXPECT_EQ(analyses.polydotSelectedSequences(),
              QList<QMSequencePtr>({array->objectAtIndex(0), array->objectAtIndex(2)}));
}
