/*
 * Runs the sequence window's analysis commands from end to end: a test opens a sequence in a
 * document window, performs a command by its action name and examines the result window, the new
 * documents or the changed sequence. A sender with tag 1 starts the command at once, while tag 0
 * opens its sheet, whose fields the test fills before pressing OK. Searches finish in the event
 * loop, so tests poll for their result windows. Sheet values live in the user defaults and windows
 * in application-wide lists, which is why the fixture cleans up both after each test.
 */
#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "analysis/QMRestrictionSitesWindowController.h"
#include "analysis/QMTableResultsWindowController.h"
#include "analysis/QMTextResultWindowController.h"
#include "app/QMAppController.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowCommands.h"
#include "editors/AppEnvironment.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tandem repeats of an 8-mer at 41-136 and of a 7-mer at 177-232, in irregular DNA.
const QByteArray repeatsSequence = "ATGCTTGACAGTCGATAGCTCAGTTCAAGTCCTAGCCTAG" +
                                   QByteArray("ACGTTGCA").repeated(12) +
                                   "GATCCAATCGGTACGTTAGCATCGGACTTAGCCATGAGTC" +
                                   QByteArray("GATTACA").repeated(8) + "CCTGAGGTCATCGATTGCAG";

// 600 residues of random DNA in which eprimer3 finds, with the built-in values, the pair
// ACAGATAGTGCACACGACCG at 362 and GCAAATGTAAAGCTCGCCGT at 540 first.
const QByteArray primerTemplate = "GCTAAAGACAATTACATAACATACACGTCAGCACGAAACTTGTTGGCCCAGTGTGAATCG"
                                  "CTTAAGGGTTAAGTAAGTGTGATGCATACGCCTTTACTTGCTGTGTCCACCCCATCGGAC"
                                  "TGGCATTTTTATTACACTCAGAAACAGAACTCGGGTAATTTTGACAGGTCACGCAGAGGC"
                                  "GCGCCCTCCTGAAGTGCGTGGACACTCGCTATGAATCTCTGATTTACCCACTCTGCCAAA"
                                  "CTCCAGCGCGGTCAGTTCCATCACCCTAAGTAACCGAATAATGCGTTCGCTCTATTGACT"
                                  "ACGACGCGCTCATTCCCTTGTCGGAGAGTTATGGAACAAGGACGCTGTCTGAGACTAGAA"
                                  "GACAGATAGTGCACACGACCGGCGTCGGAGAAACTCTATTTGCCGCCTGACAAGTCAATG"
                                  "CGATCCGTAGGGGCAGCGCAGTATGCCAAGACTATAGGCACTGTCGCATCACAAACGATT"
                                  "AACTGATAAATGAGCCCTTTATGACACGGGCATATGACTGGTTTACGATAGTATGTCCAA"
                                  "CGGCGAGCTTTACATTTGCTGTGAGAGGTACAGGGATTAGTGAGAAGCCGTGCGTATCAA";

// Input for the protein plots, and the wrong kind of molecule for the nucleic acid commands.
const QByteArray protein =
    "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQFEVVHSLAKWKRQTLGQH";

// Handles events in rounds of at most about 20 ms, so the deadline is looked at even while events
// keep coming. The condition is evaluated once more at the end, so a result that arrives in the
// last round still counts. It returns false on a timeout, which callers must assert.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Gives the first open result window of type T, or null while there is none. An older window of
// the same type would be found at once, so a test has to close it before waiting for a second
// result.
template <typename T> T *strayWindow()
{
    for (platform::WindowController *controller :
         QMAppController::sharedAppController()->strayWindowControllers()) {
        if (auto *window = qobject_cast<T *>(controller))
            return window;
    }
    return nullptr;
}

// Takes the file addresses the desktop would open, as long as it lives.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by slot name, so this class needs Q_OBJECT, a public slot called open,
    // and the moc include at the end of the file. The handler is global to the process and must be
    // unset before the object dies.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QStringList names;

public slots:
    // Keeps just the page name, so a manual at "some/folder/etandem.html" is recorded as
    // "etandem".
    void open(const QUrl &url) { names.append(QFileInfo(url.toLocalFile()).completeBaseName()); }
};

// The range is a start and a length, so this covers the whole sequence. Upper case makes
// comparisons independent of the letter case in which a program writes its residues; the
// palindrome report, for one, is in lower case.
QByteArray residues(const QMSequence &sequence)
{
    return sequence.dataWithCharactersInRange({0, sequence.length()}).toUpper();
}

// Keeps the document under test apart from those a command opens, so newSequences() can report the
// latter alone. The helpers that look for a button or a menu item by tag add a failure when there
// is none, but they do not stop the test.
class QMSequenceWindowAnalysesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QMSequenceWindowAnalyses::registerCommands();
        QMSequenceWindowCommands::registerCommands();
    }
    void TearDown() override
    {
        // Result windows belong to no document of their own and are not covered by closing
        // documents. One left open would satisfy the next test's wait for a result before its
        // search has finished.
        for (platform::WindowController *controller :
             QMAppController::sharedAppController()->strayWindowControllers())
            controller->close();
        closeAllDocuments();
        // The sheets' values are kept in the user defaults; every test starts from the files'.
        platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
        // A value is stored under the sheet's name, a dot and the control's name, as in
        // "SequencePlotMeltingTemp.plotMeltingTempWindowSizeField". A control missing from
        // outletNames() would carry its value into the next test.
        for (const QString &nib : QMSequenceCommandSheet::knownNibNames()) {
            for (const QString &outlet : QMSequenceCommandSheet::outletNames(nib))
                defaults.removeObjectForKey(nib + QLatin1Char('.') + outlet);
        }
    }

    QMSequenceWindowController *openSequence(const QString &name, const QByteArray &residues,
                                             const QMMoleculeType &type)
    {
        // The type is set after parsing, so it is the test's choice that counts and not anything
        // parsing may have set.
        auto made = std::make_shared<QMSequence>();
        made->parseData(residues, QStringLiteral("raw"));
        made->setMoleculeType(type);
        made->setName(name);
        return openSequence(made);
    }
    QMSequenceWindowController *openSequence(const QMSequencePtr &made)
    {
        // Both members are replaced on each call. An earlier document that is still open is then
        // no longer the test's own and would show up in newSequences(), so tests that open several
        // close the old ones first.
        sequence = made;
        document = QMSequenceDocument::withEditedObject(sequence);
        return showWindowOfDocument<QMSequenceWindowController>(document);
    }
    QMSequenceWindowController *openDNA(const QByteArray &residues)
    {
        return openSequence(QStringLiteral("dna"), residues, QMMoleculeType().dnaMoleculeType());
    }

    // The menu item of the command: tag 1 runs at once, 0 shows the sheet.
    QAction *menuItem(const QString &action, int tag)
    {
        // The item belongs to the fixture's items object, so it stays valid while a command runs
        // on after the call and is deleted with the fixture.
        auto *item = new QAction(&items);
        item->setProperty(platform::ActionDispatcher::ActionProperty, action);
        item->setProperty(platform::ActionDispatcher::TagProperty, tag);
        return item;
    }
    // The result tells whether the action was handled, not whether the command ran: refused
    // commands also return true.
    bool perform(QMSequenceWindowController *controller, const QString &action, int tag = 1)
    {
        return controller->performAction(action, menuItem(action, tag));
    }

    // The sequences of the documents opened besides the test's own.
    QList<QMSequencePtr> newSequences() const
    {
        QList<QMSequencePtr> sequences;
        for (const auto &opened :
             platform::DocumentController::sharedDocumentController().documents()) {
            auto sequenceDocument = std::dynamic_pointer_cast<QMSequenceDocument>(opened);
            // Documents of other classes fail the cast and are skipped. The sequences come in the
            // order of the document list, which the translation test relies on to match frames
            // with names.
            if (sequenceDocument && opened != document)
                sequences.append(sequenceDocument->editedObject().as<QMSequence>());
        }
        return sequences;
    }

    // A sheet that was closed remains a child of its window, ready for the next opening, so being
    // a child is not enough and visibility decides. The search includes nested children and
    // returns null when none is shown.
    static QDialog *shownSheet(QWidget *window)
    {
        for (QDialog *dialog : window->findChildren<QDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Opens the command's sheet; the test sets its fields, then confirm() clicks its OK.
    QMSequenceCommandSheet *openSheet(QMSequenceWindowController *controller, const QString &action,
                                      const QString &nibName)
    {
        // A null result covers three cases: the action was not handled, no sheet of that name was
        // loaded, or it is loaded but not shown, as after a refusal. Callers assert the pointer
        // before they use a field.
        if (!perform(controller, action, 0))
            return nullptr;
        QMSequenceCommandSheet *sheet = QMSequenceWindowAnalyses::loadedSheet(*controller, nibName);
        return sheet && sheet->isShown() ? sheet : nullptr;
    }
    // Tag 1 is OK and tag 0 is Cancel. Help buttons are told apart by their action, because one of
    // them may carry the same tag and would open a manual instead of closing the sheet.
    static void pressButtonWithTag(QMSequenceCommandSheet *sheet, int tag)
    {
        for (QPushButton *button : sheet->panel()->findChildren<QPushButton *>()) {
            if (platform::ActionDispatcher::tag(button) == tag &&
                !platform::ActionDispatcher::actionName(button).startsWith(u"showHelp")) {
                button->click();
                return;
            }
        }
        // Not fatal, so the test goes on with the sheet still open and its later checks fail too.
        ADD_FAILURE() << "no button with tag " << tag;
    }
    static void confirm(QMSequenceCommandSheet *sheet) { pressButtonWithTag(sheet, 1); }
    static void selectItemWithTag(QComboBox *popUp, int tag)
    {
        for (int index = 0; index < popUp->count(); ++index) {
            // The tag can be read for the current item only, so the items are made current one
            // after the other until the tag fits. On the way the box emits its index signals for
            // the items passed over, and without a match it ends on the last item.
            popUp->setCurrentIndex(index);
            if (QMSequenceCommandSheet::selectedItemTag(popUp) == tag)
                return;
        }
        ADD_FAILURE() << "no item with tag " << tag;
    }

    std::string lastAlert() const { return alerts.lastAlertText(); }

    QObject items;
    // The sequence as it was first opened. After a command that works in place, tests read the
    // window's editedObject() instead, which gives what is shown now.
    QMSequencePtr sequence;
    std::shared_ptr<QMSequenceDocument> document;
    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(QMSequenceWindowAnalysesTest, TandemRepeatsRunUnderTheSheetAndSelectInTheWindow)
{
    // The slash in the name is deliberate: it may stand in a window title, but not in a file name,
    // where it becomes a hyphen.
    QMSequenceWindowController *controller =
        openSequence("chr/1 part", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequenceFindTandemRepeats:"));
    // With tag 1 no values are asked for, so the dialog found here belongs to the running search.
    // It has to be gone by the time the result window is there.
    EXPECT_TRUE(shownSheet(controller->window()));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMTableResultsWindowController>(); }));
    EXPECT_FALSE(shownSheet(controller->window()));
    EXPECT_TRUE(alerts.records.isEmpty());

    QMTableResultsWindowController *results = strayWindow<QMTableResultsWindowController>();
    EXPECT_TRUE(results->window()->isVisible());
    EXPECT_EQ(results->window()->windowTitle(), "chr/1 part Tandem Repeats");
    EXPECT_EQ(results->proposedFileName(), "chr-1 part Tandem Repeats.txt");
    // One row for each planted repeat; the irregular DNA between them adds none.
    ASSERT_EQ(results->table().size(), 2);
    for (int row = 0; row < 2; ++row) {
        // Picking a row must select in the sequence view the same residues that the record names,
        // for both rows in turn.
        results->tableView()->selectRow(row);
        EXPECT_EQ(controller->sequenceView()->selectedRange(),
                  *QMTableResultsWindowController::residuesOfRecord(results->table().at(row)));
    }

    // Renaming leaves the table's title and ends its selecting in the window.
    sequence->setName("renamed");
    EXPECT_EQ(results->window()->windowTitle(), "chr/1 part Tandem Repeats");
    controller->sequenceView()->unselectAll();
    // The view was cleared first, so a selection of length 0 shows that the row no longer reaches
    // the sequence window.
    results->tableView()->selectRow(0);
    EXPECT_EQ(controller->sequenceView()->selectedRange().length, 0u);

    // The result window goes with its window.
    results->window()->close();
    // The controller leaves the application's list by way of the event loop, not necessarily
    // inside close().
    QCoreApplication::processEvents();
    EXPECT_FALSE(strayWindow<QMTableResultsWindowController>());
}

TEST_F(QMSequenceWindowAnalysesTest, MeltingTemperaturesSelectTheirWindowsInTheSequenceView)
{
    QMSequenceWindowController *controller =
        openSequence("tm", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequencePlotMeltingTemperature:"));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMMeltingTemperatureWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());

    QMMeltingTemperatureWindowController *results =
        strayWindow<QMMeltingTemperatureWindowController>();
    EXPECT_EQ(results->window()->windowTitle(), "tm Tm");
    // Windows of 20 residues every 5 over the 252 residues.
    ASSERT_EQ(results->meltingTemperatures().size(), 47);
    // A last start of 230 leaves 22 residues, enough for a window of 20, while 235 would not: 230
    // / 5 + 1 = 47 windows. Row 3 is the fourth of them and starts at 3 * 5 = 15, counted from 0.
    results->tableView()->selectRow(3);
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(15, 20));
    const QPointF lastPoint =
        QMMeltingTemperatureWindowController::pointOfRecord(results->meltingTemperatures().last());
    // A click on the chart works like a row: the last point stands for the window that starts at
    // 46 * 5 = 230.
    results->scatterChartMouseDownAtChartXChartY(results->chart(), lastPoint.x(), lastPoint.y());
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(230, 20));
    // Clearing the table also clears the sequence view, so no old window stays marked.
    results->tableView()->clearSelection();
    EXPECT_EQ(controller->sequenceView()->selectedRange().length, 0u);
}

TEST_F(QMSequenceWindowAnalysesTest, TheMeltingTemperatureSheetRunsItsValuesOverItsRange)
{
    QMSequenceWindowController *controller = openDNA(repeatsSequence);
    ASSERT_TRUE(controller);
    // The view counts from 0 and takes a length, while the sheet's fields count from 1 and include
    // the end: {40, 96} becomes 41 to 136.
    controller->sequenceView()->setSelectedRange({40, 96});
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequencePlotMeltingTemperature:", "SequencePlotMeltingTemp");
    ASSERT_TRUE(sheet);
    // Preset from the selection.
    EXPECT_EQ(sheet->text("plotMeltingTempRangeStartField"), "41");
    EXPECT_EQ(sheet->text("plotMeltingTempRangeEndField"), "136");
    sheet->field("plotMeltingTempWindowSizeField")->setText("10");
    sheet->field("plotMeltingTempShiftIncrementField")->setText("10");
    confirm(sheet);
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMMeltingTemperatureWindowController>(); }))
        << lastAlert();
    QMMeltingTemperatureWindowController *results =
        strayWindow<QMMeltingTemperatureWindowController>();
    // Windows of 10 every 10 over residues 41 to 136.
    EXPECT_EQ(results->meltingTemperatures().size(), 9);
    // The 96 residues hold windows of 10 at offsets 0, 10 and so on up to 80, which makes nine;
    // one at 90 would run past the end.
    EXPECT_EQ(results->analysedSequenceRange(), QMRange(40, 96));
    // OK stores the field as text, under the key that the next opening reads.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  "SequencePlotMeltingTemp.plotMeltingTempWindowSizeField"),
              "10");

    // The sheet of the next opening keeps the values and presets the range again.
    controller->sequenceView()->unselectAll();
    // The two kinds of field differ: the window size comes back from the defaults, but the range
    // follows the current selection. Nothing is selected now, so it spans the whole sequence, 1 to
    // 252.
    sheet = openSheet(controller, "sequencePlotMeltingTemperature:", "SequencePlotMeltingTemp");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text("plotMeltingTempWindowSizeField"), "10");
    EXPECT_EQ(sheet->text("plotMeltingTempRangeStartField"), "1");
    EXPECT_EQ(sheet->text("plotMeltingTempRangeEndField"), "252");
    // Tag 0 is the Cancel button.
    pressButtonWithTag(sheet, 0);
    EXPECT_FALSE(sheet->isShown());
}

TEST_F(QMSequenceWindowAnalysesTest, ProteinPlotsShowPepinfoImages)
{
    QMSequenceWindowController *controller =
        openSequence("prot", protein, QMMoleculeType().proteinMoleculeType());
    ASSERT_TRUE(controller);
    const std::pair<const char *, const char *> plots[] = {
        {"sequencePlotHydropathy:", "Hydropathy"},
        {"sequencePlotPhysicoChemicalProperties:", "Physico-Chemical Properties"},
    };
    for (const auto &[action, type] : plots) {
        SCOPED_TRACE(action);
        // The title names the kind of plot and leaves out the sequence, unlike the titles of the
        // repeat searches.
        ASSERT_TRUE(perform(controller, action));
        ASSERT_TRUE(waitUntil([] { return strayWindow<QMImageResultWindowController>(); }))
            << lastAlert();
        QMImageResultWindowController *image = strayWindow<QMImageResultWindowController>();
        EXPECT_EQ(image->window()->windowTitle(), type);
        // The default plot format, PNG, is shown upright.
        EXPECT_EQ(image->rotationOffset(), 0);
        // A width above 100 shows that a real picture was read and not an empty one; its exact
        // size is left open.
        EXPECT_GT(image->image().size().width(), 100);
        EXPECT_EQ(image->fileTypeForAnalysisRawOutput(),
                  QMQuarrowController::sharedInstance().embossPlotFileType());
        // Closed and removed from the list before the next round, whose wait would otherwise end
        // at once with this plot.
        image->close();
        QCoreApplication::processEvents();
    }
    // The two plots differ: one panel against several.
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMSequenceWindowAnalysesTest, InvertedRepeatsFollowTheSequenceNameAndTheSheetsMethod)
{
    QMSequenceWindowController *controller =
        openSequence("pal", "AAAAAGAATTCCGGATCCTTTTTTTTTTGGATCCGGAATTCAAAAAAAAAAAAAAAAA",
                     QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequenceFindInvertedRepeats:"));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMTextResultWindowController>(); }));
    QMTextResultWindowController *text = strayWindow<QMTextResultWindowController>();
    EXPECT_EQ(text->window()->windowTitle(), "pal Inverted Repeats");
    // palindrome reports the 16-residue arms of the inverted repeat.
    EXPECT_TRUE(text->text().contains("gaattccggatcc")) << text->text().toStdString();
    // Here the title follows the sequence's name, while the tandem repeats table keeps the name it
    // was made with.
    sequence->setName("palindromes");
    EXPECT_EQ(text->window()->windowTitle(), "palindromes Inverted Repeats");
    // The second search also gives a text result, so the first window must be gone before the wait
    // for it begins.
    text->close();
    QCoreApplication::processEvents();

    // The accurate method is einverted.
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequenceFindInvertedRepeats:", "SequenceInvertedRepeats");
    ASSERT_TRUE(sheet);
    // Choosing the method in the sheet decides which program runs. The score threshold field
    // belongs to this method.
    sheet->panel()->findChild<QAbstractButton *>("invrepAccurateCell")->setChecked(true);
    sheet->field("invrepAccurateScoreThresholdField")->setText("20");
    confirm(sheet);
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMTextResultWindowController>(); }))
        << lastAlert();
    // The word comes from einverted's report and shows that the other program has run.
    EXPECT_TRUE(strayWindow<QMTextResultWindowController>()->text().contains("Score"))
        << strayWindow<QMTextResultWindowController>()->text().toStdString();
}

TEST_F(QMSequenceWindowAnalysesTest, TheBuiltInPrimerSearchFindsTheKnownPair)
{
    QMSequenceWindowController *controller = openDNA(primerTemplate);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequenceFindPrimers:"));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMTextResultWindowController>(); }))
        << lastAlert();
    QMTextResultWindowController *results = strayWindow<QMTextResultWindowController>();
    EXPECT_EQ(results->window()->windowTitle(), "dna Primers");
    const QString text = results->text();
    // The groups are the product size (1), start, length and residues of the forward primer (2 to
    // 4) and the same for the reverse primer (5 to 7). The dot has to match line breaks as well,
    // because one entry of the report spans several lines.
    const QRegularExpression pair(
        "1 PRODUCT SIZE: (\\d+)\\s+FORWARD PRIMER\\s+(\\d+)\\s+(\\d+).*?([ACGT]+)\\s+"
        "REVERSE PRIMER\\s+(\\d+)\\s+(\\d+).*?([ACGT]+)\\s",
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch first = pair.match(text);
    ASSERT_TRUE(first.hasMatch()) << text.toStdString();
    EXPECT_EQ(first.captured(4), "ACAGATAGTGCACACGACCG");
    EXPECT_EQ(first.captured(2).toInt(), 362);
    EXPECT_EQ(first.captured(7), "GCAAATGTAAAGCTCGCCGT");
    EXPECT_EQ(first.captured(5).toInt(), 540);
    // The reverse primer covers residues 540 to 559, so the product runs from 362 to 559 and has
    // 540 + 20 - 362 = 198 residues.
    EXPECT_EQ(first.captured(1).toInt(), 540 + 20 - 362);
    // The forward primer is the template's residues there.
    EXPECT_EQ(primerTemplate.mid(361, 20), "ACAGATAGTGCACACGACCG");
}

TEST_F(QMSequenceWindowAnalysesTest, ThePrimerTaskEnablesTheFieldsItUses)
{
    QMSequenceWindowController *controller = openDNA(primerTemplate);
    ASSERT_TRUE(controller);
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequenceFindPrimers:", "SequencePrimers");
    ASSERT_TRUE(sheet);
    QComboBox *task = sheet->popUp("primersTaskPopUpButton");
    // Looks the field up again at each call, so it reports the state after the latest change of
    // task.
    const auto enabled = [sheet](const char *field) { return sheet->field(field)->isEnabled(); };
    struct Case
    {
        int task;
        bool forward, reverse, oligo, targets;
    };
    // Tags of the task menu with the inputs they leave enabled: 0 is a primer pair, 1 adds the
    // internal oligo, 2 and 3 take one primer alone, and 4 takes the oligo alone. The target and
    // excluded regions for primers are enabled except with 4.
    for (const Case &c : {Case{0, true, true, false, true}, Case{1, true, true, true, true},
                          Case{2, true, false, false, true}, Case{3, false, true, false, true},
                          Case{4, false, false, true, false}}) {
        SCOPED_TRACE(c.task);
        selectItemWithTag(task, c.task);
        // Setting a combo box's index in code does not emit its activated signal, so the action
        // that a user's choice triggers is performed here directly.
        sheet->performAction("primerTaskChanged:", task);
        EXPECT_EQ(enabled("primersPrimerInputForwardField"), c.forward);
        EXPECT_EQ(enabled("primersPrimerInputReverseField"), c.reverse);
        EXPECT_EQ(enabled("primersInternalOligoInputField"), c.oligo);
        EXPECT_EQ(enabled("primersInternalOligoExcludedRegionsField"), c.oligo);
        EXPECT_EQ(enabled("primersPrimerTargetRegionsField"), c.targets);
        EXPECT_EQ(enabled("primersPrimerExcludedRegionsField"), c.targets);
    }
    // A browse button of another tag chooses no file.
    QPushButton other;
    other.setProperty(platform::ActionDispatcher::TagProperty, 12);
    // The sender's tag says which library field a file is for, and 12 fits none of them, so no
    // file panel may appear.
    sheet->performAction("primersBrowseForLibraryFile:", &other);
    EXPECT_FALSE(sheet->panel()->findChild<QDialog *>());

    // From the sheet, a forward primer of the user's is kept in the pair.
    selectItemWithTag(task, 0);
    // These are residues 315 to 334 of the template, a place the free search does not put first,
    // so finding them in the result shows that the field was used.
    sheet->field("primersPrimerInputForwardField")->setText("CCCTTGTCGGAGAGTTATGG");
    confirm(sheet);
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMTextResultWindowController>(); }))
        << lastAlert();
    const QString text = strayWindow<QMTextResultWindowController>()->text();
    EXPECT_TRUE(text.contains("CCCTTGTCGGAGAGTTATGG")) << text.toStdString();
}

TEST_F(QMSequenceWindowAnalysesTest, ReverseAndComplementReplaceTheWholeSequenceUndoably)
{
    struct Case
    {
        const char *action;
        const char *expected;
        const char *undoName;
    };
    const Case cases[] = {
        {"sequenceReverse:", "CATTGGCCAAG", "Reverse"},
        {"sequenceComplement:", "CTTGGCCAATG", "Complement"},
        {"sequenceReverseAndComplement:", "GTAACCGGTTC", "Reverse & Complement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        auto made = std::make_shared<QMSequence>();
        made->parseData("GAACCGGTTAC", QStringLiteral("raw"));
        made->setName("plasmid part");
        made->setDescriptiveInformation("a circular piece");
        made->setMoleculeType(QMMoleculeType().dnaMoleculeType().circularMoleculeType());
        QMSequenceWindowController *controller = openSequence(made);
        ASSERT_TRUE(controller);
        ASSERT_TRUE(perform(controller, c.action));
        EXPECT_TRUE(alerts.records.isEmpty()) << lastAlert();
        // With nothing selected the command works in place and opens no document.
        EXPECT_TRUE(newSequences().isEmpty());
        const QMSequencePtr shown = controller->editedObject().as<QMSequence>();
        EXPECT_EQ(residues(*shown), c.expected);
        // Name, description and circular form survive, although the residues come back from an
        // outside program.
        EXPECT_EQ(shown->name(), "plasmid part");
        EXPECT_EQ(shown->descriptiveInformation(), "a circular piece");
        EXPECT_TRUE(shown->moleculeType().isCircular());
        // Window and document must agree on one object; otherwise the document would go on holding
        // the old residues.
        EXPECT_EQ(document->editedObject().as<QMSequence>(), shown);
        QCoreApplication::processEvents();
        platform::UndoManager *undo = controller->undoManager();
        EXPECT_EQ(undo->undoActionName(), c.undoName);
        // A single undo brings back the whole sequence.
        undo->undo();
        EXPECT_EQ(residues(*controller->editedObject().as<QMSequence>()), "GAACCGGTTAC");
        // The next round opens another document. If this one stayed open, newSequences() would
        // count it as a product of the command.
        closeAllDocuments();
    }
}

TEST_F(QMSequenceWindowAnalysesTest, ASelectionOrTheSheetsChoiceReversesIntoANewDocument)
{
    QMSequenceWindowController *controller = openDNA("GAACCGGTTAC");
    ASSERT_TRUE(controller);
    // Counted from 0, {1, 5} is AACCG; its complement is TTGGC, and read backwards that gives
    // CGGTT.
    controller->sequenceView()->setSelectedRange({1, 5});
    ASSERT_TRUE(perform(controller, "sequenceReverseAndComplement:"));
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    EXPECT_EQ(residues(*newSequences().first()), "CGGTT");
    EXPECT_EQ(residues(*sequence), "GAACCGGTTAC");
    // The result went into a new document, so the original has no change to undo.
    EXPECT_FALSE(controller->undoManager()->canUndo());
    closeAllDocuments();

    // The whole sequence from the sheet with its open-in-new-window button on.
    controller = openDNA("GAACCGGTTAC");
    QMSequenceCommandSheet *sheet = openSheet(controller, "sequenceReverse:", "SequenceReverse");
    ASSERT_TRUE(sheet);
    // With no selection the sheet presets the whole sequence of 11 residues.
    EXPECT_EQ(sheet->text("reverseRangeEndField"), "11");
    sheet->button("reverseOpenInNewWindowButton")->setChecked(true);
    confirm(sheet);
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    EXPECT_EQ(residues(*newSequences().first()), "CATTGGCCAAG");
    EXPECT_EQ(residues(*sequence), "GAACCGGTTAC");

    // In place, a part from the sheet replaces only its own residues.
    sheet = openSheet(controller, "sequenceComplement:", "SequenceComplement");
    ASSERT_TRUE(sheet);
    // Residues 2 to 4 are AAC and become TTG. The residues on both sides stay, so GAACCGGTTAC
    // turns into GTTGCGGTTAC.
    sheet->field("complementRangeStartField")->setText("2");
    sheet->field("complementRangeEndField")->setText("4");
    confirm(sheet);
    EXPECT_EQ(residues(*controller->editedObject().as<QMSequence>()), "GTTGCGGTTAC") << lastAlert();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->undoManager()->undoActionName(), "Complement");
}

TEST_F(QMSequenceWindowAnalysesTest, TranslationOpensAFrameOrEveryFrameAsProteins)
{
    QMSequenceWindowController *controller = openDNA("ATGGCCAAATTTTAGGC");
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequenceTranslate:"));
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    // The codons ATG GCC AAA TTT TAG give M, A, K, F and a stop shown as *. The two residues left
    // over, GC, still give an A, because a codon that starts with GC codes for alanine whatever
    // its third residue.
    EXPECT_EQ(residues(*newSequences().first()), "MAKF*A");
    EXPECT_TRUE(newSequences().first()->moleculeType().isProtein());
    closeAllDocuments();

    struct Case
    {
        int regionTag;
        QStringList nameEnds;
    };
    // The tag picks the frames: 6 gives all six, -4 the three reverse ones and -1 the first
    // reverse one. Reverse frames are numbered on after the forward ones in the names, so frame -1
    // ends in _4.
    for (const Case &c : {Case{6, {"_1", "_2", "_3", "_4", "_5", "_6"}},
                          Case{-4, {"_4", "_5", "_6"}}, Case{-1, {"_4"}}}) {
        SCOPED_TRACE(c.regionTag);
        controller = openDNA("ATGGCCAAATTTTAGGC");
        QMSequenceCommandSheet *sheet =
            openSheet(controller, "sequenceTranslate:", "SequenceTranslate");
        ASSERT_TRUE(sheet);
        selectItemWithTag(sheet->popUp("translateRegionPopUpButton"), c.regionTag);
        confirm(sheet);
        const QList<QMSequencePtr> frames = newSequences();
        ASSERT_EQ(frames.size(), c.nameEnds.size()) << lastAlert();
        // The order counts too: the documents have to come in the order of their frames.
        for (qsizetype index = 0; index < frames.size(); ++index)
            EXPECT_TRUE(frames.at(index)->name().endsWith(c.nameEnds.at(index)))
                << frames.at(index)->name().toStdString();
        closeAllDocuments();
    }
    // EMBOSS's frame -1 reads the reverse complement GCCTAAAATTTGGCCAT in the codons of
    // frame 1, from its third residue.
    controller = openDNA("ATGGCCAAATTTTAGGC");
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequenceTranslate:", "SequenceTranslate");
    ASSERT_TRUE(sheet);
    selectItemWithTag(sheet->popUp("translateRegionPopUpButton"), -1);
    // The bacterial code, which reads as the standard one here.
    selectItemWithTag(sheet->popUp("translateGeneticCodePopUpButton"), 11);
    confirm(sheet);
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    // From the third residue the codons are CTA AAA TTT GGC CAT, which read as L, K, F, G and H.
    EXPECT_EQ(residues(*newSequences().first()), "LKFGH");
}

TEST_F(QMSequenceWindowAnalysesTest, BackTranslationOpensTheLikelyDNA)
{
    QMSequenceWindowController *controller =
        openSequence("prot", "MKW", QMMoleculeType().proteinMoleculeType());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequenceBackTranslate:"));
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    const QMSequencePtr dna = newSequences().first();
    // The most frequent human codons of the three.
    EXPECT_EQ(residues(*dna), "ATGAAGTGG");
    EXPECT_TRUE(dna->moleculeType().isDNA());

    // A codon table by path from the sheet.
    closeAllDocuments();
    controller = openSequence("prot", "MKW", QMMoleculeType().proteinMoleculeType());
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequenceBackTranslate:", "SequenceBackTranslate");
    ASSERT_TRUE(sheet);
    // The preset is a bare file name, which stands for a table among the tools' own.
    EXPECT_EQ(sheet->text("backTranslateCodonUsageFileField"), "Ehum.cut");
    sheet->field("backTranslateCodonUsageFileField")
        ->setText(QDir(QMQuarrowController::sharedInstance().pathToEMBOSSData())
                      .filePath("CODONS/Eecoli.cut"));
    confirm(sheet);
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    // The E. coli table prefers AAA for lysine where the human one gives AAG. Methionine and
    // tryptophan have a single codon each, so the middle codon alone tells the tables apart.
    EXPECT_EQ(residues(*newSequences().first()), "ATGAAATGG");
}

TEST_F(QMSequenceWindowAnalysesTest, ChosenCodonTablesOfTheToolsAreNamedOthersPathed)
{
    QMSequenceWindowController *controller =
        openSequence("prot", "MKW", QMMoleculeType().proteinMoleculeType());
    ASSERT_TRUE(controller);
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequenceBackTranslate:", "SequenceBackTranslate");
    ASSERT_TRUE(sheet);
    const QString codons =
        QDir(QMQuarrowController::sharedInstance().pathToEMBOSSData()).filePath("CODONS");
    // The folder lies inside the home directory, so a path into it can be shown shortened with
    // "~/".
    QTemporaryDir own(QDir::home().filePath("codons-XXXXXX"));
    // The E. coli table under another name.
    ASSERT_TRUE(QFile::copy(QDir(codons).filePath("Eecoli.cut"), own.filePath("mine.cut")));
    const std::pair<QString, QString> cases[] = {
        {QDir(codons).filePath("Eecoli.cut"), "Eecoli.cut"},
        {own.filePath("mine.cut"), "~/" + QDir::home().relativeFilePath(own.filePath("mine.cut"))},
    };
    for (const auto &[chosen, shown] : cases) {
        ASSERT_TRUE(sheet->performAction("selectBacktranslateFile:", nullptr));
        auto *panel = sheet->panel()->findChild<QFileDialog *>();
        ASSERT_TRUE(panel);
        panel->selectFile(chosen);
        // QFileDialog declares accept() as protected, but QDialog has it public, so the call goes
        // through the base class and still runs the file dialog's version.
        static_cast<QDialog *>(panel)->accept();
        EXPECT_EQ(sheet->text("backTranslateCodonUsageFileField"), shown);
        // The panel remains a child of the sheet after it was accepted. Deleted here, it cannot be
        // mistaken for the next one by findChild().
        delete panel;
    }
    // A field with a path starts the panel in its folder.
    ASSERT_TRUE(sheet->performAction("selectBacktranslateFile:", nullptr));
    auto *panel = sheet->panel()->findChild<QFileDialog *>();
    ASSERT_TRUE(panel);
    // Compared in canonical form, so a symbolic link on the way to the home directory makes no
    // difference.
    EXPECT_EQ(QFileInfo(panel->directory().path()).canonicalFilePath(),
              QFileInfo(own.path()).canonicalFilePath());
    delete panel;
    // The sheet runs with the expanded path.
    confirm(sheet);
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    // The field still holds the "~/" path of the copied table. Getting AAA for lysine shows that
    // the path was expanded and the copy read.
    EXPECT_EQ(residues(*newSequences().first()), "ATGAAATGG");
}

TEST_F(QMSequenceWindowAnalysesTest, HelpOpensTheManualsOfTheSheetsPrograms)
{
    OpenedFiles opened;
    QMSequenceWindowController *controller = openDNA(repeatsSequence);
    ASSERT_TRUE(controller);
    struct Case
    {
        const char *action, *nibName;
        QStringList pages;
    };
    const Case cases[] = {
        {"sequenceFindTandemRepeats:", "SequenceTandemRepeats", {"etandem", "equicktandem"}},
        {"sequenceFindInvertedRepeats:", "SequenceInvertedRepeats", {"palindrome"}},
        {"sequenceReverseAndComplement:", "SequenceReverseAndComplement", {"revseq"}},
        {"sequenceFindPrimers:", "SequencePrimers", {"eprimer3"}},
        {"sequenceFindPattern:", "SequencePatternSearch", {"fuzznuc"}},
        {"sequenceSelectRange:", "SequenceSelectRange", {"seqret"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Emptied in each round, because the list must equal the pages of this sheet in their
        // order. Tandem repeats use two programs and open two manuals.
        opened.names.clear();
        QMSequenceCommandSheet *sheet = openSheet(controller, c.action, c.nibName);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->performAction("showHelp:", nullptr));
        EXPECT_EQ(opened.names, c.pages);
        // Cancelled before the next command, so just one sheet is up at a time.
        pressButtonWithTag(sheet, 0);
    }
    // The inverted repeats' page follows the method.
    opened.names.clear();
    QMSequenceCommandSheet *sheet =
        openSheet(controller, "sequenceFindInvertedRepeats:", "SequenceInvertedRepeats");
    ASSERT_TRUE(sheet);
    // The choice counts as soon as it is set in the sheet; the command does not have to run first.
    sheet->panel()->findChild<QAbstractButton *>("invrepAccurateCell")->setChecked(true);
    sheet->performAction("showHelp:", nullptr);
    EXPECT_EQ(opened.names, QStringList{"einverted"});
}

TEST(QMSequenceWindowAnalysesBackTranslation, EndCodonsBecomeTGA)
{
    // END is found in upper, lower and mixed case and becomes an upper case TGA, while the
    // residues around it keep their case. In the last row an N with no END around it stays as it
    // is.
    const std::pair<const char *, const char *> cases[] = {
        {"ATGEND", "ATGTGA"}, {"atgend", "atgTGA"}, {"ENDxEnD", "TGAxTGA"}, {"ACGTN", "ACGTN"}};
    for (const auto &[given, expected] : cases) {
        QMSequence sequence;
        sequence.insertData(given, 0);
        sequence.setMoleculeType(QMMoleculeType().proteinMoleculeType());
        QMSequenceWindowAnalyses::prepareBackTranslatedSequence(sequence);
        EXPECT_EQ(sequence.dataWithCharactersInRange({0, sequence.length()}), expected) << given;
        // The type was set to protein on purpose: the preparation also has to turn it into
        // something else, since the result is DNA.
        EXPECT_FALSE(sequence.moleculeType().isProtein());
    }
}

TEST_F(QMSequenceWindowAnalysesTest, TranslationsOfTheFeatureTableOpenAsProteins)
{
    // Three features, of which one qualifies. The first CDS has a translation and is taken, the
    // second CDS has none and is passed over, and the gene has one but is no CDS, so WRONG must
    // not appear.
    const QByteArray embl = "ID   TEST1; SV 1; linear; genomic DNA; STD; SYN; 40 BP.\n"
                            "XX\n"
                            "FH   Key             Location/Qualifiers\n"
                            "FT   CDS             1..12\n"
                            "FT                   /protein_id=\"AAA00001.1\"\n"
                            "FT                   /product=\"tiny protein\"\n"
                            "FT                   /translation=\"MTYV\"\n"
                            "FT   CDS             13..24\n"
                            "FT                   /product=\"untranslated\"\n"
                            "FT   gene            1..24\n"
                            "FT                   /translation=\"WRONG\"\n"
                            "XX\n"
                            "SQ   Sequence 40 BP; 10 A; 10 C; 10 G; 10 T; 0 other;\n"
                            "     atgacgtacg tctgacgtac gtacgtacgt acgtacgtac        40\n"
                            "//\n";
    auto annotated = std::make_shared<QMSequence>();
    ASSERT_TRUE(annotated->parseData(embl, QStringLiteral("embl")));
    QMSequenceWindowController *controller = openSequence(annotated);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(perform(controller, "sequenceTranslationFromFeatureTable:"));
    ASSERT_EQ(newSequences().size(), 1) << lastAlert();
    const QMSequencePtr translation = newSequences().first();
    EXPECT_EQ(residues(*translation), "MTYV");
    // The protein_id becomes the name and the product becomes the description.
    EXPECT_EQ(translation->name(), "AAA00001.1");
    EXPECT_EQ(translation->descriptiveInformation(), "tiny protein");
    EXPECT_TRUE(translation->moleculeType().isProtein());
    closeAllDocuments();

    controller = openDNA("ACGTACGT");
    // The name is quoted in the alert's text, so it is set to a value of the test's own before the
    // command runs.
    sequence->setName("bare");
    ASSERT_TRUE(perform(controller, "sequenceTranslationFromFeatureTable:"));
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "Couldn't extract translation");
    EXPECT_EQ(alerts.records.first().alert.informativeText,
              "The feature table in the sequence bare contains no CDS features with "
              "translations.");
    EXPECT_TRUE(newSequences().isEmpty());
}

TEST_F(QMSequenceWindowAnalysesTest, CommandsRefuseEmptySequencesAndOtherMoleculeTypes)
{
    const char *nucleicCommands[] = {"sequenceReverse:",
                                     "sequenceComplement:",
                                     "sequenceReverseAndComplement:",
                                     "sequenceTranslate:",
                                     "sequenceFindInvertedRepeats:",
                                     "sequenceFindTandemRepeats:",
                                     "sequencePlotMeltingTemperature:",
                                     "sequenceFindPrimers:"};
    const char *proteinCommands[] = {
        "sequencePlotHydropathy:", "sequencePlotPhysicoChemicalProperties:",
        "sequenceBackTranslate:"};
    // Tries a command both ways, at once and through the sheet. The menu item must be disabled,
    // and if the command is performed all the same, nothing may open. The last parameter tells
    // whether an alert is expected on top of that; the callers here pass false, so the refusal has
    // to be silent.
    const auto expectRefused = [this](QMSequenceWindowController *controller, const char *action,
                                      bool withSheet) {
        SCOPED_TRACE(action);
        for (int tag : {1, 0}) {
            alerts.records.clear();
            EXPECT_FALSE(controller->validateMenuItem(menuItem(action, tag)));
            // A refused command still counts as handled, so the action is not passed on to anyone
            // else.
            EXPECT_TRUE(perform(controller, action, tag));
            EXPECT_FALSE(shownSheet(controller->window()));
            EXPECT_TRUE(newSequences().isEmpty());
            EXPECT_EQ(alerts.records.isEmpty(), !withSheet);
        }
        EXPECT_TRUE(QMAppController::sharedAppController()->strayWindowControllers().isEmpty());
    };
    QMSequenceWindowController *controller =
        openSequence("prot", protein, QMMoleculeType().proteinMoleculeType());
    for (const char *action : nucleicCommands)
        expectRefused(controller, action, false);
    closeAllDocuments();
    controller = openDNA("ACGTACGTAC");
    for (const char *action : proteinCommands)
        expectRefused(controller, action, false);
    // mRNA is a nucleic acid, but no DNA.
    sequence->setMoleculeType(QMMoleculeType().messengerRNAMoleculeType());
    // The type of the open sequence was changed under the window, so the check has to look at the
    // present type and not at the one from the opening.
    expectRefused(controller, "sequencePlotMeltingTemperature:", false);
    expectRefused(controller, "sequenceFindPrimers:", false);

    // An empty sequence says so, for every command, before anything runs.
    closeAllDocuments();
    controller = openDNA("");
    for (const char *action : nucleicCommands) {
        alerts.records.clear();
        perform(controller, action, 1);
        // Exactly one alert: the command must stop at the empty sequence and not go on to complain
        // about something else.
        ASSERT_EQ(alerts.records.size(), 1) << action;
        EXPECT_EQ(alerts.records.first().alert.messageText, "The sequence is empty");
        EXPECT_TRUE(newSequences().isEmpty());
    }
    // And so does one of unknown type.
    closeAllDocuments();
    controller = openSequence("what", "ACGT", QMMoleculeType());
    alerts.records.clear();
    // Tag 0, so the alert has to come before the sheet and not after its OK.
    perform(controller, "sequenceReverse:", 0);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "Molecule type unknown");
    EXPECT_FALSE(shownSheet(controller->window()));
}

TEST_F(QMSequenceWindowAnalysesTest, AMissingProgramRunsNothing)
{
    QTemporaryDir emptyTree;
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    // With the tools' folder pointing to an empty tree, no program can be found, whatever is
    // installed.
    defaults.setObject(emptyTree.path(), QMPathQuarrowKey);
    QMSequenceWindowController *controller =
        openSequence("seq", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    perform(controller, "sequenceFindTandemRepeats:");
    // Put back before the first ASSERT, which would leave the test when it fails. The fixture's
    // cleanup covers just the sheets' values and would let later tests run with the empty tree.
    defaults.removeObjectForKey(QMPathQuarrowKey);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "Command not found");
    EXPECT_TRUE(alerts.records.first().alert.informativeText.contains("'equicktandem'"));
    // The missing program is noticed before anything starts, so no sheet of a running search stays
    // behind and no result window appears.
    EXPECT_FALSE(shownSheet(controller->window()));
    EXPECT_TRUE(QMAppController::sharedAppController()->strayWindowControllers().isEmpty());
}

TEST_F(QMSequenceWindowAnalysesTest, AProgramThatExitsWellWithOnlyAnErrorShowsTheFailure)
{
    // Programs that read their input, complain on standard error and exit with 0.
    QTemporaryDir tree;
    for (const char *folder : {"emboss/bin", "emboss/acd", "emboss/data", "emboss/html"})
        QDir(tree.path()).mkpath(folder);
    for (const char *name : {"revseq", "transeq", "equicktandem", "etandem"}) {
        QFile program(tree.filePath(QStringLiteral("emboss/bin/") + name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // Reading all of the input lets the caller finish writing it. The exit code reports
        // success, so the failure can be told just from the missing output and the text on
        // standard error.
        program.write("#!/bin/sh\ncat >/dev/null\necho 'Error: no such sequence' >&2\nexit 0\n");
        // Closing writes out the buffered text; a program still open for writing could not be run.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(tree.path(), QMPathQuarrowKey);
    struct Case
    {
        const char *action, *title, *message;
    };
    // The third row names equicktandem although two programs belong to that search: it is the
    // first to run, and its failure ends the search.
    const Case cases[] = {
        {"sequenceReverse:", "Reverse failed",
         "The sequence could not be reversed with the EMBOSS command revseq."},
        {"sequenceTranslate:", "Translation failed",
         "The sequence could not be translated with the EMBOSS command transeq."},
        {"sequenceFindTandemRepeats:", "Repeats search failed",
         "The tandem repeats search failed to complete using the EMBOSS command equicktandem."},
    };
    QMSequenceWindowController *controller = openDNA("ACGTACGT");
    ASSERT_TRUE(controller);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        alerts.records.clear();
        perform(controller, c.action);
        // The repeats search reports from the event loop, so the alert may come after perform()
        // has returned. Waiting does no harm to commands that report at once.
        ASSERT_TRUE(waitUntil([this] { return !alerts.records.isEmpty(); }));
        EXPECT_EQ(alerts.records.first().alert.messageText, c.title);
        // The text opens with the fixed sentence, and what the program wrote to standard error is
        // quoted after it.
        EXPECT_TRUE(alerts.records.first().alert.informativeText.startsWith(c.message))
            << lastAlert();
        EXPECT_TRUE(
            alerts.records.first().alert.informativeText.contains("Error: no such sequence"));
    }
    defaults.removeObjectForKey(QMPathQuarrowKey);
    EXPECT_EQ(residues(*sequence), "ACGTACGT");
    // A failed reversal must leave neither an empty replacement nor a step to undo.
    EXPECT_FALSE(controller->undoManager()->canUndo());
    EXPECT_TRUE(newSequences().isEmpty());
    EXPECT_TRUE(QMAppController::sharedAppController()->strayWindowControllers().isEmpty());
}

TEST(QMSequenceWindowAnalysesRanges, FieldsGiveClampedOrderedRanges)
{
    QMSequence hundred;
    hundred.insertData(QByteArray(100, 'A'), 0);
    struct Case
    {
        const char *start, *end;
        QMRange expected;
    };
    // Ends in the wrong order are swapped: 20 and 10 mean residues 10 to 20, which start at 9
    // counted from 0 and number 11. An empty start means the first residue and an empty end the
    // last, so "5" with no end gives {4, 96}. Numbers outside 1 to 100 are brought to the nearest
    // end, and the space after "7 " is ignored.
    const Case cases[] = {
        {"20", "10", {9, 11}}, {"", "", {0, 100}}, {"0", "500", {0, 100}},
        {"5", "", {4, 96}},    {"", "1", {0, 1}},  {"7 ", "7", {6, 1}},
    };
    for (const Case &c : cases) {
        QLineEdit start(c.start), end(c.end);
        EXPECT_EQ(QMSequenceWindowAnalyses::rangeFromSequenceStartField(&start, &end, hundred),
                  c.expected)
            << c.start << "-" << c.end;
    }
    QMSequence empty;
    QLineEdit start("1"), end("5");
    // Without residues there is nothing to clamp to, so the result is the not-found range and not
    // one of length 0.
    EXPECT_TRUE(
        QMSequenceWindowAnalyses::rangeFromSequenceStartField(&start, &end, empty).isNotFound());
}

TEST_F(QMSequenceWindowAnalysesTest, RestrictionSitesSelectInTheWindowAndFollowItsEdits)
{
    // EcoRI's GAATTC at 31-36 and BamHI's GGATCC at 81-86.
    const QByteArray probe = "GCTAAAGACAATTACATAACATACACGTCAGAATTCAACTTGTTGGCCCAGTGTGAATCGCT"
                             "TAAGGGTTAAGTAAGTGTGGATCCTACGCCTTTACTTGCTGTGTCCACCCCATCGGAC";
    QMSequenceWindowController *controller =
        openSequence("probe", probe, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    // Any object with a tag property can be the sender, so a plain QObject stands in for a menu
    // item. Without a sender, as in the next test, the command shows its sheet.
    QObject immediately;
    immediately.setProperty("tag", 1);
    ASSERT_TRUE(controller->performAction("sequenceFindRestrictionSites:", &immediately));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMRestrictionSitesWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());

    QMRestrictionSitesWindowController *results = strayWindow<QMRestrictionSitesWindowController>();
    EXPECT_TRUE(results->window()->isVisible());
    EXPECT_EQ(results->window()->windowTitle(), "Restriction Sites");
    EXPECT_EQ(results->titleField()->text(), "Restriction sites from probe");
    // Searches the filtered table afresh at each call, so a row number is good only until the
    // filter or the sequence changes. It returns -1 for an enzyme that is not listed.
    const auto rowOf = [results](const QString &enzyme) {
        const QMTable &sites = results->filteredRestrictionSites();
        for (qsizetype row = 0; row < sites.size(); ++row) {
            if (sites.at(row).value("enzymeName") == enzyme)
                return int(row);
        }
        return -1;
    };
    // Every enzyme was searched: more than the two whose sites were planted.
    EXPECT_GT(results->restrictionSites().size(), 2);
    const int ecoRI = rowOf("EcoRI");
    ASSERT_GE(ecoRI, 0);
    EXPECT_EQ(results->filteredRestrictionSites().at(ecoRI).value("start").toInt(), 31);
    ASSERT_GE(rowOf("BamHI"), 0);
    EXPECT_EQ(results->filteredRestrictionSites().at(rowOf("BamHI")).value("end").toInt(), 86);

    results->tableView()->selectRow(ecoRI);
    // Table positions count from 1 and the view's from 0, so the site at 31 to 36 is the range
    // {30, 6}.
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(30, 6));
    // Among all enzymes, others cut inside BamHI's site: narrowed to it, a click chooses it.
    results->setFilterString("bamhi");
    ASSERT_EQ(results->filteredRestrictionSites().size(), 1);
    // Position 83 lies inside the site at 81 to 86, and a click anywhere within a site is meant to
    // choose its row.
    results->sequenceChartMouseDownAtSequencePosition(results->sequenceChartView(), 83);
    ASSERT_EQ(results->selectedRecords().size(), 1);
    EXPECT_EQ(results->selectedRecords().first().value("enzymeName"), "BamHI");
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(80, 6));

    // Residues typed before the sites move them along.
    results->setFilterString("");
    // Three residues in front move the EcoRI site from 31 to 34. The filter was emptied first,
    // because it had left just BamHI in the table.
    sequence->insertData("TTT", 0);
    EXPECT_EQ(results->titleField()->text(), "Restriction sites from probe (modified)");
    EXPECT_EQ(results->filteredRestrictionSites().at(rowOf("EcoRI")).value("start").toInt(), 34);
}

TEST_F(QMSequenceWindowAnalysesTest, TheRestrictionSheetSearchesTheEnzymesAndRangeItNames)
{
    const QByteArray probe = "GCTAAAGACAATTACATAACATACACGTCAGAATTCAACTTGTTGGCCCAGTGTGAATCGCT"
                             "TAAGGGTTAAGTAAGTGTGGATCCTACGCCTTTACTTGCTGTGTCCACCCCATCGGAC";
    QMSequenceWindowController *controller =
        openSequence("probe", probe, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    // The selection {20, 80} appears in the fields as 21 to 100, counted from 1 with the end
    // included.
    controller->sequenceView()->setSelectedRange({20, 80});
    ASSERT_TRUE(controller->performAction("sequenceFindRestrictionSites:", nullptr));
    QDialog *sheet = shownSheet(controller->window());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "restrictPanel");
    auto *start = sheet->findChild<QLineEdit *>("restrictRangeStartField");
    auto *end = sheet->findChild<QLineEdit *>("restrictRangeEndField");
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->text(), "21");
    EXPECT_EQ(end->text(), "100");

    // Cancel runs nothing; the fields keep what was typed for the next opening.
    sheet->findChild<QLineEdit *>("restrictEnzymesField")->setText("EcoRI,BamHI");
    sheet->findChild<QLineEdit *>("restrictMinSiteLengthField")->setText("6");
    sheet->findChild<QPushButton *>("cancelButton")->click();
    EXPECT_FALSE(sheet->isVisible());
    // Gives a search that was started by mistake the chance to show itself before the check for no
    // result window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(strayWindow<QMRestrictionSitesWindowController>());

    // A selection of length 0 is a mere insertion point, so the sheet has to offer the whole
    // probe, 1 to 120.
    controller->sequenceView()->setSelectedRange({0, 0});
    ASSERT_TRUE(controller->performAction("sequenceFindRestrictionSites:", nullptr));
    // The same dialog object comes back, which is why the pointers to its fields found earlier can
    // still be used.
    EXPECT_EQ(shownSheet(controller->window()), sheet);
    EXPECT_EQ(sheet->findChild<QLineEdit *>("restrictEnzymesField")->text(), "EcoRI,BamHI");
    EXPECT_EQ(end->text(), "120");
    start->setText("40");
    // An empty end field means the last residue, so the search covers 40 to 120, which is 81
    // residues. EcoRI's site at 31 to 36 lies before that and drops out, although the enzyme is
    // named in the field.
    end->setText("");
    sheet->findChild<QPushButton *>("okButton")->click();
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMRestrictionSitesWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());
    QMRestrictionSitesWindowController *results = strayWindow<QMRestrictionSitesWindowController>();
    // Residues 40 to 120 hold only the BamHI site.
    EXPECT_EQ(results->analysedSequenceRange(), QMRange(39, 81));
    ASSERT_EQ(results->restrictionSites().size(), 1);
    EXPECT_EQ(results->restrictionSites().first().value("enzymeName"), "BamHI");
    // The position is counted in the whole sequence, not from the start of the searched range,
    // where it would be 42.
    EXPECT_EQ(results->restrictionSites().first().value("start").toInt(), 81);
}

#include "QMSequenceWindowAnalysesTest.moc"
