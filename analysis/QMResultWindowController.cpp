/*
 * Keeps a result window's title, contents and raw output in step with the analysis it shows. The
 * setters store a value and refresh at once, and since they may run before the window is loaded,
 * windowDidLoad refreshes again. A notification observer tied to the current sequence renames the
 * window when that sequence is renamed. Saving runs from the menu action through a sheet with a
 * proposed name to a checked write, which reports failure in an alert.
 */
#include "analysis/QMResultWindowController.h"

#include "analysis/QMImageView.h"
#include "analysis/QMRestrictionSitesChartView.h"
#include "analysis/QMScatterChartView.h"
#include "analysis/QMSequenceChartView.h"
#include "model/QMSequenceChange.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/SavePanel.h"
#include "platform/WidgetFactory.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// The three save actions share one handler; validateMenuItem is what tells them apart.
QMResultWindowController::QMResultWindowController()
{
    const auto save = [this](QObject *sender) { saveDocumentTo(sender); };
    addAction(QStringLiteral("saveDocument:"), save);
    addAction(QStringLiteral("saveDocumentAs:"), save);
    addAction(QStringLiteral("saveDocumentTo:"), save);
}

QMResultWindowController::~QMResultWindowController() = default;

void QMResultWindowController::registerInterfaceClasses()
{
    using platform::WidgetFactory;
    // Each class is registered only if its name is still free, so repeated calls do no harm and an
    // earlier registration under the same name stays in force.
    if (!WidgetFactory::isRegistered(QStringLiteral("QMImageView")))
        WidgetFactory::registerClass<QMImageView>(QStringLiteral("QMImageView"));
    if (!WidgetFactory::isRegistered(QStringLiteral("QMScatterChartView")))
        WidgetFactory::registerClass<QMScatterChartView>(QStringLiteral("QMScatterChartView"));
    if (!WidgetFactory::isRegistered(QStringLiteral("QMSequenceChartView")))
        WidgetFactory::registerClass<QMSequenceChartView>(QStringLiteral("QMSequenceChartView"));
    if (!WidgetFactory::isRegistered(QStringLiteral("QMRestrictionSitesChartView")))
        WidgetFactory::registerClass<QMRestrictionSitesChartView>(
            QStringLiteral("QMRestrictionSitesChartView"));
}

void QMResultWindowController::setAnalysisType(const QString &analysisType)
{
    m_analysisType = analysisType;
    updateContents();
    updateTitle();
}

void QMResultWindowController::setAnalysedSequence(const QMSequencePtr &sequence)
{
    // The old observation ends before the sequence is replaced, so changes to the former sequence
    // no longer reach this window. A null sequence leaves no observer, and the title falls back to
    // the analysis type.
    m_sequenceObservation.reset();
    m_analysedSequence = sequence;
    if (sequence) {
        m_sequenceObservation = platform::NotificationCenter::defaultCenter().addObserver(
            this, QMSequenceDidChange, sequence.get(),
            [this](const platform::Notification &n) { sequenceDidChange(n); });
    }
    updateContents();
    updateTitle();
}

void QMResultWindowController::setAnalysedSequenceRange(QMRange range)
{
    m_analysedSequenceRange = range;
    updateContents();
}

QString QMResultWindowController::fileTypeForAnalysisRawOutput() const
{
    // The test is for null, so a type set to an empty but non-null string is returned as it is.
    return m_fileType.isNull() ? QStringLiteral("txt") : m_fileType;
}

void QMResultWindowController::setConnectedSequenceView(
    const std::shared_ptr<QMConnectedSequenceView> &view)
{
    m_connectedSequenceView = view;
    updateContents();
}

void QMResultWindowController::windowDidLoad()
{
    QMWindowController::windowDidLoad();
    updateTitle();
    updateContents();
}

void QMResultWindowController::showResultWindow()
{
    QWidget *resultWindow = window();
    if (!resultWindow)
        return;
    updateContents();
    updateTitle();
    if (QScreen *screen =
            resultWindow->screen() ? resultWindow->screen() : QGuiApplication::primaryScreen()) {
        // The frame rectangle includes the window's decorations, and move() places that same
        // frame. An 800 x 600 frame on an available area of 1920 x 1040 at the origin lands at
        // (560, 220).
        QRect frame = resultWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        resultWindow->move(frame.topLeft());
    }
    showWindow();
}

void QMResultWindowController::updateTitle()
{
    if (!isWindowLoaded())
        return;
    // Both values go into one arg() call, so a "%2" inside a sequence name is shown literally and
    // not replaced by the type.
    const QString title =
        m_analysedSequence ? QStringLiteral("%1 %2").arg(m_analysedSequence->name(), m_analysisType)
                           : m_analysisType;
    window()->setWindowTitle(title);
}

void QMResultWindowController::sequenceDidChange(const platform::Notification &notification)
{
    const std::optional<QVariantMap> info = notification.userInfo();
    // A notification without details may mean any change, so the title is refreshed to be sure;
    // one with details counts only if it lists the name.
    if (!info || info->value(QMSequenceChangedPropertiesKey)
                     .toStringList()
                     .contains(QMSequenceProperty::name))
        updateTitle();
}

QString QMResultWindowController::proposedFileName() const
{
    const QString sequenceName = m_analysedSequence ? m_analysedSequence->name() : QString();
    QString name;
    // Missing means null here, not empty; without a sequence the name is null, and the type stands
    // alone.
    if (!sequenceName.isNull() && !m_analysisType.isNull())
        name = QStringLiteral("%1 %2").arg(sequenceName, m_analysisType);
    else if (!sequenceName.isNull())
        name = sequenceName;
    else if (!m_analysisType.isNull())
        name = m_analysisType;
    else
        name = QStringLiteral("results");
    // A sequence name may hold a path separator, a NUL or other control characters.
    for (QChar &c : name) {
        // A sequence "a/b" with the type "Sites" and no file type set is proposed as "a-b
        // Sites.txt".
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'-';
    }
    // A leading dot would make the saved file hidden on Unix-like systems.
    if (name.startsWith(u'.'))
        name.replace(0, 1, u'-');
    return name + u'.' + fileTypeForAnalysisRawOutput();
}

void QMResultWindowController::saveDocumentTo(QObject *)
{
    // The menu item is disabled without output, but the method is public and can be called
    // directly.
    if (!m_analysisRawOutput)
        return;
    auto *panel = new platform::SavePanel;
    panel->setNameFieldLabel(QStringLiteral("Save"));
    panel->setAllowedFileTypes({fileTypeForAnalysisRawOutput()});
    panel->setNameFieldStringValue(proposedFileName());
    // The callback reads the raw output when it runs, so output replaced while the sheet is open
    // is what gets written. The panel is released with deleteLater because it may still be running
    // the code that called back.
    panel->beginSheet(window(), [this, panel](bool accepted) {
        if (accepted)
            writeRawOutputToPath(panel->path());
        panel->deleteLater();
    });
}

bool QMResultWindowController::writeRawOutputToPath(const QString &path)
{
    QFile file(path);
    const QByteArray data = m_analysisRawOutput.value_or(QByteArray());
    // Success needs the open, the full byte count and the flush: QFile buffers its writes, so a
    // full disk may show up only when the buffer is flushed.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() &&
        file.flush())
        return true;
    platform::Alert alert;
    alert.messageText = QStringLiteral("%1 could not be saved as \"%2\".")
                            .arg(isWindowLoaded() ? window()->windowTitle() : m_analysisType,
                                 QFileInfo(path).fileName());
    alert.informativeText = QStringLiteral("");
    alert.buttonTitles = {QStringLiteral("OK")};
    platform::AlertPresenter::current().runModal(alert);
    return false;
}

bool QMResultWindowController::validateMenuItem(QAction *item)
{
    const QString action = platform::ActionDispatcher::actionName(item);
    // Save To depends on there being output, even if that output is empty; the two other save
    // actions stay disabled, and the base class judges the rest.
    if (action == u"saveDocumentTo:")
        return m_analysisRawOutput.has_value();
    if (action == u"saveDocument:" || action == u"saveDocumentAs:")
        return false;
    return QMWindowController::validateMenuItem(item);
}
