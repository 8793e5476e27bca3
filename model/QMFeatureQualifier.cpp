/*
 * Converts qualifier values between plain text and the quoted form of the feature table, and
 * compares qualifiers. quotedValue() and textValue() are inverses, so a change to the quoting rule
 * must be made in both.
 */
#include "model/QMFeatureQualifier.h"

namespace {

const QChar kQuote = u'"';

// None differs from the empty text.
bool textsEqual(const QString &a, const QString &b)
{
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

QMFeatureQualifierPtr QMFeatureQualifier::qualifierWithName(const QString &name,
                                                            const QString &value)
{
    return std::make_shared<const QMFeatureQualifier>(name, value);
}

QMFeatureQualifierPtr QMFeatureQualifier::qualifierWithNameTextValue(const QString &name,
                                                                     const QString &text)
{
    return qualifierWithName(name, quotedValue(text));
}

QString QMFeatureQualifier::quotedValue(const QString &text)
{
    // Inner quotes are doubled before the outer ones are added; a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + quoted + kQuote;
}

QString QMFeatureQualifier::textValue() const
{
    if (!m_value.startsWith(kQuote))
        return m_value;
    QString text = QStringLiteral("");
    text.reserve(m_value.size());
    // Starts after the opening quote. For "a""b" the pair at 2 and 3 gives one quote, and the lone
    // quote at 5 ends the text: a"b. Anything after a lone quote is dropped.
    for (qsizetype i = 1; i < m_value.size(); ++i) {
        if (m_value[i] != kQuote) {
            text += m_value[i];
        } else if (i + 1 < m_value.size() && m_value[i + 1] == kQuote) {
            text += kQuote;
            ++i;
        } else {
            break;
        }
    }
    return text;
}

bool QMFeatureQualifier::isEqualToQualifier(const QMFeatureQualifier &other) const
{
    return this == &other ||
           (textsEqual(m_name, other.m_name) && textsEqual(m_value, other.m_value));
}
