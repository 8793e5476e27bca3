#pragma once

#include "app/QMDocumentWindowController.h"

#include <QPointer>
#include <QTimer>

#include <QWebEngineView>

// The window of a molecular structure (interface file "MoleculeStructure"): a web view
// showing the page "JmolApplet" of the resources over the molecule viewer of the tools
// package's "share/jmol" folder. Once a load has finished it asks the page every 0.2 s
// whether the viewer is ready, then hands it the structure's text. The text reaches the
// page as one JSON string literal, never as script source. Printed landscape.
class QMMoleculeStructureWindowController : public QMDocumentWindowController
{
    Q_OBJECT

public:
    static constexpr int AppletReadyCheckInterval = 200; // ms

    QMMoleculeStructureWindowController();
    ~QMMoleculeStructureWindowController() override;

    // Makes the interface file's web view class known to the interface loader.
    static void registerInterfaceClasses();

    // "MoleculeStructure".
    QString defaultNibName() const override;

    QWebEngineView *webView() const { return m_webView; }
    // Whether the page has been handed the structure.
    bool hasPassedMolecule() const { return m_passedMolecule; }

    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void configurePrintInfo(platform::PrintInfo &printInfo) override;

    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override;

    void connectOutlets(platform::OutletBinder &outlets) override;

signals:
    // After the page was handed the structure's text.
    void moleculePassed();

protected:
    void windowDidLoad() override;

private:
    void updateView();
    void showMissingViewerAlert();
    void loadFinished(bool ok);
    void handleAppletReadyCheckTimer();
    void passMolecule();

    QPointer<QWebEngineView> m_webView;
    QTimer m_appletReadyCheckTimer;
    bool m_readyCheckPending = false;
    bool m_passedMolecule = false;
};
