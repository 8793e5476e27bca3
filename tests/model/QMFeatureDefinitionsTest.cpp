/*
 * Checks how feature definitions are read from a property list and looked up afterwards. One group
 * of tests writes small dictionaries to temporary files and reads them back, which lets dangling
 * names, absent entries and unreadable files be tried in isolation. Another test swaps the
 * process-wide bundle root and alert presenter to see what default construction does when its
 * resource is absent. The last group takes the application's own resource from the build tree,
 * first as raw data to check its cross references, then through the class to check that well-known
 * keys arrive.
 */
#include "model/QMFeatureDefinitions.h"
#include "platform/AlertPresenter.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reduces a list to its dictionary keys, so that one comparison covers both content and order. The
// key is not the display name: the type shown as "Codon start" appears here as "codon_start".
QStringList names(const QList<QMFeatureQualifierTypePtr> &types)
{
    QStringList list;
    for (const auto &type : types)
        list << type->name();
    return list;
}

QStringList names(const QList<QMFeatureTypePtr> &types)
{
    QStringList list;
    for (const auto &type : types)
        list << type->name();
    return list;
}

class FeatureDefinitionsFile : public testing::Test
{
protected:
    // Numbers the files, so a second call in one test gives defs2.plist and leaves defs1.plist
    // untouched. A failed write is recorded as a test failure, but the path is still returned and
    // the test goes on.
    QString write(const QVariant &root)
    {
        const QString path = m_dir.filePath(QStringLiteral("defs%1.plist").arg(++m_count));
        EXPECT_TRUE(platform::PropertyList::writeXMLFile(root, path));
        return path;
    }

    // Builds a root whose sections refer to each other by name: keys list qualifiers, and
    // qualifiers name a vocabulary. Some references dangle on purpose: "odd" names a vocabulary
    // that is not there, and CDS lists "undefined_one" and "also_undefined". CDS also lists
    // "product" as both required and optional. Several tests depend on these details, so check
    // their expected lists before changing an entry.
    QVariantMap fixture() const
    {
        const auto qualifier = [](const char *display) {
            return QVariantMap{{"name", QString::fromLatin1(display)}};
        };
        return {
            {"vocabularies",
             QVariantMap{{"codon_start", QVariantMap{{"1", "first"}, {"2", "second"}}}}},
            {"qualifiers",
             QVariantMap{
                 {"gene", qualifier("Gene")},
                 {"note", qualifier("note")},
                 {"product", qualifier("Product")},
                 {"codon_start", QVariantMap{{"name", "Codon start"},
                                             {"definition", "Where the first codon begins."},
                                             {"type", "controlled"},
                                             {"format", "1, 2 or 3"},
                                             {"vocabulary", "codon_start"},
                                             {"example", "/codon_start=2"}}},
                 {"odd", QVariantMap{{"vocabulary", "no_such_vocabulary"}}},
             }},
            {"keys",
             QVariantMap{
                 {"CDS", QVariantMap{{"name", "coding sequence"},
                                     {"definition", "Translated bases."},
                                     {"mol_scope", "DNA"},
                                     {"req_qual", QStringList{"product", "undefined_one"}},
                                     {"opt_qual",
                                      QStringList{"product", "note", "gene", "also_undefined"}},
                                     {"references", QVariantList{"one", "two"}}}},
                 {"aCDS", QVariantMap{{"name", "Coding Sequence"}}},
                 {"gene", QVariantMap{{"name", "Gene"}, {"req_qual", QStringList{"gene"}}}},
             }},
        };
    }

private:
    // Lives as long as one test and removes the written files when it is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(FeatureDefinitionsFile, ReadsQualifiersThenKeysWithTheirLists)
{
    const QMFeatureDefinitions definitions(write(fixture()));

    // Letter case of display names ignored; equal display names ordered by key.
    EXPECT_EQ(names(definitions.featureTypes()), QStringList({"aCDS", "CDS", "gene"}));
    // "odd" has no display name and so comes first. The others follow as Codon start, Gene, note,
    // Product; an order that respected letter case would put "note" after "Product".
    EXPECT_EQ(names(definitions.qualifierTypes()),
              QStringList({"odd", "codon_start", "gene", "note", "product"}));

    const QMFeatureTypePtr cds = definitions.featureTypeWithName(QStringLiteral("CDS"));
    // Stops the test here on a null result, because the next lines dereference it.
    ASSERT_NE(cds, nullptr);
    EXPECT_EQ(cds->displayName(), QStringLiteral("coding sequence"));
    EXPECT_EQ(cds->definition(), QStringLiteral("Translated bases."));
    EXPECT_EQ(cds->moleculeScope(), QStringLiteral("DNA"));
    // An entry absent from the file reads as a null string, which isEmpty() could not tell from
    // one that is present but empty.
    EXPECT_TRUE(cds->organismScope().isNull());
    EXPECT_TRUE(cds->comment().isNull());
    EXPECT_EQ(cds->references(), QVariantList({"one", "two"}));
    // "undefined_one" has no entry among the qualifiers and is dropped from the list without
    // making the read fail.
    EXPECT_EQ(names(cds->mandatoryQualifiers()), QStringList({"product"}));
    // The file lists product, note, gene; the result is ordered by display name instead. Being
    // required does not remove "product" from the optional list.
    EXPECT_EQ(names(cds->optionalQualifiers()), QStringList({"gene", "note", "product"}));
    // The union of both lists names each qualifier once: one required and three optional entries
    // give three names, since "product" is shared.
    EXPECT_EQ(names(cds->validQualifiers()), QStringList({"gene", "note", "product"}));
    // Compares pointers, so the feature type must refer to the same object that a lookup by name
    // returns, not to an equal one.
    EXPECT_EQ(cds->mandatoryQualifiers().first(),
              definitions.qualifierTypeWithName(QStringLiteral("product")));

    const QMFeatureTypePtr gene = definitions.featureTypeWithName(QStringLiteral("gene"));
    // This key has no optional list in the fixture, which reads as an empty list and leaves the
    // required qualifier as the whole valid set.
    EXPECT_EQ(names(gene->validQualifiers()), QStringList({"gene"}));
    EXPECT_TRUE(gene->optionalQualifiers().isEmpty());
    // Lookup goes by the exact key. "Gene" is the display name of this type and finds nothing.
    EXPECT_EQ(definitions.featureTypeWithName(QStringLiteral("Gene")), nullptr);
}

TEST_F(FeatureDefinitionsFile, QualifierTypesTakeTheirVocabulary)
{
    const QMFeatureDefinitions definitions(write(fixture()));
    const QMFeatureQualifierTypePtr codonStart =
        definitions.qualifierTypeWithName(QStringLiteral("codon_start"));
    ASSERT_NE(codonStart, nullptr);
    EXPECT_EQ(codonStart->displayName(), QStringLiteral("Codon start"));
    EXPECT_EQ(codonStart->dataType(), QStringLiteral("controlled"));
    EXPECT_EQ(codonStart->format(), QStringLiteral("1, 2 or 3"));
    EXPECT_EQ(codonStart->example(), QStringLiteral("/codon_start=2"));
    // The fixture's entry says nothing about multiple instances, so this is the default.
    EXPECT_FALSE(codonStart->allowMultipleInstances());
    ASSERT_TRUE(codonStart->vocabulary().has_value());
    EXPECT_EQ(codonStart->vocabulary()->keys(), QStringList({"1", "2"}));
    EXPECT_EQ(codonStart->vocabulary(),
              definitions.vocabularyWithName(QStringLiteral("codon_start")));

    const QMFeatureQualifierTypePtr odd = definitions.qualifierTypeWithName(QStringLiteral("odd"));
    // A vocabulary name that resolves to nothing gives the same result as naming none, as "gene"
    // shows below.
    EXPECT_FALSE(odd->vocabulary().has_value());
    EXPECT_TRUE(odd->displayName().isNull());
    EXPECT_FALSE(
        definitions.qualifierTypeWithName(QStringLiteral("gene"))->vocabulary().has_value());
    EXPECT_FALSE(definitions.vocabularyWithName(QStringLiteral("no_such_vocabulary")).has_value());
}

TEST_F(FeatureDefinitionsFile, UnreadableFilesChangeNothing)
{
    QMFeatureDefinitions definitions(write(fixture()));
    // The file is a well-formed property list, but its root is a list, and the reader needs a
    // dictionary there.
    EXPECT_FALSE(definitions.readFromFile(write(QVariantList{"not", "a", "dictionary"})));
    EXPECT_FALSE(definitions.readFromFile(QStringLiteral("/nonexistent/defs.plist")));
    // The fixture's three keys survive both failed reads, so a failed read must not clear what was
    // loaded before it.
    EXPECT_EQ(definitions.featureTypes().size(), 3);

    // A constructor has no result to report failure with; the object is usable but empty, and
    // lookups give null.
    const QMFeatureDefinitions missing(QStringLiteral("/nonexistent/defs.plist"));
    EXPECT_TRUE(missing.featureTypes().isEmpty());
    EXPECT_TRUE(missing.qualifierTypes().isEmpty());
    EXPECT_EQ(missing.featureTypeWithName(QStringLiteral("CDS")), nullptr);
}

// Keeps the informative text of each alert and answers at once with the first button, so no test
// waits for a user.
class RecordingPresenter : public platform::AlertPresenter
{
public:
    int runModal(const platform::Alert &alert) override
    {
        alerts << alert.informativeText;
        return platform::AlertFirstButtonReturn;
    }
    // Runs the completion before returning and goes through runModal, so sheets and modal alerts
    // land in the same list.
    void beginSheet(const platform::Alert &alert, QObject *, Completion completion) override
    {
        completion(runModal(alert));
    }
    QStringList alerts;
};

TEST(QMFeatureDefinitions, MissingResourceAlertsAndLeavesTheVocabularyEmpty)
{
    QTemporaryDir emptyRoot;
    // The bundle root is shared by the whole process, so it is saved here and put back as soon as
    // the object has been built.
    const QString previousRoot = platform::Bundle::mainBundle().bundlePath();
    RecordingPresenter presenter;
    platform::AlertPresenter::setCurrent(&presenter);
    platform::Bundle::setMainBundleRoot(emptyRoot.path());
    const QMFeatureDefinitions definitions;
    platform::Bundle::setMainBundleRoot(previousRoot);
    // The presenter is a local object registered by address; it has to be unregistered before it
    // goes out of scope.
    platform::AlertPresenter::setCurrent(nullptr);

    EXPECT_TRUE(definitions.featureTypes().isEmpty());
    // Exactly one alert is expected, and the check must stop the test on an empty list because
    // first() needs an element.
    ASSERT_EQ(presenter.alerts.size(), 1);
    EXPECT_TRUE(presenter.alerts.first().contains(QStringLiteral("FeatureTableDefinitions.plist")));
}

// The resource the application carries.
class FeatureTableResource : public testing::Test
{
protected:
    // Runs once for the whole suite, so the resource is parsed a single time and the tests share
    // the result without changing it.
    static void SetUpTestSuite()
    {
        path = QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT
                              "/share/tarmelo/resources/FeatureTableDefinitions.plist");
        // A file that cannot be read gives an empty map rather than a crash; the size checks in
        // the first test then fail.
        root = platform::PropertyList::readFile(path).value_or(QVariant()).toMap();
    }
    static inline QString path;
    static inline QVariantMap root;
};

// Looks at the raw dictionaries on purpose. QMFeatureDefinitions drops undefined qualifier names
// silently, so a misspelt name in the resource would not show up through the class.
TEST_F(FeatureTableResource, NamesOnlyDefinedQualifiersAndVocabularies)
{
    const QVariantMap keys = root.value(QStringLiteral("keys")).toMap();
    const QVariantMap qualifiers = root.value(QStringLiteral("qualifiers")).toMap();
    const QVariantMap vocabularies = root.value(QStringLiteral("vocabularies")).toMap();
    // Lower bounds, not exact counts. Without them the loops below would pass over empty maps and
    // prove nothing.
    ASSERT_GT(keys.size(), 50);
    ASSERT_GT(qualifiers.size(), 80);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QVariantMap key = it.value().toMap();
        EXPECT_FALSE(key.value("name").toString().isEmpty()) << it.key().toStdString();
        EXPECT_FALSE(key.value("definition").toString().isEmpty()) << it.key().toStdString();
        const QStringList listed =
            key.value("req_qual").toStringList() + key.value("opt_qual").toStringList();
        for (const QString &name : listed)
            EXPECT_TRUE(qualifiers.contains(name))
                << it.key().toStdString() << " names " << name.toStdString();
    }
    for (auto it = qualifiers.cbegin(); it != qualifiers.cend(); ++it) {
        const QString vocabulary = it.value().toMap().value("vocabulary").toString();
        // A qualifier without a vocabulary gives a null string here, which is allowed; any name
        // that is given must exist.
        EXPECT_TRUE(vocabulary.isNull() || vocabularies.contains(vocabulary))
            << it.key().toStdString();
    }
}

TEST_F(FeatureTableResource, CarriesTheCommonKeysAndQualifiers)
{
    const QMFeatureDefinitions definitions(path);
    for (const char *key :
         {"source",      "gene",           "CDS",         "mRNA",        "exon",
          "intron",      "misc_feature",   "rRNA",        "tRNA",        "ncRNA",
          "misc_RNA",    "promoter",       "5'UTR",       "3'UTR",       "sig_peptide",
          "mat_peptide", "repeat_region",  "repeat_unit", "primer_bind", "variation",
          "regulatory",  "mobile_element", "assembly_gap"})
        EXPECT_NE(definitions.featureTypeWithName(QString::fromLatin1(key)), nullptr) << key;

    const QMFeatureTypePtr source = definitions.featureTypeWithName(QStringLiteral("source"));
    // Compared as a whole list, so an additional required qualifier or a changed order fails too.
    // The CDS check below asks only for presence.
    EXPECT_EQ(names(source->mandatoryQualifiers()), QStringList({"mol_type", "organism"}));
    const QMFeatureTypePtr cds = definitions.featureTypeWithName(QStringLiteral("CDS"));
    for (const char *name :
         {"gene", "product", "protein_id", "translation", "note", "db_xref", "codon_start",
          "transl_table", "locus_tag", "pseudo", "standard_name", "label"})
        EXPECT_TRUE(names(cds->validQualifiers()).contains(QString::fromLatin1(name))) << name;

    const auto codonStart =
        definitions.qualifierTypeWithName(QStringLiteral("codon_start"))->vocabulary();
    ASSERT_TRUE(codonStart.has_value());
    EXPECT_EQ(codonStart->keys(), QStringList({"1", "2", "3"}));
    const auto molType =
        definitions.qualifierTypeWithName(QStringLiteral("mol_type"))->vocabulary();
    ASSERT_TRUE(molType.has_value());
    EXPECT_TRUE(molType->contains(QStringLiteral("genomic DNA")));
    EXPECT_TRUE(molType->contains(QStringLiteral("mRNA")));
}

} // namespace
