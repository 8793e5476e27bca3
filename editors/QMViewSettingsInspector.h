#pragma once

#include "editors/QMInspector.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QFontDialog;
class QMAlignmentView;
class QMSequenceView;
class QStackedWidget;

// The panel titled "View Settings" (interface file "InspectViewSettings"): the display
// settings of the inspected sequence or alignment view. Each control of the file names the
// view setting it shows (dynamic property "viewKey"); changing it sets the view's setting at
// once (settings are no model changes: there is nothing to undo). The font panel opened from
// here sets the inspected view's font.
class QMViewSettingsInspector : public QMInspector
{
    Q_OBJECT

public:
    // Made and registered with the inspector manager at the first call.
    static QMViewSettingsInspector *sharedInstance();

    QMViewSettingsInspector();
    ~QMViewSettingsInspector() override;

    // "InspectViewSettings".
    QString defaultNibName() const override;
    // "View Settings for %@", or "View Settings".
    QString windowTitleForName(const QString &name) const override;
    void update() override;

    // The inspected view behind the shown content, one of the two or none.
    QMSequenceView *sequenceView() const;
    QMAlignmentView *alignmentView() const;
    QWidget *shownContentView() const;
    QWidget *contentViewForUnknown() const { return m_contentViewForUnknown; }
    QWidget *contentViewForSequence() const { return m_contentViewForSequence; }
    QWidget *contentViewForAlignment() const { return m_contentViewForAlignment; }
    // The control that shows the setting in the content view; none when it has none.
    QWidget *controlForSetting(QWidget *contentView, const QString &key) const;

    // The inspected view's font; none with the empty content.
    std::optional<QFont> font() const;
    // Opens the font panel on that font; its choices reach changeFont().
    void selectFont(QObject *sender = nullptr);
    // Hands the font panel's choice to the inspected view.
    void changeFont(QObject *sender);
    QFontDialog *fontPanel();

    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    void bindControls(QWidget *contentView);
    void controlChanged(QWidget *control);
    void refreshControls();

    // The panel's views, owned by the panel, which lives as long as the inspector.
    QStackedWidget *m_contentViews = nullptr;
    QWidget *m_contentViewForUnknown = nullptr;
    QWidget *m_contentViewForSequence = nullptr;
    QWidget *m_contentViewForAlignment = nullptr;
    QList<QWidget *> m_controls;
    QFontDialog *m_fontPanel = nullptr;
    // The shown views; they go with their windows.
    QPointer<QMSequenceView> m_sequenceView;
    QPointer<QMAlignmentView> m_alignmentView;
    bool m_refreshing = false;
};
