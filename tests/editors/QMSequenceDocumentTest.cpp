/*
 * Checks the sequence document end to end: opening files, reverting, choosing formats, writing and
 * reading back, and showing windows. Most tests write a sample through the fixture, open it with
 * openSequenceDocument and look at the edited object, which is a QMSequence or a QMSequenceArray
 * as isMulti tells. The format tests build documents in memory instead, and the round trip writes
 * such a document and reads the file into another. The document and application controllers are
 * shared singletons, so open documents are closed after each test.
 */
#include "editors/QMSequenceDocument.h"

#include "AppEnvironment.h"
#include "app/QMAppController.h"
#include "editors/QMAlignmentWindowController.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMFileFormat.h"
#include "model/QMSequenceArray.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the formats, so a comparison with a literal list checks the sorting as well
// as the members.
QStringList identifiersOf(const QList<const QMFileFormat *> &formats)
{
    QStringList identifiers;
    for (const QMFileFormat *format : formats)
        identifiers.append(format->identifier());
    return identifiers;
}

// Builds a sequence without a file. The molecule type is set after the parse, so the caller's type
// stands whatever the parse does, and the format lists can be tested per type.
QMSequencePtr sequenceOf(const QByteArray &residues, const QMMoleculeType &type)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->parseData(residues, QStringLiteral("raw"));
    sequence->setName(QStringLiteral("probe"));
    sequence->setMoleculeType(type);
    return sequence;
}

class QMSequenceDocumentTest : public testing::Test
{
protected:
    // Runs before the members are destroyed, so documents close while the sample files and the
    // alert presenter still exist.
    void TearDown() override { closeAllDocuments(); }

    SampleFiles files;
    // Tests that open windows check that its records stay empty, meaning nothing was put to the
    // user on the way.
    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(QMSequenceDocumentTest, FilesOpenAsDocumentsOfTheirKindWithTheirDefaultFormat)
{
    struct Case
    {
        const char *file;
        QByteArray data;
        // Marks input that is read with the help of seqret and can't be tested without the bundled
        // tools.
        bool throughEMBOSS;
        bool multi;
        // Compared only for arrays; a single document has no count to check.
        quint32 count;
        const char *defaultFormat;
    };
    // The default format follows the content, not the file that was read: the DNA FASTA file and
    // the GenBank entry both give "embl", the protein entry gives "swissprot", and both arrays
    // give "fasta", even the one read from Clustal.
    const Case cases[] = {
        {"dna.fasta", samples::fastaDNA, false, false, 1, "embl"},
        {"pair.fasta", samples::fastaPair, false, true, 2, "fasta"},
        {"entry.embl", samples::emblWithFeature, false, false, 1, "embl"},
        {"entry.swiss", samples::swissProt, false, false, 1, "swissprot"},
        {"entry.gb", samples::genBank, true, false, 1, "embl"},
        // An alignment-only format keeps even one sequence in an array.
        {"one.aln",
         "CLUSTAL W (1.83) multiple sequence alignment\n\n\n"
         "dna1            ACGTTGCAACGTTGCAAC\n\n",
         true, true, 1, "fasta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A missing tool fails the test but only passes over this case, so the later ones still
        // run. An ASSERT here would end the whole loop.
        if (c.throughEMBOSS && !embossAvailable()) {
            ADD_FAILURE() << "seqret of the bundled tools tree is missing";
            continue;
        }
        platform::Error error;
        const auto document =
            openSequenceDocument(files.write(QString::fromLatin1(c.file), c.data), &error);
        ASSERT_TRUE(document) << error.description.toStdString();
        EXPECT_EQ(document->isMulti(), c.multi);
        // The kind decides which cast is valid, so the object is examined only on the matching
        // branch. editedObjectClass must name the same type as the object held.
        if (c.multi) {
            EXPECT_EQ(document->editedObject().as<QMSequenceArray>()->count(), c.count);
            EXPECT_EQ(document->editedObjectClass(), std::type_index(typeid(QMSequenceArray)));
        } else {
            EXPECT_TRUE(document->editedObject().as<QMSequence>());
            EXPECT_EQ(document->editedObjectClass(), std::type_index(typeid(QMSequence)));
        }
        // Save and export offer different lists of formats but have to agree on the default.
        for (int operation : {QMDocumentSaveOperationSave, QMDocumentSaveOperationExport})
            EXPECT_EQ(document->defaultFormatForSaveOperation(operation)->identifier(),
                      QLatin1String(c.defaultFormat));
    }
}

TEST_F(QMSequenceDocumentTest, AReadWithoutSequencesFailsWithAReason)
{
    // One file has no bytes at all, the other has four bytes that yield no sequence. Both have
    // known extensions, so the failure comes from the content.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty.fasta", QByteArray()},
        {"nothing.embl", QByteArray("\x01\x02\x03\xff", 4)},
    };
    for (const auto &[name, data] : cases) {
        SCOPED_TRACE(name);
        // Made anew for each case, so a reason left by the previous one can't satisfy the check.
        platform::Error error;
        EXPECT_FALSE(openSequenceDocument(files.write(QString::fromLatin1(name), data), &error));
        EXPECT_FALSE(error.description.isEmpty());
    }
    // An empty name gives the folder of the samples itself. The directory made in it carries a
    // sequence extension, and the message must quote its bare name, not the full path.
    QDir(files.path({})).mkdir(QStringLiteral("folder.fasta"));
    platform::Error error;
    EXPECT_FALSE(openSequenceDocument(files.path(QStringLiteral("folder.fasta")), &error));
    EXPECT_EQ(error.description, QStringLiteral("'folder.fasta' is a directory"));
}

// The factory returns null for a wrong type and for an empty object alike, so callers have to test
// the result. A document constructed without arguments counts as single.
TEST_F(QMSequenceDocumentTest, TheEditedObjectMustBeASequenceOrAnArray)
{
    EXPECT_TRUE(QMSequenceDocument::withEditedObject(std::make_shared<QMSequence>()));
    EXPECT_TRUE(QMSequenceDocument::withEditedObject(QMSequenceArray::array()));
    EXPECT_FALSE(QMSequenceDocument::withEditedObject(std::make_shared<QString>()));
    EXPECT_FALSE(QMSequenceDocument::withEditedObject(platform::AnyObject()));
    EXPECT_TRUE(QMSequenceDocument::asMulti(true)->isMulti());
    EXPECT_FALSE(QMSequenceDocument::asMulti(false)->isMulti());
    EXPECT_FALSE(QMSequenceDocument().isMulti());
}

TEST_F(QMSequenceDocumentTest, RevertingKeepsTheDocumentsKind)
{
    const QString path = files.write(QStringLiteral("changing.fasta"), samples::fastaDNA);
    const auto single = openSequenceDocument(path);
    ASSERT_TRUE(single);
    // Kept to show after the failed revert that the document still edits the same object.
    const platform::AnyObject before = single->editedObject();
    // Overwrites the file under the open document: it was opened with one sequence and the same
    // path now holds two.
    files.write(QStringLiteral("changing.fasta"), samples::fastaPair);
    platform::Error error;
    EXPECT_FALSE(
        single->revertToContentsOfURL(QUrl::fromLocalFile(path), single->fileType(), &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("now holds 2 sequences")))
        << error.description.toStdString();
    // A refused revert must leave the content alone; the check fails if the new data is stored
    // before its kind is tested.
    EXPECT_TRUE(single->editedObject() == before);

    const auto multi = openSequenceDocument(path);
    ASSERT_TRUE(multi && multi->isMulti());
    // The other direction is allowed. An array can hold one sequence, so the multi document stays
    // multi and its count drops from 2 to 1.
    files.write(QStringLiteral("changing.fasta"), samples::fastaDNA);
    ASSERT_TRUE(multi->revertToContentsOfURL(QUrl::fromLocalFile(path), multi->fileType(), &error));
    ASSERT_TRUE(multi->isMulti());
    EXPECT_EQ(multi->editedObject().as<QMSequenceArray>()->count(), 1u);
}

// The lists depend on the molecule type, on single or multi, and on the operation. The DNA lists
// are compared whole, so adding a format for DNA means changing them here.
TEST_F(QMSequenceDocumentTest, SaveListsHoldReadableAndWritableFormatsAndExportAddsWriteOnlyOnes)
{
    const auto dna = QMSequenceDocument::withEditedObject(
        sequenceOf("ACGT", QMMoleculeType().dnaMoleculeType()));
    const QStringList save =
        identifiersOf(*dna->formatsForSaveOperation(QMDocumentSaveOperationSave));
    // The order isn't that of the identifiers: "strider" comes before "embl" and "gcg" before
    // "gb". Lists are sorted by the formats' names, as the multi case below checks.
    EXPECT_EQ(save, (QStringList{"acedb", "codata", "strider", "embl", "exp", "fasta", "gcg", "gb",
                                 "ig", "ncbi", "pir", "raw", "staden"}));
    QStringList exported =
        identifiersOf(*dna->formatsForSaveOperation(QMDocumentSaveOperationExport));
    // The save list plus "asn1", which can be written but not read back and so is kept out of
    // saving.
    EXPECT_EQ(exported, (QStringList{"acedb", "asn1", "codata", "strider", "embl", "exp", "fasta",
                                     "gcg", "gb", "ig", "ncbi", "pir", "raw", "staden"}));

    // Protein swaps the entry formats: "swissprot" comes in, while "embl" and "exp", both present
    // for DNA, drop out.
    const auto protein = QMSequenceDocument::withEditedObject(
        sequenceOf("MKTAY", QMMoleculeType().proteinMoleculeType()));
    const QStringList proteinSave =
        identifiersOf(*protein->formatsForSaveOperation(QMDocumentSaveOperationSave));
    EXPECT_TRUE(proteinSave.contains(QStringLiteral("swissprot")));
    EXPECT_FALSE(proteinSave.contains(QStringLiteral("embl")));
    EXPECT_FALSE(proteinSave.contains(QStringLiteral("exp")));

    // With no molecule type to go by, nothing is ruled out, so nucleotide and protein formats
    // appear together.
    const auto unknown = QMSequenceDocument::asMulti(false);
    const QStringList unknownSave =
        identifiersOf(*unknown->formatsForSaveOperation(QMDocumentSaveOperationSave));
    EXPECT_TRUE(unknownSave.contains(QStringLiteral("embl")) &&
                unknownSave.contains(QStringLiteral("swissprot")));

    const auto multi = QMSequenceDocument::asMulti(true);
    for (int operation : {QMDocumentSaveOperationSave, QMDocumentSaveOperationExport}) {
        const QList<const QMFileFormat *> formats = *multi->formatsForSaveOperation(operation);
        ASSERT_FALSE(formats.isEmpty());
        for (qsizetype i = 0; i < formats.size(); ++i) {
            EXPECT_TRUE(formats[i]->supportsAlignment()) << formats[i]->identifier().toStdString();
            if (i > 0) {
                // Neighbours may compare equal; only a descending pair fails. The first element
                // has no predecessor, hence the guard on i.
                EXPECT_LE(formats[i - 1]->nameCaseInsensitiveCompare(*formats[i]), 0);
            }
        }
        // Comparing two booleans tests both directions at once: the format must be present for
        // export and absent for save.
        EXPECT_EQ(identifiersOf(formats).contains(QStringLiteral("phylipnon")),
                  operation == QMDocumentSaveOperationExport);
    }
}

// Being listed for saving promises that a format can be read again. This test holds each listed
// format to that, once for DNA and once for protein, so a newly added save format is covered
// without a change here.
TEST_F(QMSequenceDocumentTest, SavingInEverySaveFormatReadsBackTheResidues)
{
    // Skips the whole test, unlike the opening test, which reports a failure when the tool is
    // missing.
    if (!embossAvailable())
        GTEST_SKIP() << "seqret of the bundled tools tree is missing";
    const std::pair<QByteArray, QMMoleculeType> contents[] = {
        {"ACGTTGCAACGTTGCAACGGATCC", QMMoleculeType().dnaMoleculeType()},
        {"MKTAYIAKQRQISFVKSHFSRQ", QMMoleculeType().proteinMoleculeType()},
    };
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    for (const auto &[residues, type] : contents) {
        const auto document = QMSequenceDocument::withEditedObject(sequenceOf(residues, type));
        const QList<const QMFileFormat *> formats =
            *document->formatsForSaveOperation(QMDocumentSaveOperationSave);
        for (const QMFileFormat *format : formats) {
            SCOPED_TRACE(format->identifier().toStdString());
            const QString typeName = QMFileFormat::documentTypeForFormat(format);
            // value(0) gives an empty string when the type has no extension, where indexing would
            // be out of range. The format's identifier forms the base name, so formats that share
            // an extension don't overwrite each other's files.
            const QString extension = controller.fileExtensionsFromType(typeName).value(0);
            const QString path = files.path(format->identifier() + QLatin1Char('.') + extension);
            platform::Error error;
            ASSERT_TRUE(document->writeToURL(QUrl::fromLocalFile(path), typeName,
                                             platform::Document::SaveAsOperation, &error))
                << error.description.toStdString();
            // Some types (Experiment) open as chromatograms; read as a sequence document.
            QMSequenceDocument reopened;
            ASSERT_TRUE(reopened.readFromURL(QUrl::fromLocalFile(path), typeName, &error))
                << error.description.toStdString();
            // Must hold before the cast below, which expects a single sequence.
            ASSERT_FALSE(reopened.isMulti());
            // Some formats may change the letter case; the expected residues are upper case, so
            // case is levelled before comparing.
            EXPECT_EQ(residuesOfSequence(*reopened.editedObject().as<QMSequence>()).toUpper(),
                      residues);
        }
    }
}

TEST_F(QMSequenceDocumentTest, AMultiDocumentWritesAllItsMembers)
{
    const auto document =
        openSequenceDocument(files.write(QStringLiteral("pair.fasta"), samples::fastaPair));
    ASSERT_TRUE(document);
    const QString path = files.path(QStringLiteral("copy.fasta"));
    platform::Error error;
    // The type name alone selects the format here; the file extension merely matches it.
    ASSERT_TRUE(document->writeToURL(QUrl::fromLocalFile(path), QStringLiteral("FASTA"),
                                     platform::Document::SaveToOperation, &error));
    const auto copy = openSequenceDocument(path);
    ASSERT_TRUE(copy && copy->isMulti());
    const QMSequenceArrayPtr members = copy->editedObject().as<QMSequenceArray>();
    ASSERT_EQ(members->count(), 2u);
    // Index 1 is the last of the two, so this shows that names and order survive the copy, not
    // just the count.
    EXPECT_EQ(members->objectAtIndex(1)->name(), QStringLiteral("second"));
}

// A document type can exist with no file format behind it. Writing must then report a reason and
// leave no file behind, not even an empty one.
TEST_F(QMSequenceDocumentTest, WritingInATypeWithoutFormatFailsWithAReason)
{
    const auto document = QMSequenceDocument::asMulti(false);
    const QString path = files.path(QStringLiteral("plain.seq"));
    platform::Error error;
    EXPECT_FALSE(document->writeToURL(QUrl::fromLocalFile(path), QStringLiteral("Sequence"),
                                      platform::Document::SaveOperation, &error));
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(QMSequenceDocumentTest, AMultiDocumentOpensInAnAlignmentWindow)
{
    const auto document =
        openSequenceDocument(files.write(QStringLiteral("pair.fasta"), samples::fastaPair));
    ASSERT_TRUE(document);
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    // The window is made by hand below, so the test registers the document itself before looking
    // for it in the controller's list.
    controller.addDocument(document);
    document->makeWindowControllers();
    auto *window = qobject_cast<QMAlignmentWindowController *>(document->mainWindowController());
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->alignmentView());
    // The view has to show the array the document edits; with a separate one, edits in the window
    // would miss the document.
    EXPECT_EQ(window->alignmentView()->sequences(), document->editedObject().as<QMSequenceArray>());
    EXPECT_TRUE(controller.documents().contains(document));
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST_F(QMSequenceDocumentTest, TheApplicationsFactoriesMakeSequenceDocuments)
{
    QMAppController &application = *QMAppController::sharedAppController();
    const auto single = application.makeUntitledSequenceDocumentAsAlignment(false, nullptr);
    const auto multi =
        application.makeUntitledSequenceDocumentWithObject(QMSequenceArray::array(), nullptr);
    // The factories return the base document type, so the cast also proves which class was made.
    ASSERT_TRUE(qobject_cast<QMSequenceDocument *>(single.get()));
    EXPECT_FALSE(qobject_cast<QMSequenceDocument *>(single.get())->isMulti());
    ASSERT_TRUE(qobject_cast<QMSequenceDocument *>(multi.get()));
    EXPECT_TRUE(qobject_cast<QMSequenceDocument *>(multi.get())->isMulti());
    // An object that is neither a sequence nor an array gives null here too, as it does from
    // withEditedObject.
    EXPECT_FALSE(
        application.makeUntitledSequenceDocumentWithObject(std::make_shared<QString>(), nullptr));

    // At launch without files: an untitled single-sequence window.
    const auto untitled = application.openUntitledDocumentAndDisplay(true, nullptr);
    ASSERT_TRUE(untitled);
    auto *window = qobject_cast<QMSequenceWindowController *>(
        qobject_cast<QMSequenceDocument *>(untitled.get())->mainWindowController());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->window()->isVisible());
    // Only the first eight characters, the length of "Untitled", are compared, so a number after
    // the word does no harm.
    EXPECT_EQ(untitled->displayName().left(8), QStringLiteral("Untitled"));

    // Without special set-up a new alignment window opens empty, asking nothing.
    application.newMultiSequenceDocument(nullptr);
    // Two are counted: the untitled document and the new alignment. The documents from the make
    // calls above aren't listed, since those calls only create. The newest comes last, which the
    // next line relies on.
    ASSERT_EQ(application.documents().size(), 2);
    const auto *made = qobject_cast<QMSequenceDocument *>(application.documents().last().get());
    ASSERT_TRUE(made && made->isMulti());
    EXPECT_TRUE(qobject_cast<QMAlignmentWindowController *>(made->mainWindowController()));
    EXPECT_TRUE(alerts.records.isEmpty());
}
