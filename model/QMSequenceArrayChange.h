#pragma once

#include "model/QMSequenceChange.h"
#include "platform/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The user-info keys of an array's change notifications and the values of the change type.
// Stored documents and observers know these names, misspelling included.
// The member's index (quint32) and one of the change types below.
inline const QString QMSequenceArrayChangeIndex = QStringLiteral("QMSequenceArrayChangeIndex");
inline const QString QMSequenceArrayChangeType = QStringLiteral("QMSequenceArrayChangeType");
inline const QString QMSequenceArrayChangeTypeInsert =
    QStringLiteral("QMSequenceArrayChangeTypeInsert");
inline const QString QMSequenceArrayChangeTypeRemove =
    QStringLiteral("QMSequenceArrayChangeTypeRemove");
inline const QString QMSequenceArrayChangeTypeReplace =
    QStringLiteral("QMSequenceArrayChangeTypeReplace");
// A member changed itself; the member's own user-info entries come along.
inline const QString QMSequenceArrayChangeTypeMofidy =
    QStringLiteral("QMSequenceArrayChangeTypeMofidy");
// Present (true) when the combined molecule type changes.
inline const QString QMSequenceArrayMoleculeTypeChanged =
    QStringLiteral("QMSequenceArrayMoleculeTypeChanged");

class QMSequenceArrayChange;
using QMSequenceArrayChangePtr = std::shared_ptr<const QMSequenceArrayChange>;

// What one change of an array changes, carried by its will and did notifications. A member
// that changed itself comes with the member's own change record.
class QMSequenceArrayChange final : public platform::NotificationPayload
{
public:
    enum class Kind
    {
        // The whole array: no user info.
        Complete,
        // A member inserted, removed, replaced or changed in itself.
        Member,
        // Only the combined molecule type.
        MoleculeType
    };
    // The values of QMSequenceArrayChangeType.
    enum class ChangeType
    {
        Insert,
        Remove,
        Replace,
        Mofidy
    };

    static QMSequenceArrayChangePtr complete();
    static QMSequenceArrayChangePtr member(ChangeType changeType, quint32 changeIndex);
    static QMSequenceArrayChangePtr memberChanged(quint32 changeIndex,
                                                  QMSequenceChangePtr memberChange);
    // One shared record: every insertion posts it twice.
    static const QMSequenceArrayChangePtr &moleculeTypeChanged();
    // The change an array's notification carries.
    static QMSequenceArrayChangePtr of(const platform::Notification &notification);

    Kind kind() const { return m_kind; }
    bool isComplete() const { return m_kind == Kind::Complete; }
    bool isMoleculeTypeChanged() const { return m_kind == Kind::MoleculeType; }
    // Member changes only.
    ChangeType changeType() const { return m_changeType; }
    QString changeTypeText() const;
    quint32 changeIndex() const { return m_changeIndex; }
    // For Mofidy: what the member changed (complete when it changed as a whole).
    const QMSequenceChangePtr &memberChange() const { return m_memberChange; }

    std::optional<QVariantMap> userInfo() const override;

    explicit QMSequenceArrayChange(Kind kind) : m_kind(kind) {}

private:
    Kind m_kind;
    ChangeType m_changeType = ChangeType::Mofidy;
    quint32 m_changeIndex = 0;
    QMSequenceChangePtr m_memberChange;
};
