#pragma once

#include <QString>

class QKeyEvent;

// The editors' key bindings: which action ("moveLeft:", "deleteBackward:") a key sends. Each
// view decides what the action does.
class QMKeyBindings
{
public:
    // Null for a key that sends no action.
    static QString actionForKeyEvent(const QKeyEvent *event);
};
