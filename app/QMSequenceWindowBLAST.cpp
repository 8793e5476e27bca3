#include "app/QMSequenceWindowBLAST.h"

#include "app/QMSequenceSheet.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "app/QMSequenceWindowCommands.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMDatabase.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseMenuController.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace QMSequenceWindowBLAST {

namespace {

constexpr int ConfirmTag = 1;
const QString BLASTNibName = QStringLiteral("SequenceBLAST");
const QStringList BLASTOutlets = {
    QStringLiteral("blastPanel"), QStringLiteral("blastDatabasePopUp"),
    QStringLiteral("blastRangeStartField"), QStringLiteral("blastRangeEndField"),
    QStringLiteral("blastProgramField")};
const QString MenuControllerName = QStringLiteral("blastDatabaseMenuController");

QueryWindowOpener &queryWindowOpener()
{
    static QueryWindowOpener opener;
    return opener;
}

QMDatabaseMenuController *menuControllerOf(const QMSequenceSheet &sheet)
{
    return sheet.findChild<QMDatabaseMenuController *>(MenuControllerName,
                                                       Qt::FindDirectChildrenOnly);
}

void updateBlastProgramField(QMSequenceWindowController &controller, QMSequenceSheet &sheet)
{
    const QMDatabaseMenuController *menu = menuControllerOf(sheet);
    const QMSequencePtr sequence = controller.editedObject().as<QMSequence>();
    const QString program = QMBLASTQuery::BLASTProgramForDatabase(
        menu ? menu->selectedDatabase().get() : nullptr, sequence.get());
    sheet.outlet<QLineEdit>(QStringLiteral("blastProgramField"))
        ->setText(QStringLiteral("%1 (%2)").arg(program,
                                                QMBLASTQuery::descriptionOfBLASTProgram(program)));
}

// The sheet goes, and with it its database menu: the next sheet makes a new one.
void closeSheet(QMSequenceSheet &sheet)
{
    sheet.end();
    delete menuControllerOf(sheet);
}

// A copy of the sequence cut to the range; the window's own sequence stays as it is.
QMSequencePtr querySequence(const QMSequence &sequence, QMRange range)
{
    const QMSequencePtr copy = sequence.copy();
    if (range.length < copy->length())
        copy->replaceCharactersInRange({0, copy->length()},
                                       sequence.dataWithCharactersInRange(range));
    return copy;
}

void endBlastSheet(QMSequenceWindowController &controller, QMSequenceSheet &sheet, QObject *sender)
{
    const QMSequencePtr sequence = controller.editedObject().as<QMSequence>();
    if (platform::ActionDispatcher::tag(sender) != ConfirmTag) {
        closeSheet(sheet);
        return;
    }
    const QMRange range = sequence ? QMSequenceWindowAnalyses::rangeFromSequenceStartField(
                                         sheet.outlet<QLineEdit>(BLASTOutlets.at(2)),
                                         sheet.outlet<QLineEdit>(BLASTOutlets.at(3)), *sequence)
                                   : QMRange{QMNotFound, 0};
    const QMDatabaseMenuController *menu = menuControllerOf(sheet);
    const std::shared_ptr<QMDatabase> database = menu ? menu->selectedDatabase() : nullptr;
    if (!database || range.location == QMNotFound) {
        QApplication::beep();
        return;
    }
    const QMSequencePtr query = querySequence(*sequence, range);
    const QString program = QMBLASTQuery::BLASTProgramForDatabase(database.get(), query.get());
    platform::UserDefaults::standardUserDefaults().setObject(
        database->UUID().stringRepresentation(), QMQueryBLASTDatabaseKey);
    std::unique_ptr<QMBLASTQuery> search = database->homologyQueryWithSequence(query, program);
    search->start();
    closeSheet(sheet);
    if (queryWindowOpener())
        queryWindowOpener()(std::move(search), controller);
}

QMSequenceSheet *blastSheet(QMSequenceWindowController &controller)
{
    QMSequenceSheet *sheet =
        QMSequenceSheet::forWindowController(controller, BLASTNibName, BLASTOutlets);
    if (!sheet || sheet->respondsToAction(QStringLiteral("endBlastSheet:")))
        return sheet;
    QPointer<QMSequenceWindowController> guard(&controller);
    sheet->setActionHandler(QStringLiteral("endBlastSheet:"), [guard, sheet](QObject *sender) {
        if (guard)
            endBlastSheet(*guard, *sheet, sender);
    });
    sheet->setActionHandler(QStringLiteral("updateBlastProgramField:"), [guard, sheet](QObject *) {
        if (guard)
            updateBlastProgramField(*guard, *sheet);
    });
    // BLAST has no manual page among the EMBOSS programs.
    sheet->setActionHandler(QStringLiteral("showHelp:"),
                            [](QObject *) { QMSequenceWindowCommands::showHelpForPrograms({}); });
    return sheet;
}

void makeDatabaseMenu(QMSequenceWindowController &controller, QMSequenceSheet &sheet)
{
    auto *menu = new QMDatabaseMenuController(&sheet);
    menu->setObjectName(MenuControllerName);
    menu->setRequiredDatabaseOperation(QMDatabaseOperationBLAST);
    menu->setPopUpButton(sheet.outlet<QComboBox>(QStringLiteral("blastDatabasePopUp")));
    QMDatabaseManager *manager = QMDatabaseManager::sharedInstance();
    menu->setDatabaseManager(manager);
    const auto uuid = QMUUID::UUIDWithStringRepresentation(
        platform::UserDefaults::standardUserDefaults().stringForKey(QMQueryBLASTDatabaseKey));
    if (uuid && manager)
        menu->setSelectedDatabase(manager->databaseWithUUID(*uuid));
    QPointer<QMSequenceWindowController> guard(&controller);
    QObject::connect(menu, &QMDatabaseMenuController::valueChanged, &sheet,
                     [guard, sheet = &sheet](const QString &keyPath) {
                         if (guard && keyPath == u"selectedDatabase.entryMoleculeType")
                             updateBlastProgramField(*guard, *sheet);
                     });
}

} // namespace

void setQueryWindowOpener(QueryWindowOpener opener)
{
    queryWindowOpener() = std::move(opener);
}

void sequenceBlast(QMSequenceWindowController &controller, QObject *)
{
    if (!QMSequenceWindowAnalyses::verifySequence(controller))
        return;
    QMSequenceSheet *sheet = blastSheet(controller);
    if (!sheet)
        return;
    if (!menuControllerOf(*sheet))
        makeDatabaseMenu(controller, *sheet);
    QMSequenceWindowCommands::presetRangeFields(
        sheet->outlet<QLineEdit>(QStringLiteral("blastRangeStartField")),
        sheet->outlet<QLineEdit>(QStringLiteral("blastRangeEndField")),
        QMSequenceWindowAnalyses::defaultSequenceRangeToAnalyze(controller));
    updateBlastProgramField(controller, *sheet);
    sheet->begin();
}

void registerCommands()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QMSequenceWindowController::addWindowAction(QStringLiteral("sequenceBlast:"), sequenceBlast);
}

} // namespace QMSequenceWindowBLAST
