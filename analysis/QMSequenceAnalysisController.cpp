/*
 * Puts a window-modal progress panel in front of one analyzer run. The static functions build a
 * controller, subscribe it to its analyzer's notifications and load the panel; beginModalForWindow
 * then starts the program and shows the panel. From there control comes back through the
 * notification center: status updates refresh the texts and the bar, will-end hides the panel, and
 * did-end lets the controller go. Both end handlers do nothing unless m_active is set.
 */
#include "analysis/QMSequenceAnalysisController.h"

#include "app/QMAppController.h"
#include "app/QMSheetGuard.h"
#include "platform/ReleaseLater.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

QMSequenceAnalysisController::QMSequenceAnalysisController(const QMSequenceAnalyzerPtr &analyzer)
    : m_analyzer(analyzer)
{
}

QMSequenceAnalysisController::~QMSequenceAnalysisController()
{
    // The notification handlers capture the plain this pointer, so their tokens go first. The
    // panel may already be gone with its parent window; the QPointer is null then, and deleting
    // null does nothing.
    m_observations.clear();
    delete m_statusPanel.data();
}

bool QMSequenceAnalysisController::runSequenceAnalyzer(const QMSequenceAnalyzerPtr &analyzer,
                                                       QWidget *window)
{
    // On success m_selfHold outlives this local pointer. On failure the local one is the last
    // owner, and the controller goes on return.
    const auto controller = withSequenceAnalyzer(analyzer);
    return controller && controller->beginModalForWindow(window);
}

std::shared_ptr<QMSequenceAnalysisController>
QMSequenceAnalysisController::withSequenceAnalyzer(const QMSequenceAnalyzerPtr &analyzer)
{
    if (!analyzer)
        return nullptr;
    std::shared_ptr<QMSequenceAnalysisController> controller(
        new QMSequenceAnalysisController(analyzer));
    if (!controller->load())
        return nullptr;
    return controller;
}

bool QMSequenceAnalysisController::load()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    const void *object = m_analyzer.get();
    m_observations.push_back(center.addObserver(this, QMSequenceAnalyzerWillEndNotification, object,
                                                [this](const auto &) { analysisWillEnd(); }));
    m_observations.push_back(center.addObserver(this, QMSequenceAnalyzerDidEndNotification, object,
                                                [this](const auto &) { analysisDidEnd(); }));
    m_observations.push_back(center.addObserver(this, QMSequenceAnalyzerStatusDidUpdateNotification,
                                                object,
                                                [this](const auto &) { analysisStatusUpdated(); }));
    QList<QObject *> topLevelObjects;
    if (!QMAppController::loadNibNamed(QStringLiteral("AnalysisStatus"), this, &topLevelObjects))
        return false;
    // Exactly one top-level object is accepted, the bound panel itself. Otherwise everything
    // loaded is deleted here, which also nulls the QPointer to a panel among it, so the destructor
    // does not delete it twice.
    if (topLevelObjects != QList<QObject *>{m_statusPanel.data()}) {
        qDeleteAll(topLevelObjects);
        return false;
    }
    m_statusPanel->installEventFilter(new QMSheetGuard(m_statusPanel));
    m_progressBar->setRange(0, 0);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    return true;
}

void QMSequenceAnalysisController::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    QLabel *title = nullptr, *description = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *cancelButton = nullptr;
    outlets.bind(panel, QStringLiteral("statusPanel"));
    outlets.bind(title, QStringLiteral("titleField"));
    outlets.bind(description, QStringLiteral("descriptionField"));
    outlets.bind(bar, QStringLiteral("progressBar"));
    outlets.bind(cancelButton, QStringLiteral("cancelButton"));
    m_statusPanel = panel;
    m_titleField = title;
    m_descriptionField = description;
    m_progressBar = bar;
    m_cancelButton = cancelButton;
}

bool QMSequenceAnalysisController::beginModalForWindow(QWidget *window)
{
    if (m_active)
        return false;
    if (!m_analyzer->isRunning() && !m_analyzer->start())
        return false;
    analysisStatusUpdated();
    // Without Qt::Dialog in its flags the panel would be embedded in the window as an ordinary
    // child instead of being a window of its own.
    m_statusPanel->setParent(window, m_statusPanel->windowFlags() | Qt::Dialog);
    m_statusPanel->setWindowModality(Qt::WindowModal);
    m_statusPanel->open();
    m_selfHold = shared_from_this();
    m_active = true;
    return true;
}

// The timer is bound to this controller and the lambda holds the analyzer weakly, so the request
// lapses if either is gone first. The panel stays up until the will-end notification.
void QMSequenceAnalysisController::cancel()
{
    if (!m_active)
        return;
    // After the button's click has been handled, so that the end of the run, which closes
    // the sheet, does not happen inside the button's own event.
    QTimer::singleShot(0, this, [weak = std::weak_ptr(m_analyzer)] {
        if (const QMSequenceAnalyzerPtr analyzer = weak.lock())
            analyzer->stop();
    });
}

void QMSequenceAnalysisController::analysisWillEnd()
{
    if (!m_active)
        return;
    m_cancelButton->disconnect(this);
    m_cancelButton->setEnabled(false);
    m_progressBar->setRange(0, 1);
    m_statusPanel->hide();
    // Off the window, so that closing the window does not take the panel with it.
    m_statusPanel->setParent(nullptr, m_statusPanel->windowFlags());
}

void QMSequenceAnalysisController::analysisDidEnd()
{
    if (!m_active)
        return;
    m_active = false;
    // Let go after the current event: the notification is still being delivered to us.
    platform::releaseAfterCurrentEvent(std::move(m_selfHold));
}

// Extrapolates at the average pace so far: 30 seconds for a portion of 0.25 gives 30 / 0.25 - 30 =
// 90 seconds left, shown as 1 minutes because the division drops the rest. Exactly 60 still shows
// as seconds.
QString QMSequenceAnalysisController::remainingTimeDescription(float portionComplete,
                                                               quint32 secondsElapsed)
{
    if (!(portionComplete > 0))
        return QString();
    const double elapsed = secondsElapsed;
    // A portion above 1 makes the difference negative. It is raised to 0 first, because a negative
    // value must not reach the unsigned conversion.
    const auto remaining = static_cast<quint64>(std::max(0.0, elapsed / portionComplete - elapsed));
    if (remaining > 60)
        return QStringLiteral("%1 minutes remaining").arg(remaining / 60);
    if (remaining >= 1)
        return QStringLiteral("%1 seconds remaining").arg(remaining);
    return QString();
}

void QMSequenceAnalysisController::analysisStatusUpdated()
{
    if (!m_statusPanel)
        return;
    m_titleField->setText(QStringLiteral("Running %1").arg(m_analyzer->analysisName()));
    const float portion = m_analyzer->portionComplete();
    m_descriptionField->setText(remainingTimeDescription(portion, m_analyzer->secondsElapsed()));
    // Zero, the value at the start of a run, and anything above 1 give a busy bar. Otherwise the
    // bar has a thousand steps: 0.375 sets 375.
    if (portion <= 0 || portion > 1) {
        m_progressBar->setRange(0, 0);
    } else {
        m_progressBar->setRange(0, 1000);
        m_progressBar->setValue(static_cast<int>(std::lround(portion * 1000)));
    }
}
