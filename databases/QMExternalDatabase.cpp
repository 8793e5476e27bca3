/*
 * Holds a databank's identity, its links and a map of information values, and answers most
 * questions about it by looking up a key in that map at the time of the call. A refresh runs from
 * startUpdateIfNeeded through startUpdate to a launched client command, whose output is fed to the
 * markup reader as it arrives. A zero exit code then replaces the map and the update date
 * together. Changes to the stored values after construction are made between willChange and
 * didChange.
 */
#include "databases/QMExternalDatabase.h"

#include "databases/QMDatabaseClient.h"
#include "model/QMFileFormat.h"
#include "platform/Clock.h"
#include "tools/QMCommandRunner.h"

#include <QRegularExpression>

namespace {

// These keys are shared by withPlist and plistRepresentation; a key changed here no longer finds
// the values in records written under the old spelling.
const QString UUIDKey = QStringLiteral("UUID");
const QString IdentifierKey = QStringLiteral("Identifier");
const QString LinksKey = QStringLiteral("Links");
const QString InfoKey = QStringLiteral("Info");
const QString UpdatedKey = QStringLiteral("Updated");
const QString EnabledKey = QStringLiteral("Enabled");

} // namespace

// A valid date so far back that its age is above FreshSeconds, which makes a databank that was
// never refreshed count as stale.
QDateTime QMExternalDatabase::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// An invalid date becomes distantPast here, so lastUpdate gives a valid date from the start.
// Constructing a databank launches nothing.
QMExternalDatabase::QMExternalDatabase(const std::optional<QMUUID> &uuid, const Links &links,
                                       const QString &identifier, const QVariantMap &info,
                                       const QDateTime &infoUpdateDate)
    : QMDatabase(uuid), m_links(links), m_identifier(identifier), m_infoDictionary(info),
      m_infoUpdateDate(infoUpdateDate.isValid() ? infoUpdateDate : distantPast()),
      m_updateCommandRunner(QMCommandRunner::create())
{
    m_updateMarkupReader.setDelegate(this);
    m_updateMarkupReader.setCharacterEncoding(QStringConverter::Utf8);
    m_updateCommandRunner->setDelegate(this);
}

QMExternalDatabase::QMExternalDatabase(const Links &links, const QString &identifier)
    : QMExternalDatabase(std::nullopt, links, identifier, {}, distantPast())
{
}

std::shared_ptr<QMExternalDatabase> QMExternalDatabase::withPlist(const QVariantMap &record)
{
    const QString identifier = record.value(IdentifierKey).toString();
    if (identifier.isEmpty())
        return nullptr;
    Links links;
    // Items that are not maps are skipped and the rest keep their order, which matters because
    // linkForOperation takes the first link that matches.
    for (const QVariant &link : record.value(LinksKey).toList())
        if (link.typeId() == QMetaType::QVariantMap)
            links.append(QMDatabaseLink(link.toMap()));
    // A record without a readable "Updated" passes an invalid date, which the constructor turns
    // into distantPast, so the next startUpdateIfNeeded refreshes it.
    auto database = std::make_shared<QMExternalDatabase>(
        QMUUID::UUIDWithStringRepresentation(record.value(UUIDKey).toString()), links, identifier,
        record.value(InfoKey).toMap(), record.value(UpdatedKey).toDateTime());
    // A record without "Enabled" gives a disabled databank, since a missing value reads as false.
    database->setEnabled(record.value(EnabledKey).toBool());
    return database;
}

QMExternalDatabase::~QMExternalDatabase()
{
    // The delegates are cleared before the stop, so that nothing the stop sets off calls back into
    // an object that is being destroyed.
    m_updateMarkupReader.setDelegate(nullptr);
    m_updateCommandRunner->setDelegate(nullptr);
    m_updateCommandRunner->stop();
}

QVariantMap QMExternalDatabase::plistRepresentation() const
{
    QVariantList links;
    for (const QMDatabaseLink &link : m_links)
        links.append(link.dictionary());
    return {{UUIDKey, UUID().stringRepresentation()},
            {IdentifierKey, m_identifier},
            {LinksKey, links},
            {InfoKey, m_infoDictionary},
            {UpdatedKey, m_infoUpdateDate},
            {EnabledKey, isEnabled()}};
}

void QMExternalDatabase::setIdentifier(const QString &identifier)
{
    if (identifier == m_identifier)
        return;
    willChange();
    m_identifier = identifier;
    didChange();
}

// Unlike the other setters this one does not compare first, so setting an equal list still reports
// a change.
void QMExternalDatabase::setLinks(const Links &links)
{
    willChange();
    m_links = links;
    didChange();
}

void QMExternalDatabase::setInfoDictionary(const QVariantMap &info)
{
    if (info == m_infoDictionary)
        return;
    willChange();
    m_infoDictionary = info;
    didChange();
}

void QMExternalDatabase::addInfoFromDictionary(const QVariantMap &info)
{
    // The test for the key is separate because value() gives an invalid variant for a missing key,
    // which would equal an invalid incoming value. With version "5" held, adding version "5"
    // reports nothing, while adding version "6" does.
    const bool news = std::any_of(info.keyValueBegin(), info.keyValueEnd(), [this](auto entry) {
        return !m_infoDictionary.contains(entry.first) ||
               m_infoDictionary.value(entry.first) != entry.second;
    });
    if (!news)
        return;
    willChange();
    m_infoDictionary.insert(info);
    didChange();
}

// The answer comes from the flags in the information alone, not from the links. With an empty map
// only the Any and Info operations are supported.
bool QMExternalDatabase::supportsOperation(int operation) const
{
    switch (operation) {
    case QMDatabaseOperationAny:
    case QMDatabaseOperationInfo:
        return true;
    case QMDatabaseOperationFetch:
        return supportsFetch();
    case QMDatabaseOperationQuery:
        return supportsMetadata();
    case QMDatabaseOperationBLAST:
        return supportsHomology();
    default:
        return false;
    }
}

std::optional<QMDatabaseLink> QMExternalDatabase::linkForOperation(int operation) const
{
    // A null method means that the operation has no link method at all; the early return keeps it
    // from matching a link whose own method is empty.
    const QString method = QMDatabaseLink::defaultMethodForOperation(operation);
    if (method.isNull())
        return std::nullopt;
    for (const QMDatabaseLink &link : m_links)
        if (link.method() == method)
            return link;
    return std::nullopt;
}

QString QMExternalDatabase::displayName() const
{
    const QString name = info(QStringLiteral("name"));
    // The presence of the key decides, not its text, so a name that is present but empty is shown
    // instead of the identifier.
    return m_infoDictionary.contains(QStringLiteral("name")) ? name : m_identifier;
}

QString QMExternalDatabase::version() const
{
    return m_infoDictionary.contains(QStringLiteral("version")) ? info(QStringLiteral("version"))
                                                                : QString();
}

QUrl QMExternalDatabase::homepageURL() const
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z0-9.+-]+://"));
    QString text = info(QStringLiteral("url")).trimmed();
    if (text.isEmpty())
        return {};
    if (!scheme.match(text).hasMatch())
        text = QStringLiteral("http://") + text;
    const QUrl url(text, QUrl::StrictMode);
    const QString kind = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (kind != u"http" && kind != u"https"))
        return {};
    return url;
}

// An identifier under "format" wins; otherwise the first format that lists the "script" value
// among its script names is taken. The result is null when neither leads to a format.
const QMFileFormat *QMExternalDatabase::entryFormat() const
{
    if (const QMFileFormat *format =
            QMFileFormat::formatWithIdentifier(info(QStringLiteral("format"))))
        return format;
    const QString script = info(QStringLiteral("script"));
    if (script.isEmpty())
        return nullptr;
    for (const QMFileFormat *format : QMFileFormat::allFormats())
        if (format->mrsScriptNames().contains(script))
            return format;
    return nullptr;
}

std::optional<QMMoleculeType> QMExternalDatabase::entryMoleculeType() const
{
    if (!m_infoDictionary.contains(QStringLiteral("moltype")))
        return std::nullopt;
    return QMMoleculeType().moleculeTypeWithString(info(QStringLiteral("moltype")));
}

// Any text starting with "t" or "T" counts as set, and so does a stored boolean true, which
// converts to "true". "yes", "1" and a missing key count as unset.
bool QMExternalDatabase::flag(const QString &key) const
{
    const QString value = info(key);
    return value.startsWith(u't', Qt::CaseInsensitive);
}

quint32 QMExternalDatabase::entries() const
{
    // Reads leading digits and ignores what follows, so "1200 sequences" gives 1200. Text without
    // leading digits, a negative number or one too large for quint32 gives 0.
    static const QRegularExpression integer(QStringLiteral("^\\s*\\+?(\\d+)"));
    const auto match = integer.match(info(QStringLiteral("entries")));
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

qint64 QMExternalDatabase::size(const QString &key) const
{
    return qint64(qint32(m_infoDictionary.value(key).toLongLong()));
}

void QMExternalDatabase::startUpdateIfNeeded()
{
    // The clock counts in seconds and the date in milliseconds, hence the division. An age of
    // exactly 300 still counts as fresh.
    const double age =
        platform::Clock::current().now() - m_infoUpdateDate.toMSecsSinceEpoch() / 1000.0;
    if (age > FreshSeconds)
        startUpdate();
}

void QMExternalDatabase::startUpdate()
{
    // A second start during a run would reset the reader in the middle of its input and
    // reconfigure a runner that is in use.
    if (isUpdating())
        return;
    const auto link = linkForOperation(QMDatabaseOperationInfo);
    // Clears what an earlier run left behind, even a failed one, so the new information comes from
    // this run's output alone.
    m_updateMarkupReader.reset();
    QMDatabaseClient::configure(*m_updateCommandRunner,
                                link ? QStringList{link->actionString(), link->identifier()}
                                     : QStringList());
    m_updateCommandRunner->setStdinWriteMode(QMCommandRunnerStdinNull);
    m_updateCommandRunner->setStdoutReadMode(QMCommandRunnerReadDelegate);
    m_updateCommandRunner->launch();
}

void QMExternalDatabase::stopUpdate()
{
    m_updateCommandRunner->stop();
}

bool QMExternalDatabase::isUpdating() const
{
    return m_updateCommandRunner->isActive();
}

void QMExternalDatabase::commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data)
{
    // Output of any runner other than the databank's own is ignored.
    if (runner == m_updateCommandRunner.get())
        m_updateMarkupReader.readData(data);
}

void QMExternalDatabase::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    // A failed run keeps the old information and the old date, so the databank stays stale and the
    // next startUpdateIfNeeded tries again.
    if (runner != m_updateCommandRunner.get() || code != 0)
        return;
    willChange();
    m_infoUpdateDate =
        QDateTime::fromMSecsSinceEpoch(qint64(platform::Clock::current().now() * 1000), Qt::UTC);
    // The map is built anew and not merged as in addInfoFromDictionary, so a key missing from the
    // latest answer disappears.
    QVariantMap info;
    const QMSpartanMarkupProperties properties = m_updateMarkupReader.currentContextProperties();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        info.insert(it.key(), it.value());
    m_infoDictionary = info;
    didChange();
}
