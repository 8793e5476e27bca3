/*
 * Runs the preferences window, whose widgets name the default or tools folder they edit in dynamic
 * properties. windowDidLoad() places the window and then binds the controls both ways: a user's
 * change goes to the store, and the store's change signal refreshes the controls. Fonts take the
 * same route, as changeFont() just writes a name and a size and the labels follow from the signal.
 * Folder edits pass through a table of QMQuarrowController member functions, and that controller's
 * propertyChanged signal brings the fields and marks up to date.
 */
#include "app/QMPreferencesWindowController.h"

#include "app/QMFontPanel.h"

#include "platform/DefaultsController.h"
#include "platform/UserDefaults.h"
#include "tools/QMQuarrowController.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>

namespace {

const QString PreferencesNibName = QStringLiteral("Preferences");
// These property names must match the ones set on the widgets. A widget without the property reads
// as an empty string, which the binding code takes as a sign to leave it alone.
const char *const DefaultsKeyProperty = "defaultsKey";
const char *const PathKeyProperty = "pathKey";
const char *const ValidityKeyProperty = "validityKey";
const char *const AlternateTitleProperty = "alternateTitle";

// The tools-package controller's folders by the names of its getters.
struct PathAccess
{
    // The key is compared with the text of a widget's property, so it must be spelled exactly as
    // there, including case.
    const char *key;
    QString (QMQuarrowController::*get)() const;
    void (QMQuarrowController::*set)(const QString &);
    bool (QMQuarrowController::*isValid)() const;
};

using Q = QMQuarrowController;
// A new folder needs a row here and nothing else in the lookups: binding, reading, writing,
// validity and pathKeys() all go through this table, and pathKeys() returns the keys in this
// order.
const PathAccess PathAccesses[] = {
    {"pathToQuarrow", &Q::pathToQuarrow, &Q::setPathToQuarrow, &Q::pathToQuarrowIsValid},
    {"pathToEMBOSS", &Q::pathToEMBOSS, &Q::setPathToEMBOSS, &Q::pathToEMBOSSIsValid},
    {"pathToEMBOSSCommands", &Q::pathToEMBOSSCommands, &Q::setPathToEMBOSSCommands,
     &Q::pathToEMBOSSCommandsIsValid},
    {"pathToEMBOSSACD", &Q::pathToEMBOSSACD, &Q::setPathToEMBOSSACD, &Q::pathToEMBOSSACDIsValid},
    {"pathToEMBOSSData", &Q::pathToEMBOSSData, &Q::setPathToEMBOSSData,
     &Q::pathToEMBOSSDataIsValid},
    {"pathToEMBOSSHTMLDocs", &Q::pathToEMBOSSHTMLDocs, &Q::setPathToEMBOSSHTMLDocs,
     &Q::pathToEMBOSSHTMLDocsIsValid},
    {"pathToBLAST", &Q::pathToBLAST, &Q::setPathToBLAST, &Q::pathToBLASTIsValid},
    {"pathToBLASTCommands", &Q::pathToBLASTCommands, &Q::setPathToBLASTCommands,
     &Q::pathToBLASTCommandsIsValid},
    {"pathToStaden", &Q::pathToStaden, &Q::setPathToStaden, &Q::pathToStadenIsValid},
    {"pathToStadenCommands", &Q::pathToStadenCommands, &Q::setPathToStadenCommands,
     &Q::pathToStadenCommandsIsValid},
    {"pathToMRS", &Q::pathToMRS, &Q::setPathToMRS, &Q::pathToMRSIsValid},
    {"pathToMRSCommands", &Q::pathToMRSCommands, &Q::setPathToMRSCommands,
     &Q::pathToMRSCommandsIsValid},
    {"pathToMRSData", &Q::pathToMRSData, &Q::setPathToMRSData, &Q::pathToMRSDataIsValid},
};

// Returns null for an unknown key and for the empty string of a widget without the property.
// bindPathControls() uses that null to decide which widgets to bind.
const PathAccess *pathAccessForKey(const QString &key)
{
    for (const PathAccess &access : PathAccesses) {
        if (key == QLatin1String(access.key))
            return &access;
    }
    return nullptr;
}

platform::DefaultsController &defaultsController()
{
    return platform::DefaultsController::sharedUserDefaultsController();
}

// A font of family Courier at 10.5 points gives "Courier 10.5 pt". No font means that no family
// name is stored, see fontFromDefaults().
QString fontDescription(const std::optional<QFont> &font)
{
    if (!font)
        return QStringLiteral("System font");
    return QStringLiteral("%1 %2 pt").arg(font->family()).arg(font->pointSizeF());
}

// The window's own centre is subtracted from the screen's to get the top left corner. On an
// available area of 1440 by 900 at the origin, a 400 by 300 window goes to (719 - 199, 449 - 149),
// that is (520, 300). Without a screen the window stays where it is.
void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

QMPreferencesWindowController &QMPreferencesWindowController::sharedInstance()
{
    // The static makes the lambda run once, at the first call. init() is a step of its own after
    // construction, which the constructor below does not take, so code that constructs a
    // controller directly has to see to it as well.
    static QMPreferencesWindowController *controller = [] {
        auto *made = new QMPreferencesWindowController;
        made->init();
        return made;
    }();
    return *controller;
}

QMPreferencesWindowController::QMPreferencesWindowController()
{
    const std::pair<const char *, void (QMPreferencesWindowController::*)(QObject *)> actions[] = {
        {"selectSequenceViewDefaultFont:",
         &QMPreferencesWindowController::selectSequenceViewDefaultFont},
        {"selectAlignmentViewDefaultFont:",
         &QMPreferencesWindowController::selectAlignmentViewDefaultFont},
        {"changeFont:", &QMPreferencesWindowController::changeFont},
        {"configurePaths:", &QMPreferencesWindowController::configurePaths},
        {"browseForPath:", &QMPreferencesWindowController::browseForPath},
    };
    // The handler is captured by value because the array it comes from is gone when the
    // constructor returns, while the actions live on.
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
}

QMPreferencesWindowController::~QMPreferencesWindowController() = default;

QString QMPreferencesWindowController::defaultNibName() const
{
    return PreferencesNibName;
}

void QMPreferencesWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    // The locals start as null, so an outlet that bind() leaves untouched becomes a null member.
    // The members are QPointers and also turn null when their widget is destroyed, which is why
    // later code tests them.
    QDialog *panel = nullptr;
    QLabel *sequenceFont = nullptr;
    QLabel *alignmentFont = nullptr;
    outlets.bind(panel, QStringLiteral("pathsPanel"));
    outlets.bind(sequenceFont, QStringLiteral("sequenceFontField"));
    outlets.bind(alignmentFont, QStringLiteral("alignmentFontField"));
    m_pathsPanel = panel;
    m_sequenceFontField = sequenceFont;
    m_alignmentFontField = alignmentFont;
}

void QMPreferencesWindowController::windowDidLoad()
{
    QMWindowController::windowDidLoad();
    QWidget *shown = window();
    const QByteArray frame =
        platform::UserDefaults::standardUserDefaults().dataForKey(QMPreferencesWindowFrameKey);
    // restoreGeometry() returns false for data it can't read, so a damaged frame is treated like a
    // missing one and the window is centred.
    if (frame.isEmpty() || !shown->restoreGeometry(frame))
        centreOnScreen(shown);
    // Installed after the window has been placed, so that events sent during the placing do not
    // reach saveFrame().
    shown->installEventFilter(this);
    bindDefaultsControls();
    bindPathControls();
    updateFontFields();
    // Only the end of the key is tested, so a change to either editor's font refreshes both
    // labels. The name and the size are separate keys, so after changeFont() the label may briefly
    // pair the new family with the old size.
    connect(&platform::UserDefaults::standardUserDefaults(), &platform::UserDefaults::valueChanged,
            this, [this](const QString &key) {
                if (key.endsWith(QLatin1String(".FontName")) ||
                    key.endsWith(QLatin1String(".FontSize")))
                    updateFontFields();
            });
}

bool QMPreferencesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only looks on: whatever it saves, the event goes to the base class and its answer
    // is returned.
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        saveFrame();
    return QMWindowController::eventFilter(watched, event);
}

void QMPreferencesWindowController::saveFrame()
{
    // Moves and resizes of a hidden window are ignored, so positions it takes before it is shown
    // do not replace the stored frame.
    if (window()->isVisible())
        platform::UserDefaults::standardUserDefaults().setObject(window()->saveGeometry(),
                                                                 QMPreferencesWindowFrameKey);
}

void QMPreferencesWindowController::bindDefaultsControls()
{
    const QList<QWidget *> controls = window()->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        const QString key = control->property(DefaultsKeyProperty).toString();
        if (key.isEmpty())
            continue;
        // Both lambdas copy the key, since they are called long after this turn of the loop has
        // ended.
        const auto store = [key](const QVariant &value) {
            defaultsController().setValue(value, key);
        };
        const auto show = [control, key] {
            const QVariant value = defaultsController().value(key);
            // Without the blocker, showing a value would fire the control's change signal and
            // write the value back. That matters because a spin box clamps what it is given: with
            // a maximum of 100, a stored 250 is shown as 100, and the 250 must stay in the
            // defaults.
            const QSignalBlocker quiet(control);
            if (auto *box = qobject_cast<QCheckBox *>(control))
                box->setChecked(value.toBool());
            else if (auto *spin = qobject_cast<QSpinBox *>(control))
                spin->setValue(value.toInt());
            else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(control))
                doubleSpin->setValue(value.toDouble());
        };
        // The stored value is shown before the control's change signal is connected, so opening
        // the window writes nothing.
        show();
        // The control is the context of this connection, so the connection ends with the control
        // and show() is not called on a deleted widget.
        connect(&platform::UserDefaults::standardUserDefaults(),
                &platform::UserDefaults::valueChanged, control,
                [key, show](const QString &changed) {
                    if (changed == key)
                        show();
                });
        // The kinds handled here must match those in show(). A widget of another kind may carry a
        // key, but it is neither filled nor stored.
        if (auto *box = qobject_cast<QCheckBox *>(control))
            connect(box, &QCheckBox::toggled, this, [store](bool on) { store(on); });
        else if (auto *spin = qobject_cast<QSpinBox *>(control))
            connect(spin, &QSpinBox::valueChanged, this, [store](int value) { store(value); });
        else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(control))
            connect(doubleSpin, &QDoubleSpinBox::valueChanged, this,
                    [store](double value) { store(value); });
    }
}

void QMPreferencesWindowController::bindPathControls()
{
    for (QLineEdit *field : m_pathsPanel->findChildren<QLineEdit *>()) {
        const QString key = field->property(PathKeyProperty).toString();
        if (!pathAccessForKey(key))
            continue;
        m_pathFields.append(field);
        connect(field, &QLineEdit::editingFinished, this, [field, key] {
            // editingFinished also comes when the field merely loses focus. The modified flag is
            // set by typing and cleared by setText(), so tabbing through the fields stores
            // nothing.
            if (field->isModified())
                setPathForKey(field->text(), key);
            // Return followed by a loss of focus gives the signal twice. Clearing the flag keeps
            // the second one from storing the same path again.
            field->setModified(false);
        });
    }
    for (QLabel *mark : m_pathsPanel->findChildren<QLabel *>()) {
        if (pathAccessForKey(mark->property(ValidityKeyProperty).toString()))
            m_validityMarks.append(mark);
    }
    // The signal's argument is the name of the changed property, which updatePathControls()
    // compares with the keys of the widgets.
    connect(&QMQuarrowController::sharedInstance(), &QMQuarrowController::propertyChanged, this,
            &QMPreferencesWindowController::updatePathControls);
    updatePathControls({});
}

// An empty key updates every control.
void QMPreferencesWindowController::updatePathControls(const QString &key)
{
    // The fields answer to their folder's key only. The text is read back from the controller, so
    // a field shows what was actually stored and not merely what was typed.
    for (const QPointer<QLineEdit> &field : std::as_const(m_pathFields)) {
        const QString fieldKey = field ? field->property(PathKeyProperty).toString() : QString();
        if (field && (key.isEmpty() || key == fieldKey))
            field->setText(pathForKey(fieldKey));
    }
    for (const QPointer<QLabel> &mark : std::as_const(m_validityMarks)) {
        const QString markKey = mark ? mark->property(ValidityKeyProperty).toString() : QString();
        // A mark answers to two names: the one with key "pathToBLAST" is refreshed by
        // "pathToBLAST" and by "pathToBLASTIsValid", because validity can be reported apart from
        // the path.
        if (!mark ||
            !(key.isEmpty() || key == markKey || key == markKey + QLatin1String("IsValid")))
            continue;
        const bool valid = pathIsValidForKey(markKey);
        mark->setText(valid ? QStringLiteral("✓") : QStringLiteral("✗"));
        mark->setToolTip(valid ? QStringLiteral("The folder exists.")
                               : QStringLiteral("The folder is missing."));
    }
}

QStringList QMPreferencesWindowController::pathKeys()
{
    QStringList keys;
    for (const PathAccess &access : PathAccesses)
        keys.append(QLatin1String(access.key));
    return keys;
}

QString QMPreferencesWindowController::pathForKey(const QString &key)
{
    const PathAccess *access = pathAccessForKey(key);
    // The arrow binds tighter than the member pointer operator, so access->get is read first. The
    // outer parentheses are needed because the call would otherwise bind before it.
    return access ? (QMQuarrowController::sharedInstance().*access->get)() : QString();
}

// The result tells whether the key is known, not whether the folder exists; for that, ask
// pathIsValidForKey().
bool QMPreferencesWindowController::setPathForKey(const QString &path, const QString &key)
{
    const PathAccess *access = pathAccessForKey(key);
    if (!access)
        return false;
    (QMQuarrowController::sharedInstance().*access->set)(path);
    return true;
}

bool QMPreferencesWindowController::pathIsValidForKey(const QString &key)
{
    const PathAccess *access = pathAccessForKey(key);
    return access && (QMQuarrowController::sharedInstance().*access->isValid)();
}

// The name decides whether there is a font at all: without one the size is not even read. A
// missing size converts to 0 and, like a negative one, leaves the font at its default size.
std::optional<QFont> QMPreferencesWindowController::fontFromDefaults(const QString &nameKey,
                                                                     const QString &sizeKey)
{
    const QString name = defaultsController().value(nameKey).toString();
    if (name.isEmpty())
        return std::nullopt;
    QFont font(name);
    const double size = defaultsController().value(sizeKey).toDouble();
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

void QMPreferencesWindowController::updateFontFields()
{
    if (m_sequenceFontField)
        m_sequenceFontField->setText(fontDescription(
            fontFromDefaults(QMSequenceEditorFontNameKey, QMSequenceEditorFontSizeKey)));
    if (m_alignmentFontField)
        m_alignmentFontField->setText(fontDescription(
            fontFromDefaults(QMAlignmentEditorFontNameKey, QMAlignmentEditorFontSizeKey)));
}

// Made on first use and shared by both editors. Should the dialog be destroyed, the QPointer turns
// null and the next call makes a new one.
QFontDialog *QMPreferencesWindowController::fontPanel()
{
    if (!m_fontPanel)
        m_fontPanel =
            QMFontPanel::make(window(), [this](QFontDialog *panel) { changeFont(panel); });
    return m_fontPanel;
}

void QMPreferencesWindowController::selectSequenceViewDefaultFont(QObject *)
{
    // One panel serves both editors, and changeFont() picks the keys by this flag. It is set
    // before the panel opens, so that a change reported during opening already goes to the right
    // editor.
    m_editedFontIsForAlignmentView = false;
    startFontSelectionWithCurrentFont(
        fontFromDefaults(QMSequenceEditorFontNameKey, QMSequenceEditorFontSizeKey));
}

void QMPreferencesWindowController::selectAlignmentViewDefaultFont(QObject *)
{
    m_editedFontIsForAlignmentView = true;
    startFontSelectionWithCurrentFont(
        fontFromDefaults(QMAlignmentEditorFontNameKey, QMAlignmentEditorFontSizeKey));
}

void QMPreferencesWindowController::startFontSelectionWithCurrentFont(
    const std::optional<QFont> &font)
{
    QMFontPanel::showWithFont(fontPanel(),
                              font.value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
}

void QMPreferencesWindowController::changeFont(QObject *sender)
{
    // The panel's callback passes the dialog itself, while a control that triggers the action
    // passes something else, and then the shared panel is used. If no panel has been made yet, the
    // system font is what gets written.
    QFontDialog *panel = qobject_cast<QFontDialog *>(sender);
    if (!panel)
        panel = m_fontPanel;
    const QFont font =
        panel ? panel->currentFont() : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QString nameKey =
        m_editedFontIsForAlignmentView ? QMAlignmentEditorFontNameKey : QMSequenceEditorFontNameKey;
    const QString sizeKey =
        m_editedFontIsForAlignmentView ? QMAlignmentEditorFontSizeKey : QMSequenceEditorFontSizeKey;
    defaultsController().setValue(font.family(), nameKey);
    defaultsController().setValue(font.pointSizeF(), sizeKey);
}

void QMPreferencesWindowController::configurePaths(QObject *)
{
    if (!window() || !m_pathsPanel)
        return;
    // Centred only when it was hidden, so that asking for the panel again brings it forward
    // without moving it from where the user put it.
    if (!m_pathsPanel->isVisible())
        centreOnScreen(m_pathsPanel);
    m_pathsPanel->show();
    m_pathsPanel->raise();
    m_pathsPanel->activateWindow();
}

void QMPreferencesWindowController::browseForPath(QObject *sender)
{
    if (!sender || !window())
        return;
    // An unknown key gives an empty path here, and the choice is later dropped by setPathForKey().
    const QFileInfo current(pathForKey(sender->property(AlternateTitleProperty).toString()));
    auto *panel = new QFileDialog(m_pathsPanel ? static_cast<QWidget *>(m_pathsPanel) : window());
    // The dialog is made anew for each browse and frees itself once closed, so nothing here keeps
    // a pointer to it.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    // The dialog opens in the parent with the present folder selected: for "/opt/tools/blast" it
    // shows "/opt/tools" and selects "blast".
    panel->setDirectory(current.absolutePath());
    panel->selectFile(current.fileName());
    panel->setWindowModality(Qt::WindowModal);
    // The dialog does not block, so the button may be destroyed while it is open. The choice is
    // then ignored, since the key is read from the button.
    const QPointer<QObject> context(sender);
    connect(panel, &QDialog::finished, this, [this, panel, context](int result) {
        if (context)
            openPanelDidEnd(panel, result == QDialog::Accepted ? 1 : 0, context);
    });
    panel->open();
}

void QMPreferencesWindowController::openPanelDidEnd(QFileDialog *panel, int returnCode,
                                                    QObject *sender)
{
    if (returnCode != 1 || !panel || !sender)
        return;
    const QStringList chosen = panel->selectedFiles();
    // The fields are not touched here; they follow when the controller reports the changed
    // property.
    if (!chosen.isEmpty())
        setPathForKey(chosen.last(), sender->property(AlternateTitleProperty).toString());
}
