/*
 * Tests how a document window runs its analyses: with a progress sheet or without, ended, stopped,
 * replaced or failed. Shell scripts from a temporary tools tree take the place of the programs, so
 * each test sets the run time, output and exit code itself. Analyzers that reach their end are
 * collected in ended by a handler, and alerts go to a recording presenter. With a sheet the end
 * arrives through the event loop, so those tests must wait for it; without one it has come when
 * the call returns.
 */
#include "analysis/QMDocumentWindowAnalyses.h"
#include "analysis/QMSequenceAnalysisController.h"
#include "analysis/QMTextOutputInterpreter.h"

#include "AnalysisTestSupport.h"
#include "app/QMAppController.h"
#include "app/QMDocumentWindowController.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Signal 0 is not delivered and only checks for the process. An empty text must be caught first:
// it would convert to 0, which means the caller's own process group and would succeed.
bool processExists(const QByteArray &pid)
{
    return !pid.trimmed().isEmpty() && ::kill(pid.trimmed().toInt(), 0) == 0;
}

class QMDocumentWindowAnalysesTest : public testing::Test
{
protected:
    QMDocumentWindowAnalysesTest()
    {
        window = new QWidget;
        window->resize(400, 300);
        controller.setWindow(window);
        window->show();
    }

    // An analyzer over a small DNA running the fake program.
    QMSequenceAnalyzerPtr analyzerRunning(const QString &program, const QByteArray &script)
    {
        tools.addEMBOSSProgram(program, script);
        auto analyzer = QMSequenceAnalyzer::analyzerWithSequence(dnaSequence("seq", "ACGTACGT"));
        analyzer->prepareEMBOSSCommand(program, 0, QMTextOutputInterpreter::interpreter(), {});
        analyzer->setAnalysisName(QStringLiteral("test analysis"));
        return analyzer;
    }

    // Hidden dialogs are passed over, since a closed sheet can remain a child of the window for a
    // while. Null if none is visible.
    QDialog *shownSheet() const
    {
        for (QDialog *dialog : window->findChildren<QDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Asks again at each use; the tests count on getting the same object for the same controller,
    // as currentAnalyzer() after a run shows.
    QMDocumentWindowAnalyses &analyses()
    {
        return QMDocumentWindowAnalyses::forWindowController(controller);
    }

    FakeToolsTree tools;
    RecordingAlertPresenter alerts;
    QMDocumentWindowController controller;
    QWidget *window;
    QList<QMSequenceAnalyzerPtr> ended;
    QMDocumentWindowAnalyses::EndedHandler recordEnd = [this](const QMSequenceAnalyzerPtr &a) {
        ended.append(a);
    };
};

} // namespace

TEST_F(QMDocumentWindowAnalysesTest, ARunWithTheSheetShowsItUntilTheEnd)
{
    auto analyzer = analyzerRunning("slow", "cat > /dev/null; sleep 0.5; echo finished");
    analyses().runAnalyzer(analyzer, true, recordEnd);
    EXPECT_EQ(analyses().currentAnalyzer(), analyzer);
    QDialog *sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QLabel *>("titleField")->text(), "Running test analysis");
    EXPECT_TRUE(sheet->findChild<QLabel *>("descriptionField")->text().isEmpty());
    // No events have been handled since the start, and the script sleeps for half a second, so the
    // end cannot have been reported yet.
    EXPECT_TRUE(ended.isEmpty());

    // The same analyzer again changes nothing.
    analyses().runAnalyzer(analyzer, true, recordEnd);
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    // Exactly one entry, although the run was asked for twice.
    EXPECT_EQ(ended, QList<QMSequenceAnalyzerPtr>{analyzer});
    EXPECT_TRUE(analyzer->wasSuccessful());
    EXPECT_EQ(analyzer->result().toString(), "finished\n");
    EXPECT_FALSE(shownSheet());
    EXPECT_FALSE(analyses().currentAnalyzer());
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMDocumentWindowAnalysesTest, ARunWithoutTheSheetEndsBeforeTheCallReturns)
{
    auto analyzer = analyzerRunning("quick", "cat > /dev/null; echo done");
    analyses().runAnalyzer(analyzer, false, recordEnd);
    // Nothing waits here, so the end handler must have been called within runAnalyzer.
    EXPECT_EQ(ended, QList<QMSequenceAnalyzerPtr>{analyzer});
    EXPECT_TRUE(analyzer->wasSuccessful()) << analyzer->error()->description.toStdString();
    EXPECT_FALSE(shownSheet());
    EXPECT_FALSE(analyses().currentAnalyzer());
}

TEST_F(QMDocumentWindowAnalysesTest, ASynchronousRunWhileASheetRunDeliversOutputIsNoDeadlock)
{
    // The sheet's program writes much output, so its runner hands pieces over to the main
    // thread while the main thread runs the other program itself.
    auto background =
        analyzerRunning("chatty", "cat > /dev/null; head -c 2000000 /dev/zero | tr '\\0' x");
    analyses().runAnalyzer(background, true, recordEnd);
    QMDocumentWindowController other;
    other.setWindow(new QWidget);
    auto foreground = analyzerRunning("sleepy", "cat > /dev/null; sleep 0.3; echo done");
    QMDocumentWindowAnalyses::forWindowController(other).runAnalyzer(foreground, false, recordEnd);
    EXPECT_TRUE(foreground->wasSuccessful());
    // Both runs report to the same handler. The sheet's run needs the event loop to finish, so it
    // is waited for after the direct one.
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 2; }));
    EXPECT_TRUE(background->wasSuccessful());
    // The full size shows that no piece was lost while the main thread was busy.
    EXPECT_EQ(background->rawOutput()->size(), 2000000);
}

TEST_F(QMDocumentWindowAnalysesTest, StopEndsTheProgramAndItsChildrenSilently)
{
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    // The shell starts a child, writes the child's process number and then its own, and waits.
    // Stopping the shell alone would leave the child asleep for a minute.
    auto analyzer =
        analyzerRunning("long", QByteArray("cat > /dev/null; sleep 60 & echo $! > '") +
                                    pids.toUtf8() + "'; echo $$ >> '" + pids.toUtf8() + "'; wait");
    analyses().runAnalyzer(analyzer, true, recordEnd);
    // Two line ends mean that both numbers are completely written.
    ASSERT_TRUE(waitUntil([&] { return readFileContents(pids).count('\n') == 2; }));
    const QList<QByteArray> processes = readFileContents(pids).split('\n');
    ASSERT_TRUE(processExists(processes.at(0)));
    ASSERT_TRUE(processExists(processes.at(1)));
    QDialog *sheet = shownSheet();
    ASSERT_TRUE(sheet);
    // The button can be deleted together with its sheet, so it is held by a pointer that then
    // becomes null.
    QPointer<QPushButton> stop = sheet->findChild<QPushButton *>("cancelButton");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text(), "Stop");
    stop->click();

    ASSERT_TRUE(waitUntil([&] { return !analyzer->isRunning(); }));
    EXPECT_TRUE(analyzer->wasStopped());
    // Disabled at the end, then gone with its sheet.
    EXPECT_TRUE(!stop || !stop->isEnabled());
    EXPECT_FALSE(shownSheet());
    // Reaped or gone: neither the program nor its child is left running.
    ASSERT_TRUE(waitUntil(
        [&] { return !processExists(processes.at(0)) && !processExists(processes.at(1)); }, 5000));
    // Gives an end that might still be queued the chance to arrive before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMDocumentWindowAnalysesTest, ASecondRunStopsTheFirstWithoutItsEnd)
{
    auto first = analyzerRunning("first", "cat > /dev/null; sleep 30");
    analyses().runAnalyzer(first, true, recordEnd);
    auto second = analyzerRunning("second", "cat > /dev/null; echo second");
    analyses().runAnalyzer(second, true, recordEnd);
    // Waits for both, as the first program's stop and the second one's end may come in either
    // order.
    ASSERT_TRUE(waitUntil([&] { return !first->isRunning() && !ended.isEmpty(); }));
    EXPECT_TRUE(first->wasStopped());
    // The first run left no entry, so being replaced is as silent as being stopped.
    EXPECT_EQ(ended, QList<QMSequenceAnalyzerPtr>{second});
}

TEST_F(QMDocumentWindowAnalysesTest, FailureSheetsSayWhatWentWrong)
{
    // The path need not exist: the message splits it into the program 'restrict' and its
    // directory.
    analyses().showMissingCommandError("/opt/tools/bin/restrict");
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_TRUE(alerts.records.at(0).windowModal);
    EXPECT_EQ(alerts.records.at(0).window, window);
    EXPECT_EQ(alerts.records.at(0).alert.messageText, "Command not found");
    const QString app = QMAppController::appName();
    EXPECT_EQ(alerts.records.at(0).alert.informativeText,
              QString("The operation could not be performed because %1 was unable to locate the "
                      "required program 'restrict' in the directory '/opt/tools/bin'.\n\nPlease "
                      "make sure that the Quarrow package is installed and that the Quarrow Paths "
                      "are correctly configured in the %1 Preferences. More information is "
                      "available from the Help menu in the %1 FAQ.")
                  .arg(app));
    EXPECT_EQ(alerts.records.at(0).alert.buttonTitles, QStringList{"OK"});
    EXPECT_FALSE(analyses().verifyCommandExistence(tools.root() + "/emboss/bin/absent"));
    // A missing program shows an alert by itself, which makes two; for the present one the number
    // stays the same.
    EXPECT_EQ(alerts.records.size(), 2);
    EXPECT_TRUE(analyses().verifyCommandExistence(tools.addEMBOSSProgram("present", "true")));
    EXPECT_EQ(alerts.records.size(), 2);

    // A failed program: its standard error ends the message.
    auto failing =
        analyzerRunning("failing", "cat > /dev/null; echo 'Error: bad sequence' >&2; exit 3");
    analyses().runAnalyzer(failing, true, recordEnd);
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(failing->wasSuccessful());
    // The failed run shows no alert of its own here; the caller does so with its own title and
    // message.
    analyses().showAnalysisError(failing->error(), "Repeats search failed",
                                 "The tandem repeats search failed to complete.");
    EXPECT_EQ(alerts.records.last().alert.messageText, "Repeats search failed");
    EXPECT_EQ(alerts.records.last().alert.informativeText,
              "The tandem repeats search failed to complete.\n\nThe following error description "
              "was given:\nError: bad sequence\n");

    // Success with output the interpreter cannot read is a failure with the program's words.
    auto unreadable = analyzerRunning("empty", "cat > /dev/null; echo 'Warning: no plot' >&2");
    analyses().runAnalyzer(unreadable, false, recordEnd);
    EXPECT_FALSE(unreadable->wasSuccessful());
    ASSERT_TRUE(unreadable->error());
    EXPECT_EQ(unreadable->error()->description, "Warning: no plot\n");

    // An error without a description gives the message alone.
    analyses().showAnalysisError(platform::Error{"x", 1, QString()}, "Title", "Message");
    EXPECT_EQ(alerts.records.last().alert.informativeText, "Message");
}

// The time left follows from the portion done: elapsed * (1 - portion) / portion. A quarter done
// after 100 seconds leaves 300 seconds, or 5 minutes. Exactly 60 seconds are still given in
// seconds, and 61 become 1 minute. Portions of 0 or less and of 1 or more give an empty text, as
// no time can be worked out from them.
TEST(QMSequenceAnalysisControllerTest, RemainingTimeIsInMinutesAboveOneMinute)
{
    const std::tuple<float, quint32, const char *> cases[] = {
        {0, 10, ""},
        {-1, 10, ""},
        {0.5, 10, "10 seconds remaining"},
        {0.5, 60, "60 seconds remaining"},
        {0.5, 61, "1 minutes remaining"},
        {0.25, 100, "5 minutes remaining"},
        {1, 10, ""},
        {2, 10, ""},
    };
    for (const auto &[portion, elapsed, expected] : cases)
        EXPECT_EQ(QMSequenceAnalysisController::remainingTimeDescription(portion, elapsed),
                  QString(expected))
            << portion << " " << elapsed;
}
