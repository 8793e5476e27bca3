/*
 * Connects a BLAST query with its window. The factories build the controller around a query and
 * return it once init() succeeds. connectOutlets() then stores the widgets, and windowDidLoad()
 * wraps the sequence view. updateControlsFromQuery() copies the query's sequence into that view,
 * and updateQueryFromControls() copies the edited one back and fixes the program. Until then the
 * program field is a preview, redone when the chosen database or the typed sequence changes.
 * Selecting hits refreshes the text pane and tells observers of the inspector's selection.
 */
#include "databases/QMBLASTQueryWindowController.h"

#include "app/QMAppController.h"
#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMDatabase.h"
#include "model/QMSublocation.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTextEdit>

namespace {

QString locationText(const QMSublocationPtr &location)
{
    return location ? location->completeLocationDescriptor() : QString();
}

// The text is escaped, so "<" or "&" in an identifier shows as typed and cannot break the markup.
// The style is inserted as given and must not contain a double quote.
QString span(const QString &style, const QString &text)
{
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.toHtmlEscaped());
}

} // namespace

QMBLASTQueryWindowController::QMBLASTQueryWindowController(std::shared_ptr<QMBLASTQuery> query,
                                                           QMDatabaseManager *manager)
    : QMQueryWindowController(std::move(query), manager)
{
    addAction(QStringLiteral("showOutline:"), [this](QObject *sender) { showOutline(sender); });
    // The program follows the chosen database.
    connect(this, &QMWindowController::valueChanged, this, [this](const QString &key) {
        if (key == u"selectedDatabase")
            updateBLASTProgramField();
    });
}

void QMBLASTQueryWindowController::registerDependentKeys(platform::DependentKeyTable &table)
{
    QMWindowController::registerDependentKeys(table);
    table.add(QStringLiteral("inspectionName"), {QStringLiteral("query")});
    table.add(QStringLiteral("inspectionModel"), {QStringLiteral("query")});
}

const platform::DependentKeyTable &QMBLASTQueryWindowController::dependentKeys() const
{
    // One table serves every window of this class and is built on first use, so the registered
    // keys must not depend on a single controller's state.
    static const platform::DependentKeyTable table = [] {
        platform::DependentKeyTable keys;
        registerDependentKeys(keys);
        return keys;
    }();
    return table;
}

std::unique_ptr<QMBLASTQueryWindowController>
QMBLASTQueryWindowController::queryWindowControllerWithQuery(std::shared_ptr<QMBLASTQuery> query,
                                                             QMDatabaseManager *manager)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<QMBLASTQueryWindowController> controller(
        new QMBLASTQueryWindowController(std::move(query), manager));
    // When init() fails, the controller is destroyed here and the caller gets null.
    return controller->init() ? std::move(controller) : nullptr;
}

std::unique_ptr<QMBLASTQueryWindowController>
QMBLASTQueryWindowController::queryWindowController(QMDatabaseManager *manager)
{
    return queryWindowControllerWithQuery(std::make_shared<QMBLASTQuery>(), manager);
}

std::unique_ptr<QMBLASTQueryWindowController>
QMBLASTQueryWindowController::queryWindowControllerWithDatabase(
    const std::shared_ptr<QMDatabase> &database, QMDatabaseManager *manager)
{
    // The program is left empty because it depends on the sequence too; updateQueryFromControls()
    // sets it.
    return queryWindowControllerWithQuery(
        std::make_shared<QMBLASTQuery>(nullptr, database, QString()), manager);
}

std::shared_ptr<QMBLASTQuery> QMBLASTQueryWindowController::blastQuery() const
{
    // The cast is unchecked. It relies on the query being a QMBLASTQuery, the type the constructor
    // accepts; a null query stays null.
    return std::static_pointer_cast<QMBLASTQuery>(query());
}

// The outline inspector

QString QMBLASTQueryWindowController::inspectionName()
{
    const auto database = blastQuery() ? blastQuery()->database() : nullptr;
    return QStringLiteral("%1 Hits").arg(database ? database->displayName() : QString());
}

platform::AnyObject QMBLASTQueryWindowController::inspectionModel()
{
    return platform::AnyObject(blastQuery());
}

platform::AnyObject QMBLASTQueryWindowController::inspectionSelection()
{
    // The hits are put into a list of their own, so the inspector holds a snapshot that a later
    // change of selection does not alter.
    return platform::AnyObject(
        std::make_shared<QMQuery::Hits>(hitsOfRows(rowIndexesForResultAction())));
}

void QMBLASTQueryWindowController::setInspectionSelection(const platform::AnyObject &selection)
{
    if (const auto hits = selection.as<QMQuery::Hits>())
        selectHits(*hits);
}

// Title, program and status

void QMBLASTQueryWindowController::updateWindowTitle()
{
    // Without a database the title reads "New BLAST Query".
    const auto database = blastQuery() ? blastQuery()->database() : nullptr;
    if (QWidget *shown = window())
        shown->setWindowTitle(QStringLiteral("%1 BLAST Query")
                                  .arg(database ? database->displayName() : QStringLiteral("New")));
}

void QMBLASTQueryWindowController::updateBLASTProgramField()
{
    // A change of the database can arrive before the interface is loaded, when there is no field
    // to write to.
    if (!m_blastProgramField)
        return;
    // The member is read directly, as querySequenceView() would ask for the window. The preview
    // uses what the controls show, not what the query holds: a nucleic sequence with a protein
    // database gives "blastx (translated sq., protein db.)".
    const QMSequencePtr sequence =
        m_querySequenceView ? m_querySequenceView->sequence() : QMSequencePtr();
    const QString program = BLASTProgramForDatabase(selectedDatabase().get(), sequence.get());
    m_blastProgramField->setText(
        QStringLiteral("%1 (%2)").arg(program, descriptionOfBLASTProgram(program)));
}

QString QMBLASTQueryWindowController::statusString() const
{
    // A new window shows no status, even though its query could supply a text.
    return isNew() || !blastQuery() ? QString() : blastQuery()->statusString();
}

void QMBLASTQueryWindowController::updateSelectionInfo()
{
    // The inspector's selection and the text pane take their hits from the same rows, so both are
    // refreshed together.
    didChangeValueForKey(QStringLiteral("inspectionSelection"));
    if (m_hitInfoTextView)
        m_hitInfoTextView->setHtml(hitInfoHTML(hitsOfRows(rowIndexesForResultAction())));
}

QString QMBLASTQueryWindowController::hitInfoHTML(const QMQuery::Hits &hits)
{
    const QString label = QStringLiteral("font-weight:bold; font-size:12pt");
    const QString value = QStringLiteral("font-size:12pt");
    // Query and hit residues line up column by column only in a fixed-width font.
    const QString alignment =
        QStringLiteral("font-family:'%1'; font-size:11pt")
            .arg(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // With "pre-wrap" the line feeds and runs of spaces in the spans below survive; HTML would
    // otherwise fold them into single spaces.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    for (const auto &entry : hits) {
        // Entries that are not BLAST hits have no segments to describe and are passed over.
        const auto *hit = dynamic_cast<const QMBLASTHit *>(entry.get());
        if (!hit)
            continue;
        for (const auto &segment : hit->segments()) {
            const quint32 length = segment->length();
            // identity() builds the alignment and walks all its columns on each call, so the
            // result is kept for the two uses below.
            const quint32 identity = segment->identity();
            html += span(label, QStringLiteral("Query:%1 matches %2:%3.")
                                    .arg(locationText(segment->qLocation()), hit->identifier(),
                                         locationText(segment->hLocation())));
            html += span(label, QStringLiteral("\nScore: "));
            html += span(value, QString::asprintf("%.2f bits (%d)", double(segment->bitScore()),
                                                  int(segment->rawScore())));
            html += span(label, QStringLiteral("\nE-value: "));
            html += span(value, QString::asprintf("%.4g", segment->eValue()));
            html += span(label, QStringLiteral("\nAlignment: "));
            // For 45 equal columns out of 60 this prints "(45/60 = 75.0% identity)". Multiplying
            // by 100.0 first makes the division floating-point, and a segment of length 0 prints
            // 0.0 instead of dividing by zero.
            html += span(value, QString::asprintf("(%u/%u = %.1f%% identity)\n", identity, length,
                                                  length ? identity * 100.0 / length : 0.0));
            html += span(alignment, segment->alignment()->alignmentStringOfWidth(AlignmentWidth));
            html += QStringLiteral("\n\n");
        }
    }
    return html + QStringLiteral("</div>");
}

// Settings

void QMBLASTQueryWindowController::updateControlsFromQuery()
{
    QMQueryWindowController::updateControlsFromQuery();
    if (querySequenceView()) {
        const QMSequencePtr sequence = blastQuery() ? blastQuery()->querySequence() : nullptr;
        // The view edits a sequence of its own, so typing does not change the query until
        // updateQueryFromControls() runs. Without a query sequence it starts with an empty one.
        m_querySequenceView->setSequence(sequence ? QMSequence::withSequence(*sequence, true)
                                                  : std::make_shared<QMSequence>());
        m_querySequenceViewWidget->setFocus();
    }
    updateBLASTProgramField();
}

bool QMBLASTQueryWindowController::updateQueryFromControls()
{
    // The base class goes first, so the database read from the query below is the one that step
    // left there.
    if (!QMQueryWindowController::updateQueryFromControls() || !querySequenceView())
        return false;
    const QMSequencePtr shown = m_querySequenceView->sequence();
    // An empty sequence is refused before the query's sequence or program is touched.
    if (!shown || shown->length() == 0)
        return false;
    // The query gets its own sequence, detached from the view, so further typing does not alter a
    // search in progress. The program is chosen from this same object.
    const QMSequencePtr sequence = QMSequence::withSequence(*shown, true);
    blastQuery()->setQuerySequence(sequence);
    blastQuery()->setProgram(
        BLASTProgramForDatabase(blastQuery()->database().get(), sequence.get()));
    return true;
}

void QMBLASTQueryWindowController::showOutline(QObject *sender)
{
    QMAppController::sharedAppController()->performAction(QStringLiteral("toggleOutlineInspector:"),
                                                          sender);
}

platform::Alert QMBLASTQueryWindowController::alertForError(const platform::Error &error) const
{
    platform::Alert alert;
    alert.messageText = QStringLiteral("The BLAST query failed to complete.");
    // The query itself must exist here; a missing sequence or database merely leaves a gap in the
    // text.
    const QMSequencePtr sequence = blastQuery()->querySequence();
    // The template adds the final period, so the error description should come without one.
    alert.informativeText =
        QStringLiteral("The search for %1 in %2 was terminated. %3.")
            .arg(sequence ? sequence->name() : QString(),
                 blastQuery()->database() ? blastQuery()->database()->displayName() : QString(),
                 error.description);
    return alert;
}

QVariant QMBLASTQueryWindowController::resultsTableObjectValueForEntry(const QMDatabaseEntry &entry,
                                                                       const QString &column) const
{
    // Upper case is for display; the entry keeps its identifier as it is.
    if (column == u"identifier")
        return entry.identifier().toUpper();
    if (column == u"description")
        return entry.description();
    const auto *hit = dynamic_cast<const QMBLASTHit *>(&entry);
    if (!hit)
        return {};
    // The scores are returned as numbers, not as formatted text, so the receiver can still compare
    // them by value. Unknown columns give an invalid QVariant.
    if (column == u"eValue")
        return hit->bestEValue();
    if (column == u"bitScore")
        return hit->bestBitScore();
    return {};
}

// The window

QMQuerySequenceView *QMBLASTQueryWindowController::querySequenceView()
{
    // The window is asked for first because windowDidLoad() fills the member returned below; until
    // then it is null.
    window();
    return m_querySequenceView.get();
}

QLabel *QMBLASTQueryWindowController::blastProgramField()
{
    window();
    return m_blastProgramField;
}

QTextEdit *QMBLASTQueryWindowController::hitInfoTextView()
{
    window();
    return m_hitInfoTextView;
}

void QMBLASTQueryWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QMQueryWindowController::connectOutlets(outlets);
    // The outlets are bound to plain pointers and then stored in QPointer members. Those turn null
    // when a widget is destroyed, which the null checks in this class depend on.
    QWidget *view = nullptr;
    QLabel *program = nullptr;
    QTextEdit *info = nullptr;
    outlets.bind(view, QStringLiteral("querySequenceView"));
    outlets.bind(program, QStringLiteral("blastProgramField"));
    outlets.bind(info, QStringLiteral("hitInfoTextView"));
    m_querySequenceViewWidget = view;
    m_blastProgramField = program;
    m_hitInfoTextView = info;
}

void QMBLASTQueryWindowController::windowDidLoad()
{
    // This needs the widget stored by connectOutlets(), and it comes before the base class's step
    // so that anything called from there finds the sequence view ready.
    m_querySequenceView = QMQuerySequenceView::forView(m_querySequenceViewWidget);
    // The handler captures this controller, which also owns the view. Each edit can change the
    // molecule type and with it the program.
    if (m_querySequenceView)
        m_querySequenceView->setChangeHandler([this] { updateBLASTProgramField(); });
    QMQueryWindowController::windowDidLoad();
}
