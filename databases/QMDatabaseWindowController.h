#pragma once

#include "app/QMDocumentWindowController.h"
#include "databases/QMNativeDatabaseEditor.h"

#include "app/QMPullDownButton.h"
#include "platform/IndexSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;
class QMimeData;

// The key of the drags that carry a property list whose first element lists URL strings.
inline const QString QMWebURLsWithTitlesPboardType = QStringLiteral("WebURLsWithTitlesPboardType");

// The window of a database document (interface file "Database"): name, notes, the format of
// the raw files, the BLAST index and the table of raw files with name, size and status. Every
// change goes to the document's editor as an undoable operation with its own undo name; the
// window follows the editor's keys. Files are added through an open sheet or by dropping
// them on the table, removed after a confirmation sheet and revealed in the file manager.
//
// Actions: "addFlatfile:", "removeFlatfile:", "revealFlatfile:" and the controls' "change…:".
class QMDatabaseWindowController : public QMDocumentWindowController
{
    Q_OBJECT

public:
    using Flatfiles = QMNativeDatabaseEditor::Flatfiles;
    // Shows the file selected in the file manager; false when it could not.
    using FileRevealer = std::function<bool(const QString &path)>;

    // The table's column identifiers, in order.
    static const QStringList &columnIdentifiers();

    QMDatabaseWindowController();
    ~QMDatabaseWindowController() override;

    // "Database".
    QString defaultNibName() const override;

    std::shared_ptr<QMNativeDatabaseEditor> editor() const;

    void rebuildFileFormatMenu();
    void updateUserInterface();
    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override;

    // Undoable changes; each answers whether something changed.
    bool setTitle(const QString &title);
    bool setNotes(const QString &notes);
    bool setCreateBLASTIndex(bool create);
    bool setBLASTProtein(bool protein);
    bool setFormatIdentifier(const QString &identifier);
    // At the indexes taken in increasing order; the inserted rows become the selection.
    bool addFlatfiles(const Flatfiles &flatfiles, const platform::IndexSet &atIndexes);
    bool removeFlatfilesAtIndexes(const platform::IndexSet &indexes);
    // Beeps and answers false when no file could be shown.
    bool revealFlatfilesAtIndexes(const platform::IndexSet &indexes);

    // Takes over the title and notes fields; the document calls it before saving.
    bool commitEditing();

    void changeTitle(QObject *sender);
    void changeNotes(QObject *sender);
    void changeBLASTIndexEnabledFlag(QObject *sender);
    void changeBLASTMoleculeType(QObject *sender);
    void changeFormat(QObject *sender);
    void addFlatfile(QObject *sender);
    void removeFlatfile(QObject *sender);
    void revealFlatfile(QObject *sender);
    // The open sheet's end: the chosen files not yet listed are added at the end.
    void openPanelDidEnd(bool accepted, const QList<QUrl> &urls);
    // The removal question's end: the first button removes the rows asked about.
    void confirmationAlertDidEnd(int returnCode, const platform::IndexSet &rows);
    bool validateMenuItem(QAction *item) override;

    // The table's data source.
    int numberOfRowsInTableView() const;
    // The text of the "name" and "size" columns, the gem's image name for "status".
    QVariant tableViewObjectValue(const QString &column, int row) const;
    QString tableViewToolTip(const QString &column, int row) const;
    void tableViewDoubleClicked(int row);
    // Drops land on the whole table. Accepted when the drag carries at least one existing
    // file that is not a folder, even when every such file is listed already.
    bool tableViewAcceptDrop(const QMimeData *data);
    // The row of a contextual click, -1 for none; set while its menu shows.
    void setClickedRow(int row) { m_clickedRow = row; }
    // The selected rows, or the clicked row alone when it is not among them.
    platform::IndexSet rowsToActOn() const;

    QTableView *filesTableView() const { return m_filesTableView; }
    QLineEdit *titleField() const { return m_titleField; }
    QPlainTextEdit *notesField() const { return m_notesField; }
    QComboBox *formatPopUp() const { return m_formatPopUp; }
    QMPullDownButton *actionPullDown() const { return m_actionPullDown; }
    QCheckBox *blastIndexCheckbox() const { return m_blastIndexCheckbox; }
    QComboBox *blastMoleculeTypePopUp() const { return m_blastMoleculeTypePopUp; }

    // Tests replace the file manager; none restores it.
    static void setFileRevealer(FileRevealer revealer);

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TableModel;

    void observe(const std::shared_ptr<QMNativeDatabaseEditor> &editor);
    void connectControls();
    QMenu *makeActionMenu();
    void showContextMenu(const QPoint &position);
    // Appends the URLs not yet listed; names the undo "Add File" or "Add Files".
    void addFilesAtURLs(const QList<QUrl> &urls);
    QList<QUrl> droppedFileURLs(const QMimeData *data) const;
    void selectRows(const platform::IndexSet &rows);
    void nameUndo(const QString &name);
    // Gives the editor the value through the setter and registers the change back through
    // again; false, and nothing registered, when the editor holds the value already.
    template <typename T, typename Get, typename Set, typename Again>
    bool changeEditor(const T &value, Get get, Set set, Again again);
    // None for a row outside the list.
    std::shared_ptr<QMNativeDatabaseFlatfile> flatfileAt(int row) const;
    // Registers the inverse on the window's undo manager.
    void registerUndo(std::function<void()> inverse);

    QPointer<QTableView> m_filesTableView;
    QPointer<QLineEdit> m_titleField;
    QPointer<QPlainTextEdit> m_notesField;
    QPointer<QComboBox> m_formatPopUp;
    QPointer<QMPullDownButton> m_actionPullDown;
    QPointer<QCheckBox> m_blastIndexCheckbox;
    QPointer<QComboBox> m_blastMoleculeTypePopUp;
    TableModel *m_tableModel = nullptr;
    QMetaObject::Connection m_editorObservation;
    int m_clickedRow = -1;
};
