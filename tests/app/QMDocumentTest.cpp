/*
 * Follows a document through replacing its edited object, saving, exporting, closing and printing.
 * The save panel is replaced by a runner that notes what the document offered, picks a path and
 * confirms at once, so a save is finished when the call that started it returns. Notifications are
 * gathered by a recorder, and the test document logs which operations it was asked about. The
 * runner, the window settings, the document list and the main bundle are shared by the whole
 * process, so tests must put them back.
 */
#include "app/QMDocument.h"

#include "AppTestSupport.h"
#include "model/QMFileFormat.h"
#include "model/QMSequenceArray.h"
#include "platform/NotificationCenter.h"
#include "platform/PrintOperation.h"
#include "platform/SavePanel.h"
#include "support/BuildTreeBundle.h"
#include "support/BundleFixture.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::AnyObject;
using platform::Notification;
using platform::NotificationCenter;
using platform::SavePanel;

namespace {

// Observers are registered for a platform::Document pointer, so the test document is converted to
// that base here.
const platform::Document *asDocument(const std::shared_ptr<TestSequenceDocument> &document)
{
    return document.get();
}

// Records the notifications a document posts, by name.
class NotificationRecorder
{
public:
    explicit NotificationRecorder(const platform::Document *document)
    {
        for (const QString &name :
             {QMDocumentEditedObjectWillChange, QMDocumentEditedObjectDidChange, QMDocumentWillSave,
              QMDocumentDidSave})
            m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                this, name, document, [this](const Notification &notification) {
                    // Both lists grow together, so the same index in each belongs to one
                    // notification. A missing user info is stored as an empty map to keep them in
                    // step.
                    names.append(notification.name);
                    userInfos.append(notification.userInfo().value_or(QVariantMap()));
                }));
    }
    QStringList names;
    QList<QVariantMap> userInfos;

private:
    // Held as long as the recorder. The callbacks write to the lists through this object, so a
    // recorder must not be copied or moved.
    std::vector<platform::ObserverToken> m_tokens;
};

// Answers every save panel with a path and keeps what the panel offered.
class QMDocumentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Static settings that a test window controller picks up when it is created, so they must
        // be in place before a document makes its windows.
        TestWindowController::nextNibPath = fixturePath(QStringLiteral("TestDocumentWindow.ui"));
        TestWindowController::nextRequiresMissingOutlet = false;
        // Stands for the panel in the whole process and captures the fixture. It has to be removed
        // in TearDown, or a later panel would call into a destroyed object.
        SavePanel::setRunner([this](SavePanel &panel, QWidget *, SavePanel::Completion done) {
            ++panelsRun;
            label = panel.nameFieldLabel();
            allowedTypes = panel.allowedFileTypes();
            accessory = panel.accessoryView();
            // The path has no extension on purpose. The document's save adds one, and the tests
            // look for saved.seq or saved.embl.
            panel.setPath(dir.filePath(QStringLiteral("saved")));
            // Confirms before returning, so the file is written and the fields above are filled
            // when the save call comes back.
            done(true);
        });
    }
    void TearDown() override
    {
        SavePanel::setRunner({});
        TestWindowController::nextRequiresMissingOutlet = false;
        // Listed documents are held by the shared controller and would otherwise carry over into
        // the next test.
        closeAllDocuments();
    }

    // Adds the document to the shared controller but makes no window. Tests that need one call
    // makeWindowControllers() themselves.
    std::shared_ptr<TestSequenceDocument> listedDocument()
    {
        auto document = std::make_shared<TestSequenceDocument>(newSequence());
        platform::DocumentController::sharedDocumentController().addDocument(document);
        return document;
    }
    // Finds the format pop-up in the view the last panel offered. Null covers both a panel without
    // an accessory and an accessory without the pop-up.
    QComboBox *popUp() const
    {
        return accessory
                   ? accessory->findChild<QComboBox *>(QStringLiteral("savePanelDocTypePopUp"))
                   : nullptr;
    }

    QTemporaryDir dir;
    RecordingAlertPresenter alerts;
    int panelsRun = 0;
    // Tests look for a null string, not just an empty one, to show that the document left the
    // label unset.
    QString label;
    QStringList allowedTypes;
    // Not owned, and null when the last panel had no accessory view.
    QWidget *accessory = nullptr;
};

} // namespace

TEST_F(QMDocumentTest, ReplacingTheEditedObjectPostsAroundIt)
{
    const AnyObject first = newSequence();
    TestSequenceDocument document(first);
    NotificationRecorder recorder(&document);
    QList<std::pair<AnyObject, AnyObject>> observed;
    QObject::connect(&document, &QMDocument::editedObjectChanged,
                     [&observed](const AnyObject &oldObject, const AnyObject &newObject) {
                         observed.append({oldObject, newObject});
                     });

    // Setting the current object again must stay silent, or observers would refresh for nothing.
    document.setEditedObject(first);
    EXPECT_TRUE(recorder.names.isEmpty()) << "the same object again is no change";

    const AnyObject second = newSequence();
    document.setEditedObject(second);
    EXPECT_EQ(recorder.names,
              (QStringList{QMDocumentEditedObjectWillChange, QMDocumentEditedObjectDidChange}));
    // The replacement reaches three listeners: the notifications, the document's own log and the
    // signal. Each is checked once for the same change.
    ASSERT_EQ(document.replaced.size(), 1);
    EXPECT_EQ(document.replaced.first().first, first);
    EXPECT_EQ(document.replaced.first().second, second);
    ASSERT_EQ(observed.size(), 1);
    EXPECT_EQ(observed.first().second, second);

    // Another class is refused, also right after none.
    document.setEditedObject(AnyObject(QMSequenceArray::array()));
    EXPECT_EQ(document.editedObject(), second);
    // Clearing is a real change and posts both notifications. With the two from the first
    // replacement that makes 4, and the refused arrays before and after add none.
    document.setEditedObject({});
    EXPECT_TRUE(document.editedObject().isNone());
    EXPECT_EQ(recorder.names.size(), 4) << "none is accepted with both notifications";
    // There is no current object to compare with now, so the class check cannot rest on one.
    document.setEditedObject(AnyObject(QMSequenceArray::array()));
    EXPECT_TRUE(document.editedObject().isNone());
    EXPECT_EQ(recorder.names.size(), 4);
}

TEST_F(QMDocumentTest, SavesArePostedWithTheirOutcome)
{
    const auto document = listedDocument();
    NotificationRecorder recorder(asDocument(document));
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.seq")));
    EXPECT_TRUE(document->saveToURL(url, QStringLiteral("Sequence"),
                                    platform::Document::SaveAsOperation, nullptr));
    // Stops the test if a notification is missing, since the at() calls below need both entries.
    ASSERT_EQ(recorder.names, (QStringList{QMDocumentWillSave, QMDocumentDidSave}));
    const QVariantMap will = recorder.userInfos.at(0);
    EXPECT_EQ(will.value(QMDocumentURLKey).toUrl(), url);
    EXPECT_EQ(will.value(QMDocumentTypeKey).toString(), QStringLiteral("Sequence"));
    // The operation travels as a plain number, and 1 is the value of the SaveAsOperation passed
    // above.
    EXPECT_EQ(will.value(QMDocumentOperationKey).toInt(), 1);
    // The outcome is not known before the save, so the key is absent rather than false.
    EXPECT_FALSE(will.contains(QMDocumentSuccessKey));
    const QVariantMap did = recorder.userInfos.at(1);
    EXPECT_TRUE(did.value(QMDocumentSuccessKey).toBool());
    EXPECT_FALSE(did.contains(QMDocumentErrorKey));

    document->failWriting = true;
    platform::Error error;
    EXPECT_FALSE(document->saveToURL(url, QStringLiteral("Sequence"),
                                     platform::Document::SaveOperation, &error));
    // Indexes 0 and 1 belong to the first save, 2 is the announcement of this one and 3 its
    // outcome. The closing notification is posted after a failure too, with the error that the
    // caller also gets.
    const QVariantMap failed = recorder.userInfos.at(3);
    EXPECT_FALSE(failed.value(QMDocumentSuccessKey).toBool());
    EXPECT_EQ(failed.value(QMDocumentErrorKey).value<platform::Error>().description,
              QStringLiteral("Cannot write."));
    EXPECT_EQ(error.description, QStringLiteral("Cannot write."));
}

TEST_F(QMDocumentTest, AnEmptyFormatListRefusesTheSave)
{
    const auto document = listedDocument();
    // An empty list that was set differs from formats never set. This one stops the save before a
    // panel appears, while the other leads to a plain panel.
    document->formats = QList<const QMFileFormat *>{};
    document->saveDocument(nullptr);
    EXPECT_EQ(panelsRun, 0);
    EXPECT_TRUE(document->fileURL().isEmpty());
}

TEST_F(QMDocumentTest, WithoutFormatsThePanelStaysPlain)
{
    const auto document = listedDocument();
    document->saveDocumentAs(nullptr);
    EXPECT_EQ(panelsRun, 1);
    EXPECT_EQ(accessory, nullptr);
    EXPECT_TRUE(label.isNull());
    // Without formats the chosen path still gets an extension: saved becomes saved.seq.
    EXPECT_EQ(document->fileURL().toLocalFile(), dir.filePath(QStringLiteral("saved.seq")));
}

TEST_F(QMDocumentTest, ThePanelOffersTheFormatsAndTheirExtensions)
{
    const QMFileFormat *fasta = QMFileFormat::formatWithIdentifier(QStringLiteral("fasta"));
    const QMFileFormat *embl = QMFileFormat::formatWithIdentifier(QStringLiteral("embl"));
    ASSERT_TRUE(fasta && embl);
    const auto document = listedDocument();
    document->formats = QList<const QMFileFormat *>{fasta, embl};
    // The second entry is the default, so the pop-up shows that it follows the default and not the
    // order of the list.
    document->defaultFormat = embl;

    document->saveDocumentTo(nullptr);
    EXPECT_EQ(document->operationsAsked, QList<int>{QMDocumentSaveOperationExport});
    EXPECT_EQ(label, QStringLiteral("Export As:"));
    ASSERT_TRUE(popUp());
    EXPECT_EQ(popUp()->count(), 2);
    EXPECT_EQ(popUp()->currentText(), embl->name());
    EXPECT_EQ(allowedTypes, (QStringList{QStringLiteral("embl"), QStringLiteral("emb")}));
    // Two extensions are allowed, and the first listed, embl, is the one added to the file name.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.embl"))));

    // Save As after an export asks for the saving formats again.
    document->saveDocumentAs(nullptr);
    EXPECT_EQ(document->operationsAsked.last(), QMDocumentSaveOperationSave);
    EXPECT_TRUE(label.isNull());
    // Saving under the chosen format also gives the document that format's type.
    EXPECT_EQ(document->fileType(), QStringLiteral("EMBL"));
}

TEST_F(QMDocumentTest, ChoosingAFormatChangesTheAllowedExtensions)
{
    const QMFileFormat *fasta = QMFileFormat::formatWithIdentifier(QStringLiteral("fasta"));
    const QMFileFormat *embl = QMFileFormat::formatWithIdentifier(QStringLiteral("embl"));
    const auto document = listedDocument();
    document->formats = QList<const QMFileFormat *>{embl, fasta};
    // Replaces the fixture's runner for this test, to act on the pop-up while the panel is open.
    SavePanel::setRunner([this](SavePanel &panel, QWidget *, SavePanel::Completion done) {
        auto *choice = panel.accessoryView()->findChild<QComboBox *>();
        choice->setCurrentIndex(1);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice by
        // the user, so it is emitted by hand.
        emit choice->activated(1);
        allowedTypes = panel.allowedFileTypes();
        // Cancels the panel, so nothing is written. Only the extensions offered after the choice
        // matter here.
        done(false);
    });
    document->saveDocumentAs(nullptr);
    EXPECT_EQ(allowedTypes.value(0), QStringLiteral("fasta"));
}

TEST_F(QMDocumentTest, SavingFromTheCloseQuestionAfterAnExportIsNoExport)
{
    const QMFileFormat *fasta = QMFileFormat::formatWithIdentifier(QStringLiteral("fasta"));
    const auto document = listedDocument();
    document->formats = QList<const QMFileFormat *>{fasta};
    document->saveDocumentTo(nullptr);
    // Marks the document as changed so that closing it asks whether to save.
    document->updateChangeCount(platform::Document::ChangeDone);
    alerts.answer = platform::AlertFirstButtonReturn; // Save
    bool closed = false;
    // The answer arrives during this call, which is why the flag can be checked on the next line.
    // The save it triggers must ask for saving formats even though the last panel was an export.
    document->canCloseDocument([&closed](bool shouldClose) { closed = shouldClose; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(document->operationsAsked.last(), QMDocumentSaveOperationSave);
    EXPECT_TRUE(label.isNull());
}

TEST_F(QMDocumentTest, AFormatsTypeWithoutExtensionsAllowsSeq)
{
    // A bundle whose FASTA type lists no extensions.
    BundleFixture bundle;
    // The replacement bundle needs the real format list and the accessory view, because both are
    // looked up in the main bundle once it is switched.
    const QString resources = QStringLiteral(TARMELO_SOURCE_RESOURCES);
    QFile formats(resources + QStringLiteral("/Formats.plist"));
    QFile docTypeView(resources + QStringLiteral("/interfaces/DocTypeView.ui"));
    ASSERT_TRUE(formats.open(QIODevice::ReadOnly) && docTypeView.open(QIODevice::ReadOnly));
    ASSERT_TRUE(bundle.addResource(QStringLiteral("Formats.plist"), formats.readAll()));
    ASSERT_TRUE(
        bundle.addResource(QStringLiteral("interfaces/DocTypeView.ui"), docTypeView.readAll()));
    // The entry ties the FASTA type to its format but names no extensions, so the panel falls back
    // to seq.
    const QVariantList types{
        QVariantMap{{QStringLiteral("CFBundleTypeName"), QStringLiteral("FASTA")},
                    {QStringLiteral("CFBundleTypeRole"), QStringLiteral("Editor")},
                    {QStringLiteral("QMFormat"), QStringLiteral("fasta")}}};
    ASSERT_TRUE(bundle.writeInfo(QVariantMap{{QStringLiteral("CFBundleDocumentTypes"), types}}));
    platform::Bundle::setMainBundleRoot(bundle.root());
    // Has to follow the switch, so that the format looked up next comes from the new bundle.
    QMFileFormat::resetForTesting();

    const auto document = listedDocument();
    document->formats =
        QList<const QMFileFormat *>{QMFileFormat::formatWithIdentifier(QStringLiteral("fasta"))};
    document->saveDocumentAs(nullptr);
    EXPECT_EQ(allowedTypes, QStringList{QStringLiteral("seq")});

    // The bundle root and the formats outlive the fixture, so both are restored in the same order
    // for the tests that follow.
    useBuildTreeBundle();
    QMFileFormat::resetForTesting();
}

TEST_F(QMDocumentTest, PrintingNeedsAWindowController)
{
    const auto document = listedDocument();
    // Without a window there is no view to print, and the result is null. Once the controllers
    // exist, the operation prints the view of the document's own controller.
    EXPECT_EQ(document->printOperationWithSettings({}, nullptr), nullptr);
    document->makeWindowControllers();
    const std::unique_ptr<platform::PrintOperation> operation =
        document->printOperationWithSettings({}, nullptr);
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->view(), document->controller()->contentLabel);
}

TEST_F(QMDocumentTest, ADocumentWhoseWindowCannotBeMadeLeaves)
{
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    // First failure: there is no interface file at all. The second, below, has a file but lacks a
    // required outlet.
    TestWindowController::nextNibPath.clear();
    const auto withoutFile = listedDocument();
    withoutFile->makeWindowControllers();
    // The shared pointer in the test keeps the document alive after it has left the list, so its
    // address can still be looked up.
    EXPECT_FALSE(controller.documentFor(withoutFile.get()));

    TestWindowController::nextNibPath = fixturePath(QStringLiteral("TestDocumentWindow.ui"));
    TestWindowController::nextRequiresMissingOutlet = true;
    const auto withBrokenFile = listedDocument();
    withBrokenFile->makeWindowControllers();
    EXPECT_FALSE(controller.documentFor(withBrokenFile.get()));
    EXPECT_TRUE(withBrokenFile->windowControllers().isEmpty());
}
