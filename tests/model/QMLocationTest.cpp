/*
 * Pins down how location texts are parsed into elements, printed back, and turned into ranges,
 * residues and a sort order. Parsed results are flattened into short summary strings, so one
 * string comparison covers each field of an element and the order of the elements. The same table
 * of texts serves twice: once against fixed expectations, and once to check that the quick parsing
 * path agrees with the one based on expressions, which random texts then test further. Texts count
 * residues from 1 while elements and ranges count from 0, so most expected numbers differ by one
 * from the text beside them.
 */
#include "model/QMLocation.h"
#include "model/QMSequence.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One line per element: type, strand, 0-based start-end, modifiers, identifier, literal.
QString summary(const QMSublocation &e)
{
    // The two modifier digits stand side by side: "<1..>888" gives "t3 s-1 0-887 m12", with 1 for
    // PartialBefore at the start and 2 for PartialAfter at the end. Strand is -1 for direct and 1
    // for complementary.
    QString text = QStringLiteral("t%1 s%2 %3-%4 m%5%6")
                       .arg(e.type())
                       .arg(e.strand())
                       .arg(e.start())
                       .arg(e.end())
                       .arg(e.startModifier())
                       .arg(e.endModifier());
    if (e.isExternal())
        text += QStringLiteral(" @") + e.externalIdentifier();
    // The residues are shown in the letter case they were written in, so a parse that changed the
    // case of "ACgt" would be noticed.
    if (e.isLiteral())
        text += QStringLiteral(" =") + QString::fromLatin1(e.replacementResidues());
    return text;
}

QString summary(const QMLocation &location)
{
    QStringList lines;
    for (const QMSublocationPtr &element : location.sublocations())
        lines << summary(*element);
    return lines.join(QStringLiteral(" | "));
}

// One row of the grammar table. The two null pointers mean different things: a null combineType
// still expects a successful parse, a null elements expects none.
struct GrammarCase
{
    const char *text;
    const char *combineType; // nullptr: none
    const char *elements;    // nullptr: does not parse
};

// Numbers become 0-based, so "467" is 466, but "0" stays 0 instead of wrapping below zero. A
// single position repeats its start and modifier at the end, hence m11 for "<345". Each complement
// flips the strand of what it encloses, so two of them cancel out. Nested operators are flattened
// into one list and the outermost name is kept as written, "JOIN" included. Blanks around
// operators and elements are accepted in some places, but not inside a range such as "1 ..5".
const GrammarCase kGrammar[] = {
    {"467", nullptr, "t0 s-1 466-466 m00"},
    {"<345", nullptr, "t0 s-1 344-344 m11"},
    {"0", nullptr, "t0 s-1 0-0 m00"},
    {"<1..>888", nullptr, "t3 s-1 0-887 m12"},
    {"102.110", nullptr, "t2 s-1 101-109 m00"},
    {"123^124", nullptr, "t1 s-1 122-123 m00"},
    {"10..5", nullptr, "t3 s-1 9-4 m00"},
    {"4294967295", nullptr, "t0 s-1 4294967294-4294967294 m00"},
    {"complement(34..126)", nullptr, "t3 s1 33-125 m00"},
    {"complement(complement(1..2))", nullptr, "t3 s-1 0-1 m00"},
    {"complement(join(1..5,8..9))", "join", "t3 s1 0-4 m00 | t3 s1 7-8 m00"},
    {"join(complement(1..5),8..9)", "join", "t3 s1 0-4 m00 | t3 s-1 7-8 m00"},
    {"order(1..2,group(5..6,one-of(8,9)))", "order",
     "t3 s-1 0-1 m00 | t3 s-1 4-5 m00 | t0 s-1 7-7 m00 | t0 s-1 8-8 m00"},
    {"J00194.1:100..202", nullptr, "t3 s-1 99-201 m00 @J00194.1"},
    {"join(1..3,AB-12_3.2:<5)", "join", "t3 s-1 0-2 m00 | t0 s-1 4-4 m11 @AB-12_3.2"},
    {"\"acgt\"", nullptr, "t0 s-1 0-0 m00 =acgt"},
    {"ACgt", nullptr, "t0 s-1 0-0 m00 =ACgt"},
    {"COMPLEMENT(JOIN(1..2,5..6))", "JOIN", "t3 s1 0-1 m00 | t3 s1 4-5 m00"},
    {" join ( 1..5 , 8..9 ) ", "join", "t3 s-1 0-4 m00 | t3 s-1 7-8 m00"},
    {"complement (\n1..5)", nullptr, nullptr},
    {"  complement(1..5)\r\n", nullptr, "t3 s1 0-4 m00"},
    // Malformed texts.
    {"", nullptr, nullptr},
    {"   ", nullptr, nullptr},
    {"join()", nullptr, nullptr},
    {"join(1..5,)", nullptr, nullptr},
    {"join(1..5", nullptr, nullptr},
    {"complement(1..5", nullptr, nullptr},
    {"join(1..5)x", nullptr, nullptr},
    {"merge(1..5)", nullptr, nullptr},
    {"1..5,8..9", nullptr, nullptr},
    {"1..", nullptr, nullptr},
    {"..5", nullptr, nullptr},
    {"1...5", nullptr, nullptr},
    {"1 ..5", nullptr, nullptr},
    {"\t1..5", nullptr, nullptr},
    {"acgu", nullptr, nullptr},
    {"<>5", nullptr, nullptr},
    {"J00194.1:", nullptr, nullptr},
    // Too large for 32 bits: refused rather than wrapped.
    {"4294967296", nullptr, nullptr},
    {"1..99999999999999999999", nullptr, nullptr},
    {"join(1..2,4294967297..4294967298)", nullptr, nullptr},
};

// Carries no state of its own; it ties the table rows to the parameterised test, so each row is
// reported as a separate test.
class LocationGrammar : public testing::TestWithParam<GrammarCase>
{
};

TEST_P(LocationGrammar, ParsesElementsAndKeepsText)
{
    const GrammarCase &c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    const QMLocationPtr location = QMLocation::locationWithDescriptor(text);
    if (!c.elements) {
        // The streamed message is evaluated only if the expectation fails, that is, when location
        // is not null, so the dereference never meets a null pointer.
        EXPECT_EQ(location, nullptr) << summary(*location).toStdString();
        return;
    }
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(summary(*location), QString::fromLatin1(c.elements));
    EXPECT_EQ(location->combineType(),
              c.combineType ? QString::fromLatin1(c.combineType) : QString());
    // A null QString compares equal to an empty one, so the check above cannot tell them apart.
    // This one requires a truly null combine type when the text has no operator.
    EXPECT_EQ(location->combineType().isNull(), c.combineType == nullptr);
    // The location returns the text it was parsed from, blanks and line ends included, and not a
    // regenerated form.
    EXPECT_EQ(location->descriptor(), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, LocationGrammar, testing::ValuesIn(kGrammar));

// What a parse gives, in one comparable text: combine type (or none), then each element with
// its own text; "no parse" when it fails.
std::string parseSummary(const std::optional<QMLocation::ParseResult> &parsed)
{
    if (!parsed)
        return "no parse";
    // Null is tested instead of empty, so a null combine type and an empty one give different
    // summaries and a mismatch between the two parsers shows up.
    QString text = parsed->combineType.isNull() ? QStringLiteral("none") : parsed->combineType;
    for (const QMSublocationPtr &element : parsed->sublocations)
        text += QStringLiteral(" | ") + summary(*element) + QStringLiteral(" '") +
                element->descriptor() + u'\'';
    return text.toStdString();
}

// Compares the two parsers with each other, not with a fixed result, so two refusals count as
// agreement. Both starting strands are tried because the strand is an input that complement
// reverses.
void expectShortcutsAgreeWithExpressions(const QString &text)
{
    for (const qint32 strand : {-1, 1}) {
        EXPECT_EQ(parseSummary(QMLocation::parseDescriptor(text, strand)),
                  parseSummary(QMLocation::parseDescriptorByExpressions(text, strand)))
            << "text: " << text.toStdString();
    }
}

// Plain texts skip the expressions; near misses of the plain forms must still read as the
// expressions read them.
TEST(QMLocation, ShortcutsAgreeWithTheExpressions)
{
    for (const GrammarCase &c : kGrammar)
        expectShortcutsAgreeWithExpressions(QString::fromLatin1(c.text));
    // Many of these match a plain form at both ends but not in between. "join(1..2),join(3..4)"
    // starts with "join(" and ends with ")", yet its first bracket closes halfway;
    // "complementary(1..2)" merely begins with a known word.
    for (const char *text : {
             "1..300", "<1..>2", "01..007", "0..0", "1.2", "1^2", "<1^>2", ">5", "5..<6", "1..2.",
             "1....2", "1..2..3", "1^", "^2", "<", "12a", "1..2 ", " 1..2", "complement(1..2)",
             "complement(<1..>2)", "complement(join(1..2,3..4))", "complement()",
             "complement(1..2))", "complement((1..2)", "complement(1..2", "complement (1..2)",
             "Complement(1..2)", "complement(1..2) ", "xcomplement(1..2)", "complementary(1..2)",
             "join(1..2,3..4)", "join(1..2)", "join()", "join(,)", "join(1..2,,3..4)",
             "join(1..2,3..4", "join(1..2,3..4))", "join((1..2,3..4))", "join(1..2,(3..4))",
             "join(1..2,3..4)x", "JOIN(1..2,3..4)", "Join(1..2)", "join (1..2,3..4)",
             "join(1..2, 3..4)", "join(1..2 ,3..4)", "join(complement(1..2),3..4)",
             "join(complement(1..2),complement(3..4))", "join(1..2,join(3..4,5..6))",
             "order(1..2,3)", "group(1,2)", "one-of(1,2)", "one-of(1..2,order(3,4))", "oneof(1,2)",
             "joint(1..2)", "join(J1:1..2,3..4)", "join(\"acgt\",1..4)", "join(acgt,1)",
             "join(1..4294967295,1)", "join(1..4294967296,1)", "complement(4294967295)",
             "join(1..2,3..4)\n", "join(1..2,\n3..4)", "join(\t1..2)", "join(1..2)(3..4)",
             "join(1..2),join(3..4)", "join(1..2))(", "complement(join(1..2,3..4)"}) {
        expectShortcutsAgreeWithExpressions(QString::fromLatin1(text));
    }
}

// Random locations of the grammar, now and then with blanks, other letter case or one
// character changed, so that most parse and the rest just miss.
class RandomLocationTexts
{
public:
    QString next()
    {
        QString text = location(0);
        // About one text in three gets a single edit, which is what produces the near misses.
        if (chance(3)) {
            static const QString edits = QStringLiteral(",()<>.^ 1c\n");
            // The extra 1 allows the place just past the last character: a text of 4 characters
            // gives 0 to 4. At 4 nothing can be removed, so the edit becomes an insertion there,
            // which appends.
            const qsizetype at = qsizetype(m_random() % quint32(text.size() + 1));
            if (chance(2) && at < text.size())
                text.remove(at, 1);
            else
                text.insert(at, edits[qsizetype(m_random() % quint32(edits.size()))]);
        }
        return text;
    }

private:
    // True about once in oneIn draws; oneIn must not be 0, as it is the divisor.
    bool chance(quint32 oneIn) { return m_random() % oneIn == 0; }
    // Repeating an entry raises its odds: with "..", "..", "." and "^", a range comes up half the
    // time. The list must not be empty, since its size is the divisor.
    QString pick(std::initializer_list<const char *> texts)
    {
        return QString::fromLatin1(texts.begin()[m_random() % texts.size()]);
    }

    QString position()
    {
        const QString modifier = chance(4) ? pick({"<", ">"}) : QString();
        // The last two values lie on either side of the 32-bit limit, so both accepted and refused
        // numbers turn up, along with leading zeros and a bare 0.
        return modifier + pick({"1", "7", "23", "300", "0", "007", "4294967295", "4294967296"});
    }

    QString element()
    {
        QString text;
        if (chance(8))
            text = pick({"J1:", "AB-1.2:"});
        // A literal may follow an identifier prefix here, giving mixtures such as J1:acg on which
        // the two parsers must also agree.
        if (chance(10))
            return text + pick({"acg", "\"ACgt\""});
        text += position();
        if (!chance(4))
            text += pick({"..", "..", ".", "^"}) + position();
        return chance(10) ? pick({" ", "  "}) + text + pick({"", " "}) : text;
    }

    QString location(int depth)
    {
        // Beyond depth 3 an element is forced, so at most four operators nest and the recursion
        // ends. Otherwise half of the draws give an element, one in six a complement and two in
        // six a combining operator.
        const quint32 kind = depth > 3 ? 0 : m_random() % 6;
        if (kind < 3)
            return element();
        const QString blank = chance(8) ? QStringLiteral(" ") : QString();
        if (kind == 3)
            return pick({"complement", "complement", "COMPLEMENT"}) + blank + u'(' +
                   location(depth + 1) + u')';
        QStringList parts;
        // One to three parts, so operators around a single element occur as well.
        for (int count = 1 + int(m_random() % 3); count > 0; --count)
            parts << location(depth + 1);
        return pick({"join", "join", "order", "group", "one-of", "JOIN", "Join"}) + blank + u'(' +
               parts.join(u',') + u')';
    }

    // The fixed seed makes repeated runs of the same build draw the same texts, so a failing text
    // can be reproduced.
    std::mt19937 m_random{2024};
};

TEST(QMLocation, ShortcutsAgreeWithTheExpressionsOnRandomTexts)
{
    RandomLocationTexts texts;
    // Expectations do not stop a test by themselves; asking HasFailure() ends the loop at the
    // first text the parsers disagree on, instead of flooding the output.
    for (int round = 0; round < 20000 && !HasFailure(); ++round)
        expectShortcutsAgreeWithExpressions(texts.next());
}

TEST(QMLocation, DeepNestingIsRefused)
{
    QString text = QStringLiteral("1..2");
    // Each pass wraps the previous text once more, so the result is well formed and the depth
    // alone must make it fail. The test does not fix where the limit lies; the table shows that
    // three nested operators still parse.
    for (int i = 0; i < 1000; ++i)
        text = QStringLiteral("join(%1)").arg(text);
    EXPECT_EQ(QMLocation::locationWithDescriptor(text), nullptr);
}

TEST(QMLocation, ParsedTextsPrintBackFromTheirElements)
{
    for (const char *raw :
         {"467", "<1..>888", "102.110", "123^124", "complement(34..126)", "join(1..10,20..30)",
          "complement(join(1..10,20..30))", "join(complement(1..5),8..9)",
          "order(J00194.1:100..202,5..9)", "join(\"acgt\",1..4)", "one-of(1,2)"}) {
        const QString text = QString::fromLatin1(raw);
        const QMLocationPtr parsed = QMLocation::locationWithDescriptor(text);
        ASSERT_NE(parsed, nullptr) << raw;
        // The parsed location would merely return its stored text, so a second one is built from
        // the elements and combine type to force the text to be generated. In
        // "complement(join(1..10,20..30))" the shared strand must come out as one outer
        // complement, while mixed strands keep it on the single element.
        const QMLocationPtr rebuilt =
            QMLocation::locationWithSublocations(parsed->sublocations(), parsed->combineType());
        EXPECT_EQ(rebuilt->descriptor(), text);
        EXPECT_TRUE(rebuilt->isEqualToLocation(*parsed));
    }
}

TEST(QMLocation, GeneratesTextFromParts)
{
    using S = QMSublocation;
    // Single positions are given an end of 0, yet they must compare equal to their reparsed form,
    // where the end repeats the start. The last row shows that a Range keeps both numbers even
    // when they are equal.
    const struct
    {
        QMSublocation element;
        const char *text;
    } cases[] = {
        {S(S::SinglePosition, -1, 466, 0), "467"},
        {S(S::SinglePosition, -1, 344, 0, S::PartialBefore), "<345"},
        {S(S::Range, -1, 0, 887, S::PartialBefore, S::PartialAfter), "<1..>888"},
        {S(S::WithinSpan, -1, 101, 109), "102.110"},
        {S(S::BetweenPositions, -1, 122, 123), "123^124"},
        {S(S::Range, 1, 99, 201, S::NoModifier, S::NoModifier, "J00194.1"), "J00194.1:100..202"},
        {S(S::Range, -1, 4294967294u, 4294967294u), "4294967295..4294967295"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.element.descriptor(), QString::fromLatin1(c.text));
        // An element's descriptor() leaves out the strand, so the strand has to be handed over
        // separately for the round trip to match.
        const QMSublocationPtr reparsed =
            QMSublocation::sublocationWithDescriptor(c.element.descriptor(), c.element.strand());
        ASSERT_NE(reparsed, nullptr);
        EXPECT_EQ(summary(*reparsed), summary(c.element));
    }
    // Refers to the sixth row by index, the one on strand 1, so inserting rows before it would
    // change what is checked. Only the complete form wraps the text in complement.
    EXPECT_EQ(cases[5].element.completeLocationDescriptor(),
              QStringLiteral("complement(J00194.1:100..202)"));
}

TEST(QMLocation, GeneratesTextFromRanges)
{
    // Ranges are a 0-based start and a length: {19, 11} covers 19 to 29 and prints as 20..30.
    const QList<QMRange> ranges = {{0, 10}, {19, 11}};
    EXPECT_EQ(QMLocation::locationWithRanges(ranges, 1)->descriptor(),
              QStringLiteral("complement(join(1..10,20..30))"));
    EXPECT_EQ(QMLocation::locationWithRanges(ranges, -1)->descriptor(),
              QStringLiteral("join(1..10,20..30)"));
    // The empty range is dropped, and with one range left no join is written.
    EXPECT_EQ(QMLocation::locationWithRanges({{0, 10}, {5, 0}}, -1)->descriptor(),
              QStringLiteral("1..10"));
    // A range of length 1 still prints as a range, 5..5, and not as the single position 5.
    EXPECT_EQ(QMLocation::locationWithRange({4, 1}, 1)->descriptor(),
              QStringLiteral("complement(5..5)"));
    EXPECT_EQ(QMLocation::locationWithRange({4, 0}, 1)->descriptor(), QStringLiteral(""));
    EXPECT_EQ(QMLocation().descriptor(), QStringLiteral(""));

    platform::IndexSet indexes;
    // Added in descending order on purpose: the set yields its ranges ascending, so 3..4 comes
    // before 21..23.
    indexes.addIndexesInRange({20, 3});
    indexes.addIndexesInRange({2, 2});
    const QMLocationPtr fromIndexes = QMLocation::locationWithIndexes(indexes, -1);
    EXPECT_EQ(fromIndexes->descriptor(), QStringLiteral("join(3..4,21..23)"));
    EXPECT_EQ(fromIndexes->combineType(), QStringLiteral("join"));
}

TEST(QMLocation, SeveralElementsWithoutCombineTypePrintAsJoin)
{
    // The strands differ, so complement has to appear on the second element instead of around the
    // whole join.
    const QList<QMSublocationPtr> elements = {QMSublocation::sublocationWithRange({0, 5}, -1),
                                              QMSublocation::sublocationWithRange({9, 2}, 1)};
    EXPECT_EQ(QMLocation::locationWithSublocations(elements, QString())->descriptor(),
              QStringLiteral("join(1..5,complement(10..11))"));
    EXPECT_EQ(QMLocation::locationWithSublocations(elements, QStringLiteral("order"))->descriptor(),
              QStringLiteral("order(1..5,complement(10..11))"));
}

TEST(QMLocation, EqualityIsByText)
{
    const QMLocationPtr a = QMLocation::locationWithDescriptor(QStringLiteral("join(1..5,8..9)"));
    const QMLocationPtr b = QMLocation::locationWithDescriptor(QStringLiteral("join(1..5,8..9)"));
    const QMLocationPtr blanks =
        QMLocation::locationWithDescriptor(QStringLiteral("join(1..5, 8..9)"));
    EXPECT_TRUE(a->isEqualToLocation(*b));
    EXPECT_EQ(a->hash(), b->hash());
    // Both texts give the same elements, but the blank after the comma makes them unequal.
    EXPECT_FALSE(a->isEqualToLocation(*blanks));
    // A location made from ranges has no source text, so its generated text is what has to match
    // the parsed one.
    EXPECT_TRUE(a->isEqualToLocation(*QMLocation::locationWithRanges({{0, 5}, {7, 2}}, -1)));
}

TEST(QMLocation, RangesLengthsAndMiddles)
{
    const QMLocationPtr joined =
        QMLocation::locationWithDescriptor(QStringLiteral("join(1..10,20..30)"));
    EXPECT_EQ(joined->rangesInSequence(nullptr), QList<QMRange>({{0, 10}, {19, 11}}));
    // The span runs from the first start to the last end and includes the gap, hence 30, while the
    // index count and length below add up just 10 + 11 = 21.
    EXPECT_EQ(joined->spanInSequence(nullptr), QMRange({0, 30}));
    EXPECT_EQ(joined->indexesInSequence(nullptr).count(), 21u);
    EXPECT_EQ(joined->length(), 21u);
    // 10/21 * 4 + 11/21 * 24, truncated.
    EXPECT_EQ(joined->weightedMiddleIndex(), 14u);
    // An empty location has total length 0, so the weighted middle needs a defined result where
    // there is nothing to divide by.
    EXPECT_EQ(QMLocation().weightedMiddleIndex(), 0u);
    EXPECT_EQ(QMLocation().spanInSequence(nullptr), QMNotFoundRange);

    // Written end first, the range still covers just the residues between the numbers.
    const QMSublocationPtr backwards =
        QMSublocation::sublocationWithDescriptor(QStringLiteral("10..5"), -1);
    EXPECT_EQ(backwards->range(), QMRange({4, 6}));
    EXPECT_EQ(backwards->length(), 6u);
    // Halfway between 4 and 9 is 6.5, which is cut to 6.
    EXPECT_EQ(backwards->middleIndex(), 6u);

    const QMSublocationPtr widest =
        QMSublocation::sublocationWithDescriptor(QStringLiteral("1..4294967295"), -1);
    // The length 4294967295 is the largest value 32 bits can hold.
    EXPECT_EQ(widest->range(), QMRange({0, 4294967295u}));
}

TEST(QMLocation, StrandQueries)
{
    const QMLocationPtr mixed = QMLocation::locationWithDescriptor(
        QStringLiteral("join(complement(1..5),8..9,complement(20..22))"));
    EXPECT_EQ(mixed->rangesInSequence(nullptr, QMSublocation::ComplementaryStrand),
              QList<QMRange>({{0, 5}, {19, 3}}));
    EXPECT_EQ(mixed->rangesInSequence(nullptr, QMSublocation::DirectStrand),
              QList<QMRange>({{7, 2}}));
    // The span covers 0 to 21 even though the direct element at 7 lies inside it; the strand
    // filter picks the elements, not the residues between them.
    EXPECT_EQ(mixed->spanInSequence(nullptr, QMSublocation::ComplementaryStrand), QMRange({0, 22}));
    EXPECT_EQ(mixed->spanInSequence(nullptr, QMSublocation::DirectStrand), QMRange({7, 2}));
    EXPECT_EQ(mixed->indexesInSequence(nullptr).ranges(),
              QList<QMRange>({{0, 5}, {7, 2}, {19, 3}}));
}

TEST(QMLocation, ExternalElementsTakePartOnlyWithAMatchingSequence)
{
    const QMLocationPtr location =
        QMLocation::locationWithDescriptor(QStringLiteral("join(1..3,J00194.1:100..202,\"acgt\")"));
    // Without a sequence, only the element that has neither an identifier nor literal residues
    // yields a range.
    EXPECT_EQ(location->rangesInSequence(nullptr), QList<QMRange>({{0, 3}}));

    QMSequence other;
    // The identifier has to be found within a semicolon-separated list, past the blank and despite
    // the lower-case letter. The local 1..3 then drops out, since the numbers are now read against
    // the named sequence, and 100..202 gives 103 residues from 99.
    other.setAccessionNumbers(QStringLiteral("AB000001; j00194.1;"));
    other.insertData(QByteArray(250, 'A'), 0);
    EXPECT_EQ(location->rangesInSequence(&other), QList<QMRange>({{99, 103}}));

    // Clipped to the residues of the sequence it refers to.
    QMSequence shorter;
    shorter.setName(QStringLiteral("J00194.1"));
    shorter.insertData(QByteArray(150, 'A'), 0);
    // Of the 150 residues, 99 to 149 remain, which is 51. In the 50-residue sequence below the
    // range starts past the end, so it disappears and the span is reported as not found.
    EXPECT_EQ(location->rangesInSequence(&shorter), QList<QMRange>({{99, 51}}));
    QMSequence tiny;
    tiny.setName(QStringLiteral("J00194.1"));
    tiny.insertData(QByteArray(50, 'A'), 0);
    EXPECT_TRUE(location->rangesInSequence(&tiny).isEmpty());
    EXPECT_EQ(location->spanInSequence(&tiny), QMNotFoundRange);

    QMSequence unrelated;
    unrelated.setName(QStringLiteral("X55555"));
    EXPECT_TRUE(location->rangesInSequence(&unrelated).isEmpty());
    EXPECT_FALSE(QMLocation::sequenceMatchesIdentifier(unrelated, QStringLiteral("J00194")));
}

TEST(QMLocation, ExtractsResiduesWithinTheSequences)
{
    QMSequence main;
    main.insertData(QByteArrayLiteral("ACGTACGTACGT"), 0);
    auto other = std::make_shared<QMSequence>();
    other->setName(QStringLiteral("X1"));
    other->insertData(QByteArrayLiteral("TTTT"), 0);

    // The last range runs past the end of the main sequence and is cut there.
    const QMLocationPtr location = QMLocation::locationWithDescriptor(
        QStringLiteral("join(1..4,\"ggg\",X1:1..2,Z9:1..2,complement(11..20))"));
    const QMSequencePtr extracted = location->extractFromSequences({other}, &main);
    // The parts are ACGT, the literal ggg, TT from X1, nothing for Z9, which matches no given
    // sequence, and GT. That last part is residues 11 and 12 as stored: the complement element is
    // not reverse-complemented here.
    EXPECT_EQ(QByteArray(extracted->bytes(), extracted->length()),
              QByteArrayLiteral("ACGTgggTTGT"));

    const QMSublocationPtr past =
        QMSublocation::sublocationWithDescriptor(QStringLiteral("20..30"), -1);
    // A range wholly past the end gives an empty sequence, whereas a missing sequence gives null,
    // so callers can tell the two apart. A literal brings its own residues and needs no sequence.
    EXPECT_EQ(past->extractFromSequence(&main)->length(), 0u);
    EXPECT_EQ(past->extractFromSequence(nullptr), nullptr);
    const QMSublocationPtr literal =
        QMSublocation::sublocationWithDescriptor(QStringLiteral("\"acg\""), -1);
    EXPECT_EQ(literal->extractFromSequence(nullptr)->length(), 3u);
}

TEST(QMLocation, OrdersByWeightedMiddleThenText)
{
    const auto at = [](const char *text) {
        return QMLocation::locationWithDescriptor(QString::fromLatin1(text));
    };
    EXPECT_LT(at("1..10")->compare(*at("5..20")), 0);
    // The first location starts lower but sorts later, because its long second element dominates:
    // (2 * 0 + 101 * 149) / 103 is about 146, against 54 for 50..60.
    EXPECT_GT(at("join(1..2,100..200)")->compare(*at("50..60")), 0);
    // Same middle: by text.
    EXPECT_LT(at("1..9")->compare(*at("3..7")), 0);
    EXPECT_EQ(at("3..7")->compare(*at("3..7")), 0);

    const QMSublocationPtr a = QMSublocation::sublocationWithDescriptor(QStringLiteral("1..9"), -1);
    const QMSublocationPtr b = QMSublocation::sublocationWithDescriptor(QStringLiteral("6..8"), -1);
    // Single elements are also ordered by their middles, here 4 and 6, and swapping the operands
    // must reverse the sign.
    EXPECT_LT(a->compare(*b), 0);
    EXPECT_GT(b->compare(*a), 0);
}

} // namespace
