#pragma once

#include "app/QMJobController.h"

#include <memory>

class QMNativeDatabaseIndexJob;

// Shows the indexing of a database package: the status sheet gains a line with the running
// program's own progress ("Parsing …", "Created index for key …"), and a failure is
// explained in an alert sheet with the program's error text instead of the sheet just
// going away.
class QMDatabaseIndexJobController : public QMJobController
{
    friend class QMJobController;

public:
    static std::shared_ptr<QMDatabaseIndexJobController>
    withJob(std::shared_ptr<QMNativeDatabaseIndexJob> job);

    // "The database could not be indexed."
    static QString failureMessage();

protected:
    bool initWithJob() override;
    void jobFailed() override;

private:
    explicit QMDatabaseIndexJobController(std::shared_ptr<QMNativeDatabaseIndexJob> job);
};
