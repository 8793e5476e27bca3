/*
 * Checks a formatter that turns a list of URLs into the text of a field and reads typed text back
 * into such a list. One table goes from value to display text, editing text and placeholder, a
 * second from text to value or refusal. The last test joins the two directions: the editing text
 * must read back as the same URL. File and Web are shared by all three tests.
 */
#include "app/QMURLArrayFormatter.h"

#include "support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QVariant urls(const QList<QUrl> &list)
{
    return QVariant::fromValue(list);
}

// The blank in the folder name shows that paths appear as typed and not percent-encoded.
const QUrl File = QUrl::fromLocalFile(QStringLiteral("/data/run 1/sample.fasta"));
const QUrl Web = QUrl(QStringLiteral("https://example.org/entries/P12345.txt"));

// One value with the three texts expected for it. No placeholder is expected where exactly one
// address is shown.
struct Shown
{
    const char *name;
    QVariant value;
    QString string;
    QString editingString;
    std::optional<QString> placeholder;
};

} // namespace

TEST(QMURLArrayFormatter, ShowsOneAddressByNameAndOthersByPlaceholder)
{
    const QMURLArrayFormatter formatter;
    // A single address is shown by its last path part, and the root folder, which has none, by its
    // whole path. Two addresses, or a value that is no list, give a placeholder instead.
    const Shown cases[] = {
        {"file", urls({File}), QStringLiteral("sample.fasta"),
         QStringLiteral("/data/run 1/sample.fasta"), std::nullopt},
        {"web address", urls({Web}), QStringLiteral("P12345.txt"), Web.toString(), std::nullopt},
        {"root folder", urls({QUrl::fromLocalFile(QStringLiteral("/"))}), QStringLiteral("/"),
         QStringLiteral("/"), std::nullopt},
        {"none", urls({}), QString(), QString(), QMURLArrayFormatter::NoFileSelected},
        {"two", urls({File, Web}), QString(), QString(), QMURLArrayFormatter::MultipleFiles},
        {"not a list", QStringLiteral("/data/x"), QString(), QString(),
         QMURLArrayFormatter::NoFileSelected},
        {"no value", QVariant(), QString(), QString(), QMURLArrayFormatter::NoFileSelected},
        {"list of addresses as variants", QVariantList{QVariant(File)},
         QStringLiteral("sample.fasta"), QStringLiteral("/data/run 1/sample.fasta"), std::nullopt},
    };
    for (const Shown &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatter.stringForObjectValue(c.value), c.string);
        EXPECT_EQ(formatter.editingStringForObjectValue(c.value), c.editingString);
        EXPECT_EQ(formatter.placeholderForObjectValue(c.value), c.placeholder);
    }
}

TEST(QMURLArrayFormatter, ReadsPathsAndAddressesAndRefusesOtherText)
{
    const QMURLArrayFormatter formatter;
    // An expected value of nullopt means the text must be refused. A bare file name is refused
    // because it is neither a full path nor an address with a scheme.
    const struct
    {
        const char *text;
        std::optional<QList<QUrl>> expected;
    } cases[] = {
        {"", QList<QUrl>{}},
        {"/data/run 1/sample.fasta", QList<QUrl>{File}},
        {"~", QList<QUrl>{QUrl::fromLocalFile(QDir::homePath())}},
        {"~/seq/a.embl", QList<QUrl>{QUrl::fromLocalFile(QDir::homePath() + "/seq/a.embl")}},
        {"~root/x.fasta", QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/root/x.fasta"))}},
        {"https://example.org/entries/P12345.txt", QList<QUrl>{Web}},
        {"file:///tmp/a.scf", QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.scf"))}},
        {"sample.fasta", std::nullopt},
        {"http://exa mple.org/", std::nullopt},
        {"::", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A marker value, which shows that a refused text leaves the caller's variable alone.
        QVariant value = QStringLiteral("unchanged");
        QString error;
        const bool read = formatter.getObjectValue(&value, QString::fromUtf8(c.text), &error);
        ASSERT_EQ(read, c.expected.has_value()) << error.toStdString();
        if (read) {
            EXPECT_EQ(QMURLArrayFormatter::urlList(value), c.expected);
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_EQ(value, QVariant(QStringLiteral("unchanged")));
            // The message has to quote the text that was refused.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.text))) << error.toStdString();
        }
    }
}

TEST(QMURLArrayFormatter, WhatItShowsForEditingReadsBackAsTheSameValue)
{
    const QMURLArrayFormatter formatter;
    for (const QUrl &url : {File, Web}) {
        QVariant value;
        ASSERT_TRUE(
            formatter.getObjectValue(&value, formatter.editingStringForObjectValue(urls({url}))));
        EXPECT_EQ(QMURLArrayFormatter::urlList(value), QList<QUrl>{url});
    }
}
