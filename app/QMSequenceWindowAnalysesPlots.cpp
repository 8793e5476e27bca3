// The plots of the sequence window: melting temperatures (dan), physico-chemical properties
// and hydropathy (pepinfo).
#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalysesSupport.h"
#include "tools/QMQuarrowController.h"

namespace QMSequenceWindowAnalyses {

using namespace Support;

namespace {

// An image window of the pepinfo plot, or the failure sheet with the title and message.
Ended pepInfoPlotEnded(const QString &analysisType, const QString &failureTitle,
                       const QString &failureMessage)
{
    // Captures the texts by value, since the analysis ends after the command has returned.
    return [=](QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer) {
        if (!analyzer->wasSuccessful()) {
            showFailure(controller, analyzer, failureTitle, failureMessage);
            return;
        }
        const QMPlotImage image = analyzer->result().value<QMPlotImage>();
        auto window = std::make_unique<QMImageResultWindowController>();
        window->setImage(image);
        window->setAnalysisType(analysisType);
        // EMBOSS draws its PostScript plots landscape; the other formats are upright.
        window->setRotationOffset(image.isPostScript() ? 90 : 0);
        window->setAnalysisRawOutput(analyzer->rawOutput());
        // The raw output is the plot itself. Its file type comes from the same controller as the
        // format name in setupPepInfo, and the two have to agree for the output to be saved under
        // a fitting type.
        window->setFileTypeForAnalysisRawOutput(
            QMQuarrowController::sharedInstance().embossPlotFileType());
        // Goes past presentResult, so this window gets its raw output above but no connection to
        // the sequence view.
        analysesOf(controller).presentResultWindow(std::move(window));
    };
}

// Asks pepinfo for one of its two plots: the flags are opposites, so true gives the properties and
// false the hydropathy. Both data files are named in either case.
void setupPepInfo(QMSequenceAnalyzer &analyzer, bool propertiesPlot, quint32 windowSize)
{
    analyzer.setupPepInfoWithPropertiesPlot(
        propertiesPlot, !propertiesPlot, windowSize, QStringLiteral("Eaa_properties.dat"),
        QStringLiteral("Eaa_hydropathy.dat"),
        QMQuarrowController::sharedInstance().embossPlotFormatName());
}

// Has the signature of a command's helpPages and serves both pepinfo commands; the sheet makes no
// difference to the page.
QStringList pepInfoHelp(const QMSequenceCommandSheet &)
{
    return {QStringLiteral("pepinfo")};
}

} // namespace

// Fills in a command and leaves its checks, sheet and run to perform. The command is a local,
// which is fine because the callbacks of perform copy what they need.
void plotMeltingTemperature(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequencePlotMeltingTemperature:"), {QStringLiteral("dan")},
                    QStringLiteral("SequencePlotMeltingTemp"), QStringLiteral("plotMeltingTemp"));
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        if (!sheet) {
            // The built-in values in the order of the fields below: window size 20, shift 5, and
            // 50 for both the DNA and the salt concentration.
            analyzer.setupDanWithWindowSize(20, 5, 50.0f, 50.0f);
            return;
        }
        analyzer.setupDanWithWindowSize(
            sheet->integerValue(QStringLiteral("plotMeltingTempWindowSizeField")),
            sheet->integerValue(QStringLiteral("plotMeltingTempShiftIncrementField")),
            sheet->floatValue(QStringLiteral("plotMeltingTempDNAConcentrationField")),
            sheet->floatValue(QStringLiteral("plotMeltingTempSaltConcentrationField")));
    };
    // The view is connected, so the result window can select residues in the sequence. The message
    // has no program marker and is shown as it stands.
    command.ended = resultWindowOrFailure(
        QStringLiteral("Melting temperature plot failed"),
        QStringLiteral("The melting temperatures could not be calculated with the EMBOSS command "
                       "dan."),
        true, [](const QMSequenceAnalyzer &analyzer) {
            // The temperatures travel as a table in the analyzer's result; on a failed analysis
            // this maker is not called.
            auto window = std::make_unique<QMMeltingTemperatureWindowController>();
            window->setMeltingTemperatures(analyzer.result().value<QMTable>());
            return window;
        });
    command.helpPages = [](const QMSequenceCommandSheet &) { return QStringList{"dan"}; };
    perform(controller, sender, command);
}

void plotPhysicoChemicalProperties(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequencePlotPhysicoChemicalProperties:"),
                    {QStringLiteral("pepinfo")}, QStringLiteral("SequencePlotPCProperties"),
                    QStringLiteral("plotPCProperties"));
    // The sheet sets the range only.
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *) {
        // The window size of 9 is the one plotHydropathy uses without a sheet, so both plots have
        // the same default.
        setupPepInfo(analyzer, true, 9);
    };
    command.ended = pepInfoPlotEnded(
        QStringLiteral("Physico-Chemical Properties"),
        QStringLiteral("Physico-chemical properties plot failed"),
        QStringLiteral("The sequence's physico-chemical properties could not be plotted with "
                       "the EMBOSS command pepinfo."));
    command.helpPages = pepInfoHelp;
    perform(controller, sender, command);
}

// Differs from the properties plot in reading a window size from its sheet. Run at once, it has no
// sheet and takes 9.
void plotHydropathy(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequencePlotHydropathy:"), {QStringLiteral("pepinfo")},
                    QStringLiteral("SequencePlotHydropathy"), QStringLiteral("plotHydropathy"));
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        const int window =
            sheet ? sheet->integerValue(QStringLiteral("plotHydropathyWindowSizeField")) : 9;
        // Negative input is raised to 0 before the cast, as -5 would otherwise wrap round to
        // 4294967291. A typed 15 passes unchanged, and a field without a number should be expected
        // to arrive as whatever integerValue gives for it.
        setupPepInfo(analyzer, false, quint32(std::max(window, 0)));
    };
    command.ended = pepInfoPlotEnded(
        QStringLiteral("Hydropathy"), QStringLiteral("Hydropathy plot failed"),
        QStringLiteral(
            "The sequence hydropathy could not be plotted with the EMBOSS command pepinfo."));
    command.helpPages = pepInfoHelp;
    perform(controller, sender, command);
}

} // namespace QMSequenceWindowAnalyses
