#pragma once

#include <QSize>

class QWidget;

// Resizing a window around new content.
namespace QMWindowAdditions {

// Gives the window's content the size, keeping the window's top edge and its horizontal
// centre; animated when asked, and shown at once unless display is false.
void setContentSize(QWidget *window, const QSize &size, bool display, bool animate);

} // namespace QMWindowAdditions
