#pragma once

#include "analysis/QMConnectedSequenceView.h"
#include "app/QMWindowController.h"
#include "model/QMSequence.h"
#include "platform/NotificationCenter.h"
#include "platform/QMRange.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The base of the windows that show an analysis result belonging to no document: the
// analysis type in the title (after the analysed sequence's name, which it follows), the
// program's raw output for Save To, and the document's sequence view in which a chosen
// result is selected. The analysis command gives the window to the application controller,
// which keeps it until it closes.
//
// Actions: "saveDocument:", "saveDocumentAs:" and "saveDocumentTo:" (all three save the raw
// output elsewhere; only Save To is enabled, and only with raw output).
class QMResultWindowController : public QMWindowController
{
    Q_OBJECT

public:
    QMResultWindowController();
    ~QMResultWindowController() override;

    // Makes the result windows' own view classes known to the interface loader.
    static void registerInterfaceClasses();

    QString analysisType() const { return m_analysisType; }
    void setAnalysisType(const QString &analysisType);
    const QMSequencePtr &analysedSequence() const { return m_analysedSequence; }
    void setAnalysedSequence(const QMSequencePtr &sequence);
    QMRange analysedSequenceRange() const { return m_analysedSequenceRange; }
    void setAnalysedSequenceRange(QMRange range);
    const std::optional<QByteArray> &analysisRawOutput() const { return m_analysisRawOutput; }
    void setAnalysisRawOutput(const std::optional<QByteArray> &output)
    {
        m_analysisRawOutput = output;
    }
    // "txt" while unset.
    QString fileTypeForAnalysisRawOutput() const;
    void setFileTypeForAnalysisRawOutput(const QString &type) { m_fileType = type; }
    const std::shared_ptr<QMConnectedSequenceView> &connectedSequenceView() const
    {
        return m_connectedSequenceView;
    }
    void setConnectedSequenceView(const std::shared_ptr<QMConnectedSequenceView> &view);

    // Updates contents and title, centres the window on the screen and shows it.
    virtual void showResultWindow();
    virtual void updateTitle();
    virtual void updateContents() {}
    virtual void sequenceDidChange(const platform::Notification &notification);

    // The name proposed for the raw output: "<sequence> <type>", either alone, or "results";
    // characters a file name cannot hold become "-"; then the extension.
    QString proposedFileName() const;
    void saveDocumentTo(QObject *sender = nullptr);
    // Writes the raw output unchanged; false (after an alert) when that fails.
    bool writeRawOutputToPath(const QString &path);

    bool validateMenuItem(QAction *item) override;

protected:
    void windowDidLoad() override;

private:
    QString m_analysisType = QStringLiteral("");
    QMSequencePtr m_analysedSequence;
    QMRange m_analysedSequenceRange{0, 0xffffffffu};
    std::optional<QByteArray> m_analysisRawOutput;
    QString m_fileType;
    std::shared_ptr<QMConnectedSequenceView> m_connectedSequenceView;
    platform::ObserverToken m_sequenceObservation;
};
