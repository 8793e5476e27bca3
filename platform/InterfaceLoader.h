#pragma once

#include <QString>

class QWidget;

namespace platform {

class InterfaceOwner;

// Loads Qt Designer interface files at run time. Classes registered with the WidgetFactory
// are made by it; the owner's outlets are bound by object name; menus and menu items,
// buttons, pop-ups and controls with the signal actionSent() that name an action (dynamic
// property "action") are attached to the action dispatcher. Their target: the owner for "target"
// "owner", the responder chain for "firstResponder"; without a "target", menu items go along the
// chain and controls to the owner when it performs their action, else along the chain.
class InterfaceLoader
{
public:
    // The file's root widget, made with the parent, or none when the file cannot be read or
    // parsed or a required outlet of the owner is missing; the reason goes to error and to
    // the log.
    static QWidget *load(const QString &path, InterfaceOwner *owner, QWidget *parent = nullptr,
                         QString *error = nullptr);
};

} // namespace platform
