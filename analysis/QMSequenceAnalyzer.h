#pragma once

#include "analysis/QMAnalysisArguments.h"
#include "analysis/QMAnalysisOutputInterpretation.h"
#include "analysis/QMEMBOSSCommandLine.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "platform/Error.h"
#include "platform/QMRange.h"
#include "tools/QMCommandRunnerDelegate.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QMCommandRunner;
class QMSequenceAnalyzer;
using QMSequenceAnalyzerPtr = std::shared_ptr<QMSequenceAnalyzer>;

// Posted on the main thread with the analyzer as object and no user info.
inline const QString QMSequenceAnalyzerWillEndNotification =
    QStringLiteral("QMSequenceAnalyzerWillEndNotification");
inline const QString QMSequenceAnalyzerDidEndNotification =
    QStringLiteral("QMSequenceAnalyzerDidEndNotification");
inline const QString QMSequenceAnalyzerStatusDidUpdateNotification =
    QStringLiteral("QMSequenceAnalyzerStatusDidUpdateNotification");

// One run of one analysis program, from its set-up to its interpreted result. The set-ups
// build their command lines with QMAnalysisArguments and QMEMBOSSCommandLine.
//
// Used once, in this order: made over the input, one set-up operation (which chooses
// program, interpreter and options and writes the input at once), optionally
// setExtraInfo, then run (blocking) or start (ending with QMSequenceAnalyzerWillEnd- and
// QMSequenceAnalyzerDidEndNotification on the main thread); then wasSuccessful and result,
// or error. A run ends in a fixed order: will-end, result or error, temporary files
// removed, did-end. Main thread only. An observer of the did-end notification may let the
// analyzer go; one of the will-end notification may not.
//
// A run also fails, with the program's standard-error text, when the program exits with 0
// but gives no usable result: no plot file, empty output, or output the interpreter cannot
// read. EMBOSS programs report many errors on standard error and still exit with 0.
class QMSequenceAnalyzer : public QMCommandRunnerDelegate
{
public:
    // What eprimer3 looks for, numbered as the primer sheet's task pop-up tags it.
    enum class PrimerTask
    {
        PCRPrimers = 0,
        PCRPrimersAndHybridisationProbe = 1,
        ForwardPrimerOnly = 2,
        ReversePrimerOnly = 3,
        HybridisationProbeOnly = 4
    };

    // The values of the eprimer3 set-up, named after its parameters; a new one holds the
    // built-in values of the immediate primer search. Texts are passed as they stand, also
    // when empty.
    struct EPrimer3Parameters
    {
        PrimerTask task = PrimerTask::PCRPrimers;
        int maxPrimers = 5;
        QString includedRange;
        QString targetRanges;
        QString excludedRanges;
        QString forwardInput;
        QString reverseInput;
        int requiredGCAtEnd = 0;
        int optimumSize = 20;
        int minSize = 18;
        int maxSize = 27;
        float optimumMeltingTemp = 60;
        float minMeltingTemp = 57;
        float maxMeltingTemp = 63;
        float maxMeltingTempDifference = 100;
        float optimumPercentGC = 50;
        float minPercentGC = 20;
        float maxPercentGC = 80;
        float saltConcentration = 50;
        float dnaConcentration = 50;
        int maxMononucleotideRepeat = 5;
        QString misprimingLibraryFile;
        float maxMispriming = 12;
        float pairMaxMispriming = 24;
        int maxUnknownBases = 0;
        float maxSelfComplementarity = 8;
        float max3PrimeSelfComplementarity = 3;
        float maxEndStability = 9;
        int productOptimumLength = 200;
        QString productAcceptableLengthRanges = QStringLiteral("100-300");
        float productOptimumMeltingTemp = 0;
        float productMinMeltingTemp = -1000000;
        float productMaxMeltingTemp = 1000000;
        QString oligoExcludedRanges;
        QString oligoInput;
        int oligoOptimumSize = 20;
        int oligoMinSize = 18;
        int oligoMaxSize = 27;
        float oligoOptimumMeltingTemp = 60;
        float oligoMinMeltingTemp = 57;
        float oligoMaxMeltingTemp = 63;
        float oligoOptimumPercentGC = 50;
        float oligoMinPercentGC = 20;
        float oligoMaxPercentGC = 80;
        float oligoSaltConcentration = 50;
        float oligoDNAConcentration = 50;
        float oligoMaxSelfComplementarity = 12;
        float oligoMax3PrimeSelfComplementarity = 12;
        int oligoMaxMononucleotideRepeat = 5;
        QString oligoMishybridizingLibraryFile;
        float oligoMaxMishybridization = 12;
        bool explain = true;
        bool pickEvenIfInputInvalid = false;
    };

    static QMSequenceAnalyzerPtr analyzerWithSequence(const QMSequencePtr &sequence);
    static QMSequenceAnalyzerPtr analyzerWithSequence(const QMSequencePtr &sequence, QMRange range);
    static QMSequenceAnalyzerPtr analyzerWithSequences(const QMSequenceArrayPtr &sequences);
    static QMSequenceAnalyzerPtr analyzerWithSequences(const QMSequenceArrayPtr &sequences,
                                                       QMRange range);

    // An empty input array.
    QMSequenceAnalyzer();
    // A new array holding the sequence itself, not a copy.
    explicit QMSequenceAnalyzer(const QMSequencePtr &sequence);
    QMSequenceAnalyzer(const QMSequencePtr &sequence, QMRange range);
    // The caller's array itself.
    explicit QMSequenceAnalyzer(const QMSequenceArrayPtr &sequences);
    QMSequenceAnalyzer(const QMSequenceArrayPtr &sequences, QMRange range);
    // Stops a running program and removes the temporary files; nothing is posted after.
    ~QMSequenceAnalyzer() override;
    QMSequenceAnalyzer(const QMSequenceAnalyzer &) = delete;
    QMSequenceAnalyzer &operator=(const QMSequenceAnalyzer &) = delete;

    // The caller's object, carried from set-up to the end of the run.
    QVariant extraInfo() const { return m_extraInfo; }
    void setExtraInfo(const QVariant &extraInfo) { m_extraInfo = extraInfo; }

    QMSequenceArrayPtr sequences() const { return m_sequences; }
    // The first member, or none.
    QMSequencePtr sequence() const;
    // Residues of the first member to analyse; location QMNotFound means all of them.
    QMRange sequenceRange() const { return m_sequenceRange; }

    QString analysisName() const { return m_analysisName; }
    void setAnalysisName(const QString &analysisName) { m_analysisName = analysisName; }
    QMAnalysisOutputInterpreterPtr outputInterpreter() const { return m_outputInterpreter; }
    void setOutputInterpreter(const QMAnalysisOutputInterpreterPtr &interpreter)
    {
        m_outputInterpreter = interpreter;
    }
    QString analysisTask() const { return m_analysisTask; }
    void setAnalysisTask(const QString &analysisTask) { m_analysisTask = analysisTask; }

    // The runner that carries the program, for inspection.
    std::shared_ptr<QMCommandRunner> commandRunner() const { return m_commandRunner; }

    // Results of the last run. The result is invalid when there is none.
    QVariant result() const { return m_result; }
    std::optional<QByteArray> rawOutput() const { return m_rawOutput; }
    std::optional<platform::Error> error() const { return m_error; }
    // The file name of the program that failed: the error's domain is its path; without one,
    // the program the runner carries.
    QString failedProgramName() const;
    // False while running.
    bool wasSuccessful() const { return !m_running && m_wasSuccessful; }
    bool isRunning() const { return m_running; }
    bool wasStopped() const { return m_wasStopped; }
    bool graphOutputWorkaround() const { return m_graphOutputWorkaround; }

    // Temporary work folder and files; a path is null when absent.
    QString workDir() const { return m_workDir; }
    QString extraFile() const { return m_extraFile; }
    QString resultFile() const { return m_resultFile; }

    // Points the runner at the EMBOSS program, writes the input and builds the command
    // line: input and output arguments by the mode, molecule-type options, the range
    // options of the first input, then the extra arguments. Does nothing while running.
    void prepareEMBOSSCommand(const QString &program, QMAnalyzerIOMode ioMode,
                              const QMAnalysisOutputInterpreterPtr &outputInterpreter,
                              const QStringList &extraArguments);

    // Runs on the calling thread; true when the run succeeded. Posts nothing.
    bool run();
    // Launches the program; true when it started (the end follows on the main thread).
    bool start();
    // Asks a running program to stop; the end still follows the normal path.
    void stop();

    // A null task keeps the status text.
    void updateStatusWithTask(const QString &task, float portionComplete);
    quint32 secondsElapsed() const;
    float portionComplete() const;

    // Set-ups of the sequence analyses.
    void setupBackTranSeqWithCodonUsageFile(const QString &codonUsageFile);
    void setupDanWithWindowSize(int windowSize, int shiftIncrement, float dnaConcentration,
                                float saltConcentration);
    void setupPalindromeWithMinLength(int minLength, int maxLength, quint32 maxGap,
                                      quint32 allowedMismatches, bool reportOverlapping);
    void setupEInvertedWithGapPenalty(int gapPenalty, int minScoreThreshold, int matchScore,
                                      int mismatchScore, int maxSeparation);
    void setupEPrimer3WithTask(const EPrimer3Parameters &parameters);
    void setupEQuickTandemWithMaxRepeatSize(int maxRepeatSize, int thresholdScore);
    void setupETandemWithMinRepeatSize(int minRepeatSize, int maxRepeatSize, int thresholdScore,
                                       bool allowNAsMismatch, bool allowUniformConsensus);
    void setupRestrictWithMinSiteLength(int minSiteLength, const QStringList &enzymeNames,
                                        int minCutsPerRE, int maxCutsPerRE, bool allowBlunt,
                                        bool allowSticky, bool allowAmbiguity, bool onlyCommercial);
    void setupFuzzNucWithPattern(const QString &pattern, int numMismatches, bool searchComplement);
    void setupFuzzProWithPattern(const QString &pattern, int numMismatches);
    void setupRevSeqWithReverse(bool reverse, bool complement);
    void setupSeqRet();
    void setupTranSeqWithFrame(const QString &frame, int table);
    void setupPepInfoWithPropertiesPlot(bool propertiesPlot, bool hydropathyPlot,
                                        quint32 windowSize, const QString &propertiesDataFile,
                                        const QString &hydropathyDataFile,
                                        const QString &imageFormat);
    void setupPepStats();
    void setupBlastAllWithProgram(const QString &program, const QString &database,
                                  float expectation);

    // Set-ups of the alignment analyses. Matrices of emma are the first character of the
    // matrix name, in its case.
    void setupEmmaFastWithMatrix(QChar matrix, float gapOpenPenalty, float gapExtendPenalty,
                                 quint32 gapDistance, quint32 delayDivergent, bool endGapSeparation,
                                 bool residueSpecificPenalties, bool hydrophilicPenalties,
                                 quint32 pwWordSize, quint32 pwTopDiagonals, quint32 pwWindow,
                                 quint32 pwGapPenalty, bool pwPercentageScore);
    void setupEmmaSlowWithMatrix(QChar matrix, float gapOpenPenalty, float gapExtendPenalty,
                                 quint32 gapDistance, quint32 delayDivergent, bool endGapSeparation,
                                 bool residueSpecificPenalties, bool hydrophilicPenalties,
                                 QChar pwMatrix, float pwGapOpenPenalty, float pwGapExtendPenalty);
    void setupKalignWithGapOpenPenalty(float gapOpenPenalty, float gapExtensionPenalty,
                                       float endGapExtensionPenalty, float matrixBonus);
    void setupMUSCLEWithMaxIterations(quint32 maxIterations, bool findDiagonals);
    void setupTCOFFEE();
    void setupNeedleWithMatrix(const QString &matrix, float gapOpenPenalty, float gapExtendPenalty);
    void setupStretcherWithMatrix(const QString &matrix, quint32 gapOpenPenalty,
                                  quint32 gapExtendPenalty);
    void setupWaterWithMatrix(const QString &matrix, float gapOpenPenalty, float gapExtendPenalty);
    void setupMatcherWithMatrix(const QString &matrix, quint32 gapOpenPenalty,
                                quint32 gapExtendPenalty);
    void setupSuperMatcherWithMatrix(const QString &matrix, float gapOpenPenalty,
                                     float gapExtendPenalty, quint32 alignmentWidth,
                                     quint32 wordLength);
    void setupConsWithMatrix(const QString &matrix, const QString &name);
    void setupPolyDotWithWordSize(quint32 wordSize, const QString &imageFormat, bool drawBoxes,
                                  quint32 gapSize);

private:
    struct EMBOSSVersion
    {
        int major = 0, minor = 0, revision = 0;
        bool isAbove2_8() const { return major > 2 || (major == 2 && minor > 8); }
    };
    static EMBOSSVersion embossVersion();

    // The run's steps, in their order.
    void clearResults();
    void setInitialStatus();
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;
    // Reads the raw output and sets the result or the error; removes the temporary files.
    void finishRunWithStatus(int status);
    void setFinalStatus();
    // The program's output file, else its standard output; error names a refused file.
    std::optional<QByteArray> readRawOutput(QString *error) const;
    QString plotFileInWorkDirectory() const;
    // The interpreter's object for the bytes, or the bytes themselves without interpreter.
    QVariant getResultObjectFromData(const QByteArray &data) const;
    void failWithStatus(int status, const QByteArray &errorText);

    void createWorkDirectory();
    void createExtraFile();
    void createResultFile();
    void removeWorkDirectory();
    void removeExtraFile();
    void removeResultFile();
    // Extra file, result file, work folder, in this order.
    void removeTemporaryFiles();

    std::optional<QMMoleculeType> inputMoleculeType() const;
    QMEMBOSSCommandLine::Molecules inputMolecules() const;
    // Writes the input as the I/O mode asks: to the runner's input data, the extra file or
    // both.
    void writeEMBOSSInput(QMAnalyzerIOMode ioMode, const QString &format);
    bool inputIsNucleicAcid() const;
    bool inputIsProtein() const;
    // The common part of the set-ups of programs that build their own FASTA command line.
    void prepareFastaCommand(const QString &program, const QStringList &arguments);
    void setupPairwiseAlignment(const QString &program, const QString &matrix,
                                const QString &gapOpen, const QString &gapExtend,
                                const QStringList &moreArguments);
    void appendEmmaGapOptions(QMAnalysisArguments &arguments, QChar matrix, float gapOpenPenalty,
                              float gapExtendPenalty, quint32 gapDistance, quint32 delayDivergent,
                              bool endGapSeparation, bool residueSpecificPenalties,
                              bool hydrophilicPenalties) const;

    QVariant m_extraInfo;
    QMSequenceArrayPtr m_sequences;
    QMRange m_sequenceRange = QMNotFoundRange;
    std::shared_ptr<QMCommandRunner> m_commandRunner;
    QMAnalysisOutputInterpreterPtr m_outputInterpreter;
    QString m_workDir;
    QString m_extraFile;
    QString m_resultFile;
    QString m_analysisName;
    bool m_graphOutputWorkaround = false;
    bool m_running = false;
    bool m_wasStopped = false;
    double m_startTime = 0;
    double m_endTime = 0;
    float m_portionComplete = 0;
    QString m_analysisTask = QStringLiteral("Stopped");
    bool m_wasSuccessful = false;
    QVariant m_result;
    std::optional<QByteArray> m_rawOutput;
    std::optional<platform::Error> m_error;
};
