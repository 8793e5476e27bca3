#pragma once

#include <QObject>

// Keeps a status sheet up for as long as its run or job lasts: neither the window manager's
// close button nor Escape dismisses it. Install it on the sheet, parented to the sheet.
class QMSheetGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
