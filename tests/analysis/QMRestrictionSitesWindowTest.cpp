/*
 * Drives the restriction sites window as a user would and checks that its table, sequence strip,
 * enzyme chart, title and printout agree. Sites come either from a real restrict run or from
 * showSites, which gives the window a fresh copy of the probe. Filtering narrows what the table
 * and chart show, choosing a row selects residues in a recording sequence view, and edits to the
 * analysed sequence reach the window through the shared sequence object. Sites are 1-based
 * records; selections, strip clicks and edit positions are 0-based.
 */
#include "analysis/QMRestrictionSitesWindowController.h"
#include "analysis/QMSequenceAnalyzer.h"

#include "AnalysisTestSupport.h"
#include "editors/PdfPrinting.h"
#include "platform/PrintInfo.h"
#include "tools/QMQuarrowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 120 residues with EcoRI's GAATTC at 31-36 and BamHI's GGATCC at 81-86.
const QByteArray probe = "GCTAAAGACAATTACATAACATACACGTCAGAATTCAACTTGTTGGCCCAGTGTGAATCGCT"
                         "TAAGGGTTAAGTAAGTGTGGATCCTACGCCTTTACTTGCTGTGTCCACCCCATCGGAC";

// The cuts follow the pattern of both probe enzymes, after the first residue and before the last:
// EcoRI at 31-36 gives 31 and 35, whose middle is 33. The map turns the character pointers into
// strings, so a caller may pass a temporary buffer.
QVariantMap site(const char *enzyme, const char *sequence, int start, int end)
{
    return {{"start", start},       {"end", end},
            {"enzymeName", enzyme}, {"restrictionSite", sequence},
            {"fivePrime", start},   {"threePrime", end - 1}};
}

class QMRestrictionSitesWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The interface classes have to be registered before the window is first asked for.
        QMResultWindowController::registerInterfaceClasses();
        ASSERT_TRUE(window.window());
        window.setConnectedSequenceView(view);
        window.window()->resize(720, 560);
        // The window is shown and its events are run so that the panes have real sizes; the
        // clicks, scrolling and splitter checks depend on them.
        window.window()->show();
        QApplication::processEvents();
    }

    // The window over sites of the probe, set by the test rather than a program.
    void showSites(const QMTable &sites)
    {
        // A new sequence on each call, so a loop of edits starts every case from the same 120
        // residues. The range is given again as well, since an edit in an earlier case has moved
        // it.
        sequence = dnaSequence("probe", probe);
        window.setAnalysedSequence(sequence);
        window.setAnalysedSequenceRange({0, quint32(probe.size())});
        window.setRestrictionSites(sites);
    }

    QStringList filteredNames()
    {
        QStringList names;
        // One entry for each site, in list order, so an enzyme with two sites would appear twice.
        for (const QVariantMap &site : window.filteredRestrictionSites())
            names.append(site.value("enzymeName").toString());
        return names;
    }

    int selectedRow()
    {
        const QModelIndexList rows = window.tableView()->selectionModel()->selectedRows();
        // -1 stands for no selection and would also stand for several rows, so a test for one row
        // fails if an old selection is kept beside the new one.
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // Takes a 0-based plot position; adding .5 aims at the middle of a residue.
    void clickStripAtResidue(double residue)
    {
        QMSequenceChartView *strip = window.sequenceChartView();
        const double viewX = strip->viewXForPlotX(residue);
        // The strip is wider than the window and may be scrolled, so the scroll offset is taken
        // off to get from view to viewport coordinates.
        const QPointF inViewport(viewX - strip->visibleRect().x(), 20);
        QMouseEvent press(QEvent::MouseButtonPress, inViewport,
                          strip->viewport()->mapToGlobal(inViewport), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip->viewport(), &press);
    }

    // Declared first, so the tools tree is in place before the controller is built. The controller
    // comes last and is destroyed first, while the view and the sequence still exist.
    ToolsTreeGuard tree{QMQuarrowController::bundledPathToQuarrow()};
    std::shared_ptr<RecordingSequenceView> view = std::make_shared<RecordingSequenceView>();
    QMSequencePtr sequence;
    QMRestrictionSitesWindowController window;
};

} // namespace

TEST_F(QMRestrictionSitesWindowTest, ARestrictRunFillsTableStripAndChart)
{
    ASSERT_FALSE(QMQuarrowController::bundledPathToQuarrow().isNull());
    QMSequenceAnalyzer analyzer(dnaSequence("probe", probe), {0, quint32(probe.size())});
    analyzer.setupRestrictWithMinSiteLength(6, {"EcoRI", "BamHI"}, 1, 2000000000, true, true, true,
                                            false);
    ASSERT_TRUE(analyzer.run()) << (analyzer.error() ? analyzer.error()->description.toStdString()
                                                     : std::string());
    // The sites go in before the sequence and its range, the reverse of showSites, so the window
    // must not depend on one order of these calls.
    window.setRestrictionSites(analyzer.result().value<QMTable>());
    window.setAnalysedSequence(analyzer.sequence());
    window.setAnalysedSequenceRange(analyzer.sequenceRange());
    window.setAnalysisRawOutput(analyzer.rawOutput());

    EXPECT_EQ(window.window()->windowTitle(), "Restriction Sites");
    EXPECT_EQ(window.titleField()->text(), "Restriction sites from probe");
    QAbstractItemModel *table = window.tableView()->model();
    ASSERT_EQ(table->rowCount(), 2);
    const QList<QVariantMap> expected = {site("EcoRI", "GAATTC", 31, 36),
                                         site("BamHI", "GGATCC", 81, 86)};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        for (const char *key :
             {"start", "end", "enzymeName", "restrictionSite", "fivePrime", "threePrime"})
            EXPECT_EQ(window.restrictionSites().at(row).value(key), expected.at(row).value(key))
                << key;
        // One pair of cuts must leave the other strand's keys out altogether, since a site that
        // has them yields a second cut index.
        EXPECT_FALSE(window.restrictionSites().at(row).contains("fivePrimeRev"));
    }
    EXPECT_EQ(table->index(0, 2).data().toString(), "EcoRI");
    EXPECT_EQ(table->index(1, 0).data().toInt(), 81);
    EXPECT_EQ(table->headerData(3, Qt::Horizontal).toString(), "Site");

    // A row per enzyme with its cut in the middle of its two strands' cuts.
    QMRestrictionSitesChartView *chart = window.restrictionSitesChartView();
    EXPECT_EQ(window.numberOfEnzymesForRestrictionSitesChart(chart), 2u);
    // The cuts at 31 and 35 average to 33, and those of BamHI at 81 and 85 to 83.
    EXPECT_EQ(window.filteredIndexesPerName().value("EcoRI"), platform::IndexSet(33));
    EXPECT_EQ(window.filteredIndexesPerName().value("BamHI"), platform::IndexSet(83));
    EXPECT_EQ(chart->displayRange(), QMRange(0, 120));
    QMSequenceChartView *strip = window.sequenceChartView();
    EXPECT_EQ(strip->displayRange(), QMRange(0, 120));
    // 7 points for each of 120 residues and 20 more, 860 in all. That is wider than the 720-point
    // window, so the strip has to scroll to show a site near its end.
    EXPECT_DOUBLE_EQ(strip->frameSize().width(), 120 * 7 + 20);

    // Choosing a row selects the site's residues and makes its box special.
    window.tableView()->selectRow(1);
    // The 1-based 81 to 86 becomes location 80 and length 6. Comparing the whole list also proves
    // that filling the window selected nothing and that one choice selects once.
    EXPECT_EQ(view->selections, QList<QMRange>{QMRange(80, 6)});
    EXPECT_TRUE(window.sequenceChartIsSpecialSiteAtIndex(strip, 1));
    EXPECT_FALSE(window.sequenceChartIsSpecialSiteAtIndex(strip, 0));
    EXPECT_TRUE(strip->isRangeVisible({80, 6}));

    // A click on the EcoRI box chooses it; one beside every box chooses nothing.
    clickStripAtResidue(32.5);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(view->selections.last(), QMRange(30, 6));
    clickStripAtResidue(50.5);
    EXPECT_EQ(selectedRow(), -1);
    // Exactly one: going from row 1 to row 0 before this was a new selection and must not count as
    // an unselection.
    EXPECT_EQ(view->unselections, 1);
}

TEST_F(QMRestrictionSitesWindowTest, FiltersByEnzymeNameAndRecognitionSequence)
{
    showSites({site("EcoRI", "GAATTC", 31, 36), site("BamHI", "GGATCC", 81, 86),
               site("EcoRV", "GATATC", 90, 95)});
    QLineEdit *field = window.window()->findChild<QLineEdit *>("filterField");
    ASSERT_TRUE(field);
    // Matches the names of EcoRI and EcoRV. BamHI has "eco" neither in its name nor in GGATCC.
    field->setText("eco");
    EXPECT_EQ(filteredNames(), (QStringList{"EcoRI", "EcoRV"}));
    field->setText("eco ri");
    // Both words have to match, and "ri" is in neither EcoRV nor GATATC.
    EXPECT_EQ(filteredNames(), (QStringList{"EcoRI"}));
    EXPECT_EQ(window.tableView()->model()->rowCount(), 1);
    // The count follows the filter and does not depend on which chart asks, so a null chart will
    // do.
    EXPECT_EQ(window.numberOfEnzymesForRestrictionSitesChart(nullptr), 1u);
    // Deleting letters brings sites back.
    field->setText("eco");
    EXPECT_EQ(filteredNames(), (QStringList{"EcoRI", "EcoRV"}));
    field->setText("ggatcc");
    EXPECT_EQ(filteredNames(), (QStringList{"BamHI"}));

    // Looking in names only drops the site that only its sequence matched; looking in
    // sequences again scans the whole list, not what the name filter kept.
    auto *inSites = window.window()->findChild<QCheckBox *>("filterRestrictionSiteSequenceButton");
    ASSERT_TRUE(inSites);
    inSites->setChecked(false);
    EXPECT_TRUE(filteredNames().isEmpty());
    inSites->setChecked(true);
    EXPECT_EQ(filteredNames(), (QStringList{"BamHI"}));
    // With names switched off, "ecor" is looked for in the recognition sequences alone and finds
    // nothing. Switching names on again must bring both enzymes back without the text being typed
    // anew.
    window.setFilterEnzymeName(false);
    field->setText("ecor");
    EXPECT_TRUE(filteredNames().isEmpty());
    window.setFilterEnzymeName(true);
    EXPECT_EQ(filteredNames(), (QStringList{"EcoRI", "EcoRV"}));
    field->setText("   ");
    // Blank text counts as no filter, so all three sites return.
    EXPECT_EQ(filteredNames().size(), 3);
}

TEST_F(QMRestrictionSitesWindowTest, ClicksInTheStripChooseTheLastSiteOverTheResidue)
{
    // 11-16 and an overlapping 14-20 later in the list.
    showSites({site("EcoRI", "GAATTC", 11, 16), site("HinfI", "GANTC", 20, 14)});
    struct Case
    {
        quint32 residue;
        int row;
    };
    // Residues 13 and 15 lie in both boxes and choose row 1, the later site. 20 and 9 are one past
    // either end; since the case before 20 chose row 1, the click also has to clear an old
    // selection.
    const Case cases[] = {{10, 0}, {12, 0}, {13, 1}, {15, 1}, {19, 1}, {20, -1}, {9, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.residue);
        window.sequenceChartMouseDownAtSequencePosition(nullptr, c.residue);
        EXPECT_EQ(selectedRow(), c.row);
    }
}

TEST_F(QMRestrictionSitesWindowTest, EditsShiftOrDropSitesAndMarkTheResultModified)
{
    struct Case
    {
        const char *what;
        std::function<void(QMSequence &)> edit;
        // The 1-based starts of the sites that must remain. EcoRI covers 0-based 30 to 35 and
        // BamHI 80 to 85, so an insertion at 33 drops EcoRI, while one at 36 is just past it and
        // shifts BamHI alone.
        QList<int> starts;
        QMRange analysed;
    };
    const Case cases[] = {
        {"insertion before both",
         [](QMSequence &s) { s.insertData("AAAAA", 10); },
         {36, 86},
         {0, 125}},
        {"insertion inside EcoRI",
         [](QMSequence &s) { s.insertData("AAAAA", 33); },
         {86},
         {0, 125}},
        {"insertion right after EcoRI",
         [](QMSequence &s) { s.insertData("AAAAA", 36); },
         {31, 86},
         {0, 125}},
        {"deletion between them",
         [](QMSequence &s) {
             // Removes ten residues from the gap, so BamHI goes from 81 to 71 and the range from
             // 120 to 110.
             s.removeCharactersInRange({50, 10});
         },
         {31, 71},
         {0, 110}},
        {"deletion over BamHI",
         [](QMSequence &s) {
             // Removes 78 to 81, which takes BamHI's first two residues, 80 and 81. EcoRI lies
             // before the edit and does not move.
             s.removeCharactersInRange({78, 4});
         },
         {31},
         {0, 116}},
        {"one residue replaced in EcoRI",
         [](QMSequence &s) {
             // The length stays at 120 and nothing shifts, yet EcoRI is dropped because one of its
             // own residues was replaced.
             s.replaceCharactersInRange({31, 1}, QByteArray("C"));
         },
         {81},
         {0, 120}},
        {"deletion after both",
         [](QMSequence &s) {
             s.removeCharactersInRange({100, 15});
         },
         {31, 81},
         {0, 105}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        showSites({site("EcoRI", "GAATTC", 31, 36), site("BamHI", "GGATCC", 81, 86)});
        // No call to the window follows: it has to learn of the edit from the sequence and have
        // its sites, strip, table and title up to date at once.
        c.edit(*sequence);
        QList<int> starts;
        for (const QVariantMap &kept : window.restrictionSites())
            starts.append(kept.value("start").toInt());
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(window.analysedSequenceRange(), c.analysed);
        EXPECT_EQ(window.sequenceChartView()->displayRange(), c.analysed);
        EXPECT_EQ(window.tableView()->model()->rowCount(), c.starts.size());
        EXPECT_TRUE(window.isModified());
        EXPECT_EQ(window.titleField()->text(), "Restriction sites from probe (modified)");
    }
    // Shifted sites move their cuts along.
    showSites({site("EcoRI", "GAATTC", 31, 36)});
    // Five residues in front move the cuts from 31 and 35 to 36 and 40, and the chart's index to
    // their middle, 38.
    sequence->insertData("AAAAA", 0);
    EXPECT_EQ(window.restrictionSites().first().value("fivePrime").toInt(), 36);
    EXPECT_EQ(window.filteredIndexesPerName().value("EcoRI"), platform::IndexSet(38));
}

TEST_F(QMRestrictionSitesWindowTest, RenamingRetitlesWithoutMarkingModified)
{
    QMRestrictionSitesWindowController fresh;
    // A window without a sequence has to show an empty title and must not fail on the null
    // pointer.
    fresh.setAnalysedSequence(nullptr);
    ASSERT_TRUE(fresh.titleField());
    EXPECT_TRUE(fresh.titleField()->text().isEmpty());

    showSites({site("EcoRI", "GAATTC", 31, 36)});
    sequence->setName("renamed");
    EXPECT_EQ(window.titleField()->text(), "Restriction sites from renamed");
    EXPECT_FALSE(window.isModified());
    // A replacement of the whole record keeps the sites and marks the result.
    sequence->takeIvarsFrom(*dnaSequence("other", probe));
    EXPECT_TRUE(window.isModified());
    EXPECT_EQ(window.restrictionSites().size(), 1);
    EXPECT_EQ(window.titleField()->text(), "Restriction sites from other (modified)");
}

TEST_F(QMRestrictionSitesWindowTest, PrintsTheEnzymeChartOrTheProgramsText)
{
    showSites({site("EcoRI", "GAATTC", 31, 36), site("BamHI", "GGATCC", 81, 86)});
    window.setAnalysisRawOutput(QByteArray("# Program: restrict\n  Start End\n"));
    platform::PrintInfo info = printInfo();
    window.configurePrintInfo(info);
    EXPECT_EQ(info.pageLayout().orientation(), QPageLayout::Landscape);
    // While both panes are open the chart is the view to print.
    EXPECT_EQ(window.printableViewWithPrintSize({600, 400}), window.restrictionSitesChartView());

    QTemporaryDir folder;
    const QString pdf = folder.filePath("sites.pdf");
    window.printInfo().setOutputFileName(pdf);
    QObject immediately;
    immediately.setProperty("tag", 1);
    // The PDF is read as soon as print returns, so with this sender, whose tag is 1, the job has
    // to be finished by then.
    window.print(&immediately);
    EXPECT_EQ(pdfPageCount(pdf), 1);

    auto *split = window.window()->findChild<QSplitter *>("splitView");
    ASSERT_TRUE(split);
    // Closes the first pane, which makes the program's text the view to print. The events have to
    // run before the window is asked, so that the new sizes are in force.
    split->setSizes({0, 400});
    QApplication::processEvents();
    auto *text = qobject_cast<QPlainTextEdit *>(window.printableViewWithPrintSize({600, 400}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), "# Program: restrict\n  Start End\n");
    const QString textPdf = folder.filePath("text.pdf");
    window.printInfo().setOutputFileName(textPdf);
    window.print(&immediately);
    EXPECT_EQ(pdfPageCount(textPdf), 1);
}

TEST_F(QMRestrictionSitesWindowTest, TheEnzymeChartScrollsThroughItsRows)
{
    QMTable sites;
    for (int i = 0; i < 30; ++i)
        sites.append(site(qPrintable(QStringLiteral("Enzyme%1").arg(i, 2, 10, QLatin1Char('0'))),
                          "GAATTC", 1 + 3 * i, 6 + 3 * i));
    showSites(sites);
    QMRestrictionSitesChartView *chart = window.restrictionSitesChartView();
    // Taller than its pane: the first names in the list stand at the top.
    EXPECT_DOUBLE_EQ(chart->frameSize().height(), 10 + 30 * 14);
    ASSERT_LT(chart->viewport()->height(), chart->frameSize().height());
    // Row 0 is the bottom one, so the chart's indexes run against the list: the first enzyme has
    // index 29 of 30.
    EXPECT_EQ(window.restrictionSitesChartNameOfEnzymeAtIndex(chart, 29), "Enzyme00");
    EXPECT_EQ(window.restrictionSitesChartNameOfEnzymeAtIndex(chart, 0), "Enzyme29");
    // Counts the image rows with at least one dark pixel in columns 10 to 94, the left margin
    // where the names are written. It stops at the first such pixel, so a row counts once however
    // much is written on it.
    const auto inkedRows = [chart] {
        QApplication::processEvents();
        const QImage image = chart->viewport()->grab().toImage();
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool inked = false;
            for (int x = 10; x < 95 && !inked; ++x)
                inked = image.pixelColor(x, y).lightness() < 100;
            rows += inked;
        }
        return rows;
    };
    // Names are written wherever the chart is scrolled to.
    EXPECT_GT(inkedRows(), chart->viewport()->height() / 4);
    // The view's y counts up, so its origin is the lower end, where the last enzymes of the list
    // stand.
    chart->scrollPoint({0, 0});
    EXPECT_GT(inkedRows(), chart->viewport()->height() / 4);
}
