/*
 * Runs a BLAST search through an external client and turns its markup into hits.
 * configureCommandRunner() clears the parse state and hands the query sequence to the client as
 * standard input. The reader callbacks then build one hit and one segment at a time in
 * m_currentHit and m_currentHitSegment: entering a context creates the object, values fill it, and
 * leaving passes the segment to its hit or the hit to appendHit(). The remaining functions word
 * the outcome for the user and pick the program that fits the molecule types.
 */
#include "databases/QMBLASTQuery.h"

#include "databases/QMBLASTHit.h"
#include "databases/QMBLASTHitSegment.h"
#include "databases/QMDatabase.h"
#include "databases/QMDatabaseLink.h"
#include "model/QMLocation.h"
#include "model/QMRegularExpression.h"
#include "platform/Latin1.h"
#include "tools/QMCommandRunner.h"

#include <QLocale>

namespace {

// The first group of the pattern's first match in the text, searched line by line.
QStringList firstMatch(const QString &pattern, const QString &text)
{
    // MultiLine lets "$" match at the end of each line, so a message is cut off at its own line
    // even when more output follows.
    const auto expression = QMRegularExpression::expressionWithPattern(
        pattern, QMRegularExpression::MultiLine | QMRegularExpression::NewlineLF);
    QStringList groups;
    if (!expression || !expression->executeWithString(text, &groups))
        return {};
    return groups;
}

// Keeps just the first part of a descriptor that names several. Text that yields no location gives
// null, which the segment stores as "no location".
QMSublocationPtr firstSublocation(const QString &descriptor)
{
    const auto location = QMLocation::locationWithDescriptor(descriptor);
    if (!location || location->sublocations().isEmpty())
        return nullptr;
    return location->sublocations().first();
}

QMSequencePtr sequenceOfColumns(const QString &columns)
{
    auto sequence = std::make_shared<QMSequence>();
    sequence->insertData(platform::Latin1::encode(columns), 0);
    return sequence;
}

} // namespace

QMBLASTQuery::QMBLASTQuery(QMSequencePtr sequence, std::shared_ptr<QMDatabase> database,
                           const QString &program)
    : QMQuery(std::move(database)), m_querySequence(std::move(sequence)), m_program(program)
{
}

// The key is announced after the store, so observers that read the sequence back get the new one.
// Setting the same sequence again announces it too.
void QMBLASTQuery::setQuerySequence(QMSequencePtr sequence)
{
    m_querySequence = std::move(sequence);
    didChangeValueForKey(QMBLASTQueryQuerySequenceKey);
}

bool QMBLASTQuery::configureCommandRunner(QMCommandRunner &runner)
{
    // A run that stopped inside a hit can leave half-built objects behind; without these resets,
    // values of the next run could end up in them.
    m_currentHit.reset();
    m_currentHitSegment.reset();
    if (!configureClient(runner, QMDatabaseOperationBLAST, {m_program}))
        return false;
    // The bytes are copied into the array, so later edits of the sequence do not reach a search
    // already set up. Without a sequence the client gets empty input.
    runner.setInputData(m_querySequence
                            ? QByteArray(m_querySequence->bytes(), m_querySequence->length())
                            : QByteArray());
    runner.setStdinWriteMode(QMCommandRunnerStdinInputData);
    return true;
}

QString QMBLASTQuery::improveErrorString(const QString &text) const
{
    // An error line wins over a warning. For example, "ERROR: Search failed" followed by the line
    // "Socket connect to db1 failed: timed out" gives "Search failed. Connection failed to db1
    // (timed out)".
    const QStringList error = firstMatch(QStringLiteral("ERROR[: ]+(.*)$"), text);
    if (!error.isEmpty()) {
        QString description = error.value(1);
        const QStringList socket =
            firstMatch(QStringLiteral("Socket connect to (.*) failed: (.*)$"), text);
        if (!socket.isEmpty())
            description += QStringLiteral(". Connection failed to %1 (%2)")
                               .arg(socket.value(1), socket.value(2));
        return description;
    }
    // Without a warning line the list is empty, and value(1) then gives an empty string instead of
    // reading out of range.
    return firstMatch(QStringLiteral("WARNING[: ]+(.*)$"), text).value(1);
}

void QMBLASTQuery::markupReaderEnteringContext(QMSpartanMarkupReader *reader, const QString &name)
{
    Q_UNUSED(reader);
    // The hit starts with an empty identifier, which a later value fills in. It is held back here
    // and joins the results when its context closes.
    if (name == QLatin1String("hit"))
        m_currentHit = std::make_shared<QMBLASTHit>(QString(), database());
    else if (name == QLatin1String("hsp"))
        m_currentHitSegment = std::make_shared<QMBLASTHitSegment>();
    notifyResultsUpdated();
}

void QMBLASTQuery::markupReaderGotValueForKey(QMSpartanMarkupReader *reader, const QString &value,
                                              const QString &key)
{
    // The context decides what a key means, so the same key name can serve hits and segments.
    // Values for a hit or segment that is not under construction are dropped.
    const QString context = reader->currentContext();
    if (context == QLatin1String("hitcount")) {
        takeHitCountValue(value, key);
    } else if (context == QLatin1String("hit") && m_currentHit) {
        // The length is clamped before the cast to 32 bits: -5 becomes 0, and 5000000000 becomes
        // UINT32_MAX instead of wrapping round to a small number.
        if (key == QLatin1String("identifier"))
            m_currentHit->setIdentifier(value);
        else if (key == QLatin1String("description"))
            m_currentHit->setDescription(value);
        else if (key == QLatin1String("length"))
            m_currentHit->setLength(
                quint32(std::clamp<qint64>(leadingInteger(value), 0, UINT32_MAX)));
        else if (key == QLatin1String("database"))
            m_currentHit->setDatabaseIdentifierOverride(value);
    } else if (context == QLatin1String("hsp") && m_currentHitSegment) {
        takeSegmentValue(value, key);
    }
}

void QMBLASTQuery::takeSegmentValue(const QString &value, const QString &key)
{
    // The caller has checked that a segment is under construction; this dereference relies on it.
    QMBLASTHitSegment &segment = *m_currentHitSegment;
    // Keys not listed are ignored. The raw score is clamped to the qint32 range before its cast,
    // and the two decimal scores are read with the C locale, so "1.5" means the same under a user
    // locale with decimal commas. Text that is not a number gives 0.
    if (key == QLatin1String("qloc"))
        segment.setQLocation(firstSublocation(value));
    else if (key == QLatin1String("hloc"))
        segment.setHLocation(firstSublocation(value));
    else if (key == QLatin1String("qseq"))
        segment.setQSequence(sequenceOfColumns(value));
    else if (key == QLatin1String("hseq"))
        segment.setHSequence(sequenceOfColumns(value));
    else if (key == QLatin1String("rscore"))
        segment.setRawScore(
            qint32(std::clamp<qint64>(leadingInteger(value), std::numeric_limits<qint32>::min(),
                                      std::numeric_limits<qint32>::max())));
    else if (key == QLatin1String("bscore"))
        segment.setBitScore(QLocale::c().toFloat(value.trimmed()));
    else if (key == QLatin1String("evalue"))
        segment.setEValue(QLocale::c().toDouble(value.trimmed()));
}

void QMBLASTQuery::markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name)
{
    Q_UNUSED(reader);
    if (name == QLatin1String("hitcount")) {
        // The count values were collected one by one by takeHitCountValue(); they are acted on
        // once the context is complete.
        noteHitCount();
    } else if (name == QLatin1String("hit") && m_currentHit) {
        // The hit is handed over with its segments already in place, because the "hsp" contexts
        // inside it have closed by then.
        appendHit(std::move(m_currentHit));
        m_currentHit.reset();
    } else if (name == QLatin1String("hsp") && m_currentHitSegment) {
        // A segment that closes outside a hit has no owner and is discarded by the reset below.
        if (m_currentHit)
            m_currentHit->addSegment(std::move(m_currentHitSegment));
        m_currentHitSegment.reset();
    }
}

QString QMBLASTQuery::statusString() const
{
    return statusText(state(), quint32(hits().size()),
                      m_querySequence ? m_querySequence->name() : QString(),
                      database() ? database()->displayName() : QString());
}

QString QMBLASTQuery::statusText(State state, quint32 n, const QString &sequenceName,
                                 const QString &database)
{
    const bool named = !sequenceName.isEmpty();
    // Both name phrases carry their own leading space, so a nameless sequence leaves no double
    // space: "Searching in X." against "Searching with abc in X."
    const QString forName = named ? QStringLiteral(" for %1").arg(sequenceName) : QString();
    const QString withName = named ? QStringLiteral(" with %1").arg(sequenceName) : QString();
    const QString hitWord = n == 1 ? QStringLiteral("hit") : QStringLiteral("hits");
    // Three hits for "abc" in "X" with the suffix " (aborted)" give "3 hits for abc in X
    // (aborted)." Passing the texts in one arg() call keeps a "%1" inside a name from being taken
    // for a placeholder.
    const auto counted = [&](const QString &suffix) {
        return QStringLiteral("%1 %2%3 in %4%5.")
            .arg(QString::number(n), hitWord, forName, database, suffix);
    };
    // Each state has one wording with hits and one without, so hits delivered before a stop or
    // failure are still reported.
    switch (state) {
    case State::New:
        return {};
    case State::Running:
        return n ? counted(QString())
                 : QStringLiteral("Searching%1 in %2.").arg(withName, database);
    case State::Aborted:
        return n ? counted(QStringLiteral(" (aborted)"))
                 : QStringLiteral("Hits%1 in %2 (aborted).").arg(forName, database);
    case State::Failed:
        return n ? counted(QStringLiteral(" (failed)"))
                 : QStringLiteral("Searching%1 in %2 failed.").arg(withName, database);
    case State::Succeeded:
        break;
    }
    // With no hits hitWord is the plural, which gives "No hits for abc in X."
    return n ? counted(QString())
             : QStringLiteral("No %1%2 in %3.").arg(hitWord, forName, database);
}

QString QMBLASTQuery::BLASTProgramForDatabase(const QMDatabase *database,
                                              const QMSequence *querySequence)
{
    // No database and a database of undeclared type are treated alike: both fall through to
    // "blastn" at the end.
    const auto type = database ? database->entryMoleculeType() : std::nullopt;
    const bool proteinQuery = querySequence && querySequence->moleculeType().isProtein();
    const bool nucleicQuery = querySequence && querySequence->moleculeType().isNucleicAcid();
    // The database type decides first, then the query. A missing sequence, or one of neither type,
    // counts as matching the database, so a nucleic database gives "blastn" and a protein database
    // "blastp".
    if (type && type->isNucleicAcid())
        return proteinQuery ? QStringLiteral("tblastn") : QStringLiteral("blastn");
    if (type && type->isProtein())
        return nucleicQuery ? QStringLiteral("blastx") : QStringLiteral("blastp");
    return QStringLiteral("blastn");
}

QString QMBLASTQuery::descriptionOfBLASTProgram(const QString &program)
{
    // Built once, on the first call. "tblastx" has a description although
    // BLASTProgramForDatabase() does not choose it.
    static const QMap<QString, QString> descriptions{
        {QStringLiteral("blastn"), QStringLiteral("nucleic sq., nucleic db.")},
        {QStringLiteral("tblastn"), QStringLiteral("protein sq., translated db.")},
        {QStringLiteral("blastx"), QStringLiteral("translated sq., protein db.")},
        {QStringLiteral("blastp"), QStringLiteral("protein sq., protein db.")},
        {QStringLiteral("tblastx"), QStringLiteral("translated sq., translated db.")}};
    return descriptions.value(program, QStringLiteral("unknown sequence or database"));
}
