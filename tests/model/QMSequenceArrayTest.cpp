/*
 * Exercises an array of sequence records: editing the list, observing its members, reading and
 * writing text formats, and answering questions about columns of residues. record() builds the
 * members, and ArrayChangeRecorder turns the notifications an array posts into short texts, so a
 * test can compare the whole order of events at once. The recorder is created once the array is in
 * its starting state, or is cleared, so that setup does not show up. Member changes travel from
 * the sequence to each array holding it, which posts them again with the member's index. The later
 * tests compare reading from a copy with reading that takes over the caller's buffer.
 */
#include "model/QMSequenceArray.h"
#include "support/QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using platform::NotificationCenter;

namespace {

QMSequencePtr record(const QByteArray &residues, const QString &name = QString())
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->insertData(residues, 0);
    // A null name leaves the record with the name it was created with, whereas an empty but
    // non-null one would be set.
    if (!name.isNull())
        sequence->setName(name);
    return sequence;
}

QMMoleculeType dna()
{
    return QMMoleculeType().dnaMoleculeType();
}

QMMoleculeType protein()
{
    return QMMoleculeType().proteinMoleculeType();
}

// Records the will and did notifications of one array, each as a short text.
class ArrayChangeRecorder
{
public:
    // The observer callbacks capture this, so a recorder has to stay at the address where it was
    // built. Passing the array as sender keeps out the notifications of other arrays.
    explicit ArrayChangeRecorder(const QMSequenceArray &array)
    {
        auto &center = NotificationCenter::defaultCenter();
        for (const QString &name : {QMSequenceArrayWillChange, QMSequenceArrayDidChange})
            m_tokens.push_back(
                center.addObserver(this, name, &array, [this](const platform::Notification &n) {
                    notifications.push_back(n);
                }));
    }

    // "will Insert 0", "did type", "will all", "will Mofidy 1" and the like.
    QStringList events() const
    {
        QStringList result;
        for (const auto &n : notifications) {
            QString text = n.name == QMSequenceArrayWillChange ? "will" : "did";
            // A change without user info concerns the whole array. This has to be tested first,
            // because the branches below read from that info.
            if (!n.userInfo())
                text += " all";
            else if (n.userInfo()->value(QMSequenceArrayMoleculeTypeChanged).toBool())
                text += " type";
            else
                text += ' ' +
                        n.userInfo()
                            ->value(QMSequenceArrayChangeType)
                            .toString()
                            .remove("QMSequenceArrayChangeType") +
                        ' ' + n.userInfo()->value(QMSequenceArrayChangeIndex).toString();
            result << text;
        }
        return result;
    }

    std::vector<platform::Notification> notifications;

private:
    // Kept as long as the recorder, one token for the will and one for the did notification.
    std::vector<platform::ObserverToken> m_tokens;
};

TEST(QMSequenceArray, AppendingPostsInsertAndMoleculeTypePairs)
{
    QMSequenceArray array;
    ArrayChangeRecorder recorder(array);
    const QMSequencePtr sequence = record("ACGTACGTACGT");
    array.addObject(sequence);
    // The will notifications of both pairs come before the did ones, so the pairs overlap instead
    // of following one another.
    EXPECT_EQ(recorder.events(),
              QStringList({"will Insert 0", "will type", "did Insert 0", "did type"}));
    // This refers into the recorder's vector, so it has to be read before the array posts anything
    // more and the vector may move.
    const auto &will = recorder.notifications[0];
    EXPECT_EQ(will.userInfo(), recorder.notifications[2].userInfo());
    EXPECT_EQ(will.userInfo()->value(QMSequenceArrayChangeIndex).value<quint32>(), 0u);
    EXPECT_EQ(array.objectAtIndex(0), sequence);
    // Adding null is ignored: the count stays at 1 and nothing is posted beyond the four
    // notifications above.
    array.addObject(nullptr);
    EXPECT_EQ(array.count(), 1u);
    EXPECT_EQ(recorder.notifications.size(), 4u);
}

TEST(QMSequenceArray, ListPrimitives)
{
    const QMSequencePtr a = record("AAAA"), b = record("CCCC"), c = record("GGGG");
    QMSequenceArray array({a, b});
    ArrayChangeRecorder recorder(array);
    // The list goes from a, b to a, c, b, then b, c, b, then b, b, and ends as b alone. The last
    // removal therefore reports index 1, and b stands in the list twice for a while.
    array.insertObject(c, 1);
    array.replaceObjectAtIndex(0, b);
    array.removeObjectAtIndex(1);
    array.removeLastObject();
    EXPECT_EQ(recorder.events(),
              QStringList({"will Insert 1", "will type", "did Insert 1", "did type",
                           "will Replace 0", "will type", "did Replace 0", "did type",
                           "will Remove 1", "will type", "did Remove 1", "did type",
                           "will Remove 1", "will type", "did Remove 1", "did type"}));
    EXPECT_EQ(array.sequences(), QList<QMSequencePtr>({b}));

    array.addObjectsFromArray({a, c});
    recorder.notifications.clear();
    array.removeAllObjects();
    EXPECT_TRUE(array.isEmpty());
    // From the end, one member at a time.
    EXPECT_EQ(recorder.events().filter("will R"),
              QStringList({"will Remove 2", "will Remove 1", "will Remove 0"}));
}

TEST(QMSequenceArray, RelaysMemberChanges)
{
    const QMSequencePtr first = record("ACGTACGTACGT"), second = record("ACGTACGTACGT");
    QMSequenceArray array({first, second});
    ArrayChangeRecorder recorder(array);

    second->setName("renamed");
    EXPECT_EQ(recorder.events(), QStringList({"will Mofidy 1", "did Mofidy 1"}));
    // The member's own entries are passed on within the array's user info, next to the change type
    // and the index.
    EXPECT_EQ(recorder.notifications[0].userInfo()->value(QMSequenceChangedPropertiesKey),
              QStringList{"name"});

    recorder.notifications.clear();
    // A member's type feeds into the type of the array, so this change brings the type pair along,
    // which renaming did not.
    second->setMoleculeType(protein());
    EXPECT_EQ(recorder.events(),
              QStringList({"will Mofidy 1", "will type", "did Mofidy 1", "did type"}));

    recorder.notifications.clear();
    first->insertData("A", 0);
    // New residues alone post no type pair here; the changed range reaches the array's observers
    // through the same info.
    EXPECT_EQ(recorder.events(), QStringList({"will Mofidy 0", "did Mofidy 0"}));
    EXPECT_TRUE(recorder.notifications[0].userInfo()->contains(QMSequenceChangedRange));

    // A complete change of a member carries no member entries but may change the type.
    recorder.notifications.clear();
    first->parseData("ACGT", "raw");
    EXPECT_EQ(recorder.events(),
              QStringList({"will Mofidy 0", "will type", "did Mofidy 0", "did type"}));
    // The two entries are the array's own, the change type and the index, as the member had none
    // to add.
    EXPECT_EQ(recorder.notifications[0].userInfo()->size(), 2);

    array.removeObjectAtIndex(0);
    recorder.notifications.clear();
    // The local pointer keeps the removed record alive, so it can still change; the array must
    // have stopped listening by then.
    first->setName("gone");
    EXPECT_TRUE(recorder.notifications.empty());
}

TEST(QMSequenceArray, MemberStandingTwiceIsObservedOnce)
{
    const QMSequencePtr twice = record("ACGTACGTACGT"), other = record("TTTT");
    QMSequenceArray array({other, twice, twice});
    ArrayChangeRecorder recorder(array);
    twice->setName("x");
    // One change gives one pair, under the first index at which the member stands, and not a
    // second pair for index 2.
    EXPECT_EQ(recorder.events(), QStringList({"will Mofidy 1", "did Mofidy 1"}));

    // One of the two places goes but the member stays at index 1, so observation must not end with
    // the first removal.
    array.removeObjectAtIndex(1);
    recorder.notifications.clear();
    twice->setName("y");
    EXPECT_EQ(recorder.events(), QStringList({"will Mofidy 1", "did Mofidy 1"}));

    // Replacing a member by itself both lets go of it and takes it in. Afterwards it must still be
    // observed, and once: one will and one did.
    array.replaceObjectAtIndex(1, twice);
    recorder.notifications.clear();
    twice->setName("z");
    EXPECT_EQ(recorder.notifications.size(), 2u);
}

TEST(QMSequenceArray, MemberOutlivingItsArrayTellsItNothing)
{
    const QMSequencePtr member = record("ACGTACGTACGT");
    // The member is held twice, so destruction has to end the observation whatever the number of
    // places. The new array below then reports a single pair.
    auto array = std::make_unique<QMSequenceArray>(QList<QMSequencePtr>{member, member});
    array.reset();
    member->setName("after"); // would reach the freed array
    QMSequenceArray other({member});
    ArrayChangeRecorder recorder(other);
    member->setName("again");
    EXPECT_EQ(recorder.events(), QStringList({"will Mofidy 0", "did Mofidy 0"}));
}

TEST(QMSequenceArray, CombinedMoleculeType)
{
    QMSequenceArray array;
    // With no members there is no type at all, which differs from an unknown type. Key access
    // mirrors this with an invalid QVariant.
    EXPECT_FALSE(array.moleculeType());
    EXPECT_FALSE(array.valueForKey("moleculeType").isValid());

    array.addObject(record("ACGTACGTACGT"));
    // Asserted before use, since the result is dereferenced in the next line.
    ASSERT_TRUE(array.moleculeType());
    EXPECT_TRUE(array.moleculeType()->isDNA());
    array.addObject(record("ACGUACGUACGU"));
    // DNA and RNA have just the nucleic acid in common, so the combined type is neither of them.
    // The protein added next removes that common ground too.
    EXPECT_TRUE(array.moleculeType()->isNucleicAcid());
    EXPECT_FALSE(array.moleculeType()->isDNA());
    array.addObject(record("MKVLAAGIVEMKV"));
    EXPECT_FALSE(array.moleculeType()->isNucleicAcid());
    EXPECT_EQ(array.valueForKey("moleculeType").value<QMMoleculeType>(), *array.moleculeType());

    array.removeAllObjects();
    EXPECT_FALSE(array.moleculeType());
}

TEST(QMSequenceArray, SettingTheMoleculeType)
{
    QMSequenceArray array({record("ACGTACGTACGT"), record("ACGTACGTACGT")});
    ArrayChangeRecorder recorder(array);
    // Both this list and the counter below are written by callbacks. They are declared before
    // their tokens, so they are destroyed after them.
    QStringList observed;
    const platform::ObserverToken token =
        array.observeKey(this, "moleculeType", [&](const QString &key, bool isPrior) {
            observed << key + (isPrior ? " before" : " after");
        });
    int memberChanges = 0;
    const platform::ObserverToken memberToken = NotificationCenter::defaultCenter().addObserver(
        this, QMSequenceWillChange, array.objectAtIndex(1).get(),
        [&](const platform::Notification &) { ++memberChanges; });

    array.setMoleculeType(protein());
    // Here the type pair encloses the member changes. A member changed on its own posts a type
    // pair for itself, but inside this call the array announces its type just once, however many
    // members follow.
    EXPECT_EQ(recorder.events(), QStringList({"will type", "will Mofidy 0", "did Mofidy 0",
                                              "will Mofidy 1", "did Mofidy 1", "did type"}));
    EXPECT_EQ(observed, QStringList({"moleculeType before", "moleculeType after"}));
    EXPECT_EQ(memberChanges, 1);
    EXPECT_TRUE(array.objectAtIndex(0)->moleculeType().isProtein());
    EXPECT_TRUE(array.moleculeType()->isProtein());

    array.setValueForKey(QVariant::fromValue(dna()), "moleculeType");
    EXPECT_TRUE(array.objectAtIndex(1)->moleculeType().isDNA());
    array.setValueForKey(QString("same"), "name");
    // Most keys are handed on to the members: setting writes the value to each, and reading gives
    // a list with one value per member. For moleculeType reading gives the single combined type
    // instead.
    EXPECT_EQ(array.valueForKey("name"), QVariantList({"same", "same"}));
}

TEST(QMSequenceArray, CopiesAndTakingOver)
{
    const QMSequencePtr member = record("ACGTACGTACGT");
    QMSequenceArray array({member});
    // copy() duplicates the members too: equal content but different objects, so changes to one
    // array's records do not reach the other. Passing false to withSequenceArray below shares the
    // members instead.
    const QMSequenceArrayPtr copy = array.copy();
    ASSERT_EQ(copy->count(), 1u);
    EXPECT_NE(copy->objectAtIndex(0), member);
    EXPECT_TRUE(copy->objectAtIndex(0)->isEqualToSequence(*member));

    ArrayChangeRecorder original(array), copied(*copy);
    copy->objectAtIndex(0)->setName("copy");
    EXPECT_TRUE(original.notifications.empty());
    EXPECT_EQ(copied.events(), QStringList({"will Mofidy 0", "did Mofidy 0"}));

    const QMSequenceArrayPtr shared = QMSequenceArray::withSequenceArray(array, false);
    EXPECT_EQ(shared->objectAtIndex(0), member);

    QMSequenceArray taker({record("TTTT")});
    ArrayChangeRecorder taking(taker);
    taker.takeIvarsFrom(*copy);
    // Taking over replaces everything in one step, so a single pair without user info is posted
    // and no insert or remove per member.
    EXPECT_EQ(taking.events(), QStringList({"will all", "did all"}));
    EXPECT_EQ(taker.sequences(), copy->sequences());
    taking.notifications.clear();
    // The record now belongs to both arrays, and the taker has to have begun observing it while
    // taking over.
    copy->objectAtIndex(0)->setName("both");
    EXPECT_EQ(taking.events(), QStringList({"will Mofidy 0", "did Mofidy 0"}));
}

// An entry ends at a line that starts with "//", so the "a//b" inside the second entry must not
// split it. That entry also uses CR LF line ends, and neither it nor the third has an SQ line. The
// number 12 after the residues of the first entry is not part of them, and the text after the last
// end belongs to no entry.
const QByteArray kThreeEntries = "ID   one\n"
                                 "SQ   Sequence 12 BP;\n"
                                 "     acgtacgtac gt                                     12\n"
                                 "//\n"
                                 "ID   two\r\n"
                                 "DE   path a//b inside\r\n"
                                 "     ttttt\r\n"
                                 "//\r\n"
                                 "ID   three\n"
                                 "     MKVLAAGIVE MKV\n"
                                 "//\n"
                                 "junk after the last entry\n";

TEST(QMSequenceArray, ReadsSeveralEmblEntries)
{
    QMSequenceArray array;
    ArrayChangeRecorder recorder(array);
    ASSERT_TRUE(array.parseData(kThreeEntries, "embl"));
    ASSERT_EQ(array.count(), 3u);
    EXPECT_EQ(array.objectAtIndex(0)->name(), "one");
    EXPECT_EQ(QByteArray(array.objectAtIndex(0)->bytes()), "acgtacgtacgt");
    EXPECT_EQ(array.objectAtIndex(1)->descriptiveInformation(), "path a//b inside");
    EXPECT_EQ(QByteArray(array.objectAtIndex(1)->bytes()), "ttttt");
    EXPECT_TRUE(array.objectAtIndex(2)->moleculeType().isProtein());
    EXPECT_EQ(recorder.events().first(), "will all");
    EXPECT_EQ(recorder.events().last(), "did all");
    // Three members with a will and a did each make six, all posted inside the enclosing complete
    // change.
    EXPECT_EQ(recorder.events().filter("Insert").size(), 6);

    // Reading again replaces the members; data without an entry end reads nothing.
    EXPECT_TRUE(
        array.parseData(kThreeEntries.first(kThreeEntries.indexOf("ID   two")), "swissprot"));
    EXPECT_EQ(array.count(), 1u);
    // Without an end line the entry does not count. The old members are gone by then, so a failed
    // read leaves the array empty, in contrast to an unknown format.
    EXPECT_FALSE(array.parseData("ID   x\n     acgt\n", "embl"));
    EXPECT_TRUE(array.isEmpty());
    EXPECT_FALSE(QMSequenceArray::arrayWithData("short", "embl"));
}

TEST(QMSequenceArray, ReadsFastaAndRaw)
{
    QMSequenceArray array;
    ASSERT_TRUE(array.parseData(">db:a first\nACGT\nAC>GT\n>b\r\nTTTT\r\n", "fasta"));
    ASSERT_EQ(array.count(), 2u);
    EXPECT_EQ(array.objectAtIndex(0)->database(), "db");
    // A ">" inside a line ends the residues of that record: "AC>GT" adds AC, and GT is neither
    // read nor taken as a new header.
    EXPECT_EQ(QByteArray(array.objectAtIndex(0)->bytes()), "ACGTAC");
    EXPECT_EQ(array.objectAtIndex(1)->name(), "b");
    EXPECT_EQ(QByteArray(array.objectAtIndex(1)->bytes()), "TTTT");

    EXPECT_FALSE(array.parseData("ACGT\n>a\nAC\n", "fasta"));
    EXPECT_TRUE(array.isEmpty());

    // The raw format knows no records, so the whole text, line feed and ">" included, becomes one
    // sequence.
    ASSERT_TRUE(array.parseData("acgt\n>x", "raw"));
    ASSERT_EQ(array.count(), 1u);
    EXPECT_EQ(QByteArray(array.objectAtIndex(0)->bytes()), "acgt\n>x");

    // An unknown format leaves the members alone, inside a complete change.
    ArrayChangeRecorder recorder(array);
    EXPECT_FALSE(array.parseData("ACGT", "genbank"));
    EXPECT_EQ(array.count(), 1u);
    EXPECT_EQ(recorder.events(), QStringList({"will all", "did all"}));
}

TEST(QMSequenceArray, WritesEveryMember)
{
    QMSequenceArray array({record("ACGT", "a"), record("TTTT", "b")});
    QByteArray fasta;
    QBuffer buffer(&fasta);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(array.writeTo(&buffer, "fasta"));
    EXPECT_EQ(fasta, ">a\nACGT\n>b\nTTTT\n");

    QByteArray embl;
    QBuffer emblBuffer(&embl);
    emblBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(array.writeTo(&emblBuffer, "embl"));
    const QMSequenceArrayPtr readBack = QMSequenceArray::arrayWithData(embl, "embl");
    ASSERT_TRUE(readBack);
    ASSERT_EQ(readBack->count(), 2u);
    EXPECT_EQ(readBack->objectAtIndex(1)->name(), "b");

    EXPECT_FALSE(array.writeTo(&buffer, "genbank"));
    // With no members there is nothing that could refuse the format, so an empty array succeeds
    // even where the call above fails.
    EXPECT_TRUE(QMSequenceArray().writeTo(&buffer, "genbank"));

    EXPECT_FALSE(array.wouldGetLossyOutputWithFormat("fasta"));
    // One member with a field that FASTA has no place for makes the whole output lossy; EMBL can
    // hold keywords.
    array.objectAtIndex(1)->setKeywords("k");
    EXPECT_TRUE(array.wouldGetLossyOutputWithFormat("fasta"));
    EXPECT_FALSE(array.wouldGetLossyOutputWithFormat("embl"));
    EXPECT_FALSE(QMSequenceArray().wouldGetLossyOutputWithFormat("fasta"));
}

TEST(QMSequenceArray, ColumnQueries)
{
    QMSequenceArray empty;
    EXPECT_EQ(empty.shortestLength(), 0u);
    EXPECT_EQ(empty.longestLength(), 0u);
    // With no members a column counts as neither equal nor gapped, although a check over an empty
    // set could as well come out true.
    EXPECT_FALSE(empty.allSequencesEqualAtPosition(0));
    EXPECT_EQ(empty.numSequencesEqualAtPosition(0), 0u);
    EXPECT_FALSE(empty.gapInSequencesAtPosition(0));
    EXPECT_TRUE(empty.consensusSequenceInRange({0, 10}).isEmpty());

    // Column 1 reads a, A, a: equal when case is ignored, but the count tells case apart and gives
    // 2. Column 3 holds three gaps, which are not equal residues, so the count is 0. In column 6
    // the second member has already ended, which counts as a gap, while the two G still give 2.
    QMSequenceArray array({record("AaC-T G"), record("AAC-A"), record("Aac-CTG")});
    EXPECT_EQ(array.shortestLength(), 5u);
    EXPECT_EQ(array.longestLength(), 7u);
    const bool allEqual[] = {true, true, true, false, false, false, false};
    const quint32 equalCounts[] = {3, 2, 2, 0, 1, 1, 2};
    const bool gaps[] = {false, false, false, true, false, true, true};
    for (quint32 column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(array.allSequencesEqualAtPosition(column), allEqual[column]);
        EXPECT_EQ(array.numSequencesEqualAtPosition(column), equalCounts[column]);
        EXPECT_EQ(array.gapInSequencesAtPosition(column), gaps[column]);
    }
    EXPECT_FALSE(array.allSequencesEqualAtPosition(7));
}

TEST(QMSequenceArray, EqualCountsOfARangeMatchACountPerColumn)
{
    // Members of unequal lengths over several blocks of columns, letter case told apart.
    quint64 state = 42;
    QList<QMSequencePtr> members;
    for (int m = 0; m < 7; ++m) {
        // The lengths run from 150 to 228, so members drop out one after another toward the right.
        // The loop fills each byte that is left uninitialized here.
        QByteArray residues(150 + 13 * m, Qt::Uninitialized);
        for (char &residue : residues) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The shift keeps the top five bits, 0 to 31, because the low bits of such a generator
            // repeat after short cycles. The product wraps around, which is well defined for
            // unsigned numbers.
            residue = "ACGTa- "[(state >> 59) % 7];
        }
        members.append(record(residues));
    }
    const QMSequenceArray array(members);
    const QList<quint32> counts = array.numSequencesEqualInRange({10, 1000});
    // The range is cut at the longest member: 228 - 10 = 218 counts, although 1000 columns were
    // asked for.
    ASSERT_EQ(counts.size(), qsizetype(array.longestLength() - 10));
    for (quint32 column = 10; column < array.longestLength(); ++column) {
        // A plain tally serves as the reference. Positions past a member's end are treated as
        // gaps, and gaps and blanks are not counted, so a column without residues gives 0.
        std::map<char, quint32> tally;
        quint32 most = 0;
        for (const QMSequencePtr &member : members) {
            const char c = column < member->length() ? member->characterAtIndex(column) : '-';
            if (c != '-' && c != ' ')
                most = std::max(most, ++tally[c]);
        }
        ASSERT_EQ(counts.at(column - 10), most) << column;
    }
    EXPECT_TRUE(array.numSequencesEqualInRange({array.longestLength(), 5}).isEmpty());
}

TEST(QMSequenceArray, Consensus)
{
    // Nucleic members: bases counted in any case, the majority measured against all members.
    QMSequenceArray nucleic({record("AAACGTACGTAC"), record("aCGCGTACGTAC"), record("CAT")});
    // The type is set outright, so that the counting rule does not depend on what the residues
    // suggest.
    nucleic.setMoleculeType(dna());
    // Column 0 has A, a and C, so A wins with two of three; column 2 has A, G and T, and a zero
    // byte marks the missing majority. The explicit length keeps that zero in the expected value.
    EXPECT_EQ(nucleic.consensusSequenceInRange({0, 3}), QByteArray("AA\0", 3));
    // The short member has ended here but still counts in the total: two of three are enough. The
    // range is cut at length 12, so two codes come back.
    EXPECT_EQ(nucleic.consensusSequenceInRange({10, 100}), "AC");
    EXPECT_TRUE(nucleic.consensusSequenceInRange({20, 5}).isEmpty());

    // Otherwise codes are counted as they stand; gaps and blanks never win.
    QMSequenceArray other({record("MK-V  aE"), record("MK-V  AE"), record("mKLV  aE")});
    other.setMoleculeType(protein());
    // Column 0 has M, M and m, so M wins with two. In column 2 the gap stands twice, but it cannot
    // win and the single L is no majority, hence a zero, as for the two blank columns.
    EXPECT_EQ(other.consensusSequenceInRange({0, 8}), QByteArray("MK\0V\0\0aE", 8));
}

TEST(QMSequenceArray, AlignmentText)
{
    QMSequenceArray two({record("ACGTACGTACGT"), record("ACCTAC")});
    // With exactly two members a middle line marks equal columns with "|". It is as long as the
    // longer row, so the second block has one mark and four blanks. The shorter member yields an
    // empty row once it has ended, and a blank line closes each block.
    EXPECT_EQ(two.alignmentStringOfWidth(5), "ACGTA\n"
                                             "|| ||\n"
                                             "ACCTA\n"
                                             "\n"
                                             "CGTAC\n"
                                             "|    \n"
                                             "C\n"
                                             "\n"
                                             "GT\n"
                                             "  \n"
                                             "\n"
                                             "\n");
    QMSequenceArray three({record("ACGT"), record("AC"), record("ACGTT")});
    // With three members there is no line of marks, and each row stops at the end of its own
    // sequence.
    EXPECT_EQ(three.alignmentStringOfWidth(10), "ACGT\nAC\nACGTT\n\n");
    EXPECT_TRUE(three.alignmentStringOfWidth(0).isEmpty());
    QMSequenceArray withZero({record(QByteArray("AC\0GT", 5))});
    // The row ends at the zero byte, so GT does not appear.
    EXPECT_EQ(withZero.alignmentStringOfWidth(10), "AC\n\n");
}

} // namespace

// The fields a FASTA reader sets, to compare two ways of reading.
QString fastaFields(const QMSequence &sequence)
{
    // Null and empty strings come out alike here, so the comparison does not tell them apart.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(sequence.database(), sequence.name(), sequence.descriptiveInformation(),
             QString::fromLatin1(sequence.dataWithCharactersInRange({0, sequence.length()})),
             sequence.moleculeType().string())
        .arg(sequence.isUppercase());
}

TEST(QMSequenceArray, TakingTheDataReadsAsParsingAndSharesTheBlock)
{
    // Covered here are a ">" inside a line, CR LF, lower case and blanks among the residues, a
    // header with two colons, and records without residues such as ">c" and ">only".
    const QByteArray texts[] = {
        ">db:a first entry\nACGTACGTAC\nAC>GT\n>b\r\nttttgggccc aaa\r\n>c\n>d\n",
        // Lines long enough for whole blocks, the output lagging less than a block.
        ">x\n" + QByteArray(40, 'A') + "\n" + QByteArray(33, 'C') + " \n" + QByteArray(70, 'G'),
        ">p protein\nMKVLAAGIVEMKVLAAGIVE\n>q:r:s three parts\n-*acgu\n",
        ">only",
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QMSequenceArray parsed;
        ASSERT_TRUE(parsed.parseData(text, "fasta"));
        // Built from pointer and size to get a block of its own. A plain copy would share the
        // block with text, and there would be no sole owner whose buffer could be taken over.
        QByteArray data(text.constData(), text.size());
        const QMSequenceArrayPtr taken = QMSequenceArray::arrayTakingData(data, "fasta");
        ASSERT_TRUE(taken);
        // Success leaves the caller's array empty, as its content now belongs to the records.
        EXPECT_TRUE(data.isEmpty());
        ASSERT_EQ(taken->count(), parsed.count());
        for (quint32 i = 0; i < parsed.count(); ++i)
            EXPECT_EQ(fastaFields(*taken->objectAtIndex(i)), fastaFields(*parsed.objectAtIndex(i)));
    }

    // Records sharing one block still change alone, and relay their changes.
    QByteArray data = ">a\nAAAA\n>b\nCCCC\n";
    const QMSequenceArrayPtr array = QMSequenceArray::arrayTakingData(data, "fasta");
    ASSERT_TRUE(array);
    ArrayChangeRecorder recorder(*array);
    // The insertion makes the first record longer than its stretch of the shared block. If it were
    // done in place, it would run into the second record, which must still read CCCC.
    array->objectAtIndex(0)->insertData("GG", 2);
    EXPECT_EQ(array->objectAtIndex(0)->dataWithCharactersInRange({0, 6}), "AAGGAA");
    EXPECT_EQ(array->objectAtIndex(1)->dataWithCharactersInRange({0, 4}), "CCCC");
    EXPECT_EQ(recorder.events().size(), 2);
}

TEST(QMSequenceArray, TakingDataThatDoesNotReadLeavesIt)
{
    // The causes are text before the first header, a bare ">" at the end and an unknown format. In
    // the second case a good record comes first, so the failure shows up late and the text must
    // still be intact.
    const std::pair<QByteArray, const char *> cases[] = {
        {"ACGT\n>a\nAC\n", "fasta"},
        {">a\nACGT\n>", "fasta"},
        {"ACGT", "genbank"},
    };
    for (const auto &[text, format] : cases) {
        SCOPED_TRACE(text.toStdString());
        QByteArray data = text;
        EXPECT_FALSE(QMSequenceArray::arrayTakingData(data, format));
        EXPECT_EQ(data, text);
    }
    // A flat file without an entry, or with one too short to read, fails whole.
    for (const QByteArray &text :
         {QByteArray("ID   X1\nSQ\n     acgt\n"), QByteArray("ID   X1\n     acgt\n//\n//\n")}) {
        SCOPED_TRACE(text.toStdString());
        QByteArray data = text;
        EXPECT_FALSE(QMSequenceArray::arrayTakingData(data, "embl"));
        EXPECT_EQ(data, text);
    }
}

// Flat-file residues are written over the entry's own bytes once everything else of it has
// been read: every field, line and feature comes out as from a copy.
TEST(QMSequenceArray, TakingFlatFileDataReadsAsParsing)
{
    // The first text has two DE lines, a feature and a second entry without residues. In the next,
    // the letter after \xBF must not be a hex digit, or the compiler would read it as part of the
    // escape.
    const QByteArray texts[] = {
        "ID   X1; SV 1; linear; DNA; STD; UNC; 14 BP.\nAC   A1;\nDE   first\nDE   second\n"
        "FT   CDS             1..3\nFT                   /gene=\"g\"\nSQ   Sequence 14 BP;\n"
        "     acgtacgtac gtac                                                   14\n//\n"
        "ID   X2 standard; RNA; 4 BP.\n//\ntrailing text\n",
        // Line feeds and returns, lines between and after residue lines, a byte-order mark.
        "\xEF\xBB\xBFID   Y1\r\nSQ\r\n     ACGTACGTAC GT\r\nXX\r\nKW   late;\r\n     TTTT\r\n"
        "CC   after\r\n//\r\n",
        // Residues less than a group of ten ahead of where they are written.
        "XX\n     ACGTACGTACGTACGTACGT\n//\n",
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QMSequenceArrayPtr copied = QMSequenceArray::arrayWithData(text, "embl");
        QByteArray data(text.constData(), text.size());
        const QMSequenceArrayPtr taken = QMSequenceArray::arrayTakingData(data, "embl");
        ASSERT_TRUE(copied);
        ASSERT_TRUE(taken);
        EXPECT_TRUE(data.isEmpty());
        ASSERT_EQ(taken->count(), copied->count());
        for (quint32 i = 0; i < copied->count(); ++i) {
            const QMSequence &expected = *copied->objectAtIndex(i);
            const QMSequence &actual = *taken->objectAtIndex(i);
            EXPECT_TRUE(actual.isEqualToSequence(expected)) << i;
            // Written output is compared as well, so fields that reach the file are checked byte
            // for byte and not just by isEqualToSequence().
            QByteArray a, b;
            QBuffer bufferA(&a), bufferB(&b);
            bufferA.open(QIODevice::WriteOnly);
            bufferB.open(QIODevice::WriteOnly);
            EXPECT_TRUE(actual.writeTo(&bufferA, "embl"));
            EXPECT_TRUE(expected.writeTo(&bufferB, "embl"));
            EXPECT_EQ(a, b);
        }
    }
}

// Texts large enough to be read by several threads come back whole and in order.
TEST(QMSequenceArray, LargeTextsReadInOrder)
{
    QByteArray fasta;
    QByteArray embl;
    const int count = 50'000;
    for (int i = 0; i < count; ++i) {
        // Length and letter follow from i, so a record in the wrong place can be recognised by its
        // content as well as by its name.
        const QByteArray residues = QByteArray(200 + i % 300, "ACGT"[i % 4]);
        fasta += ">r" + QByteArray::number(i) + " read\n" + residues + "\n";
        embl += "ID   E" + QByteArray::number(i) + "; SV 1; linear; DNA; STD; UNC; 10 BP.\n" +
                "CC   " + QByteArray(200, 'c') +
                "\nFT   CDS             1..3\n"
                "FT                   /gene=\"g\"\n"
                "SQ   Sequence 10 BP;\n     " +
                residues.left(10) + "                                                    10\n//\n";
    }
    // Guards the purpose of the test: if the texts shrank to 16,777,216 bytes or less, it would
    // stop here instead of passing on smaller input.
    ASSERT_GT(fasta.size(), 16 << 20);
    ASSERT_GT(embl.size(), 16 << 20);
    // The lambda returns nothing because the ASSERT macros leave a function with a plain return.
    // It samples every 997th record, 51 in all, from 0 to 49,850.
    const auto check = [&](const QMSequenceArrayPtr &array, const char *prefix) {
        ASSERT_TRUE(array);
        ASSERT_EQ(array->count(), quint32(count));
        for (int i = 0; i < count; i += 997)
            EXPECT_EQ(array->objectAtIndex(quint32(i))->name(), prefix + QString::number(i));
    };
    check(QMSequenceArray::arrayWithData(fasta, "fasta"), "r");
    QByteArray taken = fasta;
    // Separates the block from fasta, so that it has one owner and can be taken over.
    taken.detach();
    const QMSequenceArrayPtr inPlace = QMSequenceArray::arrayTakingData(taken, "fasta");
    check(inPlace, "r");
    // The last index is 49,999, and 49,999 % 300 is 199, so the length is 399.
    EXPECT_EQ(inPlace->objectAtIndex(count - 1)->length(), quint32(200 + (count - 1) % 300));
    check(QMSequenceArray::arrayWithData(embl, "embl"), "E");
    QByteArray emblTaken = embl;
    emblTaken.detach();
    const QMSequenceArrayPtr emblInPlace = QMSequenceArray::arrayTakingData(emblTaken, "embl");
    check(emblInPlace, "E");
    // 49,999 % 4 is 3, so the last entry consists of ten T.
    EXPECT_EQ(emblInPlace->objectAtIndex(count - 1)->dataWithCharactersInRange({0, 10}),
              QByteArray(10, "ACGT"[(count - 1) % 4]));
    EXPECT_EQ(emblInPlace->objectAtIndex(count - 1)->countOfFeatures(), 1u);
    // A bad entry anywhere fails the whole read, and one read in place leaves the text.
    QByteArray broken = embl;
    // Finds the first entry end after the middle and inserts an empty entry right behind it, so
    // there are many good entries both before and after the bad one.
    broken.insert(broken.size() / 2 + broken.mid(broken.size() / 2).indexOf("//\n") + 3, "\n//\n");
    EXPECT_FALSE(QMSequenceArray::arrayWithData(broken, "embl"));
    QByteArray brokenTaken = broken;
    brokenTaken.detach();
    EXPECT_FALSE(QMSequenceArray::arrayTakingData(brokenTaken, "embl"));
    // Entries that could be read must leave no trace: the whole text has to match byte for byte.
    EXPECT_EQ(brokenTaken, broken);
}
