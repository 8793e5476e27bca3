/*
 * Builds an argument list by appending to one QStringList. An option and its value become two
 * separate entries, so nothing is joined or quoted here. The appending methods return the object
 * itself for chaining, and the order of the calls is the order of the arguments.
 */
#include "analysis/QMAnalysisArguments.h"

QMAnalysisArguments &QMAnalysisArguments::add(const QString &argument)
{
    m_arguments << argument;
    return *this;
}

QMAnalysisArguments &QMAnalysisArguments::add(const char *argument)
{
    return add(QString::fromLatin1(argument));
}

QMAnalysisArguments &QMAnalysisArguments::add(const QStringList &arguments)
{
    m_arguments << arguments;
    return *this;
}

QMAnalysisArguments &QMAnalysisArguments::integer(const char *option, qint64 value)
{
    return add(option).add(integerArgument(value));
}

QMAnalysisArguments &QMAnalysisArguments::real(const char *option, float value)
{
    return add(option).add(floatArgument(value));
}

QMAnalysisArguments &QMAnalysisArguments::text(const char *option, const QString &value)
{
    return add(option).add(value);
}

QMAnalysisArguments &QMAnalysisArguments::choice(bool value, const char *yes, const char *no)
{
    return add(value ? yes : no);
}

QMAnalysisArguments &QMAnalysisArguments::flagIf(bool condition, const char *flag)
{
    // Returning the object unchanged keeps the chain going when the condition is false.
    return condition ? add(flag) : *this;
}

QString QMAnalysisArguments::integerArgument(qint64 value)
{
    return QString::number(value);
}

// Fixed notation with six decimals, so 55.5 becomes "55.500000" and small values never switch to
// an exponent.
QString QMAnalysisArguments::floatArgument(float value)
{
    // QString::number ignores the locale, so a decimal point it is.
    return QString::number(double(value), 'f', 6);
}
