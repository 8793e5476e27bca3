/*
 * Checks the reader of a line-based markup in which "!name" opens a context, ":key value" stores a
 * value and ";" closes the context. Bytes enter through readData(), are cut at line feeds and come
 * out as delegate calls, which RecordingDelegate keeps as texts to compare. During those calls the
 * delegate also checks the state of the reader itself.
 */
#include "databases/QMSpartanMarkupReader.h"

#include "support/QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Writes every event as one text: "enter name", "value key=value", "leave name".
class RecordingDelegate : public QMSpartanMarkupReaderDelegate
{
public:
    // The context has to be on the stack, with an empty dictionary of its own, before the delegate
    // hears of it.
    void markupReaderEnteringContext(QMSpartanMarkupReader *reader, const QString &name) override
    {
        EXPECT_EQ(reader->currentContext(), name);
        EXPECT_TRUE(reader->currentContextProperties().isEmpty());
        events << "enter " + name;
    }
    // The value is stored before the call, so a delegate may look it up in the reader instead of
    // using the argument.
    void markupReaderGotValueForKey(QMSpartanMarkupReader *reader, const QString &value,
                                    const QString &key) override
    {
        EXPECT_EQ(reader->currentContextProperties().value(key), value);
        events << "value " + key + "=" + value;
    }
    // The call comes before the context is taken off the stack. This is the last moment to read
    // its properties, hence the copy.
    void markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name) override
    {
        EXPECT_EQ(reader->currentContext(), name);
        leftWith = reader->currentContextProperties();
        events << "leave " + name;
    }

    QStringList events;
    // Holds the properties of the context left last. read() does not clear it, so it can date from
    // an earlier output.
    QMSpartanMarkupProperties leftWith;
};

class QMSpartanMarkupReaderTest : public ::testing::Test
{
protected:
    QStringList read(const QByteArray &output)
    {
        // The reset drops a half-read line and contexts left open by the previous output, but
        // keeps the delegate and the character encoding.
        reader.reset();
        delegate.events.clear();
        reader.readData(output);
        return delegate.events;
    }
    void SetUp() override { reader.setDelegate(&delegate); }

    QMSpartanMarkupReader reader;
    RecordingDelegate delegate;
};

// Each of the ten lines yields one event. The splitting test depends on this, since it expects a
// new event for any piece that holds a line feed.
const QByteArray HitOutput = "!hitcount\n:total 2\n:included 2\n;\n"
                             "!hit\n:identifier CRU4_ARATH\n:description Cruciferin 4\n"
                             ":score 0.93\n:database database\n;\n";

} // namespace

TEST_F(QMSpartanMarkupReaderTest, ContextValueAndEndGiveTheirEventsInOrder)
{
    EXPECT_EQ(read("!hit\n:identifier AB000263\n;\n"),
              QStringList({"enter hit", "value identifier=AB000263", "leave hit"}));
    EXPECT_EQ(delegate.leftWith.value("identifier"), "AB000263");
    EXPECT_TRUE(reader.contextStack().isEmpty());
    EXPECT_TRUE(reader.currentContextProperties().isEmpty());
}

TEST_F(QMSpartanMarkupReaderTest, PiecesSplittingLinesGiveTheSameEventsAsTheLinesComplete)
{
    const QStringList whole = read(HitOutput);
    for (const int size : {1, 2, 3, 7, 13}) {
        reader.reset();
        delegate.events.clear();
        for (qsizetype at = 0; at < HitOutput.size(); at += size) {
            const QByteArray piece = HitOutput.mid(at, size);
            const qsizetype before = delegate.events.size();
            reader.readData(piece);
            // An event comes exactly when a line feed arrives.
            EXPECT_EQ(delegate.events.size() > before, piece.contains('\n'))
                << size << " at " << at;
        }
        EXPECT_EQ(delegate.events, whole) << size;
    }
}

TEST_F(QMSpartanMarkupReaderTest, LinesOfTheGrammar)
{
    // A name or key takes letters and digits and ends at the first other character: "!hit-count"
    // enters "hit", and ":my_key value" gives key "my" with value "_key value". Blanks before the
    // value are skipped, while those inside and after it stay, as does a carriage return. A key
    // without a value gives no event, nor does ";" with no context open. Bytes are read as Latin-1
    // unless another encoding is set, so \xe9 counts as a letter.
    struct Case
    {
        QByteArray line;
        QStringList events;
    } cases[] = {
        {"  !  hit  and more words", {"enter hit"}},
        {"!hit-count", {"enter hit"}},
        {"!!hit", {}},
        {":;key value", {}},
        {"#!hit", {}},
        {"plain text", {}},
        {"", {}},
        {"!", {}},
        {"! -x", {}},
        {":key", {}},
        {":key   \t ", {}},
        {":key  two  blanks ", {"value key=two  blanks "}},
        {":key value\r", {"value key=value\r"}},
        {":my_key value", {"value my=_key value"}},
        {":  x1 y", {"value x1=y"}},
        {";", {}},
        {":cl\xe9 \xfc", {"value cl\u00e9=\u00fc"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.line + "\n"), c.events) << c.line.toStdString();
}

TEST_F(QMSpartanMarkupReaderTest, ValuesOutsideContextsStayInTheBaseDictionary)
{
    // The inner "name" goes into the dictionary of its own context and does not overwrite the
    // outer one. The second ";" has nothing to close and leaves the base dictionary in place, so
    // "release" still joins "name" there.
    read(":name EMBL\n!inner\n:name inner value\n;\n;\n:release 136\n");
    EXPECT_EQ(reader.currentContextProperties(),
              QMSpartanMarkupProperties({{"name", "EMBL"}, {"release", "136"}}));
    EXPECT_EQ(delegate.leftWith, QMSpartanMarkupProperties({{"name", "inner value"}}));

    read("!open\n:a b\n");
    EXPECT_EQ(reader.currentContext(), "open");
    // The base dictionary is always at the bottom of the stack, so one open context makes two
    // entries, and a reset goes back to one, not to none.
    EXPECT_EQ(reader.contextPropertiesStack().size(), 2);
    reader.reset();
    EXPECT_TRUE(reader.currentContext().isNull());
    EXPECT_EQ(reader.contextPropertiesStack().size(), 1);
}

TEST_F(QMSpartanMarkupReaderTest, LastLineWithoutLineFeedIsLost)
{
    EXPECT_EQ(read(":a 1\n:b 2"), QStringList({"value a=1"}));
    // The result is the number of bytes used up, through the last line feed: ":a 1" and its line
    // feed make 5, and the four bytes of ":b 2" are not counted.
    EXPECT_EQ(reader.parseData(":a 1\n:b 2"), 5);
}

TEST_F(QMSpartanMarkupReaderTest, InvalidUTF8LineIsSkippedAndItsNeighboursRead)
{
    // The bytes \xff and \xfe never occur in UTF-8, so that line cannot be decoded. In Latin-1
    // every byte is a character, and the same \xff is read as a value.
    reader.setCharacterEncoding(QStringConverter::Utf8);
    EXPECT_EQ(read(":a \xc3\xa9\n:b \xff\xfe\n:c 3\n"), QStringList({"value a=é", "value c=3"}));
    reader.setCharacterEncoding(QStringConverter::Latin1);
    EXPECT_EQ(read(":b \xff\n"), QStringList({"value b=\u00ff"}));
}

TEST_F(QMSpartanMarkupReaderTest, FileHandleSourceFeedsTheReader)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    reader.setDataSource(&buffer);
    buffer.write("!hit\n");
    // Writing leaves the buffer's position at its end, so without the seek the reader would find
    // nothing to read.
    buffer.seek(0);
    reader.readInBackground();
    EXPECT_EQ(delegate.events, QStringList({"enter hit"}));
}
