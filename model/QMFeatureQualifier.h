#pragma once

#include <QHashFunctions>
#include <QString>

#include <memory>

class QMFeatureQualifier;
using QMFeatureQualifierPtr = std::shared_ptr<const QMFeatureQualifier>;

// One qualifier of a feature: a name (without the leading "/") and the value
// as the feature table stores it, text values in quotes with inner quotes
// doubled. A null value is a qualifier without value, such as a flag.
// An immutable value, shared by pointer.
class QMFeatureQualifier
{
public:
    QMFeatureQualifier() = default;
    explicit QMFeatureQualifier(const QString &name, const QString &value = QString())
        : m_name(name), m_value(value)
    {
    }

    static QMFeatureQualifierPtr qualifierWithName(const QString &name,
                                                   const QString &value = QString());
    // Stores the plain text in quoted form, so that textValue() gives it back.
    static QMFeatureQualifierPtr qualifierWithNameTextValue(const QString &name,
                                                            const QString &text);
    static QString quotedValue(const QString &text);

    QString name() const { return m_name; }
    QString value() const { return m_value; }
    bool hasValue() const { return !m_value.isNull(); }
    // The value without its quotes, a doubled quote read as one; unquoted
    // values unchanged.
    QString textValue() const;

    bool isEqualToQualifier(const QMFeatureQualifier &other) const;
    friend bool operator==(const QMFeatureQualifier &a, const QMFeatureQualifier &b)
    {
        return a.isEqualToQualifier(b);
    }
    size_t hash() const { return qHash(m_name) ^ qHash(m_value); }

private:
    QString m_name;
    QString m_value;
};
