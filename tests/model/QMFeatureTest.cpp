/*
 * Checks a feature's key, location and qualifiers, and what it announces when they change. A
 * recorder merges change notifications and per-key observations into one stream of strings, so
 * tests can check their relative order and not just their number. Other tests cover equality,
 * copying, sorting and the display name derived from key and qualifiers. Display names need the
 * shared definitions, which a global test environment loads before the first test runs.
 */
#include "model/QMFeature.h"
#include "model/QMFeatureDefinitions.h"
#include "platform/Bundle.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Display names come from the shared vocabulary, read once from the bundle resource:
// read it from the build tree before any test asks for one.
class SharedVocabularyEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Saved because the root is changed just for the load below; tests elsewhere in the
        // program must find the root they expect.
        const QString previousRoot = platform::Bundle::mainBundle().bundlePath();
        platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
        // Called for its side effect: the first call reads the resource, so it has to happen while
        // the root points at the build tree.
        QMFeatureDefinitions::sharedDefinitions();
        platform::Bundle::setMainBundleRoot(previousRoot);
    }
};
// The initializer registers the environment before main runs, which is early enough for GoogleTest
// to call SetUp ahead of all tests. GoogleTest takes ownership, so the pointer must not be
// deleted.
[[maybe_unused]] testing::Environment *const sharedVocabulary =
    testing::AddGlobalTestEnvironment(new SharedVocabularyEnvironment);

// Takes plain text without quotes; the factory adds the quoting of the stored value.
QMFeatureQualifierPtr qualifier(const char *name, const char *text)
{
    return QMFeatureQualifier::qualifierWithNameTextValue(QString::fromLatin1(name),
                                                          QString::fromLatin1(text));
}

QMLocationPtr location(const char *text)
{
    return QMLocation::locationWithDescriptor(QString::fromLatin1(text));
}

// Records a feature's change notifications and the per-key observations, in one stream:
// "will:key,location", "did:key", "<displayName", ">displayName" ...
class FeatureRecorder
{
public:
    explicit FeatureRecorder(const QMFeature &feature)
    {
        // The callbacks capture this, so a recorder must stay at its address for as long as it
        // holds its tokens.
        auto &center = platform::NotificationCenter::defaultCenter();
        // Passing the feature as the sender filters out notifications from other features that a
        // test changes meanwhile.
        for (const QString &name :
             {QMFeatureWillChangeNotification, QMFeatureDillChangeNotification})
            m_tokens.push_back(center.addObserver(
                this, name, &feature, [this, name](const platform::Notification &n) {
                    const QString kind = name == QMFeatureWillChangeNotification ? "will" : "did";
                    // User info is a pointer that may be null; in that case the event is the bare
                    // word, without a colon or keys.
                    events << (n.userInfo() ? kind + ":" +
                                                  n.userInfo()
                                                      ->value(QMFeatureChangePropertiesKey)
                                                      .toStringList()
                                                      .join(',')
                                            : kind);
                }));
        for (const QString &key : {QMFeatureProperty::key, QMFeatureProperty::location,
                                   QMFeatureProperty::qualifiers, QMFeatureProperty::displayName})
            m_tokens.push_back(feature.observeKey(this, key, [this](const QString &k, bool prior) {
                // Each observed change calls back twice: prior is true before the value changes,
                // written "<", and false after it, written ">".
                events << (prior ? "<" : ">") + k;
            }));
    }

    // Empties the list as it returns it, so each check sees just the events since the previous
    // one.
    QStringList take() { return std::exchange(events, {}); }
    QStringList events;

private:
    // Declared after events and so destroyed first: observation ends while the list the callbacks
    // write to still exists.
    std::vector<platform::ObserverToken> m_tokens;
};

TEST(QMFeature, NewFeatureDefaults)
{
    const QMFeaturePtr feature = QMFeature::feature();
    // A plain new feature gets a key and a location object with an empty descriptor, so callers
    // need not handle a null location here.
    EXPECT_EQ(feature->key(), QStringLiteral("misc_feature"));
    ASSERT_NE(feature->location(), nullptr);
    EXPECT_EQ(feature->location()->descriptor(), QStringLiteral(""));
    EXPECT_EQ(feature->countOfQualifiers(), 0u);
    // Explicit nulls are kept as given and not replaced by the defaults above, so a location can
    // be null.
    const QMFeaturePtr bare = QMFeature::featureWithKey(QString(), nullptr, {});
    EXPECT_TRUE(bare->key().isNull());
    EXPECT_EQ(bare->location(), nullptr);
}

TEST(QMFeature, PropertyChangesPostWillAndDidWithTheirKeys)
{
    QMFeaturePtr feature = QMFeature::featureWithKey(QStringLiteral("gene"), location("1..10"), {});
    FeatureRecorder recorder(*feature);

    // The notifications enclose the observations. displayName is reported too, although nobody set
    // it, because it is derived from the key.
    feature->setKey(QStringLiteral("CDS"));
    EXPECT_EQ(recorder.take(),
              QStringList({"will:key", "<key", "<displayName", ">key", ">displayName", "did:key"}));
    // Assembled at run time to get a separate string with the same characters: keys are compared
    // by value, so this is no change.
    feature->setKey(QString(QStringLiteral("CD")) + u'S');
    EXPECT_TRUE(recorder.take().isEmpty());

    const QMLocationPtr same = feature->location();
    // Locations are compared by pointer. The same object is no change, while the new object set
    // below is one even though its descriptor is equal.
    feature->setLocation(same);
    EXPECT_TRUE(recorder.take().isEmpty());
    feature->setLocation(location("1..10"));
    EXPECT_EQ(recorder.take(), QStringList({"will:location", "<location", "<displayName",
                                            ">location", ">displayName", "did:location"}));

    // Insert, replace, remove and set must all announce themselves alike, whatever the number of
    // qualifiers involved.
    const QStringList qualifierChange = {"will:qualifiers", "<qualifiers",  "<displayName",
                                         ">qualifiers",     ">displayName", "did:qualifiers"};
    const QMFeatureQualifierPtr gene = qualifier("gene", "abc");
    feature->insertObjectInQualifiersAtIndex(gene, 0);
    EXPECT_EQ(recorder.take(), qualifierChange);
    // Replacing an object by itself is silent; replacing it by another with equal content counts
    // as a change, as with locations.
    feature->replaceObjectInQualifiersAtIndexWithObject(0, gene);
    EXPECT_TRUE(recorder.take().isEmpty());
    feature->replaceObjectInQualifiersAtIndexWithObject(0, qualifier("gene", "abc"));
    EXPECT_EQ(recorder.take(), qualifierChange);
    feature->removeObjectFromQualifiersAtIndex(0);
    EXPECT_EQ(recorder.take(), qualifierChange);
    // Duplicates are allowed, even the same object twice, and both are counted.
    feature->setQualifiers({gene, gene});
    EXPECT_EQ(recorder.take(), qualifierChange);
    EXPECT_EQ(feature->countOfQualifiers(), 2u);
}

TEST(QMFeature, SetFeatureIsOneChangeOfAllThreeKeys)
{
    QMFeaturePtr feature = QMFeature::feature();
    const QMFeaturePtr other = QMFeature::featureWithKey(QStringLiteral("CDS"), location("5..9"),
                                                         {qualifier("gene", "x")});
    FeatureRecorder recorder(*feature);
    // Copies all three properties under a single will/did pair, so that notification observers see
    // one change instead of three.
    feature->setFeature(*other);

    const QStringList events = recorder.take();
    EXPECT_EQ(events.first(), QStringLiteral("will:key,location,qualifiers"));
    EXPECT_EQ(events.last(), QStringLiteral("did:key,location,qualifiers"));
    for (const char *key : {"key", "location", "qualifiers"}) {
        EXPECT_EQ(events.count(QStringLiteral("<") + key), 1) << key;
        EXPECT_EQ(events.count(QStringLiteral(">") + key), 1) << key;
    }
    // displayName depends on each of the three keys, so it is announced once per key even within
    // the one change.
    EXPECT_EQ(events.count(QStringLiteral("<displayName")), 3);
    // The location object is shared with the other feature, not duplicated.
    EXPECT_EQ(feature->location(), other->location());
    EXPECT_TRUE(feature->isEqualToFeature(*other));
}

TEST(QMFeature, ObservationEndsWithItsToken)
{
    QMFeaturePtr feature = QMFeature::feature();
    int told = 0;
    {
        // The address of the counter serves as the observer's identity. The token's scope ends
        // with this block, and the observation with it.
        platform::ObserverToken token = feature->observeKey(&told, QMFeatureProperty::displayName,
                                                            [&](const QString &, bool) { ++told; });
        feature->setKey(QStringLiteral("gene"));
    }
    feature->setKey(QStringLiteral("CDS"));
    // One change calls back before and after, giving 2. The second setKey comes after the token is
    // gone; were it still observed, the count would be 4.
    EXPECT_EQ(told, 2);
}

TEST(QMFeature, EqualityCopiesAndQualifierLookup)
{
    const QList<QMFeatureQualifierPtr> qualifiers = {qualifier("gene", "a"), qualifier("note", "n"),
                                                     qualifier("gene", "b")};
    const QMFeaturePtr a =
        QMFeature::featureWithKey(QStringLiteral("CDS"), location("join(1..5,8..9)"), qualifiers);
    // Built from new qualifier and location objects, so equality and hash must follow content
    // rather than pointers.
    const QMFeaturePtr b = QMFeature::featureWithKey(
        QStringLiteral("CDS"), location("join(1..5,8..9)"),
        {qualifier("gene", "a"), qualifier("note", "n"), qualifier("gene", "b")});
    EXPECT_TRUE(a->isEqualToFeature(*b));
    EXPECT_EQ(a->hash(), b->hash());

    const QMFeaturePtr copy = a->copy();
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->isEqualToFeature(*a));
    // A copy shares the location object but has its own qualifier list, which is why the removal
    // below leaves three in the original.
    EXPECT_EQ(copy->location(), a->location());
    copy->removeObjectFromQualifiersAtIndex(1);
    EXPECT_EQ(a->countOfQualifiers(), 3u);
    EXPECT_FALSE(copy->isEqualToFeature(*a));

    // Comparison must cope with a null location on one side and report inequality.
    EXPECT_FALSE(a->isEqualToFeature(
        *QMFeature::featureWithKey(QStringLiteral("CDS"), nullptr, qualifiers)));
    EXPECT_FALSE(a->isEqualToFeature(
        *QMFeature::featureWithKey(QStringLiteral("gene"), a->location(), qualifiers)));

    // The first match in list order wins. A name without a match gives null here and an empty list
    // from qualifiersWithName, and letter case counts.
    EXPECT_EQ(a->firstQualifierWithName(QStringLiteral("gene")), qualifiers[0]);
    EXPECT_EQ(a->qualifiersWithName(QStringLiteral("gene")),
              QList<QMFeatureQualifierPtr>({qualifiers[0], qualifiers[2]}));
    EXPECT_EQ(a->firstQualifierWithName(QStringLiteral("product")), nullptr);
    EXPECT_TRUE(a->qualifiersWithName(QStringLiteral("Gene")).isEmpty());
}

TEST(QMFeature, SortsByLocationThenDisplayName)
{
    const QMFeaturePtr early =
        QMFeature::featureWithKey(QStringLiteral("gene"), location("1..10"), {});
    // Its name, CDS, sorts before Gene, so a comparison by name first would reverse the expected
    // order of these two.
    const QMFeaturePtr late =
        QMFeature::featureWithKey(QStringLiteral("CDS"), location("50..60"), {});
    // Same location as the next one, which leaves the display names to decide: "Misc. feature: A"
    // against "Misc. feature: B".
    const QMFeaturePtr sameA = QMFeature::featureWithKey(
        QStringLiteral("misc_feature"), location("50..60"), {qualifier("label", "A")});
    const QMFeaturePtr sameB = QMFeature::featureWithKey(
        QStringLiteral("misc_feature"), location("50..60"), {qualifier("label", "B")});
    EXPECT_LT(early->compareLocation(*late), 0);
    EXPECT_GT(late->compareLocation(*early), 0);
    EXPECT_LT(sameA->compareLocation(*sameB), 0);
    // A feature without a location sorts before one that has it.
    EXPECT_LT(
        QMFeature::featureWithKey(QStringLiteral("gene"), nullptr, {})->compareLocation(*early), 0);
}

TEST(QMFeature, DisplayNameJoinsTheTypeNameAndTheMostTellingQualifier)
{
    // Without the loaded definitions, names would fall back to the bare key, as in the last case
    // below. Failing here points to the cause instead of to each case.
    ASSERT_NE(
        QMFeatureDefinitions::sharedDefinitions().featureTypeWithName(QStringLiteral("source")),
        nullptr);
    // The cases fix an order of preference: label beats organism, product beats protein_id, which
    // beats gene, and standard_name beats product. Organism counts for source but not for CDS. Of
    // two gene qualifiers the later one is used, an empty text is passed over, and an unknown key
    // stands for itself.
    const struct
    {
        const char *key;
        QList<QMFeatureQualifierPtr> qualifiers;
        const char *displayName;
    } cases[] = {
        {"source",
         {qualifier("organism", "Homo sapiens"), qualifier("label", "clone 7")},
         "Source: clone 7"},
        {"source", {qualifier("organism", "Homo sapiens")}, "Source: Homo sapiens"},
        {"CDS", {qualifier("organism", "Homo sapiens")}, "CDS"},
        {"CDS",
         {qualifier("gene", "adh"), qualifier("protein_id", "P1.1"), qualifier("product", "ADH")},
         "CDS: ADH"},
        {"CDS", {qualifier("gene", "adh"), qualifier("protein_id", "P1.1")}, "CDS: P1.1"},
        {"gene", {qualifier("gene", "adh"), qualifier("gene", "adh2")}, "Gene: adh2"},
        {"gene", {qualifier("standard_name", ""), qualifier("gene", "adh")}, "Gene: adh"},
        {"misc_feature",
         {qualifier("product", "x"), qualifier("standard_name", "std")},
         "Misc. feature: std"},
        {"misc_feature", {}, "Misc. feature"},
        {"no_such_key", {qualifier("label", "L")}, "no_such_key: L"},
    };
    for (const auto &c : cases) {
        const QMFeaturePtr feature =
            QMFeature::featureWithKey(QString::fromLatin1(c.key), location("1..2"), c.qualifiers);
        EXPECT_EQ(feature->displayName(), QString::fromUtf8(c.displayName));
    }
    // Compares "CDS" with "Gene", and works on features without a location.
    EXPECT_LT(
        QMFeature::featureWithKey(QStringLiteral("CDS"), nullptr, {})
            ->compareDisplayName(*QMFeature::featureWithKey(QStringLiteral("gene"), nullptr, {})),
        0);
}

} // namespace
