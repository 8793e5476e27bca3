/*
 * Adds a detail label to the status panel of an indexing job and reports a failed run in an alert
 * sheet. The label is set up once in initWithJob, while jobFailed takes its text from the job the
 * controller was made with.
 */
#include "databases/QMDatabaseIndexJobController.h"

#include "databases/QMNativeDatabaseIndexJob.h"
#include "platform/AlertPresenter.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>

namespace {

// The status panel's own binding property.
const char *const BindingProperty = "binding";

} // namespace

std::shared_ptr<QMDatabaseIndexJobController>
QMDatabaseIndexJobController::withJob(std::shared_ptr<QMNativeDatabaseIndexJob> job)
{
    if (!job)
        return nullptr;
    return create<QMDatabaseIndexJobController>(std::move(job));
}

QMDatabaseIndexJobController::QMDatabaseIndexJobController(
    std::shared_ptr<QMNativeDatabaseIndexJob> job)
    : QMJobController(std::move(job))
{
}

QString QMDatabaseIndexJobController::failureMessage()
{
    return QStringLiteral("The database could not be indexed.");
}

bool QMDatabaseIndexJobController::initWithJob()
{
    if (!QMJobController::initWithJob())
        return false;
    QDialog *panel = statusPanel();
    auto *status = panel ? panel->findChild<QLabel *>(QStringLiteral("statusLabel")) : nullptr;
    // A missing panel, status label or layout costs just the extra line, so the controller still
    // starts.
    if (!status || !panel->layout())
        return true;
    auto *detail = new QLabel(panel);
    detail->setObjectName(QStringLiteral("subjobStatusLabel"));
    detail->setWordWrap(true);
    detail->setProperty(BindingProperty, QMNativeDatabaseIndexJobSubjobStatusKey);
    // In a box layout the new label goes right below the status label: status at index 2 puts it
    // at 3. Other layouts take it at their end.
    if (auto *box = qobject_cast<QBoxLayout *>(panel->layout()))
        box->insertWidget(box->indexOf(status) + 1, detail);
    else
        panel->layout()->addWidget(detail);
    return true;
}

void QMDatabaseIndexJobController::jobFailed()
{
    // The cast holds because the constructor accepts no other job type.
    const auto *job = static_cast<const QMNativeDatabaseIndexJob *>(this->job().get());
    platform::Alert alert;
    alert.messageText = failureMessage();
    alert.informativeText = job->errorText();
    alert.style = platform::Alert::Critical;
    platform::AlertPresenter::current().beginSheet(alert, parentWindow(), [](int) {});
}
