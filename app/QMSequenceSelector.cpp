/*
 * Lets the user pick sequences either from files or from the documents already open, in a panel
 * run as an application-modal dialog or as a sheet on a window. The mode decides which source
 * fills the outline; each sequence row is entered in m_rowSequences, which the selection, the
 * confirm button and the result are all read from. Buttons end a run through endWithCode(), the
 * dialog's finished signal brings it to panelFinished(), and a sheet then reports through its
 * callback. While a sheet is up the selector holds a reference to itself, so sheets need an object
 * owned by a shared pointer, as sequenceSelector() makes it.
 */
#include "app/QMSequenceSelector.h"

#include "app/QMAppController.h"
#include "app/QMFileField.h"
#include "app/QMInterfaceClasses.h"
#include "model/QMFileFormat.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"
#include "platform/DocumentController.h"
#include "platform/UserDefaults.h"
#include "platform/WindowController.h"
#include "platform/WindowTracker.h"
#include "tools/QMSequenceFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

const QString SelectorNibName = QStringLiteral("SequenceSelector");
// The tag given to the confirm button, and therefore the return code of a confirmed run; a panel
// that is dismissed gives QDialog's 0.
constexpr int ConfirmCode = 1;
constexpr int NameColumn = 0;
constexpr int LengthColumn = 1;

QString nameOrPlaceholder(const QString &name, const QString &placeholder)
{
    return name.isEmpty() ? placeholder : name;
}

// The sequences a document offers: all members of an array, or its one sequence.
QList<QMSequencePtr> sequencesOfDocument(const QMDocument &document)
{
    if (const QMSequenceArrayPtr members = document.editedObject().as<QMSequenceArray>())
        return members->sequences();
    if (const QMSequencePtr sequence = document.editedObject().as<QMSequence>())
        return {sequence};
    return {};
}

// Decides whether a document is worth listing: an array must not be empty, a single sequence needs
// a length above zero, and a document of another kind is left out.
bool hasContent(const QMDocument &document)
{
    if (const QMSequenceArrayPtr members = document.editedObject().as<QMSequenceArray>())
        return !members->isEmpty();
    if (const QMSequencePtr sequence = document.editedObject().as<QMSequence>())
        return sequence->length() > 0;
    return false;
}

// The document of the main window, if any: it leads the list of open documents.
const platform::Document *frontDocument()
{
    QWidget *window = platform::WindowTracker::shared().mainWindow();
    const platform::WindowController *controller =
        window ? platform::WindowController::forWindow(window) : nullptr;
    return controller ? controller->document() : nullptr;
}

} // namespace

std::shared_ptr<QMSequenceSelector> QMSequenceSelector::sequenceSelector()
{
    auto selector = std::make_shared<QMSequenceSelector>();
    if (!selector->load())
        return nullptr;
    return selector;
}

QMSequenceSelector::QMSequenceSelector()
{
    // The four actions share one signature, so a table of member pointers registers them with one
    // lambda. A new action needs only a line here.
    const std::pair<const char *, void (QMSequenceSelector::*)(QObject *)> actions[] = {
        {"endSequenceSelection:", &QMSequenceSelector::endSequenceSelection},
        {"changeMode:", &QMSequenceSelector::changeMode},
        {"changeFiles:", &QMSequenceSelector::changeFiles},
        {"browseForFiles:", &QMSequenceSelector::browseForFiles},
    };
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
}

QMSequenceSelector::~QMSequenceSelector()
{
    delete m_panel;
}

bool QMSequenceSelector::load()
{
    QMInterfaceClasses::registerInterfaceClasses();
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(SelectorNibName, this, &objects))
        return false;
    // Exactly one top-level object, the bound panel, is accepted. Anything else is deleted at once
    // so that a failed load leaves no stray widgets behind.
    if (objects != QList<QObject *>{m_panel.data()}) {
        qDeleteAll(objects);
        return false;
    }
    // This has to come before setMode(), which finds the pop-up's item by the mode number that
    // awakeFromNib() attaches to it.
    awakeFromNib();
    setMode(int(
        platform::UserDefaults::standardUserDefaults().integerForKey(QMSequenceSelectorModeKey)));
    return true;
}

void QMSequenceSelector::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    QLabel *titleField = nullptr;
    QLabel *errorField = nullptr;
    QProgressBar *progress = nullptr;
    QComboBox *modePopUp = nullptr;
    QStackedWidget *box = nullptr;
    QTreeWidget *outline = nullptr;
    QPushButton *confirm = nullptr;
    QWidget *fileView = nullptr;
    QMFileField *fileField = nullptr;
    QWidget *documentsView = nullptr;
    QWidget *emptyView = nullptr;
    outlets.bind(panel, QStringLiteral("panel"));
    outlets.bind(titleField, QStringLiteral("titleField"));
    outlets.bind(errorField, QStringLiteral("errorField"));
    outlets.bind(progress, QStringLiteral("progressIndicator"));
    outlets.bind(modePopUp, QStringLiteral("modePopUp"));
    outlets.bind(box, QStringLiteral("auxViewBox"));
    outlets.bind(outline, QStringLiteral("outlineView"));
    outlets.bind(confirm, QStringLiteral("confirmButton"));
    outlets.bind(fileView, QStringLiteral("fileView"));
    outlets.bind(fileField, QStringLiteral("fileField"));
    outlets.bind(documentsView, QStringLiteral("openDocumentsView"));
    outlets.bind(emptyView, QStringLiteral("emptyView"));
    m_panel = panel;
    m_titleField = titleField;
    m_errorField = errorField;
    m_progressIndicator = progress;
    m_modePopUp = modePopUp;
    m_auxViewBox = box;
    m_outlineView = outline;
    m_confirmButton = confirm;
    m_fileView = fileView;
    m_fileField = fileField;
    m_openDocumentsView = documentsView;
    m_emptyView = emptyView;
}

void QMSequenceSelector::awakeFromNib()
{
    // endSequenceSelection() reads this tag back from the sender and uses it as the return code.
    m_confirmButton->setProperty(platform::ActionDispatcher::TagProperty, ConfirmCode);
    m_fileField->setAllowMulti(true);
    m_fileField->setAllowDirectory(false);
    // The pop-up's items carry the mode numbers in their order.
    for (int item = 0; item < m_modePopUp->count(); ++item)
        m_modePopUp->setItemData(item, item + 1);
    m_auxViewBox->setCurrentWidget(m_fileView);
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_outlineView, &QTreeWidget::itemSelectionChanged, this,
            &QMSequenceSelector::outlineSelectionDidChange);
    connect(m_panel, &QDialog::finished, this, &QMSequenceSelector::panelFinished);
    // The filter sits on both the panel and the file field, because eventFilter() recognises one
    // Return key press as it passes from the field to the panel.
    m_panel->installEventFilter(this);
    // A window that goes takes its sheet along, unanswered: the run is over then.
    connect(m_panel, &QObject::destroyed, this, [this] {
        // The callback is dropped without being called. The self-reference may be the last one, so
        // its release is queued: freeing it here could destroy the selector while the panel's
        // destroyed signal is still being delivered.
        m_isActive = false;
        m_didEnd = nullptr;
        if (std::shared_ptr<QMSequenceSelector> hold = std::move(m_selfHold))
            QMetaObject::invokeMethod(
                qApp, [hold] {}, Qt::QueuedConnection);
    });
    m_fileField->installEventFilter(this);
    m_progressIndicator->hide();
    outlineSelectionDidChange();
}

QString QMSequenceSelector::title() const
{
    return m_titleField->text();
}

void QMSequenceSelector::setTitle(const QString &title)
{
    m_titleField->setText(title);
    m_panel->setWindowTitle(title);
}

QString QMSequenceSelector::prompt() const
{
    return m_confirmButton->text();
}

void QMSequenceSelector::setPrompt(const QString &prompt)
{
    m_confirmButton->setText(prompt);
}

// The outline's selection mode is itself the stored setting, so there is no separate flag to keep
// in step.
bool QMSequenceSelector::allowsMultipleSelection() const
{
    return m_outlineView->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void QMSequenceSelector::setAllowsMultipleSelection(bool allows)
{
    m_outlineView->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
}

// Running

int QMSequenceSelector::runModal()
{
    // A nested call returns 0, the same as a dismissed panel, and leaves the current run
    // untouched.
    if (m_isActive)
        return 0;
    m_isActive = true;
    m_isSheet = false;
    m_didEnd = nullptr;
    m_panel->setWindowModality(Qt::ApplicationModal);
    focusSource();
    // exec() returns only after the finished signal has reached panelFinished(), so m_returnCode
    // is already set for this run; its own result is not needed.
    m_panel->exec();
    m_isActive = false;
    return m_returnCode;
}

void QMSequenceSelector::beginSheetModalForWindow(QWidget *window, DidEnd didEnd)
{
    if (m_isActive)
        return;
    m_didEnd = std::move(didEnd);
    m_isActive = true;
    m_isSheet = true;
    // Keeps the selector alive while the sheet is up even if the caller lets its pointer go.
    // sheetDidEnd() or the panel's destruction gives this reference back.
    m_selfHold = shared_from_this();
    // The flags are passed along because setParent() with a parent alone would clear the window
    // flags and turn the panel into an ordinary child widget. From here on the window owns the
    // panel and deletes it with itself.
    m_panel->setParent(window, m_panel->windowFlags() | Qt::Sheet);
    m_panel->setWindowModality(Qt::WindowModal);
    focusSource();
    m_panel->open();
}

// Typing goes to the file field first, so that a path can be typed or pasted at once.
void QMSequenceSelector::focusSource()
{
    // Once files have been read the list is the more useful place, so focus goes there even in
    // files mode.
    if (m_mode == QMSequenceSelectorModeFiles && m_sequencesFromFiles.isEmpty())
        m_fileField->setFocus();
    else
        m_outlineView->setFocus();
}

void QMSequenceSelector::endSequenceSelection(QObject *sender)
{
    endWithCode(platform::ActionDispatcher::tag(sender));
}

void QMSequenceSelector::endWithCode(int code)
{
    // An action can arrive when no run is active or after the window has taken the panel with it;
    // both cases are ignored.
    if (!m_isActive || !m_panel)
        return;
    m_progressIndicator->hide();
    m_returnCode = code;
    // done() emits finished synchronously, so for a sheet the callback has already run by the time
    // this returns.
    m_panel->done(code);
}

// Every end of a run passes through here, whether it came from done() in endWithCode() or from the
// dialog itself. A modal run only needs the code recorded, since runModal() continues after
// exec(); a sheet has to be wound up here.
void QMSequenceSelector::panelFinished(int result)
{
    // Closing the panel by its window button or Escape ends it like Cancel.
    if (!m_isActive)
        return;
    m_returnCode = result;
    if (m_isSheet)
        sheetDidEnd();
}

void QMSequenceSelector::sheetDidEnd()
{
    m_panel->hide();
    // The run is marked as over and the callback moved out of the member before it is called, so
    // the callback meets a selector that is no longer active. The outline is left as it was, which
    // lets the callback ask for selectedSequences().
    m_isActive = false;
    DidEnd didEnd = std::move(m_didEnd);
    m_didEnd = nullptr;
    if (didEnd)
        didEnd(*this);
    // Let go after the current event: the caller may still be reading the result.
    if (std::shared_ptr<QMSequenceSelector> hold = std::move(m_selfHold))
        QMetaObject::invokeMethod(
            qApp, [hold] {}, Qt::QueuedConnection);
}

bool QMSequenceSelector::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the file field reads the files (its own action); it does not also end the
    // panel with the default button, which the user presses once the list shows. The key
    // reaches the panel after the field has moved the focus to the list.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<const QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    if (watched == m_fileField) {
        // Marks a Return that starts in the field. If the same key then reaches the panel, it is
        // swallowed once and the mark is cleared; a later Return pressed in the list finds no mark
        // and works the default button.
        m_returnFromFileField = true;
    } else if (watched == m_panel && m_returnFromFileField) {
        m_returnFromFileField = false;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The result

QList<QTreeWidgetItem *> QMSequenceSelector::selectedRows() const
{
    QList<QTreeWidgetItem *> rows;
    for (QTreeWidgetItemIterator it(m_outlineView); *it; ++it)
        if ((*it)->isSelected() && m_rowSequences.contains(*it))
            rows.append(*it);
    return rows;
}

QList<QMSequencePtr> QMSequenceSelector::selectedSequences() const
{
    QList<QMSequencePtr> sequences;
    for (const QTreeWidgetItem *row : selectedRows()) {
        const QMSequencePtr &sequence = m_rowSequences.value(row);
        // Sequences read from files belong to no open document and are handed out as they are.
        // Those of open documents are copied, so that changes to the result do not reach the
        // document.
        if (m_mode == QMSequenceSelectorModeFiles)
            sequences.append(sequence);
        else if (m_mode == QMSequenceSelectorModeOpenDocuments)
            sequences.append(sequence->copy());
    }
    return sequences;
}

QMSequencePtr QMSequenceSelector::selectedSequence() const
{
    const QList<QMSequencePtr> sequences = selectedSequences();
    return sequences.isEmpty() ? nullptr : sequences.first();
}

// Sources

void QMSequenceSelector::setMode(int mode)
{
    // Choosing the current mode again neither rebuilds the outline nor writes the default.
    if (mode == m_mode)
        return;
    m_errorField->clear();
    // Set before the pop-up and the sources are touched: setDocuments() rebuilds the outline only
    // if the new mode is already in place, and a changeMode() set off by the pop-up would stop at
    // the comparison above.
    m_mode = mode;
    // A mode no item carries gives -1, which leaves the pop-up without a current item; the last
    // branch below then shows the empty view and an empty outline.
    const int item = m_modePopUp->findData(mode);
    m_modePopUp->setCurrentIndex(item);
    if (mode == QMSequenceSelectorModeFiles) {
        m_auxViewBox->setCurrentWidget(m_fileView);
        reloadOutline();
    } else if (mode == QMSequenceSelectorModeOpenDocuments) {
        m_auxViewBox->setCurrentWidget(m_openDocumentsView);
        // Reloads the outline with every document expanded.
        updateDocuments();
    } else {
        m_auxViewBox->setCurrentWidget(m_emptyView);
        reloadOutline();
    }
    // Stored at each change, so the next selector's load() starts in the mode used last.
    platform::UserDefaults::standardUserDefaults().setInteger(mode, QMSequenceSelectorModeKey);
}

void QMSequenceSelector::changeMode(QObject *)
{
    setMode(m_modePopUp->currentData().toInt());
}

void QMSequenceSelector::changeFiles(QObject *)
{
    readSequencesFromURLs(m_fileField->urls());
}

void QMSequenceSelector::browseForFiles(QObject *)
{
    // The dialog is opened without waiting and deletes itself on closing. Cancelling emits no
    // urlsSelected, so the field and the list stay as they were.
    auto *dialog = new QFileDialog(m_panel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::urlsSelected, this, [this](const QList<QUrl> &urls) {
        m_fileField->setURLs(urls);
        readSequencesFromURLs(urls);
    });
    dialog->open();
}

// Reads all the files and replaces the earlier list with what they yield. A file that fails does
// not stop the others: its message is shown beside the sequences that could be read. If nothing
// could be read the list becomes empty, whereas an empty URL list clears only the message.
void QMSequenceSelector::readSequencesFromURLs(const QList<QUrl> &urls)
{
    m_errorField->clear();
    if (urls.isEmpty())
        return;
    const platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    QString error;
    QList<QMSequencePtr> read;
    for (const QUrl &url : urls) {
        const QFileInfo file(url.toLocalFile());
        const QString type = controller.typeForFileExtension(file.suffix());
        const QMFileFormat *format = QMFileFormat::formatForDocumentType(type);
        std::optional<platform::Error> failure;
        const QMSequenceArrayPtr sequences =
            QMSequenceFile(url, format).readSequencesWithErrorIn(&failure);
        // One message is kept for all files. A described failure replaces any earlier message,
        // while the general one is used only if there is none yet. If a.seq gives no description,
        // b.seq does, and c.seq does not, the text shown is that of b.seq.
        if (sequences && !sequences->isEmpty())
            read.append(sequences->sequences());
        else if (failure)
            error = QStringLiteral("Error: %1.").arg(failure->description);
        else if (error.isEmpty())
            error = QStringLiteral("Error: failed to read '%1'.").arg(file.fileName());
    }
    if (read.isEmpty()) {
        QApplication::beep();
        if (error.isEmpty())
            error = QStringLiteral("The %1 contained no sequences.")
                        .arg(urls.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    }
    m_errorField->setText(error);
    setSequencesFromFiles(read);
}

QString QMSequenceSelector::errorText() const
{
    return m_errorField->text();
}

void QMSequenceSelector::setSequencesFromFiles(const QList<QMSequencePtr> &sequences)
{
    m_sequencesFromFiles = sequences;
    // In another mode the list is only stored; setMode() shows it when the files mode is chosen.
    if (m_mode != QMSequenceSelectorModeFiles)
        return;
    reloadOutline();
    // Selecting after reloadOutline() has returned matters, because its signal blocker is gone by
    // then and the confirm button follows the new selection.
    m_outlineView->selectAll();
    m_outlineView->setFocus();
}

// Takes a fresh snapshot of the open documents that have content. With A, B and C open and C in
// front, the order becomes C, A, B.
void QMSequenceSelector::updateDocuments()
{
    const platform::Document *front = frontDocument();
    QList<std::shared_ptr<QMDocument>> offered;
    for (const std::shared_ptr<platform::Document> &document :
         platform::DocumentController::sharedDocumentController().documents()) {
        auto held = std::dynamic_pointer_cast<QMDocument>(document);
        if (!held || !hasContent(*held))
            continue;
        if (held.get() == front)
            offered.prepend(held);
        else
            offered.append(held);
    }
    setDocuments(offered);
}

void QMSequenceSelector::setDocuments(const QList<std::shared_ptr<QMDocument>> &documents)
{
    // Holding shared pointers keeps the listed documents alive until the next list replaces this
    // one.
    m_documents = documents;
    if (m_mode != QMSequenceSelectorModeOpenDocuments)
        return;
    reloadOutline();
    m_outlineView->clearSelection();
    // Document rows start out collapsed, so they are expanded to show their sequences at once.
    m_outlineView->expandAll();
    m_outlineView->setFocus();
}

// The outline

void QMSequenceSelector::reloadOutline()
{
    // Silences itemSelectionChanged during the rebuild, when rows and m_rowSequences do not match.
    // The button is therefore brought up to date by the direct call at the end.
    const QSignalBlocker quiet(m_outlineView);
    m_outlineView->clear();
    // The keys are pointers to the rows that clear() has just deleted, so they must go as well; a
    // new row could otherwise reuse an old address.
    m_rowSequences.clear();
    m_outlineView->setRootIsDecorated(m_mode == QMSequenceSelectorModeOpenDocuments);
    if (m_mode == QMSequenceSelectorModeFiles) {
        for (const QMSequencePtr &sequence : std::as_const(m_sequencesFromFiles))
            addSequenceRow(nullptr, sequence);
    } else if (m_mode == QMSequenceSelectorModeOpenDocuments) {
        for (const std::shared_ptr<QMDocument> &document : std::as_const(m_documents)) {
            auto *row = new QTreeWidgetItem(m_outlineView);
            row->setText(NameColumn,
                         nameOrPlaceholder(document->displayName(), QStringLiteral("Untitled")));
            // Enabled but not selectable: a document row serves only as a heading for its
            // sequences.
            row->setFlags(Qt::ItemIsEnabled);
            for (const QMSequencePtr &sequence : sequencesOfDocument(*document))
                addSequenceRow(row, sequence);
        }
    }
    outlineSelectionDidChange();
}

// Without a parent the row goes to the top level, as for files; otherwise it goes under its
// document. The entry in m_rowSequences is what makes the row count as a choice.
void QMSequenceSelector::addSequenceRow(QTreeWidgetItem *parent, const QMSequencePtr &sequence)
{
    auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outlineView);
    row->setText(NameColumn, nameOrPlaceholder(sequence->name(), QStringLiteral("(no name)")));
    row->setText(LengthColumn, QString::number(sequence->length()));
    row->setTextAlignment(LengthColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_rowSequences.insert(row, sequence);
}

// Confirming needs at least one selected sequence row, so the button stays disabled for an empty
// outline.
void QMSequenceSelector::outlineSelectionDidChange()
{
    m_confirmButton->setEnabled(!selectedRows().isEmpty());
}
