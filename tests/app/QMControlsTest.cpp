/*
 * Drives the custom controls with real events and compares what they show, store and send. The
 * fixture loads an interface file whose owner receives the controls as outlets and keeps the URLs
 * from the actions it gets, so a test can type, drop or move focus and then look at both the field
 * and the owner. Files in a temporary directory give the file fields something real to accept or
 * refuse. The table column, the range label and the window resizing need no interface file and are
 * tested with small helper classes and plain widgets.
 */
#include "app/QMFileField.h"
#include "app/QMMiniToolbar.h"
#include "app/QMPullDownButton.h"
#include "app/QMSelectionFieldUpdater.h"
#include "app/QMTableColumn.h"
#include "app/QMWindowAdditions.h"
#include "platform/InterfaceLoader.h"
#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays both parts the loader needs: it receives the outlets, and as a responder it is also the
// target of the actions the loaded controls send.
class Owner : public platform::InterfaceOwner, public platform::Responder
{
public:
    Owner()
    {
        // Stores the field's value at the moment the action arrives, so a later change to the
        // field does not alter the record. A sender of another class adds nothing.
        addAction(QStringLiteral("fileFieldChanged:"), [this](QObject *sender) {
            if (auto *field = qobject_cast<QMFileField *>(sender))
                received.append(field->urls());
        });
    }
    void connectOutlets(platform::OutletBinder &outlets) override
    {
        outlets.bind(toolbar, QStringLiteral("toolbar"));
        outlets.bind(actionButton, QStringLiteral("actionButton"));
        outlets.bind(fileField, QStringLiteral("fileField"));
        outlets.bind(filesField, QStringLiteral("filesField"));
    }
    platform::Responder *interfaceActionTarget() override { return this; }

    // These pointers are null until the loader binds them. The widgets belong to the loaded tree,
    // not to the owner.
    QMMiniToolbar *toolbar = nullptr;
    QMPullDownButton *actionButton = nullptr;
    // The strict field: no folders, one file, and it sends fileFieldChanged:. The other field
    // keeps the defaults of a new one and sends no action, so tests pick between them by the
    // behaviour they need.
    QMFileField *fileField = nullptr;
    QMFileField *filesField = nullptr;
    QList<QList<QUrl>> received;
};

class Controls : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture owns the loaded root widget, and deleting it deletes the controls inside.
        root.reset(platform::InterfaceLoader::load(
            QStringLiteral(TARMELO_APP_FIXTURES "/Controls.ui"), &owner));
        ASSERT_TRUE(root);
        // The files stay empty. They exist so that drops can tell a real file from a folder or a
        // missing path, and contents play no part.
        for (const char *name : {"a.fasta", "b.embl"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    }
    // Makes a URL for a name in the temporary directory whether or not the file exists, which is
    // how the tests get a missing file.
    QUrl url(const char *name) const
    {
        return QUrl::fromLocalFile(dir.filePath(QLatin1String(name)));
    }
    static std::unique_ptr<QMimeData> uriList(const QList<QUrl> &urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }
    static std::unique_ptr<QMimeData> mozURL(const QString &text)
    {
        auto data = std::make_unique<QMimeData>();
        // This format carries UTF-16 text with an address and its title on alternating lines.
        // size() counts 16-bit units, so the byte length is twice that: 10 characters give 20
        // bytes. The byte array copies them, so the data does not depend on the string afterwards.
        data->setData(QStringLiteral("text/x-moz-url"),
                      QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        return data;
    }

    // Declared before root so that it is destroyed after it: the widgets go away while their
    // action target still exists.
    Owner owner;
    std::unique_ptr<QWidget> root;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Controls, LoadFromTheirInterfaceFileAsTheProjectsClasses)
{
    EXPECT_FALSE(owner.fileField->allowDirectory()) << "the file's properties reach the field";
    EXPECT_FALSE(owner.fileField->allowMulti());
    EXPECT_TRUE(owner.filesField->allowDirectory()) << "a new field allows both";
    EXPECT_TRUE(owner.filesField->allowMulti());
    EXPECT_EQ(owner.actionButton->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(owner.actionButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
    ASSERT_TRUE(owner.actionButton->menu()) << "the owner fills its menu";
    root->show();
    EXPECT_EQ(owner.toolbar->geometry(), QRect(0, 0, 400, 23))
        << "a strip a point below the top is stretched to it";
}

TEST_F(Controls, MiniToolbarDrawsAGreyGradientClosedByADarkLine)
{
    const QImage image = owner.toolbar->grab().toImage();
    const int x = image.width() - 2; // right of its button
    // Samples one column at three heights: light at the top, darker just above the bottom, and the
    // dark line in the last row. The tolerances leave room for rounding in the gradient.
    EXPECT_NEAR(qGray(image.pixel(x, 0)), 230, 2);
    EXPECT_NEAR(qGray(image.pixel(x, image.height() - 2)), 205, 3);
    EXPECT_NEAR(qGray(image.pixel(x, image.height() - 1)), 102, 2);
}

TEST_F(Controls, FileFieldShowsItsValueAndPlaceholders)
{
    QMFileField &field = *owner.filesField;
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(field.placeholderText(), QStringLiteral("No file selected"));
    // One URL shows as its file name with no placeholder. Two URLs leave the text empty and let
    // the placeholder speak, so text() alone cannot tell an empty field from one with several
    // files.
    field.setURLs({url("a.fasta")});
    EXPECT_EQ(field.text(), QStringLiteral("a.fasta"));
    EXPECT_EQ(field.placeholderText(), QString());
    field.setURLs({url("a.fasta"), url("b.embl")});
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Multiple files"));
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText),
              field.palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(Controls, FileFieldShowsTheFullPathWhileEdited)
{
    QMFileField &field = *owner.filesField;
    field.setURLs({url("a.fasta")});
    // Sends focus events straight to the field, so no window has to be active and the reason can
    // be chosen. sendEvent returns after the event is handled, and the checks can follow at once.
    const auto focus = [&](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(&field, &event);
    };
    focus(QEvent::FocusIn, Qt::TabFocusReason);
    EXPECT_EQ(field.text(), dir.filePath(QStringLiteral("a.fasta")));
    // Moves the cursor to the end without selecting, so the typed .x is appended to the path
    // instead of replacing it.
    field.end(false);
    QTest::keyClicks(&field, QStringLiteral(".x"));
    // Losing focus to a pop-up must not put back the stored path or the short name. The text read
    // after focus returns still has the typed ending.
    focus(QEvent::FocusOut, Qt::PopupFocusReason);
    focus(QEvent::FocusIn, Qt::PopupFocusReason);
    EXPECT_EQ(field.text(), dir.filePath(QStringLiteral("a.fasta.x")))
        << "a context menu keeps the edit";
    focus(QEvent::FocusOut, Qt::TabFocusReason);
    // The typed path becomes the value although a.fasta.x was never created: this field does not
    // insist on an existing file.
    EXPECT_EQ(field.urls(), QList<QUrl>{url("a.fasta.x")}) << "leaving the field ends the edit";
    EXPECT_EQ(field.text(), QStringLiteral("a.fasta.x"));
    EXPECT_TRUE(owner.received.isEmpty()) << "this field sends no action";
}

TEST_F(Controls, FileFieldTypedPathSendsTheActionToTheOwner)
{
    QMFileField &field = *owner.fileField;
    QTest::keyClicks(&field, dir.filePath(QStringLiteral("a.fasta")));
    // Return commits the text: the path becomes a URL, the owner is told once, and the display
    // falls back to the file name.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.urls(), QList<QUrl>{url("a.fasta")});
    ASSERT_EQ(owner.received.size(), 1);
    EXPECT_EQ(owner.received.first(), QList<QUrl>{url("a.fasta")});
    EXPECT_EQ(field.text(), QStringLiteral("a.fasta"));

    // Selecting everything first makes the typed words replace the text. Since they are refused,
    // the old value and its short name come back and the owner's count stays at 1.
    field.selectAll();
    QTest::keyClicks(&field, QStringLiteral("not an address"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.urls(), QList<QUrl>{url("a.fasta")}) << "refused text keeps the value";
    EXPECT_EQ(owner.received.size(), 1);
    EXPECT_EQ(field.text(), QStringLiteral("a.fasta"));
}

TEST_F(Controls, FileFieldDropsFollowItsFlags)
{
    QMFileField &single = *owner.fileField; // no folders, one file
    QMFileField &multi = *owner.filesField;
    // Covers the combination the loaded fields lack: several files but no folders. From a folder,
    // a.fasta and a missing file it takes just a.fasta, where the single field refuses a list of
    // two outright.
    QMFileField filesOnly;
    filesOnly.setAllowDirectory(false);
    // In a plain URL list the link is taken alone but refused beside a file. In the titled form a
    // link and a file are accepted together by a field that allows several.
    const QUrl web(QStringLiteral("https://example.org/x.fasta"));
    const QUrl missing = url("missing.fasta");
    const struct
    {
        const char *name;
        QMFileField &field;
        std::unique_ptr<QMimeData> data;
        // No value means the drop is refused, which is distinct from accepting an empty list.
        std::optional<QList<QUrl>> expected;
    } cases[] = {
        {"one file", single, uriList({url("a.fasta")}), QList<QUrl>{url("a.fasta")}},
        {"a folder where none is allowed", single, uriList({url("folder")}), std::nullopt},
        {"a missing file where no folder is allowed", single, uriList({missing}), std::nullopt},
        {"two files on a single field", single, uriList({url("a.fasta"), url("b.embl")}),
         std::nullopt},
        {"two files", multi, uriList({url("a.fasta"), url("b.embl")}),
         QList<QUrl>{url("a.fasta"), url("b.embl")}},
        {"a folder", multi, uriList({url("folder")}), QList<QUrl>{url("folder")}},
        {"only the acceptable files are taken", filesOnly,
         uriList({url("folder"), url("a.fasta"), missing}), QList<QUrl>{url("a.fasta")}},
        {"one web link", single, uriList({web}), QList<QUrl>{web}},
        {"a web link and a file", multi, uriList({web, url("a.fasta")}), std::nullopt},
        {"a titled link", single, mozURL(web.toString() + "\nAn entry"), QList<QUrl>{web}},
        {"titled links", multi,
         mozURL(web.toString() + "\nAn entry\n" + url("b.embl").toString() + "\nB"),
         QList<QUrl>{web, url("b.embl")}},
        {"titled links on a single field", single,
         mozURL(web.toString() + "\nAn entry\n" + url("b.embl").toString() + "\nB"), std::nullopt},
        {"a titled link to a folder", single, mozURL(url("folder").toString() + "\nF"),
         std::nullopt},
        {"plain text", multi,
         [] {
             // The text looks like a path on purpose: a drop of plain text is refused all the
             // same.
             auto data = std::make_unique<QMimeData>();
             data->setText(QStringLiteral("/tmp"));
             return data;
         }(),
         std::nullopt},
    };
    for (const auto &c : cases) {
        // The cases share one expectation line, so the name is what identifies a failing one.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field.urlsForDrop(*c.data), c.expected);
    }
}

TEST_F(Controls, FileFieldDropSetsTheValueAndSendsTheAction)
{
    QMFileField &field = *owner.fileField;
    // Read before the drag enters, because the field changes its base colour while a drag is over
    // it and must restore this one after the drop.
    const QColor background = field.palette().color(QPalette::Base);
    const auto data = uriList({url("b.embl")});
    // The event only points to the mime data, so data has to outlive both the enter and the drop.
    // Drag events start out ignored, so acceptance shows that the field agreed.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&field, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&field, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(field.palette().color(QPalette::Base), background) << "the colours come back";
    EXPECT_EQ(field.urls(), QList<QUrl>{url("b.embl")});
    EXPECT_EQ(owner.received, QList<QList<QUrl>>{{url("b.embl")}});

    const auto folder = uriList({url("folder")});
    // Sent without an enter event, so the drop itself has to refuse the folder and leave value and
    // action count alone.
    QDropEvent refused(QPointF(5, 5), Qt::CopyAction, folder.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&field, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(field.urls(), QList<QUrl>{url("b.embl")});
    EXPECT_EQ(owner.received.size(), 1);
}

namespace {

// Gives row 1 a pop-up cell of its own.
class ChoiceCell : public QStyledItemDelegate
{
public:
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        // A combo box is easy to tell from the line edit that the column makes for a text cell.
        return new QComboBox(parent);
    }
};

class RowCells : public QMTableColumnDelegate
{
public:
    QAbstractItemDelegate *tableColumnDataCellForRow(QMTableColumn *, int row) override
    {
        // Null means no special cell, and the column then serves as the cell itself.
        return row == 1 ? &choice : nullptr;
    }
    ChoiceCell choice;
};

// A view with a selected range.
class RangeView : public QObject
{
    Q_OBJECT
public:
    QMRange range = QMNotFoundRange;
    // The range is stored before the signal goes out, because the updater reads it back through
    // its callback when it hears the signal.
    void select(QMRange selected)
    {
        range = selected;
        emit selectedRangeChanged();
    }
signals:
    void selectedRangeChanged();
};

} // namespace

TEST(QMTableColumn, RowsEditWithTheCellTheirDelegateGives)
{
    QStandardItemModel model(3, 1);
    QTableView table;
    QMTableColumn column;
    RowCells cells;
    table.setModel(&model);
    table.setItemDelegateForColumn(0, &column);
    QStyleOptionViewItem option;
    const auto editorFor = [&](int row) {
        // The caller owns the editor although the table is its parent; deleting a child first
        // detaches it, so it is not deleted twice. The editor lives until the end of the calling
        // statement, so the cast has to happen there.
        return std::unique_ptr<QWidget>(column.createEditor(&table, option, model.index(row, 0)));
    };
    EXPECT_FALSE(qobject_cast<QComboBox *>(editorFor(1).get())) << "no delegate: its own cell";
    column.setDelegate(&cells);
    EXPECT_EQ(column.dataCellForRow(1), &cells.choice);
    EXPECT_EQ(column.dataCellForRow(0), &column);
    EXPECT_TRUE(qobject_cast<QComboBox *>(editorFor(1).get()));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(editorFor(0).get()));
}

TEST(QMSelectionFieldUpdater, ShowsTheRangeBesideItsNeighbour)
{
    QWidget window;
    QLineEdit neighbour(&window);
    QLabel field(&window);
    neighbour.setGeometry(10, 10, 200, 20);
    // The right edge at 300 + 50 = 350 is the fixed point for the rest of the test. Geometry is
    // set before the updater is made, as the updater already lays out both widgets when
    // constructed.
    field.setGeometry(300, 10, 50, 20);
    RangeView view;
    QMSelectionFieldUpdater updater(
        &view, [&] { return view.range; }, &field, &neighbour);
    EXPECT_TRUE(field.isHidden()) << "nothing selected";
    // With the label hidden the neighbour takes its room up to a gap of 4: from 10 to 346, a width
    // of 336.
    EXPECT_EQ(neighbour.x() + neighbour.width(), 350 - 4);

    view.select(QMMakeRange(9, 5));
    // Ranges count from 0 and the label from 1: location 9 with length 5 covers 9 to 13 and reads
    // 10 - 14. A length of 1 shows a single number, and a length of 0 hides the label like no
    // selection.
    EXPECT_EQ(field.text(), QStringLiteral("10 - 14"));
    EXPECT_FALSE(field.isHidden());
    EXPECT_EQ(field.x() + field.width(), 350) << "the right edge stays";
    EXPECT_EQ(field.width(), field.sizeHint().width());
    EXPECT_EQ(neighbour.x(), 10);
    EXPECT_EQ(neighbour.x() + neighbour.width(), field.x() - 4);

    view.select(QMMakeRange(9, 1));
    EXPECT_EQ(field.text(), QStringLiteral("10"));
    view.select(QMMakeRange(9, 0));
    EXPECT_TRUE(field.isHidden());
    EXPECT_EQ(neighbour.x() + neighbour.width(), 350 - 4);
}

TEST(QMWindowAdditions, ContentSizeKeepsTheTopEdgeAndTheCentre)
{
    QWidget window;
    window.setGeometry(100, 120, 200, 100);
    QMWindowAdditions::setContentSize(&window, QSize(300, 160), true, false);
    // Growing by 100 in width moves the left edge by half of that, from 100 to 50. The top stays
    // at 120, so the extra 60 in height goes downwards.
    EXPECT_EQ(window.geometry(), QRect(50, 120, 300, 160));
}

#include "QMControlsTest.moc"
