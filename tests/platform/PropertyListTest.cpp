/*
 * Checks reading and writing of property lists as QVariant trees. Values are written as XML and
 * read back, while the reader is also given hand-written XML, a binary fixture file and binary
 * lists assembled byte by byte. One entry point, fromData, takes both formats. A refused input
 * gives an empty optional, and where an error string is passed along the tests mostly require it
 * to be filled. The binary helpers build the object data, the offset table and the 32-byte trailer
 * in the order the format wants them.
 */
#include "platform/PropertyList.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QPointF>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::PropertyList;

namespace {

// Looks in the fixtures directory beside this source file, through the path the compiler saw, so
// the sources must still be there when the test runs. An unreadable file gives an empty array,
// which callers rule out first.
QByteArray fixture(const char *name)
{
    QFile file(QFileInfo(QStringLiteral(__FILE__))
                   .dir()
                   .filePath(QStringLiteral("fixtures/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wraps the body in the usual header and plist element, so that a refusal is due to the body and
// not to the frame around it.
QByteArray plist(const char *body)
{
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">") +
           body + "</plist>\n";
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A binary property list of the given objects (each already encoded, referring to others
// by one-byte references), the last of them the top object.
QByteArray binaryPlist(const QList<QByteArray> &objects)
{
    QByteArray data = "bplist00";
    QByteArray offsets;
    for (const QByteArray &object : objects) {
        // Offsets count from the start of the file, header included, so the first object is at 8.
        // They are two bytes wide, high byte first, which limits the object data to 64 KB.
        offsets += char(data.size() >> 8);
        offsets += char(data.size());
        data += object;
    }
    const qsizetype offsetTable = data.size();
    data += offsets;
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 1; // reference size
    // Writes eight bytes big-endian, starting with the lowest byte at the far end.
    const auto putLong = [&trailer](int at, quint64 value) {
        for (int i = 7; i >= 0; --i, value >>= 8)
            trailer[at + i] = char(value & 0xff);
    };
    putLong(8, quint64(objects.size()));
    // Object numbers start at 0, so the last object has the number size - 1.
    putLong(16, quint64(objects.size() - 1));
    putLong(24, quint64(offsetTable));
    return data + trailer;
}

// An array of one-byte references.
QByteArray binaryArray(const QList<int> &references)
{
    // The low half of the marker byte holds the count, so at most 14 references fit; 15 would
    // announce a separate count object.
    QByteArray array(1, char(0xA0 | references.size()));
    for (int reference : references)
        array += char(reference);
    return array;
}

} // namespace

TEST(PropertyList, XMLRoundTripKeepsEveryType)
{
    // The integer is -(2^53 + 1), which a double cannot hold, so a detour through floating point
    // would show. The byte array is given its length because it contains a zero byte that would
    // otherwise end it.
    const QVariantMap value{
        {QStringLiteral("text"), QStringLiteral("a < b & \"c\" — Grüße")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("integer"), qint64(-9007199254740993LL)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("date"), utc(2009, 3, 14, 15, 9, 26)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff bytes", 9)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{}}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("inner"), QVariantMap{}}}},
    };
    const std::optional<QByteArray> xml = PropertyList::toXMLData(value);
    ASSERT_TRUE(xml);
    QString error;
    const std::optional<QVariant> back = PropertyList::fromData(*xml, &error);
    ASSERT_TRUE(back) << error.toStdString();
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.keys(), value.keys());
    EXPECT_EQ(map.value(QStringLiteral("text")).toString(),
              value[QStringLiteral("text")].toString());
    // An empty string has to come back as a string, not as an invalid variant; the type checks
    // below likewise tell integers from reals.
    EXPECT_EQ(map.value(QStringLiteral("empty")).typeId(), QMetaType::QString);
    EXPECT_EQ(map.value(QStringLiteral("integer")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("integer")).toLongLong(), -9007199254740993LL);
    EXPECT_EQ(map.value(QStringLiteral("real")).typeId(), QMetaType::Double);
    EXPECT_EQ(map.value(QStringLiteral("real")).toDouble(), 0.1);
    EXPECT_EQ(map.value(QStringLiteral("yes")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("no")), QVariant(false));
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime(), utc(2009, 3, 14, 15, 9, 26));
    EXPECT_EQ(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01\xff bytes", 9));
    EXPECT_EQ(map.value(QStringLiteral("list")).toList().size(), 3);
    EXPECT_EQ(map.value(QStringLiteral("dict")).toMap().value(QStringLiteral("inner")).typeId(),
              QMetaType::QVariantMap);
}

TEST(PropertyList, WritesAFileAtomicallyAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.plist"));
    const QVariantList value{QStringLiteral("embl"), 3};
    ASSERT_TRUE(PropertyList::writeXMLFile(value, path));
    EXPECT_EQ(PropertyList::readFile(path), std::optional<QVariant>(value));

    // A value that cannot be written leaves the file as it was.
    QString error;
    // The list holds an invalid variant, so writing fails, and the next read must still find the
    // earlier contents.
    EXPECT_FALSE(PropertyList::writeXMLFile(QVariantList{QVariant()}, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(PropertyList::readFile(path), std::optional<QVariant>(value));
    EXPECT_FALSE(PropertyList::readFile(dir.filePath(QStringLiteral("missing.plist")), &error));
}

TEST(PropertyList, RefusesValuesAPropertyListCannotHold)
{
    // Each value fails for its own reason: no value at all, a type property lists lack, a control
    // character XML forbids, half a surrogate pair, a forbidden character inside a key, and an
    // invalid date.
    const QVariant cases[] = {
        QVariant(),
        QVariant(QPointF(1, 2)),
        QVariant(QStringLiteral("bell \a")),
        QVariant(QString(QChar(0xD800))),
        QVariant(QVariantMap{{QStringLiteral("key\x01"), 1}}),
        QVariant(QDateTime()),
    };
    for (const QVariant &value : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::toXMLData(value, &error)) << value.typeName();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, ReadsXMLAsOtherWritersLayItOut)
{
    const std::optional<QVariant> value = PropertyList::fromData(plist(R"(
        <!-- a comment -->
        <dict>
            <key>count</key>  <integer> 12 </integer>
            <key>big</key><integer>18446744073709551615</integer>
            <key>real</key><real>-1.5e3</real>
            <key>inf</key><real>+infinity</real>
            <key>nan</key><real>nan</real>
            <key>bytes</key><data>
                AAEC
                /w==
            </data>
            <key>date</key><date>2001-01-01T00:00:00Z</date>
            <key>empty</key><string/>
            <key>entity</key><string>&#x263A;&amp;</string>
            <key>true</key><true/>
        </dict>)"));
    ASSERT_TRUE(value);
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("count")).toLongLong(), 12);
    // This is 2^64 - 1, beyond the signed range, so it must be kept as an unsigned number.
    EXPECT_EQ(map.value(QStringLiteral("big")).toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(map.value(QStringLiteral("real")).toDouble(), -1500.0);
    EXPECT_TRUE(std::isinf(map.value(QStringLiteral("inf")).toDouble()));
    EXPECT_TRUE(std::isnan(map.value(QStringLiteral("nan")).toDouble()));
    // The line break and indentation inside the element are skipped: AAEC decodes to 00 01 02 and
    // /w== to ff.
    EXPECT_EQ(map.value(QStringLiteral("bytes")).toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime(), utc(2001, 1, 1, 0, 0, 0));
    EXPECT_EQ(map.value(QStringLiteral("empty")), QVariant(QString()));
    EXPECT_EQ(map.value(QStringLiteral("entity")).toString(), QString::fromUtf8("☺&"));
    EXPECT_EQ(map.value(QStringLiteral("true")), QVariant(true));

    // A bare value without the plist element is a property list too.
    EXPECT_EQ(PropertyList::fromData("<array><string>x</string></array>"),
              std::optional<QVariant>(QVariantList{QStringLiteral("x")}));
}

TEST(PropertyList, RefusesMalformedXML)
{
    // The cases cover broken structure (a key without a value, a value without a key, stray text,
    // a key outside a dictionary), contents that do not parse as their element's type, unknown or
    // nested elements, and an element left open.
    const char *cases[] = {
        "",
        "not xml at all",
        "<dict><key>a</key></dict>",
        "<dict><string>no key</string></dict>",
        "<dict><key>a</key>text<string>b</string></dict>",
        "<array><integer>12x</integer></array>",
        "<array><real>one</real></array>",
        "<array><data>!!!</data></array>",
        "<array><date>yesterday</date></array>",
        "<array><true>yes</true></array>",
        "<array><string>a<b/></string></array>",
        "<array><unknown/></array>",
        "<key>a</key>",
        "<array><string>unclosed</string>",
    };
    for (const char *body : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::fromData(plist(body), &error)) << body;
        EXPECT_FALSE(error.isEmpty()) << body;
    }
    // A property list has exactly one top value, so two are refused just as none is.
    EXPECT_FALSE(PropertyList::fromData(plist("<string>a</string><string>b</string>")));
    EXPECT_FALSE(PropertyList::fromData(plist("")));
    // Nesting beyond the limit is refused instead of exhausting the stack.
    const QByteArray deep =
        QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000);
    // A bare array without the plist element is accepted elsewhere, so here the depth of 100000 is
    // the reason for the refusal.
    EXPECT_FALSE(PropertyList::fromData(deep));
}

TEST(PropertyList, ReadsABinaryPropertyList)
{
    const QByteArray data = fixture("binary.plist");
    ASSERT_FALSE(data.isEmpty());
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(data, &error);
    ASSERT_TRUE(value) << error.toStdString();
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("ascii")), QVariant(QStringLiteral("Tarmelo")));
    EXPECT_EQ(map.value(QStringLiteral("unicode")).toString(),
              QString::fromUtf8("Grüße € 🧬"));
    EXPECT_EQ(map.value(QStringLiteral("long")).toString(), QStringLiteral("ACGT").repeated(10));
    EXPECT_EQ(map.value(QStringLiteral("empty")), QVariant(QString()));
    EXPECT_EQ(map.value(QStringLiteral("small")), QVariant(qint64(7)));
    EXPECT_EQ(map.value(QStringLiteral("negative")), QVariant(qint64(-42)));
    EXPECT_EQ(map.value(QStringLiteral("large")), QVariant(qint64((1LL << 40) + 3)));
    EXPECT_EQ(map.value(QStringLiteral("unsigned")).toULongLong(),
              std::numeric_limits<quint64>::max());
    EXPECT_EQ(map.value(QStringLiteral("real")), QVariant(2.5));
    EXPECT_EQ(map.value(QStringLiteral("yes")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("no")), QVariant(false));
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime(), utc(2009, 3, 14, 15, 9, 26));
    // The literal is split because A and C are hexadecimal digits and would otherwise be read as
    // part of the \xfe escape.
    EXPECT_EQ(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01\xfe"
                                                                          "ACGT",
                                                                          7));
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[1], QVariant(QStringLiteral("two")));
    EXPECT_EQ(list[2], QVariant(QVariantList{3.0}));
    EXPECT_EQ(list[3], QVariant(QVariantMap()));
    const QVariantList count = map.value(QStringLiteral("count")).toList();
    ASSERT_EQ(count.size(), 20);
    EXPECT_EQ(count.last(), QVariant(qint64(19)));
    EXPECT_EQ(map.value(QStringLiteral("nested")).toMap().value(QStringLiteral("count")),
              QVariant(qint64(300)));
}

TEST(PropertyList, RefusesDamagedBinaryPropertyLists)
{
    const QByteArray good = fixture("binary.plist");
    ASSERT_GT(good.size(), 40);
    // The last 32 bytes are the trailer. Counted from its start, byte 6 is the offset size, byte 7
    // the reference size, bytes 16 to 23 the top object's number and bytes 24 to 31 the position
    // of the offset table.
    const qsizetype trailer = good.size() - 32;
    const auto bigEndian = [&](qsizetype at, int width) {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | uchar(good[at + i]);
        return qsizetype(value);
    };
    const qsizetype offsetTable = bigEndian(trailer + 24, 8);
    const int offsetSize = good[trailer + 6];

    QList<QByteArray> damaged;
    // Cutting off one byte shifts where the trailer seems to begin, the second cut loses it
    // altogether, and the third input is a bare header.
    damaged << good.left(good.size() - 1) << good.left(20) << QByteArray("bplist00");
    QByteArray badTop = good;
    // This is the lowest byte of the top object's number, which becomes at least 255 and must lie
    // past the fixture's last object.
    badTop[trailer + 23] = char(0xff);
    damaged << badTop;
    QByteArray badOffset = good;
    // Overwrites the first table entry, the offset of object 0, with the largest value its width
    // allows, far behind the end of the data.
    for (int i = 0; i < offsetSize; ++i)
        badOffset[offsetTable + i] = char(0xff);
    damaged << badOffset;
    QByteArray badRefSize = good;
    // References of zero bytes could not name any object.
    badRefSize[trailer + 7] = 0;
    damaged << badRefSize;
    // The top object (the root dictionary) refers to itself through its first value.
    QByteArray cycle = good;
    // The first table entry belongs to object 0, so this is the root only as long as the fixture
    // stores its top object first.
    const qsizetype root = bigEndian(offsetTable, offsetSize);
    // 16 entries: the marker 0xDF, the count as a one-byte integer object, then one-byte
    // references to the 16 keys and the 16 values.
    ASSERT_EQ(uchar(good[root]), 0xDF);
    ASSERT_EQ(good[trailer + 7], 1);
    // Three bytes of marker and count and 16 key references come before the first value reference.
    // Setting that one to 0 makes it name object 0, the root itself.
    cycle[root + 3 + 16] = 0;
    damaged << cycle;
    QString cycleError;
    EXPECT_FALSE(PropertyList::fromData(cycle, &cycleError));
    // The wording is checked so that the refusal is known to come from the cycle and not from some
    // other damage.
    EXPECT_TRUE(cycleError.contains(QStringLiteral("itself"))) << cycleError.toStdString();

    for (const QByteArray &data : damaged) {
        QString error;
        EXPECT_FALSE(PropertyList::fromData(data, &error)) << data.size();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, SharedBinaryObjectsAreReadOnceAndBombsRefused)
{
    // Forty arrays, each holding the one before it twice: 2^40 objects when expanded.
    QList<QByteArray> bomb{QByteArray("\x10\x01", 2)};
    // Level 1 holds the integer twice, level 2 holds level 1 twice, and so on. The file stays at
    // 244 bytes: 8 of header, 2 for the integer, 120 for the arrays, 82 of offsets and 32 of
    // trailer.
    for (int level = 1; level <= 40; ++level)
        bomb << binaryArray({level - 1, level - 1});
    const QByteArray data = binaryPlist(bomb);
    ASSERT_LT(data.size(), 300);
    QString error;
    EXPECT_FALSE(PropertyList::fromData(data, &error));
    // The text tells the size limit apart from other refusals, such as one for nesting or for a
    // cycle.
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();

    // Legitimate sharing: a string used as a key and as values, one array in several
    // places, nested a few levels deep.
    const QList<QByteArray> shared{
        "\x51k",                               // 0: "k"
        binaryArray({0, 0, 0}),                // 1: ["k", "k", "k"]
        binaryArray({1, 1}),                   // 2: [1, 1]
        binaryArray({2, 2}),                   // 3: [2, 2]
        "\x51l",                               // 4: "l"
        QByteArray("\xD2\x00\x04\x03\x01", 5), // 5: {"k": 3, "l": 1}
    };
    // The dictionary comes last and is therefore the top object. After its marker come the key
    // references 0 and 4, then the value references 3 and 1, so "k" maps to object 3 and "l" to
    // object 1.
    const std::optional<QVariant> value = PropertyList::fromData(binaryPlist(shared), &error);
    ASSERT_TRUE(value) << error.toStdString();
    const QVariantList three{QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("k")};
    // This equals object 2, so the list of two pairs expected under "k" is object 3 written out in
    // full. Sharing must not show in the result.
    const QVariantList pair{three, three};
    EXPECT_EQ(*value, QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{pair, pair}},
                                           {QStringLiteral("l"), three}}));
}
