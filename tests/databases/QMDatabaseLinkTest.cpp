/*
 * Checks how a link joins its service, method and location into an action string, and what
 * survives a trip through its dictionary. Links are plain values built in place, so the tests need
 * neither a database nor a server.
 */
#include "databases/QMDatabaseLink.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(QMDatabaseLinkTest, DefaultMethodsOfTheOperationCodes)
{
    // Codes 1 to 4 have a method; the "any" operation and 5, the first code past the range, give a
    // null string.
    EXPECT_TRUE(QMDatabaseLink::defaultMethodForOperation(QMDatabaseOperationAny).isNull());
    EXPECT_EQ(QMDatabaseLink::defaultMethodForOperation(1), "info");
    EXPECT_EQ(QMDatabaseLink::defaultMethodForOperation(2), "fetch");
    EXPECT_EQ(QMDatabaseLink::defaultMethodForOperation(3), "query");
    EXPECT_EQ(QMDatabaseLink::defaultMethodForOperation(4), "blast");
    EXPECT_TRUE(QMDatabaseLink::defaultMethodForOperation(5).isNull());
}

TEST(QMDatabaseLinkTest, ActionStringsForEveryOperationAndLocationKind)
{
    const QUrl web(QStringLiteral("https://mrs.example.org/mrsws/search"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/a user/My DB.tdb/data"));
    struct Case
    {
        QString service;
        QString method;
        QUrl location;
        // A part that is missing takes its separator along: a null service drops the dot, as in
        // "fetch@https:...", and an empty URL drops the "@", as in "mrs.query". Spaces in a folder
        // are percent-encoded.
        QString expected;
    } cases[] = {
        {"mrs", "list", web, "mrs.list@https://mrs.example.org/mrsws/search"},
        {"mrs", "info", web, "mrs.info@https://mrs.example.org/mrsws/search"},
        {"mrs", "fetch", folder, "mrs.fetch@file:///home/a%20user/My%20DB.tdb/data"},
        {"mrs", "query", folder, "mrs.query@file:///home/a%20user/My%20DB.tdb/data"},
        {"ncb", "blast", folder, "ncb.blast@file:///home/a%20user/My%20DB.tdb/data"},
        {QString(), "fetch", web, "fetch@https://mrs.example.org/mrsws/search"},
        {"mrs", "query", QUrl(), "mrs.query"},
        {QString(), "blast", QUrl(), "blast"},
    };
    for (const Case &c : cases) {
        const QMDatabaseLink link(c.service, c.method, c.location, "database", "DB");
        EXPECT_EQ(link.actionString(), c.expected);
        // The round trip must also bring back the unencoded folder with its spaces, and an empty
        // URL where no location was given.
        EXPECT_EQ(QMDatabaseLink(link.dictionary()).location(), c.location);
    }
}

TEST(QMDatabaseLinkTest, MissingValuesLeaveTheirKeysOut)
{
    QMDatabaseLink link("mrs", "fetch", QUrl(), QString(), "Name");
    EXPECT_FALSE(link.dictionary().contains(QMDatabaseLinkIdentifierKey));
    EXPECT_FALSE(link.dictionary().contains(QMDatabaseLinkLocationKey));
    link.setIdentifier("embl");
    // The literal keys here pin the stored spelling, so a change of a key string fails the test.
    EXPECT_EQ(link.dictionary().value("Identifer"), "embl");
    link.setDisplayName(QString());
    EXPECT_FALSE(link.dictionary().contains("DisplayName"));

    QMDatabaseLink copy = link;
    // Changing the copy must leave the source at "embl".
    copy.setIdentifier("sprot");
    EXPECT_EQ(link.identifier(), "embl");
    EXPECT_EQ(QMDatabaseLink(copy.dictionary()), copy);
}
