#include "app/QMJobController.h"

#include "app/QMAppController.h"
#include "app/QMSheetGuard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

const QString statusInterfaceName = QStringLiteral("JobStatus");
// Dynamic properties by which the interface file binds its controls to the job's keys.
constexpr const char *bindingProperty = "binding";
constexpr const char *determinateBindingProperty = "determinateBinding";
constexpr const char *enabledBindingProperty = "enabledBinding";
// The progress bar's steps for a fraction from 0 to 1.
constexpr int progressSteps = 1000;

} // namespace

std::shared_ptr<QMJobController> QMJobController::withJob(std::shared_ptr<QMJob> job)
{
    return create<QMJobController>(std::move(job));
}

QMJobController::QMJobController(std::shared_ptr<QMJob> job) : m_job(std::move(job))
{
    addAction(QStringLiteral("start:"), [this](QObject *sender) { start(sender); });
    addAction(QStringLiteral("pause:"), [this](QObject *sender) { pause(sender); });
    addAction(QStringLiteral("resume:"), [this](QObject *sender) { resume(sender); });
    addAction(QStringLiteral("stop:"), [this](QObject *sender) { stop(sender); });
}

QMJobController::~QMJobController()
{
    m_observations.clear();
    // A deferred release dropped with the application's pending events ends here while no
    // event can be posted or removed any more (either never returns): the end of the
    // application takes the panel with it.
    if (!m_statusPanel || QCoreApplication::closingDown())
        return;
    m_statusPanel->hide();
    m_statusPanel->setParent(nullptr, m_statusPanel->windowFlags());
    // Later: the controller may go from inside one of the panel's own button clicks.
    m_statusPanel->deleteLater();
}

bool QMJobController::initWithJob()
{
    // Without a job the observations below would follow every job.
    if (!m_job || !loadStatusPanel())
        return false;
    auto &center = platform::NotificationCenter::defaultCenter();
    const QMJob *object = m_job.get();
    m_observations.push_back(
        center.addObserver(this, QMJobDidStartNotification, object,
                           [this](const platform::Notification &n) { jobDidStart(n); }));
    m_observations.push_back(
        center.addObserver(this, QMJobDidEndNotification, object,
                           [this](const platform::Notification &n) { jobDidEnd(n); }));
    m_observations.push_back(
        center.addObserver(this, QMJobStatusUpdateNotification, object,
                           [this](const platform::Notification &) { updateBindings(); }));
    if (m_job->isActive()) {
        // After the current event, so that the caller can still choose background mode; a job
        // that has ended meanwhile gets no sheet, which nothing would take down again.
        QTimer::singleShot(0, [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (self && !self->m_background && self->m_job->isActive())
                self->showStatusPanel();
        });
    }
    return true;
}

bool QMJobController::loadStatusPanel()
{
    QList<QObject *> topLevelObjects;
    if (!QMAppController::loadNibNamed(statusInterfaceName, this, &topLevelObjects))
        return false;
    // The panel is the file's one top-level object; anything else is no status sheet.
    if (topLevelObjects != QList<QObject *>{m_statusPanel.data()}) {
        qDeleteAll(topLevelObjects);
        return false;
    }
    m_statusPanel->installEventFilter(new QMSheetGuard(m_statusPanel));
    updateBindings();
    return true;
}

void QMJobController::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    outlets.bind(panel, QStringLiteral("statusPanel"));
    m_statusPanel = panel;
}

void QMJobController::updateBindings()
{
    if (!m_statusPanel)
        return;
    for (QWidget *widget : m_statusPanel->findChildren<QWidget *>())
        updateBinding(widget);
}

void QMJobController::updateBinding(QWidget *widget)
{
    const QString key = widget->property(bindingProperty).toString();
    if (auto *bar = qobject_cast<QProgressBar *>(widget)) {
        // The range first: a value outside it would be dropped. No maximum is indeterminate.
        const QString determinateKey = widget->property(determinateBindingProperty).toString();
        const bool determinate =
            determinateKey.isEmpty() || m_job->valueForKey(determinateKey).toBool();
        bar->setMaximum(determinate ? progressSteps : 0);
        if (determinate && !key.isEmpty()) {
            const int steps = int(m_job->valueForKey(key).toDouble() * progressSteps);
            bar->setValue(qBound(0, steps, progressSteps));
        }
    } else if (auto *label = qobject_cast<QLabel *>(widget); label && !key.isEmpty()) {
        label->setText(m_job->valueForKey(key).toString());
    }
    const QString enabledKey = widget->property(enabledBindingProperty).toString();
    if (!enabledKey.isEmpty())
        widget->setEnabled(m_job->valueForKey(enabledKey).toBool());
}

std::shared_ptr<QMJobController> QMJobController::releaseWhenDone()
{
    auto self = shared_from_this();
    m_delayedReleases.push_back(self);
    return self;
}

QWidget *QMJobController::parentWindow() const
{
    return m_parentWindow;
}

void QMJobController::setParentWindow(QWidget *window)
{
    m_parentWindow = window;
}

QDialog *QMJobController::statusPanel() const
{
    return m_statusPanel;
}

void QMJobController::setBackgroundJob(bool background)
{
    // Active rather than only running: a paused job's sheet must go too, or nothing would
    // take it down at the end.
    if (m_job->isActive() && background != m_background) {
        if (background)
            hideStatusPanel();
        else
            showStatusPanel();
    }
    m_background = background;
}

void QMJobController::showStatusPanel()
{
    if (!m_statusPanel)
        return;
    updateBindings();
    if (m_statusPanel->isVisible() && m_statusPanel->parentWidget() == m_parentWindow)
        return;
    m_statusPanel->setParent(m_parentWindow, m_statusPanel->windowFlags() | Qt::Dialog);
    m_statusPanel->open();
}

void QMJobController::hideStatusPanel()
{
    if (!m_statusPanel)
        return;
    m_statusPanel->hide();
    // Off the window, so that closing the window does not take the panel with it.
    m_statusPanel->setParent(nullptr, m_statusPanel->windowFlags());
}

void QMJobController::start(QObject *)
{
    const auto self = shared_from_this();
    m_job->start();
}

void QMJobController::pause(QObject *)
{
    m_job->pause();
}

void QMJobController::resume(QObject *)
{
    m_job->resume();
}

void QMJobController::stop(QObject *)
{
    const auto self = shared_from_this();
    m_job->stop();
}

void QMJobController::jobDidStart(const platform::Notification &)
{
    const auto self = shared_from_this();
    if (!m_background)
        showStatusPanel();
    jobStarted();
}

void QMJobController::jobDidEnd(const platform::Notification &)
{
    const auto self = shared_from_this();
    if (!m_background)
        hideStatusPanel();
    if (m_job->isSuccess())
        jobDone();
    else if (m_job->isCanceled())
        jobCanceled();
    else if (m_job->isFailure())
        jobFailed();
    jobEnded();
    if (m_delayedReleases.empty())
        return;
    // After the current event, so that the job and its poster are not taken down while
    // they are still posting.
    QTimer::singleShot(
        0, [releases = std::exchange(m_delayedReleases, {})]() mutable { releases.clear(); });
}
