#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "analysis/QMTableResultsWindowController.h"
#include "analysis/QMTextResultWindowController.h"
#include "app/QMAppController.h"
#include "editors/AppEnvironment.h"
#include "editors/QMSequenceWindowController.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QDeadlineTimer>
#include <QDialog>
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
