#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "analysis/QMRestrictionSitesWindowController.h"
#include "analysis/QMTableResultsWindowController.h"
#include "analysis/QMTextResultWindowController.h"
#include "app/QMAppController.h"
#include "app/QMSequenceRestrictSheet.h"
#include "editors/AppEnvironment.h"
#include "editors/QMSequenceWindowController.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QDeadlineTimer>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tandem repeats of an 8-mer at 41-136 and of a 7-mer at 177-232, in irregular DNA.
const QByteArray repeatsSequence = "ATGCTTGACAGTCGATAGCTCAGTTCAAGTCCTAGCCTAG" +
                                   QByteArray("ACGTTGCA").repeated(12) +
                                   "GATCCAATCGGTACGTTAGCATCGGACTTAGCCATGAGTC" +
                                   QByteArray("GATTACA").repeated(8) + "CCTGAGGTCATCGATTGCAG";

bool waitUntil(const std::function<bool()> &condition, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

template <typename T> T *strayWindow()
{
    for (platform::WindowController *controller :
         QMAppController::sharedAppController()->strayWindowControllers()) {
        if (auto *window = qobject_cast<T *>(controller))
            return window;
    }
    return nullptr;
}

class QMSequenceWindowAnalysesTest : public testing::Test
{
protected:
    void SetUp() override { QMSequenceWindowAnalyses::registerCommands(); }
    void TearDown() override
    {
        for (platform::WindowController *controller :
             QMAppController::sharedAppController()->strayWindowControllers())
            controller->close();
        closeAllDocuments();
    }

    QMSequenceWindowController *openSequence(const QString &name, const QByteArray &residues,
                                             const QMMoleculeType &type)
    {
        sequence = std::make_shared<QMSequence>();
        sequence->parseData(residues, QStringLiteral("raw"));
        sequence->setMoleculeType(type);
        sequence->setName(name);
        document = QMSequenceDocument::withEditedObject(sequence);
        platform::DocumentController::sharedDocumentController().addDocument(document);
        document->makeWindowControllers();
        auto *controller =
            qobject_cast<QMSequenceWindowController *>(document->mainWindowController());
        if (controller)
            controller->window()->show();
        return controller;
    }

    static QDialog *shownSheet(QWidget *window)
    {
        for (QDialog *dialog : window->findChildren<QDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QMSequencePtr sequence;
    std::shared_ptr<QMSequenceDocument> document;
    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(QMSequenceWindowAnalysesTest, TandemRepeatsRunUnderTheSheetAndSelectInTheWindow)
{
    QMSequenceWindowController *controller =
        openSequence("chr/1 part", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->performAction("sequenceFindTandemRepeats:", nullptr));
    EXPECT_TRUE(shownSheet(controller->window()));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMTableResultsWindowController>(); }));
    EXPECT_FALSE(shownSheet(controller->window()));
    EXPECT_TRUE(alerts.records.isEmpty());

    QMTableResultsWindowController *results = strayWindow<QMTableResultsWindowController>();
    EXPECT_TRUE(results->window()->isVisible());
    EXPECT_EQ(results->window()->windowTitle(), "chr/1 part Tandem Repeats");
    EXPECT_EQ(results->proposedFileName(), "chr-1 part Tandem Repeats.txt");
    ASSERT_EQ(results->table().size(), 2);
    for (int row = 0; row < 2; ++row) {
        results->tableView()->selectRow(row);
        EXPECT_EQ(controller->sequenceView()->selectedRange(),
                  *QMTableResultsWindowController::residuesOfRecord(results->table().at(row)));
    }

    // Renaming leaves the table's title and ends its selecting in the window.
    sequence->setName("renamed");
    EXPECT_EQ(results->window()->windowTitle(), "chr/1 part Tandem Repeats");
    controller->sequenceView()->unselectAll();
    results->tableView()->selectRow(0);
    EXPECT_EQ(controller->sequenceView()->selectedRange().length, 0u);

    // The result window goes with its window.
    results->window()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(strayWindow<QMTableResultsWindowController>());
}

TEST_F(QMSequenceWindowAnalysesTest, MeltingTemperaturesSelectTheirWindowsInTheSequenceView)
{
    QMSequenceWindowController *controller =
        openSequence("tm", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->performAction("sequencePlotMeltingTemperature:", nullptr));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMMeltingTemperatureWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());

    QMMeltingTemperatureWindowController *results =
        strayWindow<QMMeltingTemperatureWindowController>();
    EXPECT_EQ(results->window()->windowTitle(), "tm Tm");
    // Windows of 20 residues every 5 over the 252 residues.
    ASSERT_EQ(results->meltingTemperatures().size(), 47);
    results->tableView()->selectRow(3);
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(15, 20));
    const QPointF lastPoint =
        QMMeltingTemperatureWindowController::pointOfRecord(results->meltingTemperatures().last());
    results->scatterChartMouseDownAtChartXChartY(results->chart(), lastPoint.x(), lastPoint.y());
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(230, 20));
    results->tableView()->clearSelection();
    EXPECT_EQ(controller->sequenceView()->selectedRange().length, 0u);
}

TEST_F(QMSequenceWindowAnalysesTest, TextAndImageResultsFollowTheSequenceName)
{
    QMSequenceWindowController *controller =
        openSequence("pal", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    QMSequenceWindowAnalyses::findInvertedRepeats(*controller, false);
    QMTextResultWindowController *text = strayWindow<QMTextResultWindowController>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->window()->windowTitle(), "pal Inverted Repeats");
    sequence->setName("palindromes");
    EXPECT_EQ(text->window()->windowTitle(), "palindromes Inverted Repeats");

    QMSequenceWindowController *protein = openSequence(
        "prot",
        "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQFEVVHSLAKWKRQTLGQH",
        QMMoleculeType().proteinMoleculeType());
    ASSERT_TRUE(protein);
    QMSequenceWindowAnalyses::plotHydropathy(*protein, false);
    QMImageResultWindowController *image = strayWindow<QMImageResultWindowController>();
    ASSERT_TRUE(image) << (alerts.records.isEmpty()
                               ? std::string()
                               : alerts.records.last().alert.informativeText.toStdString());
    EXPECT_EQ(image->window()->windowTitle(), "Hydropathy");
    // The default plot format, PNG, is shown upright.
    EXPECT_EQ(image->rotationOffset(), 0);
    EXPECT_FALSE(image->image().isNull());
    EXPECT_EQ(image->fileTypeForAnalysisRawOutput(),
              QMQuarrowController::sharedInstance().embossPlotFileType());
}

TEST_F(QMSequenceWindowAnalysesTest, AMissingProgramRunsNothing)
{
    QTemporaryDir emptyTree;
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(emptyTree.path(), QMPathQuarrowKey);
    QMSequenceWindowController *controller =
        openSequence("seq", repeatsSequence, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    controller->performAction("sequenceFindTandemRepeats:", nullptr);
    defaults.removeObjectForKey(QMPathQuarrowKey);
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records.first().alert.messageText, "Command not found");
    EXPECT_TRUE(alerts.records.first().alert.informativeText.contains("'equicktandem'"));
    EXPECT_FALSE(shownSheet(controller->window()));
    EXPECT_TRUE(QMAppController::sharedAppController()->strayWindowControllers().isEmpty());
}

TEST_F(QMSequenceWindowAnalysesTest, RestrictionSitesSelectInTheWindowAndFollowItsEdits)
{
    // EcoRI's GAATTC at 31-36 and BamHI's GGATCC at 81-86.
    const QByteArray probe = "GCTAAAGACAATTACATAACATACACGTCAGAATTCAACTTGTTGGCCCAGTGTGAATCGCT"
                             "TAAGGGTTAAGTAAGTGTGGATCCTACGCCTTTACTTGCTGTGTCCACCCCATCGGAC";
    QMSequenceWindowController *controller =
        openSequence("probe", probe, QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    QObject immediately;
    immediately.setProperty("tag", 1);
    ASSERT_TRUE(controller->performAction("sequenceFindRestrictionSites:", &immediately));
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMRestrictionSitesWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());

    QMRestrictionSitesWindowController *results = strayWindow<QMRestrictionSitesWindowController>();
    EXPECT_TRUE(results->window()->isVisible());
    EXPECT_EQ(results->window()->windowTitle(), "Restriction Sites");
    EXPECT_EQ(results->titleField()->text(), "Restriction sites from probe");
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
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(30, 6));
    // Among all enzymes, others cut inside BamHI's site: narrowed to it, a click chooses it.
    results->setFilterString("bamhi");
    ASSERT_EQ(results->filteredRestrictionSites().size(), 1);
    results->sequenceChartMouseDownAtSequencePosition(results->sequenceChartView(), 83);
    ASSERT_EQ(results->selectedRecords().size(), 1);
    EXPECT_EQ(results->selectedRecords().first().value("enzymeName"), "BamHI");
    EXPECT_EQ(controller->sequenceView()->selectedRange(), QMRange(80, 6));

    // Residues typed before the sites move them along.
    results->setFilterString("");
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
    QCoreApplication::processEvents();
    EXPECT_FALSE(strayWindow<QMRestrictionSitesWindowController>());

    controller->sequenceView()->setSelectedRange({0, 0});
    ASSERT_TRUE(controller->performAction("sequenceFindRestrictionSites:", nullptr));
    EXPECT_EQ(shownSheet(controller->window()), sheet);
    EXPECT_EQ(sheet->findChild<QLineEdit *>("restrictEnzymesField")->text(), "EcoRI,BamHI");
    EXPECT_EQ(end->text(), "120");
    start->setText("40");
    end->setText("");
    sheet->findChild<QPushButton *>("okButton")->click();
    ASSERT_TRUE(waitUntil([] { return strayWindow<QMRestrictionSitesWindowController>(); }));
    EXPECT_TRUE(alerts.records.isEmpty());
    QMRestrictionSitesWindowController *results = strayWindow<QMRestrictionSitesWindowController>();
    // Residues 40 to 120 hold only the BamHI site.
    EXPECT_EQ(results->analysedSequenceRange(), QMRange(39, 81));
    ASSERT_EQ(results->restrictionSites().size(), 1);
    EXPECT_EQ(results->restrictionSites().first().value("enzymeName"), "BamHI");
    EXPECT_EQ(results->restrictionSites().first().value("start").toInt(), 81);
}

TEST_F(QMSequenceWindowAnalysesTest, TheRestrictionSheetReadsItsFieldsAsTyped)
{
    QMSequenceWindowController *controller =
        openSequence("probe", QByteArray(100, 'A'), QMMoleculeType().dnaMoleculeType());
    ASSERT_TRUE(controller);
    QMSequenceRestrictSheet *sheet = QMSequenceRestrictSheet::forWindowController(*controller);
    ASSERT_TRUE(sheet);
    // One sheet per window, kept with it.
    EXPECT_EQ(QMSequenceRestrictSheet::forWindowController(*controller), sheet);
    QDialog *panel = sheet->panel();
    panel->findChild<QLineEdit *>("restrictEnzymesField")->setText("EcoRI, BamHI");
    panel->findChild<QLineEdit *>("restrictMinCutsPerREField")->setText("2");
    panel->findChild<QLineEdit *>("restrictRangeStartField")->setText("20");
    panel->findChild<QLineEdit *>("restrictRangeEndField")->setText("10");
    panel->findChild<QCheckBox *>("restrictAllowBluntEndButton")->setChecked(false);
    panel->findChild<QCheckBox *>("restrictAllowNoSupplierButton")->setChecked(false);
    const QMSequenceRestrictSheet::Parameters parameters = sheet->parameters();
    EXPECT_EQ(parameters.enzymeNames, (QStringList{"EcoRI", " BamHI"}));
    EXPECT_EQ(parameters.range, QMRange(9, 11));
    EXPECT_EQ(parameters.minSiteLength, 4);
    EXPECT_EQ(parameters.minCutsPerRE, 2);
    EXPECT_EQ(parameters.maxCutsPerRE, 2000000000);
    EXPECT_FALSE(parameters.allowBlunt);
    EXPECT_TRUE(parameters.allowSticky && parameters.allowAmbiguity);
    EXPECT_TRUE(parameters.onlyCommercial);
    panel->findChild<QLineEdit *>("restrictEnzymesField")->clear();
    EXPECT_TRUE(sheet->parameters().enzymeNames.isEmpty());
}

TEST(QMSequenceRestrictSheetTest, RangeFieldsNameResiduesInsideTheSequence)
{
    struct Case
    {
        const char *start, *end;
        quint32 length;
        QMRange range;
    };
    const Case cases[] = {
        {"20", "10", 100, {9, 11}},   {"", "", 100, {0, 100}}, {"0", "500", 100, {0, 100}},
        {"5", "", 100, {4, 96}},      {"", "7", 100, {0, 7}},  {"x", "3", 100, {0, 3}},
        {"", "", 0, QMNotFoundRange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
        EXPECT_EQ(QMSequenceRestrictSheet::rangeFromFields(c.start, c.end, c.length), c.range);
    }
}
