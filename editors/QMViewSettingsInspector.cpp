/*
 * Shows the display settings of the inspected sequence or alignment view and writes changes
 * straight back to it. Two tables pair a key with a getter and a setter, and a control whose
 * viewKey property holds that key stands for the setting. update() picks the view and the page;
 * refreshControls() carries values from the view to the controls, while controlChanged() goes the
 * other way and then refreshes. m_refreshing keeps the two directions from feeding each other.
 * Outlets must be connected before windowDidLoad(), which collects the controls.
 */
#include "editors/QMViewSettingsInspector.h"

#include "app/QMFontPanel.h"
#include "app/QMWindowAdditions.h"
#include "editors/QMAlignmentView.h"
#include "editors/QMInspectorManager.h"
#include "editors/QMSequenceView.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>

#include <functional>

namespace {

const char *const ViewKeyName = "viewKey";
const QString FontKey = QStringLiteral("font");

// One display setting of a view class, by its key.
template <typename View> struct Setting
{
    QString key;
    std::function<QVariant(const View &)> get;
    std::function<void(View &, const QVariant &)> set;
};

// Builds a table entry from two member function pointers. T is deduced from both, so the getter
// must return exactly the type the setter takes; for a bool setting the QVariant goes through
// value<bool>() before the call.
template <typename View, typename T>
Setting<View> setting(const char *key, T (View::*get)() const, void (View::*set)(T))
{
    return {QString::fromLatin1(key), [get](const View &view) { return QVariant((view.*get)()); },
            [set](View &view, const QVariant &value) { (view.*set)(value.value<T>()); }};
}

const QList<Setting<QMSequenceView>> &sequenceViewSettings()
{
    using V = QMSequenceView;
    // Built once, at the first call. The keys have to equal the viewKey properties: a control
    // whose key is not listed is left as it is, except for the font, which refreshControls()
    // handles itself.
    static const QList<Setting<V>> settings = {
        setting("lineSpacingMultiplier", &V::lineSpacingMultiplier, &V::setLineSpacingMultiplier),
        setting("columnSpacingMultiplier", &V::columnSpacingMultiplier,
                &V::setColumnSpacingMultiplier),
        setting("characterSpacingMultiplier", &V::characterSpacingMultiplier,
                &V::setCharacterSpacingMultiplier),
        setting("autoWrap", &V::autoWrap, &V::setAutoWrap),
        setting("minColumns", &V::minColumns, &V::setMinColumns),
        setting("maxColumns", &V::maxColumns, &V::setMaxColumns),
        setting("columns", &V::columns, &V::setColumns),
        setting("charactersPerColumn", &V::charactersPerColumn, &V::setCharactersPerColumn),
        setting("uppercase", &V::isUppercase, &V::setUppercase),
        setting("antialiasing", &V::isAntialiasing, &V::setAntialiasing),
    };
    return settings;
}

const QList<Setting<QMAlignmentView>> &alignmentViewSettings()
{
    using V = QMAlignmentView;
    static const QList<Setting<V>> settings = {
        setting("autoWrap", &V::autoWrap, &V::setAutoWrap),
        setting("minCharactersPerLine", &V::minCharactersPerLine, &V::setMinCharactersPerLine),
        setting("maxCharactersPerLine", &V::maxCharactersPerLine, &V::setMaxCharactersPerLine),
        setting("charactersPerLine", &V::charactersPerLine, &V::setCharactersPerLine),
        setting("drawBackgroundColors", &V::drawBackgroundColors, &V::setDrawBackgroundColors),
        setting("drawHorizontalGridLines", &V::drawHorizontalGridLines,
                &V::setDrawHorizontalGridLines),
        setting("drawVerticalGridLines", &V::drawVerticalGridLines, &V::setDrawVerticalGridLines),
        setting("drawConsensus", &V::drawConsensus, &V::setDrawConsensus),
        setting("uppercase", &V::isUppercase, &V::setUppercase),
        setting("antialiasing", &V::isAntialiasing, &V::setAntialiasing),
    };
    return settings;
}

template <typename View>
const Setting<View> *findSetting(const QList<Setting<View>> &settings, const QString &key)
{
    for (const Setting<View> &s : settings) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}

QString viewKeyOf(const QWidget *control)
{
    return control->property(ViewKeyName).toString();
}

QVariant valueOfControl(const QWidget *control)
{
    if (const auto *box = qobject_cast<const QCheckBox *>(control))
        return box->isChecked();
    // Whole numbers go to the view unsigned; a spin box at -1 gives 0 instead of wrapping round to
    // 4294967295.
    if (const auto *spin = qobject_cast<const QSpinBox *>(control))
        return quint32(std::max(0, spin->value()));
    if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(control))
        return spin->value();
    return {};
}

void showValueInControl(QWidget *control, const QVariant &value)
{
    // Without this the setters below would emit toggled or valueChanged, as if the user had
    // changed the control. The block ends with the function.
    const QSignalBlocker quiet(control);
    // A spin box gets the value limited to its maximum before the cast to int: 4294967295 with a
    // maximum of 999 shows 999, where the bare cast would give -1.
    if (auto *box = qobject_cast<QCheckBox *>(control))
        box->setChecked(value.toBool());
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(int(std::min<quint32>(value.toUInt(), quint32(spin->maximum()))));
    else if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
        spin->setValue(value.toDouble());
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(value.toString());
}

QString fontDescription(const QFont &font)
{
    return QStringLiteral("%1 %2 pt").arg(font.family()).arg(font.pointSizeF());
}

} // namespace

QMViewSettingsInspector *QMViewSettingsInspector::sharedInstance()
{
    return QMInspectorManager::sharedInspector<QMViewSettingsInspector>();
}

QMViewSettingsInspector::QMViewSettingsInspector()
{
    addAction(QStringLiteral("selectFont:"), [this](QObject *sender) { selectFont(sender); });
    addAction(QStringLiteral("changeFont:"), [this](QObject *sender) { changeFont(sender); });
}

QMViewSettingsInspector::~QMViewSettingsInspector() = default;

QString QMViewSettingsInspector::defaultNibName() const
{
    return QStringLiteral("InspectViewSettings");
}

QString QMViewSettingsInspector::windowTitleForName(const QString &name) const
{
    return name.isNull() ? QStringLiteral("View Settings")
                         : QStringLiteral("View Settings for %1").arg(name);
}

void QMViewSettingsInspector::connectOutlets(platform::OutletBinder &outlets)
{
    outlets.bind(m_contentViews, QStringLiteral("contentViews"));
    outlets.bind(m_contentViewForUnknown, QStringLiteral("contentViewForUnknown"));
    outlets.bind(m_contentViewForSequence, QStringLiteral("contentViewForSequence"));
    outlets.bind(m_contentViewForAlignment, QStringLiteral("contentViewForAlignment"));
}

void QMViewSettingsInspector::windowDidLoad()
{
    QMInspector::windowDidLoad();
    bindControls(m_contentViewForSequence);
    bindControls(m_contentViewForAlignment);
    // The empty page is set first so that update() sees a change of page, and fits the window to
    // it, when a view is already being inspected.
    m_contentViews->setCurrentWidget(m_contentViewForUnknown);
    update();
}

void QMViewSettingsInspector::bindControls(QWidget *contentView)
{
    for (QWidget *control : contentView->findChildren<QWidget *>()) {
        if (viewKeyOf(control).isEmpty())
            continue;
        // Labels are kept too, although no signal is connected for them: refreshControls() fills
        // them, for example with the font description.
        m_controls.append(control);
        const auto changed = [this, control] { controlChanged(control); };
        if (auto *box = qobject_cast<QCheckBox *>(control))
            connect(box, &QCheckBox::toggled, this, changed);
        else if (auto *spin = qobject_cast<QSpinBox *>(control))
            connect(spin, &QSpinBox::valueChanged, this, changed);
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
            connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
    }
}

QWidget *QMViewSettingsInspector::controlForSetting(QWidget *contentView, const QString &key) const
{
    for (QWidget *control : m_controls) {
        // Keys such as autoWrap and uppercase are in both tables, so the key alone would not tell
        // the two pages' controls apart.
        if (viewKeyOf(control) == key && contentView->isAncestorOf(control))
            return control;
    }
    return nullptr;
}

QMSequenceView *QMViewSettingsInspector::sequenceView() const
{
    return m_sequenceView;
}

QMAlignmentView *QMViewSettingsInspector::alignmentView() const
{
    return m_alignmentView;
}

QWidget *QMViewSettingsInspector::shownContentView() const
{
    return m_contentViews ? m_contentViews->currentWidget() : nullptr;
}

void QMViewSettingsInspector::update()
{
    QMInspector::update();
    QWidget *view = inspectable() ? inspectable()->inspectionView() : nullptr;
    // At most one of the two pointers is set, and the others' if/else chains choose by that. They
    // are stored even before the window is loaded, so font() can already answer then.
    m_sequenceView = qobject_cast<QMSequenceView *>(view);
    m_alignmentView = m_sequenceView ? nullptr : qobject_cast<QMAlignmentView *>(view);
    // Everything below uses the outlets, which a window not yet loaded does not have;
    // windowDidLoad() calls update() again to catch up.
    if (!isWindowLoaded())
        return;
    QWidget *shown = m_sequenceView    ? m_contentViewForSequence
                     : m_alignmentView ? m_contentViewForAlignment
                                       : m_contentViewForUnknown;
    // Values are filled in before the page is switched, so the new page does not come up with
    // those of an earlier view.
    refreshControls();
    // The window is resized on a change of page alone, so its size is left as it is when another
    // view of the same kind is inspected.
    if (shown != m_contentViews->currentWidget()) {
        m_contentViews->setCurrentWidget(shown);
        // The panel takes the size of the content it shows.
        QMWindowAdditions::setContentSize(window(), shown->sizeHint(), true, true);
    }
}

void QMViewSettingsInspector::refreshControls()
{
    m_refreshing = true;
    for (QWidget *control : std::as_const(m_controls)) {
        const QString key = viewKeyOf(control);
        // Starts invalid for each control and stays so when its page's view is not the inspected
        // one or its key has no setting; such a control keeps what it shows.
        QVariant value;
        if (m_sequenceView && m_contentViewForSequence->isAncestorOf(control)) {
            // The font is not in the tables because it is shown as a description and set through
            // changeFont().
            if (key == FontKey)
                value = fontDescription(m_sequenceView->font());
            else if (const auto *s = findSetting(sequenceViewSettings(), key))
                value = s->get(*m_sequenceView);
        } else if (m_alignmentView && m_contentViewForAlignment->isAncestorOf(control)) {
            if (key == FontKey)
                value = fontDescription(m_alignmentView->font());
            else if (const auto *s = findSetting(alignmentViewSettings(), key))
                value = s->get(*m_alignmentView);
        }
        if (value.isValid())
            showValueInControl(control, value);
    }
    m_refreshing = false;
}

void QMViewSettingsInspector::controlChanged(QWidget *control)
{
    if (m_refreshing)
        return;
    const QString key = viewKeyOf(control);
    const QVariant value = valueOfControl(control);
    // The page that holds the control selects the table. If the view has been destroyed its
    // QPointer is null, and the change goes nowhere.
    if (m_sequenceView && m_contentViewForSequence->isAncestorOf(control)) {
        if (const auto *s = findSetting(sequenceViewSettings(), key))
            s->set(*m_sequenceView, value);
    } else if (m_alignmentView && m_contentViewForAlignment->isAncestorOf(control)) {
        if (const auto *s = findSetting(alignmentViewSettings(), key))
            s->set(*m_alignmentView, value);
    }
    // A setting may move others (a wrap bounds the columns).
    refreshControls();
}

// Fonts

std::optional<QFont> QMViewSettingsInspector::font() const
{
    if (m_sequenceView)
        return m_sequenceView->font();
    if (m_alignmentView)
        return m_alignmentView->font();
    return std::nullopt;
}

QFontDialog *QMViewSettingsInspector::fontPanel()
{
    if (!m_fontPanel)
        m_fontPanel =
            QMFontPanel::make(window(), [this](QFontDialog *panel) { changeFont(panel); });
    return m_fontPanel;
}

void QMViewSettingsInspector::selectFont(QObject *)
{
    // With no view inspected there is no font to start from, and the panel is neither made nor
    // opened.
    if (const std::optional<QFont> shown = font())
        QMFontPanel::showWithFont(fontPanel(), *shown);
}

void QMViewSettingsInspector::changeFont(QObject *sender)
{
    if (m_sequenceView)
        m_sequenceView->changeFont(sender);
    else if (m_alignmentView)
        m_alignmentView->changeFont(sender);
    // Brings the font description up to date; a font choice comes through no bound control, so
    // controlChanged() does not do it.
    refreshControls();
}
