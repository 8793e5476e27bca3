/*
 * Checks UserDefaults as a store of two layers, where a value set by the user hides the registered
 * one of the same key and removing it brings the registered one back. User values belong to a
 * settings file, while registered ones stay with the object. The tests go through typed reading,
 * change signals, switching files and reads from several threads. The fixture names a settings
 * file in a temporary folder, so the tests share no stored values.
 */
#include "platform/UserDefaults.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.conf")); }

    // GoogleTest makes a new fixture for each test and destroys it after the test body, so the
    // folder outlives the UserDefaults objects that use it.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UserDefaultsTest, UserValuesOverrideRegisteredOnes)
{
    UserDefaults defaults(settingsFile());
    defaults.registerDefaults({{QStringLiteral("A.text"), QStringLiteral("registered")},
                               {QStringLiteral("A.number"), 3}});
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("A.text")), QStringLiteral("registered"));
    defaults.setObject(QStringLiteral("mine"), QStringLiteral("A.text"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("A.text")), QStringLiteral("mine"));
    defaults.removeObjectForKey(QStringLiteral("A.text"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("A.text")), QStringLiteral("registered"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("A.number")), 3);
    // A missing key gives a null string, which callers can tell from an empty one that was stored.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("A.missing")).isNull());
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("A.missing")).isValid());
}

TEST_F(UserDefaultsTest, TypedValuesSurviveTheSettingsFile)
{
    {
        // This object is gone at the end of the block, so the values checked below have to come
        // through the file.
        UserDefaults defaults(settingsFile());
        defaults.setBool(true, QStringLiteral("T.flag"));
        defaults.setInteger(-42, QStringLiteral("T.integer"));
        defaults.setDouble(2.5, QStringLiteral("T.real"));
        defaults.setObject(QStringList{QStringLiteral("a"), QStringLiteral("b")},
                           QStringLiteral("T.list"));
        defaults.setObject(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("T.map"));
        // The explicit length keeps the array at these two bytes; they are no printable text and
        // must still come back unchanged.
        defaults.setObject(QByteArray("\x01\x02", 2), QStringLiteral("T.data"));
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults reread(settingsFile());
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("T.flag")));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("T.integer")), -42);
    EXPECT_DOUBLE_EQ(reread.doubleForKey(QStringLiteral("T.real")), 2.5);
    EXPECT_EQ(reread.stringArrayForKey(QStringLiteral("T.list")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reread.dictionaryForKey(QStringLiteral("T.map")).value(QStringLiteral("k")).toInt(),
              1);
    EXPECT_EQ(reread.dataForKey(QStringLiteral("T.data")), QByteArray("\x01\x02", 2));
    // A list is not turned into a string: reading it as the wrong type gives null, as if the key
    // were missing.
    EXPECT_TRUE(reread.stringForKey(QStringLiteral("T.list")).isNull());
    EXPECT_FALSE(reread.boolForKey(QStringLiteral("T.missing")));
}

TEST_F(UserDefaultsTest, AnnouncesChangesOfTheAnsweredValue)
{
    UserDefaults defaults(settingsFile());
    QStringList changed;
    QObject::connect(&defaults, &UserDefaults::valueChanged,
                     [&](const QString &key) { changed.append(key); });
    defaults.registerDefaults({{QStringLiteral("C.a"), 1}});
    defaults.setObject(2, QStringLiteral("C.a"));
    // Hidden by the user's value: nothing to announce.
    defaults.registerDefaults({{QStringLiteral("C.a"), 5}});
    defaults.removeObjectForKey(QStringLiteral("C.a"));
    // The answer goes from nothing to 1, then to 2, and with the removal to 5, which makes three
    // signals. The registration of 5 changed no answer at the time.
    EXPECT_EQ(changed, QStringList(3, QStringLiteral("C.a")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("C.a")), 5);
}

TEST_F(UserDefaultsTest, MovingToAnotherFileKeepsTheRegistrationDomain)
{
    UserDefaults defaults(settingsFile());
    defaults.registerDefaults({{QStringLiteral("M.key"), QStringLiteral("registered")}});
    defaults.setObject(QStringLiteral("first file"), QStringLiteral("M.key"));
    // The new file has no value for the key, so the registered one shows through. Going back finds
    // the first file's value, which the switch must not have lost.
    defaults.setSettingsFile(m_dir.filePath(QStringLiteral("other.conf")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("M.key")), QStringLiteral("registered"));
    defaults.setSettingsFile(settingsFile());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("M.key")), QStringLiteral("first file"));
}

TEST_F(UserDefaultsTest, ReadsFromOtherThreadsWhileTheMainThreadWrites)
{
    UserDefaults defaults(settingsFile());
    defaults.registerDefaults({{QStringLiteral("R.path"), QStringLiteral("/registered")}});
    // The readers touch both counters while the main thread runs, so they are atomic.
    std::atomic<bool> done = false;
    std::atomic<int> badReads = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                const QString value = defaults.stringForKey(QStringLiteral("R.path"));
                // Both values the key can have begin with a slash. A null string, or one caught
                // half changed, would be counted.
                if (!value.startsWith(QLatin1Char('/')))
                    ++badReads;
            }
        });
    }
    // Odd passes set a user value such as /user/1 and even ones remove it, so the readers keep
    // meeting the moment when the answer falls back to the registered value.
    for (int i = 0; i < 2000; ++i) {
        if (i % 2)
            defaults.setObject(QStringLiteral("/user/%1").arg(i), QStringLiteral("R.path"));
        else
            defaults.removeObjectForKey(QStringLiteral("R.path"));
    }
    // Must come before the joins, since the readers loop until they see it.
    done = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(badReads, 0);
}
