#pragma once

#include "platform/IndexSet.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The user-info keys of a record's change notifications. Stored documents and observers know
// these names; the range key has no "Key" at its end and keeps it that way.
// Residue changes: the replaced range before the change (QMRange) and the replacement's length.
inline const QString QMSequenceChangedRange = QStringLiteral("QMSequenceChangedRange");
inline const QString QMSequenceChangedRangeNewLengthKey =
    QStringLiteral("QMSequenceChangedRangeNewLengthKey");
// Property changes: the keys of QMSequenceProperty that change (QStringList).
inline const QString QMSequenceChangedPropertiesKey =
    QStringLiteral("QMSequenceChangedPropertiesKey");
// Feature changes: the indexes concerned (platform::IndexSet; after insertion for "insert",
// before the change otherwise) and the text of a QMSequenceFeatureChangeType.
inline const QString QMSequenceChangedFeatureIndexesKey =
    QStringLiteral("QMSequenceChangedFeatureIndexesKey");
inline const QString QMSequenceFeatureChangeTypeKey =
    QStringLiteral("QMSequenceFeatureChangeTypeKey");

// Named as the user info writes them.
enum class QMSequenceFeatureChangeType
{
    insert,
    remove,
    replace,
    // A feature changed its key, location or qualifiers in place.
    modify
};
QString textOfFeatureChangeType(QMSequenceFeatureChangeType type);

class QMSequenceChange;
using QMSequenceChangePtr = std::shared_ptr<const QMSequenceChange>;

// What one change of a record changes, carried by its will and its did notification (the same
// object in both) and handed to the record's containers. Each field is named after the
// user-info key it stands for; userInfo() gives the dictionary form.
class QMSequenceChange final : public platform::NotificationPayload
{
public:
    enum class Kind
    {
        // The whole record: no user info.
        Complete,
        Residues,
        Properties,
        Features
    };

    static QMSequenceChangePtr complete();
    static QMSequenceChangePtr residues(QMRange changedRange, quint32 changedRangeNewLength);
    static QMSequenceChangePtr properties(QStringList changedProperties);
    static QMSequenceChangePtr features(platform::IndexSet changedFeatureIndexes,
                                        QMSequenceFeatureChangeType featureChangeType);
    // The change a record's notification carries.
    static QMSequenceChangePtr of(const platform::Notification &notification);

    Kind kind() const { return m_kind; }
    bool isComplete() const { return m_kind == Kind::Complete; }
    bool changesResidues() const { return m_kind == Kind::Residues; }
    bool changesProperties() const { return m_kind == Kind::Properties; }
    bool changesFeatures() const { return m_kind == Kind::Features; }
    bool changesProperty(const QString &key) const { return m_changedProperties.contains(key); }

    // Residues: {0, 0} and 0 for other kinds.
    QMRange changedRange() const { return m_changedRange; }
    quint32 changedRangeNewLength() const { return m_changedRangeNewLength; }
    const QStringList &changedProperties() const { return m_changedProperties; }
    const platform::IndexSet &changedFeatureIndexes() const { return m_changedFeatureIndexes; }
    QMSequenceFeatureChangeType featureChangeType() const { return m_featureChangeType; }

    std::optional<QVariantMap> userInfo() const override;
    // The entries of userInfo() added to the map, none for a complete change.
    void addUserInfoTo(QVariantMap &map) const;

    explicit QMSequenceChange(Kind kind) : m_kind(kind) {}

private:
    Kind m_kind;
    QMRange m_changedRange{0, 0};
    quint32 m_changedRangeNewLength = 0;
    QStringList m_changedProperties;
    platform::IndexSet m_changedFeatureIndexes;
    QMSequenceFeatureChangeType m_featureChangeType = QMSequenceFeatureChangeType::modify;
};
