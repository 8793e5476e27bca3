/*
 * Runs one shared find-and-replace panel against the find client that holds the focus in the main
 * window. A menu item, a panel button or Return in the find field starts an action that first
 * settles the find string, then checks the client and hands it the search or replacement; the
 * outcome goes to the status line. The find string lives in the field, in m_findString and in
 * m_pasteboard, and two flags tell which copy is ahead. The panel is loaded on first need, so most
 * helpers also cope without it.
 */
#include "editors/QMTextFinder.h"

#include "app/QMAppController.h"
#include "editors/QMTextFinderClient.h"
#include "platform/ActionDispatcher.h"
#include "platform/WindowTracker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString FindPanelNibName = QStringLiteral("FindPanel");
const QString NotFound = QStringLiteral("Not found");
const QString NotReplaced = QStringLiteral("Not replaced");

// The scope pop-up's item tags: 1 is the whole text, any other the selection.
constexpr int WholeScopeTag = 1;
constexpr int SelectionScopeTag = 2;

} // namespace

QMTextFinder &QMTextFinder::sharedTextFinder()
{
    // The static is a pointer, so no destructor runs at program exit, when the application object
    // may already be gone. The first call needs an existing application object, because the
    // constructor connects to qApp.
    static QMTextFinder *finder = new QMTextFinder;
    return *finder;
}

QMTextFinder::QMTextFinder() : m_beep([] { QApplication::beep(); })
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    appDidActivate();
            });
    addAction(QStringLiteral("performFindPanelAction:"),
              [this](QObject *sender) { performFindPanelAction(sender); });
    addAction(QStringLiteral("findNextAndOrderFindPanelOut:"),
              [this](QObject *sender) { findNextAndOrderFindPanelOut(sender); });
}

QMTextFinder::~QMTextFinder()
{
    delete m_findPanel;
}

QMTextFinderClient *QMTextFinder::objectToSearchIn() const
{
    QWidget *window = platform::WindowTracker::shared().mainWindow();
    QWidget *firstResponder = window ? window->focusWidget() : nullptr;
    // QWidget does not derive from the client interface, so this is a cross cast; a null widget,
    // or one that is no client, gives null.
    return dynamic_cast<QMTextFinderClient *>(firstResponder);
}

void QMTextFinder::appDidActivate()
{
    // With the panel hidden or not loaded, setting the flag is enough and the next
    // updateFindString() does the reading. A visible panel would go on showing the old string
    // until then.
    m_findStringNeedsToBeRefreshedFromPB = true;
    if (isPanelVisible())
        loadFindStringFromPasteboard();
}

bool QMTextFinder::loadUI()
{
    if (m_findPanel)
        return true;
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(FindPanelNibName, this, &objects))
        return false;
    // The interface must yield exactly one top-level object, the panel that connectOutlets()
    // stored. Otherwise everything loaded is deleted; the QPointer members of deleted widgets turn
    // null, so a later call tries the load again.
    if (objects != QList<QObject *>{m_findPanel.data()}) {
        qDeleteAll(objects);
        return false;
    }
    awakeFromNib();
    return true;
}

void QMTextFinder::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    QLineEdit *findField = nullptr;
    QLineEdit *replaceField = nullptr;
    QLabel *statusField = nullptr;
    // The index ties each name bound below to its member further down, so both blocks must keep
    // the same order.
    QAbstractButton *buttons[6] = {};
    QComboBox *scope = nullptr;
    outlets.bind(panel, QStringLiteral("findPanel"));
    outlets.bind(findField, QStringLiteral("findTextField"));
    outlets.bind(replaceField, QStringLiteral("replaceTextField"));
    outlets.bind(statusField, QStringLiteral("statusField"));
    outlets.bind(buttons[0], QStringLiteral("replaceAllButton"));
    outlets.bind(buttons[1], QStringLiteral("replaceButon"));
    outlets.bind(buttons[2], QStringLiteral("findNextButton"));
    outlets.bind(buttons[3], QStringLiteral("findPreviousButton"));
    outlets.bind(buttons[4], QStringLiteral("replaceAndFindButton"));
    outlets.bind(buttons[5], QStringLiteral("wrapAroundButton"));
    outlets.bind(scope, QStringLiteral("scopePopUp"));
    m_findPanel = panel;
    m_findTextField = findField;
    m_replaceTextField = replaceField;
    m_statusField = statusField;
    m_replaceAllButton = buttons[0];
    m_replaceButon = buttons[1];
    m_findNextButton = buttons[2];
    m_findPreviousButton = buttons[3];
    m_replaceAndFindButton = buttons[4];
    m_wrapAroundButton = buttons[5];
    m_scopePopUp = scope;
}

void QMTextFinder::awakeFromNib()
{
    // The pop-up's items are, in order, the whole text and the selection.
    const int tags[] = {WholeScopeTag, SelectionScopeTag};
    for (int item = 0; item < m_scopePopUp->count() && item < 2; ++item)
        m_scopePopUp->setItemData(item, tags[item]);
    // The panel is no main window: the views it searches stay the first responders there.
    m_findPanel->setWindowFlag(Qt::Tool);
    // textEdited fires for the user's typing but not for setText(), so strings the finder puts
    // into the field are not taken for edits.
    connect(m_findTextField, &QLineEdit::textEdited, this,
            [this] { m_findStringChangedInUI = true; });
    connect(m_findTextField, &QLineEdit::returnPressed, this,
            [this] { findNextAndOrderFindPanelOut(m_findTextField); });
}

QDialog *QMTextFinder::findPanel(bool load)
{
    if (load && !m_findPanel)
        loadUI();
    return m_findPanel;
}

bool QMTextFinder::isPanelVisible() const
{
    return m_findPanel && m_findPanel->isVisible();
}

void QMTextFinder::orderFrontFindPanel(QObject *)
{
    if (!loadUI())
        return;
    // Must come before setText(), which would otherwise overwrite typed text that has not been
    // taken over yet.
    updateFindString();
    m_findTextField->setText(m_findString);
    m_findTextField->selectAll();
    m_statusField->clear();
    m_findPanel->show();
    m_findPanel->raise();
    m_findPanel->activateWindow();
    m_findTextField->setFocus();
}

int QMTextFinder::optionsFromPanel() const
{
    if (!m_findPanel)
        return QMFindPanelOptionSelectionScope;
    // Exactly one scope bit is set. Wrap-around checked with the whole text chosen gives 1 | 4 =
    // 5; unchecked with the selection it gives 2, the same as without a panel.
    int options = m_wrapAroundButton->isChecked() ? QMFindPanelOptionWrapAround : 0;
    const bool whole = m_scopePopUp->currentData().toInt() == WholeScopeTag;
    return options | (whole ? QMFindPanelOptionWholeScope : QMFindPanelOptionSelectionScope);
}

// Find string

void QMTextFinder::updateFindString()
{
    // Typed text takes precedence over a pending pasteboard read and also cancels it, because
    // setFindString() clears both flags. With neither flag set, m_findString is current and stays.
    if (m_findStringChangedInUI)
        getFindStringFromUI();
    else if (m_findStringNeedsToBeRefreshedFromPB)
        loadFindStringFromPasteboard();
}

void QMTextFinder::setFindString(const QString &string, bool writeToPasteboard, bool updateUI)
{
    m_findString = string;
    m_findStringChangedInUI = false;
    m_findStringNeedsToBeRefreshedFromPB = false;
    if (updateUI && isPanelVisible())
        m_findTextField->setText(string);
    if (writeToPasteboard)
        loadFindStringToPasteboard();
}

void QMTextFinder::getFindStringFromUI()
{
    // The text goes to the pasteboard but not back into the field, where setText() would move the
    // user's cursor to the end.
    setFindString(m_findTextField ? m_findTextField->text() : QString(), true, false);
}

bool QMTextFinder::loadFindStringFromPasteboard()
{
    // Until a string has been written there is nothing to read: m_findString keeps its value and
    // the refresh flag stays as it was.
    if (!m_pasteboard)
        return false;
    setFindString(*m_pasteboard, false, true);
    return true;
}

void QMTextFinder::loadFindStringToPasteboard()
{
    m_findStringNeedsToBeRefreshedFromPB = false;
    m_pasteboard = m_findString;
    // Other programs can take the find string from the X selection, the nearest thing.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsSelection())
        clipboard->setText(m_findString, QClipboard::Selection);
}

void QMTextFinder::takeFindStringFrom(QMTextFinderClient *client)
{
    if (!client)
        return;
    const QString selected = client->selectedString();
    // Null means no selection and leaves the find string alone; an empty string that is not null
    // would be taken over.
    if (!selected.isNull())
        setFindString(selected, true, true);
}

QString QMTextFinder::replaceString() const
{
    return m_replaceTextField ? m_replaceTextField->text() : QString();
}

QString QMTextFinder::statusText() const
{
    return m_statusField ? m_statusField->text() : QString();
}

void QMTextFinder::setStatus(const QString &status)
{
    if (m_statusField)
        m_statusField->setText(status);
}

void QMTextFinder::fail(const QString &status)
{
    m_beep();
    setStatus(status);
}

// Actions

void QMTextFinder::performFindPanelAction(QObject *sender)
{
    performFindPanelActionForClient(platform::ActionDispatcher::tag(sender), objectToSearchIn());
}

void QMTextFinder::findNextAndOrderFindPanelOut(QObject *)
{
    updateFindString();
    QMTextFinderClient *client = objectToSearchIn();
    if (!client) {
        m_beep();
        return;
    }
    // After a failed search the panel stays open, so the user can read the status and change the
    // string.
    if (findInClient(client, true) && m_findPanel)
        m_findPanel->hide();
}

void QMTextFinder::performFindPanelActionForClient(int code, QMTextFinderClient *client)
{
    updateFindString();
    // Validation refuses a null client and unknown codes, so the switch needs no default and the
    // helpers can use the client without checking it.
    if (!validateFindPanelActionForClient(code, client)) {
        m_beep();
        return;
    }
    switch (code) {
    case QMFindPanelActionShowFindPanel:
        orderFrontFindPanel(nullptr);
        break;
    case QMFindPanelActionNext:
    case QMFindPanelActionPrevious:
        findInClient(client, code == QMFindPanelActionNext);
        break;
    case QMFindPanelActionReplaceAll:
    case QMFindPanelActionReplaceAllInSelection:
        replaceAllInClient(client, code == QMFindPanelActionReplaceAllInSelection);
        break;
    case QMFindPanelActionReplace:
        replaceInClient(client);
        break;
    case QMFindPanelActionReplaceAndFind:
        replaceAndFindInClient(client);
        break;
    case QMFindPanelActionSetFindString:
        takeFindStringFrom(client);
        break;
    }
}

bool QMTextFinder::validateFindPanelActionForClient(int code,
                                                    const QMTextFinderClient *client) const
{
    if (!client)
        return false;
    switch (code) {
    case QMFindPanelActionShowFindPanel:
    case QMFindPanelActionNext:
    case QMFindPanelActionPrevious:
        return true;
    case QMFindPanelActionReplaceAll:
    case QMFindPanelActionReplace:
    case QMFindPanelActionReplaceAndFind:
    case QMFindPanelActionReplaceAllInSelection:
        return client->implementsReplacing();
    case QMFindPanelActionSetFindString:
        return !client->selectedString().isEmpty();
    default:
        return false;
    }
}

bool QMTextFinder::findInClient(QMTextFinderClient *client, bool forward)
{
    const bool wrap = optionsFromPanel() & QMFindPanelOptionWrapAround;
    if (client->selectNextOccurrenceOfString(m_findString, forward, wrap)) {
        setStatus(QString());
        return true;
    }
    fail(NotFound);
    return false;
}

bool QMTextFinder::replaceInClient(QMTextFinderClient *client)
{
    if (client->replaceSelectionWithString(replaceString())) {
        setStatus(QString());
        return true;
    }
    fail(NotReplaced);
    return false;
}

bool QMTextFinder::replaceAndFindInClient(QMTextFinderClient *client)
{
    // A refused replacement stops here: the search does not run, the selection is not moved on,
    // and "Not replaced" stays in the status line.
    return replaceInClient(client) && findInClient(client, true);
}

qint64 QMTextFinder::replaceAllInClient(QMTextFinderClient *client, bool selectionOnly)
{
    // The panel's scope decides how far the replacement reaches: bit 4 is the whole text, bit 2
    // the selection. Without a panel the options are 2, so it stays within the selection.
    const int options = optionsFromPanel();
    if (options & QMFindPanelOptionWholeScope)
        selectionOnly = false;
    else if (options & QMFindPanelOptionSelectionScope)
        selectionOnly = true;
    const qint64 count =
        client->replaceAllOccurrencesOfString(m_findString, replaceString(), selectionOnly);
    // A count of 3 shows "3 replaced"; 0 beeps with "Not found", and a refusal, -1, beeps with
    // "Not replaced".
    if (count > 0)
        setStatus(QStringLiteral("%1 replaced").arg(count));
    else
        fail(count == 0 ? NotFound : NotReplaced);
    return count;
}
