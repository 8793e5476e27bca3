// The set-ups of the analyses that the sequence windows run.
#include "analysis/QMSequenceAnalyzer.h"

#include "analysis/QMImageOutputInterpreter.h"
#include "analysis/QMSequenceOutputInterpreter.h"
#include "analysis/QMTableOutputInterpreter.h"
#include "analysis/QMTextOutputInterpreter.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QBuffer>
#include <QFileInfo>

// Turns the settings of single-sequence analyses into command lines and pairs each program with
// the interpreter that fits its output: sequence, table, plain text or image. Most methods store
// the analysis name, build the options and leave the rest to prepareEMBOSSCommand(). The BLAST
// set-up instead fills the command runner itself, from the stored sequences and the selected
// range, and does nothing while an analysis is running. Some options also depend on the molecule
// type or the EMBOSS version. Program, options and interpreter have to be changed together, or the
// output can't be read.
void QMSequenceAnalyzer::setupBackTranSeqWithCodonUsageFile(const QString &codonUsageFile)
{
    setAnalysisName(QStringLiteral("back translation"));
    prepareEMBOSSCommand(QStringLiteral("backtranseq"), QMAnalyzerIOFormattedOutput,
                         QMSequenceOutputInterpreter::interpreter(),
                         {QStringLiteral("-cfile"), codonUsageFile});
}

void QMSequenceAnalyzer::setupDanWithWindowSize(int windowSize, int shiftIncrement,
                                                float dnaConcentration, float saltConcentration)
{
    setAnalysisName(QStringLiteral("Tm calculation"));
    const std::optional<QMMoleculeType> type = inputMoleculeType();
    QMAnalysisArguments arguments;
    // The plot is turned off because the result is read as a table. The -rna flag needs a known
    // type that is RNA; when the type is unknown, it is left out and dan works with its DNA
    // default.
    arguments.integer("-windowsize", windowSize)
        .integer("-shiftincrement", shiftIncrement)
        .real("-dnaconc", dnaConcentration)
        .real("-saltconc", saltConcentration)
        .add("-noplot")
        .flagIf(type && type->isRNA(), "-rna");
    prepareEMBOSSCommand(QStringLiteral("dan"), QMAnalyzerIONamedArguments,
                         QMTableOutputInterpreter::interpreterForMeltingTemperatureTable(),
                         arguments);
}

void QMSequenceAnalyzer::setupPalindromeWithMinLength(int minLength, int maxLength, quint32 maxGap,
                                                      quint32 allowedMismatches,
                                                      bool reportOverlapping)
{
    setAnalysisName(QStringLiteral("inverted repeats search"));
    // The report is shown as text, so no table interpreter depends on its columns. The overlap
    // choice is always spelled out, which makes the result independent of the program's default.
    prepareEMBOSSCommand(QStringLiteral("palindrome"), 0, QMTextOutputInterpreter::interpreter(),
                         QMAnalysisArguments()
                             .integer("-minpallen", minLength)
                             .integer("-maxpallen", maxLength)
                             .integer("-gaplimit", maxGap)
                             .integer("-nummismatches", allowedMismatches)
                             .choice(reportOverlapping, "-overlap", "-nooverlap"));
}

void QMSequenceAnalyzer::setupEInvertedWithGapPenalty(int gapPenalty, int minScoreThreshold,
                                                      int matchScore, int mismatchScore,
                                                      int maxSeparation)
{
    setAnalysisName(QStringLiteral("inverted repeats search"));
    // Here -maxrepeat limits how far apart the two halves of an inverted repeat may lie. The
    // tandem repeat set-ups use the same option name for the size of the repeat unit.
    prepareEMBOSSCommand(QStringLiteral("einverted"), 0, QMTextOutputInterpreter::interpreter(),
                         QMAnalysisArguments()
                             .integer("-gap", gapPenalty)
                             .integer("-threshold", minScoreThreshold)
                             .integer("-match", matchScore)
                             .integer("-mismatch", mismatchScore)
                             .integer("-maxrepeat", maxSeparation));
}

// Translates the whole parameter set into eprimer3 options. Only the choice of task depends on the
// EMBOSS version; the other options are the same for all versions and are passed whatever the
// task, so the probe settings are sent even when no probe is wanted.
void QMSequenceAnalyzer::setupEPrimer3WithTask(const EPrimer3Parameters &p)
{
    setAnalysisName(QStringLiteral("primer search"));
    const int task = int(p.task);
    QMAnalysisArguments arguments;
    // Later versions choose primers and probe with two switches besides the task number, while
    // versions up to 2 get the number alone.
    if (embossVersion().major > 2) {
        const bool probe = p.task == PrimerTask::PCRPrimersAndHybridisationProbe ||
                           p.task == PrimerTask::HybridisationProbeOnly;
        // A search for a probe only gives -noprimer -hybridprobe, primers with a probe give
        // -primer -hybridprobe, and plain primers give -primer -nohybridprobe with task 1. Any
        // other task keeps its own enum value, so the numbers of PrimerTask are part of the
        // command line and can't be reordered freely.
        arguments.choice(p.task == PrimerTask::HybridisationProbeOnly, "-noprimer", "-primer")
            .choice(probe, "-hybridprobe", "-nohybridprobe")
            .integer("-task", p.task == PrimerTask::PCRPrimers ? 1 : task);
    } else {
        arguments.integer("-task", task);
    }
    // These helpers capture the argument list by reference, so each call below appends to the same
    // list that is handed over at the end.
    const auto integer = [&](const char *option, int value) { arguments.integer(option, value); };
    const auto real = [&](const char *option, float value) { arguments.real(option, value); };
    const auto text = [&](const char *option, const QString &value) {
        arguments.text(option, value);
    };
    integer("-numreturn", p.maxPrimers);
    // The regions and ranges are passed on as text without being checked here, so they must
    // already be in the notation that eprimer3 reads.
    text("-includedregion", p.includedRange);
    text("-target", p.targetRanges);
    text("-excludedregion", p.excludedRanges);
    text("-forwardinput", p.forwardInput);
    text("-reverseinput", p.reverseInput);
    integer("-gcclamp", p.requiredGCAtEnd);
    // In -osize, -otm and -ogcpercent the o means optimum, and the values apply to the primers.
    // The settings of the hybridisation probe have the longer prefix -oligo, as in -oligoosize.
    integer("-osize", p.optimumSize);
    integer("-minsize", p.minSize);
    integer("-maxsize", p.maxSize);
    real("-otm", p.optimumMeltingTemp);
    real("-mintm", p.minMeltingTemp);
    real("-maxtm", p.maxMeltingTemp);
    real("-maxdifftm", p.maxMeltingTempDifference);
    real("-ogcpercent", p.optimumPercentGC);
    real("-mingc", p.minPercentGC);
    real("-maxgc", p.maxPercentGC);
    real("-saltconc", p.saltConcentration);
    real("-dnaconc", p.dnaConcentration);
    integer("-maxpolyx", p.maxMononucleotideRepeat);
    text("-mispriminglibrary", p.misprimingLibraryFile);
    real("-maxmispriming", p.maxMispriming);
    real("-pairmaxmispriming", p.pairMaxMispriming);
    integer("-numnsaccepted", p.maxUnknownBases);
    real("-selfany", p.maxSelfComplementarity);
    real("-selfend", p.max3PrimeSelfComplementarity);
    real("-maxendstability", p.maxEndStability);
    // The product options describe the amplified stretch between the primers and not the primers
    // themselves: one optimum length, and a separate text with the acceptable ranges.
    integer("-productsize", p.productOptimumLength);
    text("-productsizerange", p.productAcceptableLengthRanges);
    real("-productotm", p.productOptimumMeltingTemp);
    real("-productmintm", p.productMinMeltingTemp);
    real("-productmaxtm", p.productMaxMeltingTemp);
    // From here on the options repeat the primer settings for the internal probe. A new primer
    // limit may need its counterpart in this block.
    text("-oligoexcludedregion", p.oligoExcludedRanges);
    text("-oligoinput", p.oligoInput);
    integer("-oligoosize", p.oligoOptimumSize);
    integer("-oligominsize", p.oligoMinSize);
    integer("-oligomaxsize", p.oligoMaxSize);
    real("-oligootm", p.oligoOptimumMeltingTemp);
    real("-oligomintm", p.oligoMinMeltingTemp);
    real("-oligomaxtm", p.oligoMaxMeltingTemp);
    real("-oligoogcpercent", p.oligoOptimumPercentGC);
    real("-oligomingc", p.oligoMinPercentGC);
    real("-oligomaxgc", p.oligoMaxPercentGC);
    real("-oligosaltconc", p.oligoSaltConcentration);
    real("-oligodnaconc", p.oligoDNAConcentration);
    real("-oligoselfany", p.oligoMaxSelfComplementarity);
    real("-oligoselfend", p.oligoMax3PrimeSelfComplementarity);
    integer("-oligomaxpolyx", p.oligoMaxMononucleotideRepeat);
    text("-oligomishyblibrary", p.oligoMishybridizingLibraryFile);
    real("-oligomaxmishyb", p.oligoMaxMishybridization);
    // Base numbering is fixed at 1, so reported positions count the first base as 1. The result is
    // taken from the program's report, so no extra files are asked for.
    arguments.choice(p.explain, "-explain", "-noexplain")
        .add("-nofile")
        .text("-firstbaseindex", QStringLiteral("1"))
        .choice(p.pickEvenIfInputInvalid, "-pickanyway", "-nopickanyway");
    prepareEMBOSSCommand(QStringLiteral("eprimer3"), 0, QMTextOutputInterpreter::interpreter(),
                         arguments);
}

void QMSequenceAnalyzer::setupEQuickTandemWithMaxRepeatSize(int maxRepeatSize, int thresholdScore)
{
    setAnalysisName(QStringLiteral("tandem repeats search"));
    // This quick search takes only an upper limit for the repeat size. It shares its table
    // interpreter with setupETandemWithMinRepeatSize(), so a change to that interpreter affects
    // both.
    prepareEMBOSSCommand(QStringLiteral("equicktandem"), 0,
                         QMTableOutputInterpreter::interpreterForTandemRepeatsTable(),
                         QMAnalysisArguments()
                             .integer("-maxrepeat", maxRepeatSize)
                             .integer("-threshold", thresholdScore));
}

void QMSequenceAnalyzer::setupETandemWithMinRepeatSize(int minRepeatSize, int maxRepeatSize,
                                                       int thresholdScore, bool allowNAsMismatch,
                                                       bool allowUniformConsensus)
{
    setAnalysisName(QStringLiteral("tandem repeats search"));
    // Both switches are written out in their positive or negative form, so that a false value
    // overrides the program's default instead of leaving it in force.
    prepareEMBOSSCommand(QStringLiteral("etandem"), 0,
                         QMTableOutputInterpreter::interpreterForTandemRepeatsTable(),
                         QMAnalysisArguments()
                             .integer("-minrepeat", minRepeatSize)
                             .integer("-maxrepeat", maxRepeatSize)
                             .integer("-threshold", thresholdScore)
                             .choice(allowNAsMismatch, "-mismatch", "-nomismatch")
                             .choice(allowUniformConsensus, "-uniform", "-nouniform"));
}

// Sets up a restriction site search. An empty list of enzymes means a search with all of them, not
// with none.
void QMSequenceAnalyzer::setupRestrictWithMinSiteLength(int minSiteLength,
                                                        const QStringList &enzymeNames,
                                                        int minCutsPerRE, int maxCutsPerRE,
                                                        bool allowBlunt, bool allowSticky,
                                                        bool allowAmbiguity, bool onlyCommercial)
{
    setAnalysisName(QStringLiteral("restriction site search"));
    const QStringList names =
        enzymeNames.isEmpty() ? QStringList{QStringLiteral("all")} : enzymeNames;
    const std::optional<QMMoleculeType> type = inputMoleculeType();
    QMAnalysisArguments arguments;
    // The names are joined with commas into one argument, so two entries EcoRI and BamHI become
    // "EcoRI,BamHI". The limit choice looks at the list after the default was filled in: an empty
    // selection has become the single entry "all" and gives -limit, while two names give -nolimit.
    // The plasmid flag, which lets sites span the ends of the sequence, needs a type that is known
    // to be circular.
    arguments.integer("-sitelen", minSiteLength)
        .text("-enzymes", names.join(QLatin1Char(',')))
        .integer("-min", minCutsPerRE)
        .integer("-max", maxCutsPerRE)
        .choice(allowBlunt, "-blunt", "-noblunt")
        .choice(allowSticky, "-sticky", "-nosticky")
        .choice(allowAmbiguity, "-ambiguity", "-noambiguity")
        .choice(onlyCommercial, "-commercial", "-nocommercial")
        .choice(names.size() == 1, "-limit", "-nolimit")
        .flagIf(type && type->isCircular(), "-plasmid");
    prepareEMBOSSCommand(QStringLiteral("restrict"), QMAnalyzerIONamedArguments,
                         QMTableOutputInterpreter::interpreterForRestrictionSiteTable(), arguments);
}

void QMSequenceAnalyzer::setupFuzzNucWithPattern(const QString &pattern, int numMismatches,
                                                 bool searchComplement)
{
    setAnalysisName(QStringLiteral("pattern search"));
    // With searchComplement the reverse strand is searched too. The result goes to the same kind
    // of table as that of fuzzpro, which has no such option because proteins have one strand.
    prepareEMBOSSCommand(QStringLiteral("fuzznuc"), 0,
                         QMTableOutputInterpreter::interpreterForPatternSearchTable(),
                         QMAnalysisArguments()
                             .text("-pattern", pattern)
                             .integer("-pmismatch", numMismatches)
                             .choice(searchComplement, "-complement", "-nocomplement"));
}

void QMSequenceAnalyzer::setupFuzzProWithPattern(const QString &pattern, int numMismatches)
{
    setAnalysisName(QStringLiteral("pattern search"));
    prepareEMBOSSCommand(
        QStringLiteral("fuzzpro"), 0, QMTableOutputInterpreter::interpreterForPatternSearchTable(),
        QMAnalysisArguments().text("-pattern", pattern).integer("-pmismatch", numMismatches));
}

void QMSequenceAnalyzer::setupRevSeqWithReverse(bool reverse, bool complement)
{
    // Both flags must be tested together first; otherwise a combined run would be named after just
    // one of its two steps. With neither flag set, a neutral name is used.
    if (reverse && complement)
        setAnalysisName(QStringLiteral("reverse & complement"));
    else if (reverse)
        setAnalysisName(QStringLiteral("reverse"));
    else if (complement)
        setAnalysisName(QStringLiteral("complement"));
    else
        setAnalysisName(QStringLiteral("analysis"));
    // Revseq reverses and complements by default, so a false value must be passed as the -no form.
    // Leaving out the option would carry out the step that was not wanted.
    prepareEMBOSSCommand(QStringLiteral("revseq"), QMAnalyzerIOFormattedOutput,
                         QMSequenceOutputInterpreter::interpreter(),
                         QMAnalysisArguments()
                             .choice(reverse, "-reverse", "-noreverse")
                             .choice(complement, "-complement", "-nocomplement"));
}

void QMSequenceAnalyzer::setupSeqRet()
{
    setAnalysisName(QStringLiteral("sequence extraction"));
    // The -feature option makes seqret carry the feature annotation along with the sequence.
    prepareEMBOSSCommand(QStringLiteral("seqret"), QMAnalyzerIOFormattedOutput,
                         QMSequenceOutputInterpreter::interpreter(), {QStringLiteral("-feature")});
}

void QMSequenceAnalyzer::setupTranSeqWithFrame(const QString &frame, int table)
{
    setAnalysisName(QStringLiteral("translation"));
    // The frame is text because transeq also accepts values such as F, R and 6, which stand for
    // several frames, besides single numbers. The table is the number of the genetic code.
    prepareEMBOSSCommand(QStringLiteral("transeq"), QMAnalyzerIOFormattedOutput,
                         QMSequenceOutputInterpreter::interpreter(),
                         QMAnalysisArguments().text("-frame", frame).integer("-table", table));
}

void QMSequenceAnalyzer::setupPepInfoWithPropertiesPlot(bool propertiesPlot, bool hydropathyPlot,
                                                        quint32 windowSize,
                                                        const QString &propertiesDataFile,
                                                        const QString &hydropathyDataFile,
                                                        const QString &imageFormat)
{
    setAnalysisName(QStringLiteral("protein information plot"));
    // Pepinfo also writes its values as text; these are discarded, and only the picture reaches
    // the image interpreter. The window size affects the hydropathy plot only.
    prepareEMBOSSCommand(QStringLiteral("pepinfo"), QMAnalyzerIOGraphicsOutput,
                         QMImageOutputInterpreter::interpreter(),
                         QMAnalysisArguments()
                             .choice(propertiesPlot, "-generalplot", "-nogeneralplot")
                             .choice(hydropathyPlot, "-hydropathyplot", "-nohydropathyplot")
                             .integer("-hwindow", windowSize)
                             .text("-aaproperties", propertiesDataFile)
                             .text("-aahydropathy", hydropathyDataFile)
                             .text("-outfile", QStringLiteral("/dev/null"))
                             .text("-graph", imageFormat));
}

void QMSequenceAnalyzer::setupPepStats()
{
    setAnalysisName(QStringLiteral("protein statistics"));
    prepareEMBOSSCommand(QStringLiteral("pepstats"), 0, QMTextOutputInterpreter::interpreter(), {});
}

// Sets up a BLAST search of the stored sequences. The database is given as a path, and its folder
// becomes the working directory.
void QMSequenceAnalyzer::setupBlastAllWithProgram(const QString &program, const QString &database,
                                                  float expectation)
{
    // The runner and the interpreter belong to the running analysis, so nothing may be changed
    // until it has finished.
    if (m_running)
        return;
    setAnalysisName(QStringLiteral("BLAST search"));
    m_commandRunner->setCommandPath(
        QMQuarrowController::sharedInstance().pathToBLASTCommand(QStringLiteral("blastall")));
    // The path is split in two: /data/db/nr gives the working directory /data/db and the argument
    // -d nr. This keeps the folder out of -d, where blastall takes a space as the start of another
    // database name. The two parts depend on each other, so a later change of the working
    // directory would make the database impossible to find.
    const QFileInfo databaseFile(database);
    m_commandRunner->setWorkingDirectory(databaseFile.path());
    m_outputInterpreter = QMTableOutputInterpreter::interpreterForBLASTTable();

    // The query is sent through standard input, which blastall reads when no input file is named.
    // The array is complete only after writeTo(), so it is passed on after that call.
    QByteArray input;
    QBuffer buffer(&input);
    buffer.open(QIODevice::WriteOnly);
    m_sequences->writeTo(&buffer, QStringLiteral("fasta"));
    m_commandRunner->setInputData(input);

    QMAnalysisArguments arguments;
    // The report layout chosen with -m has to be the one that the BLAST table interpreter set
    // above can read, so the two must change together.
    arguments.text("-p", program)
        .text("-d", databaseFile.fileName())
        .real("-e", expectation)
        .text("-m", QStringLiteral("9"));
    // Without a range the -L option is left out and the search isn't limited to a part of the
    // query.
    if (!m_sequenceRange.isNotFound()) {
        // The stored range counts from 0 and has a length, while -L wants a first and a last
        // position counted from 1. Location 9 with length 20 becomes "10,29": the start is 9 + 1,
        // and the end, 9 + 20, needs no further correction because the last position is included.
        // The location is widened to 64 bits before the length is added, so that a large sum
        // doesn't wrap around.
        arguments.text("-L", QStringLiteral("%1,%2").arg(
                                 QMAnalysisArguments::integerArgument(m_sequenceRange.location + 1),
                                 QMAnalysisArguments::integerArgument(
                                     qint64(m_sequenceRange.location) + m_sequenceRange.length)));
    }
    m_commandRunner->setArguments(arguments);
}
