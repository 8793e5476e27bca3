// The program window runs the real EMBOSS programs of the tools tree from its form.
#include "ProgramWindow.h"

#include "FrontendTestSupport.h"
#include "ProgramForm.h"

#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace quarrow;

namespace {

// Builds windows on the real tools tree, with input and output in a temporary folder that each
// test has to itself.
class ProgramWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    std::unique_ptr<ProgramWindow> windowOf(const QString &program)
    {
        const std::unique_ptr<AcdDefinition> definition = definitionOf(program);
        if (!definition)
            return nullptr;
        auto window = std::make_unique<ProgramWindow>(builtTree(), *definition);
        // Sends the results to the test's folder, where the tests look for them and where they are
        // removed afterwards.
        window->setOutputFolder(m_folder.path());
        return window;
    }
    QString writeFile(const QString &name, const QByteArray &contents) const
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // The file is closed when the function returns, so its contents are written out before a
        // caller hands the path to a program.
        return file.fileName();
    }
    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs the window's program to its end; answers its exit status.
    static int runToEnd(ProgramWindow &window)
    {
        // The spy is in place before the run starts, so an end reported during run() is not
        // missed.
        QSignalSpy finished(&window, &ProgramWindow::finished);
        EXPECT_TRUE(window.run()) << window.log().toStdString();
        // Waits only if the signal has not come yet, because wait() looks for a further one. The
        // value -100 stands for a run that did not end within two minutes.
        if (finished.isEmpty() && !finished.wait(120000))
            return -100;
        // The first argument of the signal is the exit status.
        return finished.first().first().toInt();
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ProgramWindowTest, RestrictRunsFromTheFormAndListsItsReport)
{
    const std::unique_ptr<ProgramWindow> window = windowOf(QStringLiteral("restrict"));
    ASSERT_TRUE(window);
    // The sequence holds GGATCC, the site of BamHI, twice and GAATTC, the site of EcoRI, twice,
    // which makes the four hits expected in the report.
    const QString input = writeFile(QStringLiteral("probe.fasta"),
                                    ">probe\nAAAGGATCCAAAGAATTCTTTGGATCCAAAGAATTCAAAAAA\n");
    ProgramForm &form = *window->form();
    form.setValue(QStringLiteral("sequence"), input);
    form.setValue(QStringLiteral("sitelen"), QStringLiteral("6"));
    form.setValue(QStringLiteral("enzymes"), QStringLiteral("EcoRI,BamHI"));

    EXPECT_EQ(runToEnd(*window), 0) << window->log().toStdString();
    // No output name was set, so the program picks one from its input and its own name.
    const QString report = m_folder.filePath(QStringLiteral("probe.restrict"));
    EXPECT_EQ(window->writtenFiles(), QStringList{report});
    const QByteArray text = contentsOf(report);
    EXPECT_TRUE(text.contains("# HitCount: 4")) << text.toStdString();
    EXPECT_TRUE(text.contains("EcoRI"));
    EXPECT_TRUE(text.contains("BamHI"));
    // The report is chosen and shown.
    EXPECT_EQ(window->previewText(), QString::fromLatin1(text));
    // The command opens what the window shows of the run.
    EXPECT_TRUE(window->log().startsWith(
        QStringLiteral("restrict -sequence %1 -sitelen 6 -enzymes EcoRI,BamHI -auto\n").arg(input)))
        << window->log().toStdString();
}

TEST_F(ProgramWindowTest, NeedleAlignsTwoSequencesOnePastedIntoItsForm)
{
    const std::unique_ptr<ProgramWindow> window = windowOf(QStringLiteral("needle"));
    ASSERT_TRUE(window);
    ProgramForm &form = *window->form();
    form.setPastedSequence(QStringLiteral("asequence"),
                           QStringLiteral(">first\nACGTACGTTTGACCATGACGT\n"));
    // Only the first sequence is pasted; this one is a file, so one run covers both ways of input.
    form.setValue(QStringLiteral("bsequence"),
                  writeFile(QStringLiteral("second.fasta"), ">second\nACGTACGTGACCATGACGT\n"));
    // A bare file name ends up in the window's output folder.
    form.setValue(QStringLiteral("outfile"), QStringLiteral("pair.needle"));
    // Differs from the default of 10.0, so the penalty in the report shows that the form's value
    // reached the program.
    form.setValue(QStringLiteral("gapopen"), QStringLiteral("12"));

    EXPECT_EQ(runToEnd(*window), 0) << window->log().toStdString();
    const QString alignment = m_folder.filePath(QStringLiteral("pair.needle"));
    EXPECT_EQ(window->writtenFiles(), QStringList{alignment});
    const QByteArray text = contentsOf(alignment);
    EXPECT_TRUE(text.contains("# 1: first")) << text.toStdString();
    EXPECT_TRUE(text.contains("# 2: second"));
    EXPECT_TRUE(text.contains("# Gap_penalty: 12.0"));
    // The first sequence has 21 bases and the second lacks the two T after ACGTACGT. The other 19
    // match, and 19 of 21 is 90.5%.
    EXPECT_TRUE(text.contains("# Identity:      19/21 (90.5%)"));
}

TEST_F(ProgramWindowTest, RefusedValuesStopTheRunBeforeAnythingStarts)
{
    const std::unique_ptr<ProgramWindow> window = windowOf(QStringLiteral("restrict"));
    ASSERT_TRUE(window);
    // One spy watches both refused runs, so a signal from either would show in the check at the
    // end.
    QSignalSpy finished(window.get(), &ProgramWindow::finished);
    EXPECT_FALSE(window->run()); // no sequence
    window->form()->setValue(QStringLiteral("sequence"),
                             writeFile(QStringLiteral("a.fasta"), ">a\nGAATTC\n"));
    // One above the upper bound of 20. The sequence is now present, so this value alone causes the
    // refusal.
    window->form()->setValue(QStringLiteral("sitelen"), QStringLiteral("21"));
    EXPECT_FALSE(window->run());
    EXPECT_FALSE(window->isRunning());
    EXPECT_TRUE(window->log().isEmpty());
    EXPECT_TRUE(finished.isEmpty());
    // The folder holds just the input written by the test, so neither refused run left a file
    // behind.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"a.fasta"});
}

TEST_F(ProgramWindowTest, AFailedRunReportsItsStatusAndMessages)
{
    const std::unique_ptr<ProgramWindow> window = windowOf(QStringLiteral("restrict"));
    ASSERT_TRUE(window);
    // The form accepts a path to a file that does not exist. The run therefore starts, and it is
    // the program that fails.
    window->form()->setValue(QStringLiteral("sequence"), m_folder.filePath("missing.fasta"));
    EXPECT_NE(runToEnd(*window), 0);
    // The program's error stream is shown.
    EXPECT_TRUE(window->log().contains(QStringLiteral("Error: Unable to read sequence")))
        << window->log().toStdString();
    // A failed run must not list results.
    EXPECT_TRUE(window->writtenFiles().isEmpty());
}

TEST_F(ProgramWindowTest, HelpShowsTheProgramsManualPageFromTheTree)
{
    const std::unique_ptr<ProgramWindow> window = windowOf(QStringLiteral("restrict"));
    ASSERT_TRUE(window);
    window->showHelp();
    const auto *manual = window->findChild<QTextBrowser *>(QStringLiteral("manual"));
    ASSERT_TRUE(manual);
    // The source is a URL, so it is turned into a local path before it is compared with the tree's
    // page.
    EXPECT_EQ(manual->source().toLocalFile(), builtTree().manualPage(QStringLiteral("restrict")));
    // Text from the page proves that it was loaded, which the source address alone would not.
    EXPECT_TRUE(manual->toPlainText().contains(QStringLiteral("restriction")));
}
