/*
 * Runs the alignment window's multiple, local and global alignments, consensus and dot plots
 * through external programs. A command first checks the sequences and programs; a sender with tag
 * 1 then starts at once with preset values, while other senders get a parameter sheet whose end
 * action reads the fields. Both ways set up an analyzer and pass it to run, which calls the
 * matching "Ended" method with the finished analyzer. That method reports a failure, or shows the
 * result in new windows or in place of the current alignment. The sheets are loaded on first use
 * and keep their widgets in per-sheet structures.
 */
#include "app/QMAlignmentWindowAnalyses.h"

#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMPlotImage.h"
#include "app/QMAppController.h"
#include "app/QMDocument.h"
#include "app/QMParameterSheet.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMAlignmentWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "tools/QMQuarrowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include <algorithm>

namespace {

// Key in the analyzer's extra info: written when a multiple alignment is set up and read back in
// multiAlignEnded, so both sides have to use the same name.
const QString OpenInNewWindowKey = QStringLiteral("OpenInNewWindow");
const QString ProteinDefaultMatrix = QStringLiteral("EBLOSUM62");
const QString NucleotideDefaultMatrix = QStringLiteral("EDNAFULL");

// The multiple-alignment algorithms by their pop-up tags.
enum Algorithm : int
{
    AlgorithmClustalW = 0,
    AlgorithmKalign = 1,
    AlgorithmMUSCLE = 2,
    AlgorithmTCoffee = 3,
};
// Tags the interface file gives to the fast pairwise method and the percentage score. Another tag,
// or none, counts as the slow method or the other score type.
constexpr int FastPairwiseTag = 1;
constexpr int PercentageScoreTag = 1;

int tagOf(const QObject *object)
{
    return platform::ActionDispatcher::tag(object);
}

// The tag of the checked cell of a group of radio buttons; -1 for none.
int selectedCellTag(const QGroupBox *matrix)
{
    // No checked button becomes -1, which callers rely on: it equals none of the tags compared
    // here and lies outside the method lists.
    return QMParameterSheet::selectedCellTag(matrix).value_or(-1);
}

// Fields read like numbers typed by hand: their leading number, integers truncated.
float floatValue(const QLineEdit *field)
{
    return float(QMParameterSheet::numericValue(field->text()));
}

quint32 unsignedValue(const QLineEdit *field)
{
    // Negative input is raised to 0 before the conversion, because a negative double has no valid
    // unsigned value. So "-3" gives 0 and "2.9" gives 2.
    return quint32(std::max(0.0, QMParameterSheet::numericValue(field->text())));
}

void setValue(QLineEdit *field, double value)
{
    field->setText(QString::number(value));
}

void fillPopUp(QComboBox *popUp, const QStringList &titles, const QString &selected)
{
    popUp->clear();
    popUp->addItems(titles);
    // indexOf gives -1 for a title that is not in the list; the maximum turns that into 0, so the
    // first entry is chosen instead of leaving the pop-up without a selection.
    popUp->setCurrentIndex(int(std::max<qsizetype>(0, titles.indexOf(selected))));
}

// The matrix code emma takes: the first character of the selected item's title.
QChar matrixCode(const QComboBox *popUp)
{
    const QString title = popUp->currentText();
    // An empty pop-up gives a null character, since front() must not be called on an empty string.
    return title.isEmpty() ? QChar() : title.front();
}

QString programPath(const QString &name)
{
    return QMQuarrowController::sharedInstance().pathToEMBOSSCommand(name);
}

} // namespace

// The window controller becomes the QObject parent, so it deletes this object with itself and the
// reference stays valid for as long as this object is in use. forWindowController depends on that
// parenthood to find the object again.
QMAlignmentWindowAnalyses::QMAlignmentWindowAnalyses(QMAlignmentWindowController &controller)
    : QObject(&controller), m_controller(controller)
{
    using Handler = void (QMAlignmentWindowAnalyses::*)(QObject *);
    const std::pair<const char *, Handler> actions[] = {
        {"changeMultipleAlignmentAlgorithm:",
         &QMAlignmentWindowAnalyses::changeMultipleAlignmentAlgorithm},
        {"changeClustalWPairwiseAlgorithm:",
         &QMAlignmentWindowAnalyses::changeClustalWPairwiseAlgorithm},
        {"endMultiAlignSheet:", &QMAlignmentWindowAnalyses::endMultiAlignSheet},
        {"endLocalAlignSheet:", &QMAlignmentWindowAnalyses::endLocalAlignSheet},
        {"endGlobalAlignSheet:", &QMAlignmentWindowAnalyses::endGlobalAlignSheet},
        {"endConsensusSheet:", &QMAlignmentWindowAnalyses::endConsensusSheet},
        {"endDotPlotSheet:", &QMAlignmentWindowAnalyses::endDotPlotSheet},
        {"showHelp:", &QMAlignmentWindowAnalyses::showHelp},
    };
    // The handler is captured by value, as the table is a local that is gone when the action
    // fires. The names have to match the actions wired up in the interface files, including the
    // trailing colon.
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
}

void QMAlignmentWindowAnalyses::registerCommands()
{
    // The commands are added to the window controller class as a whole, not to one window, so a
    // second call must not add them again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QMResultWindowController::registerInterfaceClasses();
    using Command = void (QMAlignmentWindowAnalyses::*)(QObject *);
    const std::pair<const char *, Command> commands[] = {
        {"alignmentAlignMulti:", &QMAlignmentWindowAnalyses::alignmentAlignMulti},
        {"alignmentAlignLocal:", &QMAlignmentWindowAnalyses::alignmentAlignLocal},
        {"alignmentAlignGlobal:", &QMAlignmentWindowAnalyses::alignmentAlignGlobal},
        {"alignmentConsensus:", &QMAlignmentWindowAnalyses::alignmentConsensus},
        {"alignmentDotPlot:", &QMAlignmentWindowAnalyses::alignmentDotPlot},
    };
    // The member function pointer is copied into the action, and the object it runs on is looked
    // up at each call from the controller that received the command. That way one registration
    // serves all alignment windows, and each works with its own sheets.
    for (const auto &[name, command] : commands) {
        QMAlignmentWindowController::addWindowAction(
            QString::fromLatin1(name),
            [command](QMAlignmentWindowController &controller, QObject *sender) {
                (forWindowController(controller).*command)(sender);
            });
    }
}

QMAlignmentWindowAnalyses &
QMAlignmentWindowAnalyses::forWindowController(QMAlignmentWindowController &controller)
{
    // Only direct children are searched, which is where the constructor puts the object. The first
    // request for a window creates it and later ones find it, so the loaded sheets and their last
    // entries are shared by all commands of that window.
    if (auto *analyses = controller.findChild<QMAlignmentWindowAnalyses *>(
            QString(), Qt::FindDirectChildrenOnly))
        return *analyses;
    return *new QMAlignmentWindowAnalyses(controller);
}

// Context

QWidget *QMAlignmentWindowAnalyses::window() const
{
    // Null while the interface is not loaded; the question is asked first so that looking for a
    // parent window does not go through window() too early.
    return m_controller.isWindowLoaded() ? m_controller.window() : nullptr;
}

QMSequenceArrayPtr QMAlignmentWindowAnalyses::members() const
{
    return m_controller.sequences();
}

bool QMAlignmentWindowAnalyses::isProtein() const
{
    // A missing array or an undetermined type counts as not protein, so the matrix names and
    // presets fall back to the nucleotide ones. The commands check the type with verifySequences
    // before they depend on this.
    const QMSequenceArrayPtr array = members();
    const std::optional<QMMoleculeType> type = array ? array->moleculeType() : std::nullopt;
    return type && type->isProtein();
}

QString QMAlignmentWindowAnalyses::defaultMatrixName() const
{
    return isProtein() ? ProteinDefaultMatrix : NucleotideDefaultMatrix;
}

QStringList QMAlignmentWindowAnalyses::scoringMatrixNames() const
{
    const QMQuarrowController &tools = QMQuarrowController::sharedInstance();
    const QStringList names = isProtein() ? tools.EMBOSSProteinScoringMatrixNames()
                                          : tools.EMBOSSNucleotideScoringMatrixNames();
    // If the tools list no matrices, the default name alone is offered, so the pop-ups are never
    // empty and a run still gets a matrix name.
    return names.isEmpty() ? QStringList{defaultMatrixName()} : names;
}

QList<QMSequencePtr> QMAlignmentWindowAnalyses::selectedRowMembers() const
{
    const QMSequenceArrayPtr array = members();
    const QMAlignmentView *view = m_controller.alignmentView();
    QList<QMSequencePtr> selected;
    if (!array || !view)
        return selected;
    // The view's row indexes are checked against the array's count, so a selected row without a
    // member is left out. The result can therefore be shorter than the selection, and it is empty
    // without an array or a view.
    for (quint32 row : view->nameDisplaySelectedSequences().indexes()) {
        if (row < array->count())
            selected.append(array->objectAtIndex(row));
    }
    return selected;
}

// Checks

bool QMAlignmentWindowAnalyses::verifySequences()
{
    // An alignment whose members all have length 0 counts as empty too, although it has rows.
    const QMSequenceArrayPtr array = members();
    if (!array || array->isEmpty() || array->longestLength() == 0) {
        showEmptySequencesError();
        return false;
    }
    // The type decides the matrices and gap penalties, so an unknown one stops the command here
    // with an alert rather than letting it run with the nucleotide values.
    const std::optional<QMMoleculeType> type = array->moleculeType();
    if (!type || type->isUnknown()) {
        showUnknownTypeError();
        return false;
    }
    return true;
}

void QMAlignmentWindowAnalyses::showEmptySequencesError()
{
    QMDocumentWindowAnalyses::forWindowController(m_controller)
        .showAlertSheet(QStringLiteral("The sequences are empty"),
                        QStringLiteral("The operation could not be performed because the current "
                                       "window contains an empty alignment."));
}

void QMAlignmentWindowAnalyses::showUnknownTypeError()
{
    QMDocumentWindowAnalyses::forWindowController(m_controller)
        .showAlertSheet(
            QStringLiteral("Molecule type unknown"),
            QStringLiteral("The operation could not be performed because %1 doesn't know the "
                           "molecule type of the sequences. Please select one from the popup menu "
                           "in the top left of the window.")
                .arg(QMAppController::appName()));
}

QString QMAlignmentWindowAnalyses::verifyPrograms(const QStringList &programs)
{
    QMDocumentWindowAnalyses &analyses =
        QMDocumentWindowAnalyses::forWindowController(m_controller);
    // Stops at the first program that is found, so one of the alternatives is enough. A null
    // string means that none was; callers test with isNull.
    for (const QString &program : programs) {
        if (analyses.verifyCommandExistence(programPath(program)))
            return program;
    }
    return {};
}

bool QMAlignmentWindowAnalyses::verifyCommand(const QStringList &programs)
{
    // The sequences are checked first, and the programs are not looked up when that fails, so the
    // user is told about one problem at a time.
    return verifySequences() && !verifyPrograms(programs).isNull();
}

QStringList QMAlignmentWindowAnalyses::sequenceNamesThatAreNotUnique(const QMSequenceArray &array)
{
    QStringList names;
    for (const QMSequencePtr &member : array)
        names.append(member->name());
    // Sorting puts equal names next to each other, so comparing neighbours finds the repeats. The
    // test against the last name added keeps a name that occurs three times from being listed
    // twice: B, A, A, A sorts to A, A, A, B and gives just A.
    std::sort(names.begin(), names.end());
    QStringList repeated;
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (names.at(i) == names.at(i - 1) &&
            (repeated.isEmpty() || repeated.last() != names.at(i)))
            repeated.append(names.at(i));
    }
    return repeated;
}

// Sheets

bool QMAlignmentWindowAnalyses::loadSheet(Sheet sheet, QPointer<QDialog> &panel)
{
    // A sheet is loaded once; later calls return at once, which keeps the entries the user made
    // unless a preset overwrites them.
    if (panel)
        return true;
    static const QHash<Sheet, QString> names{
        {Sheet::MultiAlign, QStringLiteral("AlignmentAlignMulti")},
        {Sheet::LocalAlign, QStringLiteral("AlignmentAlignLocal")},
        {Sheet::GlobalAlign, QStringLiteral("AlignmentAlignGlobal")},
        {Sheet::Consensus, QStringLiteral("AlignmentConsensus")},
        {Sheet::Polydot, QStringLiteral("AlignmentPolydot")},
    };
    // connectOutlets serves all five sheets and picks its case by this member, so it has to be set
    // before the panel is loaded. When the panel is given its parent afterwards, its window flags
    // are passed along, as setParent without them would turn the dialog into an embedded child
    // widget.
    m_loading = sheet;
    if (!QMParameterSheet::loadPanel(names.value(sheet), this, panel))
        return false;
    // Kept for the window's life.
    panel->setParent(window(), panel->windowFlags() | Qt::Sheet);
    return true;
}

void QMAlignmentWindowAnalyses::connectOutlets(platform::OutletBinder &outlets)
{
    // Binds only the outlets of the sheet being loaded. Each panel goes through a local plain
    // pointer into its QPointer member, which the other methods test to find out whether the sheet
    // exists.
    switch (m_loading) {
    case Sheet::MultiAlign: {
        QDialog *panel = nullptr;
        outlets.bind(panel, QStringLiteral("multiAlignPanel"));
        m_multi.panel = panel;
        outlets.bind(m_multi.parametersBox, QStringLiteral("multiAlignParametersBox"));
        outlets.bind(m_multi.clustalWParametersView,
                     QStringLiteral("multiAlignClustalWParametersView"));
        outlets.bind(m_multi.kalignParametersView,
                     QStringLiteral("multiAlignKalignParametersView"));
        outlets.bind(m_multi.muscleParametersView,
                     QStringLiteral("multiAlignMUSCLEParametersView"));
        outlets.bind(m_multi.tcoffeeParametersView,
                     QStringLiteral("multiAlignTCOFFEEParametersView"));
        outlets.bind(m_multi.algorithm, QStringLiteral("multiAlignAlgorithm"));
        outlets.bind(m_multi.openInNewWindow, QStringLiteral("multiAlignOpenInNewWindow"));
        outlets.bind(m_multi.clustalPairwiseAlgorithm, QStringLiteral("clustalPairwiseAlgorithm"));
        outlets.bind(m_multi.pwsDNAMatrix, QStringLiteral("clustalPWSDNASubstitutionMatrix"));
        outlets.bind(m_multi.pwsProteinMatrix,
                     QStringLiteral("clustalPWSProteinSubstitutionMatrix"));
        outlets.bind(m_multi.pwsGapOpening, QStringLiteral("clustalPWSGapOpeningPenalty"));
        outlets.bind(m_multi.pwsGapExtension, QStringLiteral("clustalPWSGapExtensionPenalty"));
        outlets.bind(m_multi.pwfWordSize, QStringLiteral("clustalPWFWordSize"));
        outlets.bind(m_multi.pwfTopDiagonals, QStringLiteral("clustalPWFTopDiagonals"));
        outlets.bind(m_multi.pwfWindow, QStringLiteral("clustalPWFWindow"));
        outlets.bind(m_multi.pwfGapPenalty, QStringLiteral("clustalPWFGapPenalty"));
        outlets.bind(m_multi.pwfScoreType, QStringLiteral("clustalPWFScoreType"));
        outlets.bind(m_multi.muDNAMatrix, QStringLiteral("clustalMUDNASubstitutionMatrix"));
        outlets.bind(m_multi.muProteinMatrix, QStringLiteral("clustalMUProteinSubstitutionMatrix"));
        outlets.bind(m_multi.muGapOpening, QStringLiteral("clustalMUGapOpeningPenalty"));
        outlets.bind(m_multi.muGapExtension, QStringLiteral("clustalMUGapExtensionPenalty"));
        outlets.bind(m_multi.muGapSeparationDistance,
                     QStringLiteral("clustalMUGapSeparationDistance"));
        outlets.bind(m_multi.muDelayDivergent, QStringLiteral("clustalMUDelayDivergent"));
        outlets.bind(m_multi.muEndGapSeparationPenalty,
                     QStringLiteral("clustalMUEndGapSeparationPenalty"));
        outlets.bind(m_multi.muResidueSpecificGaps, QStringLiteral("clustalMUResidueSpecificGaps"));
        outlets.bind(m_multi.muHydrophilicPenalties,
                     QStringLiteral("clustalMUHydrophilicPenalties"));
        outlets.bind(m_multi.kalignSubstitutionBonus, QStringLiteral("kalignSubstitutionBonus"));
        outlets.bind(m_multi.kalignGapOpening, QStringLiteral("kalignGapOpeningPenalty"));
        outlets.bind(m_multi.kalignGapExtension, QStringLiteral("kalignGapExtensionPenalty"));
        outlets.bind(m_multi.kalignEndGapExtension, QStringLiteral("kalignEndGapExtensionPenalty"));
        outlets.bind(m_multi.muscleMaxIterations, QStringLiteral("muscleMaxIterations"));
        outlets.bind(m_multi.muscleFindDiagonals, QStringLiteral("muscleFindDiagonals"));
        break;
    }
    // The method names are listed in the order of the radio buttons' tags, since endPairwiseSheet
    // uses the tag as an index into the list built from them.
    case Sheet::LocalAlign:
        bindPairwise(
            outlets, m_local, QStringLiteral("localAlign"),
            {QStringLiteral("Water"), QStringLiteral("Matcher"), QStringLiteral("SuperMatcher")},
            QStringLiteral("GapeExtendPenalty"));
        break;
    case Sheet::GlobalAlign:
        bindPairwise(outlets, m_global, QStringLiteral("globalAlign"),
                     {QStringLiteral("Needle"), QStringLiteral("Stretcher")},
                     QStringLiteral("GapExtendPenalty"));
        break;
    case Sheet::Consensus: {
        QDialog *panel = nullptr;
        outlets.bind(panel, QStringLiteral("consensusPanel"));
        m_consensus.panel = panel;
        outlets.bind(m_consensus.scoringMatrix, QStringLiteral("consensusScoringMatrix"));
        break;
    }
    case Sheet::Polydot: {
        QDialog *panel = nullptr;
        outlets.bind(panel, QStringLiteral("polydotPanel"));
        m_polydot.panel = panel;
        outlets.bind(m_polydot.wordSize, QStringLiteral("polydotWordSize"));
        outlets.bind(m_polydot.drawBoxes, QStringLiteral("polydotDrawBoxes"));
        outlets.bind(m_polydot.includedSequences, QStringLiteral("polydotIncludedSequences"));
        break;
    }
    }
}

void QMAlignmentWindowAnalyses::bindPairwise(platform::OutletBinder &outlets, PairwiseSheet &sheet,
                                             const QString &prefix, const QStringList &methods,
                                             const QString &gapExtendName)
{
    // The two pairwise sheets have the same structure, and their outlet names are put together
    // from a prefix, a method and a field: "localAlign", "Water" and "GapOpenPenalty" give
    // "localAlignWaterGapOpenPenalty".
    QDialog *panel = nullptr;
    outlets.bind(panel, prefix + QStringLiteral("Panel"));
    sheet.panel = panel;
    outlets.bind(sheet.method, prefix + QStringLiteral("Method"));
    outlets.bind(sheet.sequenceA, prefix + QStringLiteral("SequenceA"));
    outlets.bind(sheet.sequenceB, prefix + QStringLiteral("SequenceB"));
    // Emptied first, so that binding again would replace the methods rather than add a second set
    // and break the match between tag and index.
    sheet.methods.clear();
    for (const QString &method : methods) {
        PairwiseSheet::Method fields;
        // Only the last method of the local sheet spells its extension field "Gape".
        const QString extend =
            method == methods.last() ? gapExtendName : QStringLiteral("GapExtendPenalty");
        outlets.bind(fields.gapOpen, prefix + method + QStringLiteral("GapOpenPenalty"));
        outlets.bind(fields.gapExtend, prefix + method + extend);
        outlets.bind(fields.matrix, prefix + method + QStringLiteral("ScoringMatrix"));
        sheet.methods.append(fields);
    }
}

void QMAlignmentWindowAnalyses::beginSheet(QDialog *panel)
{
    QMParameterSheet::presentPanel(panel, window());
}

bool QMAlignmentWindowAnalyses::endSheet(QDialog *panel, QObject *sender)
{
    // The sheet is hidden whether it was accepted or cancelled. Only a sender with tag 1 accepts;
    // callers drop everything else on a false result.
    if (panel)
        panel->hide();
    return tagOf(sender) == 1;
}

void QMAlignmentWindowAnalyses::showHelp(QObject *sender)
{
    // The sheet is recognised by the window the help button sits in. A sender that is not a widget
    // gives null, and the null test in each branch keeps that from matching a panel that has not
    // been loaded yet, whose pointer is null too.
    QWidget *sheet =
        qobject_cast<QWidget *>(sender) ? qobject_cast<QWidget *>(sender)->window() : nullptr;
    QString program;
    if (sheet && sheet == m_multi.panel) {
        program = QStringLiteral("emma");
    } else if (sheet && sheet == m_local.panel) {
        const QStringList programs{QStringLiteral("water"), QStringLiteral("matcher"),
                                   QStringLiteral("supermatcher")};
        // The buttons' tags index this list, so the help follows the chosen method. With no button
        // checked the index is -1, value() returns an empty string, and no help is opened.
        program = programs.value(selectedCellTag(m_local.method));
    } else if (sheet && sheet == m_global.panel) {
        const QStringList programs{QStringLiteral("needle"), QStringLiteral("stretcher")};
        program = programs.value(selectedCellTag(m_global.method));
    } else if (sheet && sheet == m_consensus.panel) {
        program = QStringLiteral("cons");
    } else if (sheet && sheet == m_polydot.panel) {
        program = QStringLiteral("polydot");
    } else {
        QApplication::beep();
        return;
    }
    if (!program.isEmpty())
        QMParameterSheet::showHelpPages({program});
}

// Running

void QMAlignmentWindowAnalyses::run(const QMSequenceAnalyzerPtr &analyzer, bool showStatus,
                                    Ended ended)
{
    // The window may be closed, and this object deleted with it, before the analyzer is done. The
    // guarded pointer is then null and the result is dropped instead of being delivered to a
    // deleted object.
    QPointer<QMAlignmentWindowAnalyses> guard(this);
    QMDocumentWindowAnalyses::forWindowController(m_controller)
        .runAnalyzer(analyzer, showStatus, [guard, ended](const QMSequenceAnalyzerPtr &done) {
            if (guard)
                ((*guard).*ended)(done);
        });
}

void QMAlignmentWindowAnalyses::failed(const QMSequenceAnalyzerPtr &analyzer, const QString &title,
                                       const QString &message)
{
    QMDocumentWindowAnalyses::forWindowController(m_controller)
        .showAnalysisError(analyzer->error(), title, message);
}

QMSequenceArrayPtr QMAlignmentWindowAnalyses::resultSequences(const QMSequenceAnalyzerPtr &analyzer,
                                                              const QString &title,
                                                              const QString &message)
{
    // An unsuccessful run and a result that holds no sequence array both end up as null here, so
    // one test covers them.
    const QMSequenceArrayPtr result =
        analyzer->wasSuccessful() ? analyzer->result().value<QMSequenceArrayPtr>() : nullptr;
    // A run whose output gave no sequences failed too, whatever its exit status.
    if (!result || result->isEmpty()) {
        // The message must contain %1, which is replaced by the name of the failed program. The
        // error is shown here, so callers only have to return when they get null.
        failed(analyzer, title, message.arg(analyzer->failedProgramName()));
        return nullptr;
    }
    // The results take the molecule type of the alignment they came from, if that is known, rather
    // than depending on what was determined from the program's output.
    if (const QMSequenceArrayPtr shown = members())
        if (const std::optional<QMMoleculeType> type = shown->moleculeType())
            result->setMoleculeType(*type);
    return result;
}

void QMAlignmentWindowAnalyses::analysisGaveSequences(const QMSequenceArrayPtr &array,
                                                      bool openInNewWindows, bool separately)
{
    // Three outcomes follow: a window for each sequence, one new window for the whole array, or
    // replacement of the shown alignment. The flag for separate windows matters only together with
    // the one for new windows.
    if (!array) {
        QApplication::beep();
        return;
    }
    QMAppController *app = QMAppController::sharedAppController();
    if (openInNewWindows && separately) {
        for (const QMSequencePtr &sequence : *array)
            if (app)
                app->openUntitledSequenceDocumentWithObject(platform::AnyObject(sequence), true,
                                                            false, nullptr);
        return;
    }
    if (openInNewWindows) {
        const std::shared_ptr<QMDocument> document =
            app ? app->openUntitledSequenceDocumentWithObject(platform::AnyObject(array), true,
                                                              false, nullptr)
                : nullptr;
        auto *window =
            document ? qobject_cast<QMAlignmentWindowController *>(document->mainWindowController())
                     : nullptr;
        // A pair is shown in a plainer style, with the consensus row and without grid lines and
        // background colours. This needs an alignment window with its view in place; otherwise the
        // document keeps its usual look.
        if (array->count() == 2 && window && window->alignmentView()) {
            QMAlignmentView *view = window->alignmentView();
            view->setDrawConsensus(true);
            view->setDrawHorizontalGridLines(false);
            view->setDrawVerticalGridLines(false);
            view->setDrawBackgroundColors(false);
        }
        return;
    }
    // One undo group, so that "Align" names the replacement and nothing older.
    platform::UndoManager *undo = m_controller.undoManager();
    // The undo manager may be missing, so it is tested here and again below. No path between the
    // two tests returns early, which keeps the opening and closing of the group balanced.
    if (undo)
        undo->beginUndoGrouping();
    // If the window handles the document's edited object, the object itself is exchanged.
    // Otherwise the shown array stays the same object and takes over the result's contents, so
    // other holders of that array see the change as well.
    if (m_controller.shouldHandleDocumentEditedObject()) {
        m_controller.setEditedObject(platform::AnyObject(array));
    } else if (const QMSequenceArrayPtr shown = members()) {
        shown->takeIvarsFrom(*array);
    }
    if (undo) {
        // The name is set while the group is still open, so that it belongs to this group.
        undo->setActionName(QStringLiteral("Align"));
        undo->endUndoGrouping();
    }
}

// Multiple alignment

void QMAlignmentWindowAnalyses::alignmentAlignMulti(QObject *sender)
{
    if (!verifyCommand({QStringLiteral("emma"), QStringLiteral("kalign"), QStringLiteral("muscle"),
                        QStringLiteral("t_coffee")}))
        return;
    // Checked for all the algorithms, before it is known which one will run. verifyCommand has
    // already made sure that members() is not null.
    const QStringList repeated = sequenceNamesThatAreNotUnique(*members());
    if (!repeated.isEmpty()) {
        QMDocumentWindowAnalyses::forWindowController(m_controller)
            .showAlertSheet(
                QStringLiteral("Sequence names are not unique"),
                QStringLiteral("Sequences cannot be aligned with ClustalW if they have the same "
                               "name. The following names occur more than once in the alignment: "
                               "%1.")
                    .arg(repeated.join(QStringLiteral(", "))));
        return;
    }
    // The quick command uses Kalign with fixed penalties and puts the result in place of the
    // current alignment. The flag is stored in the extra info because multiAlignEnded receives
    // nothing but the analyzer.
    if (tagOf(sender) == 1) {
        const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequences(members());
        analyzer->setExtraInfo(QVariantMap{{OpenInNewWindowKey, false}});
        analyzer->setupKalignWithGapOpenPenalty(60.0f, 9.0f, 0.0f, 0.0f);
        run(analyzer, true, &QMAlignmentWindowAnalyses::multiAlignEnded);
        return;
    }
    if (!loadSheet(Sheet::MultiAlign, m_multi.panel))
        return;
    // The presets come first: they select the slow pairwise method, and the two change methods
    // then bring the visible page and the enabled fields into line with the selections. They
    // ignore their sender, so null will do.
    presetMultiAlignSheet();
    changeMultipleAlignmentAlgorithm(nullptr);
    changeClustalWPairwiseAlgorithm(nullptr);
    beginSheet(m_multi.panel);
}

void QMAlignmentWindowAnalyses::presetMultiAlignSheet()
{
    // Runs each time the sheet is opened, so the ClustalW fields start from their defaults again
    // and fit the present molecule type. The algorithm and the Kalign and MUSCLE fields are not
    // touched and keep their last values.
    const bool p = isProtein();
    m_multi.pwsDNAMatrix->setVisible(!p);
    m_multi.muDNAMatrix->setVisible(!p);
    m_multi.pwsProteinMatrix->setVisible(p);
    m_multi.muProteinMatrix->setVisible(p);
    // The form's labels follow their pop-ups.
    for (QComboBox *popUp : {m_multi.pwsDNAMatrix, m_multi.muDNAMatrix, m_multi.pwsProteinMatrix,
                             m_multi.muProteinMatrix}) {
        // isVisibleTo tells whether the pop-up would show once the panel does. isVisible would be
        // false for all four while the panel is still hidden, and every label would disappear. A
        // label is found by its pop-up's object name with "Label" added.
        if (auto *label =
                m_multi.panel->findChild<QWidget *>(popUp->objectName() + QStringLiteral("Label")))
            label->setVisible(popUp->isVisibleTo(m_multi.panel));
    }
    QMParameterSheet::selectCellWithTag(m_multi.clustalPairwiseAlgorithm, 0);
    m_multi.pwsDNAMatrix->setCurrentIndex(0);
    m_multi.pwsProteinMatrix->setCurrentIndex(0);
    setValue(m_multi.pwsGapOpening, 10.0);
    setValue(m_multi.pwsGapExtension, 0.1);
    // The fast method's values depend on the molecule type: word size 1, 5 diagonals, window 5 and
    // gap penalty 3 for proteins, against 2, 4, 4 and 5 for nucleotides.
    setValue(m_multi.pwfWordSize, p ? 1 : 2);
    setValue(m_multi.pwfTopDiagonals, p ? 5 : 4);
    setValue(m_multi.pwfWindow, p ? 5 : 4);
    setValue(m_multi.pwfGapPenalty, p ? 3 : 5);
    m_multi.pwfScoreType->setCurrentIndex(0);
    setValue(m_multi.muGapOpening, 10.0);
    setValue(m_multi.muGapExtension, 5.0);
    setValue(m_multi.muGapSeparationDistance, 8);
    setValue(m_multi.muDelayDivergent, 30);
    m_multi.muEndGapSeparationPenalty->setChecked(false);
    m_multi.muResidueSpecificGaps->setChecked(true);
    m_multi.muHydrophilicPenalties->setChecked(true);
}

void QMAlignmentWindowAnalyses::changeMultipleAlignmentAlgorithm(QObject *)
{
    if (!m_multi.panel)
        return;
    // A tag that is none of the other three leads to the ClustalW page, just as the default case
    // of endMultiAlignSheet runs emma, so the page shown and the program started agree.
    const int algorithm = QMParameterSheet::selectedItemTag(m_multi.algorithm);
    QWidget *view = algorithm == AlgorithmKalign    ? m_multi.kalignParametersView
                    : algorithm == AlgorithmMUSCLE  ? m_multi.muscleParametersView
                    : algorithm == AlgorithmTCoffee ? m_multi.tcoffeeParametersView
                                                    : m_multi.clustalWParametersView;
    m_multi.parametersBox->setCurrentWidget(view);
    m_multi.clustalPairwiseAlgorithm->setVisible(algorithm == AlgorithmClustalW);
    // The sheet takes the size of the new parameters, not the largest of them.
    for (QWidget *page : {m_multi.clustalWParametersView, m_multi.kalignParametersView,
                          m_multi.muscleParametersView, m_multi.tcoffeeParametersView})
        page->setSizePolicy(QSizePolicy::Preferred,
                            page == view ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Comes after the size policies are set. A stacked widget makes room for its largest page, and
    // only pages with an ignored policy drop out of that, so adjusting earlier would still use the
    // old sizes.
    m_multi.panel->adjustSize();
}

void QMAlignmentWindowAnalyses::changeClustalWPairwiseAlgorithm(QObject *)
{
    if (!m_multi.panel)
        return;
    // The two groups of fields are enabled in turn, so that only those used by setupEmmaFromSheet
    // can be edited. If no button is checked the tag is -1, which counts as slow in both methods.
    const bool fast = selectedCellTag(m_multi.clustalPairwiseAlgorithm) == FastPairwiseTag;
    for (QWidget *control :
         {static_cast<QWidget *>(m_multi.pwfWordSize),
          static_cast<QWidget *>(m_multi.pwfTopDiagonals),
          static_cast<QWidget *>(m_multi.pwfWindow), static_cast<QWidget *>(m_multi.pwfGapPenalty),
          static_cast<QWidget *>(m_multi.pwfScoreType)})
        control->setEnabled(fast);
    for (QWidget *control : {static_cast<QWidget *>(m_multi.pwsDNAMatrix),
                             static_cast<QWidget *>(m_multi.pwsProteinMatrix),
                             static_cast<QWidget *>(m_multi.pwsGapOpening),
                             static_cast<QWidget *>(m_multi.pwsGapExtension)})
        control->setEnabled(!fast);
}

void QMAlignmentWindowAnalyses::endMultiAlignSheet(QObject *sender)
{
    if (!endSheet(m_multi.panel, sender))
        return;
    const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequences(members());
    // The check box is read now and travels with the analyzer, so using the sheet again during the
    // run does not change where this result goes.
    analyzer->setExtraInfo(QVariantMap{{OpenInNewWindowKey, m_multi.openInNewWindow->isChecked()}});
    // Each algorithm reads only its own fields, and T-Coffee has none to read. The default case
    // takes ClustalW, which is run through emma.
    switch (QMParameterSheet::selectedItemTag(m_multi.algorithm)) {
    case AlgorithmKalign:
        analyzer->setupKalignWithGapOpenPenalty(
            floatValue(m_multi.kalignGapOpening), floatValue(m_multi.kalignGapExtension),
            floatValue(m_multi.kalignEndGapExtension), floatValue(m_multi.kalignSubstitutionBonus));
        break;
    case AlgorithmMUSCLE:
        analyzer->setupMUSCLEWithMaxIterations(unsignedValue(m_multi.muscleMaxIterations),
                                               m_multi.muscleFindDiagonals->isChecked());
        break;
    case AlgorithmTCoffee:
        analyzer->setupTCOFFEE();
        break;
    default:
        setupEmmaFromSheet(*analyzer);
        break;
    }
    run(analyzer, true, &QMAlignmentWindowAnalyses::multiAlignEnded);
}

void QMAlignmentWindowAnalyses::setupEmmaFromSheet(QMSequenceAnalyzer &analyzer)
{
    const bool p = isProtein();
    // Protein and nucleotide matrices have separate pop-ups, of which presetMultiAlignSheet shows
    // one kind. The same test has to choose here, or the value would come from a hidden pop-up.
    const QChar matrix = matrixCode(p ? m_multi.muProteinMatrix : m_multi.muDNAMatrix);
    const float gapOpen = floatValue(m_multi.muGapOpening);
    const float gapExtend = floatValue(m_multi.muGapExtension);
    const quint32 distance = unsignedValue(m_multi.muGapSeparationDistance);
    const quint32 divergent = unsignedValue(m_multi.muDelayDivergent);
    const bool endGaps = m_multi.muEndGapSeparationPenalty->isChecked();
    const bool residueGaps = m_multi.muResidueSpecificGaps->isChecked();
    const bool hydrophilic = m_multi.muHydrophilicPenalties->isChecked();
    // The settings read so far belong to the multiple alignment step and go to both variants. Only
    // the trailing arguments differ: word size, diagonals, window, gap penalty and score type for
    // fast, or a matrix and two gap penalties for slow.
    if (selectedCellTag(m_multi.clustalPairwiseAlgorithm) == FastPairwiseTag) {
        analyzer.setupEmmaFastWithMatrix(
            matrix, gapOpen, gapExtend, distance, divergent, endGaps, residueGaps, hydrophilic,
            unsignedValue(m_multi.pwfWordSize), unsignedValue(m_multi.pwfTopDiagonals),
            unsignedValue(m_multi.pwfWindow), unsignedValue(m_multi.pwfGapPenalty),
            QMParameterSheet::selectedItemTag(m_multi.pwfScoreType) == PercentageScoreTag);
        return;
    }
    analyzer.setupEmmaSlowWithMatrix(
        matrix, gapOpen, gapExtend, distance, divergent, endGaps, residueGaps, hydrophilic,
        matrixCode(p ? m_multi.pwsProteinMatrix : m_multi.pwsDNAMatrix),
        floatValue(m_multi.pwsGapOpening), floatValue(m_multi.pwsGapExtension));
}

void QMAlignmentWindowAnalyses::multiAlignEnded(const QMSequenceAnalyzerPtr &analyzer)
{
    const QMSequenceArrayPtr result =
        resultSequences(analyzer, QStringLiteral("Multiple alignment failed"),
                        QStringLiteral("The sequences could not be aligned with the command %1."));
    if (!result)
        return;
    // A missing entry reads as false, which means that the current alignment is replaced.
    const bool newWindow = analyzer->extraInfo().toMap().value(OpenInNewWindowKey).toBool();
    analysisGaveSequences(result, newWindow, false);
}

// Local and global alignment

QMSequenceArrayPtr QMAlignmentWindowAnalyses::quickPair() const
{
    // Chooses the pair for the quick commands. An alignment of two is taken whole, whatever is
    // selected; otherwise the first and last of the selected rows are used, so three selected rows
    // give the outer two. With fewer than two the result is null, and runPairwise beeps.
    const QMSequenceArrayPtr array = members();
    if (array->count() == 2)
        return QMSequenceArray::arrayWithArray(array->sequences());
    const QList<QMSequencePtr> selected = selectedRowMembers();
    if (selected.size() < 2)
        return nullptr;
    return QMSequenceArray::arrayWithArray({selected.first(), selected.last()});
}

void QMAlignmentWindowAnalyses::presetPairwiseSheet(PairwiseSheet &sheet,
                                                    const QList<std::pair<double, double>> &gaps)
{
    const QMSequenceArrayPtr array = members();
    QStringList names;
    for (const QMSequencePtr &member : *array)
        names.append(member->name());
    const QList<quint32> rows =
        m_controller.alignmentView()
            ? m_controller.alignmentView()->nameDisplaySelectedSequences().indexes()
            : QList<quint32>();
    // One selected row is paired with the next one, or with row 0 if it is the last. Of six
    // sequences, row 2 alone gives 2 and 3, row 5 alone gives 5 and 0, and rows 1 and 4 give 1 and
    // 4. Without a selection the pair is 0 and 1.
    const int a = rows.isEmpty() ? 0 : int(rows.first());
    const int b = rows.size() >= 2 ? int(rows.last()) : (a + 1 < names.size() ? a + 1 : 0);
    for (QComboBox *popUp : {sheet.sequenceA, sheet.sequenceB}) {
        popUp->clear();
        popUp->addItems(names);
    }
    sheet.sequenceA->setCurrentIndex(a);
    sheet.sequenceB->setCurrentIndex(b);
    const QStringList matrices = scoringMatrixNames();
    // The gap values are given in the order of the sheet's methods, each as opening and then
    // extension penalty. A method without an entry would get 0 for both, since value() returns a
    // default pair.
    for (qsizetype method = 0; method < sheet.methods.size(); ++method) {
        const PairwiseSheet::Method &fields = sheet.methods.at(method);
        fillPopUp(fields.matrix, matrices, defaultMatrixName());
        setValue(fields.gapOpen, gaps.value(method).first);
        setValue(fields.gapExtend, gaps.value(method).second);
    }
}

QMSequenceArrayPtr QMAlignmentWindowAnalyses::pairOfSheet(const PairwiseSheet &sheet) const
{
    const QMSequenceArrayPtr array = members();
    const int a = sheet.sequenceA->currentIndex();
    const int b = sheet.sequenceB->currentIndex();
    // An empty pop-up has the index -1, and the alignment may hold fewer sequences than when the
    // pop-ups were filled. The negative indexes are ruled out first, so the conversion to unsigned
    // cannot turn one into a huge number.
    if (a < 0 || b < 0 || quint32(std::max(a, b)) >= array->count())
        return nullptr;
    return QMSequenceArray::arrayWithArray({array->objectAtIndex(a), array->objectAtIndex(b)});
}

void QMAlignmentWindowAnalyses::runPairwise(const QMSequenceArrayPtr &pair,
                                            const std::function<void(QMSequenceAnalyzer &)> &setup,
                                            Ended ended)
{
    if (!pair) {
        QApplication::beep();
        return;
    }
    const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequences(pair);
    // The setup function is called right here and is not kept, so the callers' lambdas may capture
    // pointers to the sheet's fields.
    setup(*analyzer);
    run(analyzer, true, ended);
}

const QMAlignmentWindowAnalyses::PairwiseSheet::Method *
QMAlignmentWindowAnalyses::endPairwiseSheet(PairwiseSheet &sheet, QObject *sender, int &method)
{
    if (!endSheet(sheet.panel, sender))
        return nullptr;
    // The tag is the index of the method. Null comes back both for a cancelled sheet and when no
    // button is checked, so a caller has one test for "do nothing" and may use the method number
    // only if it got fields.
    method = selectedCellTag(sheet.method);
    return method >= 0 && method < sheet.methods.size() ? &sheet.methods.at(method) : nullptr;
}

void QMAlignmentWindowAnalyses::pairwiseAlignEnded(const QMSequenceAnalyzerPtr &analyzer,
                                                   const QString &title)
{
    // Pairwise results open in a new window as one alignment, leaving the current one alone. Being
    // a pair, they get the plain style from analysisGaveSequences.
    if (const QMSequenceArrayPtr result = resultSequences(
            analyzer, title,
            QStringLiteral("The sequences could not be aligned with the EMBOSS command %1.")))
        analysisGaveSequences(result, true, false);
}

void QMAlignmentWindowAnalyses::alignmentAlignLocal(QObject *sender)
{
    if (!verifyCommand(
            {QStringLiteral("water"), QStringLiteral("matcher"), QStringLiteral("supermatcher")}))
        return;
    // Matcher takes whole-number penalties, and its opening penalty depends on the molecule type.
    // The value is used for both the quick run and the sheet's preset, so the two start out alike.
    const quint32 matcherGapOpen = isProtein() ? 14 : 16;
    if (tagOf(sender) == 1) {
        runPairwise(
            quickPair(),
            [this, matcherGapOpen](QMSequenceAnalyzer &analyzer) {
                analyzer.setupMatcherWithMatrix(defaultMatrixName(), matcherGapOpen, 4);
            },
            &QMAlignmentWindowAnalyses::localAlignEnded);
        return;
    }
    if (!loadSheet(Sheet::LocalAlign, m_local.panel))
        return;
    // The entries stand for Water, Matcher and SuperMatcher, in the order in which connectOutlets
    // binds them.
    presetPairwiseSheet(m_local, {{10.0, 0.5}, {double(matcherGapOpen), 4}, {10.0, 0.5}});
    beginSheet(m_local.panel);
}

void QMAlignmentWindowAnalyses::endLocalAlignSheet(QObject *sender)
{
    int method = -1;
    const PairwiseSheet::Method *fields = endPairwiseSheet(m_local, sender, method);
    if (!fields)
        return;
    // The matrix name is copied from the pop-up here, while the penalties are read from the fields
    // inside the lambda, at the time the analyzer is set up.
    const QString matrix = fields->matrix->currentText();
    runPairwise(
        pairOfSheet(m_local),
        [fields, method, matrix](QMSequenceAnalyzer &analyzer) {
            // Each program gets its penalties in the type it takes: Matcher reads unsigned
            // numbers, so 0.5 typed there becomes 0, while the other two read floats. The last two
            // SuperMatcher arguments are fixed, as the sheet has no fields for them.
            if (method == 0)
                analyzer.setupWaterWithMatrix(matrix, floatValue(fields->gapOpen),
                                              floatValue(fields->gapExtend));
            else if (method == 1)
                analyzer.setupMatcherWithMatrix(matrix, unsignedValue(fields->gapOpen),
                                                unsignedValue(fields->gapExtend));
            else
                analyzer.setupSuperMatcherWithMatrix(matrix, floatValue(fields->gapOpen),
                                                     floatValue(fields->gapExtend), 16, 6);
        },
        &QMAlignmentWindowAnalyses::localAlignEnded);
}

void QMAlignmentWindowAnalyses::localAlignEnded(const QMSequenceAnalyzerPtr &analyzer)
{
    pairwiseAlignEnded(analyzer, QStringLiteral("Local alignment failed"));
}

void QMAlignmentWindowAnalyses::alignmentAlignGlobal(QObject *sender)
{
    if (!verifyCommand({QStringLiteral("needle"), QStringLiteral("stretcher")}))
        return;
    // The quick run uses Stretcher with 12 and 2 for proteins or 16 and 4 for nucleotides, and the
    // sheet presets its Stretcher fields with the same numbers.
    const bool p = isProtein();
    if (tagOf(sender) == 1) {
        runPairwise(
            quickPair(),
            [this, p](QMSequenceAnalyzer &analyzer) {
                analyzer.setupStretcherWithMatrix(defaultMatrixName(), p ? 12 : 16, p ? 2 : 4);
            },
            &QMAlignmentWindowAnalyses::globalAlignEnded);
        return;
    }
    if (!loadSheet(Sheet::GlobalAlign, m_global.panel))
        return;
    // Needle comes first and Stretcher second, matching the order of the bound methods.
    presetPairwiseSheet(m_global, {{10.0, 0.5}, {p ? 12.0 : 16.0, p ? 2.0 : 4.0}});
    beginSheet(m_global.panel);
}

void QMAlignmentWindowAnalyses::endGlobalAlignSheet(QObject *sender)
{
    int method = -1;
    const PairwiseSheet::Method *fields = endPairwiseSheet(m_global, sender, method);
    if (!fields)
        return;
    const QString matrix = fields->matrix->currentText();
    runPairwise(
        pairOfSheet(m_global),
        [fields, method, matrix](QMSequenceAnalyzer &analyzer) {
            // Only two methods are bound and endPairwiseSheet has checked the range, so anything
            // but 0 is Stretcher, which takes unsigned penalties where Needle takes floats.
            if (method == 0)
                analyzer.setupNeedleWithMatrix(matrix, floatValue(fields->gapOpen),
                                               floatValue(fields->gapExtend));
            else
                analyzer.setupStretcherWithMatrix(matrix, unsignedValue(fields->gapOpen),
                                                  unsignedValue(fields->gapExtend));
        },
        &QMAlignmentWindowAnalyses::globalAlignEnded);
}

void QMAlignmentWindowAnalyses::globalAlignEnded(const QMSequenceAnalyzerPtr &analyzer)
{
    pairwiseAlignEnded(analyzer, QStringLiteral("Global alignment failed"));
}

// Consensus

void QMAlignmentWindowAnalyses::alignmentConsensus(QObject *sender)
{
    if (!verifyCommand({QStringLiteral("cons")}))
        return;
    // The quick run differs from the sheet only in its matrix, which is the default for the
    // molecule type instead of the chosen one. Both use the whole alignment, whatever rows are
    // selected.
    if (tagOf(sender) == 1) {
        const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequences(members());
        analyzer->setupConsWithMatrix(defaultMatrixName(), QStringLiteral("consensus"));
        run(analyzer, true, &QMAlignmentWindowAnalyses::consensusEnded);
        return;
    }
    if (!loadSheet(Sheet::Consensus, m_consensus.panel))
        return;
    // Filled again at each opening, because the molecule type may have changed since; the matrix
    // chosen last time is therefore reset to the default.
    fillPopUp(m_consensus.scoringMatrix, scoringMatrixNames(), defaultMatrixName());
    beginSheet(m_consensus.panel);
}

void QMAlignmentWindowAnalyses::endConsensusSheet(QObject *sender)
{
    if (!endSheet(m_consensus.panel, sender))
        return;
    const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequences(members());
    analyzer->setupConsWithMatrix(m_consensus.scoringMatrix->currentText(),
                                  QStringLiteral("consensus"));
    run(analyzer, true, &QMAlignmentWindowAnalyses::consensusEnded);
}

void QMAlignmentWindowAnalyses::consensusEnded(const QMSequenceAnalyzerPtr &analyzer)
{
    // With both flags set, each sequence of the result opens as a document of its own and not as
    // an alignment.
    if (const QMSequenceArrayPtr result = resultSequences(
            analyzer, QStringLiteral("Consensus generation failed"),
            QStringLiteral(
                "The consensus sequence could not be found with the EMBOSS command %1.")))
        analysisGaveSequences(result, true, true);
}

// Dot plot

void QMAlignmentWindowAnalyses::alignmentDotPlot(QObject *sender)
{
    if (!verifyCommand({QStringLiteral("polydot")}))
        return;
    if (tagOf(sender) == 1) {
        // The quick plot covers the selected rows, even if it is a single one, and the whole
        // alignment when nothing is selected.
        const QList<QMSequencePtr> selected = selectedRowMembers();
        const QMSequenceArrayPtr plotted =
            selected.isEmpty() ? members() : QMSequenceArray::arrayWithArray(selected);
        const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequences(plotted);
        analyzer->setupPolyDotWithWordSize(
            6, QMQuarrowController::sharedInstance().embossPlotFormatName(), true, 10);
        run(analyzer, false, &QMAlignmentWindowAnalyses::dotPlotEnded);
        return;
    }
    if (!loadSheet(Sheet::Polydot, m_polydot.panel))
        return;
    // Has to be read before the list is cleared and the content replaced below, because the
    // earlier choice exists only in those two. On the first opening the content is still empty,
    // and so is the result.
    const QList<QMSequencePtr> before = polydotSelectedSequences();
    const QList<QMSequencePtr> rows = selectedRowMembers();
    // The sequences are kept beside the list so that row n of the list stands for entry n here,
    // even if the alignment changes while the sheet is open.
    m_polydot.content = members()->sequences();
    m_polydot.includedSequences->clear();
    for (const QMSequencePtr &member : std::as_const(m_polydot.content))
        m_polydot.includedSequences->addItem(member->name());
    // Rows selected in the alignment take precedence over the choice made when the sheet was last
    // open. The earlier choice is matched by sequence, not by row number, so it survives
    // reordering, and sequences that have been removed simply drop out.
    const QList<QMSequencePtr> &wanted = rows.isEmpty() ? before : rows;
    bool any = false;
    for (int row = 0; row < m_polydot.content.size(); ++row) {
        const bool selected = wanted.contains(m_polydot.content.at(row));
        m_polydot.includedSequences->item(row)->setSelected(selected);
        any = any || selected;
    }
    // Reached with nothing chosen, as on the first opening without selected rows, or when all the
    // sequences chosen before are gone.
    if (!any)
        m_polydot.includedSequences->selectAll();
    beginSheet(m_polydot.panel);
}

QList<QMSequencePtr> QMAlignmentWindowAnalyses::polydotSelectedSequences() const
{
    QList<QMSequencePtr> selected;
    // The list widget is bound only when the sheet is loaded, so it must not be touched before
    // that.
    if (!m_polydot.panel)
        return selected;
    for (int row = 0; row < m_polydot.content.size(); ++row) {
        const QListWidgetItem *item = m_polydot.includedSequences->item(row);
        if (item && item->isSelected())
            selected.append(m_polydot.content.at(row));
    }
    return selected;
}

void QMAlignmentWindowAnalyses::endDotPlotSheet(QObject *sender)
{
    if (!endSheet(m_polydot.panel, sender))
        return;
    const QList<QMSequencePtr> selected = polydotSelectedSequences();
    // The user can deselect everything in the list. The sheet has been hidden by then, so the beep
    // is the only sign that no plot is made.
    if (selected.isEmpty()) {
        QApplication::beep();
        return;
    }
    const QMSequenceAnalyzerPtr analyzer =
        QMSequenceAnalyzer::analyzerWithSequences(QMSequenceArray::arrayWithArray(selected));
    // Word size and boxes come from the sheet; the plot format and the last argument are the same
    // as in the quick run.
    analyzer->setupPolyDotWithWordSize(unsignedValue(m_polydot.wordSize),
                                       QMQuarrowController::sharedInstance().embossPlotFormatName(),
                                       m_polydot.drawBoxes->isChecked(), 10);
    run(analyzer, false, &QMAlignmentWindowAnalyses::dotPlotEnded);
}

void QMAlignmentWindowAnalyses::dotPlotEnded(const QMSequenceAnalyzerPtr &analyzer)
{
    QMDocumentWindowAnalyses &analyses =
        QMDocumentWindowAnalyses::forWindowController(m_controller);
    // A plot is an image and not a sequence array, so the result cannot go through resultSequences
    // and the failure is handled here.
    if (!analyzer->wasSuccessful()) {
        analyses.showAnalysisError(
            analyzer->error(), QStringLiteral("Dot plot failed"),
            QStringLiteral("The sequences could not be plotted with the EMBOSS command polydot."));
        return;
    }
    const QMPlotImage image = analyzer->result().value<QMPlotImage>();
    // The window is filled completely before it is presented, because its ownership is handed over
    // in the last step and the local pointer is empty after that.
    auto window = std::make_unique<QMImageResultWindowController>();
    window->setAnalysisType(QStringLiteral("Dot Plot"));
    window->setImage(image);
    // EMBOSS draws its PostScript plots landscape; the other formats are upright.
    window->setRotationOffset(image.isPostScript() ? 90 : 0);
    window->setAnalysisRawOutput(analyzer->rawOutput());
    // The type belongs to the raw output set just before, which is the plot as EMBOSS wrote it, so
    // it comes from the same tool settings that supplied the plot format.
    window->setFileTypeForAnalysisRawOutput(
        QMQuarrowController::sharedInstance().embossPlotFileType());
    analyses.presentResultWindow(std::move(window));
}
