/*
 * Feeds raw tool output to the sequence, text and image interpreters and checks the QVariant that
 * objectFromData returns. Success gives a value of the interpreter's own type; output it cannot
 * read gives an invalid QVariant. Empty output counts as unreadable for sequences and images, but
 * as a valid empty string for text.
 */
#include "analysis/QMImageOutputInterpreter.h"
#include "analysis/QMSequenceOutputInterpreter.h"
#include "analysis/QMTextOutputInterpreter.h"

#include "support/QtPrinters.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

TEST(QMSequenceOutputInterpreterTest, ReadsSequencesInItsFormat)
{
    const auto fasta = QMSequenceOutputInterpreter::interpreterWithFormatIdentifier("fasta");
    EXPECT_EQ(fasta->formatIdentifier(), QStringLiteral("fasta"));
    const QVariant result = fasta->objectFromData(">a\nAC-GT\n>b\nACCGT\n");
    ASSERT_TRUE(result.canConvert<QMSequenceArrayPtr>());
    const QMSequenceArrayPtr array = result.value<QMSequenceArrayPtr>();
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(array->objectAtIndex(0)->name(), QStringLiteral("a"));
    // The range is a location and a length, and the gap counts as a position, so five characters
    // come back from four bases.
    EXPECT_EQ(array->objectAtIndex(0)->dataWithCharactersInRange({0, 5}), QByteArray("AC-GT"));
    EXPECT_EQ(QMSequenceOutputInterpreter::objectClass(),
              QMetaType::fromType<QMSequenceArrayPtr>());
}

TEST(QMSequenceOutputInterpreterTest, SharedInterpreterReadsEmblAndSwissProt)
{
    const auto shared = QMSequenceOutputInterpreter::interpreter();
    // Repeated calls return the same shared object.
    EXPECT_EQ(shared, QMSequenceOutputInterpreter::interpreter());
    EXPECT_EQ(shared->formatIdentifier(), QStringLiteral("embl"));
    const QVariant embl = shared->objectFromData(
        "ID   s1; SV 1; linear; DNA; STD; UNC; 6 BP.\nXX\nSQ   Sequence 6 BP;\n"
        "     GAATTC                                                             6\n//\n");
    ASSERT_TRUE(embl.isValid());
    EXPECT_EQ(embl.value<QMSequenceArrayPtr>()->objectAtIndex(0)->length(), 6u);
    // The interpreter is labelled "embl", yet it must also read this protein entry, whose ID line
    // has a different layout.
    const QVariant swissprot = shared->objectFromData(
        "ID   p1                   Reviewed;          5 AA.\nSQ   SEQUENCE   5 AA;\n"
        "     MKTAY\n//\n");
    ASSERT_TRUE(swissprot.isValid());
    EXPECT_EQ(swissprot.value<QMSequenceArrayPtr>()->objectAtIndex(0)->name(),
              QStringLiteral("p1"));
}

TEST(QMSequenceOutputInterpreterTest, NothingForUnreadableOrEmptyOutput)
{
    const auto fasta = QMSequenceOutputInterpreter::interpreterWithFormatIdentifier("fasta");
    EXPECT_FALSE(fasta->objectFromData("").isValid());
    // An unknown format identifier can still be constructed; it shows up as an invalid result even
    // for readable FASTA.
    EXPECT_FALSE(QMSequenceOutputInterpreter("nosuchformat").objectFromData(">a\nA\n").isValid());
}

TEST(QMTextOutputInterpreterTest, DecodesValidTextOnly)
{
    const auto text = QMTextOutputInterpreter::interpreter();
    EXPECT_EQ(text->encoding(), QStringConverter::Utf8);
    // The literal is split before the C because a hex escape takes in as many hex digits as
    // follow, and C is one of them.
    EXPECT_EQ(text->objectFromData("Tm 56.0 \xc2\xb0"
                                   "C\n"),
              QVariant(QString::fromUtf8("Tm 56.0 °C\n")));
    EXPECT_EQ(text->objectFromData(""), QVariant(QString()));
    // The byte 0xff cannot occur in UTF-8, so the whole text is refused instead of being decoded
    // with replacement characters.
    EXPECT_FALSE(text->objectFromData("\xff\xfe bad").isValid());
    EXPECT_EQ(QMTextOutputInterpreter(QStringConverter::Latin1).objectFromData("\xe9"),
              QVariant(QStringLiteral("é")));
}

TEST(QMImageOutputInterpreterTest, ReadsImagesAndRefusesText)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    // The image is encoded straight into the byte array, so the test needs no file.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    const auto interpreter = QMImageOutputInterpreter::interpreter();
    const QVariant result = interpreter->objectFromData(png);
    ASSERT_EQ(result.metaType(), QMImageOutputInterpreter::objectClass());
    EXPECT_EQ(result.value<QMPlotImage>().size(), QSizeF(8, 4));
    // A status line of the kind a plotting tool prints is not image data, so it must not become an
    // empty plot.
    EXPECT_FALSE(interpreter->objectFromData("Created polydot.1.png\n").isValid());
    EXPECT_FALSE(interpreter->objectFromData(QByteArray()).isValid());
}
