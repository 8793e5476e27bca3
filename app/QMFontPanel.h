#pragma once

#include <QFont>

#include <functional>

class QFontDialog;
class QWidget;

// The modeless font panel of the windows that let the user pick a font (the preferences, the
// view settings): every font chosen in it goes to the owner's changeFont, the panel being
// the sender.
namespace QMFontPanel {

QFontDialog *make(QWidget *parent, std::function<void(QFontDialog *panel)> changeFont);
// Shows the font as the current one, which is no choice, and brings the panel to the front.
void showWithFont(QFontDialog *panel, const QFont &font);

} // namespace QMFontPanel
