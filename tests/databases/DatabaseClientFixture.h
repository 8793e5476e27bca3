/*
 * Builds two searchable packages once for the whole suite and gives the tests short helpers that
 * drive the command line programs over them. Programs start through run(), which hands back exit
 * status, output and error text together. makePackage() links the raw files, writes "Info.plist"
 * and then runs both index programs, in that order. Client output for searches is markup, which
 * read() feeds through a reader into a ContextCollector, while fetch() returns the output as it
 * came. The package paths are static and shared between tests, so a test that changes a package
 * has to make one of its own.
 */
#pragma once

// Native database packages made from emboss-test's EMBL and Swiss-Prot files, indexed by
// "mrs.pl" and "blast_create", and runs of the client script "db.rb" over them.
#include "PackageFixture.h"
#include "app/QMAppController.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMNativeDatabaseRawFiles.h"
#include "databases/QMSpartanMarkupReader.h"
#include "model/QMFileFormat.h"
#include "model/QMSequence.h"
#include "support/QtPrinters.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMCommandRunnerDelegate.h"
#include "tools/QMQuarrowController.h"

#include <gtest/gtest.h>

inline const QString EmblFolder = QStringLiteral("/usr/share/EMBOSS/test/embl");
inline const QString SwissFile = QStringLiteral("/usr/share/EMBOSS/test/swiss/seq.dat");

struct ProgramRun
{
    // Stays -1 until a runner has returned, so a result that was never filled in does not look
    // like success.
    int status = -1;
    QByteArray output;
    QString error;
};

// Runs one program to its end and gathers what it left. Output and error fall back to empty when
// the runner holds none, so callers compare them without testing for a value first.
inline ProgramRun run(const QString &program, const QStringList &arguments,
                      const QString &directory,
                      const QMCommandRunner::Environment &environment = {},
                      const QByteArray &input = {})
{
    const auto runner = QMCommandRunner::create();
    runner->setCommandPath(program);
    runner->setArguments(arguments);
    runner->setWorkingDirectory(directory);
    runner->setEnvironmentAdditions(environment);
    runner->setInputData(input);
    // Empty input means no input at all: the runner is switched to its null mode instead of being
    // given an empty stream to write.
    if (input.isEmpty())
        runner->setStdinWriteMode(QMCommandRunnerStdinNull);
    ProgramRun result;
    result.status = runner->run();
    result.output = runner->outputData().value_or(QByteArray());
    // Error text is decoded for substring checks, while the output stays as bytes, because fetched
    // entries are compared byte for byte and may hold Latin-1 characters.
    result.error = QString::fromUtf8(runner->errorData().value_or(QByteArray()));
    return result;
}

// Every context of the markup with its values, as the reader hands them out.
class ContextCollector : public QMSpartanMarkupReaderDelegate
{
public:
    // Values are taken when a context closes, so a nested context is recorded before the one
    // around it.
    void markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name) override
    {
        contexts.append({name, reader->currentContextProperties()});
    }
    QList<std::pair<QString, QMSpartanMarkupProperties>> contexts;

    // Keeps the order of recording, so first() on the result is the first such context to close.
    // The list is empty when the name never occurred, which callers test before they call first().
    QList<QMSpartanMarkupProperties> named(const QString &name) const
    {
        QList<QMSpartanMarkupProperties> found;
        for (const auto &[context, values] : contexts)
            if (context == name)
                found.append(values);
        return found;
    }
};

// The parser script of a format: the first of its MRS script names with a file in the
// script folder, else its identifier.
inline QString scriptName(const QMFileFormat *format, const QString &scriptFolder)
{
    // The order of the names decides: if the first has no ".pm" file and the second has one, the
    // second is used. The identifier returned as the fallback is not checked for a file.
    for (const QString &name : format->mrsScriptNames())
        if (QFileInfo::exists(scriptFolder + "/" + name + ".pm"))
            return name;
    return format->identifier();
}

class DatabaseClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        packages = new PackageFixture;
        // A fatal failure returns from here before either package is built, which leaves both
        // package paths empty.
        ASSERT_TRUE(QFileInfo::exists(SwissFile)) << "emboss-test is not installed";
        QStringList embl;
        // Takes in each "*.dat" file of the folder; the listing test counts on 13 of them.
        for (const QFileInfo &file : QDir(EmblFolder).entryInfoList({"*.dat"}, QDir::Files))
            embl << file.absoluteFilePath();
        emblPackage = makePackage("EMBL test files.tdb", "EMBL samples", "embl", embl, false);
        swissPackage =
            makePackage("Swiss Prot.tdb", "Swiss-Prot samples", "swissprot", {SwissFile}, true);
    }
    static void TearDownTestSuite()
    {
        delete packages;
        packages = nullptr;
    }

    // Reports failed steps with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The path therefore comes back even when a link or an index failed.
    static QString makePackage(const QString &name, const QString &title, const QString &format,
                               const QStringList &files, bool protein)
    {
        const QString package = packages->makePackage(name, {});
        QMNativeDatabaseRawFiles::Flatfiles flatfiles;
        for (const QString &file : files)
            flatfiles << QMNativeDatabaseFlatfile::flatfileAtPath(file);
        const QMFileFormat *fileFormat = QMFileFormat::formatWithIdentifier(format);
        // The links have to exist before the index programs run, because the BLAST step lists
        // "raw/database" to learn its file names.
        EXPECT_TRUE(QMNativeDatabaseRawFiles::linkRawFiles(package, flatfiles, format));
        QVariantList records;
        for (const auto &flatfile : flatfiles)
            records << flatfile->plistRepresentation();
        platform::PropertyList::writeXMLFile(
            QVariantMap{{QMNativeDatabaseNameKey, title},
                        {QMNativeDatabaseFormatKey, format},
                        {QMNativeDatabaseFilesKey, records},
                        {QMNativeDatabaseBLASTEnabledKey, true},
                        {QMNativeDatabaseBLASTProteinKey, protein},
                        {QMNativeDatabaseFormatVersionKey, 2},
                        {QMNativeDatabaseProgramVersionKey, QMAppController::projectVersion()}},
            package + "/Info.plist");
        EXPECT_EQ(indexWithMRS(package, fileFormat).status, 0);
        EXPECT_EQ(indexWithBLAST(package, fileFormat, protein).status, 0);
        return package;
    }

    // What the MRS index job adds to the environment.
    static QMCommandRunner::Environment mrsEnvironment(const QString &package)
    {
        return {{"MRS_DATA_DIR", package + "/data"},
                {"MRS_RAW_DIR", package + "/raw/"},
                {"MRS_SCRIPT_DIR", QMAppController::pathForResource("mrs", QString())}};
    }

    // A null script means the one that belongs to the format. Any other name is passed on
    // unchanged, which lets a test ask for a parser that does not exist.
    static ProgramRun indexWithMRS(const QString &package, const QMFileFormat *format,
                                   const QString &script = QString())
    {
        const QString scripts = QMAppController::pathForResource("mrs", QString());
        return run(QMQuarrowController::sharedInstance().pathToMRSCommand("mrs.pl"),
                   {"create", "-v", "-d", "database", "-s",
                    script.isNull() ? scriptName(format, scripts) : script},
                   package, mrsEnvironment(package));
    }

    // Works inside "raw/database", so the bare names added to the arguments, such as "file1.embl",
    // resolve there. QDir::System also lists links whose target is gone, so such a file reaches
    // the program instead of dropping out silently.
    static ProgramRun indexWithBLAST(const QString &package, const QMFileFormat *format,
                                     bool protein)
    {
        const QString input = package + "/raw/database";
        return run(QMAppController::pathForResource("blast_create", "rb"),
                   QStringList{"blast", package + "/data/database", format->EMBOSSID(),
                               protein ? "p" : "n"} +
                       QDir(input).entryList(QDir::Files | QDir::System, QDir::Unsorted),
                   input);
    }

    static std::shared_ptr<QMNativeDatabase> database(const QString &package)
    {
        return QMNativeDatabase::databaseWithPackage(*platform::FileAlias::withPath(package));
    }

    // One run of the client script for a link, as every caller starts it.
    static ProgramRun client(const QMDatabaseLink &link, const QStringList &arguments,
                             const QByteArray &input = {})
    {
        // The action string comes first and the operation's own arguments follow. A query for
        // "cruciferin" thus reaches the script as "mrs.query@" with the location, then "database",
        // then "cruciferin".
        return clientWithArguments(QStringList{link.actionString()} + arguments, input);
    }
    // Takes the complete argument list, so that tests can also send actions no link would produce.
    static ProgramRun clientWithArguments(const QStringList &arguments,
                                          const QByteArray &input = {})
    {
        const QString folder = QMAppController::pathForResource("dbclient", QString());
        return run(folder + "/db.rb", arguments, folder, {}, input);
    }

    static ContextCollector read(const QByteArray &output)
    {
        ContextCollector collector;
        QMSpartanMarkupReader reader;
        reader.setDelegate(&collector);
        reader.reset();
        // Pieces of 512 bytes let tags and characters fall across two reads, so the reader has to
        // carry its state from call to call. An output of 1300 bytes arrives as 512, 512 and 276.
        for (qsizetype at = 0; at < output.size(); at += 512)
            reader.readData(output.mid(at, 512));
        return collector;
    }

    // Checks the exit status itself, so a search that finds nothing must still end with 0.
    static ContextCollector query(const std::shared_ptr<QMNativeDatabase> &database,
                                  const QString &text)
    {
        const auto link = database->linkForOperation(QMDatabaseOperationQuery);
        const ProgramRun result = client(*link, {link->identifier(), text});
        EXPECT_EQ(result.status, 0) << result.error.toStdString();
        return read(result.output);
    }

    static QStringList identifiers(const ContextCollector &collector)
    {
        QStringList found;
        for (const auto &hit : collector.named("hit"))
            found << hit.value("identifier");
        return found;
    }

    // Returns the entry as the client wrote it, without passing it through the markup reader.
    static QByteArray fetch(const std::shared_ptr<QMNativeDatabase> &database,
                            const QString &identifier)
    {
        const auto link = database->linkForOperation(QMDatabaseOperationFetch);
        const ProgramRun result = client(*link, {link->identifier(), identifier});
        EXPECT_EQ(result.status, 0) << result.error.toStdString();
        return result.output;
    }

    // Owned by the suite from its set-up to its tear-down; both package paths below lie inside it.
    static inline PackageFixture *packages = nullptr;
    static inline QString emblPackage;
    static inline QString swissPackage;
};
