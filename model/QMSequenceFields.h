#pragma once

#include "model/QMMoleculeType.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

// Keys of valueForProperty / setValueForProperty and of QMSequenceChangedPropertiesKey.
namespace QMSequenceProperty {
inline const QString name = QStringLiteral("name");
inline const QString dataClass = QStringLiteral("dataClass");
inline const QString moleculeType = QStringLiteral("moleculeType");
inline const QString database = QStringLiteral("database");
inline const QString accessionNumbers = QStringLiteral("accessionNumbers");
inline const QString sequenceVersion = QStringLiteral("sequenceVersion");
inline const QString dates = QStringLiteral("dates");
inline const QString descriptiveInformation = QStringLiteral("descriptiveInformation");
inline const QString keywords = QStringLiteral("keywords");
inline const QString organismSpecies = QStringLiteral("organismSpecies");
inline const QString organismClassification = QStringLiteral("organismClassification");
inline const QString organelle = QStringLiteral("organelle");
inline const QString comments = QStringLiteral("comments");
} // namespace QMSequenceProperty

// The thirteen annotation fields of a sequence record, declared once: the record holds them
// as its own members (it derives from this), the flat-file reader fills them, and copying,
// comparing, hashing, clearing and access by property key all go through this one list.
struct QMSequenceFields
{
    QString m_name;
    QString m_dataClass;
    QMMoleculeType m_moleculeType;
    QString m_database;
    QString m_accessionNumbers;
    QString m_sequenceVersion;
    QStringList m_dates;
    QString m_description;
    QString m_keywords;
    QString m_organismSpecies;
    QString m_organismClassification;
    QString m_organelle;
    QStringList m_comments;

    // Calls visit(key, member) for every field in declaration order, member being a pointer
    // to the field.
    template <typename Visit> static void forEachField(Visit &&visit)
    {
        namespace key = QMSequenceProperty;
        using F = QMSequenceFields;
        visit(key::name, &F::m_name);
        visit(key::dataClass, &F::m_dataClass);
        visit(key::moleculeType, &F::m_moleculeType);
        visit(key::database, &F::m_database);
        visit(key::accessionNumbers, &F::m_accessionNumbers);
        visit(key::sequenceVersion, &F::m_sequenceVersion);
        visit(key::dates, &F::m_dates);
        visit(key::descriptiveInformation, &F::m_description);
        visit(key::keywords, &F::m_keywords);
        visit(key::organismSpecies, &F::m_organismSpecies);
        visit(key::organismClassification, &F::m_organismClassification);
        visit(key::organelle, &F::m_organelle);
        visit(key::comments, &F::m_comments);
    }

    QMSequenceFields &fields() { return *this; }
    const QMSequenceFields &fields() const { return *this; }

    // Texts compare as texts (a null text equals an empty one), the type by its flags and text.
    bool operator==(const QMSequenceFields &) const = default;
    // The XOR of the fields' hashes.
    size_t hash() const
    {
        size_t value = 0;
        forEachField([&](const QString &, auto member) { value ^= qHash(this->*member); });
        return value;
    }
};
