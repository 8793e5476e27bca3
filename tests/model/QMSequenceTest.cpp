/*
 * Checks the QMSequence record itself: its properties, residue edits, type guessing, feature list,
 * copies and equality. Nearly every test makes a record, attaches a SequenceChangeRecorder and
 * then changes the record, so that both the new state and the posted notifications can be
 * compared. A change posts a pair, one notification before and one after, and pairInfo(i) reads
 * the user info of the pair that starts at index i. Features are shared objects that the record
 * observes while they stand in its list, and it relays their changes as its own. The guess is also
 * compared with a plain byte-by-byte version of its rules.
 */
#include "model/QMSequence.h"
#include "support/QtPrinters.h"
#include "model/SequenceChangeRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

using platform::IndexSet;
using platform::NotificationCenter;

namespace {

// Residues go in through insertData, not parseData, so the record stays marked uppercase even for
// "acgt". Long enough residues also give it a guessed type: "ACGTACGTAC" makes it DNA, while
// "ACGT" leaves it untyped.
QMSequencePtr makeSequence(const QByteArray &residues = {})
{
    auto sequence = std::make_shared<QMSequence>();
    if (!residues.isEmpty())
        sequence->insertData(residues, 0);
    return sequence;
}

QVariantMap propertyInfo(const QString &key)
{
    return {{QMSequenceChangedPropertiesKey, QStringList{key}}};
}

QVariantMap residueInfo(QMRange range, quint32 newLength)
{
    return {{QMSequenceChangedRange, QVariant::fromValue(range)},
            {QMSequenceChangedRangeNewLengthKey, newLength}};
}

// Posts the pair of a qualifier change without changing any qualifier. That is enough to test the
// relay, and the feature still compares equal to its former self.
void changeFeatureInPlace(const QMFeaturePtr &feature)
{
    feature->willChangeProperty(QMFeatureProperty::qualifiers);
    feature->didChangeProperty(QMFeatureProperty::qualifiers);
}

struct TextProperty
{
    QString key;
    std::function<void(QMSequence &, const QString &)> set;
    std::function<QString(const QMSequence &)> get;
};

// Built once, on the first call, and shared by later ones. A text property is covered by the
// setter test only if it has a row here.
const std::vector<TextProperty> &textProperties()
{
    static const std::vector<TextProperty> properties = {
        {QMSequenceProperty::name, &QMSequence::setName, &QMSequence::name},
        {QMSequenceProperty::dataClass, &QMSequence::setDataClass, &QMSequence::dataClass},
        {QMSequenceProperty::database, &QMSequence::setDatabase, &QMSequence::database},
        {QMSequenceProperty::accessionNumbers, &QMSequence::setAccessionNumbers,
         &QMSequence::accessionNumbers},
        {QMSequenceProperty::sequenceVersion, &QMSequence::setSequenceVersion,
         &QMSequence::sequenceVersion},
        {QMSequenceProperty::descriptiveInformation, &QMSequence::setDescriptiveInformation,
         &QMSequence::descriptiveInformation},
        {QMSequenceProperty::keywords, &QMSequence::setKeywords, &QMSequence::keywords},
        {QMSequenceProperty::organismSpecies, &QMSequence::setOrganismSpecies,
         &QMSequence::organismSpecies},
        {QMSequenceProperty::organismClassification, &QMSequence::setOrganismClassification,
         &QMSequence::organismClassification},
        {QMSequenceProperty::organelle, &QMSequence::setOrganelle, &QMSequence::organelle},
    };
    return properties;
}

TEST(QMSequence, ClassOperations)
{
    EXPECT_EQ(QMSequence::supportedFormatIdentifiers(),
              QStringList({"raw", "embl", "swissprot", "fasta"}));
    for (const QString &format : QMSequence::supportedFormatIdentifiers()) {
        EXPECT_TRUE(QMSequence::canReadFormatWithIdentifier(format));
        EXPECT_TRUE(QMSequence::canWriteToFormatWithIdentifier(format));
    }
    EXPECT_FALSE(QMSequence::canReadFormatWithIdentifier(""));
    EXPECT_FALSE(QMSequence::canWriteToFormatWithIdentifier("genbank"));
    EXPECT_EQ(QMSequence::recommendedFormatIdentifier(), "embl");
    EXPECT_EQ(QMSequence::recommendedNucleicFormatIdentifier(), "embl");
    EXPECT_EQ(QMSequence::recommendedProteinFormatIdentifier(), "swissprot");
}

TEST(QMSequence, TextSettersPostOnePairOnlyForANewValue)
{
    for (const TextProperty &property : textProperties()) {
        SCOPED_TRACE(property.key.toStdString());
        QMSequence sequence;
        SequenceChangeRecorder recorder(sequence);
        property.set(sequence, "first");
        // One notification before the change and one after it.
        ASSERT_EQ(recorder.notifications.size(), 2u);
        EXPECT_EQ(recorder.pairInfo(), propertyInfo(property.key));
        EXPECT_EQ(property.get(sequence), "first");
        EXPECT_EQ(sequence.valueForProperty(property.key), QVariant("first"));

        recorder.clear();
        property.set(sequence, "first");
        // A null string counts as no new value, unlike an empty one, which
        // PropertyValueOfANewRecordCanBeSetBack sets successfully.
        property.set(sequence, QString());
        EXPECT_TRUE(recorder.notifications.empty());

        // The value comes first and the key second. The recorder was still empty, so the two
        // notifications expected below belong to this call alone, which posts the same pair as the
        // setter.
        sequence.setValueForProperty("second", property.key);
        EXPECT_EQ(property.get(sequence), "second");
        EXPECT_EQ(recorder.notifications.size(), 2u);
    }
}

TEST(QMSequence, ListAndTypeSettersPostOnePairOnlyForANewValue)
{
    QMSequence sequence;
    SequenceChangeRecorder recorder(sequence);
    const QStringList lines{"line 1", "line 2"};
    sequence.setDates(lines);
    sequence.setDates(lines);
    sequence.setComments(lines);
    sequence.setComments(lines);
    const QMMoleculeType dna = QMMoleculeType().dnaMoleculeType();
    sequence.setMoleculeType(dna);
    // A type built by hand from the same flags and text equals the one already set, so equality
    // and not origin decides whether a pair is posted.
    sequence.setMoleculeType(QMMoleculeType(dna.flags(), "DNA"));
    // Three properties, each set twice but changed once, give three pairs. They start at 0, 2 and
    // 4.
    ASSERT_EQ(recorder.notifications.size(), 6u);
    EXPECT_EQ(recorder.pairInfo(0), propertyInfo("dates"));
    EXPECT_EQ(recorder.pairInfo(2), propertyInfo("comments"));
    EXPECT_EQ(recorder.pairInfo(4), propertyInfo("moleculeType"));
    EXPECT_EQ(sequence.valueForProperty("comments"), QVariant(lines));
    EXPECT_EQ(sequence.valueForProperty("moleculeType").value<QMMoleculeType>(), dna);

    sequence.setValueForProperty(QVariant::fromValue(QMMoleculeType().proteinMoleculeType()),
                                 "moleculeType");
    sequence.setValueForProperty(QStringList{"x"}, "dates");
    EXPECT_TRUE(sequence.moleculeType().isProtein());
    EXPECT_EQ(sequence.dates(), QStringList{"x"});
    // An unknown key is answered with an invalid QVariant.
    EXPECT_FALSE(sequence.valueForProperty("residues").isValid());
}

// Undo restores a property from the value read before the change, empty texts included.
TEST(QMSequence, PropertyValueOfANewRecordCanBeSetBack)
{
    QMSequence sequence;
    const QVariant before = sequence.valueForProperty("name");
    sequence.setName("renamed");
    sequence.setValueForProperty(before, "name");
    EXPECT_EQ(sequence.name(), "");
    // The setters pass over a null string. If a new record returned null for its name, setting
    // that value back would leave "renamed" in place.
    EXPECT_FALSE(sequence.name().isNull());
}

struct ResidueEdit
{
    const char *what;
    std::function<void(QMSequence &)> edit;
    QMRange range;
    quint32 newLength;
    QByteArray after;
};

// Each edit is reported as the range replaced in the old residues plus the count of new ones.
// Lengthening "ACGT" to 7 is thus an insertion of 3 at {4, 0}, filled with '-', and shortening it
// to 1 is a removal of {1, 3}.
TEST(QMSequence, ResidueEditsReportRangeAndNewLength)
{
    const ResidueEdit edits[] = {
        {"insert", [](QMSequence &s) { s.insertData("xy", 2); }, {2, 0}, 2, "ACxyGT"},
        {"insert characters",
         [](QMSequence &s) { s.insertCharacters("x", 1, 4); },
         {4, 0},
         1,
         "ACGTx"},
        {"replace",
         [](QMSequence &s) {
             s.replaceCharactersInRange({1, 2}, QByteArray("nnn"));
         },
         {1, 2},
         3,
         "AnnnT"},
        {"remove",
         [](QMSequence &s) {
             s.removeCharactersInRange({0, 3});
         },
         {0, 3},
         0,
         "T"},
        {"longer", [](QMSequence &s) { s.setLength(7); }, {4, 0}, 3, "ACGT---"},
        {"shorter", [](QMSequence &s) { s.setLength(1); }, {1, 3}, 0, "A"},
        {"own bytes",
         [](QMSequence &s) {
             // The source points into the very buffer being edited. All four old bytes must be
             // taken before any of them moves: "ACGT" replaces the "A" in front of "CGT", which
             // gives "ACGTCGT".
             s.replaceCharactersInRange({0, 1}, s.bytes(), 4);
         },
         {0, 1},
         4,
         "ACGTCGT"},
    };
    for (const ResidueEdit &e : edits) {
        SCOPED_TRACE(e.what);
        auto sequence = makeSequence("ACGT");
        SequenceChangeRecorder recorder(*sequence);
        e.edit(*sequence);
        ASSERT_EQ(recorder.notifications.size(), 2u);
        EXPECT_EQ(recorder.pairInfo(), residueInfo(e.range, e.newLength));
        // Observers read the same change typed, without the map.
        const QMSequenceChangePtr change = QMSequenceChange::of(recorder.notifications[0]);
        EXPECT_TRUE(change->changesResidues());
        EXPECT_EQ(change->changedRange(), e.range);
        EXPECT_EQ(change->changedRangeNewLength(), e.newLength);
        EXPECT_EQ(QByteArray(sequence->bytes(), sequence->length()), e.after);
        // The results have at most 7 residues, and none gets a type, although "ACGTCGT" would be
        // DNA by the letters. The records that do get one from an edit in the next test have 10.
        EXPECT_TRUE(sequence->moleculeType().isUnknown());
    }
    auto sequence = makeSequence("ACGT");
    SequenceChangeRecorder recorder(*sequence);
    // Setting the present length is no change and posts nothing.
    sequence->setLength(4);
    EXPECT_TRUE(recorder.notifications.empty());
    EXPECT_EQ(sequence->dataWithCharactersInRange({1, 2}), "CG");
    char buffer[2];
    // Exactly two bytes are filled in, with no terminator, so the length has to be given when they
    // are compared.
    sequence->getCharactersInRange({2, 2}, buffer);
    EXPECT_EQ(QByteArray(buffer, 2), "GT");
    EXPECT_EQ(sequence->characterAtIndex(3), 'T');
}

TEST(QMSequence, EditsGuessTheTypeOfAnUntypedRecord)
{
    // 0xA is DNA, 0x12 RNA, 0x4 protein and 0 no guess. In "12345678--" eight of ten characters
    // are digits, far above the 5 percent that a protein may hold, and there are no nucleotide
    // letters.
    const struct
    {
        QByteArray residues;
        quint32 flags;
    } cases[] = {
        {"ACGTACGTAC", 0xA}, {"ACGUACGUAC", 0x12}, {"MKVLAAGIVE", 0x4},
        {"acgtacgtac", 0xA}, {"ACGT", 0},          {"12345678--", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.residues.toStdString());
        QMSequence sequence;
        SequenceChangeRecorder recorder(sequence);
        sequence.insertData(c.residues, 0);
        EXPECT_EQ(sequence.moleculeType().flags(), c.flags);
        if (c.flags) {
            // The residue change first, then the type change inside its own pair.
            ASSERT_EQ(recorder.notifications.size(), 4u);
            EXPECT_EQ(recorder.pairInfo(2), propertyInfo("moleculeType"));
        }
    }

    // Once typed, edits leave the type alone; removing residues never guesses.
    auto protein = makeSequence("MKVLAAGIVE");
    protein->replaceCharactersInRange({0, 10}, QByteArray("ACGTACGTACGT"));
    EXPECT_TRUE(protein->moleculeType().isProtein());
    auto untyped = makeSequence("ACGTACGTACGT");
    // Takes back the type that the insertion had guessed, so that the removal below starts from an
    // untyped record with 11 residues left.
    untyped->setMoleculeType(QMMoleculeType());
    untyped->removeCharactersInRange({0, 1});
    EXPECT_TRUE(untyped->moleculeType().isUnknown());
}

TEST(QMSequence, GuessCountsTheFirst5000Residues)
{
    // The numbers follow referenceGuess. 4095 A exceed 0.67 * 5000 = 3350, so only the counted E
    // keep the first case from being DNA. Gaps are taken off first, so 500 a need to exceed just
    // 335. Stray characters must stay below 0.05 * 5000 = 250: 4990 M leave room for 10 digits,
    // which still gives protein, while 300 digits give no guess.
    const struct
    {
        QByteArray residues;
        quint32 flags;
    } cases[] = {
        // Counted in runs: the protein letters after the first 4095 residues still count.
        {QByteArray(4095, 'A') + QByteArray(905, 'E'), 0x4},
        {QByteArray(4096, 'A') + 'E', 0x4},
        // A count reaching 5000 does not spill into the next one.
        {QByteArray(5000, 'U'), 0x12},
        {QByteArray(4500, '-') + QByteArray(500, 'a'), 0xA},
        // Residues after the first 5000 are not looked at.
        {QByteArray(5000, 'A') + QByteArray(100, 'E'), 0xA},
        {QByteArray(4990, 'M') + QByteArray(300, '1'), 0x4},
        {QByteArray(4700, 'M') + QByteArray(300, '1'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.residues.size());
        QMSequence sequence;
        sequence.insertData(c.residues, 0);
        EXPECT_EQ(sequence.moleculeType().flags(), c.flags);
    }
}

TEST(QMSequence, GuessTransformsTheCurrentType)
{
    // A typed record is not guessed after edits, but an explicit guess keeps "circular".
    auto circular = makeSequence();
    circular->setMoleculeType(QMMoleculeType(QMMoleculeType::Circular, QString()));
    circular->insertData("ACGUACGUACGU", 0);
    EXPECT_EQ(circular->moleculeType().flags(), 0x1u);
    circular->guessType();
    // The RNA flags 0x12 joined to the circular flag 0x1.
    EXPECT_EQ(circular->moleculeType().flags(), 0x13u);
}

// The set of valid characters depends on both type and case. An untyped record takes the widest
// set seen here, which holds J and '*', while the protein set lacks J and the nucleic set lacks
// '*'.
TEST(QMSequence, ValidCharactersFollowTypeAndCase)
{
    auto sequence = makeSequence();
    EXPECT_TRUE(sequence->validCharacters().contains('J'));
    EXPECT_TRUE(sequence->validCharacters().contains('*'));
    EXPECT_FALSE(sequence->validCharacters().contains('j'));

    sequence->setMoleculeType(QMMoleculeType().dnaMoleculeType());
    const auto &nucleic = sequence->validCharacters();
    EXPECT_EQ(nucleic.count(), 17);
    EXPECT_TRUE(nucleic.contains('U') && nucleic.contains('-'));
    EXPECT_FALSE(nucleic.contains('E') || nucleic.contains('*'));
    // Compares addresses, not contents: two nucleic records in the same case hand out one shared
    // set. A caller must not count on owning the set it gets.
    EXPECT_EQ(&nucleic, &makeSequence("ACGTACGTAC")->validCharacters());

    sequence->setMoleculeType(QMMoleculeType().proteinMoleculeType());
    EXPECT_EQ(sequence->validCharacters().count(), 25);
    EXPECT_FALSE(sequence->validCharacters().contains('J'));

    // Parsing replaces the protein type set above by its own guess, again protein, and takes the
    // case from the data. insertData would have left the record uppercase.
    sequence->parseData("mkvlaagive", "raw");
    ASSERT_FALSE(sequence->isUppercase());
    EXPECT_TRUE(sequence->validCharacters().contains('m'));
    EXPECT_FALSE(sequence->validCharacters().contains('M'));
    EXPECT_TRUE(sequence->validCharacters().contains('*'));
}

class QMSequenceFeatures : public ::testing::Test
{
protected:
    // The recorder below is built from this record, so it must stay declared after it. Members are
    // made in order of declaration and destroyed in reverse, which ends the recorder first.
    QMSequencePtr sequence = makeSequence();
    QMFeaturePtr a = std::make_shared<QMFeature>();
    QMFeaturePtr b = std::make_shared<QMFeature>();
    SequenceChangeRecorder recorder{*sequence};
};

TEST_F(QMSequenceFeatures, ListOperationsReportIndexesAndChangeType)
{
    // The list runs through [a], [b, a], [b, b] and [b]. Four real changes make eight
    // notifications, and putting the same object back adds none.
    sequence->insertObjectInFeaturesAtIndex(a, 0);
    sequence->insertObjectInFeaturesAtIndex(b, 0);
    sequence->relpaceObjectInFeaturesAtIndexWithObject(1, a); // the same object: nothing
    sequence->relpaceObjectInFeaturesAtIndexWithObject(1, b);
    sequence->removeObjectFromFeaturesAtIndex(0);
    ASSERT_EQ(recorder.notifications.size(), 8u);
    const struct
    {
        quint32 index;
        QString type;
    } expected[] = {{0, "insert"}, {0, "insert"}, {1, "replace"}, {0, "remove"}};
    // Pair i starts at notification 2 * i. The map and the typed change must tell the same story.
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto info = recorder.pairInfo(2 * i);
        EXPECT_EQ(recorder.indexes(info), IndexSet(expected[i].index)) << i;
        EXPECT_EQ(recorder.changeType(info), expected[i].type) << i;
        const QMSequenceChangePtr change = QMSequenceChange::of(recorder.notifications[2 * i]);
        EXPECT_TRUE(change->changesFeatures()) << i;
        EXPECT_EQ(change->changedFeatureIndexes(), IndexSet(expected[i].index)) << i;
        EXPECT_EQ(textOfFeatureChangeType(change->featureChangeType()), expected[i].type) << i;
    }
    // Compares pointers, so it asks for this very object and not for an equal one.
    EXPECT_EQ(sequence->features(), QList<QMFeaturePtr>{b});
    EXPECT_EQ(sequence->countOfFeatures(), 1u);
    EXPECT_EQ(sequence->objectInFeaturesAtIndex(0), b);
}

TEST_F(QMSequenceFeatures, SetFeaturesRemovesAllThenInserts)
{
    // Even from an empty list, the removal is posted first, with no indexes, and then the
    // insertion of 0 and 1. Observers can therefore rely on two pairs.
    sequence->setFeatures({a, b});
    ASSERT_EQ(recorder.notifications.size(), 4u);
    EXPECT_EQ(recorder.changeType(recorder.pairInfo(0)), "remove");
    EXPECT_TRUE(recorder.indexes(recorder.pairInfo(0)).isEmpty());
    EXPECT_EQ(recorder.changeType(recorder.pairInfo(2)), "insert");
    EXPECT_EQ(recorder.indexes(recorder.pairInfo(2)), IndexSet(QMRange{0, 2}));

    recorder.clear();
    // Both features are fresh and equal, so the swapped order makes no difference. New objects
    // with equal contents count as no change.
    sequence->setFeatures({b->copy(), a->copy()}); // equal element by element
    EXPECT_TRUE(recorder.notifications.empty());

    sequence->setFeatures({});
    ASSERT_EQ(recorder.notifications.size(), 4u);
    EXPECT_EQ(recorder.indexes(recorder.pairInfo(0)), IndexSet(QMRange{0, 2}));
    EXPECT_TRUE(recorder.indexes(recorder.pairInfo(2)).isEmpty());
    recorder.clear();
    // The feature has left the list, so the record must have stopped observing it.
    changeFeatureInPlace(a);
    EXPECT_TRUE(recorder.notifications.empty());
}

TEST_F(QMSequenceFeatures, ChangesInPlaceAreRelayedAsModifyUntilRemoved)
{
    sequence->setFeatures({a, b});
    recorder.clear();
    changeFeatureInPlace(b);
    ASSERT_EQ(recorder.notifications.size(), 2u);
    const auto info = recorder.pairInfo();
    // The relay looks up where the feature stands in the list, here at index 1, after a.
    EXPECT_EQ(recorder.indexes(info), IndexSet(1));
    EXPECT_EQ(recorder.changeType(info), "modify");
    EXPECT_FALSE(info->contains(QMFeatureChangePropertiesKey));

    sequence->removeObjectFromFeaturesAtIndex(1);
    recorder.clear();
    changeFeatureInPlace(b);
    EXPECT_TRUE(recorder.notifications.empty());

    // The list was [a] and is now [b]. A replacement must end the observation of the object it
    // puts out, or a would add another pair.
    sequence->relpaceObjectInFeaturesAtIndexWithObject(0, b);
    changeFeatureInPlace(a);
    EXPECT_EQ(recorder.notifications.size(), 2u); // only the replace pair
}

// The list is [a, b, a]. A change of a must give one pair that names both 0 and 2, not one pair
// for each place.
TEST_F(QMSequenceFeatures, FeatureStandingTwiceIsObservedOnce)
{
    sequence->insertObjectInFeaturesAtIndex(a, 0);
    sequence->insertObjectInFeaturesAtIndex(b, 1);
    sequence->insertObjectInFeaturesAtIndex(a, 2);
    recorder.clear();
    changeFeatureInPlace(a);
    ASSERT_EQ(recorder.notifications.size(), 2u);
    IndexSet both(0);
    both.addIndex(2);
    EXPECT_EQ(recorder.indexes(recorder.pairInfo()), both);

    // Taking one of the two out keeps the other observed.
    sequence->removeObjectFromFeaturesAtIndex(0);
    recorder.clear();
    changeFeatureInPlace(a);
    ASSERT_EQ(recorder.notifications.size(), 2u);
    // The list is now [b, a], so the index follows the list as it stands and not the place where a
    // was inserted.
    EXPECT_EQ(recorder.indexes(recorder.pairInfo()), IndexSet(1));
}

TEST_F(QMSequenceFeatures, ClearStopsObservation)
{
    sequence->setFeatures({a});
    sequence->setName("x");
    // Parsing clears the record before it reads, so the name and the features set above are gone
    // and a is no longer observed.
    sequence->parseData("ACGT", "raw");
    recorder.clear();
    changeFeatureInPlace(a);
    EXPECT_TRUE(recorder.notifications.empty());
    EXPECT_EQ(sequence->countOfFeatures(), 0u);
    EXPECT_EQ(sequence->name(), "");
}

TEST_F(QMSequenceFeatures, FeatureOutlivingItsRecordTellsItNothing)
{
    auto holder = makeSequence();
    // Listed twice, so the end of the record must end the observation for both places.
    holder->setFeatures({a, a});
    holder.reset();
    changeFeatureInPlace(a); // would reach the freed record
    // The feature can be observed by a new record afterwards, and one change gives just one pair.
    sequence->setFeatures({a});
    recorder.clear();
    changeFeatureInPlace(a);
    EXPECT_EQ(recorder.notifications.size(), 2u);
}

// A flat file's features are made when first asked for; a record's behaviour must not tell.
class QMSequenceFeaturesFromAFile : public ::testing::Test
{
protected:
    // Each call parses anew and so gives a record whose features nobody has asked for yet. It is
    // static so that the member initializer below can use it.
    static QMSequencePtr read()
    {
        return QMSequence::withData(
            "ID   X1; SV 1; linear; DNA; STD; UNC; 12 BP.\n"
            "FT   gene            1..5\n"
            "FT                   /gene=\"abc\"\n"
            "FT   CDS             join(1..3,\n"
            "FT                   7..9)\n"
            "SQ   Sequence 12 BP;\n"
            "     acgtacgtac gt                                              12\n"
            "//\n",
            "embl");
    }
    QMSequencePtr sequence = read();
    SequenceChangeRecorder recorder{*sequence};
};

TEST_F(QMSequenceFeaturesFromAFile, AreObservedOnceMade)
{
    // Asking for a feature is what makes the list. The recorder is already attached, so this shows
    // that making the features posts nothing, yet leaves them observed. The location, split over
    // two lines of the file, is joined without a blank.
    const QMFeaturePtr cds = sequence->objectInFeaturesAtIndex(1);
    EXPECT_EQ(cds->location()->descriptor(), "join(1..3,7..9)");
    EXPECT_TRUE(recorder.notifications.empty());
    changeFeatureInPlace(cds);
    ASSERT_EQ(recorder.notifications.size(), 2u);
    EXPECT_EQ(recorder.indexes(recorder.pairInfo()), IndexSet(1));
}

TEST_F(QMSequenceFeaturesFromAFile, ListOperationsSeeTheReadFeatures)
{
    // The first list operation on an unread list must make the two file features before it
    // inserts, or index 1 would not lie between them. A new feature has the key "misc_feature".
    sequence->insertObjectInFeaturesAtIndex(std::make_shared<QMFeature>(), 1);
    QStringList keys;
    for (const QMFeaturePtr &feature : sequence->features())
        keys << feature->key();
    EXPECT_EQ(keys, QStringList({"gene", "misc_feature", "CDS"}));

    // A fresh record for each operation, because the insertion above has already made the features
    // of the first one.
    auto replaced = read();
    replaced->relpaceObjectInFeaturesAtIndexWithObject(0, std::make_shared<QMFeature>());
    EXPECT_EQ(replaced->countOfFeatures(), 2u);
    auto removed = read();
    removed->removeObjectFromFeaturesAtIndex(0);
    EXPECT_EQ(removed->objectInFeaturesAtIndex(0)->key(), "CDS");
}

TEST_F(QMSequenceFeaturesFromAFile, CopiesComparisonsAndTakeOvers)
{
    const QMSequencePtr copy = sequence->copy(); // before the original made its features
    EXPECT_TRUE(copy->isEqualToSequence(*sequence));
    EXPECT_EQ(copy->hash(), sequence->hash());
    // Copy and original hold equal features but not the same objects, so changing a feature of the
    // copy tells the original nothing.
    EXPECT_NE(copy->objectInFeaturesAtIndex(0), sequence->objectInFeaturesAtIndex(0));
    changeFeatureInPlace(copy->objectInFeaturesAtIndex(0));
    EXPECT_TRUE(recorder.notifications.empty());

    // Taking over shares the very feature objects, which then tell both records.
    auto taker = makeSequence();
    const auto fresh = read();
    taker->takeIvarsFrom(*fresh);
    EXPECT_EQ(taker->objectInFeaturesAtIndex(1), fresh->objectInFeaturesAtIndex(1));
    SequenceChangeRecorder takerRecorder(*taker);
    changeFeatureInPlace(fresh->objectInFeaturesAtIndex(1));
    EXPECT_EQ(takerRecorder.notifications.size(), 2u);

    // The copy keeps its own features when the original drops them.
    sequence->setFeatures({});
    EXPECT_FALSE(copy->isEqualToSequence(*sequence));
}

QMSequencePtr makeAnnotated()
{
    auto sequence = makeSequence("ACGTACGTACGT");
    sequence->setName("name");
    sequence->setDatabase("db");
    sequence->setDates({"date"});
    sequence->setComments({"comment"});
    sequence->setFeatures({std::make_shared<QMFeature>()});
    return sequence;
}

TEST(QMSequence, CopiesAreIndependent)
{
    // With copyData false both records start on the same bytes, so bytes() gives the same address.
    // The edit below must then part them, or the original would change too.
    for (bool copyData : {true, false}) {
        SCOPED_TRACE(copyData);
        auto original = makeAnnotated();
        auto copy = QMSequence::withSequence(*original, copyData);
        EXPECT_TRUE(copy->isEqualToSequence(*original));
        EXPECT_EQ(copy->hash(), original->hash());
        EXPECT_NE(copy->objectInFeaturesAtIndex(0), original->objectInFeaturesAtIndex(0));
        EXPECT_EQ(copy->bytes() == original->bytes(), !copyData);

        // Edits of one reach only that record's observers and contents.
        SequenceChangeRecorder originalRecorder(*original);
        SequenceChangeRecorder copyRecorder(*copy);
        copy->replaceCharactersInRange({0, 1}, QByteArray("T"));
        copy->setName("other");
        changeFeatureInPlace(copy->objectInFeaturesAtIndex(0));
        // Three changes of two notifications each. The record already has its DNA type, so the
        // residue edit adds no pair for a guess.
        EXPECT_EQ(copyRecorder.notifications.size(), 6u);
        EXPECT_TRUE(originalRecorder.notifications.empty());
        EXPECT_EQ(QByteArray(original->bytes(), original->length()), "ACGTACGTACGT");
        EXPECT_EQ(original->name(), "name");
        EXPECT_FALSE(copy->isEqualToSequence(*original));
    }
    auto lower = QMSequence::withData("acgt", "raw");
    // Checked apart because equality ignores the case mark and would not notice its loss.
    EXPECT_FALSE(lower->copy()->isUppercase());
}

TEST(QMSequence, TakeIvarsFromIsOneCompleteChange)
{
    auto source = makeAnnotated();
    auto lower = QMSequence::withData("acgt", "raw");
    auto target = makeSequence("TTTT");
    target->setFeatures({std::make_shared<QMFeature>()});
    // Kept so that its observation can be tested after the record has dropped it.
    const QMFeaturePtr formerFeature = target->objectInFeaturesAtIndex(0);
    SequenceChangeRecorder recorder(*target);

    target->takeIvarsFrom(*source);
    ASSERT_EQ(recorder.notifications.size(), 2u);
    // A pair without user info tells observers that the whole record may have changed.
    EXPECT_FALSE(recorder.pairInfo().has_value());
    EXPECT_TRUE(target->isEqualToSequence(*source));
    EXPECT_EQ(target->objectInFeaturesAtIndex(0), source->objectInFeaturesAtIndex(0));

    recorder.clear();
    // The target must drop its old features as well as observe the new ones.
    changeFeatureInPlace(formerFeature);
    EXPECT_TRUE(recorder.notifications.empty());
    changeFeatureInPlace(source->objectInFeaturesAtIndex(0));
    EXPECT_EQ(recorder.notifications.size(), 2u);

    // Shared fields do not let one record change the other.
    target->insertData("A", 0);
    target->setDates({});
    EXPECT_EQ(source->length(), 12u);
    EXPECT_EQ(source->dates(), QStringList{"date"});

    target->takeIvarsFrom(*lower);
    EXPECT_FALSE(target->isUppercase());

    recorder.clear();
    // Taking over from itself must do nothing at all. Clearing first would destroy the contents
    // about to be taken.
    target->takeIvarsFrom(*target);
    EXPECT_TRUE(recorder.notifications.empty());
    EXPECT_EQ(QByteArray(target->bytes(), target->length()), "acgt");
}

TEST(QMSequence, EqualityComparesFieldsAndExactBytesButNotCase)
{
    // Four residues are too few for a guess on either path, so both records stay untyped and
    // differ only in the case mark. Neither equality nor hash may depend on that mark, while the
    // bytes themselves must match exactly.
    auto parsedLower = QMSequence::withData("acgt", "raw");
    auto insertedLower = makeSequence("acgt");
    ASSERT_NE(parsedLower->isUppercase(), insertedLower->isUppercase());
    EXPECT_TRUE(parsedLower->isEqualToSequence(*insertedLower));
    EXPECT_EQ(parsedLower->hash(), insertedLower->hash());
    EXPECT_FALSE(parsedLower->isEqualToSequence(*makeSequence("ACGT")));

    // Each change touches a single field of an otherwise equal record, so a field left out of the
    // comparison would show.
    const std::function<void(QMSequence &)> changes[] = {
        [](QMSequence &s) { s.setOrganelle("plastid"); },
        [](QMSequence &s) { s.setComments({"c"}); },
        [](QMSequence &s) { s.setMoleculeType(QMMoleculeType().proteinMoleculeType()); },
        [](QMSequence &s) { s.insertObjectInFeaturesAtIndex(std::make_shared<QMFeature>(), 0); },
    };
    for (const auto &change : changes) {
        auto changed = makeSequence("acgt");
        change(*changed);
        EXPECT_FALSE(changed->isEqualToSequence(*insertedLower));
    }
}

} // namespace

namespace {

// The guess's rules, byte by byte, as a second opinion on the counting.
std::optional<QMMoleculeType> referenceGuess(const QByteArray &residues)
{
    // Only the first 5000 bytes count, and fewer than 5 give no guess.
    const qsizetype examined = std::min<qsizetype>(residues.size(), 5000);
    if (examined < 5)
        return std::nullopt;
    quint32 g = 0, n = 0, t = 0, p = 0, f = 0;
    for (qsizetype i = 0; i < examined; ++i) {
        const char raw = residues.at(i);
        // Folds a to z by hand, so bytes above 127 stay as they are and count as stray characters
        // below.
        const char c = raw >= 'a' && raw <= 'z' ? char(raw - 'a' + 'A') : raw;
        const bool letter = c >= 'A' && c <= 'Z';
        // A byte can count more than once: U is both a nucleotide and a stray character.
        // "ACGUACGUAC" gives n = 10, f = 2 and t = 0, which passes the nucleic test because t is
        // below half the length, and f > t then makes it RNA.
        g += c == '-';
        n += QByteArrayView("ACGTU").contains(c) && letter;
        t += c == 'T';
        p += (QByteArrayView("EFILPQXZ").contains(c) && letter) || c == '*';
        f += c == 'U' || c == 'J' || c == 'O' || (!letter && c != '-' && c != '*');
    }
    // Float rounding decides the ties: 0.05f * 100 rounds to exactly 5, so 5 stray characters in
    // 100 are not below the limit.
    const float l = float(examined);
    const QMMoleculeType unknown;
    // The nucleic test must come first, since "ACGTACGTAC" has no stray characters and would pass
    // the protein test too. A single protein letter rules out DNA and RNA. Gaps are taken off the
    // length here but not in the other limits.
    if (float(n) > 0.67f * float(examined - g) && p == 0 &&
        (float(f) < 0.05f * l || float(t) < 0.5f * l))
        return f > t ? unknown.rnaMoleculeType() : unknown.dnaMoleculeType();
    if (float(f) < 0.05f * l)
        return unknown.proteinMoleculeType();
    return std::nullopt;
}

} // namespace

TEST(QMSequence, GuessAgreesWithItsRulesForEveryByte)
{
    std::mt19937 random(5);
    // Alphabets that sit near the thresholds, and every byte value.
    const QByteArray alphabets[] = {"ACGT",  "ACGU",      "ACGTN-",
                                    "ACGTE", "MKVLAGIE*", "acgtu\n",
                                    "ACGTJ", "ACGTO",     QByteArray("AC\x80\xe9GT", 6)};
    for (int round = 0; round < 400; ++round) {
        const QByteArray &alphabet = alphabets[round % std::size(alphabets)];
        // Lengths from 0 to 5999 reach both the records too short for a guess and those beyond the
        // 5000 bytes examined.
        const int length = int(random() % 6000);
        // Some begin with plain DNA, which is counted apart until other bytes come.
        const int dnaPrefix = round % 4 == 1 ? int(random() % 6000) : 0;
        QByteArray residues(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            residues[i] = i < dnaPrefix    ? "ACGTacgt"[random() % 8]
                          : round % 3 == 0 ? char(random() % 256)
                                           : alphabet.at(random() % alphabet.size());
        QMSequence sequence;
        sequence.parseData(residues, "raw");
        const std::optional<QMMoleculeType> expected = referenceGuess(residues);
        // A missing guess must leave the type at flags 0. Both are checked, since the stored type
        // alone cannot tell no guess from an unknown type.
        EXPECT_EQ(sequence.guessedType().has_value(), expected.has_value()) << round;
        EXPECT_EQ(sequence.moleculeType().flags(), expected ? expected->flags() : 0u) << round;
    }
    for (int byte = 0; byte < 256; ++byte) {
        // One byte repeated 47 or 48 times. 48 U give n = 48, f = 48 and t = 0, hence RNA. 48 gaps
        // give protein: no length is left after taking them off, 0 > 0 fails, and there are no
        // stray characters.
        const QByteArray residues(byte % 2 ? 48 : 47, char(byte));
        QMSequence sequence;
        sequence.parseData(residues, "raw");
        const std::optional<QMMoleculeType> expected = referenceGuess(residues);
        EXPECT_EQ(sequence.moleculeType().flags(), expected ? expected->flags() : 0u) << byte;
    }
}
