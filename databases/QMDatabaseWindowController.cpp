/*
 * Runs the window in which the user edits a native database: its title, notes, file format, BLAST
 * settings and list of raw files. A control's command reads the control and calls a setter, which
 * changes the editor and registers the inverse for undo; the command then names that undo step.
 * The editor's valueChanged signal leads back to updateUserInterface, which refills the controls
 * and resets the table model. File commands work on the rows given by rowsToActOn, and files from
 * the panel and from drops meet in addFilesAtURLs.
 */
#include "databases/QMDatabaseWindowController.h"

#include "app/QMAppController.h"
#include "app/QMInterfaceClasses.h"
#include "app/QMPullDownButton.h"
#include "model/QMFileFormat.h"
#include "model/QMStringAdditions.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/InterfaceOwner.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableView>

#include <functional>

namespace {

const QString NameColumn = QStringLiteral("name");
const QString SizeColumn = QStringLiteral("size");
const QString StatusColumn = QStringLiteral("status");
const QString AddAction = QStringLiteral("addFlatfile:");
const QString RemoveAction = QStringLiteral("removeFlatfile:");
const QString RevealAction = QStringLiteral("revealFlatfile:");
// The BLAST kind pop-up's items, by tag.
constexpr int NucleotideTag = 0;
// The tags are also the positions of the items in the pop-up: updateUserInterface and
// changeBLASTMoleculeType use them as indexes, so the items must keep this order.
constexpr int ProteinTag = 1;

QIcon imageNamed(const QString &name)
{
    // Icons are loaded once and shared, because the table asks for the status image each time it
    // paints a cell.
    static QHash<QString, QIcon> images;
    if (!images.contains(name))
        images.insert(name, QIcon(QMAppController::pathForResource(QStringLiteral("images/") + name,
                                                                   QStringLiteral("png"))));
    return images.value(name);
}

// The file manager's own selection of the file, else its folder.
bool revealInFileManager(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call waits for an answer for up to 5000 milliseconds. An error or a timeout, as when no
    // file manager offers this interface, leads to opening the folder instead.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

QMDatabaseWindowController::FileRevealer &fileRevealer()
{
    // One revealer serves all controllers; it is returned by reference so that setFileRevealer can
    // replace it.
    static QMDatabaseWindowController::FileRevealer revealer = revealInFileManager;
    return revealer;
}

bool isPlainFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    // File information follows symbolic links, so a link to a file counts as a file and a link to
    // a folder does not.
    const QFileInfo info(url.toLocalFile());
    return info.exists() && !info.isDir();
}

QString pathKey(const QString &path)
{
    // The canonical path resolves links and dot segments, so two routes to one file give one key.
    // It is empty for a file that does not exist, and the absolute path then stands in.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

// The table's rows are the editor's raw files; drops anywhere on the table add files.
class QMDatabaseWindowController::TableModel : public QAbstractTableModel
{
public:
    // The controller is the source of the rows and, as parent, the owner of the model.
    explicit TableModel(QMDatabaseWindowController *controller)
        : QAbstractTableModel(controller), m_controller(controller)
    {
    }

    void reload()
    {
        // The reset also clears the table's selection, so rows must be selected after a reload and
        // not before it.
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override
    {
        // A valid parent has no rows, which keeps the table flat.
        return parent.isValid() ? 0 : m_controller->numberOfRowsInTableView();
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(columnIdentifiers().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QString column = columnIdentifiers().value(index.column());
        if (role == Qt::ToolTipRole)
            return m_controller->tableViewToolTip(column, index.row());
        const bool image = column == StatusColumn;
        // The status column gives its value, an image name, as a decoration and has no text; the
        // other columns give text and no decoration.
        if ((role == Qt::DisplayRole && !image) || (role == Qt::DecorationRole && image)) {
            const QVariant value = m_controller->tableViewObjectValue(column, index.row());
            return image ? QVariant(imageNamed(value.toString())) : value;
        }
        if (role == Qt::TextAlignmentRole && column == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles{QStringLiteral("Name"), QStringLiteral("Size"),
                                        QStringLiteral("Status")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(section);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The invalid index stands for the empty area below the rows, which must accept drops too,
        // above all while the list is empty.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    }
    QStringList mimeTypes() const override
    {
        // These are the three formats that droppedFileURLs can read; the two lists belong
        // together.
        return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain"),
                QMWebURLsWithTitlesPboardType};
    }
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    }
    bool canDropMimeData(const QMimeData *, Qt::DropAction, int, int,
                         const QModelIndex &) const override
    {
        // A drag is accepted unseen; the content is examined only at the drop, in
        // tableViewAcceptDrop.
        return true;
    }
    bool dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) override
    {
        // Row and column are ignored: new files go to the end of the list, wherever they are
        // dropped.
        return m_controller->tableViewAcceptDrop(data);
    }

private:
    QMDatabaseWindowController *m_controller;
};

const QStringList &QMDatabaseWindowController::columnIdentifiers()
{
    // The order fixes the column numbers. The header titles follow the same order, and
    // windowDidLoad stretches column 0, the name.
    static const QStringList identifiers{NameColumn, SizeColumn, StatusColumn};
    return identifiers;
}

QMDatabaseWindowController::QMDatabaseWindowController()
{
    QMInterfaceClasses::registerInterfaceClasses();
    // The handlers share one signature, so a single helper can tie each action name to its member
    // function.
    const auto add = [this](const QString &action,
                            void (QMDatabaseWindowController::*handler)(QObject *)) {
        addAction(action, [this, handler](QObject *sender) { (this->*handler)(sender); });
    };
    add(QStringLiteral("changeTitle:"), &QMDatabaseWindowController::changeTitle);
    add(QStringLiteral("changeNotes:"), &QMDatabaseWindowController::changeNotes);
    add(QStringLiteral("changeBLASTIndexEnabledFlag:"),
        &QMDatabaseWindowController::changeBLASTIndexEnabledFlag);
    add(QStringLiteral("changeBLASTMoleculeType:"),
        &QMDatabaseWindowController::changeBLASTMoleculeType);
    add(QStringLiteral("changeFormat:"), &QMDatabaseWindowController::changeFormat);
    add(AddAction, &QMDatabaseWindowController::addFlatfile);
    add(RemoveAction, &QMDatabaseWindowController::removeFlatfile);
    add(RevealAction, &QMDatabaseWindowController::revealFlatfile);
}

QMDatabaseWindowController::~QMDatabaseWindowController()
{
    // The undo steps capture this controller as a plain pointer, so they have to leave the undo
    // manager before the controller is gone.
    disconnect(m_editorObservation);
    if (platform::UndoManager *undo = undoManager())
        undo->removeAllActionsWithTarget(this);
}

QString QMDatabaseWindowController::defaultNibName() const
{
    return QStringLiteral("Database");
}

void QMDatabaseWindowController::setFileRevealer(FileRevealer revealer)
{
    // An empty revealer restores the default one.
    fileRevealer() = revealer ? std::move(revealer) : FileRevealer(revealInFileManager);
}

std::shared_ptr<QMNativeDatabaseEditor> QMDatabaseWindowController::editor() const
{
    // May be null, and the methods that use it test for that.
    return editedObject().as<QMNativeDatabaseEditor>();
}

void QMDatabaseWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // Binding fills plain local pointers, which are then copied to the members. Until then the
    // members are null, which other methods take to mean that the window is not loaded.
    QTableView *table = nullptr;
    QLineEdit *title = nullptr;
    QPlainTextEdit *notes = nullptr;
    QComboBox *format = nullptr;
    QMPullDownButton *pullDown = nullptr;
    QCheckBox *blast = nullptr;
    QComboBox *blastType = nullptr;
    outlets.bind(table, QStringLiteral("filesTableView"));
    outlets.bind(title, QStringLiteral("titleField"));
    outlets.bind(notes, QStringLiteral("notesField"));
    outlets.bind(format, QStringLiteral("formatPopUp"));
    outlets.bind(pullDown, QStringLiteral("actionPullDown"));
    outlets.bind(blast, QStringLiteral("blastIndexCheckbox"));
    outlets.bind(blastType, QStringLiteral("blastMoleculeTypePopUp"));
    m_filesTableView = table;
    m_titleField = title;
    m_notesField = notes;
    m_formatPopUp = format;
    m_actionPullDown = pullDown;
    m_blastIndexCheckbox = blast;
    m_blastMoleculeTypePopUp = blastType;
}

void QMDatabaseWindowController::windowDidLoad()
{
    // The model is set first because it gives the table its header sections and its selection
    // model; the resize mode of section 0 needs that section to exist.
    m_tableModel = new TableModel(this);
    m_filesTableView->setModel(m_tableModel);
    m_filesTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_filesTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_filesTableView->setAcceptDrops(true);
    m_filesTableView->setDragDropMode(QAbstractItemView::DropOnly);
    // No indicator, since the place of a drop has no effect.
    m_filesTableView->setDropIndicatorShown(false);
    m_filesTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_filesTableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_filesTableView->verticalHeader()->hide();
    m_actionPullDown->setIcon(imageNamed(QStringLiteral("Gear")));
    m_actionPullDown->setMenu(makeActionMenu());
    connectControls();
    // The format menu is filled before the controls, because updateUserInterface looks up the
    // editor's format among its items.
    rebuildFileFormatMenu();
    updateUserInterface();
    QMDocumentWindowController::windowDidLoad();
}

void QMDatabaseWindowController::connectControls()
{
    // The signals chosen here and below come from the user's actions, not from setText, setChecked
    // or setCurrentIndex. Refilling the controls in updateUserInterface therefore starts no new
    // change of the editor.
    connect(m_titleField, &QLineEdit::editingFinished, this, [this] { changeTitle(m_titleField); });
    // A plain text edit has no signal for the end of editing, so its loss of focus is caught in
    // eventFilter.
    m_notesField->installEventFilter(this);
    connect(m_formatPopUp, &QComboBox::activated, this, [this] { changeFormat(m_formatPopUp); });
    connect(m_blastIndexCheckbox, &QCheckBox::clicked, this,
            [this] { changeBLASTIndexEnabledFlag(m_blastIndexCheckbox); });
    connect(m_blastMoleculeTypePopUp, &QComboBox::activated, this,
            [this] { changeBLASTMoleculeType(m_blastMoleculeTypePopUp); });
    connect(m_filesTableView, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { tableViewDoubleClicked(index.row()); });
    connect(m_filesTableView, &QTableView::customContextMenuRequested, this,
            &QMDatabaseWindowController::showContextMenu);
}

bool QMDatabaseWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_notesField && event->type() == QEvent::FocusOut)
        changeNotes(m_notesField);
    // The event is passed on after the notes are stored; the text edit still needs it to finish
    // losing the focus.
    return QMDocumentWindowController::eventFilter(watched, event);
}

QMenu *QMDatabaseWindowController::makeActionMenu()
{
    auto *menu = new QMenu(m_actionPullDown);
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("Add Files…"), AddAction},
        {QStringLiteral("Remove"), RemoveAction},
        {QStringLiteral("Show in File Manager"), RevealAction}};
    platform::ActionDispatcher &dispatcher = platform::ActionDispatcher::shared();
    for (const auto &[title, action] : items) {
        QAction *item = menu->addAction(title);
        // The action name travels with the item, and validateMenuItem decides by that name whether
        // the item is enabled.
        item->setProperty(platform::ActionDispatcher::ActionProperty, action);
        dispatcher.attachMenuItem(item, this);
    }
    dispatcher.attachMenu(menu);
    return menu;
}

void QMDatabaseWindowController::showContextMenu(const QPoint &position)
{
    // The clicked row is set before the menu is built, so that validation and the chosen command
    // both act on it; a click below the rows gives -1. The menu runs until it is closed, and only
    // then is the row cleared, so that later commands go by the selection again.
    setClickedRow(m_filesTableView->indexAt(position).row());
    QMenu *menu = makeActionMenu();
    menu->exec(m_filesTableView->viewport()->mapToGlobal(position));
    // The pull-down button is the menu's parent and would otherwise keep each context menu until
    // it is destroyed itself.
    menu->deleteLater();
    setClickedRow(-1);
}

void QMDatabaseWindowController::rebuildFileFormatMenu()
{
    if (!m_formatPopUp)
        return;
    m_formatPopUp->clear();
    // The identifier goes along as item data; updateUserInterface finds an item by it and
    // changeFormat reads it back, so the name is for display only.
    for (const QMFileFormat *format : QMNativeDatabaseEditor::supportedFormats())
        m_formatPopUp->addItem(format->name(), format->identifier());
}

void QMDatabaseWindowController::updateUserInterface()
{
    const auto editor = this->editor();
    // The title field stands for the whole window: while it is null no control has been bound.
    if (!m_titleField || !editor)
        return;
    m_titleField->setText(editor->name());
    // Setting the text moves the cursor to the start and clears the field's own undo history, so
    // it is done only when the notes differ.
    if (m_notesField->toPlainText() != editor->notes())
        m_notesField->setPlainText(editor->notes());
    m_blastIndexCheckbox->setChecked(editor->isBLASTEnabled());
    m_blastMoleculeTypePopUp->setEnabled(editor->isBLASTEnabled());
    m_blastMoleculeTypePopUp->setCurrentIndex(editor->isBLASTProtein() ? ProteinTag
                                                                       : NucleotideTag);
    // A format that is not in the menu gives -1 and leaves the pop-up without a choice, which
    // changeFormat ignores.
    m_formatPopUp->setCurrentIndex(m_formatPopUp->findData(editor->fileFormatIdentifier()));
    m_tableModel->reload();
}

void QMDatabaseWindowController::observe(const std::shared_ptr<QMNativeDatabaseEditor> &editor)
{
    // The previous editor is let go first; otherwise its changes would go on refreshing a window
    // that shows another one. Without a new editor nothing is observed.
    disconnect(m_editorObservation);
    if (editor)
        m_editorObservation = connect(editor.get(), &QMNativeDatabaseEditor::valueChanged, this,
                                      [this] { updateUserInterface(); });
}

void QMDatabaseWindowController::editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                                           const platform::AnyObject &newObject)
{
    // Observation starts even when the window is not loaded yet; the controls are then filled by
    // windowDidLoad.
    observe(newObject.as<QMNativeDatabaseEditor>());
    if (isWindowLoaded()) {
        rebuildFileFormatMenu();
        updateUserInterface();
    }
    QMDocumentWindowController::editedObjectWasReplacedBy(oldObject, newObject);
}

void QMDatabaseWindowController::registerUndo(std::function<void()> inverse)
{
    // Without an undo manager the change stands but cannot be undone. The controller is the
    // target, by which the destructor finds its steps.
    if (platform::UndoManager *undo = undoManager())
        undo->registerUndo(this, std::move(inverse));
}

void QMDatabaseWindowController::nameUndo(const QString &name)
{
    if (platform::UndoManager *undo = undoManager())
        undo->setActionName(name);
}

// Sets one property of the editor and registers the way back. An equal value returns false and
// leaves no undo step. The inverse calls the same public setter with the old value: changing the
// title from "A" to "B" registers setTitle("A"), and when undo runs that, it registers
// setTitle("B") in turn, which serves as the redo.
template <typename T, typename Get, typename Set, typename Again>
bool QMDatabaseWindowController::changeEditor(const T &value, Get get, Set set, Again again)
{
    const auto editor = this->editor();
    if (!editor || std::invoke(get, *editor) == value)
        return false;
    // The old value is copied before the setter runs, since it could not be read afterwards.
    const T old = std::invoke(get, *editor);
    std::invoke(set, *editor, value);
    registerUndo([this, old, again] { std::invoke(again, this, old); });
    return true;
}

// This setter and the four that follow pass themselves as the inverse. They return whether
// anything changed, so that the commands name a step only when one was registered.
bool QMDatabaseWindowController::setTitle(const QString &title)
{
    return changeEditor(title, &QMNativeDatabaseEditor::name, &QMNativeDatabaseEditor::setName,
                        &QMDatabaseWindowController::setTitle);
}

bool QMDatabaseWindowController::setNotes(const QString &notes)
{
    return changeEditor(notes, &QMNativeDatabaseEditor::notes, &QMNativeDatabaseEditor::setNotes,
                        &QMDatabaseWindowController::setNotes);
}

bool QMDatabaseWindowController::setCreateBLASTIndex(bool create)
{
    return changeEditor(create, &QMNativeDatabaseEditor::isBLASTEnabled,
                        &QMNativeDatabaseEditor::setBLASTEnabled,
                        &QMDatabaseWindowController::setCreateBLASTIndex);
}

bool QMDatabaseWindowController::setBLASTProtein(bool protein)
{
    return changeEditor(protein, &QMNativeDatabaseEditor::isBLASTProtein,
                        &QMNativeDatabaseEditor::setBLASTProtein,
                        &QMDatabaseWindowController::setBLASTProtein);
}

bool QMDatabaseWindowController::setFormatIdentifier(const QString &identifier)
{
    return changeEditor(identifier, &QMNativeDatabaseEditor::fileFormatIdentifier,
                        &QMNativeDatabaseEditor::setFileFormatIdentifier,
                        &QMDatabaseWindowController::setFormatIdentifier);
}

// Puts each file at its own index, counted in the finished list, which is why the two counts must
// agree. Undoing a removal uses this to restore the former order.
bool QMDatabaseWindowController::addFlatfiles(const Flatfiles &flatfiles,
                                              const platform::IndexSet &atIndexes)
{
    const auto editor = this->editor();
    if (!editor || flatfiles.isEmpty() || quint64(flatfiles.size()) != atIndexes.count())
        return false;
    Flatfiles list = editor->flatfiles();
    const QList<quint32> indexes = atIndexes.indexes();
    // Inserting in ascending order makes the positions come true: x and y at indexes 1 and 3 turn
    // a, b into a, x, b and then a, x, b, y. An index beyond the end appends.
    for (qsizetype i = 0; i < indexes.size(); ++i)
        list.insert(qMin(qsizetype(indexes[i]), list.size()), flatfiles[i]);
    editor->setFlatfiles(list);
    // The rows can be selected only once the table knows them, and a reload caused by the new list
    // would clear a selection made earlier.
    selectRows(atIndexes);
    registerUndo([this, atIndexes] { removeFlatfilesAtIndexes(atIndexes); });
    return true;
}

bool QMDatabaseWindowController::removeFlatfilesAtIndexes(const platform::IndexSet &indexes)
{
    const auto editor = this->editor();
    if (!editor || indexes.isEmpty())
        return false;
    Flatfiles list = editor->flatfiles();
    // The removed files and their indexes are gathered in step, leaving out indexes beyond the
    // list, so that the undo step pairs each file with its former place.
    Flatfiles removed;
    platform::IndexSet removedIndexes;
    for (quint32 index : indexes.indexes()) {
        if (index < quint32(list.size())) {
            removed.append(list[index]);
            removedIndexes.addIndex(index);
        }
    }
    if (removed.isEmpty())
        return false;
    const QList<quint32> doomed = removedIndexes.indexes();
    // Removal runs from the back so that the remaining indexes stay right: taking 3 and then 1
    // from a, b, c, d leaves a, c. Starting with 1 would move d to index 2 before its turn.
    for (auto at = doomed.crbegin(); at != doomed.crend(); ++at)
        list.removeAt(*at);
    editor->setFlatfiles(list);
    // The selected rows would now stand for other files, or for none.
    if (m_filesTableView)
        m_filesTableView->clearSelection();
    registerUndo([this, removed, removedIndexes] { addFlatfiles(removed, removedIndexes); });
    return true;
}

void QMDatabaseWindowController::selectRows(const platform::IndexSet &rows)
{
    if (!m_filesTableView)
        return;
    m_filesTableView->clearSelection();
    // Each range spans columns 0 to 2, because rowsToActOn asks for selectedRows, which reports a
    // row only when all its columns are selected.
    QItemSelection selection;
    for (quint32 row : rows.indexes())
        selection.select(m_tableModel->index(int(row), 0),
                         m_tableModel->index(int(row), int(columnIdentifiers().size()) - 1));
    m_filesTableView->selectionModel()->select(selection, QItemSelectionModel::Select);
}

bool QMDatabaseWindowController::revealFlatfilesAtIndexes(const platform::IndexSet &indexes)
{
    const auto editor = this->editor();
    bool shown = false;
    for (quint32 index : indexes.indexes()) {
        if (!editor || index >= quint32(editor->flatfiles().size()))
            continue;
        const QString path = editor->flatfiles()[index]->path();
        // Missing files are passed over. One file shown is enough for success, and the beep sounds
        // only when none was, which includes an empty set of rows.
        if (!path.isEmpty() && QFileInfo::exists(path) && fileRevealer()(path))
            shown = true;
    }
    if (!shown)
        QApplication::beep();
    return shown;
}

bool QMDatabaseWindowController::commitEditing()
{
    // Title and notes reach the editor when their field loses the focus, so text still being typed
    // is fetched here; the other controls take effect at once. The handlers ignore their sender,
    // and unchanged text leaves no undo step.
    changeTitle(nullptr);
    changeNotes(nullptr);
    return true;
}

void QMDatabaseWindowController::changeTitle(QObject *)
{
    // The name is given after the setter because it applies to the step just registered.
    if (m_titleField && setTitle(m_titleField->text()))
        nameUndo(QStringLiteral("Modify Title"));
}

void QMDatabaseWindowController::changeNotes(QObject *)
{
    if (m_notesField && setNotes(m_notesField->toPlainText()))
        nameUndo(QStringLiteral("Modify Notes"));
}

void QMDatabaseWindowController::changeBLASTIndexEnabledFlag(QObject *)
{
    const bool on = m_blastIndexCheckbox && m_blastIndexCheckbox->isChecked();
    if (setCreateBLASTIndex(on))
        nameUndo(on ? QStringLiteral("Enable BLAST Index") : QStringLiteral("Disable BLAST Index"));
}

void QMDatabaseWindowController::changeBLASTMoleculeType(QObject *)
{
    // The position in the pop-up is compared with the tag: 1 means protein, 0 nucleotide.
    if (m_blastMoleculeTypePopUp &&
        setBLASTProtein(m_blastMoleculeTypePopUp->currentIndex() == ProteinTag))
        nameUndo(QStringLiteral("Change BLAST Index Type"));
}

void QMDatabaseWindowController::changeFormat(QObject *)
{
    // An index of -1 means that no format is chosen; its empty data must not replace the editor's
    // format.
    if (!m_formatPopUp || m_formatPopUp->currentIndex() < 0)
        return;
    if (setFormatIdentifier(m_formatPopUp->currentData().toString()))
        nameUndo(QStringLiteral("Change File Format"));
}

void QMDatabaseWindowController::addFlatfile(QObject *)
{
    // The panel is opened without waiting, so it lives on the heap and deletes itself on closing.
    auto *panel = new QFileDialog(window(), QStringLiteral("Add Files"));
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The controller may go away while the panel is open; the guarded pointer then turns null and
    // the result is dropped.
    const QPointer<QMDatabaseWindowController> self(this);
    connect(panel, &QFileDialog::finished, panel, [self, panel](int result) {
        if (self)
            self->openPanelDidEnd(result == QDialog::Accepted, panel->selectedUrls());
    });
    panel->open();
}

void QMDatabaseWindowController::openPanelDidEnd(bool accepted, const QList<QUrl> &urls)
{
    if (accepted)
        addFilesAtURLs(urls);
}

void QMDatabaseWindowController::addFilesAtURLs(const QList<QUrl> &urls)
{
    const auto editor = this->editor();
    if (!editor)
        return;
    // Holds the keys of the files already in the database and, as the loop goes on, of those just
    // accepted, so a file that appears twice in one batch is added once.
    QSet<QString> listed;
    for (const auto &flatfile : editor->flatfiles())
        listed.insert(pathKey(flatfile->URL().toLocalFile()));
    Flatfiles added;
    for (const QUrl &url : urls) {
        const QString key = pathKey(url.toLocalFile());
        if (listed.contains(key))
            continue;
        // A URL that yields no file object is skipped, and its key is not recorded.
        if (auto flatfile = QMNativeDatabaseFlatfile::flatfileWithFileURL(url)) {
            listed.insert(key);
            added.append(flatfile);
        }
    }
    // The new files take the indexes after the last one: with 2 files listed and 3 added, the
    // range starts at 2 and covers 2, 3 and 4. When nothing is left to add, addFlatfiles returns
    // false and no undo step is named.
    const auto end = quint32(editor->flatfiles().size());
    if (addFlatfiles(added, platform::IndexSet(QMRange{end, quint32(added.size())})))
        nameUndo(added.size() == 1 ? QStringLiteral("Add File") : QStringLiteral("Add Files"));
}

void QMDatabaseWindowController::removeFlatfile(QObject *)
{
    // The rows are settled now and handed to the callback by value, because the clicked row is
    // cleared once the context menu closes, while the sheet may still be open.
    const platform::IndexSet rows = rowsToActOn();
    const auto editor = this->editor();
    if (rows.isEmpty() || !editor)
        return;
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    if (rows.count() == 1) {
        alert.messageText = QStringLiteral("Remove file from database?");
        alert.informativeText =
            QStringLiteral("Are you sure you want to remove the file '%1'? It will no longer be "
                           "included in the database, but the actual file will not be deleted.")
                .arg(editor->flatfiles().value(rows.firstIndex())->displayName());
    } else {
        alert.messageText = QStringLiteral("Remove files from database?");
        alert.informativeText = QStringLiteral(
            "Are you sure you want to remove the selected files? They will no longer be included "
            "in the database, but the actual files will not be deleted.");
    }
    // The order matters: confirmationAlertDidEnd takes the first button as consent.
    alert.buttonTitles = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    const QPointer<QMDatabaseWindowController> self(this);
    platform::AlertPresenter::current().beginSheet(alert, window(), [self, rows](int code) {
        if (self)
            self->confirmationAlertDidEnd(code, rows);
    });
}

void QMDatabaseWindowController::confirmationAlertDidEnd(int returnCode,
                                                         const platform::IndexSet &rows)
{
    if (returnCode == platform::AlertFirstButtonReturn && removeFlatfilesAtIndexes(rows))
        nameUndo(rows.count() == 1 ? QStringLiteral("Remove File")
                                   : QStringLiteral("Remove Files"));
}

void QMDatabaseWindowController::revealFlatfile(QObject *)
{
    revealFlatfilesAtIndexes(rowsToActOn());
}

void QMDatabaseWindowController::tableViewDoubleClicked(int row)
{
    // The test has to come before the conversion to unsigned, which would turn -1 into 4294967295.
    if (row >= 0)
        revealFlatfilesAtIndexes(platform::IndexSet(quint32(row)));
}

platform::IndexSet QMDatabaseWindowController::rowsToActOn() const
{
    platform::IndexSet selected;
    if (m_filesTableView && m_filesTableView->selectionModel())
        for (const QModelIndex &index : m_filesTableView->selectionModel()->selectedRows())
            selected.addIndex(quint32(index.row()));
    // A clicked row outside the selection is acted on alone; one inside it stands for the whole
    // selection. With rows 1 and 2 selected, a click on 4 gives 4, and a click on 2 gives 1 and 2.
    // Without a context menu the clicked row is -1 and the selection counts.
    if (m_clickedRow >= 0 && m_clickedRow < numberOfRowsInTableView() &&
        !selected.containsIndex(quint32(m_clickedRow)))
        return platform::IndexSet(quint32(m_clickedRow));
    return selected;
}

bool QMDatabaseWindowController::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    if (action == AddAction)
        return true;
    if (action == RemoveAction)
        return !rowsToActOn().isEmpty();
    // The menu offers to show exactly one file, although revealFlatfilesAtIndexes can take
    // several.
    if (action == RevealAction)
        return rowsToActOn().count() == 1;
    return QMDocumentWindowController::validateMenuItem(item);
}

int QMDatabaseWindowController::numberOfRowsInTableView() const
{
    const auto editor = this->editor();
    return editor ? int(editor->flatfiles().size()) : 0;
}

std::shared_ptr<QMNativeDatabaseFlatfile> QMDatabaseWindowController::flatfileAt(int row) const
{
    const auto editor = this->editor();
    // Rows outside the list, including the -1 of an invalid index, give null; the table methods
    // then return an empty value.
    if (!editor || row < 0 || row >= editor->flatfiles().size())
        return nullptr;
    return editor->flatfiles()[row];
}

QVariant QMDatabaseWindowController::tableViewObjectValue(const QString &column, int row) const
{
    const auto file = flatfileAt(row);
    if (!file)
        return {};
    QMNativeDatabaseFlatfile &flatfile = *file;
    if (column == NameColumn)
        return flatfile.displayName();
    if (column == SizeColumn) {
        // A missing file shows a blank, so that it can be told from an existing file for which no
        // attributes are found, which counts as 0 bytes.
        if (!flatfile.exists())
            return QStringLiteral("");
        const auto attributes = flatfile.currentAttributes();
        return QMStringAdditions::stringDescriptionOfByteSize(
            attributes ? attributes->value(NSFileSize).toULongLong() : 0);
    }
    if (column == StatusColumn) {
        // The value is an image name. Gray is pending; green needs a successful index and a file
        // that exists, is readable and is unmodified; orange means indexed, but one of these
        // fails; the remaining statuses are red.
        const QString status = flatfile.indexStatus();
        if (status == QMFlatfileStatusPending)
            return QStringLiteral("Gem_Gray");
        if (status == QMFlatfileStatusSuccess)
            return flatfile.exists() && flatfile.readable() && !flatfile.modified()
                       ? QStringLiteral("Gem_Green")
                       : QStringLiteral("Gem_Orange");
        return QStringLiteral("Gem_Red");
    }
    return {};
}

QString QMDatabaseWindowController::tableViewToolTip(const QString &column, int row) const
{
    const auto file = flatfileAt(row);
    if (!file)
        return {};
    QMNativeDatabaseFlatfile &flatfile = *file;
    if (column == NameColumn)
        return flatfile.path();
    if (column != StatusColumn)
        return {};
    // Explains the gem of tableViewObjectValue, so the two must follow the same cases. Pending is
    // tested first, then a missing file, so that a file that is gone is not reported as unreadable
    // or as an indexing error. A green gem has no tool tip.
    const QString status = flatfile.indexStatus();
    if (status == QMFlatfileStatusPending)
        return QStringLiteral("File not yet saved in database.");
    if (!flatfile.exists())
        return QStringLiteral("File not found.");
    if (status == QMFlatfileStatusSuccess) {
        if (!flatfile.readable())
            return QStringLiteral("File not readable.");
        return flatfile.modified() ? QStringLiteral("File modified since database creation.")
                                   : QString();
    }
    return flatfile.readable() ? QStringLiteral("File indexing error.")
                               : QStringLiteral("File not readable.");
}

// Tries three formats in turn and goes on to the next only when the one before gave no usable
// file. Folders, missing files and remote addresses are left out in each.
QList<QUrl> QMDatabaseWindowController::droppedFileURLs(const QMimeData *data) const
{
    QList<QUrl> files;
    if (data->hasFormat(QMWebURLsWithTitlesPboardType)) {
        const std::optional<QVariant> plist =
            platform::PropertyList::fromData(data->data(QMWebURLsWithTitlesPboardType));
        const QVariantList lists = plist ? plist->toList() : QVariantList();
        // Only the first inner list is read as URLs. Data that cannot be parsed gives an empty
        // list here, and the next format gets its turn.
        for (const QVariant &text : lists.value(0).toList())
            if (const QUrl url(text.toString()); isPlainFile(url))
                files.append(url);
    }
    if (files.isEmpty())
        for (const QUrl &url : data->urls())
            if (isPlainFile(url))
                files.append(url);
    if (files.isEmpty() && data->hasText())
        if (const QUrl url(data->text().trimmed()); isPlainFile(url))
            files.append(url);
    return files;
}

bool QMDatabaseWindowController::tableViewAcceptDrop(const QMimeData *data)
{
    const QList<QUrl> files = data ? droppedFileURLs(data) : QList<QUrl>();
    if (files.isEmpty())
        return false;
    // The drop counts as accepted even when the files are all in the database already and nothing
    // is added.
    addFilesAtURLs(files);
    return true;
}
