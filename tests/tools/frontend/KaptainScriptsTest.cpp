// The tools tree holds a front-end script for every EMBOSS program, and each opens a form.
#include "AcdDefinition.h"
#include "FrontendTestSupport.h"
#include "ProgramForm.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <thread>

using namespace quarrow;

namespace {

// The programs "wossname -alphabetic" lists, as the tree's assembly reads them.
QStringList listedPrograms()
{
    // Runs the tree's own wossname and has it print to standard output, so the list needs no file
    // and matches the programs of that tree.
    const ToolsTree::Result listing = builtTree().run(
        QStringLiteral("wossname"), {QStringLiteral("-auto"), QStringLiteral("-alphabetic"),
                                     QStringLiteral("-outfile"), QStringLiteral("stdout")});
    EXPECT_EQ(listing.exitCode, 0) << listing.error.toStdString();
    QStringList names;
    const QList<QByteArray> lines = listing.output.split('\n');
    // Parsing starts at the second line, because the first is not a program entry.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines.at(i).simplified().split(' ');
        // An entry has a name and at least one word of description. A blank line splits into one
        // empty word and is dropped.
        if (words.size() > 1)
            names.append(QString::fromLatin1(words.first()));
    }
    return names;
}

QString kaptainScript(const QString &name)
{
    return builtTree().embossCommand(name + QStringLiteral(".kaptn"));
}

// A file that can't be opened reads as empty, so the search for the script's command fails and the
// program is reported.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Started
{
    // Stays -1 when the process does not start, crashes or runs out of time, which keeps those
    // cases apart from the exit statuses 0 and 1 the tests expect.
    int exitCode = -1;
    QByteArray error;
};

// Starts a script of the tree (or the front-end) the way the application does, with no
// display but the offscreen one.
Started start(const QString &path, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    // False after a minute without an end, and also when the process could not be started. Either
    // way the caller gets the default result with no error text.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

} // namespace

TEST(KaptainScriptsTest, EveryProgramWossnameListsHasAScriptAndItsFormLoads)
{
    const QStringList programs = listedPrograms();
    // Guards against a listing that failed or was misread: with an empty list the loops below
    // would pass without checking a program.
    ASSERT_GT(programs.size(), 200);

    // The definitions are read three at a time; the forms are built on the main thread.
    std::vector<std::optional<AcdDefinition>> definitions(size_t(programs.size()));
    // Both vectors get their full size before the threads start. Each reader then writes only to
    // the elements of its own index, so no lock is needed and nothing is reallocated under it.
    std::vector<QString> errors(size_t(programs.size()));
    // The shared counter hands out each index once. With 250 programs the three readers end on
    // 250, 251 and 252, each beyond the last index, and stop.
    std::atomic<qsizetype> next = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            for (qsizetype at = next++; at < programs.size(); at = next++)
                definitions[size_t(at)] =
                    AcdDefinition::read(builtTree(), programs.at(at), &errors[size_t(at)]);
        });
    }
    // The results may be read only after all readers have ended. The threads also refer to local
    // variables of this test, so they must not outlive it.
    for (std::thread &reader : readers)
        reader.join();

    // Failures are gathered rather than asserted one by one, so a single run names every program
    // that has a problem.
    QStringList failures;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        const QString &name = programs.at(i);
        const QFileInfo script(kaptainScript(name));
        if (!script.isFile() || !script.isExecutable()) {
            failures.append(name + QStringLiteral(": no executable script"));
            continue;
        }
        // The name must be followed directly by the quoted arguments. A script that starts the
        // form of a longer name with the same beginning does not match.
        if (!contentsOf(script.filePath())
                 .contains("/../../libexec/emboss-frontend\" --program " + name.toLatin1() +
                           " \"$@\"\n"))
            failures.append(name + QStringLiteral(": the script starts no form of its own"));
        const std::optional<AcdDefinition> &definition = definitions[size_t(i)];
        if (!definition) {
            failures.append(name + QStringLiteral(": ") + errors[size_t(i)]);
            continue;
        }
        if (definition->program() != name)
            failures.append(name + QStringLiteral(": read as ") + definition->program());
        const ProgramForm form(*definition);
        QStringList qualifiers;
        for (const AcdQualifier &qualifier : definition->qualifiers())
            qualifiers.append(qualifier.name);
        // The lists are compared in order, so a field that is missing, extra or out of place
        // counts as a failure.
        if (form.fieldNames() != qualifiers)
            failures.append(name + QStringLiteral(": the form lacks fields"));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(KaptainScriptsTest, ScriptsStartTheFrontEndWhereverTheyAreStartedFrom)
{
    EXPECT_EQ(
        start(kaptainScript(QStringLiteral("restrict")), {QStringLiteral("--check")}).exitCode, 0);
    EXPECT_EQ(start(kaptainScript(QStringLiteral("embosslauncher")), {QStringLiteral("--check")})
                  .exitCode,
              0);
    EXPECT_TRUE(QFileInfo(kaptainScript(QStringLiteral("embosslauncher"))).isExecutable());
    // Here the front-end is started directly, since a program that does not exist has no script to
    // go through.
    const Started unknown = start(
        builtTree().root() + QStringLiteral("/libexec/emboss-frontend"),
        {QStringLiteral("--program"), QStringLiteral("nosuchprogram"), QStringLiteral("--check")});
    // Exactly 1 shows that the front-end refused the name itself; a crash or a timeout would give
    // -1.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.error.contains("The ACD file of nosuchprogram could not be read"))
        << unknown.error.toStdString();
}
