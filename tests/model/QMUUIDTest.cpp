/*
 * Pins down how a 16-byte identifier is written as text, parsed, archived, compared and hashed.
 * Most expectations use a fixed value, while default-constructed identifiers serve for the round
 * trip and for uniqueness.
 */
#include "model/QMUUID.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each byte equals its index, so a byte out of order is visible in the text forms and in the hash.
const QMUUID::Bytes countingBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(QMUUID, TextForms)
{
    const QMUUID uuid(countingBytes);
    EXPECT_EQ(uuid.stringRepresentation(), u"00010203-0405-0607-0809-0A0B0C0D0E0F"_s);
    EXPECT_EQ(uuid.description(), uuid.stringRepresentation());
    EXPECT_EQ(uuid.simpleStringRepresentation(), u"000102030405060708090a0b0c0d0e0f"_s);
}

TEST(QMUUID, ParsesItsTextFormsAndRejectsOthers)
{
    const QMUUID uuid;
    const auto parsed = QMUUID::UUIDWithStringRepresentation(uuid.stringRepresentation());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, uuid);
    EXPECT_EQ(parsed->hash(), uuid.hash());

    const QMUUID counting(countingBytes);
    for (const QString &text :
         {u"00010203-0405-0607-0809-0a0b0c0d0e0f"_s, u"{00010203-0405-0607-0809-0A0B0C0D0E0F}"_s})
        EXPECT_EQ(QMUUID::UUIDWithStringRepresentation(text), counting) << text.toStdString();
    // Zero is an accepted identifier, so a failed parse has to be told apart by the empty result
    // and not by a zero value.
    EXPECT_TRUE(QMUUID::UUIDWithStringRepresentation(u"00000000-0000-0000-0000-000000000000"_s));
    // The third text is one digit short and the fourth ends in G, which is not a hexadecimal
    // digit.
    for (const QString &text : {u""_s, u"nonsense"_s, u"00010203-0405-0607-0809-0A0B0C0D0E0"_s,
                                u"00010203-0405-0607-0809-0A0B0C0D0E0G"_s})
        EXPECT_FALSE(QMUUID::UUIDWithStringRepresentation(text)) << text.toStdString();
}

TEST(QMUUID, BytesDataAndArchivedForm)
{
    const QMUUID uuid = QMUUID::UUIDWithBytes(countingBytes);
    EXPECT_EQ(uuid.bytes(), countingBytes);
    ASSERT_EQ(uuid.data().size(), 16);
    EXPECT_EQ(QMUUID::withData(uuid.data()), uuid);
    EXPECT_FALSE(QMUUID::withData(uuid.data().left(15)));
    EXPECT_FALSE(QMUUID::withData(uuid.data() + 'x'));

    QByteArray archive;
    {
        QDataStream out(&archive, QIODevice::WriteOnly);
        uuid.encodeWithCoder(out);
        // A complete byte array of 15 bytes follows the valid identifier. Reading it back must
        // fail on its length and set ReadCorruptData, not run past the end of the stream.
        out << uuid.data().left(15);
    }
    QDataStream in(archive);
    EXPECT_EQ(QMUUID::withCoder(in), uuid);
    EXPECT_FALSE(QMUUID::withCoder(in));
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
}

TEST(QMUUID, EqualityAndHash)
{
    const QMUUID uuid(countingBytes);
    EXPECT_EQ(uuid, QMUUID(countingBytes));
    EXPECT_FALSE(uuid.isEqualToUUID(QMUUID()));
    EXPECT_NE(QMUUID(), QMUUID());
    // h0 = 0^5^11^14, h1 = 3^7^10^12, h2 = 2^4^8^15, h3 = 1^6^9^13
    EXPECT_EQ(uuid.hash(), 0x03010200u);
}

} // namespace
