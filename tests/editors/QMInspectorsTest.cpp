// The properties, view-settings and outline inspectors following sequence, alignment and
// BLAST query windows.
#include "AppEnvironment.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMHomologyOutlineView.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMAlignmentWindowController.h"
#include "editors/QMOutlineInspector.h"
#include "editors/QMPropertiesInspector.h"
#include "editors/QMSequenceView.h"
#include "editors/QMSequenceWindowController.h"
#include "editors/QMViewSettingsInspector.h"
#include "model/QMSequenceArray.h"
#include "platform/UndoManager.h"
#include "support/RecordingAlertPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// As the application does, before any inspector loads its panel: the outline inspector
// shows the BLAST hit overview.
class HitOverviewEnvironment : public testing::Environment
{
public:
    // Google Test runs this before the first test, and so before the fixture's SetUp asks the
    // outline inspector for its window. A panel loaded earlier could not use the classes
    // registered here.
    void SetUp() override { QMHomologyOutlineView::registerInterfaceClasses(); }
};

// Registering during static initialization puts the environment in place before the tests run.
// Google Test takes ownership of the object, so it must not be deleted here, and the pointer
// itself is needed only to give the call somewhere to happen.
[[maybe_unused]] testing::Environment *const hitOverviewEnvironment =
    testing::AddGlobalTestEnvironment(new HitOverviewEnvironment);

// A BLAST query window as the inspectors see it: a query as its model, its selected hits
// as its selection, and a selection the outline may set.
class QueryWindow : public QMWindowController
{
public:
    QString inspectionName() override { return QStringLiteral("query"); }
    platform::AnyObject inspectionModel() override { return query; }
    platform::AnyObject inspectionSelection() override { return selection; }
    bool respondsToSetInspectionSelection() const override { return true; }
    // Besides storing the hits, this announces the change under the key inspectionSelection. The
    // inspector learns of a new selection that way, so without the notification the outline would
    // go on highlighting the old hit.
    void setInspectionSelection(const platform::AnyObject &hits) override
    {
        selection = hits;
        didChangeValueForKey(QStringLiteral("inspectionSelection"));
    }

    std::shared_ptr<QMBLASTQuery> query;
    platform::AnyObject selection;
};

// Builds a query with results without running a search, by feeding result markup to a reader. The
// sequence has 60 bases, so both hits, at 1..30 and 21..50 of the query, lie within it.
std::shared_ptr<QMBLASTQuery> queryWithTwoHits()
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->insertData(QByteArray(60, 'A'), 0);
    auto query = std::make_shared<QMBLASTQuery>(sequence, nullptr, QStringLiteral("blastn"));
    QMSpartanMarkupReader reader;
    // The query receives what the reader parses, so it has to be the delegate before any data is
    // read. The pointer is not owning, and the query outlives the reader because it is returned.
    reader.setDelegate(query.get());
    reader.readData("!hit\n:identifier H1\n!hsp\n:qloc 1..30\n:hloc 1..30\n:bscore 40\n;\n;\n"
                    "!hit\n:identifier H2\n!hsp\n:qloc 21..50\n:hloc 1..30\n:bscore 30\n;\n;\n");
    return query;
}

class QMInspectorsTest : public testing::Test
{
protected:
    // The panels, loaded as when the user first opens them.
    void SetUp() override
    {
        ASSERT_TRUE(properties()->window());
        ASSERT_TRUE(settings()->window());
        ASSERT_TRUE(outline()->window());
    }
    void TearDown() override
    {
        // The casts give the list a single element type, without which it could not be deduced
        // from three different classes. All three panels are detached before the documents close,
        // so these shared inspectors keep no controller from an earlier test.
        for (QMInspector *inspector :
             {static_cast<QMInspector *>(properties()), static_cast<QMInspector *>(settings()),
              static_cast<QMInspector *>(outline())}) {
            inspector->setInspectable(nullptr);
            inspector->hide();
        }
        closeAllDocuments();
    }

    // Registers the document, builds its windows and returns the main controller as the type asked
    // for. The result is null if there is no document or if its main window is of another kind, so
    // callers assert it before use.
    template <typename Controller> Controller *open(std::shared_ptr<QMSequenceDocument> document)
    {
        if (!document)
            return nullptr;
        platform::DocumentController::sharedDocumentController().addDocument(document);
        document->makeWindowControllers();
        documents.append(document);
        auto *controller = qobject_cast<Controller *>(document->mainWindowController());
        if (controller)
            controller->window()->show();
        return controller;
    }
    QMSequenceWindowController *openEntry()
    {
        return open<QMSequenceWindowController>(openSequenceDocument(
            files.write(QStringLiteral("entry.embl"), samples::emblWithFeature)));
    }
    // Makes three sequences of equal length, all of them A, and wraps them in a document that
    // never had a file. That is why its title is "Untitled". The column count decides whether the
    // view has to wrap its lines.
    QMAlignmentWindowController *openAlignment(quint32 columns = 12)
    {
        auto array = QMSequenceArray::array();
        for (const char *name : {"first", "second", "third"}) {
            auto sequence = std::make_shared<QMSequence>();
            sequence->parseData(QByteArray(qsizetype(columns), 'A'), QStringLiteral("raw"));
            sequence->setName(QString::fromLatin1(name));
            array->addObject(sequence);
        }
        return open<QMAlignmentWindowController>(QMSequenceDocument::withEditedObject(array));
    }
    static QMPropertiesInspector *properties() { return QMPropertiesInspector::sharedInstance(); }
    static QMViewSettingsInspector *settings() { return QMViewSettingsInspector::sharedInstance(); }
    static QMOutlineInspector *outline() { return QMOutlineInspector::sharedInstance(); }
    static void endEvent() { QApplication::processEvents(); }
    // The result is null both when the key has no field and when the field is a widget of another
    // type.
    template <typename T> static T *field(const QString &key)
    {
        return qobject_cast<T *>(properties()->fieldForProperty(key));
    }
    // The key is looked up within the given page, so the caller must pass the content view of the
    // kind of window inspected.
    template <typename T> T *control(QWidget *content, const QString &key)
    {
        return qobject_cast<T *>(settings()->controlForSetting(content, key));
    }

    SampleFiles files;
    RecordingAlertPresenter alerts;
    QList<std::shared_ptr<QMSequenceDocument>> documents;
};

TEST_F(QMInspectorsTest, PropertiesEditTheInspectedSequenceWithUndo)
{
    QMSequenceWindowController *window = openEntry();
    ASSERT_TRUE(window);
    properties()->setInspectable(window);
    const QMSequencePtr sequence = window->editedObject().as<QMSequence>();
    ASSERT_EQ(properties()->sequence(), sequence);
    EXPECT_EQ(properties()->window()->windowTitle(), QStringLiteral("Properties of entry.embl"));
    QLineEdit *name = field<QLineEdit>(QStringLiteral("name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), sequence->name());
    EXPECT_EQ(field<QPlainTextEdit>(QStringLiteral("descriptiveInformation"))->toPlainText(),
              QStringLiteral("Test entry."));
    // The molecule type is held as a value of its own class, so its string form is what has to
    // match the field.
    EXPECT_EQ(field<QLineEdit>(QStringLiteral("moleculeType"))->text(),
              sequence->valueForProperty(QStringLiteral("moleculeType"))
                  .value<QMMoleculeType>()
                  .string());

    const QString before = sequence->name();
    // Setting the text from code does not emit editingFinished, so the test emits it, as leaving
    // the field would. The sequence is expected to change only after that.
    name->setText(QStringLiteral("renamed"));
    emit name->editingFinished();
    endEvent();
    EXPECT_EQ(sequence->name(), QStringLiteral("renamed"));
    platform::UndoManager &undo = *documents.first()->undoManager();
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(sequence->name(), before);
    EXPECT_EQ(name->text(), before) << "the field follows the sequence";

    // Text typed but not finished is set before the panel follows another window.
    field<QPlainTextEdit>(QStringLiteral("comments"))->setPlainText(QStringLiteral("one\ntwo"));
    properties()->setInspectable(nullptr);
    // Each line of the field becomes one entry of the comments list. The sequence is still
    // reachable here through the local pointer, although the panel has already let go of it.
    EXPECT_EQ(sequence->comments(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(properties()->window()->windowTitle(), QStringLiteral("Properties"));
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
}

TEST_F(QMInspectorsTest, AnAlignmentWindowShowsNoPropertiesButItsOutlineAndViewSettings)
{
    QMAlignmentWindowController *window = openAlignment();
    ASSERT_TRUE(window);
    // The same window is given to all three inspectors, and each takes from it what it can show.
    // Properties needs a single sequence, so an alignment leaves it empty and disabled.
    for (QMInspector *inspector :
         {static_cast<QMInspector *>(properties()), static_cast<QMInspector *>(settings()),
          static_cast<QMInspector *>(outline())})
        inspector->setInspectable(window);
    EXPECT_EQ(properties()->sequence(), nullptr);
    EXPECT_FALSE(field<QLineEdit>(QStringLiteral("name"))->isEnabled());

    EXPECT_EQ(outline()->shownContentView(), outline()->contentViewForAlignment());
    EXPECT_EQ(outline()->alignmentOutlineView()->sequences(),
              window->editedObject().as<QMSequenceArray>());
    // Only the view for the current kind of model holds data; the sequence outline is cleared when
    // the alignment page is shown. Printing follows the same choice.
    EXPECT_EQ(outline()->sequenceOutlineView()->sequence(), nullptr);
    EXPECT_EQ(outline()->printableViewWithPrintSize({500, 500}), outline()->alignmentOutlineView());

    EXPECT_EQ(settings()->shownContentView(), settings()->contentViewForAlignment());
    EXPECT_EQ(settings()->window()->windowTitle(), QStringLiteral("View Settings for Untitled"));
    QMAlignmentView *view = window->alignmentView();
    ASSERT_EQ(settings()->alignmentView(), view);
    QCheckBox *consensus =
        control<QCheckBox>(settings()->contentViewForAlignment(), QStringLiteral("drawConsensus"));
    ASSERT_TRUE(consensus);
    // The box is compared with the view and not with a fixed state, so the test holds whatever the
    // default is. After the click the box has changed, and the comparison succeeds only if the
    // view has changed too.
    EXPECT_EQ(consensus->isChecked(), view->drawConsensus());
    consensus->click();
    EXPECT_EQ(consensus->isChecked(), view->drawConsensus());
}

TEST_F(QMInspectorsTest, ViewSettingsAndTheFontPanelReachTheInspectedView)
{
    QMSequenceWindowController *window = openEntry();
    ASSERT_TRUE(window);
    settings()->setInspectable(window);
    QMSequenceView *view = window->sequenceView();
    ASSERT_EQ(settings()->sequenceView(), view);
    QWidget *content = settings()->contentViewForSequence();
    EXPECT_EQ(settings()->shownContentView(), content);
    auto *spacing = control<QDoubleSpinBox>(content, QStringLiteral("lineSpacingMultiplier"));
    ASSERT_TRUE(spacing);
    EXPECT_DOUBLE_EQ(spacing->value(), view->lineSpacingMultiplier());
    // The view is checked right after the value is set, with no event pass between: the spin box
    // signals the change at once and the setting must arrive within that call.
    spacing->setValue(1.5);
    EXPECT_DOUBLE_EQ(view->lineSpacingMultiplier(), 1.5);
    auto *uppercase = control<QCheckBox>(content, QStringLiteral("uppercase"));
    uppercase->click();
    EXPECT_EQ(view->isUppercase(), uppercase->isChecked());

    // The font panel's choice goes to the inspected view, not to the panel.
    const QFont panelFont = settings()->window()->font();
    // The font panel opens on the view's present font, so its choice starts from what the view
    // shows.
    settings()->selectFont();
    QFontDialog *fonts = settings()->fontPanel();
    EXPECT_EQ(fonts->currentFont().family(), view->font().family());
    QFont chosen = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size is made 5 points larger than the view's, so a view the choice did not reach fails
    // the comparison. For a view at 12 points the label must then end in "17 pt".
    chosen.setPointSizeF(view->font().pointSizeF() + 5);
    fonts->setCurrentFont(chosen);
    EXPECT_DOUBLE_EQ(view->font().pointSizeF(), chosen.pointSizeF());
    EXPECT_EQ(settings()->window()->font(), panelFont);
    EXPECT_TRUE(control<QLabel>(content, QStringLiteral("font"))
                    ->text()
                    .endsWith(QStringLiteral("%1 pt").arg(chosen.pointSizeF())));
    fonts->hide();

    settings()->setInspectable(nullptr);
    EXPECT_EQ(settings()->shownContentView(), settings()->contentViewForUnknown());
    // With no view to ask there is no font to report, and the result tests as false.
    EXPECT_FALSE(settings()->font());
    EXPECT_EQ(settings()->window()->windowTitle(), QStringLiteral("View Settings"));
}

TEST_F(QMInspectorsTest, ClickingInTheAlignmentOutlineScrollsToTheMember)
{
    // At 3000 columns each sequence wraps into many lines, so the view has somewhere to scroll.
    // The default of 12 would leave the scroll bar without a range.
    QMAlignmentWindowController *window = openAlignment(3000);
    ASSERT_TRUE(window);
    outline()->setInspectable(window);
    QMAlignmentView *view = window->alignmentView();
    // The pending layout has to be done before the scroll bar is read, since its maximum depends
    // on the size the view was given.
    endEvent();
    QScrollBar *scroller = view->verticalScrollBar();
    ASSERT_GT(scroller->maximum(), 0) << "wrapped into more lines than the window shows";
    EXPECT_EQ(scroller->value(), 0);
    const QMSequencePtr last = view->sequences()->objectAtIndex(2);
    // Positions count from 0, so 2999 is the last column, and together with the last of three
    // members it lies at the very end of the view. Reaching it from the top must move the scroll
    // bar.
    outline()->alignmentOutlineViewMouseDownAtPositionInSequence(outline()->alignmentOutlineView(),
                                                                 2999, last);
    EXPECT_GT(scroller->value(), 0);
    // A member the view does not show moves nothing.
    scroller->setValue(0);
    outline()->alignmentOutlineViewMouseDownAtPositionInSequence(
        outline()->alignmentOutlineView(), 2999, std::make_shared<QMSequence>());
    // The position was again 2999 and the scroll bar was put back to 0, so the unknown sequence is
    // the only reason for it to stay there.
    EXPECT_EQ(scroller->value(), 0);
}

TEST_F(QMInspectorsTest, AQueryWindowShowsItsHitsAndTakesTheHitClicked)
{
    // The window lives on the stack. The outline is moved to another window before the test ends,
    // so it does not follow this one when it is destroyed.
    QueryWindow window;
    window.query = queryWithTwoHits();
    const QMQuery::Hits hits = window.query->hits();
    // The selection is a list of hits even for a single one, wrapped so that it can be read back
    // as the same list type. It starts with the second hit, so that clicking the first one makes a
    // visible difference.
    window.selection =
        platform::AnyObject(std::make_shared<QMQuery::Hits>(QMQuery::Hits{hits.at(1)}));
    outline()->setInspectable(&window);
    EXPECT_EQ(outline()->window()->windowTitle(), QStringLiteral("Outline of query"));
    EXPECT_EQ(outline()->shownContentView(), outline()->contentViewForHomology());
    auto *hitView = qobject_cast<QMHomologyOutlineView *>(outline()->homologyOutlineView());
    // The cast succeeds because the class was registered before the panel was loaded.
    ASSERT_TRUE(hitView);
    EXPECT_EQ(hitView->query(), window.query);
    EXPECT_EQ(hitView->highligtedHits(), QMQuery::Hits{hits.at(1)});
    EXPECT_EQ(outline()->printableViewWithPrintSize({500, 500}), nullptr) << "hits do not print";

    // The query window selects the hit clicked; the outline highlights it in turn.
    outline()->homologyOutlineViewMouseDownOnHitSegment(
        hitView, platform::AnyObject(std::dynamic_pointer_cast<QMBLASTHit>(hits.at(0))), {});
    // The click replaces the selection and does not extend it: it held the second hit and now
    // holds just the first. The view's highlight then follows from the window's change
    // notification, not from the click directly.
    const auto selected = window.selection.as<QMQuery::Hits>();
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, QMQuery::Hits{hits.at(0)});
    EXPECT_EQ(hitView->highligtedHits(), QMQuery::Hits{hits.at(0)});

    // Another model clears the hit overview.
    QMSequenceWindowController *entry = openEntry();
    outline()->setInspectable(entry);
    EXPECT_EQ(outline()->shownContentView(), outline()->contentViewForSequence());
    // The page for hits is no longer shown, but its view must also drop the query and the
    // highlight, or it would keep the old results alive.
    EXPECT_EQ(hitView->query(), nullptr);
    EXPECT_TRUE(hitView->highligtedHits().isEmpty());
}

TEST_F(QMInspectorsTest, ZoomingWithNothingToOutlineKeepsTheTopEdge)
{
    outline()->setInspectable(nullptr);
    outline()->show();
    QWidget *panel = outline()->window();
    // The minimum is wider than the 200 the zoom would use but lower than its 50, so only the
    // width is raised: 240 by 50.
    panel->setMinimumSize(240, 40);
    panel->setGeometry(100, 120, 500, 300);
    // This only computes the frame. The panel still has its 500 by 300 size until zoom is called,
    // which is the size the second call has to restore.
    const QRect zoomed = outline()->zoomedFrame();
    EXPECT_EQ(zoomed.topLeft(), QPoint(100, 120));
    EXPECT_EQ(zoomed.size(), QSize(240, 50)) << "200 by 50, widened to the minimum";
    outline()->zoom();
    EXPECT_EQ(panel->geometry().size(), QSize(240, 50));
    outline()->zoom();
    EXPECT_EQ(panel->geometry().size(), QSize(500, 300)) << "zooming again restores";
    // The panel is shared with other tests, so the minimum size set above must not stay behind.
    panel->setMinimumSize(0, 0);
}

} // namespace
