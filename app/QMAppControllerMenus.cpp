// The application controller's menu commands, document factories, tools and help pages.
#include "app/QMAppController.h"

#include "app/QMDocument.h"
#include "app/QMHelpWindowController.h"
#include "app/QMPreferencesWindowController.h"
#include "app/QMSequenceSelector.h"
#include "model/QMSequenceArray.h"
#include "platform/ActionDispatcher.h"
#include "platform/AlertPresenter.h"
#include "platform/ReleaseLater.h"
#include "platform/UserDefaults.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The key under which the sequence factories look up their maker; the sequence document class has
// to register under exactly this name.
const QString SequenceDocumentClassName = QStringLiteral("QMSequenceDocument");
const QString ShowEMBOSSMenuAction = QStringLiteral("showEMBOSSMenu:");
// Read in two places: registerMenuActions() makes an action of each, and validateMenuItem() turns
// off those without a toggle.
const QStringList InspectorToggleActions = {
    QStringLiteral("toggleFeatureTableInspector:"), QStringLiteral("toggleOutlineInspector:"),
    QStringLiteral("togglePropertiesInspector:"), QStringLiteral("toggleViewSettingsInspector:")};
const QString LaunchEMBOSSToolAction = QStringLiteral("launchEMBOSSTool:");
const QString EMBOSSLauncherName = QStringLiteral("embosslauncher");
// An EMBOSS submenu of no more items has not been filled yet.
constexpr int UnfilledEMBOSSMenuItems = 3;
// Programs are inserted before the item of this tag.
constexpr int EMBOSSProgramsInsertionTag = -1;
// Systems up to 10.4 start X11 programs through the X11 application.
constexpr int NewestX11ThroughOpenSystemVersion = 0x104F;

// The values are a contract with the tags that menu items carry, since showHelp() passes the
// sender's tag straight on. validateMenuItem() also relies on 21 to 23 being exactly the pages
// that need an address.
enum HelpTag : int
{
    HelpBookTag = 0,
    ReadMeTag = 10,
    ReleaseNotesTag = 11,
    FAQTag = 12,
    ProductPageTag = 20,
    AuthorPageTag = 21,
    ToolsPackagePageTag = 22,
    FeedbackTag = 23,
    DatabasesTag = 50,
    DatabaseQueriesTag = 51,
    StadenTag = 80,
    EMBOSSTag = 81,
};

// A help page that needs no code of its own: showHelpWindowWithTag() finds it by tag, so a further
// page takes a tag and a row in the table.
struct HelpDocument
{
    int tag;
    const char *fileName;
    const char *title;
};
const HelpDocument HelpDocuments[] = {
    {DatabasesTag, "Databases", "Databases"},
    {DatabaseQueriesTag, "Database Queries", "Database Queries"},
    {StadenTag, "Staden", "Staden Tools"},
    {EMBOSSTag, "EMBOSS", "EMBOSS Tools"},
};

// Used for validation only. The launch methods below name their programs themselves, so a changed
// program name has to change in both places.
const std::pair<const char *, const char *> StadenActions[] = {
    {"launchSpin:", "spin"},
    {"launchGap4:", "gap4"},
    {"launchPregap4:", "pregap4"},
    {"launchTrev:", "trev"},
};

bool isExecutableFile(const QString &path)
{
    // isFile() is needed because directories usually carry the execute permission too. An empty
    // path counts as not executable.
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.isExecutable();
}

void runAlert(const QString &message, const QString &information)
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttonTitles = {QStringLiteral("OK")};
    platform::AlertPresenter::current().runModal(alert);
}

// The item titled so, else a new one placed before the insertion-tag item (or at the end).
QAction *itemTitledOrInserted(QMenu *menu, const QString &title)
{
    // Stays null when the menu has no insertion-tag item, and insertAction() then appends.
    QAction *before = nullptr;
    for (QAction *item : menu->actions()) {
        // The title is looked for in the whole menu, also behind the insertion point, so filling a
        // menu twice finds the items of the first time.
        if (item->text() == title)
            return item;
        // Only the first item with the tag marks the place. Since each new item goes directly
        // before it, items keep the order of the calls: A, then B, gives A, B, marker.
        if (!before && platform::ActionDispatcher::tag(item) == EMBOSSProgramsInsertionTag)
            before = item;
    }
    auto *item = new QAction(title, menu);
    menu->insertAction(before, item);
    return item;
}

} // namespace

void QMAppController::registerMenuActions()
{
    // The names are those that the interface files give their menu items. Every handler has the
    // same signature, so that one table and one lambda serve them all.
    const std::pair<const char *, void (QMAppController::*)(QObject *)> actions[] = {
        {"newSingleSequenceDocument:", &QMAppController::newSingleSequenceDocument},
        {"newMultiSequenceDocument:", &QMAppController::newMultiSequenceDocument},
        {"newDatabaseDocument:", &QMAppController::newDatabaseDocument},
        {"openSequences:", &QMAppController::openSequences},
        {"showPreferences:", &QMAppController::showPreferences},
        {"showHelp:", &QMAppController::showHelp},
        {"showEMBOSSMenu:", &QMAppController::showEMBOSSMenu},
        {"launchEMBOSSTool:", &QMAppController::launchEMBOSSTool},
        {"launchSpin:", &QMAppController::launchSpin},
        {"launchGap4:", &QMAppController::launchGap4},
        {"launchPregap4:", &QMAppController::launchPregap4},
        {"launchTrev:", &QMAppController::launchTrev},
        {"checkForNewAppVersion:", &QMAppController::checkForNewAppVersion},
    };
    for (const auto &[name, handler] : actions)
        addAction(QString::fromLatin1(name),
                  [this, handler](QObject *sender) { (this->*handler)(sender); });
    // The toggle is looked up when the command runs, not here: the constructor registers these
    // actions before any editor can have set one. Until then the action does nothing.
    for (const QString &toggle : InspectorToggleActions) {
        addAction(toggle, [this, toggle](QObject *sender) {
            if (const auto run = m_inspectorToggles.value(toggle))
                run(sender);
        });
    }
}

// Documents

void QMAppController::registerUntitledDocumentMaker(const QString &className,
                                                    UntitledDocumentMaker maker)
{
    // A second registration for the same class replaces the first.
    m_untitledDocumentMakers.insert(className, std::move(maker));
}

std::shared_ptr<QMDocument> QMAppController::makeUntitledDocumentOfClass(
    const QString &className, const platform::AnyObject &object, platform::Error *error)
{
    // Cleared first, so that a caller reusing its error object does not see an old message. If a
    // maker exists but answers none, the error stays empty, since makers are not given it.
    if (error)
        *error = {};
    const UntitledDocumentMaker maker = m_untitledDocumentMakers.value(className);
    if (maker)
        return maker(object);
    // "New" would otherwise do nothing and say nothing.
    if (error)
        *error = platform::Error::tarmeloError(
            QStringLiteral("A new document of the kind %1 cannot be made: this application has "
                           "no maker for it.")
                .arg(className));
    return nullptr;
}

std::shared_ptr<QMDocument>
QMAppController::makeUntitledSequenceDocumentAsAlignment(bool alignment, platform::Error *error)
{
    // The same document class and maker serve both kinds; the object handed over makes the
    // difference: an empty array for an alignment, an empty sequence for a single one.
    const platform::AnyObject empty = alignment
                                          ? platform::AnyObject(QMSequenceArray::array())
                                          : platform::AnyObject(std::make_shared<QMSequence>());
    return makeUntitledDocumentOfClass(SequenceDocumentClassName, empty, error);
}

std::shared_ptr<QMDocument>
QMAppController::makeUntitledSequenceDocumentWithObject(const platform::AnyObject &object,
                                                        platform::Error *error)
{
    return makeUntitledDocumentOfClass(SequenceDocumentClassName, object, error);
}

std::shared_ptr<QMDocument>
QMAppController::makeUntitledTraceDocumentWithObject(const platform::AnyObject &object,
                                                     platform::Error *error)
{
    return makeUntitledDocumentOfClass(QMTraceDocumentClassName, object, error);
}

std::shared_ptr<QMDocument>
QMAppController::makeUntitledMoleculeStructureDocumentWithObject(const platform::AnyObject &object,
                                                                 platform::Error *error)
{
    return makeUntitledDocumentOfClass(QMMoleculeStructureDocumentClassName, object, error);
}

std::shared_ptr<QMDocument>
QMAppController::makeUntitledDatabaseDocumentError(platform::Error *error)
{
    // There is no object to show yet, so the maker gets an empty one.
    return makeUntitledDocumentOfClass(QMDatabaseDocumentClassName, {}, error);
}

std::shared_ptr<QMDocument>
QMAppController::openUntitledDocument(std::shared_ptr<QMDocument> document, bool display,
                                      bool specialSetup)
{
    // A maker that made nothing has said why.
    if (!document)
        return nullptr;
    // Listed even when no window is wanted, so that documents() knows it from here on and
    // closeEverything() reaches it.
    addDocument(document);
    if (shouldCreateUI() && display) {
        document->makeWindowControllers();
        document->showWindows();
        // Runs after the windows are on screen, and not at all for a document opened without
        // display.
        if (specialSetup)
            document->performSpecialSetup();
    }
    return document;
}

std::shared_ptr<QMDocument>
QMAppController::openUntitledSequenceDocumentAsAlignment(bool alignment, bool display,
                                                         bool specialSetup, platform::Error *error)
{
    return openUntitledDocument(makeUntitledSequenceDocumentAsAlignment(alignment, error), display,
                                specialSetup);
}

std::shared_ptr<QMDocument> QMAppController::openUntitledSequenceDocumentWithObject(
    const platform::AnyObject &object, bool display, bool specialSetup, platform::Error *error)
{
    return openUntitledDocument(makeUntitledSequenceDocumentWithObject(object, error), display,
                                specialSetup);
}

std::shared_ptr<QMDocument> QMAppController::openUntitledTraceDocumentWithObject(
    const platform::AnyObject &object, bool display, bool specialSetup, platform::Error *error)
{
    return openUntitledDocument(makeUntitledTraceDocumentWithObject(object, error), display,
                                specialSetup);
}

std::shared_ptr<QMDocument> QMAppController::openUntitledMoleculeStructureDocumentWithObject(
    const platform::AnyObject &object, bool display, bool specialSetup, platform::Error *error)
{
    return openUntitledDocument(makeUntitledMoleculeStructureDocumentWithObject(object, error),
                                display, specialSetup);
}

std::shared_ptr<QMDocument>
QMAppController::openUntitledDatabaseDocumentAndDisplay(bool display, bool specialSetup,
                                                        platform::Error *error)
{
    return openUntitledDocument(makeUntitledDatabaseDocumentError(error), display, specialSetup);
}

std::shared_ptr<platform::Document> QMAppController::makeUntitledDocumentOfType(const QString &,
                                                                                platform::Error *)
{
    // The error is left untouched, so a caller learns of the refusal from the empty answer alone.
    return nullptr;
}

std::shared_ptr<platform::Document>
QMAppController::openUntitledDocumentAndDisplay(bool display, platform::Error *error)
{
    // Leads the document controller's general way of opening an untitled document into the
    // factories; openLaunchDocuments() comes through here.
    return openUntitledSequenceDocumentAsAlignment(false, display, false, error);
}

QList<QMSequencePtr> QMAppController::sequencesInOpenDocuments() const
{
    QList<QMSequencePtr> sequences;
    // Follows the order of the open documents. Nothing removes duplicates, so a sequence held by
    // two documents is listed twice.
    for (const std::shared_ptr<platform::Document> &document : documents()) {
        // Documents of other kinds give null here and are passed over.
        const auto *held = qobject_cast<const QMDocument *>(document.get());
        if (!held)
            continue;
        // The edited object is tried as a single sequence first and then as an array; a document
        // holding neither, such as a trace, adds nothing.
        if (const QMSequencePtr sequence = held->editedObject().as<QMSequence>())
            sequences.append(sequence);
        else if (const QMSequenceArrayPtr members = held->editedObject().as<QMSequenceArray>())
            sequences.append(members->sequences());
    }
    return sequences;
}

void QMAppController::setApplicationCommand(const QString &action,
                                            std::function<void(QObject *)> command)
{
    // The action is added once per name. It looks its command up at each run, so setting another
    // command later needs no new registration.
    if (!m_applicationCommands.contains(action))
        addAction(action, [this, action](QObject *sender) {
            // Works on a copy, so a command may replace itself while it runs.
            if (const auto run = m_applicationCommands.value(action))
                run(sender);
        });
    // An empty command is stored too: the name stays known, and validateMenuItem() then turns the
    // item off.
    m_applicationCommands.insert(action, std::move(command));
}

// Menu actions

void QMAppController::newDocument(QObject *sender)
{
    newSingleSequenceDocument(sender);
}

void QMAppController::newSingleSequenceDocument(QObject *sender)
{
    platform::Error error;
    // A missing document without a description is passed over quietly: presentError() would have
    // nothing to tell.
    if (!openUntitledSequenceDocumentAsAlignment(
            false, true, platform::ActionDispatcher::tag(sender) == 1, &error) &&
        !error.description.isEmpty())
        presentError(error);
}

void QMAppController::newMultiSequenceDocument(QObject *sender)
{
    platform::Error error;
    if (!openUntitledSequenceDocumentAsAlignment(
            true, true, platform::ActionDispatcher::tag(sender) == 1, &error) &&
        !error.description.isEmpty())
        presentError(error);
}

void QMAppController::newDatabaseDocument(QObject *)
{
    platform::Error error;
    if (!openUntitledDatabaseDocumentAndDisplay(true, false, &error) &&
        !error.description.isEmpty())
        presentError(error);
}

void QMAppController::openSequences(QObject *)
{
    // Without a selector the command ends quietly.
    const std::shared_ptr<QMSequenceSelector> selector = QMSequenceSelector::sequenceSelector();
    if (!selector)
        return;
    selector->setAllowsMultipleSelection(true);
    selector->setTitle(QStringLiteral("Open sequences"));
    selector->setPrompt(QStringLiteral("Open"));
    // Any answer but 1 counts as cancelled.
    if (selector->runModal() != 1)
        return;
    // Each sequence gets its own document. No error object is passed, so one that cannot be opened
    // is skipped and the rest still open.
    for (const QMSequencePtr &sequence : selector->selectedSequences())
        openUntitledSequenceDocumentWithObject(platform::AnyObject(sequence), true, false, nullptr);
}

void QMAppController::showPreferences(QObject *)
{
    QMPreferencesWindowController::sharedInstance().showWindow();
}

void QMAppController::showHelp(QObject *sender)
{
    // False means an unknown tag, or an address that is empty or of a kind not handed on.
    if (!showHelpWindowWithTag(platform::ActionDispatcher::tag(sender)))
        QApplication::beep();
}

// Help

bool QMAppController::bringForthHelpWindowWithTag(int tag)
{
    // The stray list also holds other kinds of controllers; the cast skips those.
    for (const std::unique_ptr<platform::WindowController> &kept : m_strayWindowControllers) {
        auto *help = qobject_cast<QMHelpWindowController *>(kept.get());
        if (help && help->tag() == tag) {
            help->showWindow();
            return true;
        }
    }
    return false;
}

bool QMAppController::showHelpWindowWithTag(int tag)
{
    // Looking for an open window first is what keeps it to one window per tag.
    if (bringForthHelpWindowWithTag(tag))
        return true;
    std::unique_ptr<QMHelpWindowController> help;
    switch (tag) {
    // The window is kept under the read-me's tag, so tags 0 and 10 share one window.
    case HelpBookTag:
        // Linux has no help book; the read-me is the application's guide.
        return showHelpWindowWithTag(ReadMeTag);
    case ReadMeTag:
        help = QMHelpWindowController::readMeWindowController();
        break;
    case ReleaseNotesTag:
        help = QMHelpWindowController::releaseNotesWindowController();
        break;
    case FAQTag:
        help = QMHelpWindowController::FAQWindowController();
        break;
    // These open in the desktop's own program, so no controller is made and no window is kept for
    // them.
    case ProductPageTag:
    case AuthorPageTag:
    case ToolsPackagePageTag:
    case FeedbackTag:
        return openHelpAddress(tag);
    default: {
        // Tags without a case of their own are looked up in the table: 80 finds the Staden page,
        // while 99 finds nothing and gives false.
        const auto document = std::find_if(std::begin(HelpDocuments), std::end(HelpDocuments),
                                           [tag](const HelpDocument &d) { return d.tag == tag; });
        if (document == std::end(HelpDocuments))
            return false;
        help = QMHelpWindowController::helpWindowControllerWithFileName(
            QString::fromLatin1(document->fileName), QString::fromLatin1(document->title));
    }
    }
    // The tag was known but its document could not be had. True keeps showHelp() from beeping.
    if (!help)
        return true;
    // Set before the controller is stored, since bringForthHelpWindowWithTag() finds it by this
    // tag the next time.
    help->setTag(tag);
    // The move below empties the owning pointer. The plain one stays valid because the object
    // itself does not move, only its ownership.
    QMHelpWindowController *shown = help.get();
    addStrayWindowController(std::move(help));
    shown->showWindow();
    return true;
}

// Answers the configured text for the web and mail tags and an empty string for any other tag.
// validateMenuItem() takes an empty answer as a reason to turn an item off.
QString QMAppController::helpAddressForTag(int tag) const
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standardUserDefaults();
    switch (tag) {
    case ProductPageTag:
        return defaults.stringForKey(QMHelpProductPageKey);
    case AuthorPageTag:
        return defaults.stringForKey(QMHelpAuthorPageKey);
    case ToolsPackagePageTag:
        return defaults.stringForKey(QMHelpToolsPackagePageKey);
    case FeedbackTag: {
        const QString address = defaults.stringForKey(QMHelpFeedbackAddressKey).trimmed();
        // An address that is already a mail link is used as it stands, so the configured subject
        // is not added to it.
        if (address.isEmpty() || address.startsWith(QLatin1String("mailto:")))
            return address;
        QUrl mail(QStringLiteral("mailto:") + address);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("subject"),
                           defaults.stringForKey(QMHelpFeedbackSubjectKey));
        // The subject is encoded as part of the URL: "New idea" becomes subject=New%20idea.
        mail.setQuery(query);
        return mail.toString(QUrl::FullyEncoded);
    }
    default:
        return {};
    }
}

// Addresses come from the settings, so only web pages and mail go to the desktop.
bool QMAppController::openHelpAddress(int tag)
{
    const QUrl address(helpAddressForTag(tag).trimmed());
    if (address.isEmpty() && tag == ProductPageTag)
        return showHelpWindowWithTag(ReadMeTag);
    // QUrl gives the scheme in lower case, so "HTTPS:" matches as well. An address without a
    // scheme is refused.
    const QString scheme = address.scheme();
    if (address.isEmpty() || !(scheme == u"http" || scheme == u"https" || scheme == u"mailto"))
        return false;
    // The desktop's answer is not looked at: true means that the address was handed over, not that
    // a page appeared.
    QDesktopServices::openUrl(address);
    return true;
}

bool QMAppController::showHelpForEMBOSSCommand(const QString &programName)
{
    // An empty folder means there are no manual pages to show. Otherwise the program name makes
    // the file name: "needle" gives needle.html in that folder.
    const QString folder = QMQuarrowController::sharedInstance().pathToEMBOSSHTMLDocs();
    if (folder.isEmpty())
        return false;
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(folder + QLatin1Char('/') + programName + QStringLiteral(".html")));
}

// Stray window controllers

void QMAppController::addStrayWindowController(
    std::unique_ptr<platform::WindowController> controller)
{
    if (!controller)
        return;
    // The lambda needs a plain pointer because the owning one moves into the list below. It serves
    // as the key by which strayWindowWillClose() finds the entry.
    platform::WindowController *kept = controller.get();
    connect(kept, &platform::WindowController::windowWillClose, this,
            [this, kept] { strayWindowWillClose(kept); });
    // From here on this list is the owner; the controller leaves it through
    // strayWindowWillClose().
    m_strayWindowControllers.push_back(std::move(controller));
}

void QMAppController::strayWindowWillClose(platform::WindowController *controller)
{
    const auto kept =
        std::find_if(m_strayWindowControllers.begin(), m_strayWindowControllers.end(),
                     [controller](const std::unique_ptr<platform::WindowController> &c) {
                         return c.get() == controller;
                     });
    // A controller that was taken out already is ignored, so a repeated close signal does no harm.
    if (kept == m_strayWindowControllers.end())
        return;
    // Code of the closing window still runs for it until the current event ends.
    std::shared_ptr<platform::WindowController> last(std::move(*kept));
    // Only an emptied slot goes here; the controller itself was moved out above and lives on.
    m_strayWindowControllers.erase(kept);
    platform::releaseAfterCurrentEvent(std::move(last));
}

QList<platform::WindowController *> QMAppController::strayWindowControllers() const
{
    // A copy of plain pointers that owns nothing: callers may close controllers while walking it,
    // but should not keep it, as an entry dies soon after its window closes.
    QList<platform::WindowController *> controllers;
    for (const std::unique_ptr<platform::WindowController> &kept : m_strayWindowControllers)
        controllers.append(kept.get());
    return controllers;
}

// Menus

void QMAppController::checkForNewAppVersion(QObject *)
{
    if (m_checkForNewAppVersionHook)
        m_checkForNewAppVersionHook();
}

bool QMAppController::validateMenuItem(QAction *item)
{
    // Decides by the action name, first match wins; what no test claims goes to the document
    // controller at the end. For the EMBOSS submenu the call also fills the menu, so it does more
    // than answer.
    const QString action = platform::ActionDispatcher::actionName(item);
    if (action == u"checkForNewAppVersion:")
        return bool(m_checkForNewAppVersionHook);
    if (InspectorToggleActions.contains(action))
        return bool(m_inspectorToggles.value(action));
    // contains() tells a command that was set empty, which is off, from a name unknown here, which
    // goes on to the tests below.
    if (m_applicationCommands.contains(action))
        return bool(m_applicationCommands.value(action));
    const QMQuarrowController &tools = QMQuarrowController::sharedInstance();
    if (action == u"showHelp:") {
        const int tag = platform::ActionDispatcher::tag(item);
        // Tags 21 to 23 need a configured address. The others are on: 20 falls back to the
        // read-me, and 10 or 81 open a help window.
        return tag < AuthorPageTag || tag > FeedbackTag || !helpAddressForTag(tag).isEmpty();
    }
    if (action == ShowEMBOSSMenuAction) {
        // Filling waits until the menu is first shown, so that launching does not wait for the
        // program list. A menu of 3 items is filled, one of 4 is left alone; if few programs leave
        // it at 3 or less, the next fill finds its items by title and adds no duplicates.
        if (QMenu *menu = item->menu(); menu && menu->actions().size() <= UnfilledEMBOSSMenuItems)
            populateEMBOSSMenu(menu);
        return true;
    }
    // An item without a program name stands for the launcher, so it depends on the launcher's
    // script. Items that name a program pass on to the document controller.
    if (action == LaunchEMBOSSToolAction && item->data().toString().isEmpty())
        return isExecutableFile(
            tools.pathToEMBOSSCommand(EMBOSSLauncherName + QStringLiteral(".kaptn")));
    // A Staden item is on only while its program is there and can be executed; the path is asked
    // for at each validation, not remembered.
    for (const auto &[stadenAction, program] : StadenActions) {
        if (action == QLatin1String(stadenAction))
            return isExecutableFile(tools.pathToStadenCommand(QString::fromLatin1(program)));
    }
    return platform::DocumentController::validateMenuItem(item);
}

void QMAppController::prepareMainMenu(QMenuBar *bar)
{
    if (!bar)
        return;
    // findChildren() searches all levels, so the EMBOSS menu is found wherever it hangs below the
    // bar.
    for (QMenu *menu : bar->findChildren<QMenu *>()) {
        if (platform::ActionDispatcher::actionName(menu) != ShowEMBOSSMenuAction)
            continue;
        QAction *item = menu->menuAction();
        // validateMenuItem() reads the action name from the item it is given, so the submenu's own
        // item needs the name too; until now only the menu carried it.
        item->setProperty(platform::ActionDispatcher::ActionProperty, ShowEMBOSSMenuAction);
        menu->setToolTipsVisible(true);
        // Items that carry a submenu are not validated with their menu: the submenu asks.
        connect(menu, &QMenu::aboutToShow, this, [this, item] { validateMenuItem(item); });
    }
}

void QMAppController::populateEMBOSSMenu(QMenu *menu)
{
    // An empty answer is kept as well: if the tools package turns up later, its programs appear
    // only after a restart.
    if (!m_EMBOSSPrograms) {
        const QMQuarrowController &tools = QMQuarrowController::sharedInstance();
        m_EMBOSSPrograms.emplace(tools.EMBOSSCommandCategories(),
                                 tools.EMBOSSCommandDescriptions());
    }
    populateEMBOSSMenuWithPrograms(menu, m_EMBOSSPrograms->first, m_EMBOSSPrograms->second);
}

void QMAppController::populateEMBOSSMenuWithPrograms(QMenu *menu, const QStringList &categories,
                                                     const QList<QVariantMap> &descriptions)
{
    if (!menu)
        return;
    // Maps a full category path to its menu. The empty path is the top menu, so a program without
    // a category goes there directly.
    QHash<QString, QMenu *> menus{{QString(), menu}};
    for (const QString &category : categories) {
        QMenu *level = menu;
        // A colon separates the levels: "Alignment:Global" gives a submenu Alignment holding a
        // submenu Global. A later "Alignment:Local" finds Alignment by title and adds only Local.
        for (const QString &name : category.split(QLatin1Char(':'))) {
            QAction *item = itemTitledOrInserted(level, name);
            // An item that already has a submenu, from the interface file or from an earlier
            // category, is used as it is.
            if (!item->menu()) {
                auto *submenu = new QMenu(name, level);
                submenu->setToolTipsVisible(true);
                platform::ActionDispatcher::shared().attachMenu(submenu);
                item->setMenu(submenu);
            }
            level = item->menu();
        }
        // Only the whole path is entered, so a program of the category "Alignment" needs that
        // category in the list by itself.
        menus.insert(category, level);
    }
    for (const QVariantMap &description : descriptions) {
        QMenu *level = menus.value(description.value(QStringLiteral("category")).toString());
        // A program whose category was not listed is left out of the menu.
        if (!level)
            continue;
        QAction *item =
            itemTitledOrInserted(level, description.value(QStringLiteral("title")).toString());
        // Only an item without an action is set up, so a second fill does not attach it again, and
        // an action given by the interface file is kept.
        if (!item->property(platform::ActionDispatcher::ActionProperty).isValid()) {
            item->setProperty(platform::ActionDispatcher::ActionProperty, LaunchEMBOSSToolAction);
            platform::ActionDispatcher::shared().attachMenuItem(item, this);
        }
        // launchEMBOSSTool() reads the program name from here, and validateMenuItem() tells
        // program items from the launcher item by it.
        item->setData(description.value(QStringLiteral("name")));
        item->setToolTip(description.value(QStringLiteral("description")).toString());
    }
}

// Tools

void QMAppController::launchEMBOSSTool(QObject *sender)
{
    auto *item = qobject_cast<QAction *>(sender);
    QString name = item ? item->data().toString() : QString();
    // A sender that is no menu item, or an item without data, starts the general launcher instead
    // of a single program.
    if (name.isEmpty())
        name = EMBOSSLauncherName;
    const QString path =
        QMQuarrowController::sharedInstance().pathToEMBOSSKaptainScriptForCommand(name);
    // Programs start through their front-end script, so the path in the alert is the script's,
    // which is what a user would run by hand.
    if (!QMCommandRunner::launchCommandAtPath(path, {}, {}))
        runAlert(QStringLiteral("Untable to laucnh EMBOSS tool"),
                 QStringLiteral("The command \"%1\" couldn't be launched by %2. Try running it "
                                "manually in the Terminal.")
                     .arg(path, appName()));
}

void QMAppController::launchStadenCommand(const QString &name)
{
    // The three steps of every Staden command: fixed program name, path from the tools package,
    // then the start that suits the system.
    launchX11AppAtPath(QMQuarrowController::sharedInstance().pathToStadenCommand(name));
}

void QMAppController::launchSpin(QObject *)
{
    launchStadenCommand(QStringLiteral("spin"));
}

void QMAppController::launchGap4(QObject *)
{
    launchStadenCommand(QStringLiteral("gap4"));
}

void QMAppController::launchPregap4(QObject *)
{
    launchStadenCommand(QStringLiteral("pregap4"));
}

void QMAppController::launchTrev(QObject *)
{
    launchStadenCommand(QStringLiteral("trev"));
}

void QMAppController::launchX11AppAtPath(const QString &path)
{
    // Example: 0x1050 starts the program directly, while 0x104B goes through the X11 application
    // below.
    if (osVersion() > NewestX11ThroughOpenSystemVersion) {
        if (!QMCommandRunner::launchCommandAtPath(path, {}, {}))
            runAlert(QStringLiteral("Untable to laucnh tool"),
                     QStringLiteral("The command \"%1\" couldn't be launched by %2. Try running it "
                                    "manually in the Terminal.")
                         .arg(path, appName()));
        // The alert above is final: a failed direct start is not tried again through X11.
        return;
    }
    // Here the program path is only an argument of the open command, so the status tells whether
    // that command succeeded, not how the tool itself fared.
    const int status = QMCommandRunner::runCommandAtPath(
        QStringLiteral("/usr/bin/open"), {QStringLiteral("-a"), QStringLiteral("X11"), path}, {},
        nullptr, nullptr);
    if (status != 0)
        runAlert(QStringLiteral("Couldn't open tool"),
                 QStringLiteral("The command \"%1\" couldn't be opened with X11.app. Try launching "
                                "it manually.")
                     .arg(path));
}
