#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMSequenceAnalyzer.h"
#include "analysis/QMTableResultsWindowController.h"
#include "analysis/QMTextResultWindowController.h"

#include "AnalysisTestSupport.h"
#include "model/QMSequenceChange.h"
#include "platform/SavePanel.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/QMQuarrowController.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tandem repeats of an 8-mer at 41-136 and of a 7-mer at 177-232, in irregular DNA.
const QByteArray repeatsSequence = "ATGCTTGACAGTCGATAGCTCAGTTCAAGTCCTAGCCTAG" +
                                   QByteArray("ACGTTGCA").repeated(12) +
                                   "GATCCAATCGGTACGTTAGCATCGGACTTAGCCATGAGTC" +
                                   QByteArray("GATTACA").repeated(8) + "CCTGAGGTCATCGATTGCAG";

class QMResultWindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before any test asks a controller for its window.
        QMResultWindowController::registerInterfaceClasses();
        ASSERT_FALSE(QMQuarrowController::bundledPathToQuarrow().isNull())
            << "the build assembles the tools tree (target quarrow)";
    }

    ToolsTreeGuard tree{QMQuarrowController::bundledPathToQuarrow()};

    // Runs the analyzer on the calling thread; the run must succeed.
    static void expectRun(QMSequenceAnalyzer &analyzer)
    {
        // A failed ASSERT returns from this helper alone, which therefore has to be void; the
        // calling test carries on after it.
        ASSERT_TRUE(analyzer.run())
            << (analyzer.error() ? analyzer.error()->description.toStdString()
                                 : std::string("no error"));
    }

    static QMPlotImage hydropathyPlot(const QString &format)
    {
        QMSequenceAnalyzer plot(proteinSequence("prot",
                                                "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDG"
                                                "TQDNLSGAEKAVQVKVKALPDAQFEVVHSLAKWKRQTLGQH"),
                                QMNotFoundRange);
        // The format is the last argument and decides the kind of image that comes back; the
        // protein and the other settings stay the same for all formats.
        plot.setupPepInfoWithPropertiesPlot(false, true, 9, "Eaa_properties.dat",
                                            "Eaa_hydropathy.dat", format);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the
        // latter. A failed run is reported with its format, and the caller checks the image for
        // null.
        EXPECT_TRUE(plot.run()) << format.toStdString() << ": "
                                << (plot.error() ? plot.error()->description.toStdString() : "");
        return plot.result().value<QMPlotImage>();
    }
};

} // namespace

TEST_F(QMResultWindowsTest, ProposedNamesComeFromTheSequenceAndTheAnalysisType)
{
    QMTextResultWindowController text;
    text.setAnalysedSequence(dnaSequence("seq1", "ACGT"));
    text.setAnalysisType("Primers");
    EXPECT_EQ(text.proposedFileName(), "seq1 Primers.txt");

    QMImageResultWindowController image;
    image.setAnalysisType("Dot Plot");
    image.setFileTypeForAnalysisRawOutput("ps");
    // Without a sequence the name starts with the analysis type, and the extension follows the
    // file type that was set in place of txt.
    EXPECT_EQ(image.proposedFileName(), "Dot Plot.ps");

    // A sequence name may hold what no file name can.
    QMTextResultWindowController odd;
    odd.setAnalysedSequence(dnaSequence("sp/P12345/x\ty", "ACGT"));
    odd.setAnalysisType("Inverted Repeats");
    // The slashes and the tab each become a hyphen, while the space between name and type stays.
    EXPECT_EQ(odd.proposedFileName(), "sp-P12345-x-y Inverted Repeats.txt");
    odd.setAnalysedSequence(dnaSequence("..", "ACGT"));
    odd.setAnalysisType(QString());
    // The leading dot is replaced and the second kept, giving "-."; with no analysis type the
    // extension follows directly, so "-." and ".txt" make "-..txt".
    EXPECT_EQ(odd.proposedFileName(), "-..txt");

    QMTextResultWindowController nothing;
    nothing.setAnalysisType(QString());
    // With neither a sequence nor a type there is nothing to build from, and a fixed name is used.
    EXPECT_EQ(nothing.proposedFileName(), "results.txt");
}

TEST_F(QMResultWindowsTest, RenamingTheSequenceRetitlesTextAndImageWindowsButNotTables)
{
    const QMSequencePtr sequence = dnaSequence("before", repeatsSequence);
    QMTextResultWindowController text;
    text.setAnalysedSequence(sequence);
    text.setAnalysisType("Inverted Repeats");
    ASSERT_TRUE(text.window());
    EXPECT_EQ(text.window()->windowTitle(), "before Inverted Repeats");

    auto table = QMTableResultsWindowController::withTableType(QMTandemRepeatsTable);
    ASSERT_TRUE(table);
    table->setAnalysedSequence(sequence);
    ASSERT_TRUE(table->window());
    auto view = std::make_shared<RecordingSequenceView>();
    table->setConnectedSequenceView(view);
    EXPECT_EQ(table->window()->windowTitle(), "before Tandem Repeats");

    // Both windows share this one sequence object, so a single change of name has to reach them
    // without any call to either.
    sequence->setName("after");
    EXPECT_EQ(text.window()->windowTitle(), "after Inverted Repeats");
    // The table keeps its title and stops selecting: its positions may no longer hold.
    EXPECT_EQ(table->window()->windowTitle(), "before Tandem Repeats");
    // The test still holds the view, so an empty answer means that the table window let go of it,
    // not that the view was destroyed.
    EXPECT_FALSE(table->connectedSequenceView());
}

TEST_F(QMResultWindowsTest, TableWindowsExistForTheirThreeTypesOnly)
{
    // These two types give a null pointer, so a caller has to check the result before using it.
    EXPECT_FALSE(QMTableResultsWindowController::withTableType(QMRestrictionSiteTable));
    EXPECT_FALSE(QMTableResultsWindowController::withTableType(QMGenericTable));
    const std::pair<QMTableType, const char *> types[] = {
        {QMTandemRepeatsTable, "Tandem Repeats"},
        {QMPatternSearchTable, "Pattern Search"},
        {QMBLASTTable, "BLAST"},
    };
    for (const auto &[type, analysisType] : types) {
        auto window = QMTableResultsWindowController::withTableType(type);
        ASSERT_TRUE(window) << analysisType;
        // The analysis type comes from the table type; nobody sets it here.
        EXPECT_EQ(window->analysisType(), analysisType);
        EXPECT_TRUE(window->window());
        EXPECT_TRUE(window->tableView());
    }
}

TEST_F(QMResultWindowsTest, RecordsNameTheirResiduesInEitherOrder)
{
    using Records = QList<std::pair<QVariantMap, std::optional<QMRange>>>;
    // 12 to 40 covers 40 - 12 + 1 = 29 residues from 0-based 11, whichever end is named start. The
    // q_ keys are read when start and end are missing; where both pairs are present, start and end
    // win, so 7 to 7 gives one residue at 6. A missing end or a start of 0, which is no 1-based
    // position, gives no range.
    const Records cases{
        {{{"start", 12}, {"end", 40}}, QMRange{11, 29}},
        {{{"start", 40}, {"end", 12}}, QMRange{11, 29}},
        {{{"q_start", 5}, {"q_end", 9}}, QMRange{4, 5}},
        {{{"start", 7}, {"end", 7}, {"q_start", 1}, {"q_end", 2}}, QMRange{6, 1}},
        {{{"start", 7}}, std::nullopt},
        {{{"start", 0}, {"end", 3}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &[record, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(record));
        EXPECT_EQ(QMTableResultsWindowController::residuesOfRecord(record), expected);
    }
}

TEST_F(QMResultWindowsTest, ATandemRepeatsSearchFillsTheTableAndARowSelectsItsResidues)
{
    QMSequenceAnalyzer analyzer(dnaSequence("repeats", repeatsSequence), QMNotFoundRange);
    analyzer.setupEQuickTandemWithMaxRepeatSize(600, 20);
    expectRun(analyzer);

    auto window = QMTableResultsWindowController::withTableType(QMTandemRepeatsTable);
    ASSERT_TRUE(window);
    window->setTable(analyzer.result().value<QMTable>());
    window->setAnalysedSequence(analyzer.sequence());
    window->setAnalysisRawOutput(analyzer.rawOutput());
    auto view = std::make_shared<RecordingSequenceView>();
    window->setConnectedSequenceView(view);
    QTableView *table = window->tableView();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Start");

    // equicktandem lists the better repeat first.
    QList<QMRange> expected;
    for (int row = 0; row < 2; ++row) {
        const QVariantMap record = window->table().at(row);
        EXPECT_EQ(table->model()->index(row, 0).data().toInt(), record.value("start").toInt());
        // The optional is read without a check, so each record of the run has to carry usable
        // positions.
        expected.append(*QMTableResultsWindowController::residuesOfRecord(record));
        table->selectRow(row);
    }
    // One selection for each row, in the order chosen, and none from filling the table.
    EXPECT_EQ(view->selections, expected);
    // Each row names residues of its repeat.
    for (const QMRange &range : std::as_const(expected)) {
        const QByteArray residues = repeatsSequence.mid(range.location, range.length);
        // Two copies of a unit in a row show that the range lies on a repeat and that the step
        // from 1-based to 0-based is right, without fixing the exact ends the program reports.
        EXPECT_TRUE(residues.contains("ACGTTGCAACGTTGCA") || residues.contains("GATTACAGATTACA"))
            << residues.constData();
    }
    table->clearSelection();
    // Only clearing counts; the change from row 0 to row 1 must not have added an unselection.
    EXPECT_EQ(view->unselections, 1);
}

TEST_F(QMResultWindowsTest, SaveToWritesTheRawOutputUnchanged)
{
    QMSequenceAnalyzer analyzer(dnaSequence("pal/1", repeatsSequence), QMNotFoundRange);
    analyzer.setupPalindromeWithMinLength(10, 100, 100, 0, true);
    expectRun(analyzer);
    QMTextResultWindowController window;
    window.setText(analyzer.result().toString());
    window.setAnalysedSequence(analyzer.sequence());
    window.setAnalysisType("Inverted Repeats");
    ASSERT_TRUE(window.textView());
    EXPECT_TRUE(window.textView()->toPlainText().contains("Palindromes of:"));
    EXPECT_EQ(window.textView()->font().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    QAction saveTo;
    // Commands are known by the text in this property, and validateMenuItem decides by it.
    saveTo.setProperty("action", "saveDocumentTo:");
    QAction save;
    save.setProperty("action", "saveDocument:");
    // Saving a copy is offered only once there is raw output to write. Plain saving stays off even
    // then, as checked below.
    EXPECT_FALSE(window.validateMenuItem(&saveTo));
    window.setAnalysisRawOutput(analyzer.rawOutput());
    EXPECT_TRUE(window.validateMenuItem(&saveTo));
    EXPECT_FALSE(window.validateMenuItem(&save));

    QTemporaryDir dir;
    QString proposed;
    // Answers the panel in the user's place, at once and with the proposed name. It holds
    // references to local variables, so the default runner has to be put back before this test
    // ends.
    platform::SavePanel::setRunner([&](platform::SavePanel &panel, QWidget *, auto done) {
        proposed = panel.nameFieldStringValue();
        panel.setPath(dir.filePath(proposed));
        done(true);
    });
    window.performAction("saveDocumentTo:", nullptr);
    platform::SavePanel::setRunner(platform::SavePanel::defaultRunner());
    EXPECT_EQ(proposed, "pal-1 Inverted Repeats.txt");
    // Compared byte for byte with the program's output, not with the text shown in the view.
    EXPECT_EQ(readFileContents(dir.filePath(proposed)), *analyzer.rawOutput());

    // Has to exist before the write that fails, to catch its alert.
    RecordingAlertPresenter alerts;
    EXPECT_FALSE(window.writeRawOutputToPath(dir.filePath("missing/folder/out.txt")));
    ASSERT_EQ(alerts.records.size(), 1);
    // The alert gives the sequence name as it is, slash included, but only the last part of the
    // path.
    EXPECT_EQ(alerts.records.first().alert.messageText,
              "pal/1 Inverted Repeats could not be saved as \"out.txt\".");
}

TEST_F(QMResultWindowsTest, PlotsOfEveryFormatShowInTheImageWindow)
{
    struct Case
    {
        QString format;
        bool vector;
        bool postScript;
    };
    // The two flags are separate: png sets neither, svg only the first and cps only the second.
    const Case cases[] = {{"png", false, false}, {"svg", true, false}, {"cps", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const QMPlotImage image = hydropathyPlot(c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.isVector(), c.vector);
        EXPECT_EQ(image.isPostScript(), c.postScript);

        QMImageResultWindowController window;
        window.setImage(image);
        window.setAnalysisType("Hydropathy");
        // Only PostScript plots are turned, which swaps the width and height expected below.
        window.setRotationOffset(image.isPostScript() ? 90 : 0);
        ASSERT_TRUE(window.imageView());
        const QSizeF size = image.size();
        // EMBOSS draws PostScript plots landscape: they are turned upright.
        const QSizeF shown = c.postScript ? size.transposed() : size;
        EXPECT_NEAR(window.imageView()->reallyOptimalSize().width(), shown.width(), 0.5);
        EXPECT_NEAR(window.imageView()->reallyOptimalSize().height(), shown.height(), 0.5);
        if (c.postScript)
            EXPECT_GT(shown.width(), shown.height());
        // The size is rounded up to whole points before 2 is added to the width and 20 to the
        // height, so no part of a point is cut off.
        EXPECT_EQ(window.standardContentSize(),
                  QSize(int(std::ceil(shown.width())) + 2, int(std::ceil(shown.height())) + 20));

        // Something other than white is drawn.
        const QImage bitmap = image.bitmap();
        // Looks at every third pixel in both directions and stops at the first dark one, which is
        // enough to tell a plot from a blank page.
        bool marked = false;
        for (int y = 0; y < bitmap.height() && !marked; y += 3)
            for (int x = 0; x < bitmap.width() && !marked; x += 3)
                marked = bitmap.pixelColor(x, y).lightness() < 128;
        EXPECT_TRUE(marked);
    }
}

TEST_F(QMResultWindowsTest, TheImageWindowZoomsToThePlotButNotBelowItsMinimum)
{
    QMImageResultWindowController window;
    ASSERT_TRUE(window.window());
    const QSize minimum = window.window()->minimumSize();
    // An empty minimum would make the comparison with the tiny image meaningless.
    ASSERT_FALSE(minimum.isEmpty());
    QImage tiny(20, 10, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    window.setImage(QMPlotImage(tiny));
    // The image alone would give 20 + 2 by 10 + 20, so the window's minimum has to win.
    EXPECT_EQ(window.standardContentSize(), minimum);

    QImage large(500, 400, QImage::Format_RGB32);
    large.fill(Qt::black);
    window.setImage(QMPlotImage(large));
    window.imageView()->setZoomFactor(2);
    // The zoom applies to the plot but not to the extra space: 500 * 2 + 2 by 400 * 2 + 20.
    EXPECT_EQ(window.standardContentSize(), QSize(1002, 820));
    window.window()->move(40, 60);
    window.zoomToStandardFrame();
    EXPECT_EQ(window.window()->size(), QSize(1002, 820));
    // Zooming changes the size only; the window stays where it was moved.
    EXPECT_EQ(window.window()->pos(), QPoint(40, 60));
}
