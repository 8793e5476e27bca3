/*
 * Checks how the text output of sequence analysis programs becomes a table, a list of records that
 * map column names to values. Each test passes a small output and a table type to an interpreter
 * and compares the records. The type decides whether the first line that is no comment serves as a
 * header, whether tabs or blanks separate fields, and which keys and value types a record gets.
 * Known header words choose the columns where there are any, otherwise the position does. The last
 * test covers the number conversions by themselves.
 */
#include "analysis/QMTableOutputInterpreter.h"

#include "support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

QMTable tableOf(QMTableType type, const QByteArray &output)
{
    return QMTableOutputInterpreter(type).tableFromData(output);
}

// Records of the restriction-site table of EMBOSS 6.6, shortened to what the test needs.
const QByteArray restrict66 =
    "########################################\n"
    "# Program: restrict\n"
    "#=======================================\n"
    "\n"
    "  Start     End  Strand Enzyme_name Restriction_site 5prime 3prime  5frag  3frag "
    "5primerev 3primerev 5fragrev 3fragrev\n"
    "     11      16       + EcoRI       GAATTC               11     15      .      .  "
    "       .         .        .        .\n"
    "     27      31       - BinI*       GGATC                21     22      3      9  "
    "      40        41        .        .\n"
    "\n"
    "#---------------------------------------\n";

} // namespace

TEST(QMTableOutputInterpreterTest, TypesFixTheirFlags)
{
    for (QMTableType type : {QMGenericTable, QMRestrictionSiteTable, QMMeltingTemperatureTable,
                             QMTandemRepeatsTable, QMPatternSearchTable}) {
        const QMTableOutputInterpreter interpreter(type);
        // A header with blank-separated fields holds for these five types; the BLAST type below is
        // the opposite in both flags.
        EXPECT_TRUE(interpreter.headerRow()) << type;
        EXPECT_FALSE(interpreter.tabSeparator()) << type;
    }
    const auto blast = QMTableOutputInterpreter::interpreterForBLASTTable();
    EXPECT_EQ(blast->tableType(), QMBLASTTable);
    EXPECT_FALSE(blast->headerRow());
    EXPECT_TRUE(blast->tabSeparator());
    EXPECT_EQ(QMTableOutputInterpreter::interpreter()->tableType(), QMGenericTable);
    // Two calls hand out two separate interpreters, not one shared object.
    EXPECT_NE(QMTableOutputInterpreter::interpreter(), QMTableOutputInterpreter::interpreter());
    EXPECT_EQ(QMTableOutputInterpreter::interpreterForRestrictionSiteTable()->tableType(),
              QMRestrictionSiteTable);
    EXPECT_EQ(QMTableOutputInterpreter::interpreterForMeltingTemperatureTable()->tableType(),
              QMMeltingTemperatureTable);
    EXPECT_EQ(QMTableOutputInterpreter::interpreterForTandemRepeatsTable()->tableType(),
              QMTandemRepeatsTable);
    EXPECT_EQ(QMTableOutputInterpreter::interpreterForPatternSearchTable()->tableType(),
              QMPatternSearchTable);
    EXPECT_EQ(QMTableOutputInterpreter::objectClass(), QMetaType::fromType<QMTable>());
}

TEST(QMTableOutputInterpreterTest, RestrictionSitesByTheColumnsOfTheHeader)
{
    const QMTable table = tableOf(QMRestrictionSiteTable, restrict66);
    ASSERT_EQ(table.size(), 2);
    // The strand has no key of its own, and a field holding a lone dot leaves its key out. So the
    // 13 fields of the first line shrink to these six entries, and comparing whole maps also
    // catches a surplus key.
    const QVariantMap ecoRI{{"start", 11},           {"end", 16},
                            {"enzymeName", "EcoRI"}, {"restrictionSite", "GAATTC"},
                            {"fivePrime", 11},       {"threePrime", 15}};
    EXPECT_EQ(table.at(0), ecoRI);
    // Numeric variants of different types can compare equal, so the stored type is checked
    // separately.
    EXPECT_EQ(table.at(0).value("start").typeId(), QMetaType::Int);
    EXPECT_EQ(table.at(1).value("enzymeName"), QVariant("BinI*"));
    // The second line has 21, 22, 3 and 9 before these two values. Reading 40 and 41 here shows
    // that the fragment columns in between are passed over without shifting the later ones.
    EXPECT_EQ(table.at(1).value("fivePrimeRev"), QVariant(40));
    EXPECT_EQ(table.at(1).value("threePrimeRev"), QVariant(41));
}

TEST(QMTableOutputInterpreterTest, RestrictionSitesByPositionWithoutKnownHeaderWords)
{
    // None of the header words is known, so the order start, end, enzyme, site, 5' cut, 3' cut
    // applies. There is no strand column in this layout, and the two dots at the end leave no
    // entry.
    const QMTable table =
        tableOf(QMRestrictionSiteTable, "a b c d e f g h\n11 16 EcoRI GAATTC 11 15 . .\n");
    ASSERT_EQ(table.size(), 1);
    const QVariantMap expected{{"start", 11},           {"end", 16},
                               {"enzymeName", "EcoRI"}, {"restrictionSite", "GAATTC"},
                               {"fivePrime", 11},       {"threePrime", 15}};
    EXPECT_EQ(table.at(0), expected);
}

TEST(QMTableOutputInterpreterTest, TypedTablesReadTheirColumns)
{
    // One output with a single data line and the complete record expected from it.
    struct Case
    {
        QMTableType type;
        QByteArray output;
        QVariantMap record;
    };
    // The same type appears with different layouts to show that columns are found by their header
    // words: the temperature is the fourth field under the dan header but the third when read by
    // position. In the first pattern search the mismatch is a dot, so its key is missing, while
    // the last one has a 1 there and keeps it.
    const Case cases[] = {
        // dan of EMBOSS 6.6 puts Strand third and four columns of its own before Sequence.
        {QMMeltingTemperatureTable,
         "  Start     End  Strand     Tm     GC DeltaG DeltaH DeltaS TmProd Sequence\n"
         "      1      20       +   56.0   45.0      .      .      .      . ACGTACG\n",
         {{"start", 1},
          {"end", 20},
          {"meltingTemp", 56.0f},
          {"gcPercentage", 45.0f},
          {"sequence", "ACGTACG"}}},
        // The older layout, read by position: columns 4 to 7 are dropped.
        {QMMeltingTemperatureTable,
         "h\n1 20 56.5 45 x x x x ACGT\n",
         {{"start", 1},
          {"end", 20},
          {"meltingTemp", 56.5f},
          {"gcPercentage", 45.0f},
          {"sequence", "ACGT"}}},
        {QMTandemRepeatsTable,
         "  Start     End  Strand   Score   Size  Count Identity Consensus\n"
         "     40      55       +      14      2      8    100.0 ac       \n",
         {{"start", 40},
          {"end", 55},
          {"score", 14},
          {"size", 2},
          {"count", 8},
          {"identity", 100.0f},
          {"consensus", "ac"}}},
        // equicktandem has no identity or consensus.
        {QMTandemRepeatsTable,
         "  Start     End  Strand   Score   Size  Count\n     40      56       +      15      2    "
         "  8\n",
         {{"start", 40}, {"end", 56}, {"score", 15}, {"size", 2}, {"count", 8}}},
        {QMPatternSearchTable,
         "  Start     End  Strand Pattern        Mismatch Sequence\n"
         "     26      31       + pattern:GGATCC        . GGATCC\n",
         {{"start", 26}, {"end", 31}, {"pattern_name", "pattern:GGATCC"}, {"sequence", "GGATCC"}}},
        {QMPatternSearchTable,
         "  Start     End Pattern_name Mismatch Sequence\n    134     136 pattern1 1 KST\n",
         {{"start", 134},
          {"end", 136},
          {"pattern_name", "pattern1"},
          {"mismatch", 1},
          {"sequence", "KST"}}},
    };
    for (const Case &c : cases) {
        const QMTable table = tableOf(c.type, c.output);
        // The assertion ends the test before the first record is taken from an empty table.
        ASSERT_EQ(table.size(), 1) << c.output.constData();
        EXPECT_EQ(table.at(0), c.record) << c.output.constData();
    }
}

TEST(QMTableOutputInterpreterTest, FirstLineIsTheHeaderWhateverItHolds)
{
    // A line of blanks first becomes an empty header; the real header is then a record.
    const QMTable table =
        tableOf(QMPatternSearchTable, "#c\n   \nStart End Pattern_name Mismatch Sequence\n"
                                      "3 5 p 0 ACG\n   \n");
    // The comment line is dropped, but the blank line has used up the header's role. What remains
    // are the real header, the data line and the closing line of blanks, which makes three
    // records.
    ASSERT_EQ(table.size(), 3);
    // An empty header has no known words, so the fields go by position. Start, End and Mismatch
    // land in integer columns and, not being numbers, turn into 0.
    EXPECT_EQ(table.at(0), (QVariantMap{{"start", 0},
                                        {"end", 0},
                                        {"pattern_name", "Pattern_name"},
                                        {"mismatch", 0},
                                        {"sequence", "Sequence"}}));
    EXPECT_EQ(table.at(1).value("start"), QVariant(3));
    // A line of blanks after the header is a record without keys.
    EXPECT_TRUE(table.at(2).isEmpty());
}

TEST(QMTableOutputInterpreterTest, LinesLongerOrShorterThanTheTable)
{
    const QMTable table =
        tableOf(QMPatternSearchTable, "h\n1 2 p 0 ACG extra more\n1 2\n1 2 p 0 ACG\r");
    ASSERT_EQ(table.size(), 3);
    // The table has five columns, so the two surplus words get no key.
    EXPECT_EQ(table.at(0).size(), 5);
    // A short line fills the columns it reaches; the others are left out and not set to a default.
    EXPECT_EQ(table.at(1), (QVariantMap{{"start", 1}, {"end", 2}}));
    // Carriage returns are no separators; without a final line feed the line still counts.
    EXPECT_EQ(table.at(2).value("sequence"), QVariant("ACG\r"));
}

TEST(QMTableOutputInterpreterTest, BlastRecords)
{
    const QMTable table =
        tableOf(QMBLASTTable, "# BLASTN 2.2.26\n# Fields: query id, subject id\n"
                              "q1\ts1\t98.50\t200\t3\t0\t12\t211\t1001\t1200\t1e-100\t370\n"
                              "q1\ts2\t.\t7\t0\t0\t5\n"
                              "\n");
    // Lines starting with # give no record, and neither does the completely empty last line,
    // unlike a line of blanks in the blank-separated tables.
    ASSERT_EQ(table.size(), 2);
    const QVariantMap &hit = table.at(0);
    EXPECT_EQ(hit.value("query_id"), QVariant("q1"));
    EXPECT_EQ(hit.value("percent_identity"), QVariant(98.5f));
    EXPECT_EQ(hit.value("alignment_length"), QVariant(200));
    // The ranges are no fields of the output: each is joined from its start and end columns, here
    // 12 and 211.
    EXPECT_EQ(hit.value("q_range"), QVariant("12-211"));
    EXPECT_EQ(hit.value("s_range"), QVariant("1001-1200"));
    // Single precision: such small e-values become 0.
    EXPECT_EQ(hit.value("e_value"), QVariant(0.0f));
    EXPECT_EQ(hit.value("bit_score"), QVariant(370.0f));
    // Twelve fields plus the two joined ranges.
    EXPECT_EQ(hit.size(), 14);

    const QVariantMap &partial = table.at(1);
    // "." is stored, as 0 in a numeric column; column 7 is missing.
    EXPECT_EQ(partial.value("percent_identity"), QVariant(0.0f));
    EXPECT_EQ(partial.value("q_start"), QVariant(5));
    EXPECT_FALSE(partial.contains("q_end"));
    // A range needs both of its ends, so with the end of the query missing no half range is made.
    EXPECT_FALSE(partial.contains("q_range"));
}

TEST(QMTableOutputInterpreterTest, BlastFieldsSplitAtEveryTab)
{
    // Two tabs in a row enclose an empty field, which is stored as an empty string. The blank in
    // "s 1" does not split, so the whole text lands in the percentage column and reads as 0
    // because it starts with a letter.
    const QMTable table = tableOf(QMBLASTTable, "q\t\ts 1\n");
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table.at(0).value("subject_id"), QVariant(""));
    EXPECT_EQ(table.at(0).value("percent_identity"), QVariant(0.0f));
}

TEST(QMTableOutputInterpreterTest, GenericTablePairsHeaderAndFields)
{
    const QMTable table = tableOf(QMGenericTable, "Name Start End\nx 1 2 3 4\ny 5\nz . 7\n");
    ASSERT_EQ(table.size(), 3);
    // Values stay strings under the header's own words. The fields 3 and 4 have no header word and
    // are dropped.
    EXPECT_EQ(table.at(0), (QVariantMap{{"Name", "x"}, {"Start", "1"}, {"End", "2"}}));
    EXPECT_EQ(table.at(1), (QVariantMap{{"Name", "y"}, {"Start", "5"}}));
    // The dot leaves out Start but still takes up its place, so 7 goes to End.
    EXPECT_EQ(table.at(2), (QVariantMap{{"Name", "z"}, {"End", "7"}}));
    EXPECT_TRUE(tableOf(QMGenericTable, "").isEmpty());
    // The general entry point returns the same table wrapped in a variant; an interpreter made
    // without a type serves as the generic one.
    EXPECT_EQ(QMTableOutputInterpreter().objectFromData("H\nv\n").value<QMTable>().size(), 1);
}

TEST(QMTableOutputInterpreterTest, NumbersAreReadInTheCLocale)
{
    struct Case
    {
        const char *text;
        qint32 integer;
        float real;
    };
    // Conversion takes the longest numeric start of the text and gives 0 if there is none. So
    // 1.5e3 is 1 as an integer, which stops at the point, but 1500 as a real number, and 2e is 2
    // because its exponent has no digits. Hexadecimal and inf are not recognised, and integers too
    // large for 32 bits stop at the limits.
    const Case cases[] = {
        {"42", 42, 42.0f},
        {"  -7abc", -7, -7.0f},
        {"+3", 3, 3.0f},
        {"x12", 0, 0.0f},
        {"", 0, 0.0f},
        {"56.25", 56, 56.25f},
        {"1.5e3", 1, 1500.0f},
        {".5", 0, 0.5f},
        {"2e", 2, 2.0f},
        {"1e-100", 1, 0.0f},
        {"0x1A", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"99999999999", std::numeric_limits<qint32>::max(), 99999999999.0f},
        {"-99999999999", std::numeric_limits<qint32>::min(), -99999999999.0f},
    };
    // A user's locale with a decimal comma changes nothing.
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because the next call of setlocale may overwrite the storage the pointer
    // refers to.
    const std::string previous = saved ? saved : "C";
    // If the system lacks this locale, the call changes nothing and the Qt default set below still
    // applies.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale previousDefault;
    QLocale::setDefault(QLocale(QLocale::German));
    for (const Case &c : cases) {
        // Expectations do not end the test on failure, so the locales are restored below in either
        // case.
        EXPECT_EQ(QMTableOutputInterpreter::integerValue(QString::fromLatin1(c.text)), c.integer)
            << c.text;
        EXPECT_EQ(QMTableOutputInterpreter::floatValue(QString::fromLatin1(c.text)), c.real)
            << c.text;
    }
    // The comma ends the number even while the German locale is set, so the fraction is lost and
    // not read as .25.
    EXPECT_EQ(QMTableOutputInterpreter::floatValue(QStringLiteral("56,25")), 56.0f);
    // Both locales belong to the whole process and would otherwise carry over into later tests.
    QLocale::setDefault(previousDefault);
    std::setlocale(LC_NUMERIC, previous.c_str());
}
