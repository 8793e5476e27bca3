// The set-ups of the analyses that the alignment windows run.
#include "analysis/QMSequenceAnalyzer.h"

#include "analysis/QMImageOutputInterpreter.h"
#include "analysis/QMSequenceOutputInterpreter.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QBuffer>

namespace {

const QString kFasta = QStringLiteral("fasta");

} // namespace

void QMSequenceAnalyzer::appendEmmaGapOptions(QStringList &arguments, QChar matrix,
                                              float gapOpenPenalty, float gapExtendPenalty,
                                              quint32 gapDistance, quint32 delayDivergent,
                                              bool endGapSeparation, bool residueSpecificPenalties,
                                              bool hydrophilicPenalties) const
{
    const bool protein = inputIsProtein();
    arguments << (protein ? QStringLiteral("-matrix") : QStringLiteral("-dnamatrix"))
              << QString(matrix);
    if (embossVersion().major > 2)
        arguments << QStringLiteral("-gapopen") << floatArgument(gapOpenPenalty)
                  << QStringLiteral("-gapextend") << floatArgument(gapExtendPenalty);
    else
        arguments << QStringLiteral("-gapc") << floatArgument(gapOpenPenalty)
                  << QStringLiteral("-gapv") << floatArgument(gapExtendPenalty);
    arguments << QStringLiteral("-gapdist") << integerArgument(gapDistance)
              << QStringLiteral("-maxdiv") << integerArgument(delayDivergent);
    if (!endGapSeparation)
        arguments << QStringLiteral("-noendgaps");
    if (protein) {
        if (!residueSpecificPenalties)
            arguments << QStringLiteral("-norgap");
        if (!hydrophilicPenalties)
            arguments << QStringLiteral("-nohgap");
    }
}

void QMSequenceAnalyzer::setupEmmaFastWithMatrix(QChar matrix, float gapOpenPenalty,
                                                 float gapExtendPenalty, quint32 gapDistance,
                                                 quint32 delayDivergent, bool endGapSeparation,
                                                 bool residueSpecificPenalties,
                                                 bool hydrophilicPenalties, quint32 pwWordSize,
                                                 quint32 pwTopDiagonals, quint32 pwWindow,
                                                 quint32 pwGapPenalty, bool pwPercentageScore)
{
    setAnalysisName(QStringLiteral("multiple alignment"));
    QStringList arguments{QStringLiteral("-dendoutfile"), QStringLiteral("/dev/null")};
    if (embossVersion().isAbove2_8()) {
        arguments << QStringLiteral("-noslow");
    } else {
        arguments << QStringLiteral("-slowfast") << QStringLiteral("f");
        if (inputIsProtein())
            arguments << QStringLiteral("-insist");
    }
    arguments << QStringLiteral("-ktup") << integerArgument(pwWordSize) << QStringLiteral("-gapw")
              << integerArgument(pwGapPenalty) << QStringLiteral("-topdiags")
              << integerArgument(pwTopDiagonals) << QStringLiteral("-window")
              << integerArgument(pwWindow);
    if (!pwPercentageScore)
        arguments << QStringLiteral("-nopercent");
    appendEmmaGapOptions(arguments, matrix, gapOpenPenalty, gapExtendPenalty, gapDistance,
                         delayDivergent, endGapSeparation, residueSpecificPenalties,
                         hydrophilicPenalties);
    prepareEMBOSSCommand(QStringLiteral("emma"),
                         QMAnalyzerIOFormattedOutput | QMAnalyzerIOResultFile,
                         QMSequenceOutputInterpreter::interpreter(), arguments);
}

void QMSequenceAnalyzer::setupEmmaSlowWithMatrix(QChar matrix, float gapOpenPenalty,
                                                 float gapExtendPenalty, quint32 gapDistance,
                                                 quint32 delayDivergent, bool endGapSeparation,
                                                 bool residueSpecificPenalties,
                                                 bool hydrophilicPenalties, QChar pwMatrix,
                                                 float pwGapOpenPenalty, float pwGapExtendPenalty)
{
    setAnalysisName(QStringLiteral("ClustalW multiple alignment"));
    const EMBOSSVersion version = embossVersion();
    const bool protein = inputIsProtein();
    QStringList arguments{QStringLiteral("-dendoutfile"), QStringLiteral("/dev/null")};
    if (version.isAbove2_8()) {
        arguments << QStringLiteral("-slow");
    } else {
        arguments << QStringLiteral("-slowfast") << QStringLiteral("s");
        if (protein)
            arguments << QStringLiteral("-insist");
    }
    arguments << (protein ? QStringLiteral("-pwmatrix") : QStringLiteral("-pwdnamatrix"))
              << QString(pwMatrix);
    if (version.major > 2)
        arguments << QStringLiteral("-pwgapopen") << floatArgument(pwGapOpenPenalty)
                  << QStringLiteral("-pwgapextend") << floatArgument(pwGapExtendPenalty);
    else
        arguments << QStringLiteral("-pwgapc") << floatArgument(pwGapOpenPenalty)
                  << QStringLiteral("-pwgapv") << floatArgument(pwGapExtendPenalty);
    appendEmmaGapOptions(arguments, matrix, gapOpenPenalty, gapExtendPenalty, gapDistance,
                         delayDivergent, endGapSeparation, residueSpecificPenalties,
                         hydrophilicPenalties);
    prepareEMBOSSCommand(QStringLiteral("emma"),
                         QMAnalyzerIOFormattedOutput | QMAnalyzerIOResultFile,
                         QMSequenceOutputInterpreter::interpreter(), arguments);
}

void QMSequenceAnalyzer::prepareFastaCommand(const QString &program, const QStringList &arguments)
{
    if (m_running)
        return;
    m_commandRunner->setCommandPath(
        QMQuarrowController::sharedInstance().pathToEMBOSSCommand(program));
    m_outputInterpreter = QMSequenceOutputInterpreter::interpreterWithFormatIdentifier(kFasta);
    createWorkDirectory();
    if (!m_workDir.isNull())
        m_commandRunner->setWorkingDirectory(m_workDir);
    QByteArray input;
    QBuffer buffer(&input);
    buffer.open(QIODevice::WriteOnly);
    m_sequences->writeTo(&buffer, kFasta);
    m_commandRunner->setInputData(input);
    m_commandRunner->setArguments(arguments);
}

void QMSequenceAnalyzer::setupKalignWithGapOpenPenalty(float gapOpenPenalty,
                                                       float gapExtensionPenalty,
                                                       float endGapExtensionPenalty,
                                                       float matrixBonus)
{
    setAnalysisName(QStringLiteral("Kalign multiple alignment"));
    prepareFastaCommand(QStringLiteral("kalign"),
                        {QStringLiteral("-gpo"), floatArgument(gapOpenPenalty),
                         QStringLiteral("-gpe"), floatArgument(gapExtensionPenalty),
                         QStringLiteral("-tgpe"), floatArgument(endGapExtensionPenalty),
                         QStringLiteral("-bonus"), floatArgument(matrixBonus),
                         QStringLiteral("-format"), kFasta});
}

void QMSequenceAnalyzer::setupMUSCLEWithMaxIterations(quint32 maxIterations, bool findDiagonals)
{
    setAnalysisName(QStringLiteral("MUSCLE multiple alignment"));
    QStringList arguments{QStringLiteral("-in"),       QStringLiteral("/dev/stdin"),
                          QStringLiteral("-out"),      QStringLiteral("/dev/stdout"),
                          QStringLiteral("-maxiters"), integerArgument(maxIterations)};
    if (findDiagonals)
        arguments << QStringLiteral("-diags");
    prepareFastaCommand(QStringLiteral("muscle"), arguments);
}

void QMSequenceAnalyzer::setupTCOFFEE()
{
    setAnalysisName(QStringLiteral("T-COFFEE multiple alignment"));
    QStringList arguments{QStringLiteral("stdin"), QStringLiteral("-outfile=stdout"),
                          QStringLiteral("-output=fasta_aln")};
    if (inputIsNucleicAcid())
        arguments << QStringLiteral("-type=DNA");
    else if (inputIsProtein())
        arguments << QStringLiteral("-type=PROTEIN");
    prepareFastaCommand(QStringLiteral("t_coffee"), arguments);
}

void QMSequenceAnalyzer::setupPairwiseAlignment(const QString &program, const QString &matrix,
                                                const QString &gapOpen, const QString &gapExtend,
                                                const QStringList &moreArguments)
{
    prepareEMBOSSCommand(program, QMAnalyzerIOTwoInputs,
                         QMSequenceOutputInterpreter::interpreterWithFormatIdentifier(kFasta),
                         QStringList{QStringLiteral("-datafile"), matrix,
                                     QStringLiteral("-gapopen"), gapOpen,
                                     QStringLiteral("-gapextend"), gapExtend}
                             << moreArguments << QStringList{QStringLiteral("-aformat"), kFasta});
}

void QMSequenceAnalyzer::setupNeedleWithMatrix(const QString &matrix, float gapOpenPenalty,
                                               float gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("global alignment"));
    setupPairwiseAlignment(QStringLiteral("needle"), matrix, floatArgument(gapOpenPenalty),
                           floatArgument(gapExtendPenalty), {});
}

void QMSequenceAnalyzer::setupStretcherWithMatrix(const QString &matrix, quint32 gapOpenPenalty,
                                                  quint32 gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("global alignment"));
    setupPairwiseAlignment(QStringLiteral("stretcher"), matrix, integerArgument(gapOpenPenalty),
                           integerArgument(gapExtendPenalty), {});
}

void QMSequenceAnalyzer::setupWaterWithMatrix(const QString &matrix, float gapOpenPenalty,
                                              float gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("local alignment"));
    setupPairwiseAlignment(QStringLiteral("water"), matrix, floatArgument(gapOpenPenalty),
                           floatArgument(gapExtendPenalty), {});
}

void QMSequenceAnalyzer::setupMatcherWithMatrix(const QString &matrix, quint32 gapOpenPenalty,
                                                quint32 gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("local alignment"));
    setupPairwiseAlignment(QStringLiteral("matcher"), matrix, integerArgument(gapOpenPenalty),
                           integerArgument(gapExtendPenalty), {});
}

void QMSequenceAnalyzer::setupSuperMatcherWithMatrix(const QString &matrix, float gapOpenPenalty,
                                                     float gapExtendPenalty, quint32 alignmentWidth,
                                                     quint32 wordLength)
{
    setAnalysisName(QStringLiteral("local alignment"));
    setupPairwiseAlignment(QStringLiteral("supermatcher"), matrix, floatArgument(gapOpenPenalty),
                           floatArgument(gapExtendPenalty),
                           {QStringLiteral("-width"), integerArgument(alignmentWidth),
                            QStringLiteral("-wordlen"), integerArgument(wordLength)});
}

void QMSequenceAnalyzer::setupConsWithMatrix(const QString &matrix, const QString &name)
{
    setAnalysisName(QStringLiteral("consensus"));
    prepareEMBOSSCommand(QStringLiteral("cons"), QMAnalyzerIOFormattedOutput,
                         QMSequenceOutputInterpreter::interpreter(),
                         {QStringLiteral("-datafile"), matrix, QStringLiteral("-name"), name});
}

void QMSequenceAnalyzer::setupPolyDotWithWordSize(quint32 wordSize, const QString &imageFormat,
                                                  bool drawBoxes, quint32 gapSize)
{
    setAnalysisName(QStringLiteral("dot plot"));
    prepareEMBOSSCommand(
        QStringLiteral("polydot"), QMAnalyzerIOGraphicsOutput,
        QMImageOutputInterpreter::interpreter(),
        {QStringLiteral("-wordsize"), integerArgument(wordSize), QStringLiteral("-graph"),
         imageFormat, drawBoxes ? QStringLiteral("-boxit") : QStringLiteral("-noboxit"),
         QStringLiteral("-gap"), integerArgument(gapSize), QStringLiteral("-gtitle"),
         QStringLiteral("polydot"), QStringLiteral("-gsubtitle"), QStringLiteral(""),
         QStringLiteral("-gdesc"), QStringLiteral("")});
}
