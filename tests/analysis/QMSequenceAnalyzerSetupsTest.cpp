// The command lines that the set-ups of every analysis build.
#include "analysis/QMSequenceAnalyzer.h"

#include "AnalysisTestSupport.h"
#include "analysis/QMImageOutputInterpreter.h"
#include "analysis/QMSequenceOutputInterpreter.h"
#include "analysis/QMTableOutputInterpreter.h"
#include "analysis/QMTextOutputInterpreter.h"
#include "support/QtPrinters.h"
#include "tools/QMCommandRunner.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

namespace {

// Keys for the kinds of input. A table row stores a key and not the sequences, so check() builds a
// new array for each row.
enum class Input
{
    DNA,
    RNA,
    CircularDNA,
    Protein,
    // Holds the same bases as DNA but a default-made molecule type, so a difference in the command
    // line comes from the type and not from the letters. The t_coffee row expects the -type option
    // to be left out for it.
    Unknown,
    // Two sequences with the same bases under the names "a" and "b". The FASTA test relies on
    // these names and on their order.
    TwoDNAs,
};

// Builds the array for a key, with a name for each sequence that shows up where a command line
// sends FASTA.
QMSequenceArrayPtr inputOf(Input input)
{
    // Twenty bases. The BLAST and MUSCLE tests spell these letters out in the input they expect,
    // and the range {4, 10} must fit inside them, so a change here has to be made there too.
    const QByteArray dna = "ACGTACGTAAGAATTCGGCT";
    switch (input) {
    case Input::DNA:
        return arrayOf({dnaSequence("d", dna)});
    // Written with U in place of T and typed as RNA. The type is what the "dan on RNA" row depends
    // on: the input keeps its embl prefix and -rna is added at the end.
    case Input::RNA:
        return arrayOf(
            {makeSequence("r", "ACGUACGUAAGAAUUCGG", QMMoleculeType().rnaMoleculeType())});
    // Same bases as the DNA input, so the -plasmid expected at the end of the restrict command
    // line comes from the circular type.
    case Input::CircularDNA:
        return arrayOf(
            {makeSequence("c", dna, QMMoleculeType().dnaMoleculeType().circularMoleculeType())});
    case Input::Protein:
        return arrayOf({proteinSequence("p", "MKTAYIAKQRQISFVKSHFS")});
    case Input::Unknown:
        return arrayOf({makeSequence("u", dna, QMMoleculeType())});
    case Input::TwoDNAs:
        return arrayOf({dnaSequence("a", dna), dnaSequence("b", dna)});
    }
    // Reached only for a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new key gets no case.
    return nullptr;
}

// What an interpreter is, as text: "table 1", "sequence fasta", "shared", "text", "image".
QString describe(const QMAnalysisOutputInterpreterPtr &interpreter)
{
    // Must come first: a cast of a null pointer gives null again, so without this test a missing
    // interpreter would run through all the casts and be reported as "other".
    if (!interpreter)
        return QStringLiteral("none");
    // The type is written as its number, so the rows fix the numeric values: restrict expects
    // "table 1" and dan "table 2". Renumbering the table types breaks these rows.
    if (auto table = std::dynamic_pointer_cast<QMTableOutputInterpreter>(interpreter))
        return QStringLiteral("table %1").arg(table->tableType());
    if (auto sequence = std::dynamic_pointer_cast<QMSequenceOutputInterpreter>(interpreter)) {
        // Compares the pointers, not the formats. An interpreter made separately is described by
        // its format, as in "sequence fasta", even if it would read the same output as the shared
        // one.
        if (sequence == QMSequenceOutputInterpreter::interpreter())
            return QStringLiteral("shared");
        return QStringLiteral("sequence ") + sequence->formatIdentifier();
    }
    if (std::dynamic_pointer_cast<QMTextOutputInterpreter>(interpreter))
        return QStringLiteral("text");
    if (std::dynamic_pointer_cast<QMImageOutputInterpreter>(interpreter))
        return QStringLiteral("image");
    // No row expects this text, so an interpreter of a class not listed above makes its row fail
    // instead of passing unnoticed.
    return QStringLiteral("other");
}

// One row of a table: which input to build, which set-up to call on it and what the analyzer must
// then hold. The rows are filled by position, so the order of the fields matters.
struct SetupCase
{
    const char *title;
    Input input;
    // Called after the analyzer has been made with its input, because the molecule type and the
    // number of sequences are settled by then and the set-up only adds the options.
    std::function<void(QMSequenceAnalyzer &)> setup;
    // The name can depend on the arguments and not only on the program: revseq gives "reverse &
    // complement", "reverse", "complement" or, with both switches off, "analysis".
    QString name;
    // A bare name stands for a program in the EMBOSS folder of the fake tools. A text that starts
    // with a slash is taken as the whole path.
    QString program;
    // The text that describe() gives for the interpreter.
    QString interpreter;
    // The whole command line, temporary paths as "$EXTRA" and "$RESULT".
    QStringList arguments;
};

class QMSequenceAnalyzerSetupsTest : public ::testing::Test
{
protected:
    // The options depend on the EMBOSS version, so each test starts from a fixed one. The tests
    // that compare versions set others as they go, and this call puts the version back for the
    // next test.
    void SetUp() override { tools.setEMBOSSVersion(QStringLiteral("6.6.0.0")); }

    // Makes the arguments comparable with fixed text, since the temporary paths are not known in
    // advance. It replaces the path inside an argument and not the whole argument, so a format
    // prefix stays: "embl::" and the result path become "embl::$RESULT".
    static QStringList placeheld(const QMSequenceAnalyzer &analyzer)
    {
        QStringList arguments = analyzer.commandRunner()->arguments();
        for (QString &argument : arguments) {
            // The test is needed because QString::replace with an empty search text would put the
            // placeholder around every character. A set-up without an extra file has nothing to
            // replace.
            if (!analyzer.extraFile().isNull())
                argument.replace(analyzer.extraFile(), QStringLiteral("$EXTRA"));
            if (!analyzer.resultFile().isNull())
                argument.replace(analyzer.resultFile(), QStringLiteral("$RESULT"));
        }
        return arguments;
    }

    // Runs one row on an analyzer of its own. It uses EXPECT throughout, so a row that fails still
    // reports all its differences and the loop goes on to the next row.
    void check(const SetupCase &c)
    {
        // Adds the row's title to each failure below; without it they would all point at the same
        // lines for every row.
        SCOPED_TRACE(c.title);
        QMSequenceAnalyzer analyzer(inputOf(c.input));
        c.setup(analyzer);
        EXPECT_EQ(analyzer.analysisName(), c.name);
        // For example, "dan" becomes the root of the fake tools followed by "/emboss/bin/dan".
        EXPECT_EQ(analyzer.commandRunner()->commandPath(),
                  c.program.startsWith('/') ? c.program
                                            : tools.root() + "/emboss/bin/" + c.program);
        EXPECT_EQ(describe(analyzer.outputInterpreter()), c.interpreter);
        // Compares the complete list, so the order counts, and so do empty arguments and options
        // that should not be there.
        EXPECT_EQ(placeheld(analyzer), c.arguments);
    }

    // Its root is the start of the program paths expected here, for EMBOSS and for BLAST alike.
    FakeToolsTree tools;
};

// EMBOSS takes a format and a file joined by two colons, so this reads EMBL format from standard
// input. RNA input uses it too.
const QString dnaIn = QStringLiteral("embl::/dev/stdin");
const QString proteinIn = QStringLiteral("swissprot::/dev/stdin");

// The options expected after the task when eprimer3 is set up with default parameters. The version
// test below changes some of these parameters and looks at single options instead.
QStringList ePrimer3Options()
{
    // A text option that is not set still has its empty value after it; if that were dropped, the
    // next option's name would stand where the value belongs. Whole numbers are written plainly
    // and the others with six decimals. Switches such as -explain and -nopickanyway have no value.
    return {"-numreturn",
            "5",
            "-includedregion",
            "",
            "-target",
            "",
            "-excludedregion",
            "",
            "-forwardinput",
            "",
            "-reverseinput",
            "",
            "-gcclamp",
            "0",
            "-osize",
            "20",
            "-minsize",
            "18",
            "-maxsize",
            "27",
            "-otm",
            "60.000000",
            "-mintm",
            "57.000000",
            "-maxtm",
            "63.000000",
            "-maxdifftm",
            "100.000000",
            "-ogcpercent",
            "50.000000",
            "-mingc",
            "20.000000",
            "-maxgc",
            "80.000000",
            "-saltconc",
            "50.000000",
            "-dnaconc",
            "50.000000",
            "-maxpolyx",
            "5",
            "-mispriminglibrary",
            "",
            "-maxmispriming",
            "12.000000",
            "-pairmaxmispriming",
            "24.000000",
            "-numnsaccepted",
            "0",
            "-selfany",
            "8.000000",
            "-selfend",
            "3.000000",
            "-maxendstability",
            "9.000000",
            "-productsize",
            "200",
            "-productsizerange",
            "100-300",
            "-productotm",
            "0.000000",
            "-productmintm",
            "-1000000.000000",
            "-productmaxtm",
            "1000000.000000",
            "-oligoexcludedregion",
            "",
            "-oligoinput",
            "",
            "-oligoosize",
            "20",
            "-oligominsize",
            "18",
            "-oligomaxsize",
            "27",
            "-oligootm",
            "60.000000",
            "-oligomintm",
            "57.000000",
            "-oligomaxtm",
            "63.000000",
            "-oligoogcpercent",
            "50.000000",
            "-oligomingc",
            "20.000000",
            "-oligomaxgc",
            "80.000000",
            "-oligosaltconc",
            "50.000000",
            "-oligodnaconc",
            "50.000000",
            "-oligoselfany",
            "12.000000",
            "-oligoselfend",
            "12.000000",
            "-oligomaxpolyx",
            "5",
            "-oligomishyblibrary",
            "",
            "-oligomaxmishyb",
            "12.000000",
            "-explain",
            "-nofile",
            "-firstbaseindex",
            "1",
            "-nopickanyway"};
}

// The four arguments that start the command line of programs that take input and output by
// position and write text to standard output. The options therefore begin at index 4. The rows for
// dan and restrict are written out because they name -sequence and -outfile.
QStringList dnaBase(const QStringList &options)
{
    return QStringList{dnaIn, "/dev/stdout", "-auto", "-snucleotide1"} + options;
}

} // namespace

TEST_F(QMSequenceAnalyzerSetupsTest, SequenceAnalyses)
{
    using A = QMSequenceAnalyzer;
    // Several values test how numbers are written. 0.1f is not exactly 0.1, yet gives 0.100000
    // with six decimals. 4000000000 is above 2147483647, the largest signed 32-bit number, so the
    // gap limit must be written as unsigned. The mismatch score -4 keeps its sign.
    const SetupCase cases[] = {
        {"backtranseq",
         Input::Protein,
         [](A &a) { a.setupBackTranSeqWithCodonUsageFile("Ehum.cut"); },
         "back translation",
         "backtranseq",
         "shared",
         {proteinIn, "swissprot::/dev/stdout", "-auto", "-sprotein1", "-cfile", "Ehum.cut"}},
        {"dan on DNA",
         Input::DNA,
         [](A &a) { a.setupDanWithWindowSize(20, 5, 50, 50); },
         "Tm calculation",
         "dan",
         "table 2",
         {"-sequence", dnaIn, "-outfile", "/dev/stdout", "-auto", "-snucleotide1", "-windowsize",
          "20", "-shiftincrement", "5", "-dnaconc", "50.000000", "-saltconc", "50.000000",
          "-noplot"}},
        {"dan on RNA",
         Input::RNA,
         [](A &a) { a.setupDanWithWindowSize(20, 5, 0.1f, 50); },
         "Tm calculation",
         "dan",
         "table 2",
         {"-sequence", dnaIn, "-outfile", "/dev/stdout", "-auto", "-snucleotide1", "-windowsize",
          "20", "-shiftincrement", "5", "-dnaconc", "0.100000", "-saltconc", "50.000000", "-noplot",
          "-rna"}},
        {"palindrome", Input::DNA,
         [](A &a) { a.setupPalindromeWithMinLength(10, 100, 100, 0, true); },
         "inverted repeats search", "palindrome", "text",
         dnaBase({"-minpallen", "10", "-maxpallen", "100", "-gaplimit", "100", "-nummismatches",
                  "0", "-overlap"})},
        {"palindrome without overlaps", Input::DNA,
         [](A &a) { a.setupPalindromeWithMinLength(10, 100, 4000000000u, 2, false); },
         "inverted repeats search", "palindrome", "text",
         dnaBase({"-minpallen", "10", "-maxpallen", "100", "-gaplimit", "4000000000",
                  "-nummismatches", "2", "-nooverlap"})},
        {"einverted", Input::DNA, [](A &a) { a.setupEInvertedWithGapPenalty(12, 50, 3, -4, 2000); },
         "inverted repeats search", "einverted", "text",
         dnaBase({"-gap", "12", "-threshold", "50", "-match", "3", "-mismatch", "-4", "-maxrepeat",
                  "2000"})},
        {"eprimer3", Input::DNA, [](A &a) { a.setupEPrimer3WithTask({}); }, "primer search",
         "eprimer3", "text",
         dnaBase(QStringList{"-primer", "-nohybridprobe", "-task", "1"} + ePrimer3Options())},
        {"equicktandem", Input::DNA, [](A &a) { a.setupEQuickTandemWithMaxRepeatSize(600, 20); },
         "tandem repeats search", "equicktandem", "table 3",
         dnaBase({"-maxrepeat", "600", "-threshold", "20"})},
        {"etandem", Input::DNA,
         [](A &a) { a.setupETandemWithMinRepeatSize(10, 20, 20, true, false); },
         "tandem repeats search", "etandem", "table 3",
         dnaBase({"-minrepeat", "10", "-maxrepeat", "20", "-threshold", "20", "-mismatch",
                  "-nouniform"})},
        {"etandem other switches", Input::DNA,
         [](A &a) { a.setupETandemWithMinRepeatSize(10, 20, 20, false, true); },
         "tandem repeats search", "etandem", "table 3",
         dnaBase({"-minrepeat", "10", "-maxrepeat", "20", "-threshold", "20", "-nomismatch",
                  "-uniform"})},
        {"restrict with all enzymes",
         Input::DNA,
         [](A &a) {
             // An empty list of enzymes is written as "all". Of the four switches, the first three
             // give -blunt, -sticky and -ambiguity, and the last, being false, gives
             // -nocommercial.
             a.setupRestrictWithMinSiteLength(4, {}, 1, 2000000000, true, true, true, false);
         },
         "restriction site search",
         "restrict",
         "table 1",
         {"-sequence", dnaIn, "-outfile", "/dev/stdout", "-auto", "-snucleotide1", "-sitelen", "4",
          "-enzymes", "all", "-min", "1", "-max", "2000000000", "-blunt", "-sticky", "-ambiguity",
          "-nocommercial", "-limit"}},
        {"restrict with two enzymes on a plasmid",
         Input::CircularDNA,
         [](A &a) {
             // Two enzymes become one argument, joined by a comma without a space. The switches
             // are the reverse of the row above. No argument of the set-up stands for -limit: in
             // these rows it appears with -nocommercial, and -nolimit with -commercial.
             a.setupRestrictWithMinSiteLength(6, {"EcoRI", "BamHI"}, 2, 3, false, false, false,
                                              true);
         },
         "restriction site search",
         "restrict",
         "table 1",
         {"-sequence", dnaIn,     "-outfile", "/dev/stdout", "-auto",        "-snucleotide1",
          "-sitelen",  "6",       "-enzymes", "EcoRI,BamHI", "-min",         "2",
          "-max",      "3",       "-noblunt", "-nosticky",   "-noambiguity", "-commercial",
          "-nolimit",  "-plasmid"}},
        {"restrict with one enzyme",
         Input::DNA,
         [](A &a) {
             // The step between the other two rows: a list with a single enzyme gives its bare
             // name, neither "all" nor a comma.
             a.setupRestrictWithMinSiteLength(4, {"EcoRI"}, 1, 9, true, true, true, false);
         },
         "restriction site search",
         "restrict",
         "table 1",
         {"-sequence", dnaIn, "-outfile", "/dev/stdout", "-auto", "-snucleotide1", "-sitelen", "4",
          "-enzymes", "EcoRI", "-min", "1", "-max", "9", "-blunt", "-sticky", "-ambiguity",
          "-nocommercial", "-limit"}},
        {"fuzznuc", Input::DNA, [](A &a) { a.setupFuzzNucWithPattern("GAATTC", 0, true); },
         "pattern search", "fuzznuc", "table 4",
         dnaBase({"-pattern", "GAATTC", "-pmismatch", "0", "-complement"})},
        {"fuzznuc one strand", Input::DNA,
         [](A &a) { a.setupFuzzNucWithPattern("GA[AT]", 1, false); }, "pattern search", "fuzznuc",
         "table 4", dnaBase({"-pattern", "GA[AT]", "-pmismatch", "1", "-nocomplement"})},
        {"fuzzpro",
         Input::Protein,
         [](A &a) { a.setupFuzzProWithPattern("K-x-[ST]", 0); },
         "pattern search",
         "fuzzpro",
         "table 4",
         {proteinIn, "/dev/stdout", "-auto", "-sprotein1", "-pattern", "K-x-[ST]", "-pmismatch",
          "0"}},
        {"revseq both",
         Input::DNA,
         [](A &a) { a.setupRevSeqWithReverse(true, true); },
         "reverse & complement",
         "revseq",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-reverse", "-complement"}},
        {"revseq reverse",
         Input::DNA,
         [](A &a) { a.setupRevSeqWithReverse(true, false); },
         "reverse",
         "revseq",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-reverse", "-nocomplement"}},
        {"revseq complement",
         Input::DNA,
         [](A &a) { a.setupRevSeqWithReverse(false, true); },
         "complement",
         "revseq",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-noreverse", "-complement"}},
        {"revseq neither",
         Input::DNA,
         [](A &a) { a.setupRevSeqWithReverse(false, false); },
         "analysis",
         "revseq",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-noreverse", "-nocomplement"}},
        {"seqret",
         Input::DNA,
         [](A &a) { a.setupSeqRet(); },
         "sequence extraction",
         "seqret",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-feature"}},
        {"transeq",
         Input::DNA,
         [](A &a) { a.setupTranSeqWithFrame("F", 11); },
         "translation",
         "transeq",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-frame", "F", "-table", "11"}},
        {"pepinfo",
         Input::Protein,
         [](A &a) {
             // The two switches differ, so a mix-up between the general and the hydropathy plot
             // would show. The text output goes to /dev/null because the result is an image, and
             // no argument names a file for that image.
             a.setupPepInfoWithPropertiesPlot(false, true, 9, "Eaa_properties.dat",
                                              "Eaa_hydropathy.dat", "png");
         },
         "protein information plot",
         "pepinfo",
         "image",
         {proteinIn, "-auto", "-nogprompt", "-sprotein1", "-nogeneralplot", "-hydropathyplot",
          "-hwindow", "9", "-aaproperties", "Eaa_properties.dat", "-aahydropathy",
          "Eaa_hydropathy.dat", "-outfile", "/dev/null", "-graph", "png"}},
        {"pepstats",
         Input::Protein,
         [](A &a) { a.setupPepStats(); },
         "protein statistics",
         "pepstats",
         "text",
         {proteinIn, "/dev/stdout", "-auto", "-sprotein1"}},
    };
    for (const SetupCase &c : cases)
        check(c);
}

// Checks how the task is written for old and new EMBOSS versions, and that parameters moved away
// from their defaults reach the command line.
TEST_F(QMSequenceAnalyzerSetupsTest, EPrimer3TaskByEMBOSSVersion)
{
    using Task = QMSequenceAnalyzer::PrimerTask;
    struct Case
    {
        QString version;
        Task task;
        // Only the start of the options, where the versions differ. The rest is checked by name in
        // the loop.
        QStringList options;
    };
    // Before 3.0.0 there is just a task number; from 3.0.0 two switches for primer and probe come
    // first. PCRPrimers is 0 in 2.9.0 but 1 in 3.0.0, while ForwardPrimerOnly is 2 in both styles.
    // A null version takes the old style.
    const Case cases[] = {
        {"2.9.0", Task::PCRPrimers, {"-task", "0"}},
        {"2.9.0", Task::HybridisationProbeOnly, {"-task", "4"}},
        {QString(), Task::ForwardPrimerOnly, {"-task", "2"}},
        {"3.0.0", Task::PCRPrimers, {"-primer", "-nohybridprobe", "-task", "1"}},
        {"3.0.0", Task::PCRPrimersAndHybridisationProbe, {"-primer", "-hybridprobe", "-task", "1"}},
        {"3.0.0", Task::ForwardPrimerOnly, {"-primer", "-nohybridprobe", "-task", "2"}},
        {"3.0.0", Task::ReversePrimerOnly, {"-primer", "-nohybridprobe", "-task", "3"}},
        {"6.6.0.0", Task::HybridisationProbeOnly, {"-noprimer", "-hybridprobe", "-task", "4"}},
    };
    for (const Case &c : cases) {
        // Must come before the set-up, which picks the options by version.
        tools.setEMBOSSVersion(c.version);
        QMSequenceAnalyzer analyzer(inputOf(Input::DNA));
        QMSequenceAnalyzer::EPrimer3Parameters parameters;
        parameters.task = c.task;
        // This and the next two settings are the opposite of what ePrimer3Options() lists:
        // -explain, -nopickanyway and an empty included region.
        parameters.explain = false;
        parameters.pickEvenIfInputInvalid = true;
        parameters.includedRange = "10,400";
        analyzer.setupEPrimer3WithTask(parameters);
        const QStringList arguments = analyzer.commandRunner()->arguments();
        // Skips the four arguments of dnaBase() and takes as many as the row lists, two for the
        // old style and four for the new.
        EXPECT_EQ(arguments.mid(4, c.options.size()), c.options)
            << c.version.toStdString() << int(c.task);
        // If the option were missing, indexOf would give -1 and this would read the first
        // argument, the input, so the check fails without reading outside the list.
        EXPECT_EQ(arguments.at(arguments.indexOf("-includedregion") + 1), "10,400");
        EXPECT_EQ(arguments.last(), "-pickanyway");
        EXPECT_TRUE(arguments.contains("-noexplain"));
    }
}

TEST_F(QMSequenceAnalyzerSetupsTest, AlignmentAnalyses)
{
    using A = QMSequenceAnalyzer;
    // The start shared by the programs that align two sequences: one is read from standard input,
    // the other from the extra file, whose path has no format prefix.
    const QStringList pair{dnaIn,   "$EXTRA",        "/dev/stdout",
                           "-auto", "-snucleotide1", "-snucleotide2"};
    // Number formats follow the program: needle and water write gap penalties with six decimals,
    // stretcher and matcher as whole numbers. Emma writes to a result file and the others to
    // standard output, except polydot, which names no output. Kalign has no file arguments at all.
    const SetupCase cases[] = {
        {"emma fast on DNA",
         Input::TwoDNAs,
         [](A &a) {
             // The order of the call is not that of the command line: the numbers 1, 5, 5, 3 near
             // the end become -ktup 1, -topdiags 5, -window 5 and -gapw 3. The two fives cannot be
             // told apart here; the protein row uses different values. The last false gives
             // -nopercent.
             a.setupEmmaFastWithMatrix('i', 10, 5, 8, 30, false, false, false, 1, 5, 5, 3, false);
         },
         "multiple alignment",
         "emma",
         "shared",
         {dnaIn,
          "embl::$RESULT",
          "-auto",
          "-snucleotide1",
          "-dendoutfile",
          "/dev/null",
          "-noslow",
          "-ktup",
          "1",
          "-gapw",
          "3",
          "-topdiags",
          "5",
          "-window",
          "5",
          "-nopercent",
          "-dnamatrix",
          "i",
          "-gapopen",
          "10.000000",
          "-gapextend",
          "5.000000",
          "-gapdist",
          "8",
          "-maxdiv",
          "30",
          "-noendgaps"}},
        {"emma fast on protein",
         Input::Protein,
         [](A &a) {
             // With 2, 4, 6, 3 each number shows its own option: -ktup 2, -topdiags 4, -window 6,
             // -gapw 3. A true switch adds nothing, so -noendgaps and -nopercent are gone. The two
             // false ones give -norgap and -nohgap, which the DNA row leaves out although they are
             // false there too.
             a.setupEmmaFastWithMatrix('B', 10, 0.2f, 8, 30, true, false, false, 2, 4, 6, 3, true);
         },
         "multiple alignment",
         "emma",
         "shared",
         {proteinIn,
          "swissprot::$RESULT",
          "-auto",
          "-sprotein1",
          "-dendoutfile",
          "/dev/null",
          "-noslow",
          "-ktup",
          "2",
          "-gapw",
          "3",
          "-topdiags",
          "4",
          "-window",
          "6",
          "-matrix",
          "B",
          "-gapopen",
          "10.000000",
          "-gapextend",
          "0.200000",
          "-gapdist",
          "8",
          "-maxdiv",
          "30",
          "-norgap",
          "-nohgap"}},
        {"emma slow on DNA",
         Input::TwoDNAs,
         [](A &a) {
             // The matrix and penalties of the pairwise step are passed last but written first, as
             // -pwdnamatrix i, -pwgapopen and -pwgapextend. Matrix c with 15 and 6.66 belongs to
             // the final alignment. The slow form also has its own analysis name.
             a.setupEmmaSlowWithMatrix('c', 15, 6.66f, 8, 30, true, false, false, 'i', 10, 0.1f);
         },
         "ClustalW multiple alignment",
         "emma",
         "shared",
         {dnaIn,
          "embl::$RESULT",
          "-auto",
          "-snucleotide1",
          "-dendoutfile",
          "/dev/null",
          "-slow",
          "-pwdnamatrix",
          "i",
          "-pwgapopen",
          "10.000000",
          "-pwgapextend",
          "0.100000",
          "-dnamatrix",
          "c",
          "-gapopen",
          "15.000000",
          "-gapextend",
          "6.660000",
          "-gapdist",
          "8",
          "-maxdiv",
          "30"}},
        {"kalign",
         Input::TwoDNAs,
         [](A &a) { a.setupKalignWithGapOpenPenalty(11, 0.85f, 0.45f, 0); },
         "Kalign multiple alignment",
         "kalign",
         "sequence fasta",
         {"-gpo", "11.000000", "-gpe", "0.850000", "-tgpe", "0.450000", "-bonus", "0.000000",
          "-format", "fasta"}},
        {"muscle",
         Input::TwoDNAs,
         [](A &a) { a.setupMUSCLEWithMaxIterations(16, true); },
         "MUSCLE multiple alignment",
         "muscle",
         "sequence fasta",
         {"-in", "/dev/stdin", "-out", "/dev/stdout", "-maxiters", "16", "-diags"}},
        {"muscle without diagonals",
         Input::TwoDNAs,
         [](A &a) { a.setupMUSCLEWithMaxIterations(2, false); },
         "MUSCLE multiple alignment",
         "muscle",
         "sequence fasta",
         {"-in", "/dev/stdin", "-out", "/dev/stdout", "-maxiters", "2"}},
        {"t_coffee on DNA",
         Input::TwoDNAs,
         [](A &a) { a.setupTCOFFEE(); },
         "T-COFFEE multiple alignment",
         "t_coffee",
         "sequence fasta",
         {"stdin", "-outfile=stdout", "-output=fasta_aln", "-type=DNA"}},
        {"t_coffee on protein",
         Input::Protein,
         [](A &a) { a.setupTCOFFEE(); },
         "T-COFFEE multiple alignment",
         "t_coffee",
         "sequence fasta",
         {"stdin", "-outfile=stdout", "-output=fasta_aln", "-type=PROTEIN"}},
        {"t_coffee on an unknown type",
         Input::Unknown,
         [](A &a) { a.setupTCOFFEE(); },
         "T-COFFEE multiple alignment",
         "t_coffee",
         "sequence fasta",
         {"stdin", "-outfile=stdout", "-output=fasta_aln"}},
        {"needle", Input::TwoDNAs, [](A &a) { a.setupNeedleWithMatrix("EDNAFULL", 10, 0.5f); },
         "global alignment", "needle", "sequence fasta",
         pair + QStringList{"-datafile", "EDNAFULL", "-gapopen", "10.000000", "-gapextend",
                            "0.500000", "-aformat", "fasta"}},
        {"stretcher", Input::TwoDNAs, [](A &a) { a.setupStretcherWithMatrix("EDNAFULL", 16, 4); },
         "global alignment", "stretcher", "sequence fasta",
         pair + QStringList{"-datafile", "EDNAFULL", "-gapopen", "16", "-gapextend", "4",
                            "-aformat", "fasta"}},
        {"water", Input::TwoDNAs, [](A &a) { a.setupWaterWithMatrix("EDNAFULL", 10, 0.5f); },
         "local alignment", "water", "sequence fasta",
         pair + QStringList{"-datafile", "EDNAFULL", "-gapopen", "10.000000", "-gapextend",
                            "0.500000", "-aformat", "fasta"}},
        {"matcher", Input::TwoDNAs, [](A &a) { a.setupMatcherWithMatrix("EDNAFULL", 16, 4); },
         "local alignment", "matcher", "sequence fasta",
         pair + QStringList{"-datafile", "EDNAFULL", "-gapopen", "16", "-gapextend", "4",
                            "-aformat", "fasta"}},
        {"supermatcher", Input::TwoDNAs,
         [](A &a) { a.setupSuperMatcherWithMatrix("EDNAFULL", 10, 0.5f, 16, 6); },
         "local alignment", "supermatcher", "sequence fasta",
         pair + QStringList{"-datafile", "EDNAFULL", "-gapopen", "10.000000", "-gapextend",
                            "0.500000", "-width", "16", "-wordlen", "6", "-aformat", "fasta"}},
        {"cons",
         Input::TwoDNAs,
         [](A &a) { a.setupConsWithMatrix("EDNAFULL", "consensus"); },
         "consensus",
         "cons",
         "shared",
         {dnaIn, "embl::/dev/stdout", "-auto", "-snucleotide1", "-datafile", "EDNAFULL", "-name",
          "consensus"}},
        {"polydot",
         Input::TwoDNAs,
         [](A &a) { a.setupPolyDotWithWordSize(6, "png", true, 10); },
         "dot plot",
         "polydot",
         "image",
         {dnaIn, "-auto", "-nogprompt", "-snucleotide1", "-wordsize", "6", "-graph", "png",
          "-boxit", "-gap", "10", "-gtitle", "polydot", "-gsubtitle", "", "-gdesc", ""}},
        {"polydot without boxes",
         Input::TwoDNAs,
         [](A &a) { a.setupPolyDotWithWordSize(4, "svg", false, 3); },
         "dot plot",
         "polydot",
         "image",
         {dnaIn, "-auto", "-nogprompt", "-snucleotide1", "-wordsize", "4", "-graph", "svg",
          "-noboxit", "-gap", "3", "-gtitle", "polydot", "-gsubtitle", "", "-gdesc", ""}},
    };
    for (const SetupCase &c : cases)
        check(c);
}

TEST_F(QMSequenceAnalyzerSetupsTest, OwnCommandLinesWriteFastaToStandardInput)
{
    QMSequenceAnalyzer analyzer(inputOf(Input::TwoDNAs));
    analyzer.setupMUSCLEWithMaxIterations(16, false);
    // Each sequence is a header with its name and one line of letters, in the order of the array,
    // and the last line ends with a line break too.
    EXPECT_EQ(analyzer.commandRunner()->inputData(),
              QByteArray(">a\nACGTACGTAAGAATTCGGCT\n>b\nACGTACGTAAGAATTCGGCT\n"));
    // MUSCLE runs in the analyzer's own working folder. The BLAST test below expects the opposite:
    // no such folder, and the program started beside its database.
    EXPECT_FALSE(analyzer.workDir().isNull());
    EXPECT_EQ(analyzer.commandRunner()->workingDirectory(), analyzer.workDir());
}

TEST_F(QMSequenceAnalyzerSetupsTest, EmmaOptionsByEMBOSSVersion)
{
    struct Case
    {
        QString version;
        QStringList pairwise;
        QStringList gaps;
    };
    // The two groups of options change at different versions. The choice of the fast method
    // becomes -noslow by 2.9.0, while the gap options keep their short names there and get the
    // long ones by 3.0.0. So 2.9.0 mixes the styles. A null version is treated like 2.8.0.
    const Case cases[] = {
        {"2.8.0", {"-slowfast", "f", "-insist"}, {"-gapc", "10.000000", "-gapv", "0.200000"}},
        {QString(), {"-slowfast", "f", "-insist"}, {"-gapc", "10.000000", "-gapv", "0.200000"}},
        {"2.9.0", {"-noslow"}, {"-gapc", "10.000000", "-gapv", "0.200000"}},
        {"3.0.0", {"-noslow"}, {"-gapopen", "10.000000", "-gapextend", "0.200000"}},
    };
    for (const Case &c : cases) {
        tools.setEMBOSSVersion(c.version);
        QMSequenceAnalyzer analyzer(inputOf(Input::Protein));
        analyzer.setupEmmaFastWithMatrix('b', 10, 0.2f, 8, 30, true, true, true, 1, 5, 5, 3, true);
        const QStringList arguments = analyzer.commandRunner()->arguments();
        // Six arguments come first: input, result, -auto, -sprotein1 and -dendoutfile with its
        // value. The options for the method start at index 6.
        EXPECT_EQ(arguments.mid(6, c.pairwise.size()), c.pairwise) << c.version.toStdString();
        const qsizetype gaps = arguments.indexOf(c.gaps.first());
        // Stops the test if the option is missing, because the slice below needs a real index.
        ASSERT_GE(gaps, 0) << c.version.toStdString();
        EXPECT_EQ(arguments.mid(gaps, 4), c.gaps) << c.version.toStdString();
    }

    // The slow method in the mixed version: -slow is already in the new style, but the pairwise
    // penalties are still called -pwgapc and -pwgapv. For protein the matrix option is -pwmatrix,
    // without the "dna" seen above.
    tools.setEMBOSSVersion("2.9.0");
    QMSequenceAnalyzer slow(inputOf(Input::Protein));
    slow.setupEmmaSlowWithMatrix('b', 10, 0.2f, 8, 30, true, true, true, 'g', 10, 0.1f);
    EXPECT_EQ(
        slow.commandRunner()->arguments().mid(6, 7),
        QStringList({"-slow", "-pwmatrix", "g", "-pwgapc", "10.000000", "-pwgapv", "0.100000"}));
}

TEST_F(QMSequenceAnalyzerSetupsTest, BlastAllBuildsItsOwnCommandLine)
{
    QMSequenceAnalyzer whole(inputOf(Input::DNA));
    // The database path is split: its folder becomes the working directory and only the last part
    // follows -d. So the space in "my dbs" stays out of the arguments.
    whole.setupBlastAllWithProgram("blastn", "/data/my dbs/nucleotides", 0.001f);
    EXPECT_EQ(whole.analysisName(), QStringLiteral("BLAST search"));
    EXPECT_EQ(whole.commandRunner()->commandPath(), tools.root() + "/blast/bin/blastall");
    EXPECT_EQ(whole.commandRunner()->workingDirectory(), QStringLiteral("/data/my dbs"));
    EXPECT_EQ(describe(whole.outputInterpreter()), QStringLiteral("table 5"));
    EXPECT_EQ(whole.commandRunner()->arguments(),
              QStringList({"-p", "blastn", "-d", "nucleotides", "-e", "0.001000", "-m", "9"}));
    EXPECT_EQ(whole.commandRunner()->inputData(), QByteArray(">d\nACGTACGTAAGAATTCGGCT\n"));
    EXPECT_TRUE(whole.workDir().isNull());

    // The range is a start counted from 0 and a length, while -L takes the first and last base
    // counted from 1: 4 + 1 = 5 and 4 + 10 = 14.
    QMSequenceAnalyzer ranged(inputOf(Input::DNA)->objectAtIndex(0), {4, 10});
    ranged.setupBlastAllWithProgram("blastn", "db", 10);
    // The four options before it take eight places, so index 8 is the first after them. Without a
    // length, mid returns everything up to the end, which also shows that nothing follows -L.
    EXPECT_EQ(ranged.commandRunner()->arguments().mid(8), QStringList({"-L", "5,14"}));
}

// Sets German number rules in both the C library and Qt, since text can be formatted through
// either, and expects a decimal point all the same.
TEST_F(QMSequenceAnalyzerSetupsTest, NumbersAreWrittenInTheCLocale)
{
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the text that setlocale returns may be overwritten by the next call, and it
    // is needed to restore the locale.
    const std::string previous = saved ? saved : "C";
    // If the system does not have this locale, the call changes nothing and the test covers only
    // the Qt side.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // A QLocale made without arguments takes the current default, so this has to stand before the
    // default is changed.
    const QLocale previousDefault;
    QLocale::setDefault(QLocale(QLocale::German));
    QMSequenceAnalyzer analyzer(inputOf(Input::DNA));
    // In German style 1234.5 could get a decimal comma and a point after the thousands, so this
    // one value would show both.
    analyzer.setupDanWithWindowSize(20, 5, 1234.5f, 0.1f);
    // Both settings belong to the whole process and are put back before the checks, so later tests
    // are not affected. The arguments are already text by now.
    QLocale::setDefault(previousDefault);
    std::setlocale(LC_NUMERIC, previous.c_str());
    const QStringList arguments = analyzer.commandRunner()->arguments();
    EXPECT_EQ(arguments.at(arguments.indexOf("-dnaconc") + 1), "1234.500000");
    EXPECT_EQ(arguments.at(arguments.indexOf("-saltconc") + 1), "0.100000");
}
