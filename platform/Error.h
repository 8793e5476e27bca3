#pragma once

#include <QString>

namespace platform {

// The domain of the system's own failures (code 0 and a sentence).
inline const QString TarmeloErrorDomain = QStringLiteral("Tarmelo");

// A failure as it travels to the user: a failed external program gives its path as domain,
// its exit status as code and its standard-error text as description.
struct Error
{
    QString domain;
    int code = 0;
    QString description;

    static Error tarmeloError(const QString &description)
    {
        return {TarmeloErrorDomain, 0, description};
    }
    friend bool operator==(const Error &, const Error &) = default;
};

} // namespace platform
