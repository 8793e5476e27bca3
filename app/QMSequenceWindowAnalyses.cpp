#include "app/QMSequenceWindowAnalyses.h"

#include "analysis/QMConnectedSequenceView.h"
#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "analysis/QMRestrictionSitesWindowController.h"
#include "analysis/QMResultWindowController.h"
#include "analysis/QMTableResultsWindowController.h"
#include "analysis/QMTextResultWindowController.h"
#include "app/QMSequenceRestrictSheet.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "tools/QMQuarrowController.h"

#include <QFileInfo>
#include <QPointer>

namespace QMSequenceWindowAnalyses {

namespace {

// The sequence window's view as the result windows select in it; nothing once it is gone.
class SequenceViewConnection : public QMConnectedSequenceView
{
public:
    explicit SequenceViewConnection(QMSequenceView *view) : m_view(view) {}

    void selectResidues(QMRange range) override
    {
        if (!m_view)
            return;
        m_view->setSelectedRange(range);
        m_view->autoScrollToSelection();
    }
    void unselectAll() override
    {
        if (m_view)
            m_view->unselectAll();
    }

private:
    QPointer<QMSequenceView> m_view;
};

QString programPath(const QString &name)
{
    return QMQuarrowController::sharedInstance().pathToEMBOSSCommand(name);
}

QString failedProgramName(const QMSequenceAnalyzerPtr &analyzer)
{
    return analyzer->error() ? QFileInfo(analyzer->error()->domain).fileName() : QString();
}

void setAnalysedSequence(QMResultWindowController &window, const QMSequenceAnalyzerPtr &analyzer)
{
    window.setAnalysedSequence(analyzer->sequence());
    window.setAnalysedSequenceRange(analyzer->sequenceRange());
    window.setAnalysisRawOutput(analyzer->rawOutput());
}

void tandemRepeatsSearchEnded(QMSequenceWindowController &controller,
                              const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(
            analyzer->error(), QStringLiteral("Repeats search failed"),
            QStringLiteral("The tandem repeats search failed to complete using the EMBOSS "
                           "command %1.")
                .arg(failedProgramName(analyzer)));
        return;
    }
    auto window = QMTableResultsWindowController::withTableType(QMTandemRepeatsTable);
    if (!window)
        return;
    window->setTable(analyzer->result().value<QMTable>());
    setAnalysedSequence(*window, analyzer);
    window->setConnectedSequenceView(
        std::make_shared<SequenceViewConnection>(controller.sequenceView()));
    analyses.presentResultWindow(std::move(window));
}

void invertedRepeatsSearchEnded(QMSequenceWindowController &controller,
                                const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(analyzer->error(), QStringLiteral("Repeats search failed"),
                                   QStringLiteral("The inverted repeats search failed to complete "
                                                  "using the EMBOSS command palindrome or "
                                                  "einverted."));
        return;
    }
    auto window = std::make_unique<QMTextResultWindowController>();
    window->setText(analyzer->result().toString());
    setAnalysedSequence(*window, analyzer);
    window->setAnalysisType(QStringLiteral("Inverted Repeats"));
    analyses.presentResultWindow(std::move(window));
}

void hydropathyPlotEnded(QMSequenceWindowController &controller,
                         const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(
            analyzer->error(), QStringLiteral("Hydropathy plot failed"),
            QStringLiteral(
                "The sequence hydropathy could not be plotted with the EMBOSS command pepinfo."));
        return;
    }
    const QMPlotImage image = analyzer->result().value<QMPlotImage>();
    auto window = std::make_unique<QMImageResultWindowController>();
    window->setImage(image);
    window->setAnalysisType(QStringLiteral("Hydropathy"));
    // EMBOSS draws its PostScript plots landscape; the other formats are upright.
    window->setRotationOffset(image.isPostScript() ? 90 : 0);
    window->setAnalysisRawOutput(analyzer->rawOutput());
    window->setFileTypeForAnalysisRawOutput(
        QMQuarrowController::sharedInstance().embossPlotFileType());
    analyses.presentResultWindow(std::move(window));
}

void meltingTemperatureCalculationEnded(QMSequenceWindowController &controller,
                                        const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(
            analyzer->error(), QStringLiteral("Melting temperature plot failed"),
            QStringLiteral(
                "The melting temperatures could not be calculated with the EMBOSS command dan."));
        return;
    }
    auto window = std::make_unique<QMMeltingTemperatureWindowController>();
    window->setMeltingTemperatures(analyzer->result().value<QMTable>());
    setAnalysedSequence(*window, analyzer);
    window->setConnectedSequenceView(
        std::make_shared<SequenceViewConnection>(controller.sequenceView()));
    analyses.presentResultWindow(std::move(window));
}

void restrictionSiteSearchEnded(QMSequenceWindowController &controller,
                                const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(analyzer->error(),
                                   QStringLiteral("Restriction site search failed"),
                                   QStringLiteral("The restriction site search failed to complete "
                                                  "using the EMBOSS command restrict."));
        return;
    }
    auto window = std::make_unique<QMRestrictionSitesWindowController>();
    window->setRestrictionSites(analyzer->result().value<QMTable>());
    setAnalysedSequence(*window, analyzer);
    window->setConnectedSequenceView(
        std::make_shared<SequenceViewConnection>(controller.sequenceView()));
    analyses.presentResultWindow(std::move(window));
}

using Ended = void (*)(QMSequenceWindowController &, const QMSequenceAnalyzerPtr &);

void runForWindow(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                  bool showStatus, Ended ended)
{
    QPointer<QMSequenceWindowController> guard(&controller);
    QMDocumentWindowAnalyses::forWindowController(controller)
        .runAnalyzer(analyzer, showStatus, [guard, ended](const QMSequenceAnalyzerPtr &done) {
            if (guard)
                ended(*guard, done);
        });
}

bool programsExist(QMSequenceWindowController &controller, const QStringList &programs)
{
    QMDocumentWindowAnalyses &analyses = QMDocumentWindowAnalyses::forWindowController(controller);
    for (const QString &program : programs) {
        if (!analyses.verifyCommandExistence(programPath(program)))
            return false;
    }
    return true;
}

} // namespace

QMSequenceAnalyzerPtr analyzerForWindow(QMSequenceWindowController &controller)
{
    const QMSequencePtr sequence = controller.editedObject().as<QMSequence>();
    if (!sequence)
        return nullptr;
    const QMSequenceView *view = controller.sequenceView();
    const QMRange selection = view ? view->selectedRange() : QMRange{0, 0};
    if (selection.length > 0)
        return QMSequenceAnalyzer::analyzerWithSequence(sequence, selection);
    return QMSequenceAnalyzer::analyzerWithSequence(sequence);
}

void findTandemRepeats(QMSequenceWindowController &controller, bool showStatus)
{
    if (!programsExist(controller, {QStringLiteral("equicktandem"), QStringLiteral("etandem")}))
        return;
    const QMSequenceAnalyzerPtr analyzer = analyzerForWindow(controller);
    if (!analyzer)
        return;
    analyzer->setupEQuickTandemWithMaxRepeatSize(600, 20);
    runForWindow(controller, analyzer, showStatus, tandemRepeatsSearchEnded);
}

void findInvertedRepeats(QMSequenceWindowController &controller, bool showStatus)
{
    if (!programsExist(controller, {QStringLiteral("palindrome"), QStringLiteral("einverted")}))
        return;
    const QMSequenceAnalyzerPtr analyzer = analyzerForWindow(controller);
    if (!analyzer)
        return;
    analyzer->setupPalindromeWithMinLength(10, 100, 100, 0, true);
    runForWindow(controller, analyzer, showStatus, invertedRepeatsSearchEnded);
}

void plotHydropathy(QMSequenceWindowController &controller, bool showStatus)
{
    if (!programsExist(controller, {QStringLiteral("pepinfo")}))
        return;
    const QMSequenceAnalyzerPtr analyzer = analyzerForWindow(controller);
    if (!analyzer)
        return;
    analyzer->setupPepInfoWithPropertiesPlot(
        false, true, 9, QStringLiteral("Eaa_properties.dat"), QStringLiteral("Eaa_hydropathy.dat"),
        QMQuarrowController::sharedInstance().embossPlotFormatName());
    runForWindow(controller, analyzer, showStatus, hydropathyPlotEnded);
}

void plotMeltingTemperature(QMSequenceWindowController &controller, bool showStatus)
{
    if (!programsExist(controller, {QStringLiteral("dan")}))
        return;
    const QMSequenceAnalyzerPtr analyzer = analyzerForWindow(controller);
    if (!analyzer)
        return;
    analyzer->setupDanWithWindowSize(20, 5, 50, 50);
    runForWindow(controller, analyzer, showStatus, meltingTemperatureCalculationEnded);
}

void findRestrictionSites(QMSequenceWindowController &controller, QObject *sender, bool showStatus)
{
    if (!programsExist(controller, {QStringLiteral("restrict")}))
        return;
    const QMSequenceAnalyzerPtr analyzer = analyzerForWindow(controller);
    if (!analyzer)
        return;
    if (platform::ActionDispatcher::tag(sender) == 1) {
        analyzer->setupRestrictWithMinSiteLength(4, {QStringLiteral("all")}, 1, 2000000000, true,
                                                 true, true, false);
        runForWindow(controller, analyzer, showStatus, restrictionSiteSearchEnded);
        return;
    }
    QMSequenceRestrictSheet *sheet = QMSequenceRestrictSheet::forWindowController(controller);
    if (!sheet)
        return;
    const QMSequencePtr sequence = analyzer->sequence();
    const QMRange presetRange = analyzer->sequenceRange() == QMNotFoundRange
                                    ? QMRange{0, sequence->length()}
                                    : analyzer->sequenceRange();
    QPointer<QMSequenceWindowController> guard(&controller);
    sheet->beginSheet(presetRange, [guard, sequence, showStatus](
                                       const QMSequenceRestrictSheet::Parameters &parameters) {
        if (!guard)
            return;
        const QMSequenceAnalyzerPtr chosen =
            QMSequenceAnalyzer::analyzerWithSequence(sequence, parameters.range);
        chosen->setupRestrictWithMinSiteLength(
            parameters.minSiteLength, parameters.enzymeNames, parameters.minCutsPerRE,
            parameters.maxCutsPerRE, parameters.allowBlunt, parameters.allowSticky,
            parameters.allowAmbiguity, parameters.onlyCommercial);
        runForWindow(*guard, chosen, showStatus, restrictionSiteSearchEnded);
    });
}

void registerCommands()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QMResultWindowController::registerInterfaceClasses();
    QMSequenceWindowController::addWindowAction(
        QStringLiteral("sequenceFindTandemRepeats:"),
        [](QMSequenceWindowController &controller, QObject *) { findTandemRepeats(controller); });
    QMSequenceWindowController::addWindowAction(
        QStringLiteral("sequenceFindInvertedRepeats:"),
        [](QMSequenceWindowController &controller, QObject *) { findInvertedRepeats(controller); });
    QMSequenceWindowController::addWindowAction(
        QStringLiteral("sequencePlotHydropathy:"),
        [](QMSequenceWindowController &controller, QObject *) { plotHydropathy(controller); });
    QMSequenceWindowController::addWindowAction(
        QStringLiteral("sequencePlotMeltingTemperature:"),
        [](QMSequenceWindowController &controller, QObject *) {
            plotMeltingTemperature(controller);
        });
    QMSequenceWindowController::addWindowAction(
        QStringLiteral("sequenceFindRestrictionSites:"),
        [](QMSequenceWindowController &controller, QObject *sender) {
            findRestrictionSites(controller, sender);
        });
}

} // namespace QMSequenceWindowAnalyses
