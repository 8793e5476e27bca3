// Every analysis run through the analyzer with the real programs of the tools tree that
// the build assembles from Debian's packages.
#include "analysis/QMSequenceAnalyzer.h"
#include "analysis/QMPlotImage.h"

#include "AnalysisTestSupport.h"
#include "analysis/QMTableOutputInterpreter.h"
#include "support/QtPrinters.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// EcoRI (GAATTC) at 11-16, BamHI (GGATCC) at 26-31 and 70-75, a CA repeat at 40-56.
const QByteArray siteSequence =
    "ACGTACGTAAGAATTCGGCTAGCTAGGATCCATCGATCGACACACACACACACACAGGGCCCTTTAAAGGGATCCAAAAA";
// A stretch of pUC19, long enough for primers.
const QByteArray templateSequence =
    "GATCCTCTAGAGTCGACCTGCAGGCATGCAAGCTTGGCACTGGCCGTCGTTTTACAACGTCGTGACTGGGAAAACCCTGGCGTT"
    "ACCCAACTTAATCGCCTTGCAGCACATCCCCCTTTCGCCAGCTGGCGTAATAGCGAAGAGGCCCGCACCGATCGCCCTTCCCAA"
    "CAGTTGCGCAGCCTGAATGGCGAATGGCGCCTGATGCGGTATTTTCTCCTTACGCATCTGTGCGGTATTTCACACCGCATATGG"
    "TGCACTCTCAGTACAATCTGCTCTGATGCCGCATAGTTAAGCCAGCCCCGACACCCGCCAACACCCGCTGACGCGCCCTGACGG"
    "GCTTGTCTGCTCCCGGCATCCGCTTACAGACAAGCTGTGACCGTCTCCGGGAGCTGCATGTGTCAGAGGTTTTCACCGTCATCA"
    "CCGAAACGCGCGA";
// Holds K-x-[ST] motifs for the pattern search, such as KQT.
const QByteArray proteinResidues =
    "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQFEVVHSLAKWKRQTLGQH"
    "DFSAGEGLYTHMKALRPDEDRLSPLHSVYVDQWDWERVMGDGERQFSTLKSTVEAIWAGIKATEAAVSEEFGLAPFLPDQIHFV";

// Each test sets up an analyzer, runs it through expectRun and then reads the typed result through
// tableOf, sequencesOf or toString. The setup call must come before the run, since it chooses the
// program and its arguments. Expected positions count from 1, while the ranges given to an
// analyzer are a start counted from 0 and a length.
class QMAnalysesIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the bundled tree no program can be found, so the test ends here with a hint
        // instead of failing later in each run.
        ASSERT_FALSE(QMQuarrowController::bundledPathToQuarrow().isNull())
            << "the build assembles the tools tree (target quarrow)";
    }

    // Variants of one sequence with different lengths: s1 has 47 bases, s2 and s3 have 45. An
    // aligner therefore has to insert gaps to bring them to one length. The names are in sorted
    // order, which expectAlignmentOf needs.
    static QMSequenceArrayPtr threeRelatedDNAs()
    {
        return arrayOf({dnaSequence("s1", "ACGTACGTAAGAATTCGGCTAGCTAGGATCCATCGATCGACACACAC"),
                        dnaSequence("s2", "ACGTACGTAAGAATTCGGCTAGGATCCATCGATCGACACACACAC"),
                        dnaSequence("s3", "ACGTACGAAGAATTCGGCTAGCTAGGATCCATCGTCGACACACAC")});
    }

    static QMSequenceArrayPtr threeRelatedProteins()
    {
        return arrayOf({proteinSequence("p1", "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEV"),
                        proteinSequence("p2", "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQ"),
                        proteinSequence("p3", "MKTAYIAKQRQLSFVKSHFSRQLEERLGLIEV")});
    }

    // Runs the analyzer and waits for its end. A failure is reported with the analysis name and
    // the error's description, or with a fixed text if the analyzer holds no error. GoogleTest's
    // ASSERT macros need a function that returns void, so the outcome is not handed back.
    static void expectRun(QMSequenceAnalyzer &analyzer)
    {
        const bool succeeded = analyzer.run();
        ASSERT_TRUE(succeeded) << analyzer.analysisName().toStdString() << ": "
                               << (analyzer.error() ? analyzer.error()->description.toStdString()
                                                    : std::string("no error"));
    }

    // A result of another type gives an empty table, so the callers check the size before they
    // read rows.
    static QMTable tableOf(const QMSequenceAnalyzer &analyzer)
    {
        return analyzer.result().value<QMTable>();
    }

    // Gives a null pointer if the result does not hold sequences.
    static QMSequenceArrayPtr sequencesOf(const QMSequenceAnalyzer &analyzer)
    {
        return analyzer.result().value<QMSequenceArrayPtr>();
    }

    static QByteArray residuesOf(const QMSequencePtr &sequence)
    {
        return sequence->dataWithCharactersInRange({0, sequence->length()});
    }

    // The members are aligned: as many as given, all of one length, with the residues kept.
    static void expectAlignmentOf(const QMSequenceAnalyzer &analyzer, const QMSequenceArray &input)
    {
        // A null result means that the output could not be taken as sequences, so the raw output
        // is shown to tell why.
        const QMSequenceArrayPtr alignment = sequencesOf(analyzer);
        ASSERT_TRUE(alignment) << analyzer.rawOutput().value_or("").constData();
        ASSERT_EQ(alignment->count(), input.count());
        QStringList names, expectedNames;
        for (quint32 i = 0; i < alignment->count(); ++i) {
            const QMSequencePtr member = alignment->objectAtIndex(i);
            // Gaps count towards the length, so in an alignment each member is as long as the
            // longest one.
            EXPECT_EQ(member->length(), alignment->longestLength());
            names << member->name();
            expectedNames << input.objectAtIndex(i)->name();
        }
        // An aligner may put similar sequences next to each other and so change their order. Only
        // the names from the alignment are sorted, hence the input must already be in name order.
        names.sort();
        EXPECT_EQ(names, expectedNames);
        for (quint32 i = 0; i < alignment->count(); ++i) {
            const QMSequencePtr member = alignment->objectAtIndex(i);
            // Finds the input by name because the order may differ. Names must be unique, or the
            // first one of that name would be compared.
            const qsizetype index = expectedNames.indexOf(member->name());
            // Without its gaps a member must equal its input. Letter case is ignored, since
            // programs may change it.
            EXPECT_EQ(residuesOf(member).replace("-", "").toUpper(),
                      residuesOf(input.objectAtIndex(quint32(index))).toUpper())
                << member->name().toStdString();
        }
    }

    // Built before SetUp and destroyed after the test, so the real programs are the current ones
    // throughout.
    ToolsTreeGuard tree{QMQuarrowController::bundledPathToQuarrow()};
};

} // namespace

TEST_F(QMAnalysesIntegrationTest, RestrictionSitesOfEcoRIAndBamHI)
{
    const QMSequencePtr dna = dnaSequence("sites", siteSequence);
    QMSequenceAnalyzer named(dna, QMNotFoundRange);
    named.setupRestrictWithMinSiteLength(4, {"EcoRI", "BamHI"}, 1, 2000000000, true, true, true,
                                         false);
    expectRun(named);
    const QMTable sites = tableOf(named);
    // One EcoRI site and two BamHI sites.
    ASSERT_EQ(sites.size(), 3);
    // Looks the row up by enzyme, so the test does not depend on the order of the sites.
    const auto ecoRI = std::find_if(sites.cbegin(), sites.cend(), [](const QVariantMap &site) {
        return site.value("enzymeName") == QVariant("EcoRI");
    });
    ASSERT_NE(ecoRI, sites.cend());
    EXPECT_EQ(ecoRI->value("start"), QVariant(11));
    EXPECT_EQ(ecoRI->value("end"), QVariant(16));
    EXPECT_EQ(ecoRI->value("restrictionSite"), QVariant("GAATTC"));
    // EcoRI cuts G^AATTC. On the upper strand that is after base 11, the first of the site, and on
    // the lower strand after base 15, which leaves an overhang of four bases.
    EXPECT_EQ(ecoRI->value("fivePrime"), QVariant(11));
    EXPECT_EQ(ecoRI->value("threePrime"), QVariant(15));
    // A second pair of cuts belongs to enzymes that cut on both sides of their site, so the key
    // must be absent here, not merely zero.
    EXPECT_FALSE(ecoRI->contains("fivePrimeRev"));

    // Every enzyme, only those sold, on a circular molecule.
    QMSequenceAnalyzer all(makeSequence("plasmid", siteSequence,
                                        QMMoleculeType().dnaMoleculeType().circularMoleculeType()));
    all.setupRestrictWithMinSiteLength(6, {}, 1, 2000000000, true, true, false, true);
    // The circular molecule type alone must bring this option in. The arguments are complete after
    // the setup, so they can be checked before the run.
    EXPECT_EQ(all.commandRunner()->arguments().last(), QStringLiteral("-plasmid"));
    expectRun(all);
    const QMTable allSites = tableOf(all);
    // The number of sites depends on the enzyme data in use, so only the known EcoRI site is
    // looked for.
    EXPECT_TRUE(std::any_of(allSites.cbegin(), allSites.cend(), [](const QVariantMap &site) {
        return site.value("enzymeName") == QVariant("EcoRI") && site.value("start") == 11;
    }));
}

TEST_F(QMAnalysesIntegrationTest, PrimersAreFound)
{
    QMSequenceAnalyzer analyzer(dnaSequence("template", templateSequence), QMNotFoundRange);
    // Empty braces take the default parameters, which have to yield a primer pair with its
    // product.
    analyzer.setupEPrimer3WithTask({});
    expectRun(analyzer);
    const QString text = analyzer.result().toString();
    EXPECT_TRUE(text.contains("FORWARD PRIMER")) << text.toStdString();
    EXPECT_TRUE(text.contains("REVERSE PRIMER"));
    EXPECT_TRUE(text.contains("PRODUCT SIZE"));

    QMSequenceAnalyzer::EPrimer3Parameters probe;
    // Only the task differs from the defaults, and the report must then contain internal oligos.
    probe.task = QMSequenceAnalyzer::PrimerTask::HybridisationProbeOnly;
    QMSequenceAnalyzer probes(dnaSequence("template", templateSequence), QMNotFoundRange);
    probes.setupEPrimer3WithTask(probe);
    expectRun(probes);
    EXPECT_TRUE(probes.result().toString().contains("INTERNAL OLIGO"))
        << probes.result().toString().toStdString();
}

TEST_F(QMAnalysesIntegrationTest, MeltingTemperatures)
{
    QMSequenceAnalyzer analyzer(dnaSequence("sites", siteSequence), QMNotFoundRange);
    // Windows of 20 bases, moved on by 5 each time.
    analyzer.setupDanWithWindowSize(20, 5, 50, 50);
    expectRun(analyzer);
    const QMTable windows = tableOf(analyzer);
    // The sequence has 80 bases, so the windows start at 1, 6, 11 and so on up to 61: (80 - 20) /
    // 5 + 1 = 13.
    ASSERT_EQ(windows.size(), 13);
    EXPECT_EQ(windows.at(0).value("start"), QVariant(1));
    EXPECT_EQ(windows.at(0).value("end"), QVariant(20));
    EXPECT_NEAR(windows.at(0).value("meltingTemp").toFloat(), 56.0f, 0.05f);
    // The first window, ACGTACGTAAGAATTCGGCT, holds 9 G or C among 20 bases, which is 45 percent.
    EXPECT_NEAR(windows.at(0).value("gcPercentage").toFloat(), 45.0f, 0.05f);
    EXPECT_EQ(windows.at(0).value("sequence"), QVariant("ACGTACGTAAGAATTCGGCT"));

    // replace() changes its object, so it works on a copy of the shared constant.
    const QMSequencePtr rna = makeSequence("r", QByteArray(siteSequence).replace('T', 'U'),
                                           QMMoleculeType().rnaMoleculeType());
    QMSequenceAnalyzer ofRNA(rna, QMNotFoundRange);
    // A step as long as the window gives windows side by side: 80 / 20 = 4.
    ofRNA.setupDanWithWindowSize(20, 20, 50, 50);
    expectRun(ofRNA);
    EXPECT_EQ(tableOf(ofRNA).size(), 4);
}

TEST_F(QMAnalysesIntegrationTest, PatternsInNucleotidesAndProteins)
{
    // Skips the first 20 bases and searches the remaining 60, which are bases 21 to 80.
    QMSequenceAnalyzer nucleotides(dnaSequence("sites", siteSequence), {20, 60});
    nucleotides.setupFuzzNucWithPattern("GGATCC", 0, false);
    expectRun(nucleotides);
    const QMTable hits = tableOf(nucleotides);
    // Both BamHI sites lie inside the range. The first is reported at 26, not at 6, so positions
    // refer to the whole sequence and not to the searched part.
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.at(0).value("start"), QVariant(26));
    EXPECT_EQ(hits.at(0).value("end"), QVariant(31));
    EXPECT_EQ(hits.at(0).value("sequence"), QVariant("GGATCC"));

    QMSequenceAnalyzer proteins(proteinSequence("prot", proteinResidues), QMNotFoundRange);
    // PROSITE notation: a K, one residue of any kind, then S or T.
    proteins.setupFuzzProWithPattern("K-x-[ST]", 0);
    expectRun(proteins);
    const QMTable motifs = tableOf(proteins);
    ASSERT_FALSE(motifs.isEmpty());
    EXPECT_EQ(motifs.at(0).value("sequence").toString().at(0), QLatin1Char('K'));
}

TEST_F(QMAnalysesIntegrationTest, InvertedAndTandemRepeats)
{
    // An arm, a loop and the arm's reverse complement.
    const QByteArray arm = "GGATCCGTACGTTAGCAAGCT";
    QByteArray reverse = arm;
    // Reversing the order and then exchanging each base for its partner gives the reverse
    // complement. The last branch stands for C, as the arm holds no letters but A, C, G and T.
    std::reverse(reverse.begin(), reverse.end());
    for (char &base : reverse)
        base = base == 'A' ? 'T' : base == 'T' ? 'A' : base == 'G' ? 'C' : 'G';
    // The two arms of 21 bases can pair across a loop of 10. The flanking TTTT and AAAA pair as
    // well, so the stem reaches beyond the arms.
    const QMSequencePtr hairpin =
        dnaSequence("hairpin", "TTTT" + arm + "ACACTTTGTT" + reverse + "AAAA");

    QMSequenceAnalyzer palindrome(hairpin, QMNotFoundRange);
    palindrome.setupPalindromeWithMinLength(10, 100, 100, 0, true);
    expectRun(palindrome);
    // Nine bars in a row show paired bases in the drawing. A shorter run than the arm is enough,
    // so the check does not depend on where the program breaks its lines.
    EXPECT_TRUE(palindrome.result().toString().contains("|||||||||"))
        << palindrome.result().toString().toStdString();

    QMSequenceAnalyzer einverted(hairpin, QMNotFoundRange);
    // Scores 3 for a match and -4 for a mismatch. The 21 pairs of the arms alone give 63, well
    // above the threshold of 30.
    einverted.setupEInvertedWithGapPenalty(12, 30, 3, -4, 2000);
    expectRun(einverted);
    EXPECT_TRUE(einverted.result().toString().contains("Score"))
        << einverted.result().toString().toStdString();

    QMSequenceAnalyzer quick(dnaSequence("sites", siteSequence), QMNotFoundRange);
    quick.setupEQuickTandemWithMaxRepeatSize(10, 10);
    expectRun(quick);
    ASSERT_EQ(tableOf(quick).size(), 1);
    // The repeat covers bases 40 to 56 and its unit is two bases long.
    EXPECT_EQ(tableOf(quick).at(0).value("start"), QVariant(40));
    EXPECT_EQ(tableOf(quick).at(0).value("size"), QVariant(2));

    QMSequenceAnalyzer exact(dnaSequence("sites", siteSequence), QMNotFoundRange);
    // Takes the smallest and largest repeat size, 2 and 10, so the unit of two bases lies on the
    // lower limit.
    exact.setupETandemWithMinRepeatSize(2, 10, 10, true, true);
    expectRun(exact);
    ASSERT_EQ(tableOf(exact).size(), 1);
    EXPECT_EQ(tableOf(exact).at(0).value("consensus").toString().toUpper(), QStringLiteral("AC"));
    // The 17 bases of ACAC...A hold eight whole copies of AC; the single A at the end does not
    // count.
    EXPECT_EQ(tableOf(exact).at(0).value("count"), QVariant(8));
}

TEST_F(QMAnalysesIntegrationTest, ReverseComplementExtractionAndTranslation)
{
    QMSequenceAnalyzer revseq(dnaSequence("s", "AAGAATTCGG"), QMNotFoundRange);
    revseq.setupRevSeqWithReverse(true, true);
    expectRun(revseq);
    // AAGAATTCGG reads GGCTTAAGAA backwards, and its complement is CCGAATTCTT. A run that only
    // reversed or only complemented would fail here.
    EXPECT_EQ(residuesOf(sequencesOf(revseq)->objectAtIndex(0)), QByteArray("CCGAATTCTT"));

    // Start 10 and length 6 select bases 11 to 16, the EcoRI site.
    QMSequenceAnalyzer seqret(dnaSequence("sites", siteSequence), {10, 6});
    seqret.setupSeqRet();
    expectRun(seqret);
    EXPECT_EQ(residuesOf(sequencesOf(seqret)->objectAtIndex(0)), QByteArray("GAATTC"));

    QMSequenceAnalyzer transeq(dnaSequence("orf", "ATGGCCAAATGGTGA"), QMNotFoundRange);
    transeq.setupTranSeqWithFrame("1", 0);
    expectRun(transeq);
    const QMSequencePtr protein = sequencesOf(transeq)->objectAtIndex(0);
    // The codons ATG, GCC, AAA, TGG and TGA give M, A, K, W and a stop, which is written as a star
    // and kept in the result.
    EXPECT_EQ(residuesOf(protein), QByteArray("MAKW*"));
    // The input is DNA, so the type must come from the analysis and not be carried over from the
    // input.
    EXPECT_TRUE(protein->moleculeType().isProtein());

    QMSequenceAnalyzer six(dnaSequence("orf", "ATGGCCAAATGGTGA"), QMNotFoundRange);
    // Frame "6" stands for all six reading frames, three on each strand, with one protein for
    // each.
    six.setupTranSeqWithFrame("6", 0);
    expectRun(six);
    EXPECT_EQ(sequencesOf(six)->count(), 6u);

    QMSequenceAnalyzer back(proteinSequence("p", "MAKW"), QMNotFoundRange);
    back.setupBackTranSeqWithCodonUsageFile("Ehum.cut");
    expectRun(back);
    const QMSequencePtr dna = sequencesOf(back)->objectAtIndex(0);
    // Four residues give three bases each. Only the beginning is compared, because M has the
    // single codon ATG while the choice for the others depends on the codon usage file.
    EXPECT_EQ(dna->length(), 12u);
    EXPECT_TRUE(residuesOf(dna).startsWith("ATG"));
}

TEST_F(QMAnalysesIntegrationTest, ProteinPlotAndStatistics)
{
    QMSequenceAnalyzer plot(proteinSequence("prot", proteinResidues), QMNotFoundRange);
    // The plot format comes from the controller, so that the program writes a kind of image which
    // QMPlotImage can be asked to show.
    plot.setupPepInfoWithPropertiesPlot(
        false, true, 9, "Eaa_properties.dat", "Eaa_hydropathy.dat",
        QMQuarrowController::sharedInstance().embossPlotFormatName());
    expectRun(plot);
    const QImage image = plot.result().value<QMPlotImage>().bitmap();
    // Checks that the plot was really decoded to an image of some size, since its exact pixels
    // depend on the program.
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);

    QMSequenceAnalyzer stats(proteinSequence("prot", proteinResidues), QMNotFoundRange);
    stats.setupPepStats();
    expectRun(stats);
    EXPECT_TRUE(stats.result().toString().contains("Molecular weight"));
}

TEST_F(QMAnalysesIntegrationTest, MultipleAlignmentsOfThreeSequencesByEachAligner)
{
    const QMSequenceArrayPtr dnas = threeRelatedDNAs();
    const QMSequenceArrayPtr proteins = threeRelatedProteins();
    using Setup = std::function<void(QMSequenceAnalyzer &)>;
    // Pairs a label for failure messages with the call that sets up the aligner, so the DNA set
    // goes through the same run and checks with each.
    const std::pair<const char *, Setup> aligners[] = {
        {"emma fast",
         [](QMSequenceAnalyzer &a) {
             a.setupEmmaFastWithMatrix('i', 10, 5, 8, 30, true, true, true, 1, 5, 5, 3, true);
         }},
        {"emma slow",
         [](QMSequenceAnalyzer &a) {
             a.setupEmmaSlowWithMatrix('i', 10, 5, 8, 30, true, true, true, 'i', 10, 0.1f);
         }},
        {"kalign",
         [](QMSequenceAnalyzer &a) { a.setupKalignWithGapOpenPenalty(11, 0.85f, 0.45f, 0); }},
        {"muscle", [](QMSequenceAnalyzer &a) { a.setupMUSCLEWithMaxIterations(16, false); }},
        {"t_coffee", [](QMSequenceAnalyzer &a) { a.setupTCOFFEE(); }},
    };
    for (const auto &[name, setup] : aligners) {
        SCOPED_TRACE(name);
        // A new analyzer for each aligner keeps results and errors of one run out of the next.
        QMSequenceAnalyzer ofDNA(dnas);
        setup(ofDNA);
        expectRun(ofDNA);
        expectAlignmentOf(ofDNA, *dnas);
    }
    // Protein options of emma (matrix, residue-specific and hydrophilic gaps) and kalign.
    QMSequenceAnalyzer emma(proteins);
    // The matrix letter is 'b' for proteins where the DNA runs used 'i', and two of the gap
    // switches are turned off.
    emma.setupEmmaFastWithMatrix('b', 10, 0.2f, 4, 30, true, false, false, 1, 5, 5, 3, true);
    expectRun(emma);
    expectAlignmentOf(emma, *proteins);
    QMSequenceAnalyzer kalign(proteins);
    kalign.setupKalignWithGapOpenPenalty(11, 0.85f, 0.45f, 0);
    expectRun(kalign);
    expectAlignmentOf(kalign, *proteins);
}

TEST_F(QMAnalysesIntegrationTest, PairwiseAlignments)
{
    // Only s1 and s2 are taken, as these programs compare exactly two sequences.
    const QMSequenceArrayPtr pair =
        arrayOf({threeRelatedDNAs()->objectAtIndex(0), threeRelatedDNAs()->objectAtIndex(1)});
    using Setup = std::function<void(QMSequenceAnalyzer &)>;
    // The costs for opening and extending a gap are 10 and 0.5 for three of the programs, but 16
    // and 4 for stretcher and matcher.
    const std::pair<const char *, Setup> aligners[] = {
        {"needle", [](QMSequenceAnalyzer &a) { a.setupNeedleWithMatrix("EDNAFULL", 10, 0.5f); }},
        {"stretcher", [](QMSequenceAnalyzer &a) { a.setupStretcherWithMatrix("EDNAFULL", 16, 4); }},
        {"water", [](QMSequenceAnalyzer &a) { a.setupWaterWithMatrix("EDNAFULL", 10, 0.5f); }},
        {"matcher", [](QMSequenceAnalyzer &a) { a.setupMatcherWithMatrix("EDNAFULL", 16, 4); }},
        {"supermatcher",
         [](QMSequenceAnalyzer &a) { a.setupSuperMatcherWithMatrix("EDNAFULL", 10, 0.5f, 16, 6); }},
    };
    for (const auto &[name, setup] : aligners) {
        SCOPED_TRACE(name);
        QMSequenceAnalyzer analyzer(pair);
        setup(analyzer);
        expectRun(analyzer);
        const QMSequenceArrayPtr alignment = sequencesOf(analyzer);
        ASSERT_TRUE(alignment);
        ASSERT_EQ(alignment->count(), 2u);
        EXPECT_EQ(alignment->objectAtIndex(0)->name(), QStringLiteral("s1"));
        EXPECT_EQ(alignment->objectAtIndex(1)->name(), QStringLiteral("s2"));
        // Equal lengths show that the two rows are aligned. Local aligners such as water may leave
        // out the ends, so the complete residues are not asked for; more than 30 columns are
        // enough.
        EXPECT_EQ(alignment->objectAtIndex(0)->length(), alignment->objectAtIndex(1)->length());
        EXPECT_GT(alignment->objectAtIndex(0)->length(), 30u);
    }
}

TEST_F(QMAnalysesIntegrationTest, ConsensusAndDotPlot)
{
    QMSequenceAnalyzer emma(threeRelatedDNAs());
    emma.setupEmmaFastWithMatrix('i', 10, 5, 8, 30, true, true, true, 1, 5, 5, 3, true);
    expectRun(emma);
    // Takes the alignment from the run before as its input, so that one has to be finished first.
    QMSequenceAnalyzer cons(sequencesOf(emma));
    cons.setupConsWithMatrix("EDNAFULL", "agreement");
    expectRun(cons);
    const QMSequencePtr consensus = sequencesOf(cons)->objectAtIndex(0);
    EXPECT_EQ(consensus->name(), QStringLiteral("agreement"));
    // s3 lacks the T at position 8, but s1 and s2 agree on it, so the consensus must contain it.
    EXPECT_TRUE(residuesOf(consensus).toUpper().startsWith("ACGTACGTAAGAATTCGG"));

    // Asynchronously, as the alignment window runs it.
    QMSequenceAnalyzer polydot(threeRelatedDNAs());
    polydot.setupPolyDotWithWordSize(
        6, QMQuarrowController::sharedInstance().embossPlotFormatName(), true, 10);
    // Tells only that the program was started; the outcome is known once the event loop has run.
    ASSERT_TRUE(polydot.start());
    ASSERT_TRUE(waitUntil([&] { return !polydot.isRunning(); }));
    // The error is read only if the run failed, since the message is built for a failed assertion
    // alone.
    ASSERT_TRUE(polydot.wasSuccessful()) << polydot.error()->description.toStdString();
    const QImage image = polydot.result().value<QMPlotImage>().bitmap();
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
}

TEST_F(QMAnalysesIntegrationTest, BlastSearchOfADatabaseWithBlanksInItsPath)
{
    QTemporaryDir folder;
    const QString databases = folder.filePath("my databases");
    ASSERT_TRUE(QDir().mkpath(databases));
    const QString fasta = databases + "/subjects.fa";
    {
        QFile file(fasta);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(">subject1 pUC19 stretch\n" + templateSequence + "\n>subject2 other\n" +
                   QByteArray("TTTTTTTTTTGGGGGGGGGGCCCCCCCCCCAAAAAAAAAA") + "\n");
    }
    // BLAST+ splits database names at blanks, so the blank is in the folder only.
    const auto makeblastdb = QMCommandRunner::create();
    makeblastdb->setCommandPath(
        QMQuarrowController::sharedInstance().pathToBLASTCommand("makeblastdb"));
    // With the folder as working directory, the plain file names on the command line contain no
    // blanks.
    makeblastdb->setWorkingDirectory(databases);
    makeblastdb->setArguments({"-in", "subjects.fa", "-dbtype", "nucl", "-out", "pUC"});
    ASSERT_EQ(makeblastdb->run(), 0) << makeblastdb->errorData().value_or("").constData();

    // The query is bases 101 to 300 of subject1, and only its first 150 are searched with.
    QMSequenceAnalyzer analyzer(dnaSequence("query", templateSequence.mid(100, 200)), {0, 150});
    // The database is named by the common beginning of its files, as given to makeblastdb with
    // -out.
    analyzer.setupBlastAllWithProgram("blastn", databases + "/pUC", 0.001f);
    expectRun(analyzer);
    const QMTable hits = tableOf(analyzer);
    ASSERT_FALSE(hits.isEmpty()) << analyzer.rawOutput().value_or("").constData();
    EXPECT_EQ(hits.at(0).value("query_id"), QVariant("query"));
    EXPECT_EQ(hits.at(0).value("subject_id"), QVariant("subject1"));
    EXPECT_EQ(hits.at(0).value("q_range"), QVariant("1-150"));
    // Base 1 of the query is base 101 of the subject, so 1-150 lies on 101-250.
    EXPECT_EQ(hits.at(0).value("s_range"), QVariant("101-250"));
}
