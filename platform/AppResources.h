#pragma once

#include <QString>

#include <mutex>
#include <optional>

namespace platform {

// The application's resources, names, versions and support folder: the services every
// part of the system asks for (the application controller forwards its like-named
// operations here). Names and versions are read once per process; the support folder is
// looked at on every call. Safe from any thread, except pathForResource, whose alert
// needs the main thread.
class AppResources
{
public:
    static AppResources &shared();

    // The resource's path in the main bundle. When nothing exists there, shows the
    // missing-resource alert (application-modal) and answers null: callers give up
    // quietly, the alert being the only report.
    QString pathForResource(const QString &name, const QString &type);

    // "CFBundleDisplayName", else "CFBundleName", else the process name.
    QString appName();
    // "CFBundleShortVersionString"; null when missing.
    QString appVersion();
    // The integer value of "CFBundleVersion", the build number; 0 when it is no number.
    int projectVersion();
    // The system version word (SystemInfo), 0xFFFF when the query fails.
    int osVersion();

    // "Orlendo" in the user's data folder (XDG_DATA_HOME, ~/.local/share), made when
    // missing; anything in its way that is not a folder is removed first. Null when no
    // folder can be had.
    QString supportDirectory() const;

    // Forgets the values read once, so that a test can change the bundle or system version.
    void resetForTesting();

private:
    AppResources() = default;

    std::mutex m_mutex;
    std::optional<QString> m_appName;
    std::optional<QString> m_appVersion;
    std::optional<int> m_projectVersion;
    std::optional<int> m_osVersion;
};

} // namespace platform
