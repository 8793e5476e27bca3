/*
 * Implements an editable feature-table entry and the announcements around each edit. A setter
 * sends the will announcements, changes the member, then sends the did announcements, so listeners
 * can still read the old value in the first half and find the new one in the second. The halves
 * mirror each other: owners, change notification, key observers before; key observers, change
 * notification, owners after. Key observers also hear of displayName, which is not stored but
 * computed on request from the key and the qualifiers. Equality and hashing go by contents, not by
 * address.
 */
#include "model/QMFeature.h"

#include "model/QMFeatureDefinitions.h"

#include <QHash>

namespace {

// Per-key observation rides on the default center under a name of its own, so that
// observers of one key are told apart from the feature's change notifications.
const QString kKeyValueChange = QStringLiteral("QMFeatureKeyValueChange");
const QString kChangedKey = QStringLiteral("key");
const QString kIsPrior = QStringLiteral("isPrior");

// Takes the place of a missing location in compareLocation(). Returning a reference to one static
// object lets the caller choose between it and a real location without copying either.
const QMLocation &emptyLocation()
{
    static const QMLocation location;
    return location;
}

// Keys whose observers are also told when the key changes.
const QHash<QString, QStringList> &dependentKeys()
{
    // Built once, at the first call. Posting looks up one level only, so a dependent key does not
    // pull in dependents of its own.
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> dependents;
        for (const QString &key :
             {QMFeatureProperty::key, QMFeatureProperty::location, QMFeatureProperty::qualifiers})
            dependents[key].append(QMFeatureProperty::displayName);
        return dependents;
    }();
    return table;
}

// The == of QString takes null and empty for equal; the extra check keeps a missing key apart from
// an empty one.
bool textsEqual(const QString &a, const QString &b)
{
    return a.isNull() == b.isNull() && a == b;
}

// Two missing locations are equal, but a missing one never equals an existing one, not even an
// empty one.
bool locationsEqual(const QMLocationPtr &a, const QMLocationPtr &b)
{
    return a == b || (a && b && a->isEqualToLocation(*b));
}

bool qualifiersEqual(const QList<QMFeatureQualifierPtr> &a, const QList<QMFeatureQualifierPtr> &b)
{
    // Given both ends, std::equal also compares the lengths. Pairs are taken by position, so two
    // differing qualifiers swapped make the lists unequal.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const QMFeatureQualifierPtr &x, const QMFeatureQualifierPtr &y) {
                          return x == y || (x && y && x->isEqualToQualifier(*y));
                      });
}

} // namespace

QMFeature::QMFeature()
    : m_key(QStringLiteral("misc_feature")), m_location(std::make_shared<const QMLocation>())
{
}

QMFeature::QMFeature(const QString &key, const QMLocationPtr &location,
                     const QList<QMFeatureQualifierPtr> &qualifiers)
    : m_key(key), m_location(location), m_qualifiers(qualifiers)
{
}

QMFeaturePtr QMFeature::feature()
{
    return std::make_shared<QMFeature>();
}

QMFeaturePtr QMFeature::featureWithKey(const QString &key, const QMLocationPtr &location,
                                       const QList<QMFeatureQualifierPtr> &qualifiers)
{
    return std::make_shared<QMFeature>(key, location, qualifiers);
}

// Owners and key observers stay with the original; the copy starts with none.
QMFeaturePtr QMFeature::copy() const
{
    return featureWithKey(m_key, m_location, m_qualifiers);
}

void QMFeature::setKey(const QString &key)
{
    if (textsEqual(key, m_key))
        return;
    willChangeProperty(QMFeatureProperty::key);
    m_key = key;
    didChangeProperty(QMFeatureProperty::key);
}

void QMFeature::setLocation(const QMLocationPtr &location)
{
    // Compares pointers only: an equal location held in another object is still set and announced.
    if (location == m_location)
        return;
    willChangeProperty(QMFeatureProperty::location);
    m_location = location;
    didChangeProperty(QMFeatureProperty::location);
}

void QMFeature::setQualifiers(const QList<QMFeatureQualifierPtr> &qualifiers)
{
    // There is no comparison with the current list, so setting an equal one is announced too.
    willChangeProperty(QMFeatureProperty::qualifiers);
    m_qualifiers = qualifiers;
    didChangeProperty(QMFeatureProperty::qualifiers);
}

void QMFeature::setFeature(const QMFeature &feature)
{
    const QStringList keys = {QMFeatureProperty::key, QMFeatureProperty::location,
                              QMFeatureProperty::qualifiers};
    // Copied first: the feature may be this one.
    const QString key = feature.m_key;
    // Read before the announcement, so a listener that edits the other feature in response does
    // not alter what is assigned here.
    const QMLocationPtr location = feature.m_location;
    const QList<QMFeatureQualifierPtr> qualifiers = feature.m_qualifiers;
    willChangeProperties(keys);
    m_key = key;
    m_location = location;
    m_qualifiers = qualifiers;
    didChangeProperties(keys);
}

void QMFeature::insertObjectInQualifiersAtIndex(const QMFeatureQualifierPtr &qualifier,
                                                quint32 index)
{
    willChangeProperty(QMFeatureProperty::qualifiers);
    // Here the index may equal the size, which appends: with two qualifiers, index 2 adds a third.
    m_qualifiers.insert(index, qualifier);
    didChangeProperty(QMFeatureProperty::qualifiers);
}

void QMFeature::removeObjectFromQualifiersAtIndex(quint32 index)
{
    willChangeProperty(QMFeatureProperty::qualifiers);
    m_qualifiers.removeAt(index);
    didChangeProperty(QMFeatureProperty::qualifiers);
}

void QMFeature::replaceObjectInQualifiersAtIndexWithObject(quint32 index,
                                                           const QMFeatureQualifierPtr &qualifier)
{
    // The index must be below the size even when nothing ends up replaced, because at() reads the
    // old entry first.
    if (m_qualifiers.at(index) == qualifier)
        return;
    willChangeProperty(QMFeatureProperty::qualifiers);
    m_qualifiers.replace(index, qualifier);
    didChangeProperty(QMFeatureProperty::qualifiers);
}

// Names match exactly, letter case included; null when no qualifier has the name.
QMFeatureQualifierPtr QMFeature::firstQualifierWithName(const QString &name) const
{
    for (const QMFeatureQualifierPtr &qualifier : m_qualifiers) {
        if (qualifier->name() == name)
            return qualifier;
    }
    return nullptr;
}

QList<QMFeatureQualifierPtr> QMFeature::qualifiersWithName(const QString &name) const
{
    QList<QMFeatureQualifierPtr> named;
    for (const QMFeatureQualifierPtr &qualifier : m_qualifiers) {
        if (qualifier->name() == name)
            named.append(qualifier);
    }
    return named;
}

QString QMFeature::displayName() const
{
    const QMFeatureTypePtr type =
        QMFeatureDefinitions::sharedDefinitions().featureTypeWithName(m_key);
    // A type that is known but has no display name falls back to the key as well.
    const QString typeName = type && !type->displayName().isEmpty() ? type->displayName() : m_key;

    // The last qualifier of each name counts.
    static const QStringList telling = {
        QStringLiteral("standard_name"), QStringLiteral("label"),   QStringLiteral("organism"),
        QStringLiteral("gene"),          QStringLiteral("product"), QStringLiteral("protein_id"),
    };
    // A later text replaces an earlier one of the same name, even by an empty one: a filled label
    // followed by an empty label leaves no label text, and the next name is tried.
    QHash<QString, QString> texts;
    for (const QMFeatureQualifierPtr &qualifier : m_qualifiers) {
        if (telling.contains(qualifier->name()))
            texts.insert(qualifier->name(), qualifier->textValue());
    }
    // The order of the names above decides, not the order of the qualifiers. With gene lacZ and
    // product beta-galactosidase, a feature of key CDS skips gene and shows the product, while one
    // of key gene shows lacZ.
    for (const QString &name : telling) {
        if (name == u"organism" && m_key != u"source")
            continue;
        if (name == u"gene" && m_key != u"gene")
            continue;
        const QString text = texts.value(name);
        if (!text.isEmpty())
            return QStringLiteral("%1: %2").arg(typeName, text);
    }
    return typeName;
}

int QMFeature::compareLocation(const QMFeature &feature) const
{
    const QMLocation &mine = m_location ? *m_location : emptyLocation();
    const QMLocation &theirs = feature.m_location ? *feature.m_location : emptyLocation();
    const int order = mine.compare(theirs);
    // Features whose locations compare as equal are ranked by display name.
    return order != 0 ? order : compareDisplayName(feature);
}

int QMFeature::compareDisplayName(const QMFeature &feature) const
{
    // Letter case counts, so Z sorts before a, unlike in the comparisons of the vocabulary types.
    // Both names are built anew on each call, which adds up when sorting long lists.
    return displayName().compare(feature.displayName());
}

// Subscribes to the posts of this feature for all keys and filters by key in the handler. The key
// and the handler are kept inside the subscription, so the caller's own may go away.
platform::ObserverToken QMFeature::observeKey(const void *observer, const QString &key,
                                              KeyObserver handler) const
{
    return platform::NotificationCenter::defaultCenter().addObserver(
        observer, kKeyValueChange, this,
        [key, handler = std::move(handler)](const platform::Notification &notification) {
            // The user info is read without a check because changeValuesForKeys() attaches both
            // entries to each of its posts.
            if (notification.userInfo()->value(kChangedKey).toString() == key)
                handler(key, notification.userInfo()->value(kIsPrior).toBool());
        });
}

void QMFeature::changeValuesForKeys(const QStringList &keys, bool isPrior) const
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // Dependents are posted per changed key and not merged: setFeature() changes three keys, so
    // observers of displayName are told three times before and three times after.
    for (const QString &key : keys) {
        center.post(kKeyValueChange, this, QVariantMap{{kChangedKey, key}, {kIsPrior, isPrior}});
        for (const QString &dependent : dependentKeys().value(key))
            center.post(kKeyValueChange, this,
                        QVariantMap{{kChangedKey, dependent}, {kIsPrior, isPrior}});
    }
}

void QMFeature::postWillChange(const QMFeatureChangePtr &change)
{
    m_owners.forEach([this](Owner &owner) { owner.featureWillChange(*this); });
    platform::NotificationCenter::defaultCenter().post(QMFeatureWillChangeNotification, this,
                                                       change);
}

void QMFeature::postDidChange(const QMFeatureChangePtr &change)
{
    platform::NotificationCenter::defaultCenter().post(QMFeatureDillChangeNotification, this,
                                                       change);
    m_owners.forEach([this](Owner &owner) { owner.featureDidChange(*this); });
}

void QMFeature::willChangeProperties(const QStringList &keys)
{
    postWillChange(QMFeatureChange::properties(keys));
    changeValuesForKeys(keys, true);
}

void QMFeature::didChangeProperties(const QStringList &keys)
{
    changeValuesForKeys(keys, false);
    postDidChange(QMFeatureChange::properties(keys));
}

void QMFeature::willChangeCompletely()
{
    // No keys are named, so key observers hear nothing of a complete change; only owners and
    // listeners to the change notification do.
    postWillChange(QMFeatureChange::complete());
}

void QMFeature::didChangeCompletely()
{
    postDidChange(QMFeatureChange::complete());
}

bool QMFeature::isEqualToFeature(const QMFeature &other) const
{
    return this == &other ||
           (textsEqual(m_key, other.m_key) && locationsEqual(m_location, other.m_location) &&
            qualifiersEqual(m_qualifiers, other.m_qualifiers));
}

size_t QMFeature::hash() const
{
    size_t qualifierHash = 0;
    // Multiplying by 31 makes the order count: hashes 2 and 3 give 2 * 31 + 3 = 65, swapped they
    // give 95. The result follows the contents, so an edit can change the hash of a feature
    // already kept in a hashed container.
    for (const QMFeatureQualifierPtr &qualifier : m_qualifiers)
        qualifierHash = qualifierHash * 31 + (qualifier ? qualifier->hash() : 0);
    return qHash(m_key) ^ (m_location ? m_location->hash() : 0) ^ qualifierHash;
}
