#pragma once

// The application's own controls that interface files name (as custom widgets): the file
// field, the pull-down button and the mini toolbar.
class QMInterfaceClasses
{
public:
    // Registers them with the widget factory, once.
    static void registerInterfaceClasses();
};
