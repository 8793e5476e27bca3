/*
 * Installs the built application into a temporary prefix and checks that a desktop would find it
 * there: its files, its desktop entry, and the link from file names through MIME types to the
 * application. The installation runs once for the suite, and its result is kept in static members
 * that SetUp checks before each test. The desktop's tools run as child processes in an environment
 * built from the prefix, so their answers come from the installed files and not from the machine's
 * own settings.
 */
#include "platform/PropertyList.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Names the desktop entry, and the entry's Icon key must hold the same text.
const QString AppId = QStringLiteral("org.tarmelo.Tarmelo");

struct ToolRun
{
    // Stays -1 for a program that did not start, ran out of time or crashed, so a comparison with
    // 0 covers those cases too.
    int status = -1;
    QString output;
};

// Installs the build tree once into a temporary prefix for all tests, then asks the desktop's
// own tools about it with an environment that sees only that prefix.
class DesktopInstall : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        prefix = std::make_unique<QTemporaryDir>();
        const ToolRun install =
            run(QStringLiteral(TARMELO_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT),
                 QStringLiteral("--prefix"), prefix->path()},
                QProcessEnvironment::systemEnvironment());
        // Only stored here; SetUp turns a failure into a failed assertion in each test, with the
        // installer's output as the message.
        installStatus = install.status;
        installOutput = install.output;
    }
    // Destroying the QTemporaryDir removes the installed tree and the sample files with it.
    static void TearDownTestSuite() { prefix.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(installStatus, 0) << installOutput.toStdString();
        for (const char *tool : {"desktop-file-validate", "xdg-mime", "mimetype"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                << tool << " is missing (scripts/setup.sh installs it)";
    }

    static ToolRun run(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Error output joins the normal output, so a test that expects empty output also notices
        // warnings.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // False after two minutes, and also when the program could not be started; errorString()
        // tells which.
        if (!process.waitForFinished(120000))
            return {-1, process.errorString()};
        // A crashed process has no meaningful exit code, hence -1. The output is trimmed so that
        // one-line answers compare equal without their newline.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll()).trimmed()};
    }

    // Only the prefix's share folder: what a desktop would see with it installed.
    static QProcessEnvironment desktopEnvironment()
    {
        // Starts empty and inherits nothing but PATH, which xdg-mime, a shell script, needs to
        // find its helpers.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), prefix->path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), share());
        // Has to be set as well: by the XDG rules an unset XDG_DATA_DIRS means the system's share
        // folders, whose types and applications would then mix with the installed ones.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), share());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), prefix->filePath("config"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), prefix->filePath("config"));
        return environment;
    }
    static ToolRun desktopTool(const QString &tool, const QStringList &arguments)
    {
        return run(tool, arguments, desktopEnvironment());
    }
    static QString share() { return prefix->filePath(QStringLiteral("share")); }
    // Creates an empty file, so a tool can judge its type by the name alone. The name may contain
    // a folder, which is why the parent path is made first.
    static QString sampleFile(const QString &name)
    {
        const QString path = prefix->filePath(QStringLiteral("samples/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
    // Answers the file name of the desktop entry that opens the type, such as the AppId followed
    // by ".desktop".
    static QString defaultApplication(const QString &type)
    {
        return desktopTool(QStringLiteral("xdg-mime"),
                           {QStringLiteral("query"), QStringLiteral("default"), type})
            .output;
    }

    // Static because SetUpTestSuite runs before any fixture object exists and all tests share one
    // installation.
    static inline std::unique_ptr<QTemporaryDir> prefix;
    static inline int installStatus = -1;
    static inline QString installOutput;
};

} // namespace

TEST_F(DesktopInstall, PutsTheApplicationFolderInPlace)
{
    // mime.cache is not a plain copy: update-mime-database generates it from the packages folder,
    // so its presence shows that the database was built for this prefix.
    for (const char *path :
         {"bin/tarmelo", "libexec/tarmelo/tarmelo-trace-reader", "share/tarmelo/Info.plist",
          "share/tarmelo/resources/Formats.plist", "share/tarmelo/resources/interfaces/MainMenu.ui",
          "share/icons/hicolor/scalable/apps/org.tarmelo.Tarmelo.svg",
          "share/icons/hicolor/48x48/apps/org.tarmelo.Tarmelo.png",
          "share/icons/hicolor/128x128/apps/org.tarmelo.Tarmelo.png",
          "share/mime/packages/org.tarmelo.Tarmelo.xml", "share/mime/mime.cache"})
        EXPECT_TRUE(QFileInfo::exists(prefix->filePath(QLatin1String(path)))) << path;
}

TEST_F(DesktopInstall, DesktopEntryIsValidAndStartsTheInstalledExecutable)
{
    const QString entry =
        share() + QStringLiteral("/applications/") + AppId + QStringLiteral(".desktop");
    const ToolRun validate = desktopTool(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(validate.status, 0) << validate.output.toStdString();
    // desktop-file-validate can print hints and still exit with 0, so the status alone would not
    // reveal them.
    EXPECT_EQ(validate.output, QString()) << "not even a hint";
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The leading newline ties the match to the start of a line, so a key such as TryExec does not
    // count. The path must be the absolute one inside the prefix, and %F passes all chosen files
    // to one start.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + prefix->filePath("bin/tarmelo") +
                              QStringLiteral(" %F\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + AppId + u'\n'));
}

TEST_F(DesktopInstall, SequenceTraceAndDatabaseFilesOpenWithTheApplication)
{
    const struct
    {
        const char *file;
        const char *type;
    } cases[] = {
        {"entry.embl", "application/x-tarmelo-embl"},
        {"reads.fasta", "application/x-tarmelo-fasta"},
        {"trace.scf", "application/x-tarmelo-scf"},
        {"Proteins.orlendodb", "application/x-tarmelo-orlendo-database"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun filetype = desktopTool(QStringLiteral("xdg-mime"),
                                             {QStringLiteral("query"), QStringLiteral("filetype"),
                                              sampleFile(QLatin1String(c.file))});
        // Two separate links are checked: the name must lead to the type, and below the type must
        // lead to the desktop entry.
        EXPECT_EQ(filetype.output, QLatin1String(c.type));
        EXPECT_EQ(defaultApplication(QLatin1String(c.type)), AppId + QStringLiteral(".desktop"));
    }
}

// Every format of the file-format table has a document type, and every extension a document
// type claims has a file type the application opens.
TEST_F(DesktopInstall, EveryDocumentTypesExtensionsOpenWithTheApplication)
{
    QString error;
    const std::optional<QVariant> info =
        platform::PropertyList::readFile(prefix->filePath("share/tarmelo/Info.plist"), &error);
    ASSERT_TRUE(info) << error.toStdString();
    const std::optional<QVariant> formats = platform::PropertyList::readFile(
        prefix->filePath("share/tarmelo/resources/Formats.plist"), &error);
    ASSERT_TRUE(formats) << error.toStdString();
    QStringList files;
    QStringList extensions;
    QSet<QString> formatsWithExtensions;
    for (const QVariant &type : info->toMap().value("CFBundleDocumentTypes").toList()) {
        for (const QVariant &extension : type.toMap().value("CFBundleTypeExtensions").toList()) {
            extensions.append(extension.toString());
            // Appended together with the extension, so that both lists share an index, which the
            // messages below rely on.
            files.append(sampleFile(QStringLiteral("all/file.") + extension.toString()));
            // Inserted inside the extension loop, so a document type without extensions does not
            // count for its format.
            formatsWithExtensions.insert(type.toMap().value("QMFormat").toString());
        }
    }
    for (const QString &format : formats->toMap().keys())
        EXPECT_TRUE(formatsWithExtensions.contains(format))
            << "no document type with extensions for the format " << format.toStdString();
    // Guards against an Info.plist that yields few or no document types, with which the loops
    // below would have little or nothing to check.
    ASSERT_GT(files.size(), 30);
    // One run for all files: --brief leaves the file names out and prints one type per line, in
    // the order of the arguments.
    const ToolRun types =
        desktopTool(QStringLiteral("mimetype"), QStringList{QStringLiteral("--brief")} + files);
    const QStringList found = types.output.split(u'\n');
    // An extra line, such as an error message, would shift the types against their files, and a
    // missing one would leave the indexes out of step.
    ASSERT_EQ(found.size(), files.size()) << types.output.toStdString();
    // Extensions can share a type, so collecting the types first asks xdg-mime once for each.
    QSet<QString> distinct;
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_TRUE(found.at(i).startsWith(QStringLiteral("application/x-tarmelo-")))
            << extensions.at(i).toStdString() << ": " << found.at(i).toStdString();
        distinct.insert(found.at(i));
    }
    for (const QString &type : distinct)
        EXPECT_EQ(defaultApplication(type), AppId + QStringLiteral(".desktop"))
            << type.toStdString();
}
