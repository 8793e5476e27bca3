// The set-ups of the analyses that the alignment windows run.
#include "analysis/QMSequenceAnalyzer.h"

#include "analysis/QMImageOutputInterpreter.h"
#include "analysis/QMSequenceOutputInterpreter.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QBuffer>

namespace {

// Turns alignment settings into command lines for external programs and picks the interpreter that
// will read their output. A set-up method stores the analysis name, builds its options and hands
// them to one of two routes: prepareEMBOSSCommand() for EMBOSS programs, or prepareFastaCommand()
// for Kalign, MUSCLE and T-COFFEE, which read FASTA from standard input. The emma set-ups share
// their gap options, and the pairwise set-ups share one helper. Option names depend on the EMBOSS
// version and on whether the input is protein. The constant below keeps the format asked of a
// program and the format expected by the interpreter the same.
const QString kFasta = QStringLiteral("fasta");

} // namespace

// Adds the options for the multiple alignment stage, which the fast and the slow emma set-up have
// in common. It appends to the caller's list, so the options for the pairwise stage must already
// be there or be added separately. The last two switches have an effect for protein input only;
// for other input their values are ignored.
void QMSequenceAnalyzer::appendEmmaGapOptions(QMAnalysisArguments &arguments, QChar matrix,
                                              float gapOpenPenalty, float gapExtendPenalty,
                                              quint32 gapDistance, quint32 delayDivergent,
                                              bool endGapSeparation, bool residueSpecificPenalties,
                                              bool hydrophilicPenalties) const
{
    const bool protein = inputIsProtein();
    // The matrix is a one-letter code, and emma reads it from a different option for protein than
    // for nucleic acid, so the letter must belong to the set that fits the input.
    arguments.text(protein ? "-matrix" : "-dnamatrix", QString(matrix));
    // The gap options have other names up to major version 2. With penalties of 10 and 5, version
    // 3 or later gets -gapopen 10 -gapextend 5, and version 2 gets -gapc 10 -gapv 5.
    if (embossVersion().major > 2)
        arguments.real("-gapopen", gapOpenPenalty).real("-gapextend", gapExtendPenalty);
    else
        arguments.real("-gapc", gapOpenPenalty).real("-gapv", gapExtendPenalty);
    // The three flags are negative: they are added when a feature is switched off, and leaving
    // them out keeps emma's default. Nucleic acid input with both penalty switches false therefore
    // gets neither -norgap nor -nohgap.
    arguments.integer("-gapdist", gapDistance)
        .integer("-maxdiv", delayDivergent)
        .flagIf(!endGapSeparation, "-noendgaps")
        .flagIf(protein && !residueSpecificPenalties, "-norgap")
        .flagIf(protein && !hydrophilicPenalties, "-nohgap");
}

// Sets up emma with the quick, word-based pairwise comparison. That stage takes a word size,
// diagonals, a window and one gap penalty, so there is no pairwise matrix here, unlike in
// setupEmmaSlowWithMatrix(). The matrix and the open and extend penalties apply to the multiple
// alignment stage.
void QMSequenceAnalyzer::setupEmmaFastWithMatrix(QChar matrix, float gapOpenPenalty,
                                                 float gapExtendPenalty, quint32 gapDistance,
                                                 quint32 delayDivergent, bool endGapSeparation,
                                                 bool residueSpecificPenalties,
                                                 bool hydrophilicPenalties, quint32 pwWordSize,
                                                 quint32 pwTopDiagonals, quint32 pwWindow,
                                                 quint32 pwGapPenalty, bool pwPercentageScore)
{
    setAnalysisName(QStringLiteral("multiple alignment"));
    QMAnalysisArguments arguments;
    // The dendrogram file is not used, so it is sent to the null device instead of being left
    // behind on disk.
    arguments.text("-dendoutfile", QStringLiteral("/dev/null"));
    // This test is separate from the major version test in appendEmmaGapOptions(). A version 2
    // release for which isAbove2_8() holds takes -noslow here but still -gapc and -gapv there, so
    // the two tests can't be merged.
    if (embossVersion().isAbove2_8())
        arguments.add("-noslow");
    else
        arguments.text("-slowfast", QStringLiteral("f")).flagIf(inputIsProtein(), "-insist");
    arguments.integer("-ktup", pwWordSize)
        .integer("-gapw", pwGapPenalty)
        .integer("-topdiags", pwTopDiagonals)
        .integer("-window", pwWindow)
        .flagIf(!pwPercentageScore, "-nopercent");
    appendEmmaGapOptions(arguments, matrix, gapOpenPenalty, gapExtendPenalty, gapDistance,
                         delayDivergent, endGapSeparation, residueSpecificPenalties,
                         hydrophilicPenalties);
    prepareEMBOSSCommand(QStringLiteral("emma"),
                         QMAnalyzerIOFormattedOutput | QMAnalyzerIOResultFile,
                         QMSequenceOutputInterpreter::interpreter(), arguments);
}

// Sets up emma with the slow pairwise comparison, which aligns each pair with a matrix and gap
// penalties of its own. The pw parameters belong to that first stage; the others go through
// appendEmmaGapOptions() to the multiple alignment stage.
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
    QMAnalysisArguments arguments;
    arguments.text("-dendoutfile", QStringLiteral("/dev/null"));
    if (version.isAbove2_8())
        arguments.add("-slow");
    else
        arguments.text("-slowfast", QStringLiteral("s")).flagIf(protein, "-insist");
    // As with the main matrix, the option depends on the input type, so pwMatrix must be a letter
    // from the protein or the nucleic acid set accordingly.
    arguments.text(protein ? "-pwmatrix" : "-pwdnamatrix", QString(pwMatrix));
    // The pairwise penalties were renamed along with the main ones, so this test must stay in step
    // with the one in appendEmmaGapOptions().
    if (version.major > 2)
        arguments.real("-pwgapopen", pwGapOpenPenalty).real("-pwgapextend", pwGapExtendPenalty);
    else
        arguments.real("-pwgapc", pwGapOpenPenalty).real("-pwgapv", pwGapExtendPenalty);
    appendEmmaGapOptions(arguments, matrix, gapOpenPenalty, gapExtendPenalty, gapDistance,
                         delayDivergent, endGapSeparation, residueSpecificPenalties,
                         hydrophilicPenalties);
    prepareEMBOSSCommand(QStringLiteral("emma"),
                         QMAnalyzerIOFormattedOutput | QMAnalyzerIOResultFile,
                         QMSequenceOutputInterpreter::interpreter(), arguments);
}

// Prepares a program that isn't driven by EMBOSS conventions but reads FASTA on standard input and
// writes FASTA to standard output. The caller must pass arguments that make the program do both,
// because the interpreter chosen here expects nothing else.
void QMSequenceAnalyzer::prepareFastaCommand(const QString &program, const QStringList &arguments)
{
    // A running analysis still uses the command runner and the interpreter, so they are left as
    // they are.
    if (m_running)
        return;
    m_commandRunner->setCommandPath(
        QMQuarrowController::sharedInstance().pathToEMBOSSCommand(program));
    m_outputInterpreter = QMSequenceOutputInterpreter::interpreterWithFormatIdentifier(kFasta);
    createWorkDirectory();
    // Without a work directory the runner keeps the working directory it has; the set-up goes on,
    // since the sequences travel through standard input and not through a file.
    if (!m_workDir.isNull())
        m_commandRunner->setWorkingDirectory(m_workDir);
    // The buffer writes straight into the byte array, so the input may be handed to the runner
    // only after writeTo() has filled it.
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
    // The format option has to name FASTA, because prepareFastaCommand() installs a FASTA
    // interpreter whatever the arguments say.
    prepareFastaCommand(QStringLiteral("kalign"), QMAnalysisArguments()
                                                      .real("-gpo", gapOpenPenalty)
                                                      .real("-gpe", gapExtensionPenalty)
                                                      .real("-tgpe", endGapExtensionPenalty)
                                                      .real("-bonus", matrixBonus)
                                                      .text("-format", kFasta));
}

void QMSequenceAnalyzer::setupMUSCLEWithMaxIterations(quint32 maxIterations, bool findDiagonals)
{
    setAnalysisName(QStringLiteral("MUSCLE multiple alignment"));
    // The input and output options take file names, so the standard streams are given as device
    // paths to fit the runner's piped input and output.
    prepareFastaCommand(QStringLiteral("muscle"), QMAnalysisArguments()
                                                      .text("-in", QStringLiteral("/dev/stdin"))
                                                      .text("-out", QStringLiteral("/dev/stdout"))
                                                      .integer("-maxiters", maxIterations)
                                                      .flagIf(findDiagonals, "-diags"));
}

void QMSequenceAnalyzer::setupTCOFFEE()
{
    setAnalysisName(QStringLiteral("T-COFFEE multiple alignment"));
    // The program is told the sequence type when it is known. If the input counts as neither
    // nucleic acid nor protein, no -type is given and T-COFFEE decides for itself.
    prepareFastaCommand(QStringLiteral("t_coffee"),
                        QMAnalysisArguments{QStringLiteral("stdin"),
                                            QStringLiteral("-outfile=stdout"),
                                            QStringLiteral("-output=fasta_aln")}
                            .flagIf(inputIsNucleicAcid(), "-type=DNA")
                            .flagIf(inputIsProtein(), "-type=PROTEIN"));
}

// Common part of the pairwise set-ups. The gap penalties come as text because some of the programs
// take decimal numbers and others whole numbers, so the caller formats them. The alignment format
// is set last, after moreArguments, and must match the FASTA interpreter.
void QMSequenceAnalyzer::setupPairwiseAlignment(const QString &program, const QString &matrix,
                                                const QString &gapOpen, const QString &gapExtend,
                                                const QStringList &moreArguments)
{
    prepareEMBOSSCommand(program, QMAnalyzerIOTwoInputs,
                         QMSequenceOutputInterpreter::interpreterWithFormatIdentifier(kFasta),
                         QMAnalysisArguments()
                             .text("-datafile", matrix)
                             .text("-gapopen", gapOpen)
                             .text("-gapextend", gapExtend)
                             .add(moreArguments)
                             .text("-aformat", kFasta));
}

void QMSequenceAnalyzer::setupNeedleWithMatrix(const QString &matrix, float gapOpenPenalty,
                                               float gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("global alignment"));
    setupPairwiseAlignment(QStringLiteral("needle"), matrix,
                           QMAnalysisArguments::floatArgument(gapOpenPenalty),
                           QMAnalysisArguments::floatArgument(gapExtendPenalty), {});
}

// Stretcher takes whole-number penalties, unlike needle, hence the integer formatting for the same
// kind of global alignment.
void QMSequenceAnalyzer::setupStretcherWithMatrix(const QString &matrix, quint32 gapOpenPenalty,
                                                  quint32 gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("global alignment"));
    setupPairwiseAlignment(QStringLiteral("stretcher"), matrix,
                           QMAnalysisArguments::integerArgument(gapOpenPenalty),
                           QMAnalysisArguments::integerArgument(gapExtendPenalty), {});
}

void QMSequenceAnalyzer::setupWaterWithMatrix(const QString &matrix, float gapOpenPenalty,
                                              float gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("local alignment"));
    setupPairwiseAlignment(QStringLiteral("water"), matrix,
                           QMAnalysisArguments::floatArgument(gapOpenPenalty),
                           QMAnalysisArguments::floatArgument(gapExtendPenalty), {});
}

// Matcher, like stretcher, takes whole-number penalties, while water takes decimal ones.
void QMSequenceAnalyzer::setupMatcherWithMatrix(const QString &matrix, quint32 gapOpenPenalty,
                                                quint32 gapExtendPenalty)
{
    setAnalysisName(QStringLiteral("local alignment"));
    setupPairwiseAlignment(QStringLiteral("matcher"), matrix,
                           QMAnalysisArguments::integerArgument(gapOpenPenalty),
                           QMAnalysisArguments::integerArgument(gapExtendPenalty), {});
}

void QMSequenceAnalyzer::setupSuperMatcherWithMatrix(const QString &matrix, float gapOpenPenalty,
                                                     float gapExtendPenalty, quint32 alignmentWidth,
                                                     quint32 wordLength)
{
    setAnalysisName(QStringLiteral("local alignment"));
    // The width and word length are passed as extra arguments, since the other pairwise programs
    // have no use for them here.
    setupPairwiseAlignment(
        QStringLiteral("supermatcher"), matrix, QMAnalysisArguments::floatArgument(gapOpenPenalty),
        QMAnalysisArguments::floatArgument(gapExtendPenalty),
        QMAnalysisArguments().integer("-width", alignmentWidth).integer("-wordlen", wordLength));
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
    // The output is a picture, so the image interpreter is used and imageFormat must name a graph
    // type that both polydot and that interpreter can handle.
    prepareEMBOSSCommand(QStringLiteral("polydot"), QMAnalyzerIOGraphicsOutput,
                         QMImageOutputInterpreter::interpreter(),
                         QMAnalysisArguments()
                             .integer("-wordsize", wordSize)
                             .text("-graph", imageFormat)
                             .choice(drawBoxes, "-boxit", "-noboxit")
                             .integer("-gap", gapSize)
                             .text("-gtitle", QStringLiteral("polydot"))
                             .text("-gsubtitle", QStringLiteral(""))
                             .text("-gdesc", QStringLiteral("")));
}
