// The analyzer's command-line builder, input modes and runs, with fake programs.
#include "analysis/QMSequenceAnalyzer.h"

#include "AnalysisTestSupport.h"
#include "analysis/QMImageOutputInterpreter.h"
#include "analysis/QMSequenceOutputInterpreter.h"
#include "analysis/QMTextOutputInterpreter.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/HangGuard.h"
#include "support/QtPrinters.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Each test builds its own fixture and so its own tool tree. A run test installs a shell script
// under a program name, lets prepareEMBOSSCommand fill the analyzer's command runner and work
// folder, then calls run() or start() and checks what the analyzer holds afterwards.
class QMSequenceAnalyzerTest : public ::testing::Test
{
protected:
    // The order matters to the tests: in two-input mode s1 goes to standard input while s2 and s3
    // go to the extra file.
    QMSequenceArrayPtr threeDNAs() const
    {
        return arrayOf({dnaSequence("s1", "ACGTACGTAA"), dnaSequence("s2", "GAATTCGGCT"),
                        dnaSequence("s3", "TTTTGGGGCC")});
    }

    // The arguments with the temporary paths named "$EXTRA" and "$RESULT".
    static QStringList placeheld(const QMSequenceAnalyzer &analyzer)
    {
        // This is a local copy, so the replacements below leave the runner's own arguments as they
        // were.
        QStringList arguments = analyzer.commandRunner()->arguments();
        for (QString &argument : arguments) {
            // The null check is needed because QString::replace with an empty search string would
            // insert the placeholder around every character.
            if (!analyzer.extraFile().isNull())
                argument.replace(analyzer.extraFile(), QStringLiteral("$EXTRA"));
            if (!analyzer.resultFile().isNull())
                argument.replace(analyzer.resultFile(), QStringLiteral("$RESULT"));
        }
        return arguments;
    }

    // Records the end notifications of one analyzer with what it holds at that moment.
    struct EndRecorder
    {
        // The observers capture this recorder and the analyzer by pointer. Declare the recorder
        // after the analyzer, so that it is destroyed first, and before start(), so that neither
        // end notification is missed.
        explicit EndRecorder(const QMSequenceAnalyzer *analyzer)
        {
            auto &center = platform::NotificationCenter::defaultCenter();
            will = center.addObserver(this, QMSequenceAnalyzerWillEndNotification, analyzer,
                                      [this, analyzer](const platform::Notification &) {
                                          events << QStringLiteral("will-end");
                                          // Sampled inside the callback, because the analyzer has
                                          // changed by the time the test can look: the result is
                                          // still missing here and present at did-end.
                                          resultAtWillEnd = analyzer->result().isValid();
                                          workDirAtWillEnd = analyzer->workDir();
                                      });
            did = center.addObserver(this, QMSequenceAnalyzerDidEndNotification, analyzer,
                                     [this, analyzer](const platform::Notification &n) {
                                         events << QStringLiteral("did-end");
                                         hadUserInfo = n.userInfo().has_value();
                                         // Either a result or an error counts, so the flag also
                                         // holds for a run that failed.
                                         resultAtDidEnd = analyzer->result().isValid() ||
                                                          analyzer->error().has_value();
                                         workDirAtDidEnd = analyzer->workDir();
                                     });
        }
        QStringList events;
        bool resultAtWillEnd = false, resultAtDidEnd = false, hadUserInfo = false;
        QString workDirAtWillEnd, workDirAtDidEnd;
        platform::ObserverToken will, did;
    };

    FakeToolsTree tools;
};

// Time stands still until a test moves it, which makes elapsed seconds exact however long the fake
// program takes.
class ManualClock : public platform::Clock
{
public:
    double now() const override { return time; }
    double time = 1000;
};

} // namespace

TEST_F(QMSequenceAnalyzerTest, NewAnalyzerAndFactories)
{
    const QMSequencePtr sequence = dnaSequence("s", "ACGT");
    const QMSequenceAnalyzerPtr analyzer = QMSequenceAnalyzer::analyzerWithSequence(sequence);
    EXPECT_EQ(analyzer->sequence(), sequence); // the caller's object, not a copy
    // Without a range argument the analyzer holds the not-found range, which later means that no
    // -sbegin1 and -send1 options are written.
    EXPECT_TRUE(analyzer->sequenceRange().isNotFound());
    EXPECT_EQ(analyzer->analysisTask(), QStringLiteral("Stopped"));
    EXPECT_FALSE(analyzer->isRunning());
    EXPECT_FALSE(analyzer->wasSuccessful());
    EXPECT_FALSE(analyzer->result().isValid());
    EXPECT_FALSE(analyzer->rawOutput().has_value());
    // The analyzer is its runner's delegate from construction on, before a command is prepared.
    EXPECT_EQ(analyzer->commandRunner()->delegate(), analyzer.get());
    EXPECT_EQ(analyzer->portionComplete(), 0.0f);

    const QMSequenceArrayPtr array = threeDNAs();
    const auto ranged = QMSequenceAnalyzer::analyzerWithSequences(array, {2, 3});
    EXPECT_EQ(ranged->sequences(), array); // held, not copied
    EXPECT_EQ(ranged->sequenceRange(), QMRange({2, 3}));
    EXPECT_EQ(QMSequenceAnalyzer::analyzerWithSequence(sequence, {1, 2})->sequenceRange(),
              QMRange({1, 2}));
    // An empty array is accepted, and sequence() then gives null, so callers have to check it.
    EXPECT_EQ(QMSequenceAnalyzer::analyzerWithSequences(QMSequenceArray::array())->sequence(),
              nullptr);
}

TEST_F(QMSequenceAnalyzerTest, BaseArgumentsByMode)
{
    struct Case
    {
        QMAnalyzerIOMode mode;
        QStringList arguments;
    };
    // The prefix before the double colon names the sequence format; the rest is the file to read,
    // here standard input.
    const QString in = QStringLiteral("embl::/dev/stdin");
    // The modes are bit masks, and the rows show what each bit adds. For example 0x0E is 0x02 +
    // 0x04 + 0x08: graphics drops the output argument and adds -nogprompt, two inputs adds $EXTRA
    // and -snucleotide2, and 0x08 turns positional files into named options, with -asequence and
    // -bsequence in place of -sequence.
    const Case cases[] = {
        {0, {in, "/dev/stdout", "-auto", "-snucleotide1"}},
        {0x04, {in, "$EXTRA", "/dev/stdout", "-auto", "-snucleotide1", "-snucleotide2"}},
        {0x08, {"-sequence", in, "-outfile", "/dev/stdout", "-auto", "-snucleotide1"}},
        {0x0C,
         {"-asequence", in, "-bsequence", "$EXTRA", "-outfile", "/dev/stdout", "-auto",
          "-snucleotide1", "-snucleotide2"}},
        {0x02, {in, "-auto", "-nogprompt", "-snucleotide1"}},
        {0x06, {in, "$EXTRA", "-auto", "-nogprompt", "-snucleotide1", "-snucleotide2"}},
        {0x0A, {"-sequence", in, "-auto", "-nogprompt", "-snucleotide1"}},
        {0x0E,
         {"-asequence", in, "-bsequence", "$EXTRA", "-auto", "-nogprompt", "-snucleotide1",
          "-snucleotide2"}},
        {0x01, {in, "embl::/dev/stdout", "-auto", "-snucleotide1"}},
        {0x10, {in, "$RESULT", "-auto", "-snucleotide1"}},
        {0x11, {in, "embl::$RESULT", "-auto", "-snucleotide1"}},
        {0x20, {"embl::$EXTRA", "/dev/stdout", "-auto", "-snucleotide1"}},
    };
    for (const Case &c : cases) {
        // A new analyzer for each row keeps the paths of one mode from showing up in the next.
        QMSequenceAnalyzer analyzer(threeDNAs());
        analyzer.prepareEMBOSSCommand("prog", c.mode, nullptr, {"-x", "1"});
        // The caller's own arguments come last, after the generated ones, in each mode.
        EXPECT_EQ(placeheld(analyzer), (c.arguments + QStringList{"-x", "1"})) << c.mode;
        EXPECT_EQ(analyzer.graphOutputWorkaround(), bool(c.mode & 0x02)) << c.mode;
        EXPECT_EQ(analyzer.commandRunner()->commandPath(), tools.root() + "/emboss/bin/prog");
        // The folder exists as soon as the command is prepared, before anything runs, and it is
        // also the program's working directory.
        EXPECT_TRUE(QFileInfo(analyzer.workDir()).isDir()) << c.mode;
        EXPECT_EQ(analyzer.commandRunner()->workingDirectory(), analyzer.workDir());
        // The mask 0x24 joins 0x04 and 0x20, the two modes that write sequences to a file. In the
        // other modes the path stays null.
        EXPECT_EQ(analyzer.extraFile().isNull(), !(c.mode & 0x24)) << c.mode;
        EXPECT_EQ(analyzer.resultFile().isNull(), !(c.mode & 0x10)) << c.mode;
    }
}

TEST_F(QMSequenceAnalyzerTest, RangeAndMoleculeTypeOptions)
{
    // The range is zero-based start and length, while the options are one-based and inclusive:
    // start 99 becomes 100, and the end is 99 + 50 = 149.
    QMSequenceAnalyzer ranged(dnaSequence("s", QByteArray(1000, 'A')), {99, 50});
    ranged.prepareEMBOSSCommand("prog", 0, nullptr, {"-own"});
    EXPECT_EQ(ranged.commandRunner()->arguments(),
              QStringList({"embl::/dev/stdin", "/dev/stdout", "-auto", "-snucleotide1", "-sbegin1",
                           "100", "-send1", "149", "-own"}));

    // Protein input changes both the format prefix, to swissprot, and the type options. In
    // two-input mode the type is given once per input.
    QMSequenceAnalyzer protein(proteinSequence("p", "MKTAYIAKQR"), QMNotFoundRange);
    protein.prepareEMBOSSCommand("prog", 0x04, nullptr, {});
    EXPECT_EQ(placeheld(protein), QStringList({"swissprot::/dev/stdin", "$EXTRA", "/dev/stdout",
                                               "-auto", "-sprotein1", "-sprotein2"}));
    EXPECT_TRUE(protein.commandRunner()->inputData().startsWith("ID   p"));

    // With an unknown molecule type the format falls back to embl and the -snucleotide1 option is
    // left out, so the program has to work out the type itself.
    QMSequenceAnalyzer unknown(makeSequence("u", "ACGTACGTACGT", QMMoleculeType()));
    unknown.prepareEMBOSSCommand("prog", 0x01, nullptr, {});
    EXPECT_EQ(unknown.commandRunner()->arguments(),
              QStringList({"embl::/dev/stdin", "embl::/dev/stdout", "-auto"}));
}

TEST_F(QMSequenceAnalyzerTest, InputGoesToStandardInputOrTheExtraFile)
{
    // Parses the written bytes back instead of comparing text, so the checks depend on which
    // sequences went where and not on layout. Data that gives no array yields an empty list.
    const auto namesIn = [](const QByteArray &embl) {
        QStringList names;
        if (const QMSequenceArrayPtr array = QMSequenceArray::arrayWithData(embl, "embl"))
            for (const QMSequencePtr &sequence : *array)
                names << sequence->name();
        return names;
    };

    QMSequenceAnalyzer all(threeDNAs());
    all.prepareEMBOSSCommand("prog", 0, nullptr, {});
    EXPECT_EQ(namesIn(all.commandRunner()->inputData()), QStringList({"s1", "s2", "s3"}));

    QMSequenceAnalyzer two(threeDNAs());
    // The first sequence is split off to standard input and the rest go to the extra file, in
    // their original order.
    two.prepareEMBOSSCommand("prog", QMAnalyzerIOTwoInputs, nullptr, {});
    EXPECT_EQ(namesIn(two.commandRunner()->inputData()), QStringList({"s1"}));
    EXPECT_EQ(namesIn(readFileContents(two.extraFile())), QStringList({"s2", "s3"}));

    QMSequenceAnalyzer file(threeDNAs());
    // Here the extra file replaces standard input, so the runner must get no input data at all.
    file.prepareEMBOSSCommand("prog", QMAnalyzerIOInputFile, nullptr, {});
    EXPECT_TRUE(file.commandRunner()->inputData().isEmpty());
    EXPECT_EQ(namesIn(readFileContents(file.extraFile())), QStringList({"s1", "s2", "s3"}));

    // With no sequences both inputs are empty, yet the arguments keep their positions. Dropping
    // one would make the program take the output for its second input.
    QMSequenceAnalyzer none(QMSequenceArray::array());
    none.prepareEMBOSSCommand("prog", QMAnalyzerIOTwoInputs, nullptr, {});
    EXPECT_TRUE(none.commandRunner()->inputData().isEmpty());
    EXPECT_TRUE(readFileContents(none.extraFile()).isEmpty());
    EXPECT_EQ(none.commandRunner()->arguments().mid(0, 3),
              QStringList({"embl::/dev/stdin", none.extraFile(), "/dev/stdout"}));
}

TEST_F(QMSequenceAnalyzerTest, AsynchronousRunEndsInTheFixedOrder)
{
    // The script reads its input to the end before it answers. The line on standard error shows
    // that such output alone does not fail a run that also wrote a result.
    tools.addEMBOSSProgram("prog", "cat > /dev/null; echo 'all done'; echo note >&2");
    QMSequenceAnalyzer analyzer(threeDNAs());
    analyzer.prepareEMBOSSCommand("prog", 0, QMTextOutputInterpreter::interpreter(), {});
    analyzer.setExtraInfo(QStringLiteral("mine"));
    // Taken now because workDir() is null once the run has ended, and the path is needed to check
    // that the folder is gone.
    const QString workDir = analyzer.workDir();
    EndRecorder recorder(&analyzer);

    ASSERT_TRUE(analyzer.start());
    // This holds even if the script has already finished, because the end is handled later, from
    // the event loop.
    EXPECT_TRUE(analyzer.isRunning());
    EXPECT_FALSE(analyzer.wasSuccessful());
    EXPECT_EQ(analyzer.analysisTask(), QStringLiteral("Running"));
    EXPECT_EQ(analyzer.portionComplete(), 0.0f);
    // A second start() or run() is refused during a run and leaves the first one undisturbed, as
    // the single pair of end events below shows.
    EXPECT_FALSE(analyzer.start());
    EXPECT_FALSE(analyzer.run());
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 2; }));

    EXPECT_EQ(recorder.events, QStringList({"will-end", "did-end"}));
    // At will-end the result is not set but the work folder is still there, so an observer can
    // read files from it. At did-end the outcome is set and the folder is gone.
    EXPECT_FALSE(recorder.resultAtWillEnd);
    EXPECT_EQ(recorder.workDirAtWillEnd, workDir);
    EXPECT_TRUE(recorder.resultAtDidEnd);
    EXPECT_TRUE(recorder.workDirAtDidEnd.isNull());
    EXPECT_FALSE(recorder.hadUserInfo);
    EXPECT_FALSE(QFileInfo::exists(workDir));

    EXPECT_TRUE(analyzer.wasSuccessful());
    EXPECT_EQ(analyzer.result(), QVariant(QStringLiteral("all done\n")));
    // Standard output alone makes up the raw output; the note written to standard error is not
    // mixed in.
    EXPECT_EQ(analyzer.rawOutput(), QByteArray("all done\n"));
    EXPECT_FALSE(analyzer.error().has_value());
    EXPECT_EQ(analyzer.extraInfo(), QVariant(QStringLiteral("mine")));
    EXPECT_EQ(analyzer.analysisTask(), QStringLiteral("Stopped"));
    EXPECT_EQ(analyzer.portionComplete(), 1.0f);
}

TEST_F(QMSequenceAnalyzerTest, SynchronousRunPostsNothing)
{
    tools.addEMBOSSProgram("prog", "cat");
    QMSequenceAnalyzer analyzer(threeDNAs());
    analyzer.prepareEMBOSSCommand("prog", 0, nullptr, {});
    EndRecorder recorder(&analyzer);
    ASSERT_TRUE(analyzer.run());
    // The caller gets the outcome from the return value of run(), so neither end notification is
    // posted.
    EXPECT_TRUE(recorder.events.isEmpty());
    // Without interpreter the bytes are the result.
    EXPECT_EQ(analyzer.result().toByteArray(), analyzer.rawOutput().value());
    // The script is cat, so the output is the EMBL text that was fed in, beginning with s1.
    EXPECT_TRUE(analyzer.result().toByteArray().startsWith("ID   s1"));
    EXPECT_TRUE(analyzer.workDir().isNull());
}

TEST_F(QMSequenceAnalyzerTest, ResultFileIsTheRawOutput)
{
    // The second argument is the output: "embl::" and the result file's path.
    tools.addEMBOSSProgram("prog", "out=${2#embl::}; cat > \"$out\"; echo 'progress chatter'");
    QMSequenceAnalyzer analyzer(threeDNAs());
    analyzer.prepareEMBOSSCommand("prog", QMAnalyzerIOFormattedOutput | QMAnalyzerIOResultFile,
                                  QMSequenceOutputInterpreter::interpreter(), {});
    // The file is deleted with the run, so the path has to be saved first.
    const QString resultFile = analyzer.resultFile();
    ASSERT_TRUE(analyzer.run());
    // In this mode standard output is ignored: had it been used, the raw output would begin with
    // the progress text.
    EXPECT_TRUE(analyzer.rawOutput()->startsWith("ID   s1"));
    ASSERT_TRUE(analyzer.result().canConvert<QMSequenceArrayPtr>());
    EXPECT_EQ(analyzer.result().value<QMSequenceArrayPtr>()->count(), 3u);
    EXPECT_FALSE(QFileInfo::exists(resultFile));
}

TEST_F(QMSequenceAnalyzerTest, PlotFileOfTheWorkFolderIsTheRawOutput)
{
    struct Case
    {
        QByteArray script;
        QByteArray rawOutput;
    };
    // The plot format is "png" by default.
    const Case cases[] = {
        {"echo a > a.txt; echo c > c.png; echo b > b.png", "b\n"},
        {"echo z > z.dat; echo a > a.dat", "a\n"},
    };
    // The first script writes c.png before b.png and still gives b, so the choice goes by name and
    // not by age. a.txt sorts earlier but loses to the plot format. With no png present, the first
    // file by name is taken, a.dat before z.dat.
    for (const Case &c : cases) {
        tools.addEMBOSSProgram("plot", c.script);
        QMSequenceAnalyzer analyzer(threeDNAs());
        analyzer.prepareEMBOSSCommand("plot", QMAnalyzerIOGraphicsOutput, nullptr, {});
        EXPECT_TRUE(analyzer.run()) << c.script.constData();
        EXPECT_EQ(analyzer.rawOutput(), c.rawOutput) << c.script.constData();
    }
}

// A program may leave a named pipe, a device or a folder where its output should be.
TEST_F(QMSequenceAnalyzerTest, OutputThatIsNoRegularFileIsRefusedNamingIt)
{
    struct Case
    {
        QMAnalyzerIOMode mode;
        QByteArray script;
        QString reason;
    };
    // Strips the format prefix to get the bare path, then clears whatever is there, since mkfifo,
    // ln -s and mkdir would fail on an existing file.
    const QByteArray result = "out=${2#embl::}; rm -f \"$out\"; ";
    const Case cases[] = {
        {QMAnalyzerIOResultFile, result + "mkfifo \"$out\"", QStringLiteral("named pipe")},
        {QMAnalyzerIOResultFile, result + "ln -s /dev/zero \"$out\"", QStringLiteral("device")},
        {QMAnalyzerIOResultFile, result + "mkdir \"$out\"", QStringLiteral("folder")},
        {QMAnalyzerIOGraphicsOutput, "mkfifo plot.png", QStringLiteral("named pipe")},
    };
    for (const Case &c : cases) {
        tools.addEMBOSSProgram("prog", c.script);
        QMSequenceAnalyzer analyzer(threeDNAs());
        // The formatted-output bit puts the embl:: prefix on the result path, which the scripts
        // strip off again.
        analyzer.prepareEMBOSSCommand("prog", QMAnalyzerIOFormattedOutput | c.mode, nullptr, {});
        // The error has to name the file itself, so the expected name is the result file's or that
        // of the plot the script leaves.
        const QString output = c.mode == QMAnalyzerIOResultFile
                                   ? QFileInfo(analyzer.resultFile()).fileName()
                                   : QStringLiteral("plot.png");
        // Opening a named pipe for reading blocks until a writer opens it, and these scripts leave
        // none. The guard is set on the result path before the run, so that such a wait shows up
        // as a failed check.
        std::optional<HangGuard> guard;
        if (c.mode == QMAnalyzerIOResultFile)
            guard.emplace(analyzer.resultFile());
        EXPECT_FALSE(analyzer.run()) << c.script.constData();
        EXPECT_FALSE(guard && guard->hung) << c.script.constData();
        // An assertion that ends the test, because the next lines read through the optional.
        ASSERT_TRUE(analyzer.error().has_value()) << c.script.constData();
        EXPECT_TRUE(analyzer.error()->description.contains(output))
            << analyzer.error()->description.toStdString();
        EXPECT_TRUE(analyzer.error()->description.contains(c.reason))
            << analyzer.error()->description.toStdString();
    }
}

TEST_F(QMSequenceAnalyzerTest, RunsThatGiveNoUsableResultFail)
{
    struct Case
    {
        QMAnalyzerIOMode mode;
        QMAnalysisOutputInterpreterPtr interpreter;
        QByteArray script;
        int status;
        QString description;
    };
    // Covers a non-zero exit, messages with no output, a missing plot, and output that the
    // interpreter cannot turn into an image or sequences. In the last two the program wrote
    // nothing to standard error, so the description is empty.
    const Case cases[] = {
        {0, nullptr, "echo 'Error: bad value' >&2; exit 3", 3, "Error: bad value\n"},
        // EMBOSS programs often report failures with exit status 0.
        {0, nullptr, "echo 'Error: format not supported' >&2", 0, "Error: format not supported\n"},
        {QMAnalyzerIOGraphicsOutput, nullptr, "echo 'no plot' >&2", 0, "no plot\n"},
        {0, QMImageOutputInterpreter::interpreter(), "echo text", 0, ""},
        {0, QMSequenceOutputInterpreter::interpreter(), "echo 'not a sequence'", 0, ""},
    };
    for (const Case &c : cases) {
        tools.addEMBOSSProgram("prog", c.script);
        QMSequenceAnalyzer analyzer(threeDNAs());
        analyzer.prepareEMBOSSCommand("prog", c.mode, c.interpreter, {});
        EXPECT_FALSE(analyzer.run()) << c.script.constData();
        EXPECT_FALSE(analyzer.wasSuccessful());
        EXPECT_FALSE(analyzer.result().isValid());
        ASSERT_TRUE(analyzer.error().has_value()) << c.script.constData();
        EXPECT_EQ(analyzer.error()->domain, tools.root() + "/emboss/bin/prog");
        // The code is the program's own exit status, so it can be 0 in an error. Test whether
        // error() has a value, not whether its code is non-zero.
        EXPECT_EQ(analyzer.error()->code, c.status);
        EXPECT_EQ(analyzer.error()->description, c.description);
        // A failed run does not move the portion to 1, as a successful one does.
        EXPECT_EQ(analyzer.portionComplete(), 0.0f);
        EXPECT_TRUE(analyzer.workDir().isNull());
    }
}

TEST_F(QMSequenceAnalyzerTest, MissingProgram)
{
    QMSequenceAnalyzer synchronous(threeDNAs());
    synchronous.prepareEMBOSSCommand("absent", 0x04, nullptr, {});
    // Two-input mode is used so that there is an extra file, whose removal can be checked even
    // though no program ran.
    const QString extra = synchronous.extraFile();
    EXPECT_FALSE(synchronous.run());
    const QString path = tools.root() + "/emboss/bin/absent";
    EXPECT_EQ(synchronous.error(),
              platform::Error({path, QMCommandRunner::NotRunStatus, path + " command not found"}));
    EXPECT_FALSE(QFileInfo::exists(extra));

    QMSequenceAnalyzer asynchronous(threeDNAs());
    asynchronous.prepareEMBOSSCommand("absent", 0, nullptr, {});
    EndRecorder recorder(&asynchronous);
    // The failure is known at once: start() returns false with the error already set and the work
    // folder released, so callers must not wait for an end notification.
    EXPECT_FALSE(asynchronous.start());
    EXPECT_FALSE(asynchronous.isRunning());
    ASSERT_TRUE(asynchronous.error().has_value());
    EXPECT_EQ(asynchronous.error()->code, QMCommandRunner::NotRunStatus);
    EXPECT_EQ(asynchronous.error()->description, path + " command not found");
    EXPECT_TRUE(asynchronous.workDir().isNull());
    // Gives a notification that was queued rather than posted directly the chance to arrive before
    // the check that there was none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(QMSequenceAnalyzerTest, StopEndsTheRunThroughTheNormalPath)
{
    // With exec the shell becomes the sleep process, so stopping the program reaches the sleep
    // itself and leaves no child behind.
    tools.addEMBOSSProgram("slow", "exec sleep 30");
    QMSequenceAnalyzer analyzer(threeDNAs());
    analyzer.prepareEMBOSSCommand("slow", 0, nullptr, {});
    EndRecorder recorder(&analyzer);
    ASSERT_TRUE(analyzer.start());
    analyzer.stop();
    // Stopping still posts both end notifications, so observers need no separate path for it;
    // wasStopped() tells it apart from other failures.
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 2; }, 10000));
    EXPECT_TRUE(analyzer.wasStopped());
    EXPECT_FALSE(analyzer.wasSuccessful());
    EXPECT_TRUE(analyzer.error().has_value());
}

TEST_F(QMSequenceAnalyzerTest, ReleaseDuringARunStopsItSilently)
{
    tools.addEMBOSSProgram("slow", "exec sleep 30");
    auto analyzer = std::make_unique<QMSequenceAnalyzer>(threeDNAs());
    analyzer->prepareEMBOSSCommand("slow", QMAnalyzerIOResultFile, nullptr, {});
    const QString workDir = analyzer->workDir();
    const QString resultFile = analyzer->resultFile();
    // A weak pointer, so that the test does not keep the runner alive and expired() can become
    // true.
    const std::weak_ptr<QMCommandRunner> runner = analyzer->commandRunner();
    int notifications = 0;
    // The observer is tied to this analyzer as sender and gives no notification name, unlike the
    // observers elsewhere that ask for one.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QString(), analyzer.get(), [&](const platform::Notification &) { ++notifications; });
    ASSERT_TRUE(analyzer->start());
    // Destroys the analyzer in mid-run. Its files must be gone when the destructor returns,
    // without waiting for the program to end.
    analyzer.reset();
    EXPECT_FALSE(QFileInfo::exists(workDir));
    EXPECT_FALSE(QFileInfo::exists(resultFile));
    // The runner lives until its stopped program's end is delivered, to no one.
    ASSERT_TRUE(waitUntil([&] { return runner.expired(); }, 10000));
    EXPECT_EQ(notifications, 0);
}

TEST_F(QMSequenceAnalyzerTest, DidEndObserverMayReleaseTheAnalyzer)
{
    tools.addEMBOSSProgram("prog", "echo x");
    auto analyzer = std::make_unique<QMSequenceAnalyzer>(threeDNAs());
    analyzer->prepareEMBOSSCommand("prog", 0, nullptr, {});
    QByteArray result;
    // The callback destroys the sender while it is still posting, so the analyzer must not touch
    // its own members after did-end. The result is copied out first because it goes with the
    // analyzer.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceAnalyzerDidEndNotification, analyzer.get(),
        [&](const platform::Notification &) {
            result = analyzer->result().toByteArray();
            analyzer.reset();
        });
    ASSERT_TRUE(analyzer->start());
    ASSERT_TRUE(waitUntil([&] { return !analyzer; }));
    EXPECT_EQ(result, QByteArray("x\n"));
}

TEST_F(QMSequenceAnalyzerTest, StatusAndTiming)
{
    ManualClock clock;
    // Installed before the run starts, so that the start time is read from this clock, at 1000.
    platform::Clock::setCurrent(&clock);
    // A failed run, whose portion stays as last reported.
    tools.addEMBOSSProgram("prog", "exit 1");
    QMSequenceAnalyzer analyzer(threeDNAs());
    analyzer.prepareEMBOSSCommand("prog", 0, nullptr, {});
    // The run counts as running until its end is handled on the main thread.
    ASSERT_TRUE(analyzer.start());
    // Elapsed time is cut down to whole seconds, not rounded: 2.9 gives 2.
    clock.time += 2.9;
    EXPECT_EQ(analyzer.secondsElapsed(), 2u);
    ASSERT_TRUE(waitUntil([&] { return !analyzer.isRunning(); }, 10000));
    // The run ended at 1002.9, so the further 100 seconds must not count and the value stays at 2.
    clock.time += 100;
    EXPECT_EQ(analyzer.secondsElapsed(), 2u);
    // The clock is a local object, so it is uninstalled before the test returns and the pointer
    // goes stale.
    platform::Clock::setCurrent(nullptr);

    int updates = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceAnalyzerStatusDidUpdateNotification, &analyzer,
        [&](const platform::Notification &) { ++updates; });
    analyzer.updateStatusWithTask(QStringLiteral("Aligning"), 0.25f);
    // A null task keeps the previous name and changes the portion alone, yet it still posts an
    // update.
    analyzer.updateStatusWithTask(QString(), 0.5f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(analyzer.analysisTask(), QStringLiteral("Aligning"));
    EXPECT_EQ(analyzer.portionComplete(), 0.5f);
}

TEST_F(QMSequenceAnalyzerTest, BuilderDoesNothingWhileRunning)
{
    tools.addEMBOSSProgram("slow", "exec sleep 30");
    QMSequenceAnalyzer analyzer(threeDNAs());
    analyzer.prepareEMBOSSCommand("slow", 0, nullptr, {"-first"});
    ASSERT_TRUE(analyzer.start());
    const QString workDir = analyzer.workDir();
    // Mode 0x10 would create a result file and the new arguments would replace -first, so a call
    // that took effect would show in the checks below.
    analyzer.prepareEMBOSSCommand("other", 0x10, nullptr, {"-second"});
    analyzer.setupKalignWithGapOpenPenalty(1, 2, 3, 4);
    EXPECT_EQ(analyzer.workDir(), workDir);
    EXPECT_TRUE(analyzer.resultFile().isNull());
    EXPECT_EQ(analyzer.commandRunner()->arguments().last(), QStringLiteral("-first"));
    // A set-up of its own still renames the analysis.
    EXPECT_EQ(analyzer.analysisName(), QStringLiteral("Kalign multiple alignment"));
    // The run is ended and its end handled here, before the analyzer goes out of scope.
    analyzer.stop();
    ASSERT_TRUE(waitUntil([&] { return !analyzer.isRunning(); }, 10000));
}
