// The built application on a virtual display with a window manager, driven by key presses
// as a user drives it: what it shows, and that quitting ends the process.
#include <QCoreApplication>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

constexpr auto windowTimeout = 20s;
// Quitting is done when the process is gone this soon after the last key press.
constexpr int quitTimeoutMs = 10000;

const QString applicationPath = QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT "/bin/tarmelo");

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    for (auto waited = 0ms; waited < timeout; waited += 100ms) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

// A virtual display (Xvfb picks a free number) with openbox managing its windows, and a
// fresh home, so that the application starts as on its first launch.
class Session : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *program : {"Xvfb", "openbox", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed (scripts/debian-packages.txt)";
        }
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        ASSERT_TRUE(m_server.waitForStarted());
        ASSERT_TRUE(waitUntil(
            [this] {
                m_server.waitForReadyRead(100);
                m_displayNumber += QString::fromLatin1(m_server.readAllStandardOutput());
                return m_displayNumber.endsWith(QLatin1Char('\n'));
            },
            windowTimeout));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"),
                             QLatin1Char(':') + m_displayNumber.trimmed());
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                             m_home.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"),
                             m_home.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_windowManager.setProcessEnvironment(m_environment);
        m_windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_windowManager.waitForStarted());
        ASSERT_TRUE(waitUntil(
            [this] {
                // A window manager that gave up while the display was still busy starts again.
                if (m_windowManager.state() == QProcess::NotRunning) {
                    m_windowManagerErrors += m_windowManager.readAllStandardError();
                    m_windowManager.start(QStringLiteral("openbox"), {});
                }
                return x(QStringLiteral("xprop"),
                         {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains("window id");
            },
            windowTimeout))
            << "openbox did not start: "
            << (m_windowManagerErrors + m_windowManager.readAllStandardError()).toStdString();
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_application, &m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished();
        }
    }

    // Runs an X client on the display and answers its output.
    QByteArray x(const QString &program, const QStringList &arguments)
    {
        QProcess client;
        client.setProcessEnvironment(m_environment);
        client.start(program, arguments);
        if (!client.waitForFinished(10000)) {
            client.kill();
            client.waitForFinished();
        }
        return client.readAllStandardOutput();
    }

    // The first visible window of the application whose title matches the regular
    // expression; 0 for none. The titles are matched here: xdotool's own name search misses
    // titles beyond ASCII.
    qulonglong window(const QString &title)
    {
        const QRegularExpression pattern(title);
        const QByteArray found =
            x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--class"), QStringLiteral("tarmelo")});
        for (const QByteArray &id : found.split('\n')) {
            const QByteArray name = x(QStringLiteral("xdotool"),
                                      {QStringLiteral("getwindowname"), QString::fromLatin1(id)});
            if (!id.isEmpty() && pattern.match(QString::fromUtf8(name.trimmed())).hasMatch())
                return id.toULongLong();
        }
        return 0;
    }

    qulonglong waitForWindow(const QString &title)
    {
        qulonglong found = 0;
        waitUntil([&] { return (found = window(title)) != 0; }, windowTimeout);
        return found;
    }

    bool waitForNoWindow(const QString &title)
    {
        return waitUntil([&] { return window(title) == 0; }, windowTimeout);
    }

    // Brings the window to the front and presses the keys there.
    void press(qulonglong window, const QStringList &keys)
    {
        x(QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        x(QStringLiteral("xdotool"),
          QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
              keys);
    }

    // Types residues into the document's window; true once its title shows the edited mark.
    bool edit(qulonglong window, const QString &documentName)
    {
        x(QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("acgt")});
        return waitForWindow(QLatin1Char('^') + documentName + QStringLiteral("\\*")) != 0;
    }

    // The window of the second untitled document, made with the menu's key.
    qulonglong newDocument(qulonglong window)
    {
        press(window, {QStringLiteral("ctrl+n")});
        return waitForWindow(QStringLiteral("^Untitled 2"));
    }

    // The top left corner of the window on the screen.
    QPoint position(qulonglong window)
    {
        const QByteArray shell =
            x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                          QStringLiteral("--shell"), QString::number(window)});
        QPoint point;
        for (const QByteArray &line : shell.split('\n')) {
            if (line.startsWith("X="))
                point.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                point.setY(line.mid(2).toInt());
        }
        return point;
    }

    // Starts the application without documents: an untitled window and, on the first
    // launch, the read-me. Answers the untitled window.
    qulonglong launch()
    {
        m_application.setProcessEnvironment(m_environment);
        m_application.setProcessChannelMode(QProcess::ForwardedChannels);
        m_application.start(applicationPath, {});
        if (!m_application.waitForStarted())
            return 0;
        const qulonglong document = waitForWindow(QStringLiteral("^Untitled"));
        EXPECT_NE(waitForWindow(QStringLiteral("Read Me")), 0u) << "the first launch shows it";
        return document;
    }

    // Quits with the menu's key and tells whether the process ended in time, and well.
    testing::AssertionResult quitEnds(qulonglong window, const QStringList &answer = {})
    {
        press(window, {QStringLiteral("ctrl+q")});
        if (!answer.isEmpty()) {
            const qulonglong alert = waitForWindow(QStringLiteral("^Tarmelo$"));
            if (!alert)
                return testing::AssertionFailure() << "no save-changes question";
            press(alert, answer);
        }
        if (!m_application.waitForFinished(quitTimeoutMs))
            return testing::AssertionFailure() << "still running 10 seconds after quitting";
        if (m_application.exitStatus() != QProcess::NormalExit || m_application.exitCode() != 0)
            return testing::AssertionFailure() << "ended with status " << m_application.exitCode();
        return testing::AssertionSuccess();
    }

    // Opens a save panel with the keys, then cancels it.
    void openAndCancelSavePanel(qulonglong document, const QStringList &keys)
    {
        press(document, keys);
        const qulonglong panel = waitForWindow(QStringLiteral("^Save As"));
        ASSERT_NE(panel, 0u);
        press(panel, {QStringLiteral("Escape")});
        ASSERT_TRUE(waitForNoWindow(QStringLiteral("^Save As")));
    }

private:
    QProcess m_server, m_windowManager, m_application;
    // What an openbox that exited at its start said.
    QByteArray m_windowManagerErrors;
    QString m_displayNumber;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
};

TEST_F(Session, QuitsAfterTheReadMeAndASaveAsPanel)
{
    const qulonglong document = launch();
    ASSERT_NE(document, 0u);
    openAndCancelSavePanel(document, {QStringLiteral("ctrl+shift+s")});
    EXPECT_TRUE(quitEnds(document));
}

TEST_F(Session, QuitsAfterAnExportPanel)
{
    const qulonglong document = launch();
    ASSERT_NE(document, 0u);
    // File menu, Export….
    openAndCancelSavePanel(document, {QStringLiteral("alt+f"), QStringLiteral("e")});
    EXPECT_TRUE(quitEnds(document));
}

TEST_F(Session, QuitsWhenTheChangesOfAnEditedDocumentAreNotSaved)
{
    const qulonglong document = launch();
    ASSERT_NE(document, 0u);
    ASSERT_TRUE(edit(document, QStringLiteral("Untitled")));
    // From "Save", the default, on to "Don't Save".
    EXPECT_TRUE(quitEnds(document, {QStringLiteral("Tab"), QStringLiteral("space")}));
}

TEST_F(Session, QuitsWhenTheChangesOfTwoEditedDocumentsAreDiscarded)
{
    const qulonglong first = launch();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(edit(first, QStringLiteral("Untitled")));
    const qulonglong second = newDocument(first);
    ASSERT_NE(second, 0u);
    ASSERT_TRUE(edit(second, QStringLiteral("Untitled 2")));
    // From "Review Changes…", the default, on to "Discard Changes".
    EXPECT_TRUE(quitEnds(second, {QStringLiteral("Tab"), QStringLiteral("space")}));
}

TEST_F(Session, NewDocumentWindowsCascade)
{
    const qulonglong first = launch();
    ASSERT_NE(first, 0u);
    const qulonglong second = newDocument(first);
    ASSERT_NE(second, 0u);
    const QPoint offset = position(second) - position(first);
    EXPECT_GT(offset.x(), 0);
    EXPECT_GT(offset.y(), 0);
    EXPECT_TRUE(quitEnds(second));
}

} // namespace

// QProcess wants an application object.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
