/*
 * Takes the BLAST command from an opened sheet to a started query. sequenceBlast fills the sheet
 * and leaves the rest to callbacks: a change of database refreshes the program text, the confirm
 * check decides whether OK may pass, and the end callback starts the search. The chosen database
 * is held by a menu controller that is a child of the sheet and is found by its object name, so
 * the helpers need only the sheet. The callbacks hold QPointers, because the window or the sheet
 * may be gone when they run.
 */
#include "app/QMSequenceWindowBLAST.h"

#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalyses.h"
#include "databases/QMBLASTQuery.h"
#include "databases/QMDatabase.h"
#include "databases/QMDatabaseManager.h"
#include "databases/QMDatabaseMenuController.h"
#include "databases/QMQueryWindowController.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace QMSequenceWindowBLAST {

namespace {

constexpr int ConfirmTag = 1;
const QString MenuControllerName = QStringLiteral("blastDatabaseMenuController");

QueryWindowOpener &queryWindowOpener()
{
    // A function-local static is built at its first use, so an opener can be set even while other
    // static objects are being initialised.
    static QueryWindowOpener opener;
    return opener;
}

QMDatabaseMenuController *menuControllerOf(const QMSequenceCommandSheet &sheet)
{
    // Null before makeDatabaseMenu has run and again after the end callback has deleted the menu.
    return sheet.findChild<QMDatabaseMenuController *>(MenuControllerName,
                                                       Qt::FindDirectChildrenOnly);
}

std::shared_ptr<QMDatabase> selectedDatabase(const QMSequenceCommandSheet &sheet)
{
    const QMDatabaseMenuController *menu = menuControllerOf(sheet);
    return menu ? menu->selectedDatabase() : nullptr;
}

void updateBlastProgramField(QMSequenceCommandSheet &sheet, const QMSequence *sequence)
{
    // The temporary shared pointer lives to the end of this statement, so the raw pointer is good
    // for the call; it may be null when no database is chosen.
    const QString program =
        QMBLASTQuery::BLASTProgramForDatabase(selectedDatabase(sheet).get(), sequence);
    QLineEdit *field = sheet.field(QStringLiteral("blastProgramField"));
    field->setText(
        QStringLiteral("%1 (%2)").arg(program, QMBLASTQuery::descriptionOfBLASTProgram(program)));
    // With the cursor at the start, a text longer than the field shows its beginning, where the
    // program's name stands.
    field->setCursorPosition(0);
}

// A copy of the sequence cut to the range; the window's own sequence stays as it is.
QMSequencePtr querySequence(const QMSequence &sequence, QMRange range)
{
    const QMSequencePtr copy = sequence.copy();
    // A range of the full length needs no cut. For 100 residues and the range {10, 20}, 20 < 100,
    // so all 100 residues of the copy give way to the 20 from position 10 on.
    if (range.length < copy->length())
        copy->replaceCharactersInRange({0, copy->length()},
                                       sequence.dataWithCharactersInRange(range));
    return copy;
}

QMRange rangeOfSheet(const QMSequenceCommandSheet &sheet, const QMSequence &sequence)
{
    return QMSequenceWindowAnalyses::rangeFromSequenceStartField(
        sheet.field(QStringLiteral("blastRangeStartField")),
        sheet.field(QStringLiteral("blastRangeEndField")), sequence);
}

// Without a database or residues to search, OK beeps and the sheet stays up.
bool canSearch(const QMSequenceCommandSheet &sheet, const QMSequenceWindowController *controller)
{
    const QMSequencePtr sequence = controller ? controller->sequence() : nullptr;
    // The sequence is tested before it is dereferenced for the range, so the order of these
    // conditions matters.
    if (selectedDatabase(sheet) && sequence && !rangeOfSheet(sheet, *sequence).isNotFound())
        return true;
    QApplication::beep();
    return false;
}

void search(QMSequenceWindowController &controller, const QMSequenceCommandSheet &sheet,
            const std::shared_ptr<QMDatabase> &database)
{
    const QMSequencePtr sequence = controller.sequence();
    if (!sequence)
        return;
    // The range is read from the fields again, so the sheet must still exist here although it has
    // ended.
    const QMSequencePtr query = querySequence(*sequence, rangeOfSheet(sheet, *sequence));
    // The program is worked out for the cut copy, the sequence that is really sent, and not taken
    // from the text in the sheet.
    const QString program = QMBLASTQuery::BLASTProgramForDatabase(database.get(), query.get());
    // Remembered only for a confirmed search; makeDatabaseMenu reads the same key to choose this
    // database again.
    platform::UserDefaults::standardUserDefaults().setObject(
        database->UUID().stringRepresentation(), QMQueryBLASTDatabaseKey);
    std::unique_ptr<QMBLASTQuery> search = database->homologyQueryWithSequence(query, program);
    search->start();
    if (queryWindowOpener())
        queryWindowOpener()(std::move(search), controller);
}

// The database menu lives while the sheet is up; the program follows its choice.
void makeDatabaseMenu(QMSequenceCommandSheet &sheet, QMSequenceWindowController &controller)
{
    auto *menu = new QMDatabaseMenuController(&sheet);
    menu->setObjectName(MenuControllerName);
    menu->setRequiredDatabaseOperation(QMDatabaseOperationBLAST);
    menu->setPopUpButton(sheet.popUp(QStringLiteral("blastDatabasePopUp")));
    QMDatabaseManager *manager = QMDatabaseManager::sharedInstance();
    menu->setDatabaseManager(manager);
    const auto uuid = QMUUID::UUIDWithStringRepresentation(
        platform::UserDefaults::standardUserDefaults().stringForKey(QMQueryBLASTDatabaseKey));
    // A stored text that is no UUID leaves the menu's own choice in place.
    if (uuid && manager)
        menu->setSelectedDatabase(manager->databaseWithUUID(*uuid));
    QPointer<QMSequenceWindowController> guard(&controller);
    // Connected after the stored choice was set, so that choice does not arrive here. The
    // connection ends with the menu, its sender.
    QObject::connect(menu, &QMDatabaseMenuController::valueChanged, &sheet,
                     [sheet = &sheet, guard](const QString &keyPath) {
                         if (keyPath == u"selectedDatabase.entryMoleculeType" && guard)
                             updateBlastProgramField(*sheet, guard->sequence().get());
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
    QMSequenceCommandSheet *sheet =
        QMSequenceCommandSheet::forOwner(controller, QStringLiteral("SequenceBLAST"));
    if (!sheet)
        return;
    // A menu that is still there belongs to a sheet already up; a second one would share its
    // object name and pop-up.
    if (!menuControllerOf(*sheet))
        makeDatabaseMenu(*sheet, controller);
    sheet->presetRange(QStringLiteral("blastRangeStartField"), QStringLiteral("blastRangeEndField"),
                       QMSequenceWindowAnalyses::defaultSequenceRangeToAnalyze(controller));
    // The first program text has to be set by hand, because the stored database was chosen before
    // valueChanged was connected.
    updateBlastProgramField(*sheet, controller.sequence().get());
    // BLAST has no manual page among the EMBOSS programs: Help beeps.
    QPointer<QMSequenceWindowController> guard(&controller);
    QPointer<QMSequenceCommandSheet> shown(sheet);
    sheet->setConfirmCheck([guard, shown] { return shown && canSearch(*shown, guard); });
    sheet->beginSheet(controller.window(), [guard, shown](int tag) {
        if (!shown)
            return;
        // Fetched before the menu is deleted, since the choice can only be read through the menu;
        // the shared pointer then keeps the database alive for the search.
        const std::shared_ptr<QMDatabase> database = selectedDatabase(*shown);
        // The next sheet makes a new database menu.
        delete menuControllerOf(*shown);
        if (tag == ConfirmTag && guard && database)
            search(*guard, *shown, database);
    });
}

} // namespace QMSequenceWindowBLAST
