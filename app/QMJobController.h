#pragma once

#include "tools/QMJob.h"

#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QDialog;
class QObject;
class QWidget;

// Shows one job to the user: the status sheet "JobStatus" comes down on the parent window
// while the job runs and goes when it ends; its controls show the job's keys and its buttons
// start, pause, resume or stop the job. In background mode no sheet is shown. Subclasses
// react to the job through the hooks; at the job's end they run after the sheet has closed:
// jobDone, jobCanceled or jobFailed, then jobEnded.
//
// The caller's idiom: make the controller with its job, set the parent window (and the
// background mode where wanted), send start(), call releaseWhenDone() when the job now
// runs, and let go of the controller. It then lives exactly as long as the job runs.
class QMJobController : public std::enable_shared_from_this<QMJobController>
{
public:
    // None when the interface file cannot be loaded (the missing-resource alert has been
    // shown).
    static std::shared_ptr<QMJobController> withJob(std::shared_ptr<QMJob> job);
    virtual ~QMJobController();
    QMJobController(const QMJobController &) = delete;
    QMJobController &operator=(const QMJobController &) = delete;

    // Holds the controller once more until the job's end, when every such hold is let go
    // after the current event. Answers the controller.
    std::shared_ptr<QMJobController> releaseWhenDone();

    const std::shared_ptr<QMJob> &job() const { return m_job; }
    bool isBackgroundJob() const { return m_background; }
    // While the job is active, switching the mode hides or shows the sheet at once.
    void setBackgroundJob(bool background);
    QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *window) { m_parentWindow = window; }
    // None once the parent window took it down with itself.
    QDialog *statusPanel() const { return m_statusPanel; }

    // The panel as a window-modal sheet on the parent window.
    void showStatusPanel();
    void hideStatusPanel();

    // Actions; the sender is ignored.
    virtual void start(QObject *sender = nullptr);
    void pause(QObject *sender = nullptr);
    void resume(QObject *sender = nullptr);
    void stop(QObject *sender = nullptr);

protected:
    // Subclasses make their controllers with create<T>().
    explicit QMJobController(std::shared_ptr<QMJob> job);

    template <typename T, typename... Args> static std::shared_ptr<T> create(Args &&...args)
    {
        std::shared_ptr<T> controller(new T(std::forward<Args>(args)...));
        if (!controller->initWithJob())
            return nullptr;
        return controller;
    }

    // Loads the sheet and begins observing the job; false when the interface file cannot be
    // loaded. Overriders call it first.
    virtual bool initWithJob();

    // Hooks; nothing in the base.
    virtual void jobStarted() {}
    virtual void jobEnded() {}
    virtual void jobDone() {}
    virtual void jobFailed() {}
    virtual void jobCanceled() {}

    void jobDidStart(const platform::Notification &notification);
    void jobDidEnd(const platform::Notification &notification);

private:
    bool loadStatusPanel();
    void connectActions();
    void performAction(const QString &action);
    // Shows the job's current values in the panel's bound controls.
    void updateBindings();
    void updateBinding(QWidget *widget);

    std::shared_ptr<QMJob> m_job;
    bool m_background = false;
    QPointer<QDialog> m_statusPanel;
    QPointer<QWidget> m_parentWindow;
    // One hold for each releaseWhenDone() not yet let go.
    std::vector<std::shared_ptr<QMJobController>> m_delayedReleases;
    std::vector<platform::ObserverToken> m_observations;
};
