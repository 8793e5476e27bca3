#pragma once

#include "analysis/QMSequenceAnalyzer.h"
#include "platform/InterfaceOwner.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>

#include <memory>
#include <vector>

// The progress sheet ("AnalysisStatus") of one analysis run: "Running <analysis>", the time
// remaining when the program reports progress, and Stop. It comes down on the window when
// the run starts and goes at the analyzer's will-end notification; an active controller
// keeps itself alive until the did-end notification.
class QMSequenceAnalysisController
    : public QObject,
      public platform::InterfaceOwner,
      public std::enable_shared_from_this<QMSequenceAnalysisController>
{
    Q_OBJECT

public:
    // Starts the analyzer under a sheet on the window; false when the interface file could
    // not be loaded or the program not started (no sheet is shown then).
    static bool runSequenceAnalyzer(const QMSequenceAnalyzerPtr &analyzer, QWidget *window);

    // None when the interface file cannot be loaded (the missing-resource alert has run).
    static std::shared_ptr<QMSequenceAnalysisController>
    withSequenceAnalyzer(const QMSequenceAnalyzerPtr &analyzer);
    ~QMSequenceAnalysisController() override;

    bool isActive() const { return m_active; }
    bool beginModalForWindow(QWidget *window);
    // Stops the analyzer after the current event.
    void cancel();

    // The remaining-time line for the portion done and the seconds elapsed.
    static QString remainingTimeDescription(float portionComplete, quint32 secondsElapsed);

    QDialog *statusPanel() const { return m_statusPanel; }
    QLabel *titleField() const { return m_titleField; }
    QLabel *descriptionField() const { return m_descriptionField; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void connectOutlets(platform::OutletBinder &outlets) override;

private:
    explicit QMSequenceAnalysisController(const QMSequenceAnalyzerPtr &analyzer);
    bool load();
    void analysisWillEnd();
    void analysisDidEnd();
    void analysisStatusUpdated();

    bool m_active = false;
    QMSequenceAnalyzerPtr m_analyzer;
    QPointer<QDialog> m_statusPanel;
    QPointer<QLabel> m_titleField;
    QPointer<QLabel> m_descriptionField;
    QPointer<QProgressBar> m_progressBar;
    QPointer<QPushButton> m_cancelButton;
    std::shared_ptr<QMSequenceAnalysisController> m_selfHold;
    std::vector<platform::ObserverToken> m_observations;
};
