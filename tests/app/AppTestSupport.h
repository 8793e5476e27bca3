/*
 * Supplies a window controller and a document whose answers are plain fields that a test sets
 * beforehand and reads afterwards, with helpers that make an edited object and empty the shared
 * document controller. The document names the test controller as its window controller class, so
 * opening its window leads to that class. Settings the controller needs while it is being created
 * go through static fields, which have to be filled before the window is made. Calls of interest
 * are recorded in counters and lists on the two objects.
 */
#pragma once

#include "app/QMDocument.h"
#include "app/QMDocumentWindowController.h"
#include "model/QMSequence.h"
#include "platform/DocumentController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QString>

#include <memory>

// The document window of the tests, from the fixtures folder.
inline QString fixturePath(const QString &name)
{
    return QStringLiteral(TARMELO_APP_FIXTURES "/") + name;
}

// Counts the replacements it sees; it can ask for an outlet the window lacks.
class TestWindowController : public QMDocumentWindowController
{
public:
    QString defaultNibPath() const override { return nibPath; }
    void connectOutlets(platform::OutletBinder &outlets) override
    {
        // The label is bound for every window, while the second outlet is asked for on demand, to
        // exercise a nib that does not have it.
        outlets.bind(contentLabel, QStringLiteral("contentLabel"));
        if (requiresMissingOutlet)
            outlets.bind(missingView, QStringLiteral("missingView"));
    }
    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override
    {
        // The base class still handles the replacement, so the window behaves as usual while being
        // counted.
        ++replacements;
        QMDocumentWindowController::editedObjectWasReplacedBy(oldObject, newObject);
    }
    void printOperationDidRun(bool success) override { printResults.append(success); }

    // The member initializers below copy these two when a controller is created; a later change
    // does not reach existing controllers. The values outlast a test, so one that changes them
    // affects the windows made after it.
    static inline QString nextNibPath;
    static inline bool nextRequiresMissingOutlet = false;
    QString nibPath = nextNibPath;
    bool requiresMissingOutlet = nextRequiresMissingOutlet;
    QLabel *contentLabel = nullptr;
    QLabel *missingView = nullptr;
    int replacements = 0;
    QList<bool> printResults;
};

// A single-sequence document over the test window; its format hooks answer what the test
// sets.
class TestSequenceDocument : public QMDocument
{
public:
    TestSequenceDocument() = default;
    explicit TestSequenceDocument(const platform::AnyObject &object) : QMDocument(object) {}

    WindowControllerClass windowControllerClass() const override
    {
        return windowControllerClassOf<TestWindowController>();
    }
    std::type_index editedObjectClass() const override { return typeid(QMSequence); }

    // Notes the operation asked about, then answers with the list the test has set.
    std::optional<QList<const QMFileFormat *>> formatsForSaveOperation(int operation) const override
    {
        operationsAsked.append(operation);
        return formats;
    }
    const QMFileFormat *defaultFormatForSaveOperation(int) const override { return defaultFormat; }
    std::optional<QByteArray> dataOfType(const QString &, platform::Error *error) override
    {
        // The error is written through without a check, so a caller must pass a place for it once
        // failWriting is set.
        if (failWriting) {
            *error = platform::Error::tarmeloError(QStringLiteral("Cannot write."));
            return std::nullopt;
        }
        return QByteArray("ACGT");
    }
    void editedObjectWasReplacedBy(const platform::AnyObject &oldObject,
                                   const platform::AnyObject &newObject) override
    {
        // Unlike the window controller, the document keeps the pair and does not pass the call on
        // to its base class.
        replaced.append({oldObject, newObject});
    }

    TestWindowController *controller() const
    {
        // The cast is unchecked. It holds because windowControllerClass names this class, and it
        // gives null while there is no window controller.
        return static_cast<TestWindowController *>(mainWindowController());
    }

    // No value and an empty list are different answers; it starts with no value.
    std::optional<QList<const QMFileFormat *>> formats;
    const QMFileFormat *defaultFormat = nullptr;
    // Mutable because the hook that fills it is const.
    mutable QList<int> operationsAsked;
    bool failWriting = false;
    QList<std::pair<platform::AnyObject, platform::AnyObject>> replaced;
};

inline platform::AnyObject newSequence()
{
    return platform::AnyObject(std::make_shared<QMSequence>());
}

// Takes every document out of the shared controller and lets them go.
inline void closeAllDocuments()
{
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    for (const auto &document : controller.documents())
        document->close();
    // Lets the events posted by the closing be handled before the caller goes on.
    QCoreApplication::processEvents();
}
