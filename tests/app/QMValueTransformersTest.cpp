/*
 * Checks the named value transformers, which turn model values into text, counts and colours for
 * the user interface. Two tables of Case rows drive the parameterised suites Forward and Reverse;
 * each row names its transformer, which named() registers and looks up, and expectResult compares
 * the outcome. An invalid QVariant stands for no result throughout. Plain tests cover the
 * registered names, the round trip of lists through text, and fonts, whose names depend on the
 * machine.
 */
#include "app/QMValueTransformers.h"

#include "model/QMMoleculeType.h"
#include "platform/QMRange.h"
#include "platform/ValueTransformer.h"
#include "support/QtPrinters.h"

#include <QColor>
#include <QFontDatabase>
#include <QUrl>

#include <gtest/gtest.h>

using platform::ValueTransformer;

namespace {

// One row of a table. The name becomes part of the test's name, so it must stay distinct within
// its table after caseName has replaced the blanks and signs.
struct Case
{
    const char *name;
    QString transformer;
    QVariant value;
    QVariant expected; // invalid: none
};

// GoogleTest prints a parameter through this operator, so a failure shows the row's name and not
// its raw bytes.
std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << c.name;
}

// GoogleTest takes just letters, digits and underscores in test names, so "count of a list"
// becomes count_of_a_list. The cast is needed because isalnum is undefined for negative char
// values.
std::string caseName(const testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

QVariant range(quint32 location, quint32 length)
{
    return QVariant::fromValue(QMMakeRange(location, length));
}

QVariant molecule(const QMMoleculeType &type)
{
    return QVariant::fromValue(type);
}

// Registers before each lookup, so a test can run alone or in any order. An unknown name gives
// null.
std::shared_ptr<ValueTransformer> named(const QString &name)
{
    QMValueTransformers::registerValueTransformers();
    return ValueTransformer::valueTransformerForName(name);
}

// Compares validity first, so a missing result is told apart from a wrong one; the values are
// compared just when one is expected.
void expectResult(const QVariant &result, const QVariant &expected)
{
    EXPECT_EQ(result.isValid(), expected.isValid()) << result.typeName();
    if (expected.isValid()) {
        EXPECT_EQ(result, expected);
    }
}

// Forward and Reverse are separate types so that each direction gets its own table of the same
// Case rows.
class Forward : public testing::TestWithParam<Case>
{
};

class Reverse : public testing::TestWithParam<Case>
{
};

const QString Range = QMRangeToDescriptionStringTransformerName;
const QString Count = QMArrayToObjectCountTransformerName;
const QString Comma = QMArrayToCommaSeparatedStringTransformerName;
const QString Newline = QMArrayToNewlineSeparatedStringTransformerName;
const QString Long = QMMoleculeTypeToLongStringTransformerName;
const QString Short = QMMoleculeTypeToShortStringTransformerName;
const QString Color = QMBooleanToColorTransformerName;
// The list behind both joining and splitting, so the two tables check opposite directions on the
// same data.
const QStringList Two{QStringLiteral("alpha"), QStringLiteral("beta")};

} // namespace

TEST(ValueTransformers, AreRegisteredUnderTheNamesTheBindingsUse)
{
    QMValueTransformers::registerValueTransformers();
    const QStringList names = ValueTransformer::valueTransformerNames();
    // Written out as literals, not through the constants, so a changed constant is noticed here.
    // The names ending in Trasnformer are looked up with exactly that spelling.
    for (const char *name :
         {"QMFontNameToDisplayNameTransformer", "QMRangeToDescriptionStringTransformer",
          "QMArrayToObjectCountTransformer", "QMArrayToCommaSeparatedStringTrasnformer",
          "QMArrayToNewlineSeparatedStringTrasnformer", "QMMoleculeTypeToLongStringTransformer",
          "QMMoleculeTypeToShortStringTransformer", "QMBooleanToColorTransformer"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(ValueTransformer::valueTransformerForName(QStringLiteral("NoSuchTransformer")));
    // Joined lists and molecule types can be read back from their text; a range, a count, a colour
    // and a font name cannot.
    for (const QString &name : {Range, Count, Color, QMFontNameToDisplayNameTransformerName})
        EXPECT_FALSE(named(name)->allowsReverseTransformation()) << name.toStdString();
    for (const QString &name : {Comma, Newline, Long, Short})
        EXPECT_TRUE(named(name)->allowsReverseTransformation()) << name.toStdString();
}

TEST_P(Forward, TransformsTheValue)
{
    const Case &c = GetParam();
    expectResult(named(c.transformer)->transformedValue(c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Forward,
    testing::Values(
        Case{"one residue", Range, range(9, 1), QStringLiteral("10")},
        Case{"several residues", Range, range(9, 5), QStringLiteral("10 - 14")},
        Case{"first residue", Range, range(0, 1), QStringLiteral("1")},
        Case{"empty range", Range, range(9, 0), {}},
        Case{"not-found range", Range, range(QMNotFound, 0), {}},
        Case{"not-found range with length", Range, range(QMNotFound, 3), {}},
        Case{"range of a text", Range, QStringLiteral("9"), {}},
        Case{"range of none", Range, {}, {}},
        Case{"count of a list", Count, QVariantList{1, 2, 3}, qsizetype(3)},
        Case{"count of texts", Count, Two, qsizetype(2)},
        Case{"count of an empty list", Count, QVariantList{}, qsizetype(0)},
        Case{"count of a text", Count, QStringLiteral("abc"), {}},
        Case{"count of a number", Count, 7, {}},
        Case{"count of a dictionary", Count, QVariantMap{{QStringLiteral("a"), 1}}, {}},
        Case{"count of none", Count, {}, {}},
        Case{"comma join", Comma, Two, QStringLiteral("alpha, beta")},
        Case{"comma join of numbers", Comma, QVariantList{1, 2}, QStringLiteral("1, 2")},
        Case{"newline join", Newline, Two, QStringLiteral("alpha\nbeta")},
        Case{"join of an empty list", Comma, QStringList{}, QStringLiteral("")},
        Case{"join of a text", Comma, QStringLiteral("alpha"), {}},
        Case{"long DNA", Long, molecule(QMMoleculeType().dnaMoleculeType()), QStringLiteral("DNA")},
        Case{"long mRNA", Long, molecule(QMMoleculeType().messengerRNAMoleculeType()),
             QStringLiteral("mRNA")},
        Case{"long keeps the file's text", Long,
             molecule(QMMoleculeType().moleculeTypeWithString(QStringLiteral("genomic DNA"))),
             QStringLiteral("genomic DNA")},
        Case{"short genomic DNA", Short, molecule(QMMoleculeType().genomicDNAMoleculeType()),
             QStringLiteral("DNA")},
        Case{"short protein", Short, molecule(QMMoleculeType().proteinMoleculeType()),
             QStringLiteral("PRT")},
        Case{"short unknown", Short, molecule(QMMoleculeType()), QStringLiteral("???")},
        Case{"molecule of a text", Long, QStringLiteral("DNA"), {}},
        Case{"colour of true", Color, true, QColor(Qt::black)},
        Case{"colour of a non-zero number", Color, 1, QColor(Qt::black)},
        Case{"colour of false", Color, false, QColor(Qt::red)},
        Case{"colour of zero", Color, 0, QColor(Qt::red)},
        Case{"colour of none", Color, {}, QColor(Qt::red)},
        Case{"font that is missing",
             QMFontNameToDisplayNameTransformerName,
             QStringLiteral("No Such Font Family"),
             {}},
        Case{"font of a number", QMFontNameToDisplayNameTransformerName, 12, {}}),
    caseName);

TEST_P(Reverse, TransformsTheValueBack)
{
    const Case &c = GetParam();
    expectResult(named(c.transformer)->reverseTransformedValue(c.value), c.expected);
}

// The separator is a comma followed by a blank, so "a b,c" stays one part, while "a, , b" gives
// three with an empty one in the middle. Input of the wrong type gives no result, and so do
// transformers that work one way.
INSTANTIATE_TEST_SUITE_P(
    Table, Reverse,
    testing::Values(Case{"comma split", Comma, QStringLiteral("alpha, beta"), Two},
                    Case{"newline split", Newline, QStringLiteral("alpha\nbeta"), Two},
                    Case{"split keeps blanks inside parts", Comma, QStringLiteral("a b,c"),
                         QStringList{QStringLiteral("a b,c")}},
                    Case{"empty text is the empty list", Comma, QStringLiteral(""), QStringList{}},
                    Case{"split keeps empty parts", Comma, QStringLiteral("a, , b"),
                         QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}},
                    Case{"split of a list", Comma, Two, {}},
                    Case{"DNA text", Long, QStringLiteral("DNA"),
                         molecule(QMMoleculeType().dnaMoleculeType())},
                    Case{"protein text", Short, QStringLiteral("PRT"),
                         molecule(QMMoleculeType().proteinMoleculeType())},
                    Case{"mRNA text", Long, QStringLiteral("mRNA"),
                         molecule(QMMoleculeType().moleculeTypeWithString(QStringLiteral("mRNA")))},
                    Case{"molecule of a number", Short, 3, {}},
                    Case{"range has no way back", Range, QStringLiteral("10"), {}},
                    Case{"colour has no way back", Color, QColor(Qt::red), {}}),
    caseName);

// The lists hold no separator inside an element; an element such as "a, b" would come back as two.
TEST(ValueTransformers, ArrayToStringRoundTripsBothSeparators)
{
    for (const QString &name : {Comma, Newline}) {
        const auto transformer = named(name);
        for (const QStringList &list : {Two, QStringList{QStringLiteral("one")}, QStringList{}})
            EXPECT_EQ(transformer->reverseTransformedValue(transformer->transformedValue(list)),
                      QVariant(list))
                << name.toStdString() << " " << list.join(u'|').toStdString();
    }
}

// The family is taken from those installed, so the test needs at least one font but no particular
// one. The lower-case form must still find it and come back in the installed spelling.
TEST(ValueTransformers, FontNameGivesTheInstalledFamilyAsItIsSpelt)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.first();
    const auto transformer = named(QMFontNameToDisplayNameTransformerName);
    EXPECT_EQ(transformer->transformedValue(family.toLower()), QVariant(family));
    EXPECT_EQ(transformer->transformedValue(family), QVariant(family));
}
