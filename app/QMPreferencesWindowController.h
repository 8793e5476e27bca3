#pragma once

#include "app/QMWindowController.h"
#include "platform/Document.h"

#include <QDialog>
#include <QFont>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QFileDialog;

// The editors' default fonts, written by the preferences window.
inline const QString QMSequenceEditorFontNameKey = QStringLiteral("SequenceEditor.FontName");
inline const QString QMSequenceEditorFontSizeKey = QStringLiteral("SequenceEditor.FontSize");
inline const QString QMAlignmentEditorFontNameKey = QStringLiteral("AlignmentEditor.FontName");
inline const QString QMAlignmentEditorFontSizeKey = QStringLiteral("AlignmentEditor.FontSize");
// Where the window's frame is kept between runs.
inline const QString QMPreferencesWindowFrameKey = QStringLiteral("Preferences.WindowFrame");

// The preferences window (interface file "Preferences"). Its controls edit the user defaults
// they name in their dynamic property "defaultsKey" (check boxes and spin boxes); the editors'
// default fonts are chosen in a font panel; the tools package's folders are edited in a panel
// of their own, whose fields ("pathKey"), validity marks ("validityKey") and browse buttons
// ("alternateTitle") name a folder of the tools-package controller ("pathToEMBOSS" ...).
//
// Actions: "selectSequenceViewDefaultFont:", "selectAlignmentViewDefaultFont:", "changeFont:",
// "configurePaths:", "browseForPath:".
class QMPreferencesWindowController : public QMWindowController
{
    Q_OBJECT

public:
    // Made on first use, kept until the application quits.
    static QMPreferencesWindowController &sharedInstance();

    QMPreferencesWindowController();
    ~QMPreferencesWindowController() override;

    // "Preferences".
    QString defaultNibName() const override;

    QDialog *pathsPanel() const { return m_pathsPanel; }
    QFontDialog *fontPanel();
    bool editedFontIsForAlignmentView() const { return m_editedFontIsForAlignmentView; }

    void selectSequenceViewDefaultFont(QObject *sender);
    void selectAlignmentViewDefaultFont(QObject *sender);
    // None means the system font at the system font size.
    void startFontSelectionWithCurrentFont(const std::optional<QFont> &font);
    // Writes the panel's font (the sender when it is a font panel, else the shared one) as
    // the name and size of the editor being edited.
    void changeFont(QObject *sender);

    void configurePaths(QObject *sender);
    // Chooses a folder for the key of the sender's "alternateTitle", as a sheet on the paths
    // panel.
    void browseForPath(QObject *sender);
    // Code 1 stores the panel's chosen folder for the sender's key; any other changes
    // nothing.
    void openPanelDidEnd(QFileDialog *panel, int returnCode, QObject *sender);

    // The tools-package controller's folder for a key ("pathToEMBOSS" ...); null for an
    // unknown key.
    static QString pathForKey(const QString &key);
    // False for an unknown key.
    static bool setPathForKey(const QString &path, const QString &key);
    static bool pathIsValidForKey(const QString &key);
    static QStringList pathKeys();

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindDefaultsControls();
    void bindPathControls();
    void updatePathControls(const QString &key);
    void updateFontFields();
    void saveFrame();
    static std::optional<QFont> fontFromDefaults(const QString &nameKey, const QString &sizeKey);

    QPointer<QDialog> m_pathsPanel;
    QPointer<QLabel> m_sequenceFontField;
    QPointer<QLabel> m_alignmentFontField;
    QPointer<QFontDialog> m_fontPanel;
    bool m_editedFontIsForAlignmentView = false;
    QList<QPointer<QLineEdit>> m_pathFields;
    QList<QPointer<QLabel>> m_validityMarks;
};
