/*
 * Checks the conversion between a qualifier's plain text and its stored value, which is wrapped in
 * double quotes with inner quotes doubled. It also checks that a qualifier without a value stays
 * distinct from one whose value is empty.
 */
#include "model/QMFeatureQualifier.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(QMFeatureQualifier, TextValueReadsTheQuotedForm)
{
    // A value that does not begin with a quote passes unchanged, even with a quote inside.
    // Otherwise reading ends at the first quote that is not doubled, so text after it is dropped,
    // and a missing closing quote means reading to the end.
    const struct
    {
        QString value;
        QString text;
    } cases[] = {
        {QStringLiteral("\"abc\""), QStringLiteral("abc")},
        {QStringLiteral("3"), QStringLiteral("3")},
        {QStringLiteral("\"\""), QStringLiteral("")},
        {QStringLiteral("\"say \"\"hi\"\"\""), QStringLiteral("say \"hi\"")},
        {QStringLiteral("\"\"\"\""), QStringLiteral("\"")},
        {QStringLiteral("\"abc\" rest"), QStringLiteral("abc")},
        {QStringLiteral("\"open"), QStringLiteral("open")},
        {QStringLiteral("a\"b"), QStringLiteral("a\"b")},
    };
    for (const auto &c : cases) {
        const QString text = QMFeatureQualifier(QStringLiteral("note"), c.value).textValue();
        EXPECT_EQ(text, c.text) << c.value.toStdString();
        // Null is reserved for a qualifier without a value, so even the stored pair of quotes must
        // read as empty but not null.
        EXPECT_FALSE(text.isNull());
    }
    EXPECT_TRUE(QMFeatureQualifier(QStringLiteral("pseudo")).textValue().isNull());
}

TEST(QMFeatureQualifier, TextValueIsStoredQuoted)
{
    // Round trip: whatever text goes in must come out, including a lone quote, which is stored as
    // four quote characters.
    for (const QString &text : {QStringLiteral("a \"word\" here"), QStringLiteral(""),
                                QStringLiteral("\""), QStringLiteral("plain")}) {
        const QMFeatureQualifierPtr q =
            QMFeatureQualifier::qualifierWithNameTextValue(QStringLiteral("note"), text);
        EXPECT_EQ(q->textValue(), text);
    }
    EXPECT_EQ(QMFeatureQualifier::qualifierWithNameTextValue(QStringLiteral("note"),
                                                             QStringLiteral("a \"word\" here"))
                  ->value(),
              QStringLiteral("\"a \"\"word\"\" here\""));
}

TEST(QMFeatureQualifier, EqualityTellsNoValueFromEmptyValue)
{
    const QString name = QStringLiteral("gene");
    EXPECT_EQ(QMFeatureQualifier(name, QStringLiteral("\"a\"")),
              QMFeatureQualifier(name, QStringLiteral("\"a\"")));
    EXPECT_EQ(QMFeatureQualifier(name).hash(), QMFeatureQualifier(name).hash());
    // Qt treats a null and an empty string as equal, so equality has to look at whether a value is
    // present as well.
    EXPECT_FALSE(QMFeatureQualifier(name) == QMFeatureQualifier(name, QStringLiteral("")));
    EXPECT_FALSE(QMFeatureQualifier(name, QStringLiteral("\"a\"")) ==
                 QMFeatureQualifier(QStringLiteral("note"), QStringLiteral("\"a\"")));
    EXPECT_FALSE(QMFeatureQualifier::qualifierWithName(name)->hasValue());
}

} // namespace
