#pragma once

#include "platform/AnyObject.h"
#include "platform/Document.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

class QComboBox;
class QMDocumentWindowController;
class QMFileFormat;
class QMWindowController;

// Posted around a replacement of the edited object; object: the document (as
// const platform::Document *), no user info.
inline const QString QMDocumentEditedObjectWillChange =
    QStringLiteral("QMDocumentEditedObjectWillChange");
inline const QString QMDocumentEditedObjectDidChange =
    QStringLiteral("QMDocumentEditedObjectDidChange");
// Posted around every save; object: the document. Both carry the same dictionary: the target
// URL (QUrl), the document type and the save operation's code, the did-save one also whether
// it succeeded and, when it failed with one, the error (platform::Error).
inline const QString QMDocumentWillSave = QStringLiteral("QMDocumentWillSave");
inline const QString QMDocumentDidSave = QStringLiteral("QMDocumentDidSave");
inline const QString QMDocumentURLKey = QStringLiteral("URL");
inline const QString QMDocumentTypeKey = QStringLiteral("Type");
inline const QString QMDocumentOperationKey = QStringLiteral("Operation");
inline const QString QMDocumentSuccessKey = QStringLiteral("Success");
inline const QString QMDocumentErrorKey = QStringLiteral("Error");

// The codes the format hooks receive.
enum QMDocumentSaveOperation : int
{
    QMDocumentSaveOperationSave = 1,   // Save and Save As
    QMDocumentSaveOperationExport = 2, // Save To
};

// The base of the system's documents: one model object, the edited object, replaced with
// notifications; the single main window controller made from a class hook; a save panel
// whose format pop-up ("DocTypeView") lists the formats the subclass offers, separately for
// saving and exporting; notifications around every save; printing through the main window
// controller. Subclasses name their window-controller class and the class an edited object
// must have.
class QMDocument : public platform::Document
{
    Q_OBJECT

public:
    // A maker of plain (uninitialised) controllers of the class; none for no window.
    using WindowControllerClass = std::function<std::unique_ptr<QMDocumentWindowController>()>;
    template <typename T> static WindowControllerClass windowControllerClassOf()
    {
        return [] { return std::make_unique<T>(); };
    }

    QMDocument();
    // Holds the object without class test and without notifications.
    explicit QMDocument(const platform::AnyObject &editedObject);
    ~QMDocument() override;

    virtual WindowControllerClass windowControllerClass() const = 0;
    virtual std::type_index editedObjectClass() const = 0;

    platform::AnyObject editedObject() const { return m_editedObject; }
    // Ignores an object of another class than editedObjectClass and the current object;
    // none is accepted.
    void setEditedObject(const platform::AnyObject &object);
    // After a replacement; nothing in the base.
    virtual void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                           const platform::AnyObject &newObject);

    // One controller of windowControllerClass, handling the edited object and closing the
    // document with its window. A controller that cannot be made or loaded takes the
    // document out of the document controller.
    void makeWindowControllers() override;
    // The first window controller, or none.
    QMWindowController *mainWindowController() const;

    // While the save panel being prepared is for the export command (Save To).
    bool isExporting() const { return m_exporting; }
    bool saveToURL(const QUrl &url, const QString &typeName, SaveOperationType operation,
                   platform::Error *error) override;

    // The formats the save panel offers for the code; none keeps the panel plain.
    virtual std::optional<QList<const QMFileFormat *>> formatsForSaveOperation(int operation) const;
    // The format preselected; none selects the first.
    virtual const QMFileFormat *defaultFormatForSaveOperation(int operation) const;
    bool prepareSavePanel(platform::SavePanel &panel) override;
    // The pop-up's action: the panel allows the extensions of the selected format's type,
    // "seq" when it has none.
    void savePanelChangeDocumentType(QObject *sender);
    QString fileTypeFromLastRunSavePanel() const override;

    std::unique_ptr<platform::PrintOperation>
    printOperationWithSettings(const QVariantMap &settings, platform::Error *error) override;

    // Run after a new document's windows were shown when its creator asked for it.
    virtual void performSpecialSetup() {}

    void connectOutlets(platform::OutletBinder &outlets) override;

signals:
    // Key-value observation of "editedObject", after the did-change notification.
    void editedObjectChanged(const platform::AnyObject &oldObject,
                             const platform::AnyObject &newObject);

private:
    platform::AnyObject m_editedObject;
    bool m_exporting = false;
    // "DocTypeView", loaded at the first panel that offers formats.
    QPointer<QWidget> m_savePanelAccessoryView;
    QComboBox *m_savePanelDocTypePopUp = nullptr;
    bool m_savePanelOffersFormats = false;
};
