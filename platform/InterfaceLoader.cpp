/*
 * Turns a form file into a widget tree wired to its owner. The file is read whole into memory and
 * parsed once to build the widgets and, for a window, once more to find the root's position.
 * Outlets are bound before actions are attached, so the owner already has its widgets when it is
 * asked for a target. A missing outlet undoes the load before any action is attached.
 */
#include "platform/InterfaceLoader.h"

#include "platform/ActionDispatcher.h"
#include "platform/InterfaceOwner.h"
#include "platform/RegularFile.h"
#include "platform/Responder.h"
#include "platform/WidgetFactory.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUiLoader>
#include <QWidget>
#include <QXmlStreamReader>

#include <optional>

namespace platform {

namespace {

// Interface files are a few hundred kilobytes at most.
constexpr qint64 MaximumFileSize = qint64(64) << 20;

// Asks the WidgetFactory first and leaves the classes it does not make to Qt. The name has to be
// set on factory widgets because outlets are looked up by it.
class Loader : public QUiLoader
{
public:
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        if (QWidget *widget = WidgetFactory::create(className, parent)) {
            widget->setObjectName(name);
            return widget;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// Null stands for the responder chain. An explicit "owner" is taken without asking whether the
// owner performs the action; that question is only put for controls whose target is neither of the
// two known words.
Responder *targetOf(QObject *object, InterfaceOwner *owner, bool isMenuItem)
{
    Responder *ownerTarget = owner ? owner->interfaceActionTarget() : nullptr;
    const QString target = object->property(ActionDispatcher::TargetProperty).toString();
    if (target == u"owner")
        return ownerTarget;
    if (target == u"firstResponder" || isMenuItem || !ownerTarget)
        return nullptr;
    return ownerTarget->respondsToAction(ActionDispatcher::actionName(object)) ? ownerTarget
                                                                               : nullptr;
}

void attachActions(QWidget *root, InterfaceOwner *owner)
{
    ActionDispatcher &dispatcher = ActionDispatcher::shared();
    QList<QObject *> objects = root->findChildren<QObject *>();
    // findChildren leaves out the root, which may itself be a menu or name an action.
    objects.prepend(root);
    for (QObject *object : std::as_const(objects)) {
        if (auto *menu = qobject_cast<QMenu *>(object))
            dispatcher.attachMenu(menu);
        if (ActionDispatcher::actionName(object).isEmpty())
            continue;
        if (auto *item = qobject_cast<QAction *>(object))
            dispatcher.attachMenuItem(item, targetOf(object, owner, true));
        else if (ActionDispatcher::isControl(object))
            dispatcher.attachControl(object, targetOf(object, owner, false));
    }
}

// Qt places a loaded form's window where the window system likes; the file's own position
// (the root widget's geometry) is read here.
std::optional<QPoint> rootPosition(QIODevice &file)
{
    // The form loader has already read the buffer, so parsing starts over.
    file.seek(0);
    QXmlStreamReader reader(&file);
    int widgetDepth = 0;
    bool inGeometry = false;
    std::optional<int> x;
    while (!reader.atEnd()) {
        reader.readNext();
        // Depth 1 is the root's own level, so the geometry of a child, at depth 2 or more, is
        // passed over. The root's closing tag ends the search without a position.
        if (reader.isEndElement() && reader.name() == u"widget" && --widgetDepth == 0)
            break;
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"widget") {
            ++widgetDepth;
        } else if (widgetDepth == 1 && reader.name() == u"property") {
            inGeometry = reader.attributes().value(QStringLiteral("name")) == u"geometry";
        } else if (widgetDepth == 1 && inGeometry && reader.name() == u"x") {
            x = reader.readElementText().toInt();
        } else if (widgetDepth == 1 && inGeometry && reader.name() == u"y" && x) {
            return QPoint(*x, reader.readElementText().toInt());
        }
    }
    return std::nullopt;
}

// Returns null so that load can log, report and give up in one statement; error may be null.
QWidget *failed(const QString &path, const QString &reason, QString *error)
{
    const QString message = QStringLiteral("Interface file %1: %2").arg(path, reason);
    qWarning("%s", qPrintable(message));
    if (error)
        *error = message;
    return nullptr;
}

} // namespace

QWidget *InterfaceLoader::load(const QString &path, InterfaceOwner *owner, QWidget *parent,
                               QString *error)
{
    QString reason;
    std::optional<QByteArray> contents = RegularFile::read(path, &reason, MaximumFileSize);
    if (!contents)
        return failed(path, reason, error);
    // The buffer reads contents in place, so contents must outlive it.
    QBuffer file(&*contents);
    file.open(QIODevice::ReadOnly);
    Loader loader;
    loader.setWorkingDirectory(QFileInfo(path).absoluteDir());
    QWidget *root = loader.load(&file, parent);
    if (!root)
        return failed(path, loader.errorString(), error);
    if (owner) {
        OutletBinder outlets(root);
        owner->connectOutlets(outlets);
        if (!outlets.missing().isEmpty()) {
            // Binding again over nothing clears the outlets that were found.
            OutletBinder none(nullptr);
            owner->connectOutlets(none);
            // The delete comes after the owner's outlets were cleared, so that they do not point
            // into the deleted tree.
            delete root;
            return failed(path,
                          QStringLiteral("missing outlets ") +
                              outlets.missing().join(QStringLiteral(", ")),
                          error);
        }
    }
    attachActions(root, owner);
    // A root that sits inside a parent's window is not moved to the file's position.
    if (root->isWindow()) {
        if (const std::optional<QPoint> position = rootPosition(file))
            root->move(*position);
    }
    return root;
}

} // namespace platform
