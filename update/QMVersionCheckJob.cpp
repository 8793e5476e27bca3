/*
 * Downloads a property list of versions over one connection and turns it into a sorted list for
 * callers to query. start() opens the connection, whose callbacks gather bytes and report
 * progress. Parsing waits until loading finishes, and the job then ends through succeed() or
 * fail(). Both of those endings and stop() drop the connection and the gathered bytes through
 * endConnection().
 */
#include "update/QMVersionCheckJob.h"

#include "platform/PropertyList.h"
#include "update/QMURLConnection.h"

#include <algorithm>

QMVersionCheckJob::QMVersionCheckJob() = default;

QMVersionCheckJob::QMVersionCheckJob(const QUrl &url) : m_versionInfoURL(url) {}

QMVersionCheckJob::~QMVersionCheckJob() = default;

std::shared_ptr<QMVersionCheckJob> QMVersionCheckJob::jobWithURL(const QUrl &url)
{
    return std::make_shared<QMVersionCheckJob>(url);
}

QString QMVersionCheckJob::jobDescription() const
{
    return QStringLiteral("Checking for updates");
}

QString QMVersionCheckJob::statusDescription() const
{
    return QStringLiteral("Loading version information from server.");
}

void QMVersionCheckJob::start()
{
    if (!canStart())
        return;
    // Loading appends to this list, so versions left from an earlier run would otherwise mix with
    // the new ones.
    m_versions.clear();
    m_expectedDataLength = 0;
    m_receivedDataLength = 0;
    // Members are still used after QMJob::start(), so the job must outlive that call.
    const auto hold = keepAlive();
    QMJob::start();
    m_connection = std::make_unique<QMURLConnection>(m_versionInfoURL, TimeoutSeconds, this);
}

void QMVersionCheckJob::stop()
{
    if (!canStop())
        return;
    endConnection();
    QMJob::stop();
}

QMVersionPtr QMVersionCheckJob::bestVersion() const
{
    return m_versions.isEmpty() ? nullptr : m_versions.last();
}

QMVersionPtr QMVersionCheckJob::bestSupportedVersion() const
{
    // Walks from the newest end, so the first match is the answer: with 1.0, 2.0 and 3.0, where
    // only 3.0 fails its requirements, 2.0 is returned.
    const auto found =
        std::find_if(m_versions.crbegin(), m_versions.crend(), [](const QMVersionPtr &version) {
            return version->criticalRequirementsSatisfied();
        });
    return found == m_versions.crend() ? nullptr : *found;
}

void QMVersionCheckJob::connectionDidReceiveResponse(QMURLConnection *, qint64 expectedLength)
{
    m_currentData.clear();
    // An unknown length, zero or negative, must not distort the total.
    if (expectedLength > 0)
        m_expectedDataLength += expectedLength;
    updateFraction();
}

void QMVersionCheckJob::connectionDidReceiveData(QMURLConnection *, const QByteArray &data)
{
    m_currentData.append(data);
    m_receivedDataLength += data.size();
    updateFraction();
}

void QMVersionCheckJob::updateFraction()
{
    // Without an announced length the progress stays unknown.
    if (m_expectedDataLength > 0)
        setFractionCompleted(float(m_receivedDataLength) / float(m_expectedDataLength));
}

void QMVersionCheckJob::connectionDidFailWithError(QMURLConnection *, const QString &)
{
    const auto hold = keepAlive();
    endConnection();
    fail();
}

void QMVersionCheckJob::connectionDidFinishLoading(QMURLConnection *)
{
    const auto hold = keepAlive();
    // Parse before endConnection(), which empties the buffer.
    const std::optional<QVariant> list = platform::PropertyList::fromData(m_currentData);
    endConnection();
    // An empty list passes this test, so the job succeeds with no versions and both best-version
    // lookups return null.
    if (!list || list->typeId() != QMetaType::QVariantList) {
        fail();
        return;
    }
    for (const QVariant &item : list->toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        if (QMVersionPtr version = QMVersion::versionWithDictionary(item.toMap()))
            m_versions.append(std::move(version));
    }
    // The lookups rely on ascending order: 2.0, 1.5, 2.1 becomes 1.5, 2.0, 2.1. Equal versions
    // keep their listed order, so the later one wins.
    std::stable_sort(
        m_versions.begin(), m_versions.end(),
        [](const QMVersionPtr &a, const QMVersionPtr &b) { return a->compare(*b) < 0; });
    succeed();
}

void QMVersionCheckJob::endConnection()
{
    m_connection.reset();
    m_currentData.clear();
}
