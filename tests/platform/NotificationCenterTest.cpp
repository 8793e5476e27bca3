/*
 * Checks how posts are matched to observers and what happens when registrations change while a
 * post is being delivered. An observer registers a handler for a name and an object, and the
 * returned token keeps the registration until it is reset or destroyed, which is why the tests
 * hold tokens they never read. Handlers run before post returns, so results are checked straight
 * after it.
 */
#include "platform/NotificationCenter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {

const QString kName = QStringLiteral("Changed");
// Only the addresses matter: they stand for two different senders, and the values are never read.
int objectA, objectB;

TEST(NotificationCenter, DeliversByNameAndObjectInRegistrationOrder)
{
    NotificationCenter center;
    QStringList seen;
    auto t1 = center.addObserver(&seen, kName, &objectA, [&](const Notification &) { seen << "a"; });
    // A null name and a null object leave both open, so this handler sees the second post as well,
    // which matches none of the others.
    auto t2 = center.addObserver(&seen, QString(), nullptr, [&](const Notification &n) { seen << "any:" + n.name; });
    auto t3 = center.addObserver(&seen, kName, &objectB, [&](const Notification &) { seen << "b"; });
    auto t4 = center.addObserver(&seen, kName, &objectA, [&](const Notification &) { seen << "a2"; });

    center.post(kName, &objectA);
    EXPECT_EQ(seen, QStringList({"a", "any:Changed", "a2"}));
    seen.clear();
    center.post(QStringLiteral("Other"), &objectB);
    EXPECT_EQ(seen, QStringList({"any:Other"}));
}

TEST(NotificationCenter, TellsMissingUserInfoFromEmpty)
{
    NotificationCenter center;
    // The optional keeps apart a post made without a map and one made with an empty map.
    std::vector<std::optional<QVariantMap>> infos;
    auto token = center.addObserver(nullptr, kName, nullptr,
                                    [&](const Notification &n) { infos.push_back(n.userInfo()); });
    center.post(kName, &objectA);
    center.post(kName, &objectA, QVariantMap());
    center.post(kName, &objectA, QVariantMap{{"k", 1}});
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_FALSE(infos[0].has_value());
    EXPECT_TRUE(infos[1].has_value() && infos[1]->isEmpty());
    EXPECT_EQ(infos[2]->value("k"), QVariant(1));
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsSkipped)
{
    NotificationCenter center;
    int second = 0;
    ObserverToken later;
    // The handler captures the token by reference because it is filled only on the next line.
    // Resetting it in the middle of a delivery must keep the second handler from running in that
    // same delivery.
    auto first = center.addObserver(nullptr, kName, nullptr, [&](const Notification &) { later.reset(); });
    later = center.addObserver(nullptr, kName, nullptr, [&](const Notification &) { ++second; });
    center.post(kName, &objectA);
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, HandlersMayPostAgainAndTokensUnregister)
{
    NotificationCenter center;
    QStringList seen;
    auto relay = center.addObserver(nullptr, kName, &objectA, [&](const Notification &) {
        seen << "relay";
        center.post(kName, &objectB);
    });
    auto tokenB = std::make_unique<ObserverToken>(
        center.addObserver(nullptr, kName, &objectB, [&](const Notification &) { seen << "b"; }));
    center.post(kName, &objectA);
    EXPECT_EQ(seen, QStringList({"relay", "b"}));

    tokenB.reset();
    seen.clear();
    // The relay still posts for objectB, but nobody is registered for it any more.
    center.post(kName, &objectA);
    EXPECT_EQ(seen, QStringList({"relay"}));
}

TEST(NotificationCenter, RemoveObserverByObserverNameAndObject)
{
    NotificationCenter center;
    int me = 0, count = 0;
    auto t1 = center.addObserver(&me, kName, &objectA, [&](const Notification &) { ++count; });
    auto t2 = center.addObserver(&me, kName, &objectB, [&](const Notification &) { ++count; });
    // The object narrows the removal while the null name matches any name, so only the first
    // registration goes; of the two posts that follow, just the one for objectB counts.
    center.removeObserver(&me, QString(), &objectA);
    center.post(kName, &objectA);
    center.post(kName, &objectB);
    EXPECT_EQ(count, 1);
    center.removeObserver(&me);
    center.post(kName, &objectB);
    EXPECT_EQ(count, 1);
    t1.reset(); // already removed: harmless
}

} // namespace
