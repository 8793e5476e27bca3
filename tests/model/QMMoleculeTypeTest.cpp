/*
 * Checks how molecule types are read from words, named, transformed, combined and compared. A
 * value pairs a set of flag bits with an optional custom text, and the tests look at both halves.
 * The operations return new values and leave the object they are called on as it was, so one
 * constant can serve several expectations.
 */
#include "model/QMMoleculeType.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase
{
    const char *text;
    quint32 flags;
};

TEST(QMMoleculeType, ReadsMoleculeTypeWords)
{
    // Reading starts from a default type, so an unknown word such as "xyz" ends with no flags,
    // whereas the empty text reads as a nucleic acid, 0x2.
    const ReadCase cases[] = {
        {"DNA", 0xA},          {"genomic DNA", 0x2A},  {"linear mRNA", 0x92}, {"PRT", 0x4},
        {"circular DNA", 0xB}, {"xyz", 0},              {"", 0x2},            {"tRNA", 0x912},
        {"rRNA", 0x1112},      {"hnRNA", 0x512},        {"pre-mRNA", 0x92},   {"snoRNA", 0x10512},
        {"snRNA", 0x8512},     {"miRNA", 0x2312},       {"cDNA", 0x4A},       {"Protein", 0x4},
        {"nuc", 0x2},          {"NA", 0x2},             {"AA", 0x4},          {"ncRNA", 0x112},
        {"scRNA", 0x312},      {"RNA", 0x12},           {"nucleicacid", 0x2},
    };
    for (const ReadCase &c : cases) {
        const QMMoleculeType type = QMMoleculeType().moleculeTypeWithString(QString::fromLatin1(c.text));
        EXPECT_EQ(type.flags(), c.flags) << c.text;
        EXPECT_EQ(type.string(), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(QMMoleculeType, ReadingKeepsOrDropsCircularity)
{
    const QMMoleculeType circular = QMMoleculeType().moleculeTypeWithString("circular DNA");
    // An unknown word keeps the flags of the type it is read on but drops circularity: 0xB becomes
    // 0xA.
    EXPECT_EQ(circular.moleculeTypeWithString("xyz").flags(), 0xAu);
    EXPECT_EQ(circular.moleculeTypeWithString("circular DNA").customString(), "circular DNA");
    EXPECT_EQ(QMMoleculeType().moleculeTypeWithString("").customString(), "");
}

TEST(QMMoleculeType, StandardAndShortNames)
{
    struct Case { quint32 flags; const char *standard; const char *shortName; };
    // Naming does not undo reading: "pre-mRNA" reads as 0x92, which is named "mRNA", while the
    // name "pre-RNA" belongs to 0x4512.
    const Case cases[] = {
        {0x0, "Unknown", "???"},     {0x4, "PRT", "PRT"},
        {0x2, "Nucleic Acid", "Nuc"}, {0xB, "Circular DNA", "DNA"},
        {0x2A, "Genomic DNA", "DNA"}, {0x4A, "Complementary DNA", "DNA"},
        {0x92, "mRNA", "mRNA"},       {0x12, "RNA", "RNA"},
        {0x2312, "miRNA", "RNA"},     {0x312, "scRNA", "RNA"},
        {0x912, "tRNA", "RNA"},       {0x1112, "rRNA", "RNA"},
        {0x112, "ncRNA", "RNA"},      {0x4512, "pre-RNA", "RNA"},
        {0x8512, "snRNA", "RNA"},     {0x10512, "snoRNA", "RNA"},
        {0x512, "hnRNA", "RNA"},
    };
    for (const Case &c : cases) {
        const QMMoleculeType type(c.flags, QString());
        EXPECT_EQ(type.standardString(), QString::fromLatin1(c.standard)) << c.flags;
        EXPECT_EQ(type.shortString(), QString::fromLatin1(c.shortName)) << c.flags;
    }
    EXPECT_EQ(QMMoleculeType().genomicDNAMoleculeType().description(), "[0x0000002A:Genomic DNA]");
}

TEST(QMMoleculeType, TransformationsKeepOnlyCompatibleFlags)
{
    const QMMoleculeType circularGenomic(0x2B, QString());
    // Circularity survives the switch to protein while the nucleic and genomic bits go: 0x2B
    // becomes 0x1 | 0x4 = 0x5.
    EXPECT_EQ(circularGenomic.proteinMoleculeType().flags(), 0x5u);
    EXPECT_EQ(circularGenomic.dnaMoleculeType(), circularGenomic);
    EXPECT_EQ(QMMoleculeType(0x4, "x").rnaMoleculeType().flags(), 0x12u);
    EXPECT_TRUE(QMMoleculeType(0x4, "x").rnaMoleculeType().customString().isNull());
    EXPECT_EQ(QMMoleculeType().messengerRNAMoleculeType().flags(), 0x92u);
}

TEST(QMMoleculeType, CircularTextsComeAndGo)
{
    const QMMoleculeType dna(0xA, "DNA");
    const QMMoleculeType circular = dna.circularMoleculeType();
    EXPECT_EQ(circular.customString(), "Circular DNA");
    EXPECT_EQ(circular.flags(), 0xBu);
    EXPECT_EQ(circular.nonCircularMoleculeType().customString(), "DNA");
    EXPECT_TRUE(QMMoleculeType(0xA, QString()).circularMoleculeType().customString().isNull());
    // This text speaks of a circle but lacks the "Circular " prefix that could be cut off, so it
    // is dropped whole; "plasmid" below stays.
    EXPECT_EQ(QMMoleculeType(0xB, "DNA circ").nonCircularMoleculeType().customString(), "");
    EXPECT_EQ(QMMoleculeType(0xB, "plasmid").nonCircularMoleculeType().customString(), "plasmid");
}

TEST(QMMoleculeType, Combining)
{
    const QMMoleculeType dna(0xA, QString());
    const QMMoleculeType genomic(0x2A, QString());
    // The results agree with keeping the bits both sides share: 0xA and 0x2A give 0xA, while 0xA
    // and 0x4 give 0, which is unknown.
    EXPECT_EQ(dna.combineMoleculeType(genomic), dna);
    EXPECT_EQ(genomic.combineMoleculeType(dna), dna);
    EXPECT_TRUE(dna.combineMoleculeType(QMMoleculeType(0x4, QString())).isUnknown());
    EXPECT_EQ(QMMoleculeType(0x12, "a").combineMoleculeType(QMMoleculeType(0xA, "a")).customString(), "a");
    EXPECT_TRUE(QMMoleculeType(0x12, "a").combineMoleculeType(QMMoleculeType(0xA, "b")).customString().isNull());
}

TEST(QMMoleculeType, EqualTypesHashAlike)
{
    const QMMoleculeType plain(0xA, QString());
    const QMMoleculeType named(0xA, "DNA");
    // A null custom text compares equal to "DNA" here, so the hashes have to agree too, or equal
    // types would part ways in a hash table. Letter case of the text still counts.
    EXPECT_EQ(plain, named);
    EXPECT_EQ(plain.hash(), named.hash());
    EXPECT_NE(plain, QMMoleculeType(0xA, "dna"));
    EXPECT_EQ(QMMoleculeType().hash(), QMMoleculeType().hash());
}

} // namespace
