#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// The options of one analysis command line, built in the order they are written. Numbers are
// written as the command lines write them, in the C locale: "%d", "%u" and "%f".
class QMAnalysisArguments
{
public:
    QMAnalysisArguments() = default;
    QMAnalysisArguments(std::initializer_list<QString> arguments) : m_arguments(arguments) {}

    QMAnalysisArguments &add(const QString &argument);
    QMAnalysisArguments &add(const char *argument);
    QMAnalysisArguments &add(const QStringList &arguments);
    QMAnalysisArguments &integer(const char *option, qint64 value);
    QMAnalysisArguments &real(const char *option, float value);
    QMAnalysisArguments &text(const char *option, const QString &value);
    // One of two flags.
    QMAnalysisArguments &choice(bool value, const char *yes, const char *no);
    // A flag only when the condition holds.
    QMAnalysisArguments &flagIf(bool condition, const char *flag);

    const QStringList &list() const { return m_arguments; }
    operator const QStringList &() const { return m_arguments; }

    static QString integerArgument(qint64 value);
    static QString floatArgument(float value);

private:
    QStringList m_arguments;
};
