#pragma once

#include "tools/QMJob.h"

#include "platform/InterfaceOwner.h"
#include "platform/NotificationCenter.h"
#include "platform/Responder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QDialog;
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
//
// The sheet's buttons send "start:", "pause:", "resume:" and "stop:" to the controller, which
// performs them as a responder.
class QMJobController : public QObject,
                        public platform::InterfaceOwner,
                        public platform::Responder,
                        public std::enable_shared_from_this<QMJobController>
{
public:
    // None without a job or when the interface file cannot be loaded (the missing-resource
    // alert has been shown).
    static std::shared_ptr<QMJobController> withJob(std::shared_ptr<QMJob> job);
    ~QMJobController() override;
    QMJobController(const QMJobController &) = delete;
    QMJobController &operator=(const QMJobController &) = delete;

    // Holds the controller once more until the job's end, when every such hold is let go
    // after the current event. Answers the controller.
    std::shared_ptr<QMJobController> releaseWhenDone();

    const std::shared_ptr<QMJob> &job() const { return m_job; }
    bool isBackgroundJob() const { return m_background; }
    // While the job is active, switching the mode hides or shows the sheet at once.
    void setBackgroundJob(bool background);
    QWidget *parentWindow() const;
    void setParentWindow(QWidget *window);
    // None once the parent window took it down with itself.
    QDialog *statusPanel() const;

    // The panel as a window-modal sheet on the parent window.
    void showStatusPanel();
    void hideStatusPanel();

    // Actions; the sender is ignored.
    virtual void start(QObject *sender = nullptr);
    void pause(QObject *sender = nullptr);
    void resume(QObject *sender = nullptr);
    void stop(QObject *sender = nullptr);

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    // Subclasses make their controllers with create<T>(), so their constructors are public
    // or befriend this class.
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
