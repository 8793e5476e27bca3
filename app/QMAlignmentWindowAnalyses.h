#pragma once

#include "analysis/QMSequenceAnalyzer.h"
#include "model/QMSequenceArray.h"
#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMAlignmentWindowController;
class QStackedWidget;
class QWidget;

// The analysis commands of the alignment window: multiple alignment (emma, kalign, muscle,
// t_coffee), local and global alignment of two members, the consensus and the dot plot. Each
// checks the members and its programs, runs at once with built-in values (tag 1) or after
// its parameter sheet, and shows the result: a multiple alignment replaces the window's
// alignment (undoably) or opens in a new window, pairwise alignments and the consensus open
// as new documents, the dot plot in an image window.
//
// The editors and the analyses are libraries side by side, so the application registers
// these commands as actions of every alignment window at start-up; each window gets one of
// these as a child object, made at first use, which keeps the window's sheets.
class QMAlignmentWindowAnalyses : public QObject,
                                  public platform::InterfaceOwner,
                                  public platform::Responder
{
    Q_OBJECT

public:
    // "alignmentAlignMulti:", "alignmentAlignLocal:", "alignmentAlignGlobal:",
    // "alignmentConsensus:", "alignmentDotPlot:".
    static void registerCommands();
    static QMAlignmentWindowAnalyses &forWindowController(QMAlignmentWindowController &controller);

    // The commands; a sender whose tag is 1 runs at once with the built-in values.
    void alignmentAlignMulti(QObject *sender);
    void alignmentAlignLocal(QObject *sender);
    void alignmentAlignGlobal(QObject *sender);
    void alignmentConsensus(QObject *sender);
    void alignmentDotPlot(QObject *sender);

    // Sheet actions; an end action whose sender's tag is 1 runs the analysis.
    void changeMultipleAlignmentAlgorithm(QObject *sender);
    void changeClustalWPairwiseAlgorithm(QObject *sender);
    void endMultiAlignSheet(QObject *sender);
    void endLocalAlignSheet(QObject *sender);
    void endGlobalAlignSheet(QObject *sender);
    void endConsensusSheet(QObject *sender);
    void endDotPlotSheet(QObject *sender);
    void showHelp(QObject *sender);

    // The ended operations.
    void multiAlignEnded(const QMSequenceAnalyzerPtr &analyzer);
    void localAlignEnded(const QMSequenceAnalyzerPtr &analyzer);
    void globalAlignEnded(const QMSequenceAnalyzerPtr &analyzer);
    void consensusEnded(const QMSequenceAnalyzerPtr &analyzer);
    void dotPlotEnded(const QMSequenceAnalyzerPtr &analyzer);

    // False after the empty-alignment or unknown-type sheet.
    bool verifySequences();
    void showEmptySequencesError();
    void showUnknownTypeError();
    // New documents (each sequence its own, or the whole array) or, not in new windows, the
    // window's alignment replaced as one undoable change named "Align".
    void analysisGaveSequences(const QMSequenceArrayPtr &array, bool openInNewWindows,
                               bool separately);
    // The names that more than one member has, once each, sorted.
    static QStringList sequenceNamesThatAreNotUnique(const QMSequenceArray &array);

    // The sheets, once loaded.
    QDialog *multiAlignPanel() const { return m_multi.panel; }
    QDialog *localAlignPanel() const { return m_local.panel; }
    QDialog *globalAlignPanel() const { return m_global.panel; }
    QDialog *consensusPanel() const { return m_consensus.panel; }
    QDialog *polydotPanel() const { return m_polydot.panel; }
    // The members the dot-plot sheet plots.
    QList<QMSequencePtr> polydotSelectedSequences() const;

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

private:
    enum class Sheet
    {
        MultiAlign,
        LocalAlign,
        GlobalAlign,
        Consensus,
        Polydot
    };
    // A pairwise alignment sheet: the method's cells, the members and per method its gap
    // fields and matrix pop-up.
    struct PairwiseSheet
    {
        QPointer<QDialog> panel;
        QGroupBox *method = nullptr;
        QComboBox *sequenceA = nullptr;
        QComboBox *sequenceB = nullptr;
        struct Method
        {
            QLineEdit *gapOpen = nullptr;
            QLineEdit *gapExtend = nullptr;
            QComboBox *matrix = nullptr;
        };
        QList<Method> methods;
    };
    using Ended = void (QMAlignmentWindowAnalyses::*)(const QMSequenceAnalyzerPtr &);

    explicit QMAlignmentWindowAnalyses(QMAlignmentWindowController &controller);
    QWidget *window() const;
    QMSequenceArrayPtr members() const;
    bool isProtein() const;
    QString defaultMatrixName() const;
    QStringList scoringMatrixNames() const;
    // The first program found; each missing one before it shows its sheet. Null for none.
    QString verifyPrograms(const QStringList &programs);
    // The checks of every command: members, molecule type, programs.
    bool verifyCommand(const QStringList &programs);
    bool loadSheet(Sheet sheet, QPointer<QDialog> &panel);
    void beginSheet(QDialog *panel);
    // Hides the sheet; true when its sender asked to run.
    bool endSheet(QDialog *panel, QObject *sender);
    void run(const QMSequenceAnalyzerPtr &analyzer, bool showStatus, Ended ended);
    void failed(const QMSequenceAnalyzerPtr &analyzer, const QString &title,
                const QString &message);
    // The result array, or the failure sheet.
    QMSequenceArrayPtr resultSequences(const QMSequenceAnalyzerPtr &analyzer, const QString &title,
                                       const QString &message);
    QList<QMSequencePtr> selectedRowMembers() const;
    // The pair of the quick pairwise alignments.
    QMSequenceArrayPtr quickPair() const;
    void presetMultiAlignSheet();
    // The members, the matrices and each method's gap opening and extension.
    void presetPairwiseSheet(PairwiseSheet &sheet, const QList<std::pair<double, double>> &gaps);
    QMSequenceArrayPtr pairOfSheet(const PairwiseSheet &sheet) const;
    // A pairwise run of the pair, set up by the caller; a beep without a pair.
    void runPairwise(const QMSequenceArrayPtr &pair,
                     const std::function<void(QMSequenceAnalyzer &)> &setup, Ended ended);
    // Hides the sheet; the fields of the chosen method when its sender asked to run.
    const PairwiseSheet::Method *endPairwiseSheet(PairwiseSheet &sheet, QObject *sender,
                                                  int &method);
    void pairwiseAlignEnded(const QMSequenceAnalyzerPtr &analyzer, const QString &title);
    void bindPairwise(platform::OutletBinder &outlets, PairwiseSheet &sheet, const QString &prefix,
                      const QStringList &methods, const QString &gapExtendName);
    void setupEmmaFromSheet(QMSequenceAnalyzer &analyzer);

    QMAlignmentWindowController &m_controller;
    Sheet m_loading = Sheet::MultiAlign;

    struct
    {
        QPointer<QDialog> panel;
        QStackedWidget *parametersBox = nullptr;
        QWidget *clustalWParametersView = nullptr;
        QWidget *kalignParametersView = nullptr;
        QWidget *muscleParametersView = nullptr;
        QWidget *tcoffeeParametersView = nullptr;
        QComboBox *algorithm = nullptr;
        QCheckBox *openInNewWindow = nullptr;
        QGroupBox *clustalPairwiseAlgorithm = nullptr;
        QComboBox *pwsDNAMatrix = nullptr;
        QComboBox *pwsProteinMatrix = nullptr;
        QLineEdit *pwsGapOpening = nullptr;
        QLineEdit *pwsGapExtension = nullptr;
        QLineEdit *pwfWordSize = nullptr;
        QLineEdit *pwfTopDiagonals = nullptr;
        QLineEdit *pwfWindow = nullptr;
        QLineEdit *pwfGapPenalty = nullptr;
        QComboBox *pwfScoreType = nullptr;
        QComboBox *muDNAMatrix = nullptr;
        QComboBox *muProteinMatrix = nullptr;
        QLineEdit *muGapOpening = nullptr;
        QLineEdit *muGapExtension = nullptr;
        QLineEdit *muGapSeparationDistance = nullptr;
        QLineEdit *muDelayDivergent = nullptr;
        QCheckBox *muEndGapSeparationPenalty = nullptr;
        QCheckBox *muResidueSpecificGaps = nullptr;
        QCheckBox *muHydrophilicPenalties = nullptr;
        QLineEdit *kalignSubstitutionBonus = nullptr;
        QLineEdit *kalignGapOpening = nullptr;
        QLineEdit *kalignGapExtension = nullptr;
        QLineEdit *kalignEndGapExtension = nullptr;
        QLineEdit *muscleMaxIterations = nullptr;
        QCheckBox *muscleFindDiagonals = nullptr;
    } m_multi;
    PairwiseSheet m_local;
    PairwiseSheet m_global;
    struct
    {
        QPointer<QDialog> panel;
        QComboBox *scoringMatrix = nullptr;
    } m_consensus;
    struct
    {
        QPointer<QDialog> panel;
        QLineEdit *wordSize = nullptr;
        QCheckBox *drawBoxes = nullptr;
        QListWidget *includedSequences = nullptr;
        // The list's content: the window's members when the sheet last opened.
        QList<QMSequencePtr> content;
    } m_polydot;
};
