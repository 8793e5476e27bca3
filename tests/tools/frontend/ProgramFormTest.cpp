// Forms built from the real ACD files of the tools tree.
#include "ProgramForm.h"

#include "FrontendTestSupport.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <map>

using namespace quarrow;
using Kind = ProgramForm::Kind;

namespace {

// Marks a bound that the table expects to be absent. NaN is not equal even to itself, so it has to
// be tested with isnan and never with a comparison.
constexpr double None = NAN;

// One expected field of a program's form. The last three members have defaults, so a row states
// bounds and the required mark only where they apply.
struct FieldCase
{
    const char *program;
    const char *field;
    Kind kind;
    AcdQualifier::Level level;
    const char *defaultValue;
    double minimum = None;
    double maximum = None;
    bool required = false;
};

using Level = AcdQualifier::Level;

// Rows are read by position. For example, "4", 2, 20 is a default of 4 with bounds 2 to 20, while
// "0", 0 is a default of 0 with a lower bound and no upper one. A required field without bounds
// has to spell out None twice to reach the last member.
const FieldCase Fields[] = {
    {"restrict", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    {"restrict", "sitelen", Kind::Integer, Level::Standard, "4", 2, 20},
    {"restrict", "enzymes", Kind::Text, Level::Standard, "all"},
    {"restrict", "outfile", Kind::Output, Level::Standard, ""},
    {"restrict", "min", Kind::Integer, Level::Advanced, "1", 1, 1000},
    // Its lower bound is the value of -min.
    {"restrict", "max", Kind::Integer, Level::Advanced, "2000000000", 1},
    {"restrict", "blunt", Kind::Boolean, Level::Advanced, "Y"},
    {"restrict", "plasmid", Kind::Boolean, Level::Advanced, "N"},
    {"restrict", "mfile", Kind::InputFile, Level::Advanced, "Emethylsites.dat"},
    {"needle", "asequence", Kind::Sequence, Level::Standard, "", None, None, true},
    {"needle", "bsequence", Kind::Sequence, Level::Standard, "", None, None, true},
    // "@($(acdprotein)? 10.0 : 10.0 )": the same for any sequence.
    {"needle", "gapopen", Kind::Float, Level::Standard, "10.0", 0, 100},
    {"needle", "gapextend", Kind::Float, Level::Standard, "0.5", 0, 10},
    {"needle", "datafile", Kind::InputFile, Level::Additional, ""},
    {"needle", "endweight", Kind::Boolean, Level::Additional, "N"},
    {"needle", "endopen", Kind::Float, Level::Additional, "10.0", 0, 100},
    {"needle", "brief", Kind::Boolean, Level::Advanced, "Y"},
    {"needle", "outfile", Kind::Output, Level::Standard, ""},
    {"transeq", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    {"transeq", "frame", Kind::Choice, Level::Additional, "1"},
    {"transeq", "table", Kind::Choice, Level::Additional, "0"},
    {"transeq", "regions", Kind::Text, Level::Additional, ""},
    {"transeq", "trim", Kind::Boolean, Level::Additional, "N"},
    {"transeq", "methionine", Kind::Boolean, Level::Advanced, "Y"},
    {"transeq", "outseq", Kind::Output, Level::Standard, ""},
    {"pepstats", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    {"pepstats", "termini", Kind::Boolean, Level::Advanced, "Y"},
    {"pepstats", "mono", Kind::Boolean, Level::Advanced, "N"},
    {"pepstats", "aadata", Kind::InputFile, Level::Advanced, "Eamino.dat"},
    {"pepstats", "outfile", Kind::Output, Level::Standard, ""},
    {"cons", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    // Half the total weight of the sequences: worked out by the program.
    {"cons", "plurality", Kind::Float, Level::Additional, ""},
    {"cons", "identity", Kind::Integer, Level::Additional, "0", 0},
    {"cons", "name", Kind::Text, Level::Additional, ""},
    {"cons", "outseq", Kind::Output, Level::Standard, ""},
    {"plotorf", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    // Plots go to files: the form offers no terminal.
    {"plotorf", "graph", Kind::Graph, Level::Standard, "png"},
    {"plotorf", "start", Kind::Text, Level::Advanced, "ATG"},
    {"plotorf", "stop", Kind::Text, Level::Advanced, "TAA,TAG,TGA"},
    {"fuzznuc", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    {"fuzznuc", "pattern", Kind::Text, Level::Standard, "", None, None, true},
    {"fuzznuc", "complement", Kind::Boolean, Level::Advanced, "N"},
    {"fuzznuc", "outfile", Kind::Output, Level::Standard, ""},
    {"eprimer32", "sequence", Kind::Sequence, Level::Standard, "", None, None, true},
    {"eprimer32", "primer", Kind::Boolean, Level::Additional, "Y"},
    {"eprimer32", "task", Kind::Choice, Level::Additional, "1"},
    {"eprimer32", "numreturn", Kind::Integer, Level::Additional, "5", 0},
    {"eprimer32", "prange", Kind::Text, Level::Additional, "100-300"},
    // Bounded below by -minsize.
    {"eprimer32", "maxsize", Kind::Integer, Level::Additional, "27", 18, 35},
    {"eprimer32", "opttm", Kind::Float, Level::Additional, "60.0"},
    {"eprimer32", "selfend", Kind::Float, Level::Advanced, "3.00", 0, 8},
    {"eprimer32", "mispriminglibraryfile", Kind::InputFile, Level::Advanced, ""},
    {"eprimer32", "outfile", Kind::Output, Level::Standard, ""},
};

// Gives each test its own temporary folder and offers forms that are shared between tests.
class ProgramFormTest : public ::testing::Test
{
protected:
    // One form per program for the whole suite: reading an ACD file runs two programs.
    static ProgramForm &formOf(const QString &program)
    {
        // The map outlives the single tests, so a form from here must be left unchanged: one test
        // checks that its values still equal the defaults. Tests that set values build a form of
        // their own.
        static std::map<QString, std::unique_ptr<ProgramForm>> forms;
        // The first request for a program creates an empty entry, which is filled below. Later
        // requests find the finished form and read no ACD file.
        std::unique_ptr<ProgramForm> &form = forms[program];
        if (!form) {
            const std::unique_ptr<AcdDefinition> definition = definitionOf(program);
            if (definition)
                form = std::make_unique<ProgramForm>(*definition);
        }
        return *form;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QTemporaryDir m_folder;
};

// Compares an optional bound with a table value, where NaN stands for no bound. If a bound is
// expected but missing, value_or turns it into NaN, which equals no number, so the check fails as
// it should.
void expectBound(std::optional<double> bound, double expected, const std::string &what)
{
    if (std::isnan(expected))
        EXPECT_FALSE(bound.has_value()) << what;
    else
        EXPECT_EQ(bound.value_or(None), expected) << what;
}

} // namespace

TEST_F(ProgramFormTest, FieldsDefaultsAndBoundsComeFromTheProgramsACDFiles)
{
    for (const FieldCase &c : Fields) {
        // Names the program and field in each message, since all rows run through the same checks.
        const std::string what = std::string(c.program) + " -" + c.field;
        ProgramForm &form = formOf(QString::fromLatin1(c.program));
        const QString name = QString::fromLatin1(c.field);
        // Fatal, because the checks below ask the form and its definition about this name, and the
        // qualifier is dereferenced.
        ASSERT_TRUE(form.fieldNames().contains(name)) << what;
        EXPECT_EQ(form.kind(name), c.kind) << what;
        EXPECT_EQ(form.definition().qualifier(name)->level, c.level) << what;
        // Only advanced fields start folded; standard and additional ones are in view.
        EXPECT_EQ(form.isFolded(name), c.level == Level::Advanced) << what;
        EXPECT_EQ(form.defaultValue(name), QString::fromLatin1(c.defaultValue)) << what;
        // An untouched field already holds its default as its value, not an empty text.
        EXPECT_EQ(form.value(name), QString::fromLatin1(c.defaultValue)) << what;
        expectBound(form.minimum(name), c.minimum, what + " minimum");
        expectBound(form.maximum(name), c.maximum, what + " maximum");
        EXPECT_EQ(form.isRequired(name), c.required) << what;
    }
}

TEST_F(ProgramFormTest, ListsAndSelectionsOfferTheirCodes)
{
    ProgramForm &transeq = formOf(QStringLiteral("transeq"));
    // The codes are compared in order. They are the texts passed on the command line, as in the
    // value "1,-1" used for this field below.
    EXPECT_EQ(transeq.choices(QStringLiteral("frame")),
              QStringList({"1", "2", "3", "F", "-1", "-2", "-3", "R", "6"}));
    // Both fields are of the kind Choice; only this property tells a field that takes several
    // codes from one that takes a single code.
    EXPECT_TRUE(transeq.allowsSeveralChoices(QStringLiteral("frame")));
    EXPECT_FALSE(transeq.allowsSeveralChoices(QStringLiteral("table")));
    EXPECT_TRUE(transeq.choices(QStringLiteral("table")).contains(QStringLiteral("11")));
    EXPECT_EQ(formOf(QStringLiteral("eprimer32")).choices(QStringLiteral("task")),
              QStringList({"1", "2", "3", "4"}));
}

TEST_F(ProgramFormTest, ArgumentsNameWhatDiffersFromTheDefaults)
{
    // This test changes values, so it builds its own form and leaves the shared one alone.
    const std::unique_ptr<AcdDefinition> definition = definitionOf(QStringLiteral("transeq"));
    ASSERT_TRUE(definition);
    ProgramForm form(*definition);
    QString error;
    // An untouched form yields only the closing option. The required sequence is still missing
    // here, so arguments() does not refuse incomplete forms; problems() reports those.
    EXPECT_EQ(form.arguments(QDir(m_folder.path()), &error), QStringList{"-auto"});

    form.setValue(QStringLiteral("sequence"), QStringLiteral("my file.fasta"));
    form.setValue(QStringLiteral("frame"), QStringLiteral("1,-1"));
    form.setValue(QStringLiteral("table"), QStringLiteral("11"));
    // A boolean is passed as a bare option without a value. Here trim goes from N to Y and becomes
    // -trim, while methionine goes from Y to N and becomes -nomethionine.
    form.setValue(QStringLiteral("trim"), QStringLiteral("Y"));
    form.setValue(QStringLiteral("methionine"), QStringLiteral("N"));
    // Set last but expected before -trim: the arguments follow the form's own order and not the
    // order in which values were set.
    form.setValue(QStringLiteral("regions"), QStringLiteral("4-57; rm -rf ~"));
    // Values go as they are, one argument each: no shell sees them.
    EXPECT_EQ(form.arguments(QDir(m_folder.path()), &error),
              QStringList({"-sequence", "my file.fasta", "-frame", "1,-1", "-table", "11",
                           "-regions", "4-57; rm -rf ~", "-trim", "-nomethionine", "-auto"}));
}

TEST_F(ProgramFormTest, APastedSequenceGoesToTheProgramAsAFile)
{
    const std::unique_ptr<AcdDefinition> definition = definitionOf(QStringLiteral("needle"));
    ASSERT_TRUE(definition);
    ProgramForm form(*definition);
    // The pasted text set next takes precedence over this file name, which must not appear in the
    // arguments.
    form.setValue(QStringLiteral("asequence"), QStringLiteral("ignored.fasta"));
    form.setPastedSequence(QStringLiteral("asequence"), QStringLiteral(">a\nACGT\n"));
    form.setValue(QStringLiteral("bsequence"), QStringLiteral("b.fasta"));
    // A pasted sequence satisfies the required field just as a file name does.
    EXPECT_TRUE(form.problems().isEmpty());
    QString error;
    // The file is named after the qualifier, so two pasted sequences of one form would not share a
    // file.
    const QString pasted = m_folder.filePath(QStringLiteral("asequence.seq"));
    // This call also writes the file, so it has to come before the file is read below.
    EXPECT_EQ(form.arguments(QDir(m_folder.path()), &error),
              QStringList({"-asequence", pasted, "-bsequence", "b.fasta", "-auto"}));
    QFile file(pasted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A line break is added even though the pasted text already ends in one, hence the two at the
    // end.
    EXPECT_EQ(file.readAll(), QByteArray(">a\nACGT\n\n"));
}

// One set of entered values and the outcome expected from problems().
struct RefusalCase
{
    const char *program;
    // Field and value pairs, set in this order; fields not listed keep their defaults.
    std::vector<std::pair<const char *, const char *>> values;
    // Null means that the values must be accepted.
    const char *problem; // a part of the one problem expected, or none
};

TEST_F(ProgramFormTest, RefusedValuesAreFlaggedOnTheirFields)
{
    // Bounds are inclusive: a sitelen of 20 passes, while 1 and 25 are refused. With -min at 5, a
    // -max of 3 is refused although it would pass the bound of 1 that applies by default. Each
    // refused set has a single fault, with other required fields filled in, because exactly one
    // problem is expected.
    const RefusalCase cases[] = {
        {"restrict", {}, "Nucleotide sequence(s) (-sequence) is required."},
        {"restrict", {{"sequence", "a.fasta"}}, nullptr},
        {"restrict",
         {{"sequence", "a.fasta"}, {"sitelen", "25"}},
         "(-sitelen) must be from 2 to 20, not 25."},
        {"restrict", {{"sequence", "a.fasta"}, {"sitelen", "1"}}, "from 2 to 20, not 1"},
        {"restrict", {{"sequence", "a.fasta"}, {"sitelen", "four"}}, "must be a whole number"},
        {"restrict", {{"sequence", "a.fasta"}, {"sitelen", "20"}}, nullptr},
        // The lower bound of -max follows -min.
        {"restrict",
         {{"sequence", "a.fasta"}, {"min", "5"}, {"max", "3"}},
         "(-max) must be at least 5, not 3."},
        {"needle", {{"asequence", "a.fasta"}}, "(-bsequence) is required."},
        {"needle",
         {{"asequence", "a"}, {"bsequence", "b"}, {"gapopen", "100.5"}},
         "(-gapopen) must be from 0 to 100, not 100.5."},
        {"needle",
         {{"asequence", "a"}, {"bsequence", "b"}, {"gapextend", "x"}},
         "must be a number"},
        {"fuzznuc", {{"sequence", "a.fasta"}}, "Search pattern (-pattern) is required."},
        {"fuzznuc", {{"sequence", "a.fasta"}, {"pattern", "GAATTC"}}, nullptr},
    };
    for (const RefusalCase &c : cases) {
        const std::unique_ptr<AcdDefinition> definition =
            definitionOf(QString::fromLatin1(c.program));
        ASSERT_TRUE(definition);
        // A new form for each case, so values and marks of the case before can't carry over.
        ProgramForm form(*definition);
        for (const auto &[field, value] : c.values)
            form.setValue(QString::fromLatin1(field), QString::fromLatin1(value));
        const QStringList problems = form.problems();
        std::string what = c.program;
        for (const auto &[field, value] : c.values)
            what += std::string(" -") + field + " " + value;
        // For accepted values the empty list is the whole check, and the steps below, which need a
        // problem, are skipped.
        if (!c.problem) {
            EXPECT_TRUE(problems.isEmpty()) << what << ": " << problems.join('\n').toStdString();
            continue;
        }
        // Fatal, because the first entry is read next.
        ASSERT_EQ(problems.size(), 1) << what << ": " << problems.join('\n').toStdString();
        EXPECT_TRUE(problems.first().contains(QString::fromLatin1(c.problem)))
            << what << ": " << problems.first().toStdString();
        // The field is marked, and an advanced one is unfolded to be seen.
        int marked = 0;
        // A line without the property gives an empty text and counts as unmarked, so the sum is
        // the number of marked fields.
        for (const QLineEdit *line : form.findChildren<QLineEdit *>())
            marked += line->property("problem").toString().isEmpty() ? 0 : 1;
        // One problem must mark one field: none would leave the user searching, and more would
        // point at fields that are in order.
        EXPECT_EQ(marked, 1) << what;
    }
}

TEST_F(ProgramFormTest, AdvancedQualifiersAreFoldedAwayUntilAProblemNeedsThem)
{
    const std::unique_ptr<AcdDefinition> definition = definitionOf(QStringLiteral("restrict"));
    ASSERT_TRUE(definition);
    ProgramForm form(*definition);
    EXPECT_FALSE(form.advancedShown());
    form.setValue(QStringLiteral("sequence"), QStringLiteral("a.fasta"));
    // The lower bound of -min is 1, so 0 is refused. The sequence is filled in above to keep this
    // the only problem, and -min is an advanced field, so it starts out folded.
    form.setValue(QStringLiteral("min"), QStringLiteral("0"));
    EXPECT_EQ(form.problems().size(), 1);
    // Checked after problems() has run, since the fields are to unfold once a problem is found
    // among them.
    EXPECT_TRUE(form.advancedShown());
}
