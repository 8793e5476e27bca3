// The tools tree's wrappers, each run over a stand-in for the program it wraps that
// prints its arguments one a line in brackets (so empty ones show).
#include "support/QtPrinters.h"
#include "tools/QMCommandRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shell prints with printf rather than echo, so an argument that starts with a dash or holds a
// backslash comes out unchanged. The doubled backslash in C++ reaches the shell as \n, and printf
// turns that into the line end.
const QByteArray printArguments = "for a do printf '[%s]\\n' \"$a\"; done";

class ToolWrappersTest : public ::testing::Test
{
protected:
    // Neither copying nor opening a file creates its folder, so the folders have to exist before a
    // helper writes into them.
    void SetUp() override
    {
        for (const char *folder : {"emboss/bin", "emboss/libexec", "blast/bin", "work"})
            QDir(tree.path()).mkpath(QString::fromLatin1(folder));
    }

    // Installs the wrapper of the tree's folder, as the tree's assembly does.
    QString installWrapper(const QString &folder, const QString &name) const
    {
        // The wrapper comes straight from the package sources, so the test runs the script as it
        // stands there. The macro has to be a string literal for the concatenation to compile.
        const QString source =
            QStringLiteral(TARMELO_PACKAGE_SOURCE_DIR "/wrappers/%1/%2").arg(folder, name);
        const QString target = tree.filePath(folder + "/bin/" + name);
        // QFile::copy refuses to overwrite an existing file, so an earlier copy goes first. The
        // copy takes over the permissions of its source, so the script must be executable in the
        // source folder.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
        return target;
    }

    // Writes a shell script with the given body at a path inside the tree. ASSERT_TRUE needs a
    // void function, and on failure it leaves this helper but not the test that called it.
    void addProgram(const QString &relativePath, const QByteArray &body) const
    {
        QFile file(tree.filePath(relativePath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The two streams are kept apart because several wrappers are judged by what they send to
    // which one.
    struct Run
    {
        int status;
        QByteArray output, error;
        QStringList lines() const
        {
            // Skipping empty parts drops the piece after the last line end. An empty argument is
            // not lost by it, since "[a]\n[]\n" gives "[a]" and "[]".
            return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
        }
    };

    // Runs the program to its end and collects its results. A stream for which the runner has no
    // data becomes an empty array, so the tests can compare it directly.
    Run run(const QString &program, const QStringList &arguments) const
    {
        auto runner = QMCommandRunner::create();
        runner->setCommandPath(program);
        runner->setArguments(arguments);
        // The T-Coffee test expects this very folder as HOME, so the two must stay in step.
        runner->setWorkingDirectory(tree.filePath("work"));
        const int status = runner->run();
        return {status, runner->outputData().value_or(QByteArray()),
                runner->errorData().value_or(QByteArray())};
    }

    static QStringList bracketed(const QStringList &arguments)
    {
        QStringList lines;
        for (const QString &argument : arguments)
            lines << QLatin1Char('[') + argument + QLatin1Char(']');
        return lines;
    }

    // Deleted with the fixture, together with the scripts and whatever the runs left in the work
    // folder.
    QTemporaryDir tree;
};

} // namespace

TEST_F(ToolWrappersTest, EmmaNamesTheSlowAlignmentInFull)
{
    // The space in "embl::/x y" and the empty last argument show that the wrapper passes arguments
    // on one by one; unquoted expansion in the shell would split the first and lose the second.
    addProgram("emboss/libexec/emma", printArguments);
    const Run result = run(installWrapper("emboss", "emma"),
                           {"embl::/dev/stdin", "embl::/x y", "-slow", "-noslow", "-gapc", ""});
    EXPECT_EQ(result.lines(), bracketed({"embl::/dev/stdin", "embl::/x y", "-slowalign",
                                         "-noslowalign", "-gapc", ""}));
}

TEST_F(ToolWrappersTest, TranslationsChangeTheOutputFormatOnly)
{
    addProgram("emboss/libexec/transeq", printArguments);
    addProgram("emboss/libexec/backtranseq", printArguments);
    // Input and output both start as embl here, so only the one naming standard output may turn
    // into swissprot. The second run goes the other way, from a swissprot output to embl.
    EXPECT_EQ(run(installWrapper("emboss", "transeq"),
                  {"embl::/dev/stdin", "embl::/dev/stdout", "-auto", "-frame", "F"})
                  .lines(),
              bracketed({"embl::/dev/stdin", "swissprot::/dev/stdout", "-auto", "-frame", "F"}));
    EXPECT_EQ(run(installWrapper("emboss", "backtranseq"),
                  {"swissprot::/dev/stdin", "swissprot::/dev/stdout", "-cfile", "Ehum.cut"})
                  .lines(),
              bracketed({"swissprot::/dev/stdin", "embl::/dev/stdout", "-cfile", "Ehum.cut"}));
}

TEST_F(ToolWrappersTest, KalignDropsTheBonusAndKeepsStandardOutputForTheAlignment)
{
    // Kalign 3 prints its banner on standard output and the alignment into "-o".
    addProgram("emboss/libexec/kalign",
               "echo 'Kalign (3.3.5) banner'; for a do printf '[%s]\\n' \"$a\" >&2; done\n"
               "while [ $# -gt 1 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
               "echo '>aligned' > \"$out\"");
    const Run result = run(installWrapper("emboss", "kalign"),
                           {"-gpo", "11.000000", "-bonus", "-1.000000", "-format", "fasta"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, QByteArray(">aligned\n"));
    EXPECT_TRUE(result.error.contains("banner"));
    // The check stops after "-o" because the path that follows is the wrapper's own choice.
    EXPECT_TRUE(result.error.contains("[-gpo]\n[11.000000]\n[-format]\n[fasta]\n[-o]\n"));
    EXPECT_FALSE(result.error.contains("bonus"));
    // The value has to go along with its option; left behind, it would reach the program as a
    // stray argument.
    EXPECT_FALSE(result.error.contains("-1.000000"));
}

TEST_F(ToolWrappersTest, MuscleTakesTheOptionsOfMuscle5)
{
    addProgram("emboss/libexec/muscle", printArguments);
    const QString muscle = installWrapper("emboss", "muscle");
    // The input and output options are renamed, while "-maxiters" goes with its value and "-diags"
    // goes alone.
    EXPECT_EQ(run(muscle, {"-in", "/dev/stdin", "-out", "/dev/stdout", "-maxiters", "16", "-diags"})
                  .lines(),
              bracketed({"-align", "/dev/stdin", "-output", "/dev/stdout"}));
    // With no input or output named, the wrapper supplies the standard streams itself.
    EXPECT_EQ(run(muscle, {"-maxiters", "2"}).lines(),
              bracketed({"-align", "/dev/stdin", "-output", "/dev/stdout"}));
}

TEST_F(ToolWrappersTest, TCoffeeLivesInTheWorkFolderAndWritesTheAlignmentToStandardOutput)
{
    // The case pattern picks out the output option, and the expansion strips "-outfile=" to leave
    // the path to write to.
    addProgram(
        "emboss/libexec/t_coffee",
        "echo progress; echo \"home=$HOME\" >&2\n"
        "for a do case $a in -outfile=*) echo '>aligned' > \"${a#-outfile=}\" ;; esac; done");
    const Run result = run(installWrapper("emboss", "t_coffee"),
                           {"stdin", "-outfile=stdout", "-output=fasta_aln", "-type=DNA"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, QByteArray(">aligned\n"));
    EXPECT_TRUE(result.error.contains("progress"));
    EXPECT_TRUE(result.error.contains("home=" + QFile::encodeName(tree.filePath("work"))));
}

TEST_F(ToolWrappersTest, EPrimer3RenamesTheQualifiersForEPrimer32)
{
    // The expansion cuts PATH at its first colon, leaving the entry that is searched first. It is
    // expected to be the folder of the wrapper itself.
    addProgram("emboss/bin/eprimer32",
               "echo \"path=${PATH%%:*}\"; for a do printf '[%s]\\n' \"$a\"; done");
    const QString eprimer3 = installWrapper("emboss", "eprimer3");
    // The first "-osize" is the value of "-forwardinput" and must stay, while the second is a
    // qualifier and becomes "-optsize". The wrapper thus has to know which qualifiers take a
    // value. "-firstbaseindex" disappears together with its 1.
    const Run result = run(eprimer3, {"embl::/dev/stdin",
                                      "/dev/stdout",
                                      "-auto",
                                      "-primer",
                                      "-task",
                                      "1",
                                      "-target",
                                      "",
                                      "-forwardinput",
                                      "-osize",
                                      "-osize",
                                      "20",
                                      "-otm",
                                      "60.000000",
                                      "-productsizerange",
                                      "100-300",
                                      "-oligomaxmishyb",
                                      "12.000000",
                                      "-explain",
                                      "-nofile",
                                      "-firstbaseindex",
                                      "1",
                                      "-nopickanyway"});
    ASSERT_EQ(result.status, 0);
    QStringList lines = result.lines();
    // Taking the path line off leaves just the printed arguments for the next comparison.
    EXPECT_EQ(lines.takeFirst(), "path=" + QFileInfo(eprimer3).path());
    EXPECT_EQ(lines, bracketed({"embl::/dev/stdin",
                                "/dev/stdout",
                                "-auto",
                                "-primer",
                                "-task",
                                "1",
                                "-targetregion",
                                "",
                                "-forwardinput",
                                "-osize",
                                "-optsize",
                                "20",
                                "-opttm",
                                "60.000000",
                                "-prange",
                                "100-300",
                                "-omishybmax",
                                "12.000000",
                                "-explainflag",
                                "-nofileflag",
                                "-nopickanyway"}));
}

TEST_F(ToolWrappersTest, BlastAllRunsTheBlastPlusProgramWithArgumentsIntact)
{
    addProgram("blast/bin/blastn", printArguments);
    addProgram("blast/bin/blastp", printArguments);
    const QString blastall = installWrapper("blast", "blastall");
    // The value of "-p" selects the program and, for blastn, also becomes the task. The database
    // name gains literal quotes, since BLAST+ reads a space in "-db" as a separator between
    // databases. "5,14" becomes the range "5-14", and the e-value moves to the end.
    EXPECT_EQ(run(blastall, {"-p", "blastn", "-d", "my nucleotides", "-e", "0.001000", "-m", "9",
                             "-L", "5,14"})
                  .lines(),
              bracketed({"-task", "blastn", "-db", "\"my nucleotides\"", "-outfmt", "7",
                         "-query_loc", "5-14", "-evalue", "0.001000"}));
    // A protein search gets no task but has filtering switched on. The query is a plain file name,
    // so its space needs no added quotes.
    EXPECT_EQ(run(blastall, {"-p", "blastp", "-d", "proteins", "-i", "query file.fa"}).lines(),
              bracketed({"-db", "proteins", "-seg", "yes", "-query", "query file.fa"}));
    // An option the wrapper cannot translate must end the run with an error that names it, instead
    // of being dropped silently.
    const Run refused = run(blastall, {"-p", "blastn", "-Z", "9"});
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.error.contains("-Z"));
}
