#pragma once

#include "app/QMInspection.h"
#include "platform/DependentKeyTable.h"
#include "platform/PrintInfo.h"
#include "platform/WindowController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <optional>

// The base of the system's window controllers: the interface file named by the class, extra
// interface files (parameter sheets) kept for the controller's life, its own print
// information, printing the view the subclass supplies, and default answers to the
// inspectors.
//
// Make one with its constructor, then init(), which fails when the class has no interface
// file. Actions: "print:", "printDocument:", "runPageLayout:".
class QMWindowController : public platform::WindowController, public QMInspection
{
    Q_OBJECT

public:
    QMWindowController();
    ~QMWindowController() override;

    // "inspectionUndoManager" depends on "window". Each subclass that declares dependencies
    // adds them after its base class's.
    static void registerDependentKeys(platform::DependentKeyTable &table);
    // The table of the object's class.
    virtual const platform::DependentKeyTable &dependentKeys() const;

    // The name of the class's interface file; none in the base.
    virtual QString defaultNibName() const;
    // The interface file's path in the bundle; none for no name (and, after the
    // missing-resource alert, for a missing file).
    static QString pathForNibNamed(const QString &name);
    virtual QString defaultNibPath() const;

    // Takes the class's interface file as the window's (loaded when first shown); false when
    // the class has none.
    bool init();

    // Loads the file with the controller as owner and keeps its top-level objects for the
    // controller's life; false when it cannot be loaded.
    bool loadExtraNibNamed(const QString &name);
    QList<QObject *> extraNibObjects() const;

    // The three print actions only.
    bool validateMenuItem(QAction *item) override;

    // A copy of the document's print information (the shared one without a document), made
    // at first use and configured once.
    platform::PrintInfo &printInfo();
    // Automatic pagination both ways, centred neither way.
    virtual void configurePrintInfo(platform::PrintInfo &printInfo);
    // The view to print at the printable page size; the base answers the window's content.
    virtual QWidget *printableViewWithPrintSize(const QSizeF &size);

    // The page-layout panel on the print information, as a sheet on the window.
    void runPageLayoutPanel();
    virtual void runPageLayout(QObject *sender);
    // Beeps when there is nothing to print.
    void printShowingPrintPanel(bool showPanels);
    // Without the print panel for a sender whose tag is 1.
    virtual void print(QObject *sender);
    virtual void printDocument(QObject *sender);
    virtual void pageLayoutPanelDidRun(bool accepted) { Q_UNUSED(accepted) }
    virtual void printOperationDidRun(bool success) { Q_UNUSED(success) }

    QString inspectionName() override;
    QWidget *inspectionView() override { return nullptr; }
    platform::AnyObject inspectionModel() override { return {}; }
    platform::AnyObject inspectionSelection() override { return {}; }
    platform::UndoManager *inspectionUndoManager() override { return undoManager(); }

signals:
    // The value of the key may have changed ("window", "document", "inspectionModel" ...).
    void valueChanged(const QString &key);

protected:
    // Tells observers of the key and of the keys that depend on it.
    void didChangeValueForKey(const QString &key);

private:
    std::optional<platform::PrintInfo> m_printInfo;
    QList<QPointer<QObject>> m_extraNibObjects;
};
