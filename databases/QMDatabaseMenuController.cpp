/*
 * Fills either a combo box or a menu with the enabled databases that support a required operation,
 * and keeps the selection in step with it. The list is rebuilt from scratch by update() whenever
 * the target, manager, operation, selection or an observed object changes. User choices travel the
 * other way as a UUID through selectDatabase to setSelectedDatabase, which emits the value
 * changes. The helpers that add, count and select items hide which of the two targets is served,
 * and at least one must be set before they run.
 */
#include "databases/QMDatabaseMenuController.h"

#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseService.h"
#include "databases/QMExternalDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

constexpr int IndentationWidth = 14;
const QString SelectedDatabaseKey = QStringLiteral("selectedDatabase");
const QString SelectedMoleculeTypeKey = QStringLiteral("selectedDatabase.entryMoleculeType");

// Recognizes separators by the mark that QComboBox::insertSeparator leaves in the accessible
// description.
bool isSeparator(const QModelIndex &index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == u"separator";
}

// Draws the pop-up's database items indented under their category, and its separators.
class DatabaseItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (isSeparator(index)) {
            const int y = option.rect.center().y();
            // Save and restore keep the separator's pen from leaking into rows painted later with
            // the same painter.
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(option.rect.left() + 2, y, option.rect.right() - 2, y);
            painter->restore();
            return;
        }
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so the row's right edge stays aligned with the others.
        indented.rect.adjust(indentation(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (isSeparator(index))
            return {0, 7};
        // The indentation is added to the width as well, so that the text moved right by paint
        // still fits. A database at level 1 asks for 14 pixels more, a category at level 0 for
        // none.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indentation(index), 0);
    }

private:
    static int indentation(const QModelIndex &index)
    {
        return index.data(QMDatabaseMenuController::IndentationRole).toInt() * IndentationWidth;
    }
};

} // namespace

std::unique_ptr<QMDatabaseMenuController>
QMDatabaseMenuController::menuControllerWithMenu(QMenu *menu, QMDatabaseManager *manager)
{
    auto controller = std::make_unique<QMDatabaseMenuController>();
    controller->setMenu(menu);
    controller->setDatabaseManager(manager);
    return controller;
}

std::unique_ptr<QMDatabaseMenuController>
QMDatabaseMenuController::menuControllerWithPopUpButton(QComboBox *popUpButton,
                                                        QMDatabaseManager *manager)
{
    auto controller = std::make_unique<QMDatabaseMenuController>();
    controller->setPopUpButton(popUpButton);
    controller->setDatabaseManager(manager);
    return controller;
}

QMDatabaseMenuController::QMDatabaseMenuController(QObject *parent) : QObject(parent) {}

QMDatabaseMenuController::~QMDatabaseMenuController()
{
    m_databaseObservation.reset();
    m_managerObservation.reset();
    disconnect(m_popUpActivation);
}

void QMDatabaseMenuController::setPopUpButton(QComboBox *popUpButton)
{
    // Combo box and menu exclude each other, so serving one lets go of the other.
    m_independentMenu = nullptr;
    disconnect(m_popUpActivation);
    m_popUpButton = popUpButton;
    if (popUpButton) {
        // A pop-up served before keeps the delegate it got then.
        if (!dynamic_cast<DatabaseItemDelegate *>(popUpButton->itemDelegate()))
            popUpButton->setItemDelegate(new DatabaseItemDelegate(popUpButton));
        // The activated signal comes from user choices only. The setCurrentIndex and clear calls
        // in update() don't emit it, so a rebuild can't be taken for a selection.
        m_popUpActivation = connect(popUpButton, &QComboBox::activated, this, [this](int index) {
            const auto uuid = QMUUID::UUIDWithStringRepresentation(
                m_popUpButton->itemData(index, UUIDRole).toString());
            if (uuid)
                selectDatabase(*uuid);
        });
    }
    update();
}

void QMDatabaseMenuController::setMenu(QMenu *menu)
{
    // Must come before the assignment below, since it clears m_independentMenu as well. Its own
    // update() finds no target and returns at once.
    setPopUpButton(nullptr);
    m_independentMenu = menu;
    update();
}

void QMDatabaseMenuController::setSelectedDatabase(std::shared_ptr<QMDatabase> database)
{
    if (database != m_selectedDatabase) {
        // The old observation ends before the old database may be released by the assignment. From
        // then on only the new selection is observed.
        m_databaseObservation.reset();
        m_selectedDatabase = std::move(database);
        if (m_selectedDatabase)
            m_databaseObservation = platform::NotificationCenter::defaultCenter().addObserver(
                this, QMDatabaseChangedNotification, m_selectedDatabase.get(),
                [this](const platform::Notification &) { databaseChanged(); });
        update();
        emit valueChanged(SelectedDatabaseKey);
        emit valueChanged(SelectedMoleculeTypeKey);
    }
    // Held for the call: a refresh may end in a change that lets the database go.
    if (const std::shared_ptr<QMDatabase> selected = m_selectedDatabase)
        selected->startUpdateIfNeeded();
}

void QMDatabaseMenuController::setDatabaseManager(QMDatabaseManager *manager)
{
    if (manager != m_databaseManager) {
        m_managerObservation.reset();
        m_databaseManager = manager;
        if (manager)
            m_managerObservation = platform::NotificationCenter::defaultCenter().addObserver(
                this, QMDatabaseManagerDatabasesChangedNotification, manager,
                [this](const platform::Notification &) { databasesChanged(); });
        update();
    }
    // Asked even when the manager is unchanged, so setting the same one again still refreshes
    // stale services.
    if (m_databaseManager)
        m_databaseManager->startUpdatingDatabaseInfoIfNeeded();
}

void QMDatabaseMenuController::setRequiredDatabaseOperation(int operation)
{
    if (operation == m_requiredOperation)
        return;
    m_requiredOperation = operation;
    update();
}

void QMDatabaseMenuController::databaseChanged()
{
    // The selected object is still the same, so only the molecule type is announced as changed,
    // after the items show the database's new name and state.
    update();
    emit valueChanged(SelectedMoleculeTypeKey);
}

void QMDatabaseMenuController::databasesChanged()
{
    update();
}

void QMDatabaseMenuController::selectDatabase(const QMUUID &uuid)
{
    // Choosing the selected database again keeps the object at hand, which also works when the
    // manager no longer lists it. The call then only starts a refresh if one is needed. For
    // another UUID, one unknown to the manager clears the selection.
    if (m_selectedDatabase && m_selectedDatabase->UUID() == uuid) {
        setSelectedDatabase(m_selectedDatabase);
        return;
    }
    setSelectedDatabase(m_databaseManager ? m_databaseManager->databaseWithUUID(uuid) : nullptr);
}

bool QMDatabaseMenuController::shouldIncludeDatabase(const QMDatabase &database) const
{
    return database.isEnabled() && database.supportsOperation(m_requiredOperation);
}

void QMDatabaseMenuController::update()
{
    if (!m_popUpButton && !m_independentMenu)
        return;
    removeAllItems();
    int selectedIndex = -1;
    // Notes the index before adding: the item about to be appended gets the current count as its
    // index.
    const auto add = [&](const QMDatabase &database) {
        if (database.displayName().isNull())
            return;
        if (m_selectedDatabase && database.UUID() == m_selectedDatabase->UUID())
            selectedIndex = itemCount();
        addItemForDatabase(database);
    };
    if (m_databaseManager) {
        for (const auto &database : m_databaseManager->nativeDatabases())
            if (shouldIncludeDatabase(*database))
                add(*database);
        for (const auto &service : m_databaseManager->databaseServices()) {
            bool headed = false;
            for (const auto &database : service->enabledDatabases()) {
                if (!shouldIncludeDatabase(*database))
                    continue;
                // The separator and heading wait for the first database that passes the filter, so
                // a service with none leaves no heading behind.
                if (!headed) {
                    addSeparator();
                    addItemForCategoryNamed(service->displayName());
                    headed = true;
                }
                add(*database);
            }
        }
    }
    // Without native databases the list would open with the first service's separator, so it is
    // removed and the indexes shift down by one. With a separator, a heading and two databases,
    // the second database moves from index 3 to 2.
    if (firstItemIsSeparator()) {
        if (m_popUpButton)
            m_popUpButton->removeItem(0);
        else
            delete m_independentMenu->actions().constFirst();
        if (selectedIndex >= 0)
            --selectedIndex;
    }
    // A selection that the list doesn't offer, such as a disabled or removed database, is appended
    // under its own heading so that it stays visible. After three items come the separator at 3,
    // the heading at 4 and the database at 5; in an empty list the heading is 0 and the database
    // 1.
    if (selectedIndex < 0 && m_selectedDatabase) {
        if (itemCount() > 0)
            addSeparator();
        addItemForCategoryNamed(QMDatabaseMenuSelectedCategory);
        selectedIndex = itemCount();
        addItemForDatabase(*m_selectedDatabase);
    }
    selectItemAtIndex(m_selectedDatabase ? selectedIndex : -1);
}

void QMDatabaseMenuController::addItemForDatabase(const QMDatabase &database)
{
    const QString uuid = database.UUID().stringRepresentation();
    if (m_popUpButton) {
        // addItem stores the UUID under Qt::UserRole, so UUIDRole must be that same role for the
        // activation handler to find it.
        m_popUpButton->addItem(database.displayName(), uuid);
        const int index = m_popUpButton->count() - 1;
        m_popUpButton->setItemData(index, 1, IndentationRole);
        // QComboBox has no call to disable one item, so this goes through its standard model. With
        // another kind of model the item stays enabled.
        if (auto *model = qobject_cast<QStandardItemModel *>(m_popUpButton->model()))
            model->item(index)->setEnabled(database.isAvailable());
        return;
    }
    QAction *item = m_independentMenu->addAction(database.displayName());
    item->setData(uuid);
    item->setProperty("indentationLevel", 1);
    item->setCheckable(true);
    item->setEnabled(database.isAvailable());
    // Captures the UUID text rather than the database, so a menu item doesn't keep a database
    // alive and the manager is asked at the time of the click.
    connect(item, &QAction::triggered, this, [this, uuid] {
        if (const auto parsed = QMUUID::UUIDWithStringRepresentation(uuid))
            selectDatabase(*parsed);
    });
}

void QMDatabaseMenuController::addItemForCategoryNamed(const QString &name)
{
    if (m_popUpButton) {
        m_popUpButton->addItem(name);
        // Disabled, so the heading can't be chosen as if it were a database.
        if (auto *model = qobject_cast<QStandardItemModel *>(m_popUpButton->model()))
            model->item(m_popUpButton->count() - 1)->setEnabled(false);
        return;
    }
    m_independentMenu->addAction(name)->setEnabled(false);
}

void QMDatabaseMenuController::addSeparator()
{
    if (m_popUpButton)
        m_popUpButton->insertSeparator(m_popUpButton->count());
    else
        m_independentMenu->addSeparator();
}

void QMDatabaseMenuController::removeAllItems()
{
    if (m_popUpButton) {
        m_popUpButton->clear();
        return;
    }
    const QList<QAction *> items = m_independentMenu->actions();
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        m_independentMenu->removeAction(*item);
        // Only actions that the menu owns are deleted; those with another parent are just taken
        // out.
        if ((*item)->parent() == m_independentMenu)
            delete *item;
    }
}

bool QMDatabaseMenuController::firstItemIsSeparator() const
{
    if (m_popUpButton)
        return m_popUpButton->count() > 0 &&
               isSeparator(m_popUpButton->model()->index(0, m_popUpButton->modelColumn()));
    const QList<QAction *> items = m_independentMenu->actions();
    return !items.isEmpty() && items.constFirst()->isSeparator();
}

int QMDatabaseMenuController::itemCount() const
{
    return m_popUpButton ? m_popUpButton->count() : int(m_independentMenu->actions().size());
}

void QMDatabaseMenuController::selectItemAtIndex(int index)
{
    // An index of -1 leaves the combo box without a current item and, in a menu, unchecks every
    // action.
    if (m_popUpButton) {
        m_popUpButton->setCurrentIndex(index);
        return;
    }
    const QList<QAction *> items = m_independentMenu->actions();
    for (int at = 0; at < items.size(); ++at)
        items.at(at)->setChecked(at == index);
}
