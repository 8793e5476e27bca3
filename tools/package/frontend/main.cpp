// The EMBOSS front-end of the tools package, started by the "<program>.kaptn" scripts:
//   emboss-frontend --program NAME    the form of one program
//   emboss-frontend --launcher        the list of all programs, each opening its form
// With --check it reads what it would show, reports a failure and ends, showing nothing.
#include "AcdDefinition.h"
#include "LauncherWindow.h"
#include "ProgramForm.h"
#include "ProgramWindow.h"
#include "ToolsTree.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>

using namespace quarrow;

namespace {

// The result tells success from failure: with check set the window is already deleted on return,
// so a caller may test it for null and nothing more.
ProgramWindow *openProgram(const ToolsTree &tree, const QString &name, bool check)
{
    QString error;
    const std::optional<AcdDefinition> definition = AcdDefinition::read(tree, name, &error);
    if (!definition) {
        if (check)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        else
            QMessageBox::critical(nullptr, QObject::tr("Cannot open %1").arg(name), error);
        return nullptr;
    }
    // The window is built in check mode too, so the check covers making the form and not just
    // reading the definition.
    auto *window = new ProgramWindow(tree, *definition);
    // The window has no parent and no other owner, so closing it is what frees it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (check)
        delete window;
    else
        window->show();
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("EMBOSS front-end"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Forms for the EMBOSS programs"));
    parser.addHelpOption();
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("Shows the form of the program."),
                                     QStringLiteral("name"));
    const QCommandLineOption launcher(QStringLiteral("launcher"),
                                      QStringLiteral("Shows the list of all programs."));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Reads what would be shown, then ends."));
    parser.addOptions({program, launcher, check});
    // Ends the process itself for --help and for options it does not know.
    parser.process(application);

    const ToolsTree tree = ToolsTree::ofApplication();
    const bool checking = parser.isSet(check);
    // --program wins when --launcher is given as well.
    if (parser.isSet(program)) {
        ProgramWindow *window = openProgram(tree, parser.value(program), checking);
        if (!window)
            return 1;
        // The event loop ends by Qt's default when the last window closes.
        return checking ? 0 : application.exec();
    }
    // showHelp does not return: it prints the usage and exits with status 2.
    if (!parser.isSet(launcher))
        parser.showHelp(2);

    const ToolsTree::Result listing =
        tree.run(QStringLiteral("wossname"),
                 {QStringLiteral("-auto"), QStringLiteral("-gui"), QStringLiteral("-colon")});
    const QList<LauncherWindow::Group> groups =
        LauncherWindow::groupsFromWossname(QString::fromLatin1(listing.output));
    // An empty list counts as a failure even after a normal exit, because a launcher without
    // groups would have nothing to open.
    if (!listing.ran || listing.exitCode != 0 || groups.isEmpty()) {
        const QString error = QObject::tr("wossname could not list the EMBOSS programs: %1")
                                  .arg(QString::fromLocal8Bit(listing.error).trimmed());
        if (checking)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        else
            QMessageBox::critical(nullptr, QObject::tr("No EMBOSS programs"), error);
        return 1;
    }
    if (checking)
        return 0;
    LauncherWindow window(groups);
    // The captured tree lives in main until exec returns, so the reference holds for each choice.
    // The windows opened here are independent of the launcher and keep the application running
    // after it is closed.
    QObject::connect(&window, &LauncherWindow::programChosen, &window,
                     [&tree](const QString &name) { openProgram(tree, name, false); });
    window.show();
    return application.exec();
}
