/*
 * Checks file format descriptions, the table built from them and the links between formats and
 * document types. The first tests build single formats from dictionaries to fix how loosely typed
 * entries are read. The table tests use the build tree's bundle or a temporary one; since the
 * table is built once and kept, each change of bundle root is followed by a reset. The last test
 * runs the installed seqret to compare the table's claims with what that program really reads and
 * writes.
 */
#include "model/QMFileFormat.h"
#include "model/QMTrace.h"
#include "platform/AppResources.h"
#include "platform/Bundle.h"
#include "support/BuildTreeBundle.h"
#include "support/BundleFixture.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QMFileFormat formatOf(const QVariantMap &dict, const QString &identifier = QStringLiteral("x"))
{
    return QMFileFormat(dict, identifier);
}

QMFileFormat formatWith(const QString &key, const QVariant &value)
{
    return formatOf({{key, value}});
}

// Gives each test a freshly built table. The tests that move the bundle root rely on the teardown
// to undo it.
class QMFileFormatTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is set before the reset, so that whichever lookup comes next builds the table
        // from the build tree.
        useBuildTreeBundle();
        QMFileFormat::resetForTesting();
    }
    void TearDown() override
    {
        // Repeated after the test because some tests leave the root at a temporary directory that
        // is gone by now.
        useBuildTreeBundle();
        QMFileFormat::resetForTesting();
    }
};

} // namespace

TEST(QMFileFormat, TypedGettersAcceptEveryStoredForm)
{
    const QString key = QStringLiteral("key");
    const QVariantList list{QStringLiteral("embl"), QStringLiteral("em")};

    // Three stored forms give a list: a list is returned as is, a string is split at commas, and a
    // number becomes a single element that keeps its type. A dictionary or an absent key gives an
    // empty list.
    EXPECT_EQ(formatWith(key, list).arrayForKey(key), list);
    EXPECT_EQ(formatWith(key, QStringLiteral("embl,em")).arrayForKey(key), list);
    EXPECT_EQ(formatWith(key, qint64(5)).arrayForKey(key), QVariantList{qint64(5)});
    EXPECT_TRUE(formatWith(key, QVariantMap{}).arrayForKey(key).isEmpty());
    EXPECT_TRUE(formatOf({}).arrayForKey(key).isEmpty());

    EXPECT_EQ(formatWith(key, QStringLiteral("PDB")).stringForKey(key), QStringLiteral("PDB"));
    // The reverse of the split above: list elements are joined by commas, without spaces.
    EXPECT_EQ(formatWith(key, list).stringForKey(key), QStringLiteral("embl,em"));
    // Numbers are cut to their integer part, not rounded: 3.7 gives "3".
    EXPECT_EQ(formatWith(key, 3.7).stringForKey(key), QStringLiteral("3"));
    EXPECT_EQ(formatWith(key, qint64(-2)).stringForKey(key), QStringLiteral("-2"));
    // Raw bytes are not taken as text and read like an absent key.
    EXPECT_TRUE(formatWith(key, QByteArray("x")).stringForKey(key).isNull());
    EXPECT_TRUE(formatOf({}).stringForKey(key).isNull());

    // Yes, no, true and false in any letter case become booleans, digits become an integer, and
    // other text becomes the integer 0. Stored numbers keep their type. A list or an absent value
    // gives an invalid variant, which differs from 0.
    const struct
    {
        QVariant stored;
        QVariant expected;
    } numbers[] = {
        {QStringLiteral("Yes"), true},
        {QStringLiteral("TRUE"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("False"), false},
        {QStringLiteral("12"), 12},
        {QStringLiteral("maybe"), 0},
        {qint64(7), qint64(7)},
        {2.5, 2.5},
        {true, true},
        {list, QVariant()},
        {QVariant(), QVariant()},
    };
    for (const auto &n : numbers) {
        const QVariant number = formatWith(key, n.stored).numberForKey(key);
        EXPECT_EQ(number, n.expected) << n.stored.toString().toStdString();
        // QVariant compares numbers of different types by value, so true would equal 1. Comparing
        // the type as well keeps booleans and integers apart.
        EXPECT_EQ(number.typeId(), n.expected.typeId()) << n.stored.toString().toStdString();
    }
}

TEST(QMFileFormat, NamedGettersReadTheirKeys)
{
    const QMFileFormat embl = formatOf({{QMFormatName, QStringLiteral("EMBL")},
                                        {QMFormatEMBOSSIDs, QStringLiteral("embl,em")},
                                        {QMFormatJmolID, QVariantList{QStringLiteral("a"), 1}},
                                        {QMFormatMRSScripts, QStringLiteral("embl")}},
                                       QStringLiteral("embl"));
    EXPECT_EQ(embl.identifier(), QStringLiteral("embl"));
    EXPECT_EQ(embl.name(), QStringLiteral("EMBL"));
    // The first EMBOSS name is the ID and the remaining ones are aliases, so "embl,em" gives
    // "embl" and one alias.
    EXPECT_EQ(embl.EMBOSSID(), QStringLiteral("embl"));
    EXPECT_EQ(embl.EMBOSSAliases(), QStringList{QStringLiteral("em")});
    // Unlike the EMBOSS names, a Jmol list is not cut to its first element but joined into one
    // string.
    EXPECT_EQ(embl.jmolID(), QStringLiteral("a,1"));
    EXPECT_EQ(embl.mrsScriptNames(), QStringList{QStringLiteral("embl")});
    EXPECT_EQ(embl.stadenID(), 0);

    const QMFileFormat none = formatOf({});
    EXPECT_TRUE(none.EMBOSSID().isNull());
    EXPECT_TRUE(none.EMBOSSAliases().isEmpty());
    EXPECT_TRUE(none.name().isNull());
    // A single name is the ID alone and must not show up again as an alias.
    EXPECT_TRUE(formatWith(QMFormatEMBOSSIDs, QStringList{QStringLiteral("fasta")})
                    .EMBOSSAliases()
                    .isEmpty());

    // An absent number and a stored "0" both read as 0, so 0 cannot identify a format. "yes" first
    // becomes true and then 1.
    const struct
    {
        QVariant stored;
        int expected;
    } stadenIDs[] = {{QStringLiteral("0"), 0},
                     {QVariant(), 0},
                     {qint64(7), 7},
                     {QStringLiteral("12"), 12},
                     {QStringLiteral("yes"), 1}};
    for (const auto &s : stadenIDs)
        EXPECT_EQ(formatWith(QMFormatStadenID, s.stored).stadenID(), s.expected)
            << s.stored.toString().toStdString();
}

TEST(QMFileFormat, ContentAndSupportTestsLookForTheirWords)
{
    // Mixes comma strings and lists on purpose, since the tests for words must work with either
    // form.
    const QMFileFormat both =
        formatOf({{QMFormatContent, QStringLiteral("seq,aln")},
                  {QMFormatSequenceContent, QVariantList{QStringLiteral("nuc")}},
                  {QMFormatEMBOSSSupport, QStringLiteral("read")},
                  {QMFormatStadenSupport, QStringLiteral("read,write")}});
    EXPECT_TRUE(both.supportsSequence());
    EXPECT_TRUE(both.supportsAlignment());
    // True for "seq" without "aln". Here both are present, so the format may hold several
    // sequences.
    EXPECT_FALSE(both.oneSequenceOnly());
    EXPECT_FALSE(both.supportsTrace());
    EXPECT_FALSE(both.supportsStructure());
    EXPECT_TRUE(both.supportsNucleic());
    EXPECT_FALSE(both.supportsProtein());
    EXPECT_FALSE(both.supportsFeatureTable());
    EXPECT_TRUE(both.EMBOSSReadable());
    EXPECT_FALSE(both.EMBOSSWritable());
    EXPECT_TRUE(both.stadenReadable());
    EXPECT_TRUE(both.stadenWritable());
    EXPECT_FALSE(both.jmolReadable());

    EXPECT_TRUE(formatWith(QMFormatContent, QStringLiteral("seq")).oneSequenceOnly());
    EXPECT_FALSE(formatWith(QMFormatContent, QStringLiteral("aln")).oneSequenceOnly());
    // Words are whole elements: no trimming, no substrings.
    EXPECT_FALSE(formatWith(QMFormatContent, QStringLiteral("seq, aln")).supportsAlignment());
    EXPECT_FALSE(formatWith(QMFormatContent, QStringLiteral("sequence")).supportsSequence());

    // Native support follows from the identifier alone; the dictionaries here are empty.
    EXPECT_TRUE(formatOf({}, QStringLiteral("embl")).nativeReadable());
    EXPECT_TRUE(formatOf({}, QStringLiteral("raw")).nativeWritable());
    EXPECT_FALSE(formatOf({}, QStringLiteral("gb")).nativeReadable());
    EXPECT_FALSE(formatOf({}, QStringLiteral("msf")).nativeWritable());
}

TEST(QMFileFormat, MadeOnlyFromADictionaryAndComparedByName)
{
    // A value that is not a dictionary gives null instead of an empty format, so callers have to
    // check the result.
    EXPECT_EQ(QMFileFormat::withFileFormatDictionary(QStringLiteral("embl"), QStringLiteral("x")),
              nullptr);
    const auto format = QMFileFormat::withFileFormatDictionary(
        QVariantMap{{QMFormatName, QStringLiteral("GenBank")}}, QStringLiteral("gb"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->dict().value(QMFormatName), QVariant(QStringLiteral("GenBank")));

    EXPECT_EQ(format->nameCaseInsensitiveCompare(QStringLiteral("genbank")), 0);
    EXPECT_LT(format->nameCaseInsensitiveCompare(QStringLiteral("NEXUS")), 0);
    // Ignoring case, "GenBank" comes after "embl"; by character code the capital G would come
    // first. This call also uses the overload that takes a format.
    EXPECT_GT(format->nameCaseInsensitiveCompare(formatWith(QMFormatName, QStringLiteral("embl"))),
              0);
}

TEST_F(QMFileFormatTableTest, TheResourceTableAnswersLookups)
{
    const QMFileFormat *embl = QMFileFormat::formatWithIdentifier(QStringLiteral("embl"));
    ASSERT_NE(embl, nullptr);
    EXPECT_EQ(embl->name(), QStringLiteral("EMBL"));
    // Repeated lookups return the same object, so formats can be compared by pointer, as the
    // checks below do.
    EXPECT_EQ(QMFileFormat::formatWithIdentifier(QStringLiteral("embl")), embl) << "made once";
    EXPECT_EQ(QMFileFormat::formatWithName(QStringLiteral("EMBL")), embl);
    // Lookup by name respects letter case although sorting ignores it: "EMBL" is the name, "embl"
    // the identifier.
    EXPECT_EQ(QMFileFormat::formatWithName(QStringLiteral("embl")), nullptr) << "exact name";
    EXPECT_EQ(QMFileFormat::formatWithIdentifier(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(QMFileFormat::formatWithIdentifier(QString()), nullptr);

    EXPECT_EQ(QMFileFormat::formatForDocumentType(QStringLiteral("EMBL")), embl);
    EXPECT_EQ(QMFileFormat::documentTypeForFormat(embl), QStringLiteral("EMBL"));
    // A document type that belongs to no format and one that is unknown both give null.
    EXPECT_EQ(QMFileFormat::formatForDocumentType(QStringLiteral("Sequence")), nullptr);
    EXPECT_EQ(QMFileFormat::formatForDocumentType(QStringLiteral("Orlendo Database")), nullptr);
    // Null is accepted, so the result of a failed lookup can be passed straight on.
    EXPECT_TRUE(QMFileFormat::documentTypeForFormat(nullptr).isNull());

    for (const char *identifier : {"embl", "swissprot", "fasta", "raw", "gb", "scf", "pdb"})
        EXPECT_NE(QMFileFormat::formatWithIdentifier(QString::fromLatin1(identifier)), nullptr)
            << identifier;
    const QMFileFormat *swissprot = QMFileFormat::formatWithIdentifier(QStringLiteral("swissprot"));
    EXPECT_TRUE(swissprot->supportsProtein() && swissprot->supportsFeatureTable());
    EXPECT_FALSE(swissprot->supportsNucleic());
    EXPECT_TRUE(embl->supportsNucleic() && embl->supportsFeatureTable());
    EXPECT_FALSE(embl->supportsProtein()) << "EMBOSS refuses protein entries as EMBL";
    EXPECT_TRUE(QMFileFormat::formatWithIdentifier(QStringLiteral("pdb"))->jmolReadable());

    const QStringList identifiers = QMFileFormat::allFormatIdentifiers();
    // Identifiers are sorted by their own characters, but formats by name without regard to case.
    // The two lists have equal size, yet the same index need not mean the same format.
    EXPECT_TRUE(std::is_sorted(identifiers.cbegin(), identifiers.cend()));
    const QList<const QMFileFormat *> formats = QMFileFormat::allFormats();
    ASSERT_EQ(formats.size(), identifiers.size());
    EXPECT_TRUE(std::is_sorted(formats.cbegin(), formats.cend(),
                               [](const QMFileFormat *a, const QMFileFormat *b) {
                                   return a->nameCaseInsensitiveCompare(*b) < 0;
                               }));
}

TEST_F(QMFileFormatTableTest, DocumentTypesAndFormatsAgree)
{
    const QVariantList types = platform::Bundle::mainBundle()
                                   .objectForInfoDictionaryKey(platform::CFBundleDocumentTypes)
                                   .toList();
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first().toMap().value(platform::CFBundleTypeName),
              QVariant(QStringLiteral("Sequence")))
        << "the default type comes first";
    for (const QVariant &type : types) {
        const QVariantMap entry = type.toMap();
        // Types without a format entry, such as the default one, have no counterpart in the table
        // and are left out.
        if (!entry.contains(QMFormat))
            continue;
        const QString name = entry.value(platform::CFBundleTypeName).toString();
        // Goes from type name to format and back. If two types named the same format, one of them
        // would fail to return to its own name.
        const QMFileFormat *format = QMFileFormat::formatForDocumentType(name);
        ASSERT_NE(format, nullptr) << name.toStdString();
        EXPECT_EQ(QMFileFormat::documentTypeForFormat(format), name);
        EXPECT_FALSE(entry.value(platform::CFBundleTypeExtensions).toList().isEmpty())
            << name.toStdString();
    }
    // Every format that a document can save in has a document type.
    for (const QMFileFormat *format : QMFileFormat::allFormats()) {
        if (format->EMBOSSWritable() || format->stadenWritable()) {
            EXPECT_FALSE(QMFileFormat::documentTypeForFormat(format).isNull())
                << format->identifier().toStdString();
        }
    }
}

TEST_F(QMFileFormatTableTest, TraceFormatsCarryTheLibrarysNumbers)
{
    // Pairs each identifier with the number stored in the table and says whether that format can
    // be written. These numbers are handed to QMTrace, so an entry with a wrong number would stand
    // for a different format.
    const struct
    {
        const char *identifier;
        int number;
        bool writable;
    } traces[] = {{"scf", 1, true}, {"abi", 2, false}, {"alf", 3, false}, {"pln", 4, true},
                  {"exp", 5, true}, {"ztr", 7, true},  {"sff", 12, false}};
    for (const auto &t : traces) {
        const QMFileFormat *format =
            QMFileFormat::formatWithIdentifier(QString::fromLatin1(t.identifier));
        ASSERT_NE(format, nullptr) << t.identifier;
        EXPECT_EQ(format->stadenID(), t.number) << t.identifier;
        EXPECT_TRUE(format->supportsTrace() && format->stadenReadable()) << t.identifier;
        EXPECT_EQ(format->stadenWritable(), t.writable) << t.identifier;
        // Whether a trace can be written is stated in two places, the resource and QMTrace. This
        // keeps them in agreement: a format added to one must be added to the other.
        EXPECT_EQ(QMTrace::canWriteStadenFormat(t.number), t.writable) << t.identifier;
    }
    for (const QMFileFormat *format : QMFileFormat::allFormats()) {
        if (format->stadenReadable() || format->stadenWritable()) {
            // 0 is also what an absent number reads as, so a format that claims Staden support
            // must carry another value.
            EXPECT_NE(format->stadenID(), 0) << format->identifier().toStdString();
        }
    }
}

TEST_F(QMFileFormatTableTest, BuiltFromTheBundleSkippingWhatIsNoEntry)
{
    BundleFixture fixture;
    // One usable type among three that must be skipped without harm: a format given as a number,
    // no format at all, and an element that is not a dictionary.
    ASSERT_TRUE(fixture.writeInfo(QVariantMap{
        {platform::CFBundleDocumentTypes,
         QVariantList{
             QVariantMap{{platform::CFBundleTypeName, QStringLiteral("A file")},
                         {QMFormat, QStringLiteral("a")}},
             QVariantMap{{platform::CFBundleTypeName, QStringLiteral("Numbered")}, {QMFormat, 5}},
             QVariantMap{{platform::CFBundleTypeName, QStringLiteral("Plain")}},
             QStringLiteral("not a type")}}}));
    // An empty dictionary still counts as an entry, so "b" becomes a format without a name. "c" is
    // a string and is left out.
    ASSERT_TRUE(fixture.writeResourcePropertyList(
        QStringLiteral("Formats.plist"),
        QVariantMap{{QStringLiteral("a"), QVariantMap{{QMFormatName, QStringLiteral("A")}}},
                    {QStringLiteral("b"), QVariantMap{}},
                    {QStringLiteral("c"), QStringLiteral("not an entry")}}));
    // Root first, then reset: the next lookup builds the table from whatever bundle is current at
    // that moment.
    platform::Bundle::setMainBundleRoot(fixture.root());
    QMFileFormat::resetForTesting();

    EXPECT_EQ(QMFileFormat::allFormatIdentifiers(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(QMFileFormat::formatForDocumentType(QStringLiteral("A file")),
              QMFileFormat::formatWithIdentifier(QStringLiteral("a")));
    EXPECT_EQ(QMFileFormat::formatForDocumentType(QStringLiteral("Numbered")), nullptr);
    EXPECT_EQ(QMFileFormat::formatForDocumentType(QStringLiteral("Plain")), nullptr);
    // "b" exists, but no document type names it, which gives a null name and not an error.
    EXPECT_TRUE(
        QMFileFormat::documentTypeForFormat(QMFileFormat::formatWithIdentifier(QStringLiteral("b")))
            .isNull());
}

TEST_F(QMFileFormatTableTest, WithoutTheResourceTheTableIsEmptyAfterTheAlert)
{
    // Fetched before the reset, to check at the end that the pointer outlives the table it came
    // from.
    const QMFileFormat *kept = QMFileFormat::formatWithIdentifier(QStringLiteral("embl"));
    BundleFixture fixture;
    // The bundle has its information file but no Formats.plist, so that resource alone is missing.
    ASSERT_TRUE(
        fixture.writeInfo(QVariantMap{{platform::CFBundleName, QStringLiteral("Tarmelo")}}));
    platform::Bundle::setMainBundleRoot(fixture.root());
    platform::AppResources::shared().resetForTesting();
    QMFileFormat::resetForTesting();
    // Has to exist before the first lookup, because that lookup builds the table and raises the
    // alert.
    RecordingAlertPresenter presenter;

    EXPECT_TRUE(QMFileFormat::allFormats().isEmpty());
    EXPECT_EQ(QMFileFormat::formatWithIdentifier(QStringLiteral("embl")), nullptr);
    EXPECT_EQ(QMFileFormat::formatWithName(QStringLiteral("EMBL")), nullptr);
    // Three lookups, one alert: an empty table counts as built, so a missing resource is not
    // searched for and reported again on each call.
    ASSERT_EQ(presenter.records.size(), 1) << "one alert: the table is built once";
    EXPECT_TRUE(presenter.records[0].alert.informativeText.startsWith(
        QStringLiteral("The resource Formats.plist couldn't be found")));
    // The null check keeps a failed first lookup from crashing the test; it then shows as an empty
    // name.
    EXPECT_EQ(kept == nullptr ? QString() : kept->name(), QStringLiteral("EMBL"))
        << "formats handed out earlier stay valid";
}

namespace {

// Feeds the input to seqret and returns its standard output. ok is true if the process finished
// within 20 seconds, exited normally and returned 0; otherwise the output may be partial, so
// callers check ok first. The added -auto stops the program from prompting, which nobody could
// answer here.
QByteArray runSeqret(const QStringList &arguments, const QByteArray &input, bool *ok)
{
    QProcess process;
    process.start(QStringLiteral("seqret"), arguments + QStringList{QStringLiteral("-auto")});
    process.write(input);
    // Signals end of input. Without it, a seqret that reads from standard input would go on
    // waiting until the time limit.
    process.closeWriteChannel();
    // Some EMBOSS readers loop forever on formats they cannot read back.
    *ok = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    // Reached with a live process when the time limit ran out. It is killed and waited for,
    // because a QProcess must not be destroyed while its program is running.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

// Counts header lines, one for each entry. The comparison yields 0 or 1, so text with ">s1" and
// ">s2" lines gives 2.
int countFastaEntries(const QByteArray &fasta)
{
    int count = 0;
    for (const QByteArray &line : fasta.split('\n'))
        count += line.startsWith('>');
    return count;
}

} // namespace

// The table's EMBOSS claims for sequences and alignments, checked against the installed
// seqret: a writable format gives output, and a readable and writable one reads back what
// it wrote.
TEST_F(QMFileFormatTableTest, EMBOSSClaimsHoldForTheInstalledSeqret)
{
    if (QStandardPaths::findExecutable(QStringLiteral("seqret")).isEmpty())
        GTEST_SKIP() << "EMBOSS seqret is not installed";
    // Both inputs hold two entries of equal length, 17 bases and 15 residues with the gaps
    // counted, so the same data can serve as sequences and as an alignment.
    const QByteArray nucleic = ">s1 first\nACGTACGTAC-GTACGT\n>s2 second\nACGTTCGTACAGTACGT\n";
    const QByteArray protein = ">p1 first\nMKVLAA-GIVGLLLA\n>p2 second\nMKVLSAAGIVG-LLA\n";
    QTemporaryDir dir;
    // Counts completed round trips, to prove at the end that the loop did not skip nearly
    // everything.
    int checked = 0;
    for (const QMFileFormat *format : QMFileFormat::allFormats()) {
        if (!format->EMBOSSWritable() ||
            !(format->supportsSequence() || format->supportsAlignment()))
            continue;
        const QString id = format->EMBOSSID();
        // Nucleic input where the format takes it; protein for protein-only formats.
        for (bool isProtein : {false, true}) {
            // The nucleic pass runs for formats that take nucleic data, the protein pass for those
            // that take protein but not nucleic. A format therefore gets one pass, or none if it
            // claims neither.
            if (isProtein ? format->supportsNucleic() || !format->supportsProtein()
                          : !format->supportsNucleic())
                continue;
            const QString path = dir.filePath(
                format->identifier() + (isProtein ? QStringLiteral("-p") : QStringLiteral("-n")));
            bool ok = false;
            // Reads FASTA from standard input and writes to the file, so the returned output is of
            // no interest; ok and the file size decide.
            runSeqret({QStringLiteral("-sequence"), QStringLiteral("fasta::stdin"),
                       QStringLiteral("-outseq"), id + QStringLiteral("::") + path},
                      isProtein ? protein : nucleic, &ok);
            // A zero exit code alone is not enough: the file must also have content. A failure
            // here ends the whole test, so later formats go unchecked.
            ASSERT_TRUE(ok && QFileInfo(path).size() > 0)
                << id.toStdString() << (isProtein ? " protein" : " nucleic") << " not written";
            // Formats that can be written but not read are finished here and do not add to the
            // count.
            if (!format->EMBOSSReadable())
                continue;
            const QByteArray back =
                runSeqret({QStringLiteral("-sequence"), id + QStringLiteral("::") + path,
                           QStringLiteral("-outseq"), QStringLiteral("fasta::stdout")},
                          {}, &ok);
            // An alignment has to bring back both entries. A format without alignments may hold a
            // single sequence, so one is enough, and more are accepted below.
            const int expected = format->supportsAlignment() ? 2 : 1;
            EXPECT_TRUE(ok) << id.toStdString() << " not read back";
            EXPECT_GE(countFastaEntries(back), expected) << id.toStdString();
            ++checked;
        }
    }
    // Requires at least 16 round trips. Without this bound, a table with hardly any EMBOSS claims
    // would pass unnoticed.
    EXPECT_GT(checked, 15);
}
