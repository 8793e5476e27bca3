/*
 * Lets the user name a database entry in a modal panel and remembers the answer in the user
 * defaults. withDatabaseManager() sets up the menu controller and then loads the interface, which
 * fills the outlets; runModal() and its helpers use these unchecked, so loading has to come first.
 * runModal() fills the panel from the defaults, waits for endPanel() to close it with the button's
 * tag, and on OK saves identifier and database before it makes the entry. The menu controller
 * holds the selected database, the combo box the identifier.
 */
#include "databases/QMDatabaseEntrySelector.h"

#include "app/QMAppController.h"
#include "databases/QMDatabase.h"
#include "databases/QMDatabaseEntry.h"
#include "databases/QMDatabaseLink.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseMenuController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include <algorithm>

namespace {

const QString EntrySelectNibName = QStringLiteral("DatabaseEntrySelect");
// Serves as the OK button's tag and, passed through done(), as the result of exec(). A dialog
// dismissed with Escape ends with 0 and so counts as Cancel.
constexpr int ConfirmTag = 1;

QStringList savedIdentifiers()
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(
        QMFetchEntrySavedIdentifiersKey);
    // A value of another type counts as an empty list, and elements that are not strings are left
    // out below.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return {};
    QStringList identifiers;
    for (const QVariant &identifier : value.toList())
        if (identifier.typeId() == QMetaType::QString)
            identifiers.append(identifier.toString());
    return identifiers;
}

} // namespace

std::shared_ptr<QMDatabaseEntry> QMDatabaseEntrySelector::selectEntryWithInitialDatabaseSelection(
    std::shared_ptr<QMDatabase> database, QMDatabaseManager *manager)
{
    const auto selector = withDatabaseManager(manager, std::move(database));
    return selector ? selector->runModal() : nullptr;
}

std::unique_ptr<QMDatabaseEntrySelector>
QMDatabaseEntrySelector::withDatabaseManager(QMDatabaseManager *manager,
                                             std::shared_ptr<QMDatabase> database)
{
    std::unique_ptr<QMDatabaseEntrySelector> selector(
        new QMDatabaseEntrySelector(manager ? manager : QMDatabaseManager::sharedInstance()));
    selector->m_databaseMenuController->setSelectedDatabase(std::move(database));
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(EntrySelectNibName, selector.get(), &objects))
        return nullptr;
    // The panel must be the interface's one top-level object; otherwise everything loaded is
    // deleted here. m_panel is a QPointer and turns null if the panel was among it, so the
    // destructor does not delete it twice.
    if (objects != QList<QObject *>{selector->m_panel.data()}) {
        qDeleteAll(objects);
        return nullptr;
    }
    selector->m_databaseMenuController->setPopUpButton(selector->m_databasePopUp);
    return selector;
}

QMDatabaseEntrySelector::QMDatabaseEntrySelector(QMDatabaseManager *manager)
    : m_databaseMenuController(std::make_unique<QMDatabaseMenuController>())
{
    m_databaseMenuController->setRequiredDatabaseOperation(QMDatabaseOperationFetch);
    m_databaseMenuController->setDatabaseManager(manager);
    addAction(QStringLiteral("endPanel:"), [this](QObject *sender) { endPanel(sender); });
}

QMDatabaseEntrySelector::~QMDatabaseEntrySelector()
{
    // Goes before the panel, while the pop-up button it was given still exists.
    m_databaseMenuController.reset();
    delete m_panel;
}

void QMDatabaseEntrySelector::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    QComboBox *identifierField = nullptr;
    QComboBox *databasePopUp = nullptr;
    outlets.bind(panel, QStringLiteral("panel"));
    outlets.bind(identifierField, QStringLiteral("entryIdentifierField"));
    outlets.bind(databasePopUp, QStringLiteral("databasePopUp"));
    m_panel = panel;
    m_entryIdentifierField = identifierField;
    m_databasePopUp = databasePopUp;
}

void QMDatabaseEntrySelector::selectDefaultDatabase()
{
    const QString saved =
        platform::UserDefaults::standardUserDefaults().stringForKey(QMFetchEntryLastDatabaseKey);
    // Without a saved database the selection made in withDatabaseManager() stays. A saved one
    // replaces it, even with none when its UUID cannot be read or the manager does not know it.
    if (saved.isEmpty())
        return;
    const auto uuid = QMUUID::UUIDWithStringRepresentation(saved);
    QMDatabaseManager *manager = m_databaseMenuController->databaseManager();
    m_databaseMenuController->setSelectedDatabase(uuid && manager ? manager->databaseWithUUID(*uuid)
                                                                  : nullptr);
}

void QMDatabaseEntrySelector::saveDefaultDatabase()
{
    if (const auto &database = m_databaseMenuController->selectedDatabase())
        platform::UserDefaults::standardUserDefaults().setObject(
            database->UUID().stringRepresentation(), QMFetchEntryLastDatabaseKey);
}

void QMDatabaseEntrySelector::rebuildEntryIdentifiersMenu()
{
    QStringList identifiers = savedIdentifiers();
    std::sort(identifiers.begin(), identifiers.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // clear() and addItems() change the text in the edit field, so what stood there is put back
    // afterwards.
    const QString typed = m_entryIdentifierField->currentText();
    m_entryIdentifierField->clear();
    m_entryIdentifierField->addItems(identifiers);
    m_entryIdentifierField->setEditText(typed);
}

void QMDatabaseEntrySelector::saveEntryIdentifier(const QString &identifier)
{
    QStringList identifiers = savedIdentifiers();
    identifiers.removeAll(identifier);
    // Makes room for one more: 20 identifiers become 19 before the append, and a stored list of 23
    // loses four. One already saved was taken out above, so using it again pushes no other out of
    // a list of 20. Case counts there: "1abc" and "1ABC" stay two entries.
    while (identifiers.size() >= MaximumSavedIdentifiers)
        identifiers.removeFirst();
    identifiers.append(identifier);
    platform::UserDefaults::standardUserDefaults().setObject(identifiers,
                                                             QMFetchEntrySavedIdentifiersKey);
}

QString QMDatabaseEntrySelector::identifier() const
{
    return m_entryIdentifierField->currentText().trimmed();
}

std::shared_ptr<QMDatabaseEntry> QMDatabaseEntrySelector::runModal()
{
    rebuildEntryIdentifiersMenu();
    selectDefaultDatabase();
    m_panel->setWindowModality(Qt::ApplicationModal);
    const int code = m_panel->exec();
    m_panel->hide();
    const std::shared_ptr<QMDatabase> database = m_databaseMenuController->selectedDatabase();
    // The identifier is not tested again, because endPanel() lets OK through only when there is
    // one.
    if (code != ConfirmTag || !database)
        return nullptr;
    saveEntryIdentifier(identifier());
    saveDefaultDatabase();
    return QMDatabaseEntry::entryWithIdentifier(identifier(), database);
}

void QMDatabaseEntrySelector::endPanel(QObject *sender)
{
    const int tag = platform::ActionDispatcher::tag(sender);
    // Other tags close the panel whatever it holds, so Cancel works with empty fields.
    if (tag == ConfirmTag &&
        (!m_databaseMenuController->selectedDatabase() || identifier().isEmpty())) {
        QApplication::beep();
        return;
    }
    m_panel->done(tag);
}
