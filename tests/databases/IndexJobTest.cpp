// The MRS and BLAST index jobs and the database index job over them: their command lines,
// their status texts from the programs' output, and how they end.
#include "PackageFixture.h"
#include "app/QMAppController.h"
#include "databases/QMBLASTIndexJob.h"
#include "databases/QMDatabaseIndexJobController.h"
#include "databases/QMMRSIndexJob.h"
#include "databases/QMNativeDatabaseIndexJob.h"
#include "model/QMFileFormat.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "support/WaitFor.h"
#include "tools/QMCommandRunner.h"
#include "tools/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A package whose raw folder links the given user files as "file1.embl" ...
QString linkedPackage(const PackageFixture &packages, const QString &name, const QStringList &files)
{
    const QString package = packages.makePackage(name, {});
    // Numbering starts at 1 and each link ends in .embl whatever the user's file is called, so
    // rod.dat given first becomes file1.embl. The links lie in raw/database, while indexJob passes
    // on the raw folder itself.
    for (qsizetype i = 0; i < files.size(); ++i)
        QFile::link(files[i], QString("%1/raw/database/file%2.embl").arg(package).arg(i + 1));
    return package;
}

std::shared_ptr<QMNativeDatabaseIndexJob> indexJob(const QString &package, const QString &format,
                                                   bool blast = false, bool protein = false)
{
    return QMNativeDatabaseIndexJob::jobWithRawDirectory(
        QUrl::fromLocalFile(package + "/raw"), QMFileFormat::formatWithIdentifier(format),
        QUrl::fromLocalFile(package + "/data"), blast, protein);
}

// The processes whose working folder is the given one.
int processesWorkingIn(const QString &folder)
{
    int count = 0;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Names such as "self" give 0 from toInt and are skipped, so no process is counted twice
    // through an alias. The folder is compared in canonical form because the cwd links hold
    // resolved paths; with a symbolic link in the temporary folder's path nothing would match
    // otherwise.
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (pid.toInt() > 0 && QFileInfo("/proc/" + pid + "/cwd").symLinkTarget() == canonical)
            ++count;
    return count;
}

// A job whose program is not there.
class MissingProgramJob : public QMIndexCommandJob
{
protected:
    void configureCommandRunner(QMCommandRunner &runner) override
    {
        runner.setCommandPath("/nonexistent/indexer");
    }
};

} // namespace

// The order of the format's script names decides, not which file was there first: with no file the
// format's own name is used, with sprot.pm alone sprot, and once uniprot.pm joins it uniprot. That
// last file's text says sprot, so the choice goes by the file's name and not its content.
TEST(IndexJobTest, ScriptNameIsTheFirstMRSScriptWithAFileElseTheFormat)
{
    PackageFixture scripts;
    const QMFileFormat *swiss = QMFileFormat::formatWithIdentifier("swissprot");
    ASSERT_EQ(swiss->mrsScriptNames(), (QStringList{"uniprot", "sprot"}));
    EXPECT_EQ(QMNativeDatabaseIndexJob::scriptNameForFormat(swiss, scripts.root()), "swissprot");
    scripts.writeFile("sprot.pm", "reader sprot\n");
    EXPECT_EQ(QMNativeDatabaseIndexJob::scriptNameForFormat(swiss, scripts.root()), "sprot");
    scripts.writeFile("uniprot.pm", "reader sprot\n");
    EXPECT_EQ(QMNativeDatabaseIndexJob::scriptNameForFormat(swiss, scripts.root()), "uniprot");
}

TEST(IndexJobTest, MRSJobRunsMrsPlWithThePackageFoldersInItsEnvironment)
{
    // This job is never started, so its folders need not exist. The input folder gains a slash at
    // the end, /p/raw becoming /p/raw/, and MRS_RAW_DIR below carries it too, while MRS_DATA_DIR
    // does not.
    const auto job =
        QMMRSIndexJob::jobWithDataFileName("database", "embl", "/p/data", "/p/raw", "/scripts");
    EXPECT_EQ(job->inputDirectory(), "/p/raw/");
    EXPECT_EQ(job->jobDescription(), "Creating MSR index");
    EXPECT_EQ(job->statusDescription(), "Initiating...");
    EXPECT_TRUE(job->supportsStop());
    EXPECT_FALSE(job->supportsPause());
    EXPECT_TRUE(job->supportsRetry());

    PackageFixture packages;
    const QString package =
        linkedPackage(packages, "p.tdb", {"/usr/share/EMBOSS/test/embl/rod.dat"});
    const auto real = indexJob(package, "embl");
    ASSERT_EQ(real->jobs().size(), 1);
    const auto mrs = std::dynamic_pointer_cast<QMMRSIndexJob>(real->jobs().first());
    ASSERT_TRUE(mrs);
    EXPECT_EQ(mrs->scriptName(), "embl");
    mrs->start();
    const QMCommandRunner &runner = *mrs->commandRunner();
    EXPECT_TRUE(runner.commandPath().endsWith("/mrs.pl"));
    EXPECT_EQ(runner.arguments(), (QStringList{"create", "-v", "-d", "database", "-s", "embl"}));
    EXPECT_EQ(runner.environmentAdditions().value("MRS_DATA_DIR"), package + "/data");
    EXPECT_EQ(runner.environmentAdditions().value("MRS_RAW_DIR"), package + "/raw/");
    EXPECT_EQ(runner.environmentAdditions().value("MRS_SCRIPT_DIR"),
              QMAppController::pathForResource("mrs", QString()));
    ASSERT_TRUE(waitFor([&] { return mrs->isEnded(); }));
    EXPECT_TRUE(mrs->isSuccess()) << mrs->errorText().toStdString();
    EXPECT_EQ(mrs->statusDescription(), "Created ID table.");
}

TEST(IndexJobTest, MRSOutputLinesBecomeStatusTextsWhenTheirLineFeedArrives)
{
    PackageFixture packages;
    // The name holds a space and differs from the link's, so the status has to come from the
    // link's target: file1.embl must be shown as My Genes.dat.
    const QString userFile = packages.writeFile("My Genes.dat", "ID   X\n//\n");
    const QString package = linkedPackage(packages, "p.tdb", {userFile});
    const auto job = QMMRSIndexJob::jobWithDataFileName("database", "embl", package + "/data",
                                                        package + "/raw", "/scripts");
    QMCommandRunner *runner = job->commandRunner().get();
    const auto feed = [&](const QByteArray &piece) {
        job->commandRunnerGotOutputData(runner, piece);
        return job->statusDescription();
    };
    const QByteArray link = (package + "/raw/database/file1.embl").toUtf8();
    EXPECT_EQ(feed(link.left(10)), "Initiating...");
    // This piece ends the link's line and begins the next. Only the finished line counts; "Parsing
    // do" is held back until "ne" and its line feed arrive in the following piece.
    EXPECT_EQ(feed(link.mid(10) + "\nParsing do"), "Parsing My Genes.dat.");
    EXPECT_EQ(feed("ne\n"), "Done parsing files.");
    // A path that does not exist and a line of no known form both leave the last status as it was.
    EXPECT_EQ(feed("/no/such/file\nsomething else\n"), "Done parsing files.");
    EXPECT_EQ(feed("Creating full text indexes\n"), "Created full text index.");
    EXPECT_EQ(feed("Writing index 'id'\n"), "Created index for key ID.");
    EXPECT_EQ(feed("Writing index 'de'\nCreat"), "Created index for key DE.");
    EXPECT_EQ(feed("ing ID table\n"), "Created ID table.");
    // Another runner's output is not the job's.
    job->commandRunnerGotOutputData(nullptr, "Parsing done\n");
    EXPECT_EQ(job->statusDescription(), "Created ID table.");
}

TEST(IndexJobTest, BLASTJobOnlyWhenAskedForWithTheKindOfIndexAndEveryLink)
{
    PackageFixture packages;
    const QStringList files{"/usr/share/EMBOSS/test/embl/rod.dat",
                            "/usr/share/EMBOSS/test/embl/pro.dat",
                            "/usr/share/EMBOSS/test/embl/vrt.dat"};
    const QString package = linkedPackage(packages, "p.tdb", files);
    // Asking for protein without BLAST adds no second job: the flag only picks the kind of a BLAST
    // index.
    EXPECT_EQ(indexJob(package, "embl", false, true)->jobs().size(), 1);

    const auto job = indexJob(package, "embl", true, true);
    EXPECT_EQ(job->jobDescription(), "Indexing database.");
    ASSERT_EQ(job->jobs().size(), 2);
    const auto blast = std::dynamic_pointer_cast<QMBLASTIndexJob>(job->jobs()[1]);
    ASSERT_TRUE(blast);
    EXPECT_TRUE(blast->moleculeType().isProtein());
    EXPECT_EQ(blast->inputDirectory(), package + "/raw/database");
    EXPECT_EQ(blast->jobDescription(), "Creating BLAST index");
    EXPECT_EQ(blast->statusDescription(), "Formatting the sequences for BLAST searches.");
    const auto nucleotide = indexJob(package, "embl", true, false)->jobs().constLast();
    EXPECT_FALSE(
        std::dynamic_pointer_cast<QMBLASTIndexJob>(nucleotide)->moleculeType().isProtein());

    blast->start();
    const QMCommandRunner &runner = *blast->commandRunner();
    EXPECT_TRUE(runner.commandPath().endsWith("/blast_create.rb"));
    EXPECT_EQ(runner.workingDirectory(), package + "/raw/database");
    QStringList arguments = runner.arguments();
    // Seven are the four leading arguments and one link for each of the three files. The size is
    // asserted first because the parts below are taken by position.
    ASSERT_EQ(arguments.size(), 7);
    EXPECT_EQ(arguments.mid(0, 4),
              (QStringList{"blast", package + "/data/database",
                           QMFileFormat::formatWithIdentifier("embl")->EMBOSSID(), "p"}));
    QStringList links = arguments.mid(4);
    links.sort();
    EXPECT_EQ(links, (QStringList{"file1.embl", "file2.embl", "file3.embl"}));
    // The command line is all that is needed, so the job is stopped at once. It counts as canceled
    // before its program has ended, and that end, a program cut short, must not turn it into a
    // failure.
    blast->stop();
    EXPECT_TRUE(blast->isCanceled());
    // The stopped program's end leaves the job stopped.
    ASSERT_TRUE(waitFor([&] { return !runner.isActive(); }));
    EXPECT_TRUE(blast->isCanceled());
}

TEST(IndexJobTest, AggregateNamesItsPhaseAndShowsTheRunningProgramsProgress)
{
    PackageFixture packages;
    const QString package =
        linkedPackage(packages, "p.tdb", {"/usr/share/EMBOSS/test/embl/hum1.dat"});
    const auto job = indexJob(package, "embl", true, false);
    EXPECT_EQ(job->statusDescription(), "");
    QStringList phases;
    QStringList details;
    // Hears this one job only and runs inside its status updates. Repeats in a row are dropped, so
    // each list shows the changes: phases from the aggregate's own text, details from the running
    // subjob's text under its key.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMJobStatusUpdateNotification, job.get(), [&](const platform::Notification &) {
            const QString phase = job->statusDescription();
            if (!phase.isEmpty() && (phases.isEmpty() || phases.last() != phase))
                phases << phase;
            const QString detail =
                job->valueForKey(QMNativeDatabaseIndexJobSubjobStatusKey).toString();
            if (details.isEmpty() || details.last() != detail)
                details << detail;
        });
    job->start();
    ASSERT_TRUE(waitFor([&] { return job->isEnded(); }));
    EXPECT_TRUE(job->isSuccess()) << job->errorText().toStdString();
    EXPECT_EQ(phases.first(), "Creating MRS databank.");
    EXPECT_TRUE(phases.contains("Creating BLAST databank.")) << phases.join('|').toStdString();
    EXPECT_TRUE(details.contains("Parsing hum1.dat.")) << details.join('|').toStdString();
    EXPECT_TRUE(details.contains("Done parsing files."));
    EXPECT_TRUE(details.contains("Created index for key ID."));
    EXPECT_TRUE(details.contains("Formatting the sequences for BLAST searches."));
    EXPECT_TRUE(QFileInfo::exists(package + "/data/database"));
    // A nucleotide BLAST index keeps its sequences in .nsq, so this file shows that the second
    // phase ran and made the right kind.
    EXPECT_TRUE(QFileInfo::exists(package + "/data/database.nsq"));
}

TEST(IndexJobTest, StopLeavesNoneOfItsProgramsRunning)
{
    PackageFixture packages;
    const QString package =
        linkedPackage(packages, "p.tdb", {"/usr/share/EMBOSS/test/embl/hum1.dat"});
    const auto blast = QMBLASTIndexJob::jobWithDatabaseTitle(
        "blast", "database", package + "/data", package + "/raw/database",
        QMFileFormat::formatWithIdentifier("embl"), QMMoleculeType().genomicDNAMoleculeType());
    blast->start();
    // The script and the converter it runs, both in the folder of the links.
    ASSERT_TRUE(waitUntil([&] { return processesWorkingIn(package + "/raw/database") >= 2; }));
    blast->stop();
    ASSERT_TRUE(waitUntil([&] { return !blast->commandRunner()->isActive(); }));
    // The runner going inactive speaks for the script alone; the converter is a process of its
    // own, so the folder is watched until it is gone too.
    EXPECT_TRUE(
        waitUntil([&] { return processesWorkingIn(package + "/raw/database") == 0; }, 5000));
    EXPECT_TRUE(blast->isCanceled());
    EXPECT_FALSE(QFileInfo::exists(package + "/data/database.nsq"));
}

TEST(IndexJobTest, JobStoppedAsItStartsRunsNoProgram)
{
    const auto job =
        QMMRSIndexJob::jobWithDataFileName("database", "embl", "/p/data", "/p/raw", "/scripts");
    // The observer stops the job from inside start(), between the notice and the launch. start()
    // therefore has to heed the state after posting the notice, or it would run the program of a
    // canceled job.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QMJobDidStartNotification, job.get(),
        [&](const platform::Notification &) { job->stop(); });
    job->start();
    EXPECT_TRUE(job->isCanceled());
    EXPECT_FALSE(job->commandRunner()->isActive());
}

TEST(IndexJobTest, ProgramThatCannotStartFailsAtOnceWithTheReason)
{
    const auto job = std::make_shared<MissingProgramJob>();
    // Nothing is awaited here: the failure and its text must be there when start() returns, since
    // a program that never ran will send no end.
    job->start();
    EXPECT_TRUE(job->isFailure());
    EXPECT_FALSE(job->errorText().isEmpty());
}

TEST(IndexJobTest, FailedIndexShowsTheProgramsErrorInAnAlertAndSkipsBLAST)
{
    PackageFixture packages;
    const QString package =
        linkedPackage(packages, "p.tdb", {"/usr/share/EMBOSS/test/embl/rod.dat"});
    // No parser script is known for this format.
    const auto job = indexJob(package, "pir", true, false);
    RecordingAlertPresenter alerts;
    QWidget window;
    auto controller = QMDatabaseIndexJobController::withJob(job);
    ASSERT_TRUE(controller);
    controller->setParentWindow(&window);
    controller->start();
    // After releaseWhenDone() the controller has to last without the test's pointer, which is
    // dropped next while the job may still be running; otherwise nothing would be left to show the
    // alert.
    controller->releaseWhenDone();
    controller.reset();
    ASSERT_TRUE(waitFor([&] { return job->isEnded(); }));
    EXPECT_TRUE(job->isFailure());
    EXPECT_TRUE(job->jobs()[0]->isFailure());
    EXPECT_FALSE(job->jobs()[1]->isStarted());
    EXPECT_TRUE(job->errorText().contains("ERROR: no parser script"))
        << job->errorText().toStdString();
    // The alert may come after the job's end, so it is awaited separately.
    ASSERT_TRUE(waitFor([&] { return !alerts.records.isEmpty(); }));
    EXPECT_EQ(alerts.records.first().alert.messageText,
              QMDatabaseIndexJobController::failureMessage());
    // The alert passes on the job's error text unchanged and belongs to the window set as parent.
    EXPECT_EQ(alerts.records.first().alert.informativeText, job->errorText());
    EXPECT_EQ(alerts.records.first().window, &window);
}
