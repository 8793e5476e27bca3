#pragma once

#include "platform/AnyObject.h"

#include <QString>

class QWidget;

namespace platform {
class UndoManager;
}

// What the inspectors ask the main window's controller: a name for their title, the view,
// model and selection to inspect, and the undo manager their edits go to. Each key is
// observable under its name ("inspectionName" ...).
class QMInspection
{
public:
    virtual ~QMInspection() = default;

    virtual QString inspectionName() = 0;
    virtual QWidget *inspectionView() = 0;
    virtual platform::AnyObject inspectionModel() = 0;
    virtual platform::AnyObject inspectionSelection() = 0;
    virtual platform::UndoManager *inspectionUndoManager() = 0;
    // Whether the window takes a selection made in an inspector (a BLAST query window takes
    // the hit clicked in the outline), and taking it.
    virtual bool respondsToSetInspectionSelection() const { return false; }
    virtual void setInspectionSelection(const platform::AnyObject &selection)
    {
        Q_UNUSED(selection)
    }
};
