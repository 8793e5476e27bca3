/*
 * Connects a text query with its window. The factory functions end in
 * queryWindowControllerWithQuery(), which builds the controller and hands it out only if it could
 * be initialized. From then on updateControlsFromQuery() copies the query string into the field
 * and updateQueryFromControls() copies it back, while the table asks for its cells one entry and
 * column at a time.
 */
#include "databases/QMMRSQueryWindowController.h"

#include "databases/QMDatabase.h"
#include "databases/QMMRSHit.h"

#include <QLineEdit>

#include <cmath>

QMMRSQueryWindowController::QMMRSQueryWindowController(std::shared_ptr<QMMRSQuery> query,
                                                       QMDatabaseManager *manager)
    : QMQueryWindowController(std::move(query), manager)
{
}

std::unique_ptr<QMMRSQueryWindowController>
QMMRSQueryWindowController::queryWindowControllerWithQuery(std::shared_ptr<QMMRSQuery> query,
                                                           QMDatabaseManager *manager)
{
    std::unique_ptr<QMMRSQueryWindowController> controller(
        new QMMRSQueryWindowController(std::move(query), manager));
    // init() runs on the finished object, when virtual calls reach this class's overrides. If it
    // fails, the controller is destroyed here and the caller gets null.
    return controller->init() ? std::move(controller) : nullptr;
}

std::unique_ptr<QMMRSQueryWindowController>
QMMRSQueryWindowController::queryWindowController(QMDatabaseManager *manager)
{
    return queryWindowControllerWithQuery(std::make_shared<QMMRSQuery>(), manager);
}

std::unique_ptr<QMMRSQueryWindowController>
QMMRSQueryWindowController::queryWindowControllerWithDatabase(
    const std::shared_ptr<QMDatabase> &database, QMDatabaseManager *manager)
{
    return queryWindowControllerWithQuery(std::make_shared<QMMRSQuery>(QString(), database),
                                          manager);
}

std::shared_ptr<QMMRSQuery> QMMRSQueryWindowController::mrsQuery() const
{
    // The cast is not checked at run time; it relies on the constructor accepting nothing but a
    // QMMRSQuery.
    return std::static_pointer_cast<QMMRSQuery>(query());
}

QString QMMRSQueryWindowController::statusString() const
{
    return isNew() || !mrsQuery() ? QString() : mrsQuery()->statusString();
}

void QMMRSQueryWindowController::updateControlsFromQuery()
{
    QMQueryWindowController::updateControlsFromQuery();
    if (!queryField())
        return;
    m_queryField->setText(mrsQuery() ? mrsQuery()->queryString() : QString());
    // With the old text selected and the field focused, typing replaces the previous query at
    // once.
    m_queryField->selectAll();
    m_queryField->setFocus();
}

bool QMMRSQueryWindowController::updateQueryFromControls()
{
    // The base class takes its part first; an empty query string refuses the update after that and
    // leaves the old string in the query.
    if (!QMQueryWindowController::updateQueryFromControls() || !queryField())
        return false;
    const QString text = m_queryField->text();
    if (text.isEmpty())
        return false;
    mrsQuery()->setQueryString(text);
    return true;
}

platform::Alert QMMRSQueryWindowController::alertForError(const platform::Error &error) const
{
    platform::Alert alert;
    alert.messageText =
        QStringLiteral("The query failed to complete because of a database access error.");
    alert.informativeText =
        QStringLiteral("The search for \"%1\" in %2 was terminated. %3.")
            .arg(mrsQuery()->queryString(),
                 mrsQuery()->database() ? mrsQuery()->database()->displayName() : QString(),
                 error.description);
    return alert;
}

QVariant QMMRSQueryWindowController::resultsTableObjectValueForEntry(const QMDatabaseEntry &entry,
                                                                     const QString &column) const
{
    if (column == u"identifier")
        return entry.identifier().toUpper();
    if (column == u"description")
        return entry.description();
    if (column == u"queryRelevance") {
        const auto *hit = dynamic_cast<const QMMRSHit *>(&entry);
        // A negative relevance counts as 0, since its square root would be no number. A relevance
        // of 9 gives 30, and there is no upper limit: 200 gives about 141.
        return hit ? QVariant(float(std::sqrt(std::max(hit->queryRelevance(), 0) / 100.0) * 100))
                   : QVariant();
    }
    return {};
}

QLineEdit *QMMRSQueryWindowController::queryField()
{
    // The field is bound in connectOutlets(), so the window is asked for before the pointer is
    // read. The result can still be null, and callers test it.
    window();
    return m_queryField;
}

void QMMRSQueryWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QMQueryWindowController::connectOutlets(outlets);
    // bind() fills a plain pointer, which the QPointer member then takes over; that one turns null
    // by itself when the field is deleted.
    QLineEdit *field = nullptr;
    outlets.bind(field, QStringLiteral("queryField"));
    m_queryField = field;
}
