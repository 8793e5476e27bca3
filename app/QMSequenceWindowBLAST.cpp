#include "app/QMSequenceWindowBLAST.h"

#include "app/QMSequenceSheet.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "app/QMSequenceWindowCommands.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMDatabase.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseMenuController.h"
#include "databases/QMQueryWindowController.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

void updateBlastProgramField(QMSequenceSheet &sheet)
{
    const QMDatabaseMenuController *menu = menuControllerOf(sheet);
    const QMSequencePtr sequence = sheet.windowController().editedObject().as<QMSequence>();
    const QString program = QMBLASTQuery::BLASTProgramForDatabase(
        menu ? menu->selectedDatabase().get() : nullptr, sequence.get());
    QLineEdit *field = sheet.outlet<QLineEdit>(QStringLiteral("blastProgramField"));
    field->setText(
        QStringLiteral("%1 (%2)").arg(program, QMBLASTQuery::descriptionOfBLASTProgram(program)));
    field->setCursorPosition(0);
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

void endBlastSheet(QMSequenceSheet &sheet, QObject *sender)
{
    if (platform::ActionDispatcher::tag(sender) != ConfirmTag) {
        closeSheet(sheet);
        return;
    }
    QMSequenceWindowController &controller = sheet.windowController();
    const QMSequencePtr sequence = controller.editedObject().as<QMSequence>();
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
    if (auto *loaded =
            controller.findChild<QMSequenceSheet *>(BLASTNibName, Qt::FindDirectChildrenOnly))
        return loaded;
    // BLAST has no manual page among the EMBOSS programs.
    QMSequenceSheet *sheet = QMSequenceSheet::forWindowController(
        controller, BLASTNibName, BLASTOutlets, QStringLiteral("endBlastSheet:"), endBlastSheet,
        [](QMSequenceSheet &, QObject *) { QMSequenceWindowCommands::showHelpForPrograms({}); });
    if (!sheet)
        return nullptr;
    // Closed by the window manager or Escape, it ends like Cancel.
    QObject::connect(sheet->panel(), &QDialog::rejected, sheet, [sheet] { closeSheet(*sheet); });
    return sheet;
}

void makeDatabaseMenu(QMSequenceSheet &sheet)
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
    QObject::connect(menu, &QMDatabaseMenuController::valueChanged, &sheet,
                     [sheet = &sheet](const QString &keyPath) {
                         if (keyPath == u"selectedDatabase.entryMoleculeType")
                             updateBlastProgramField(*sheet);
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
        makeDatabaseMenu(*sheet);
    QMSequenceWindowCommands::presetRangeFields(
        sheet->outlet<QLineEdit>(QStringLiteral("blastRangeStartField")),
        sheet->outlet<QLineEdit>(QStringLiteral("blastRangeEndField")),
        QMSequenceWindowAnalyses::defaultSequenceRangeToAnalyze(controller));
    updateBlastProgramField(*sheet);
    sheet->begin();
}

} // namespace QMSequenceWindowBLAST
