/*
 * Builds a modeless font dialog that passes font changes to a callback, and shows it with a preset
 * font.
 */
#include "app/QMFontPanel.h"

#include <QFontDialog>
#include <QSignalBlocker>

QFontDialog *QMFontPanel::make(QWidget *parent, std::function<void(QFontDialog *)> changeFont)
{
    auto *panel = new QFontDialog(parent);
    panel->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    panel->setModal(false);
    panel->setWindowTitle(QStringLiteral("Fonts"));
    // With the panel as context, the connection and the stored callback end with it.
    QObject::connect(panel, &QFontDialog::currentFontChanged, panel,
                     [panel, changeFont = std::move(changeFont)] { changeFont(panel); });
    return panel;
}

void QMFontPanel::showWithFont(QFontDialog *panel, const QFont &font)
{
    {
        // Keeps the preset from reaching changeFont as a choice.
        const QSignalBlocker quiet(panel);
        panel->setCurrentFont(font);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}
