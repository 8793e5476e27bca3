#pragma once

#include "model/QMFeatureChange.h"
#include "model/QMFeatureQualifier.h"
#include "model/QMLocation.h"
#include "platform/DirectObservers.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMFeature;
using QMFeaturePtr = std::shared_ptr<QMFeature>;

// Posted before and after each change of a feature, with the feature as object and a
// QMFeatureChange naming the changed keys of QMFeatureProperty; no user info for a complete
// change.
inline const QString QMFeatureWillChangeNotification =
    QStringLiteral("QMFeatureWillChangeNotification");
inline const QString QMFeatureDillChangeNotification =
    QStringLiteral("QMFeatureDillChangeNotification");

namespace QMFeatureProperty {
inline const QString key = QStringLiteral("key");
inline const QString location = QStringLiteral("location");
inline const QString qualifiers = QStringLiteral("qualifiers");
// Follows key, location and qualifiers.
inline const QString displayName = QStringLiteral("displayName");
} // namespace QMFeatureProperty

// One entry of a sequence's feature table: a key, a location and qualifiers in file order
// (names may repeat). Announces its changes through the notifications above; the owning
// sequence, told directly, relays them as a "modify" feature change. Location and
// qualifiers are immutable values shared with copies. A feature is an identity (observers
// hold its address), so it is neither copied nor moved: copy() makes a new one. Main thread
// only.
class QMFeature
{
public:
    // Told before (isPrior) and after each change of an observed key.
    using KeyObserver = std::function<void(const QString &key, bool isPrior)>;

    // A holder of the feature (the sequence whose table lists it), told of each change
    // before the change notification goes out and after the notification of its end.
    class Owner
    {
    public:
        virtual void featureWillChange(const QMFeature &feature) = 0;
        virtual void featureDidChange(const QMFeature &feature) = 0;

    protected:
        ~Owner() = default;
    };

    // Key "misc_feature", an empty location, no qualifiers.
    QMFeature();
    // A null key or location leaves none.
    QMFeature(const QString &key, const QMLocationPtr &location,
              const QList<QMFeatureQualifierPtr> &qualifiers);
    QMFeature(const QMFeature &) = delete;
    QMFeature &operator=(const QMFeature &) = delete;

    static QMFeaturePtr feature();
    static QMFeaturePtr featureWithKey(const QString &key, const QMLocationPtr &location,
                                       const QList<QMFeatureQualifierPtr> &qualifiers);
    // A new feature with the same key, location and qualifiers (immutable, so shared)
    // in a list of its own.
    QMFeaturePtr copy() const;

    QString key() const { return m_key; }
    // Posts only when the text differs.
    void setKey(const QString &key);
    QMLocationPtr location() const { return m_location; }
    // Posts unless given the very same location object.
    void setLocation(const QMLocationPtr &location);
    QList<QMFeatureQualifierPtr> qualifiers() const { return m_qualifiers; }
    void setQualifiers(const QList<QMFeatureQualifierPtr> &qualifiers);
    // Takes the other feature's key, location and qualifiers as one change of all three keys.
    void setFeature(const QMFeature &feature);

    // The qualifier list (key "qualifiers"); indexes must lie within it.
    quint32 countOfQualifiers() const { return quint32(m_qualifiers.size()); }
    QMFeatureQualifierPtr objectInQualifiersAtIndex(quint32 index) const
    {
        return m_qualifiers.at(index);
    }
    void insertObjectInQualifiersAtIndex(const QMFeatureQualifierPtr &qualifier, quint32 index);
    void removeObjectFromQualifiersAtIndex(quint32 index);
    // Nothing when it is the very same qualifier object.
    void replaceObjectInQualifiersAtIndexWithObject(quint32 index,
                                                    const QMFeatureQualifierPtr &qualifier);
    QMFeatureQualifierPtr firstQualifierWithName(const QString &name) const;
    QList<QMFeatureQualifierPtr> qualifiersWithName(const QString &name) const;

    // The vocabulary's name of the key (the key itself when the vocabulary lacks it),
    // followed by ": " and the most telling qualifier text when there is one.
    QString displayName() const;
    int compareLocation(const QMFeature &feature) const;
    int compareDisplayName(const QMFeature &feature) const;

    // Once for each time the owner holds the feature; it is told once all the same.
    void addOwner(Owner *owner) { m_owners.add(owner); }
    void removeOwner(Owner *owner) { m_owners.remove(owner); }

    [[nodiscard]] platform::ObserverToken observeKey(const void *observer, const QString &key,
                                                     KeyObserver handler) const;

    void willChangeProperties(const QStringList &keys);
    void didChangeProperties(const QStringList &keys);
    void willChangeProperty(const QString &key) { willChangeProperties({key}); }
    void didChangeProperty(const QString &key) { didChangeProperties({key}); }
    void willChangeCompletely();
    void didChangeCompletely();

    bool isEqualToFeature(const QMFeature &other) const;
    size_t hash() const;

private:
    void changeValuesForKeys(const QStringList &keys, bool isPrior) const;
    void postWillChange(const QMFeatureChangePtr &change);
    void postDidChange(const QMFeatureChangePtr &change);

    QString m_key;
    QMLocationPtr m_location;
    QList<QMFeatureQualifierPtr> m_qualifiers;
    platform::DirectObservers<Owner> m_owners;
};
