#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// Keys of the information dictionary.
inline const QString CFBundleName = QStringLiteral("CFBundleName");
inline const QString CFBundleDisplayName = QStringLiteral("CFBundleDisplayName");
inline const QString CFBundleShortVersionString = QStringLiteral("CFBundleShortVersionString");
inline const QString CFBundleVersion = QStringLiteral("CFBundleVersion");
inline const QString CFBundleDocumentTypes = QStringLiteral("CFBundleDocumentTypes");
inline const QString CFBundleTypeName = QStringLiteral("CFBundleTypeName");
inline const QString CFBundleTypeExtensions = QStringLiteral("CFBundleTypeExtensions");
inline const QString CFBundleTypeRole = QStringLiteral("CFBundleTypeRole");

// The application's folder tree on disk, the same in the build tree and in an installed
// copy:
//   <root>/bin/<executable>
//   <root>/share/tarmelo/Info.plist         the information dictionary
//   <root>/share/tarmelo/resources/          property lists, scripts, pages ...
//   <root>/share/tarmelo/resources/interfaces/   interface files (.ui)
//   <root>/share/tarmelo/resources/help/         help documents
// Resources are real files (scripts among them are run), so a lookup answers a path only
// when something exists there. A bundle never changes after it is made, so it can be read
// from any thread.
class Bundle
{
public:
    // The bundle of the running executable: its root is the parent of the executable's
    // folder.
    static const Bundle &mainBundle();
    // Makes the main bundle the one at the root (tests point it at a fixture or the build
    // tree). References to the earlier main bundle stay valid. Call it before other threads
    // use the bundle.
    static void setMainBundleRoot(const QString &rootPath);

    explicit Bundle(const QString &rootPath);

    QString bundlePath() const { return m_root; }
    QString resourcePath() const;
    QString infoDictionaryPath() const;
    // The running executable for the main bundle; for a bundle made from a root, the
    // running executable's name in its bin folder.
    QString executablePath() const { return m_executablePath; }

    // The file or folder named name.type (name alone for an empty type) in the resource
    // folder, else in the type's own folder: "ui" and "nib" (an alias: interface files are
    // Qt Designer files) in "interfaces", "rtf" and "rtfd" in "help". Null when neither
    // exists.
    QString pathForResource(const QString &name, const QString &type) const;

    // Empty when the information dictionary is missing or not a dictionary.
    const QVariantMap &infoDictionary() const { return m_info; }
    QVariant objectForInfoDictionaryKey(const QString &key) const { return m_info.value(key); }

private:
    Bundle(const QString &rootPath, const QString &executablePath);

    QString m_root;
    QString m_executablePath;
    QVariantMap m_info;
};

} // namespace platform
