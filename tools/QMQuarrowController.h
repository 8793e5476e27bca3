#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

inline const QString QMPathQuarrowKey = QStringLiteral("Path.Quarrow");
inline const QString QMPathEMBOSSKey = QStringLiteral("Path.EMBOSS");
inline const QString QMPathEMBOSSCommandsKey = QStringLiteral("Path.EMBOSS-commands");
inline const QString QMPathEMBOSSACDKey = QStringLiteral("Path.EMBOSS-acd");
inline const QString QMPathEMBOSSDataKey = QStringLiteral("Path.EMBOSS-data");
inline const QString QMPathEMBOSSHTMLDocsKey = QStringLiteral("Path.EMBOSS-htmldocs");
inline const QString QMPathBLASTKey = QStringLiteral("Path.BLAST");
inline const QString QMPathBLASTCommandsKey = QStringLiteral("Path.BLAST-commands");
inline const QString QMPathStadenKey = QStringLiteral("Path.Staden");
inline const QString QMPathStadenCommandsKey = QStringLiteral("Path.Staden-commands");
inline const QString QMPathMRSKey = QStringLiteral("Path.MRS");
inline const QString QMPathMRSCommandsKey = QStringLiteral("Path.MRS-commands");
inline const QString QMPathMRSDataKey = QStringLiteral("Path.MRS-data");
inline const QString QMEMBOSSPlotFormatKey = QStringLiteral("EMBOSS.PlotFormat");

// The one place that knows where the tools package lies: thirteen folders kept in the
// user defaults (each stored relative to its parent, marked "@", when it lies inside
// it), their validity, program paths, and what the package's programs say about it.
//
// Nothing is kept: every answer comes from the current defaults and file system. The
// folder getters, validity tests and embossrcPath are safe from the command runner's
// worker thread; everything else belongs to the main thread.
class QMQuarrowController : public QObject
{
    Q_OBJECT

public:
    static QMQuarrowController &sharedInstance();

    // The tools tree that comes with the application (lib/tarmelo/quarrow in the
    // bundle, beside its bin folder), or null when the bundle has none.
    static QString bundledPathToQuarrow();
    // Registers "Path.Quarrow" as the bundled tree: its place differs per machine, so
    // it cannot stand in the DefaultPreferences resource with the other paths.
    static void registerBundledPathToQuarrow();

    // Fills the dependent-key table once; propertyChanged follows it.
    static void registerDependentKeys();
    // The keys whose value changes when the given key's value changes.
    static QStringList keysDependingOn(const QString &key);

    QString prefixSubstitution() const { return m_prefixSubstitution; }

    QString pathForKey(const QString &key, const QString &withDefaultPrefix) const;
    void setPath(const QString &path, const QString &forKey, const QString &withDefaultPrefix);
    static bool isValidDirectoryAtPath(const QString &path);

    QString pathToQuarrow() const;
    QString pathToEMBOSS() const;
    QString pathToEMBOSSCommands() const;
    QString pathToEMBOSSKaptainScripts() const { return pathToEMBOSSCommands(); }
    QString pathToEMBOSSACD() const;
    QString pathToEMBOSSData() const;
    QString pathToEMBOSSHTMLDocs() const;
    QString pathToBLAST() const;
    QString pathToBLASTCommands() const;
    QString pathToStaden() const;
    QString pathToStadenCommands() const;
    QString pathToMRS() const;
    QString pathToMRSCommands() const;
    QString pathToMRSData() const;

    void setPathToQuarrow(const QString &path);
    void setPathToEMBOSS(const QString &path);
    void setPathToEMBOSSCommands(const QString &path);
    void setPathToEMBOSSACD(const QString &path);
    void setPathToEMBOSSData(const QString &path);
    void setPathToEMBOSSHTMLDocs(const QString &path);
    void setPathToBLAST(const QString &path);
    void setPathToBLASTCommands(const QString &path);
    void setPathToStaden(const QString &path);
    void setPathToStadenCommands(const QString &path);
    void setPathToMRS(const QString &path);
    void setPathToMRSCommands(const QString &path);
    void setPathToMRSData(const QString &path);

    bool pathToQuarrowIsValid() const { return isValidDirectoryAtPath(pathToQuarrow()); }
    bool pathToEMBOSSIsValid() const { return isValidDirectoryAtPath(pathToEMBOSS()); }
    bool pathToEMBOSSCommandsIsValid() const
    {
        return isValidDirectoryAtPath(pathToEMBOSSCommands());
    }
    bool pathToEMBOSSACDIsValid() const { return isValidDirectoryAtPath(pathToEMBOSSACD()); }
    bool pathToEMBOSSDataIsValid() const { return isValidDirectoryAtPath(pathToEMBOSSData()); }
    bool pathToEMBOSSHTMLDocsIsValid() const
    {
        return isValidDirectoryAtPath(pathToEMBOSSHTMLDocs());
    }
    bool pathToBLASTIsValid() const { return isValidDirectoryAtPath(pathToBLAST()); }
    bool pathToBLASTCommandsIsValid() const
    {
        return isValidDirectoryAtPath(pathToBLASTCommands());
    }
    bool pathToStadenIsValid() const { return isValidDirectoryAtPath(pathToStaden()); }
    bool pathToStadenCommandsIsValid() const
    {
        return isValidDirectoryAtPath(pathToStadenCommands());
    }
    bool pathToMRSIsValid() const { return isValidDirectoryAtPath(pathToMRS()); }
    bool pathToMRSCommandsIsValid() const { return isValidDirectoryAtPath(pathToMRSCommands()); }
    bool pathToMRSDataIsValid() const { return isValidDirectoryAtPath(pathToMRSData()); }
    bool areAllPathsValid() const;
    bool areAllRequiredPathsValid() const;

    // Program paths; null when their folder is unset.
    QString pathToEMBOSSCommand(const QString &name) const;
    QString pathToEMBOSSKaptainScriptForCommand(const QString &name) const;
    QString pathToBLASTCommand(const QString &name) const;
    QString pathToStadenCommand(const QString &name) const;
    QString pathToMRSCommand(const QString &name) const;

    // The user's ".embossrc" in the support folder, or null without a support folder.
    QString embossrcPath() const;

    QStringList EMBOSSNucleotideScoringMatrixNames() const;
    QStringList EMBOSSProteinScoringMatrixNames() const;
    // Dictionaries with "name", "title", "description" and "category".
    QList<QVariantMap> EMBOSSCommandDescriptions() const;
    QStringList EMBOSSCommandCategories() const;

    QString QuarrowVersionName() const;
    int QuarrowVersionNumber() const;
    QString embossVersionString() const;
    bool getEMBOSSVersionMajor(int *major, int *minor, int *revision) const;

    QString embossPlotFormatName() const;
    QString embossPlotFileType() const;

    // Parsers of the programs' output and files, apart from running them.
    static QStringList scoringMatrixNamesFromText(const QString &text);
    static QList<QVariantMap> commandDescriptionsFromText(const QString &text);
    static QStringList commandCategoriesFromText(const QString &text);
    // Each word's first letter in upper case, the rest in lower case; a word begins
    // after any character that is neither a letter nor a digit.
    static QString capitalized(const QString &text);
    // Leading white space skipped, an optional sign, the digits that follow; 0 without.
    static int integerValue(const QString &text);

signals:
    // A property (named as its getter, e.g. "pathToEMBOSS" or "pathToEMBOSSIsValid")
    // may have a new value.
    void propertyChanged(const QString &key);

private:
    QMQuarrowController();
    void userDefaultsChanged(const QString &defaultsKey);
    QStringList scoringMatrixNamesInFile(const QString &fileName) const;
    QByteArray outputOfEMBOSSCommand(const QString &name, const QStringList &arguments,
                                     bool *succeeded) const;

    const QString m_prefixSubstitution = QStringLiteral("@");
};
