/*
 * Drives the shared annotations inspector against real sequence documents, and the outline
 * inspector in a last test of its own. An entry is written to a file, opened as a document and
 * given a window, whose controller becomes the inspected object. Edits made through the
 * inspector's methods, items or pop-up are then checked in the model, in the panel's controls and
 * in the document's undo history. Both inspectors outlive a single test, so a test must end with
 * them detached. The undo tests depend on the exact order and number of edits before them.
 */
#include "editors/QMFeatureTableInspector.h"

#include "AppEnvironment.h"
#include "editors/QMInspectorManager.h"
#include "editors/QMOutlineInspector.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMFeatureQualifier.h"
#include "model/QMLocation.h"
#include "platform/ActionDispatcher.h"
#include "platform/UndoManager.h"
#include "support/RecordingAlertPresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Three features: a gene with a quoted qualifier, a CDS with an unquoted one and a
// feature with a mandatory qualifier.
const QByteArray annotatedEntry = "ID   TEST1; SV 1; linear; genomic DNA; STD; SYN; 40 BP.\n"
                                  "XX\n"
                                  "AC   X00002;\n"
                                  "XX\n"
                                  "FH   Key             Location/Qualifiers\n"
                                  "FT   gene            1..20\n"
                                  "FT                   /gene=\"abc\"\n"
                                  "FT   CDS             5..15\n"
                                  "FT                   /codon_start=1\n"
                                  "FT   misc_binding    complement(21..30)\n"
                                  "XX\n"
                                  "SQ   Sequence 40 BP; 10 A; 10 C; 10 G; 10 T; 0 other;\n"
                                  "     acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt"
                                  "                              40\n"
                                  "//\n";

// Holds what the tests share: the inspector, the opened documents and shortcuts to the first of
// them. The shortcuts sequence(), undoManager() and keys() read documents.first(), so a test must
// open a document before it uses them, and whichever it opens first is the one they refer to.
class QMFeatureTableInspectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is set before the assertion because Google Test still runs TearDown after a
        // fatal failure in SetUp, and TearDown uses it. Such a failure skips the test body.
        inspector = QMFeatureTableInspector::sharedInstance();
        ASSERT_TRUE(inspector->window());
    }
    void TearDown() override
    {
        // The inspector is detached before the documents close, so the shared instance carries no
        // window controller over into the next test.
        inspector->setInspectable(nullptr);
        inspector->hide();
        closeAllDocuments();
    }

    QMSequenceWindowController *openFile(const QString &name, const QByteArray &data)
    {
        // The data takes the full way through a file, since the file name becomes the display name
        // that the titles show. A document that cannot be opened gives nullptr here and is not
        // added to the list.
        auto document = openSequenceDocument(files.write(name, data));
        if (!document)
            return nullptr;
        platform::DocumentController::sharedDocumentController().addDocument(document);
        document->makeWindowControllers();
        // The list holds a shared reference, which keeps the document alive for the shortcuts that
        // use the first entry.
        documents.append(document);
        auto *controller =
            qobject_cast<QMSequenceWindowController *>(document->mainWindowController());
        controller->window()->show();
        return controller;
    }
    // The first document, inspected.
    QMSequencePtr inspectEntry(const QByteArray &data = annotatedEntry)
    {
        QMSequenceWindowController *controller = openFile(QStringLiteral("entry.embl"), data);
        inspector->setInspectable(controller);
        return sequence();
    }
    QMSequencePtr sequence() const { return documents.first()->editedObject().as<QMSequence>(); }
    platform::UndoManager &undoManager() const { return *documents.first()->undoManager(); }
    // Handles the events that are pending. Tests call it after each edit, before they look at the
    // result or take undo steps.
    static void endEvent() { QApplication::processEvents(); }
    QStringList keys() const
    {
        QStringList keys;
        for (const QMFeaturePtr &feature : sequence()->features())
            keys.append(feature->key());
        return keys;
    }
    QTreeWidgetItem *setting(const QString &type, const QString &name) const
    {
        return inspector->settingItem(type, name);
    }
    void edit(const QString &type, const QString &name, const QString &text)
    {
        // The item is looked up again for each edit, so no item pointer is kept across a change
        // that may rebuild the outline.
        inspector->setSettingValue(setting(type, name), text);
        endEvent();
    }
    QString description() const { return inspector->descriptionTextView()->toPlainText(); }

    // Members are destroyed in reverse order, so the documents are released while the alert
    // presenter and the sample files still exist.
    SampleFiles files;
    RecordingAlertPresenter alerts;
    QList<std::shared_ptr<QMSequenceDocument>> documents;
    QMFeatureTableInspector *inspector = nullptr;
};

TEST_F(QMFeatureTableInspectorTest, TitlesNameTheInspectedWindow)
{
    EXPECT_EQ(inspector->window()->windowTitle(), QStringLiteral("Annotations"));
    EXPECT_TRUE(inspector->window()->windowFlags().testFlag(Qt::Tool));
    inspectEntry();
    EXPECT_EQ(inspector->window()->windowTitle(), QStringLiteral("Annotations in entry.embl"));
    // The base class has its own title and joins the name with "of", whereas the annotations panel
    // joins it with "in". An empty name gives the bare title.
    QMInspector plain;
    EXPECT_EQ(plain.windowTitleForName(QString()), QStringLiteral("Inspector"));
    EXPECT_EQ(plain.windowTitleForName(QStringLiteral("entry.embl")),
              QStringLiteral("Inspector of entry.embl"));
    // A closed window leaves the inspector following nothing, never a dangling controller.
    documents.first()->close();
    // Closing is followed by a pass of the event loop before the inspector is checked, so clean-up
    // that waits for the loop has run.
    endEvent();
    EXPECT_EQ(inspector->inspectable(), nullptr);
    EXPECT_EQ(inspector->window()->windowTitle(), QStringLiteral("Annotations"));
}

TEST_F(QMFeatureTableInspectorTest, FollowsTheMainWindowBetweenDocuments)
{
    QMSequenceWindowController *first = openFile(QStringLiteral("first.embl"), annotatedEntry);
    QMSequenceWindowController *second = openFile(QStringLiteral("second.embl"), annotatedEntry);
    inspector->show();
    // No call to setInspectable is made here: activating a window is all that moves the inspector.
    // Returning to the first window shows that following works in both directions and not just for
    // a newly opened document.
    for (QMSequenceWindowController *controller : {first, second, first}) {
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        EXPECT_EQ(inspector->inspectable(), controller);
        EXPECT_EQ(inspector->window()->windowTitle(),
                  QStringLiteral("Annotations in %1").arg(controller->document()->displayName()));
    }
    EXPECT_EQ(inspector->featuresTableView()->model()->rowCount(), 3);
    // The panel itself becoming active keeps the document it inspects.
    inspector->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(inspector->window()));
    EXPECT_EQ(inspector->inspectable(), first);
    EXPECT_EQ(inspector->undoManager(), first->document()->undoManager());
    EXPECT_TRUE(QMInspectorManager::sharedInstance().inspectors().contains(inspector));
}

TEST_F(QMFeatureTableInspectorTest, ASequenceWithoutFeaturesOnlyAdds)
{
    // This sequence has no features, so there is nothing to remove or retype, but it can still
    // take a new one. Without an inspected window even adding is disabled.
    inspectEntry(samples::fastaDNA);
    EXPECT_TRUE(inspector->addFeatureButton()->isEnabled());
    EXPECT_FALSE(inspector->removeFeatureButton()->isEnabled());
    EXPECT_FALSE(inspector->featureTypePopUp()->isEnabled());
    EXPECT_EQ(inspector->settingsOutlineView()->topLevelItemCount(), 0);
    EXPECT_TRUE(description().isEmpty());
    inspector->setInspectable(nullptr);
    EXPECT_FALSE(inspector->addFeatureButton()->isEnabled());
}

TEST_F(QMFeatureTableInspectorTest, AddingAndRemovingFeaturesIsUndoable)
{
    inspectEntry();
    // With nothing chosen by the test the new feature goes to the end, index 3, and becomes the
    // selection. With row 1 selected, the second one is inserted right after it, at index 2.
    inspector->addFeature();
    endEvent();
    EXPECT_EQ(keys(), QStringList({"gene", "CDS", "misc_binding", "misc_feature"}));
    EXPECT_EQ(inspector->selectedRow(), 3);
    inspector->selectRow(1);
    inspector->addFeature();
    endEvent();
    EXPECT_EQ(keys(), QStringList({"gene", "CDS", "misc_feature", "misc_binding", "misc_feature"}));
    EXPECT_EQ(inspector->selectedRow(), 2);
    EXPECT_TRUE(inspector->removeFeatureButton()->isEnabled());

    inspector->selectRow(0);
    inspector->removeSelectedFeature();
    endEvent();
    EXPECT_EQ(keys(), QStringList({"CDS", "misc_feature", "misc_binding", "misc_feature"}));
    EXPECT_EQ(inspector->featuresTableView()->model()->rowCount(), 4);
    // Row -1 clears the selection. The removal that follows changes nothing and must leave no undo
    // step either, because the next undo is expected to bring back the gene.
    inspector->selectRow(-1);
    inspector->removeSelectedFeature();
    EXPECT_EQ(sequence()->countOfFeatures(), 4u) << "nothing selected: only a beep";

    // Undo chosen in the panel acts on the document.
    ASSERT_TRUE(platform::ActionDispatcher::shared().sendAction(QStringLiteral("undo:"),
                                                                inspector->window()));
    EXPECT_EQ(keys(), QStringList({"gene", "CDS", "misc_feature", "misc_binding", "misc_feature"}));
    EXPECT_EQ(inspector->featuresTableView()->model()->rowCount(), 5);
    // The two additions are undone last first: the feature at index 2 goes, then the one at the
    // end, which takes the list from five to three. One redo repeats the earlier addition, at the
    // end.
    undoManager().undo();
    undoManager().undo();
    EXPECT_EQ(keys(), QStringList({"gene", "CDS", "misc_binding"}));
    undoManager().redo();
    EXPECT_EQ(keys(), QStringList({"gene", "CDS", "misc_binding", "misc_feature"}));
    EXPECT_EQ(inspector->featuresTableView()->model()->rowCount(), 4);
}

TEST_F(QMFeatureTableInspectorTest, RetypingAFeatureIsUndoable)
{
    inspectEntry();
    inspector->selectRow(1);
    QComboBox *types = inspector->featureTypePopUp();
    EXPECT_TRUE(types->isEnabled());
    EXPECT_EQ(types->currentData().toString(), QStringLiteral("CDS"));
    // Entries are found by the feature key kept as their data, not by their visible text. Setting
    // the index from code does not emit the combo box's activated signal, so the change is applied
    // by an explicit call.
    types->setCurrentIndex(types->findData(QStringLiteral("exon")));
    inspector->changeFeatureType();
    endEvent();
    EXPECT_EQ(keys(), QStringList({"gene", "exon", "misc_binding"}));
    // The table shows the feature's display name, which need not be the key that the entry was
    // read with.
    EXPECT_EQ(inspector->featuresTableView()->model()->index(1, 0).data().toString(),
              sequence()->objectInFeaturesAtIndex(1)->displayName());
    undoManager().undo();
    EXPECT_EQ(keys(), QStringList({"gene", "CDS", "misc_binding"}));
    EXPECT_EQ(types->currentData().toString(), QStringLiteral("CDS"));
    undoManager().redo();
    EXPECT_EQ(keys(), QStringList({"gene", "exon", "misc_binding"}));
}

TEST_F(QMFeatureTableInspectorTest, LocationEditsKeepWhatWasTyped)
{
    inspectEntry();
    inspector->selectRow(1);
    // The same feature object is read after each edit and each undo, so these must change its
    // location in place. Replacing the feature in the sequence would leave this pointer showing an
    // old state.
    const QMFeaturePtr cds = sequence()->objectInFeaturesAtIndex(1);
    EXPECT_EQ(setting(QStringLiteral("location"), QStringLiteral("location"))->text(1),
              QStringLiteral("5..15"));
    edit(QStringLiteral("location"), QStringLiteral("location"), QStringLiteral("5..15"));
    EXPECT_FALSE(undoManager().canUndo()) << "the same text changes nothing";

    edit(QStringLiteral("location"), QStringLiteral("location"),
         QStringLiteral("join(5..9,12..15)"));
    EXPECT_EQ(cds->location()->descriptor(), QStringLiteral("join(5..9,12..15)"));
    // A typing error keeps the text, unparsed, instead of dropping the location.
    edit(QStringLiteral("location"), QStringLiteral("location"), QStringLiteral("5..x"));
    ASSERT_TRUE(cds->location());
    // Text that cannot be parsed is still stored as a location, marked as unparsed, and the field
    // goes on showing it. It also takes its own place in the undo history.
    EXPECT_TRUE(cds->location()->hasUnparsedDescriptor());
    EXPECT_EQ(setting(QStringLiteral("location"), QStringLiteral("location"))->text(1),
              QStringLiteral("5..x"));

    // Typed into the outline's field, as the user does.
    setting(QStringLiteral("location"), QStringLiteral("location"))
        ->setText(1, QStringLiteral("6..15"));
    endEvent();
    EXPECT_EQ(cds->location()->descriptor(), QStringLiteral("6..15"));

    // Four texts were set in turn: 5..15, join(5..9,12..15), 5..x and 6..15. Two undos pass over
    // the unparsed one to reach the join, a third reaches the text from the file, and a redo
    // returns to the join.
    undoManager().undo();
    undoManager().undo();
    EXPECT_EQ(cds->location()->descriptor(), QStringLiteral("join(5..9,12..15)"));
    undoManager().undo();
    EXPECT_EQ(cds->location()->descriptor(), QStringLiteral("5..15"));
    EXPECT_EQ(setting(QStringLiteral("location"), QStringLiteral("location"))->text(1),
              QStringLiteral("5..15"));
    undoManager().redo();
    EXPECT_EQ(cds->location()->descriptor(), QStringLiteral("join(5..9,12..15)"));
}

TEST_F(QMFeatureTableInspectorTest, QualifierEditsKeepTheValueForm)
{
    inspectEntry();
    inspector->selectRow(0);
    const QMFeaturePtr gene = sequence()->objectInFeaturesAtIndex(0);
    // Reads the stored form, with its quotes, whereas the outline shows text without them. A
    // missing qualifier gives "(none)", so it can be told from one whose value is empty.
    const auto value = [](const QMFeaturePtr &feature, const char *name) {
        const QMFeatureQualifierPtr qualifier =
            feature->firstQualifierWithName(QString::fromLatin1(name));
        return qualifier ? qualifier->value() : QStringLiteral("(none)");
    };
    const QString qualifier = QStringLiteral("qualifier");
    EXPECT_EQ(setting(qualifier, QStringLiteral("gene"))->text(1), QStringLiteral("abc"));
    // The field shows the text form: committing it unchanged keeps the quotes.
    edit(qualifier, QStringLiteral("gene"), QStringLiteral("abc"));
    EXPECT_EQ(value(gene, "gene"), QStringLiteral("\"abc\""));
    EXPECT_FALSE(undoManager().canUndo());
    // Quotes inside the text are doubled and the whole is wrapped in quotes, so ab"c is stored as
    // "ab""c".
    edit(qualifier, QStringLiteral("gene"), QStringLiteral("ab\"c"));
    EXPECT_EQ(value(gene, "gene"), QStringLiteral("\"ab\"\"c\""));
    // A text qualifier the feature lacks is appended, quoted.
    edit(qualifier, QStringLiteral("note"), QStringLiteral("checked"));
    EXPECT_EQ(gene->objectInQualifiersAtIndex(1)->name(), QStringLiteral("note"));
    EXPECT_EQ(value(gene, "note"), QStringLiteral("\"checked\""));
    // Emptying the field of a qualifier the feature has keeps the qualifier and counts as an edit.
    // Empty text for one it lacks, allele below, adds nothing and leaves no undo step.
    edit(qualifier, QStringLiteral("note"), QString());
    EXPECT_EQ(gene->countOfQualifiers(), 2u) << "clearing never removes";
    edit(qualifier, QStringLiteral("allele"), QString());
    EXPECT_EQ(gene->countOfQualifiers(), 2u);

    inspector->selectRow(1);
    const QMFeaturePtr cds = sequence()->objectInFeaturesAtIndex(1);
    // The entry holds codon_start without quotes, so the new value is stored as a bare 2.
    edit(qualifier, QStringLiteral("codon_start"), QStringLiteral("2"));
    EXPECT_EQ(value(cds, "codon_start"), QStringLiteral("2"));

    // Four edits are on the undo stack: gene changed, note appended, note cleared, codon_start
    // changed. They are undone in reverse, so the second undo gives note its text back and the
    // third removes it.
    undoManager().undo();
    EXPECT_EQ(value(cds, "codon_start"), QStringLiteral("1"));
    undoManager().undo();
    EXPECT_EQ(value(gene, "note"), QStringLiteral("\"checked\""));
    undoManager().undo();
    EXPECT_EQ(value(gene, "note"), QStringLiteral("(none)"));
    undoManager().undo();
    EXPECT_EQ(value(gene, "gene"), QStringLiteral("\"abc\""));
    undoManager().redo();
    EXPECT_EQ(value(gene, "gene"), QStringLiteral("\"ab\"\"c\""));
}

TEST_F(QMFeatureTableInspectorTest, SettingsOutlineFollowsTheVocabulary)
{
    inspectEntry();
    inspector->selectRow(0);
    QTreeWidget *outline = inspector->settingsOutlineView();
    // The two top items are the categories. Location sits in the mandatory one whatever the
    // feature type, which is why the gene's count is 1 and not 0.
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    QTreeWidgetItem *mandatory = outline->topLevelItem(0);
    QTreeWidgetItem *optional = outline->topLevelItem(1);
    EXPECT_EQ(mandatory->text(0), QStringLiteral("Mandatory"));
    EXPECT_EQ(mandatory->childCount(), 1) << "a gene has no mandatory qualifiers";
    EXPECT_EQ(mandatory->child(0)->text(0), QStringLiteral("Location"));
    EXPECT_TRUE(mandatory->isExpanded());
    EXPECT_FALSE(optional->isExpanded());
    // Qualifiers the feature lacks are dimmed.
    const QBrush dimmed = outline->palette().brush(QPalette::Disabled, QPalette::Text);
    EXPECT_NE(setting(QStringLiteral("qualifier"), QStringLiteral("gene"))->foreground(0), dimmed);
    EXPECT_EQ(setting(QStringLiteral("qualifier"), QStringLiteral("note"))->foreground(0), dimmed);

    // Opening a category must outlast a change of selected feature. The items are fetched from the
    // outline again afterwards, because the earlier pointers may not survive the change.
    optional->setExpanded(true);
    inspector->selectRow(2);
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    EXPECT_TRUE(outline->topLevelItem(1)->isExpanded());
    // The entry gives misc_binding no qualifiers, yet the mandatory one is listed after the
    // location: rows come from the vocabulary of the feature type, not from what the feature
    // holds.
    EXPECT_EQ(outline->topLevelItem(0)->child(1)->text(0), QStringLiteral("Bound moiety"));
    inspector->selectRow(-1);
    EXPECT_EQ(outline->topLevelItemCount(), 0);
    EXPECT_FALSE(inspector->featureTypePopUp()->isEnabled());
}

TEST_F(QMFeatureTableInspectorTest, DescriptionsExplainTheVocabulary)
{
    inspectEntry();
    // With a feature selected and no outline item current, the text describes the feature type.
    // Making an item current switches it to that property or category.
    inspector->selectRow(1);
    EXPECT_TRUE(description().startsWith(QStringLiteral("Feature Type: CDS\n\nFunction: ")));
    EXPECT_FALSE(description().contains(QStringLiteral("Molecule Scope"))) << "scope is any";

    inspector->settingsOutlineView()->setCurrentItem(
        setting(QStringLiteral("qualifier"), QStringLiteral("codon_start")));
    EXPECT_TRUE(description().startsWith(QStringLiteral("Property: Codon start\n\nFunction: ")));
    // Sections are separated by an empty line and appear only if there is something to say, so
    // these checks include the line breaks before the heading.
    EXPECT_TRUE(description().contains(QStringLiteral("\n\nFormat: 1, 2 or 3")));
    EXPECT_TRUE(description().contains(QStringLiteral("\n\nExample: /codon_start=2")));
    inspector->settingsOutlineView()->setCurrentItem(
        setting(QStringLiteral("qualifier"), QStringLiteral("note")));
    EXPECT_FALSE(description().contains(QStringLiteral("Format:"))) << "plain text goes unsaid";

    inspector->settingsOutlineView()->setCurrentItem(
        setting(QStringLiteral("category"), QStringLiteral("optional")));
    EXPECT_EQ(description(), QStringLiteral("Category: Optional\n\nContains properties that may "
                                            "be set for the selected feature type, but are not "
                                            "required."));
    inspector->settingsOutlineView()->setCurrentItem(
        setting(QStringLiteral("location"), QStringLiteral("location")));
    EXPECT_TRUE(description().contains(QStringLiteral("join(12..78,134..202)")));
}

} // namespace

namespace {

using QMOutlineInspectorTest = QMFeatureTableInspectorTest;

// The alias reuses the fixture under a separate suite name. Its TearDown resets the annotations
// inspector and not the outline, so this test detaches and hides the outline itself at the end.
TEST_F(QMOutlineInspectorTest, ClickingAFeatureSelectsItInTheSequenceView)
{
    QMOutlineInspector *outline = QMOutlineInspector::sharedInstance();
    ASSERT_TRUE(outline->window());
    EXPECT_EQ(outline->window()->windowTitle(), QStringLiteral("Outline"));
    QMSequenceWindowController *controller = openFile(QStringLiteral("entry.embl"), annotatedEntry);
    outline->setInspectable(controller);
    EXPECT_EQ(outline->window()->windowTitle(), QStringLiteral("Outline of entry.embl"));
    EXPECT_EQ(outline->shownContentView()->objectName(), QStringLiteral("contentViewForSequence"));
    QMSequenceOutlineView *view = outline->sequenceOutlineView();
    outline->show();
    ASSERT_EQ(view->features().size(), 3);
    // The cast goes through the sequence outline's delegate interface to pick the QMChartDelegate
    // part belonging to it, which is the pointer the view has to hold.
    EXPECT_EQ(view->delegate(), static_cast<QMChartDelegate *>(
                                    static_cast<QMSequenceOutlineViewDelegate *>(outline)));
    // The CDS (5..15) in lane 2 above the axis.
    outline->sequenceOutlineViewMouseDownAtPositionOnFeature(
        view, 7, view->featureAtPoint(view->viewPointForPlotPoint({7, 2})));
    // Feature locations count from 1 and include both ends, while ranges are a zero-based start
    // and a length: 5..15 becomes start 4 and length 15 - 5 + 1 = 11. The position clicked, 7, has
    // no effect on the range.
    EXPECT_EQ(controller->sequenceView()->selectedRange(), (QMRange{4, 11}));
    outline->sequenceOutlineViewMouseDownAtPositionOnFeature(
        view, 35, view->featureAtPoint(view->viewPointForPlotPoint({35, 0})));
    // Position 35 lies beyond the three features, the last of which ends at 30. With no feature
    // hit, the click sets an empty selection at the position itself.
    EXPECT_EQ(controller->sequenceView()->selectedRange(), (QMRange{35, 0}));
    outline->setInspectable(nullptr);
    EXPECT_EQ(outline->shownContentView()->objectName(), QStringLiteral("contentViewForUnknown"));
    outline->hide();
}

} // namespace
