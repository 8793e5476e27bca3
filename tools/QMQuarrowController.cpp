/*
 * Resolves the tool folders from user defaults and turns them into program paths, validity
 * answers, matrix lists and program information. A getter goes through folderPath, which climbs
 * folderTable to the root and has pathForKey expand each stored value against its parent; setters
 * take the same climb and store through setPath. A change in the defaults comes back through
 * userDefaultsChanged, which announces the property and then the properties derived from it, as
 * listed in a table filled once. Questions about versions and commands run a program and hand its
 * output to static parsers, which work on plain text alone.
 */
#include "tools/QMQuarrowController.h"

#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "platform/Latin1.h"
#include "platform/RegularFile.h"
#include "platform/UserDefaults.h"
#include "tools/QMCommandRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <limits>
#include <mutex>

namespace {

// Each enumerator is the index of its row in folderTable, so the order here and there must match.
// FolderCount stays last, because it sizes the table and ends the loops over it.
enum Folder
{
    Quarrow,
    EMBOSS,
    EMBOSSCommands,
    EMBOSSACD,
    EMBOSSData,
    EMBOSSHTMLDocs,
    BLAST,
    BLASTCommands,
    Staden,
    StadenCommands,
    MRS,
    MRSCommands,
    MRSData,
    FolderCount
};

// One row per folder. The parent is an index into the same table, and following it must end at -1,
// since folderPath recurses and registerDependentKeys loops until then.
struct FolderEntry
{
    const QString *defaultsKey;
    // Must be spelled as the getter, because it is emitted in propertyChanged; the key for the
    // validity answer is this name with "IsValid" appended.
    const char *property;
    int parent; // -1: the fixed parent "/"
};

const FolderEntry folderTable[FolderCount] = {
    {&QMPathQuarrowKey, "pathToQuarrow", -1},
    {&QMPathEMBOSSKey, "pathToEMBOSS", Quarrow},
    {&QMPathEMBOSSCommandsKey, "pathToEMBOSSCommands", EMBOSS},
    {&QMPathEMBOSSACDKey, "pathToEMBOSSACD", EMBOSS},
    {&QMPathEMBOSSDataKey, "pathToEMBOSSData", EMBOSS},
    {&QMPathEMBOSSHTMLDocsKey, "pathToEMBOSSHTMLDocs", EMBOSS},
    {&QMPathBLASTKey, "pathToBLAST", Quarrow},
    {&QMPathBLASTCommandsKey, "pathToBLASTCommands", BLAST},
    {&QMPathStadenKey, "pathToStaden", Quarrow},
    {&QMPathStadenCommandsKey, "pathToStadenCommands", Staden},
    {&QMPathMRSKey, "pathToMRS", Quarrow},
    {&QMPathMRSCommandsKey, "pathToMRSCommands", MRS},
    {&QMPathMRSDataKey, "pathToMRSData", MRS},
};

// The folders areAllRequiredPathsValid insists on. Quarrow, BLAST, BLASTCommands, Staden, MRS and
// MRSData may be missing without making that answer false.
const Folder requiredFolders[] = {EMBOSS,         EMBOSSCommands, EMBOSSACD,  EMBOSSData,
                                  EMBOSSHTMLDocs, StadenCommands, MRSCommands};

const QString rootParent = QStringLiteral("/");
// The data folder's matrices are a few kilobytes; a larger file is none of them.
constexpr qint64 MaximumDataFileSize = qint64(64) << 20;

// Resolves the parents first, so EMBOSSData reads the defaults three times: for Quarrow, for
// EMBOSS, then for itself. A null parent makes a child stored with "@" null too, while a child
// stored as a full path still resolves.
QString folderPath(const QMQuarrowController &controller, int folder)
{
    const FolderEntry &entry = folderTable[folder];
    const QString parent = entry.parent < 0 ? rootParent : folderPath(controller, entry.parent);
    return controller.pathForKey(*entry.defaultsKey, parent);
}

// The parent is resolved at the moment of storing. With Quarrow at "/opt/q", setting EMBOSS to
// "/opt/q/emboss" stores "@/emboss"; if Quarrow later moves to "/usr/q", EMBOSS reads as
// "/usr/q/emboss" without being set again.
void setFolderPath(QMQuarrowController &controller, int folder, const QString &path)
{
    const FolderEntry &entry = folderTable[folder];
    const QString parent = entry.parent < 0 ? rootParent : folderPath(controller, entry.parent);
    controller.setPath(path, *entry.defaultsKey, parent);
}

// Joins as path components: one separator between them, doubled ones collapsed, no
// trailing separator except for the root.
QString joinPathComponents(const QString &parent, const QString &rest)
{
    // The separator is added regardless and doubles are dropped below: "/" and "opt" make "//opt",
    // then "/opt".
    QString joined = parent + QLatin1Char('/') + rest;
    QString result;
    result.reserve(joined.size());
    for (QChar c : std::as_const(joined)) {
        if (c == QLatin1Char('/') && result.endsWith(QLatin1Char('/')))
            continue;
        result.append(c);
    }
    // An empty rest leaves "/opt/q/", which becomes "/opt/q" here. The size test keeps a lone "/"
    // from turning into an empty path.
    if (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// Without the null test an unset folder would yield "/water" for the program "water", a path in
// the root folder, instead of null.
QString programInFolder(const QString &folder, const QString &name)
{
    return folder.isNull() ? QString() : joinPathComponents(folder, name);
}

// Maps a property to the properties derived from it. Filled inside the call_once of
// registerDependentKeys and only read afterwards, so readers must go through that method first, as
// keysDependingOn does.
QHash<QString, QStringList> &dependentKeyTable()
{
    static QHash<QString, QStringList> table;
    return table;
}

} // namespace

// The static's initializer runs once even when several threads ask at the same time. The
// controller is never deleted, so the reference stays good until the process ends.
QMQuarrowController &QMQuarrowController::sharedInstance()
{
    static QMQuarrowController *shared = [] {
        // moveToThread has to be called from the thread the object currently lives in, which is
        // the creating thread here. Without an application object the controller stays in that
        // thread.
        auto *controller = new QMQuarrowController;
        // The worker may be the first to ask; the controller belongs to the main thread.
        if (QCoreApplication *app = QCoreApplication::instance();
            app && QThread::currentThread() != app->thread())
            controller->moveToThread(app->thread());
        return controller;
    }();
    return *shared;
}

QMQuarrowController::QMQuarrowController()
{
    // The table is filled before the connection is made, so the first change already finds its
    // dependent keys.
    registerDependentKeys();
    // The direct connection runs the slot in the thread that emits valueChanged, during the
    // emission and without an event loop. propertyChanged is therefore emitted from that thread as
    // well.
    connect(&platform::UserDefaults::standardUserDefaults(), &platform::UserDefaults::valueChanged,
            this, &QMQuarrowController::userDefaultsChanged, Qt::DirectConnection);
}

QString QMQuarrowController::bundledPathToQuarrow()
{
    const QFileInfo info(platform::Bundle::mainBundle().bundlePath() +
                         QStringLiteral("/lib/tarmelo/quarrow"));
    // canonicalFilePath resolves symbolic links and ".." parts, so the path handed out is
    // absolute. The isDir test comes first and turns a missing tree into null, which
    // registerBundledPathToQuarrow takes as nothing to register.
    return info.isDir() ? info.canonicalFilePath() : QString();
}

void QMQuarrowController::registerBundledPathToQuarrow()
{
    const QString path = bundledPathToQuarrow();
    if (!path.isNull())
        platform::UserDefaults::standardUserDefaults().registerDefaults({{QMPathQuarrowKey, path}});
}

// Builds the map from each property to what it depends on, then inverts it. Both the constructor
// and keysDependingOn call this; after the first call it costs only the once_flag test.
void QMQuarrowController::registerDependentKeys()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QHash<QString, QStringList> dependsOn;
        for (int folder = 0; folder < FolderCount; ++folder) {
            // Collects the folder and its ancestors. For EMBOSSData the chain is pathToEMBOSSData,
            // pathToEMBOSS, pathToQuarrow; taking off the first leaves the two it depends on, and
            // its "IsValid" key depends on all three.
            QStringList chain;
            for (int f = folder; f >= 0; f = folderTable[f].parent)
                chain.append(QString::fromLatin1(folderTable[f].property));
            const QString path = chain.takeFirst();
            dependsOn.insert(path, chain);
            dependsOn.insert(path + QStringLiteral("IsValid"), QStringList{path} + chain);
        }
        // These two answers are no folders, so the loop above can't derive them and their
        // dependencies are listed by hand.
        dependsOn.insert(QStringLiteral("embossVersionString"),
                         {QStringLiteral("pathToEMBOSSCommands"), QStringLiteral("pathToEMBOSS"),
                          QStringLiteral("pathToQuarrow")});
        dependsOn.insert(QStringLiteral("embossPlotFileType"),
                         {QStringLiteral("embossPlotFormatName")});
        // Inversion: pathToEMBOSSData depending on pathToEMBOSS becomes an entry for
        // pathToEMBOSSData in the list of pathToEMBOSS.
        QHash<QString, QStringList> &table = dependentKeyTable();
        for (auto it = dependsOn.cbegin(); it != dependsOn.cend(); ++it) {
            for (const QString &key : it.value())
                table[key].append(it.key());
        }
        // QHash iterates in no defined order; sorting gives the dependent signals the same order
        // in every run.
        for (QStringList &keys : table)
            keys.sort();
    });
}

// value() inserts nothing, so a key on which nothing depends gives an empty list and leaves the
// shared table unchanged.
QStringList QMQuarrowController::keysDependingOn(const QString &key)
{
    registerDependentKeys();
    return dependentKeyTable().value(key);
}

// Translates a defaults key to its property name and announces it, followed by its dependents. For
// "EMBOSS.PlotFormat" that is embossPlotFormatName, then embossPlotFileType.
void QMQuarrowController::userDefaultsChanged(const QString &defaultsKey)
{
    QString property;
    if (defaultsKey == QMEMBOSSPlotFormatKey)
        property = QStringLiteral("embossPlotFormatName");
    for (const FolderEntry &entry : folderTable) {
        if (*entry.defaultsKey == defaultsKey)
            property = QString::fromLatin1(entry.property);
    }
    // A null name means the changed key belongs to none of the folders nor to the plot format, so
    // nothing is emitted.
    if (property.isNull())
        return;
    emit propertyChanged(property);
    for (const QString &key : keysDependingOn(property))
        emit propertyChanged(key);
}

// Returns a value without the leading "@" as stored, null included. A value with it is the
// remainder of a path below withDefaultPrefix, and is null when that prefix is null.
QString QMQuarrowController::pathForKey(const QString &key, const QString &withDefaultPrefix) const
{
    const QString value = platform::UserDefaults::standardUserDefaults().stringForKey(key);
    if (value.isNull() || !value.startsWith(m_prefixSubstitution))
        return value;
    if (withDefaultPrefix.isNull())
        return {};
    const QString rest = value.mid(m_prefixSubstitution.size());
    // Under "/opt/q", "@/emboss" gives "/opt/q/emboss" by either return. Only a remainder without
    // a leading separator differs: "@emboss" gives "/opt/q/emboss" when "/opt/q" is a folder, and
    // "/opt/qemboss" when it isn't.
    if (withDefaultPrefix.endsWith(QLatin1Char('/')) || QFileInfo(withDefaultPrefix).isDir())
        return joinPathComponents(withDefaultPrefix, rest);
    return withDefaultPrefix + rest;
}

// The reverse of pathForKey; both must be given the same parent for a path to read back as it was
// set. A null path removes the stored value rather than storing an empty one.
void QMQuarrowController::setPath(const QString &path, const QString &forKey,
                                  const QString &withDefaultPrefix)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    if (path.isNull()) {
        defaults.removeObjectForKey(forKey);
        return;
    }
    // Only a path at or below the parent is stored relative to it: "/a/TX" does not lie
    // in "/a/T", and reading it back relative would depend on whether "/a/T" exists.
    const QString &parent = withDefaultPrefix;
    // Under "/opt/q", the path "/opt/q" itself is stored as "@" and "/opt/q/emboss" as "@/emboss".
    // The root already ends with a separator, so "/opt/q" under "/" becomes "@opt/q".
    const bool inside = !parent.isNull() && path.startsWith(parent) &&
                        (path.size() == parent.size() || parent.endsWith(QLatin1Char('/')) ||
                         path.at(parent.size()) == QLatin1Char('/'));
    defaults.setObject(inside ? m_prefixSubstitution + path.mid(parent.size()) : path, forKey);
}

// QFileInfo follows symbolic links, so a link to a folder counts as valid; null, empty and missing
// paths don't.
bool QMQuarrowController::isValidDirectoryAtPath(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// This getter and the twelve after it differ only in the enumerator. A new folder needs an
// enumerator, a folderTable row at the same position, and a getter, setter and validity test named
// after the row's property.
QString QMQuarrowController::pathToQuarrow() const
{
    return folderPath(*this, Quarrow);
}
QString QMQuarrowController::pathToEMBOSS() const
{
    return folderPath(*this, EMBOSS);
}
QString QMQuarrowController::pathToEMBOSSCommands() const
{
    return folderPath(*this, EMBOSSCommands);
}
QString QMQuarrowController::pathToEMBOSSACD() const
{
    return folderPath(*this, EMBOSSACD);
}
QString QMQuarrowController::pathToEMBOSSData() const
{
    return folderPath(*this, EMBOSSData);
}
QString QMQuarrowController::pathToEMBOSSHTMLDocs() const
{
    return folderPath(*this, EMBOSSHTMLDocs);
}
QString QMQuarrowController::pathToBLAST() const
{
    return folderPath(*this, BLAST);
}
QString QMQuarrowController::pathToBLASTCommands() const
{
    return folderPath(*this, BLASTCommands);
}
QString QMQuarrowController::pathToStaden() const
{
    return folderPath(*this, Staden);
}
QString QMQuarrowController::pathToStadenCommands() const
{
    return folderPath(*this, StadenCommands);
}
QString QMQuarrowController::pathToMRS() const
{
    return folderPath(*this, MRS);
}
QString QMQuarrowController::pathToMRSCommands() const
{
    return folderPath(*this, MRSCommands);
}
QString QMQuarrowController::pathToMRSData() const
{
    return folderPath(*this, MRSData);
}

// The setters emit nothing themselves; propertyChanged follows from the valueChanged signal of the
// defaults. When several folders are set, setting parents first lets the children be stored
// relative to the new parent.
void QMQuarrowController::setPathToQuarrow(const QString &path)
{
    setFolderPath(*this, Quarrow, path);
}
void QMQuarrowController::setPathToEMBOSS(const QString &path)
{
    setFolderPath(*this, EMBOSS, path);
}
void QMQuarrowController::setPathToEMBOSSCommands(const QString &path)
{
    setFolderPath(*this, EMBOSSCommands, path);
}
void QMQuarrowController::setPathToEMBOSSACD(const QString &path)
{
    setFolderPath(*this, EMBOSSACD, path);
}
void QMQuarrowController::setPathToEMBOSSData(const QString &path)
{
    setFolderPath(*this, EMBOSSData, path);
}
void QMQuarrowController::setPathToEMBOSSHTMLDocs(const QString &path)
{
    setFolderPath(*this, EMBOSSHTMLDocs, path);
}
void QMQuarrowController::setPathToBLAST(const QString &path)
{
    setFolderPath(*this, BLAST, path);
}
void QMQuarrowController::setPathToBLASTCommands(const QString &path)
{
    setFolderPath(*this, BLASTCommands, path);
}
void QMQuarrowController::setPathToStaden(const QString &path)
{
    setFolderPath(*this, Staden, path);
}
void QMQuarrowController::setPathToStadenCommands(const QString &path)
{
    setFolderPath(*this, StadenCommands, path);
}
void QMQuarrowController::setPathToMRS(const QString &path)
{
    setFolderPath(*this, MRS, path);
}
void QMQuarrowController::setPathToMRSCommands(const QString &path)
{
    setFolderPath(*this, MRSCommands, path);
}
void QMQuarrowController::setPathToMRSData(const QString &path)
{
    setFolderPath(*this, MRSData, path);
}

// Stops at the first folder that is unset or no directory. Each step resolves its ancestors
// afresh.
bool QMQuarrowController::areAllPathsValid() const
{
    for (int folder = 0; folder < FolderCount; ++folder) {
        if (!isValidDirectoryAtPath(folderPath(*this, folder)))
            return false;
    }
    return true;
}

bool QMQuarrowController::areAllRequiredPathsValid() const
{
    for (Folder folder : requiredFolders) {
        if (!isValidDirectoryAtPath(folderPath(*this, folder)))
            return false;
    }
    return true;
}

QString QMQuarrowController::pathToEMBOSSCommand(const QString &name) const
{
    return programInFolder(pathToEMBOSSCommands(), name);
}

// Scripts are looked up in the commands folder, so "water" becomes "water.kaptn" beside the
// program.
QString QMQuarrowController::pathToEMBOSSKaptainScriptForCommand(const QString &name) const
{
    return programInFolder(pathToEMBOSSKaptainScripts(), name + QStringLiteral(".kaptn"));
}

QString QMQuarrowController::pathToBLASTCommand(const QString &name) const
{
    return programInFolder(pathToBLASTCommands(), name);
}

QString QMQuarrowController::pathToStadenCommand(const QString &name) const
{
    return programInFolder(pathToStadenCommands(), name);
}

QString QMQuarrowController::pathToMRSCommand(const QString &name) const
{
    return programInFolder(pathToMRSCommands(), name);
}

QString QMQuarrowController::embossrcPath() const
{
    const QString support = platform::AppResources::shared().supportDirectory();
    return support.isNull() ? QString() : joinPathComponents(support, QStringLiteral(".embossrc"));
}

// The name runs up to the first space or tab, and the rest of the line is dropped: "EBLOSUM62 some
// text" gives "EBLOSUM62". A line without either is taken whole.
QStringList QMQuarrowController::scoringMatrixNamesFromText(const QString &text)
{
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Debian's lists open with "#" comment lines; no matrix is named so.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        qsizetype blank = 0;
        while (blank < line.size() && line.at(blank) != QLatin1Char(' ') &&
               line.at(blank) != QLatin1Char('\t'))
            ++blank;
        names.append(line.left(blank));
    }
    return names;
}

QStringList QMQuarrowController::scoringMatrixNamesInFile(const QString &fileName) const
{
    const QString folder = pathToEMBOSSData();
    if (folder.isNull())
        return {};
    // The limit passed is 64 << 20 = 67,108,864 bytes. A failed read ends in an empty list, which
    // callers can't tell from a file without names.
    const std::optional<QByteArray> text = platform::RegularFile::read(
        joinPathComponents(folder, fileName), nullptr, MaximumDataFileSize);
    if (!text)
        return {};
    return scoringMatrixNamesFromText(platform::Latin1::decode(*text));
}

QStringList QMQuarrowController::EMBOSSNucleotideScoringMatrixNames() const
{
    return scoringMatrixNamesInFile(QStringLiteral("Matrices.nucleotide"));
}

QStringList QMQuarrowController::EMBOSSProteinScoringMatrixNames() const
{
    return scoringMatrixNamesInFile(QStringLiteral("Matrices.protein"));
}

// Works on a copy. Digits continue a word, so "2D PLOT" becomes "2d Plot", while "GENE-FINDING"
// becomes "Gene-Finding".
QString QMQuarrowController::capitalized(const QString &text)
{
    QString result = text;
    bool inWord = false;
    for (QChar &c : result) {
        if (c.isLetter())
            c = inWord ? c.toLower() : c.toUpper();
        inWord = c.isLetterOrNumber();
    }
    return result;
}

// Stops at the first character that isn't an ASCII digit, so "12b" gives 12. Values beyond the
// range of int are clamped to its nearer end.
int QMQuarrowController::integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Checked after each digit, so value is at most 2147483647 before the next multiplication
        // and the 64-bit sum can't overflow. "-2147483648" also leaves here, and the clamp gives
        // exactly that number.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

// Reads blocks parted by empty lines: the first line of a block is the group, each further one a
// program. "ALIGNMENT" followed by "water Local alignment" gives name "water", title "Water",
// description "Local alignment" and category "Alignment".
QList<QVariantMap> QMQuarrowController::commandDescriptionsFromText(const QString &text)
{
    QList<QVariantMap> descriptions;
    QString group;
    bool inGroup = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!inGroup) {
            group = capitalized(line);
            inGroup = true;
            continue;
        }
        if (line.isEmpty()) {
            inGroup = false;
            continue;
        }
        // Three scans split the line: leading space, the name up to the next space, then the gap.
        // What remains is the description, with its inner and trailing spaces kept.
        qsizetype i = 0;
        while (i < line.size() && line.at(i).isSpace())
            ++i;
        const qsizetype nameStart = i;
        while (i < line.size() && !line.at(i).isSpace())
            ++i;
        const QString name = line.mid(nameStart, i - nameStart);
        while (i < line.size() && line.at(i).isSpace())
            ++i;
        // A line of blanks names no program.
        if (name.isEmpty())
            continue;
        descriptions.append({{QStringLiteral("name"), name},
                             {QStringLiteral("title"), capitalized(name)},
                             {QStringLiteral("description"), line.mid(i)},
                             {QStringLiteral("category"), group}});
    }
    return descriptions;
}

// Group names pass through capitalized just as in commandDescriptionsFromText, so the same group
// line yields the same string as the "category" of a description.
QStringList QMQuarrowController::commandCategoriesFromText(const QString &text)
{
    QStringList categories;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The output's last line feed (or a stray blank line) names no group.
        if (!line.isEmpty())
            categories.append(capitalized(line));
    }
    return categories;
}

// Success means exit status 0. The output is returned whatever the status, so callers test
// succeeded before using it; the flag is written unconditionally and must not be null.
QByteArray QMQuarrowController::outputOfEMBOSSCommand(const QString &name,
                                                      const QStringList &arguments,
                                                      bool *succeeded) const
{
    QByteArray output;
    *succeeded =
        QMCommandRunner::runEMBOSSCommand(name, arguments, QByteArray(), &output, nullptr) == 0;
    return output;
}

// Runs wossname again on each call, so callers that need the list often should hold on to it.
// Failure gives an empty list.
QList<QVariantMap> QMQuarrowController::EMBOSSCommandDescriptions() const
{
    bool succeeded = false;
    const QByteArray output = outputOfEMBOSSCommand(
        QStringLiteral("wossname"),
        {QStringLiteral("-auto"), QStringLiteral("-gui"), QStringLiteral("-colon")}, &succeeded);
    return succeeded ? commandDescriptionsFromText(QString::fromUtf8(output))
                     : QList<QVariantMap>();
}

QStringList QMQuarrowController::EMBOSSCommandCategories() const
{
    bool succeeded = false;
    const QByteArray output =
        outputOfEMBOSSCommand(QStringLiteral("wossname"),
                              {QStringLiteral("-auto"), QStringLiteral("-gui"),
                               QStringLiteral("-colon"), QStringLiteral("-groups")},
                              &succeeded);
    return succeeded ? commandCategoriesFromText(QString::fromUtf8(output)) : QStringList();
}

QString QMQuarrowController::QuarrowVersionName() const
{
    bool succeeded = false;
    const QByteArray output = outputOfEMBOSSCommand(QStringLiteral("quarrowversion"),
                                                    {QStringLiteral("-n -r")}, &succeeded);
    if (!succeeded || output.isEmpty())
        return {};
    QString name = platform::Latin1::decode(output);
    // Only line feeds are taken off both ends; spaces and line feeds inside the name stay.
    while (name.startsWith(QLatin1Char('\n')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\n')))
        name.chop(1);
    return name;
}

// 0 stands for a failed run and for empty output, as well as for output that doesn't begin with a
// number.
int QMQuarrowController::QuarrowVersionNumber() const
{
    bool succeeded = false;
    const QByteArray output =
        outputOfEMBOSSCommand(QStringLiteral("quarrowversion"), {QStringLiteral("-b")}, &succeeded);
    if (!succeeded || output.isEmpty())
        return 0;
    return integerValue(platform::Latin1::decode(output));
}

QString QMQuarrowController::embossVersionString() const
{
    bool succeeded = false;
    const QByteArray output =
        outputOfEMBOSSCommand(QStringLiteral("embossversion"), {}, &succeeded);
    if (!succeeded || output.isEmpty())
        return {};
    return platform::Latin1::decode(output).trimmed();
}

// Returns false without writing anything when no version is known. Destinations may be null.
bool QMQuarrowController::getEMBOSSVersionMajor(int *major, int *minor, int *revision) const
{
    const QString version = embossVersionString();
    if (version.isEmpty())
        return false;
    const QStringList parts = version.split(QLatin1Char('.'));
    int *destinations[] = {major, minor, revision};
    for (int i = 0; i < 3; ++i) {
        if (i < parts.size() && destinations[i])
            *destinations[i] = integerValue(parts.at(i));
    }
    return true;
}

QString QMQuarrowController::embossPlotFormatName() const
{
    return platform::UserDefaults::standardUserDefaults().stringForKey(QMEMBOSSPlotFormatKey);
}

// Only "colourps" has a file type that differs from its name; every other format, null included,
// is returned unchanged.
QString QMQuarrowController::embossPlotFileType() const
{
    const QString format = embossPlotFormatName();
    return format == QLatin1String("colourps") ? QStringLiteral("ps") : format;
}
