/*
 * Works on restriction-site records held as variant maps: their residue ranges, filter matches,
 * cut indexes and fate after a sequence edit. Site positions count from 1 and include both ends,
 * while ranges count from 0 and carry a length, so the functions convert between the two. After an
 * edit, rangeAfterEdit gives the analysed range's new place, and siteAfterEdit takes such a range
 * to decide whether a site stays, moves or is dropped. The functions change no record in place; a
 * moved site is a copy.
 */
#include "analysis/QMRestrictionSiteRecord.h"

#include <algorithm>

namespace QMRestrictionSiteRecord {

namespace {

qint64 valueOf(const QVariantMap &site, const QString &key)
{
    // A missing or non-numeric value counts as 0, which residuesOfSite and cutIndexesOfSite treat
    // as no position.
    return site.value(key).toLongLong();
}

// The site's positions, smaller first.
std::pair<qint64, qint64> boundsOfSite(const QVariantMap &site)
{
    const qint64 start = valueOf(site, QMRestrictionSiteStartKey);
    const qint64 end = valueOf(site, QMRestrictionSiteEndKey);
    return {std::min(start, end), std::max(start, end)};
}

// Whether every cut the site has, moved by the shift, lies in the range: its position less
// the range's location is neither negative nor beyond the range's length.
bool cutsLieIn(const QVariantMap &site, qint64 shift, QMRange range)
{
    for (const QString &key : cutKeys()) {
        // A cut that the record lacks is not tested, so a site without cuts passes for every
        // range.
        if (!site.contains(key))
            continue;
        const qint64 offset = valueOf(site, key) + shift - qint64(range.location);
        if (offset < 0 || offset >= qint64(range.length))
            return false;
    }
    return true;
}

} // namespace

const QStringList &cutKeys()
{
    static const QStringList keys{QMRestrictionSiteFivePrimeKey, QMRestrictionSiteThreePrimeKey,
                                  QMRestrictionSiteFivePrimeRevKey,
                                  QMRestrictionSiteThreePrimeRevKey};
    return keys;
}

QMRange residuesOfSite(const QVariantMap &site)
{
    const auto [lo, hi] = boundsOfSite(site);
    // A site without positions covers no residue.
    if (hi < 1)
        return {0, 0};
    // Positions 5 to 10 become location 4 and length 6. A lower bound under 1 is raised to 1, so
    // -2 to 3 gives location 0 and length 3.
    const qint64 first = std::max<qint64>(lo, 1) - 1;
    return {quint32(first), quint32(hi - first)};
}

QMRange rangeWithinLength(QMRange range, quint32 length)
{
    // QMNotFound as location stands for the whole sequence.
    if (range.location == QMNotFound)
        return {0, length};
    const quint64 start = std::min<quint64>(range.location, length);
    // Added in 64 bits so that the sum cannot wrap. With length 100, {90, 20} becomes {90, 10} and
    // {120, 5} becomes {100, 0}.
    const quint64 stop = std::min<quint64>(quint64(range.location) + range.length, length);
    return {quint32(start), quint32(stop - start)};
}

QMRange rangeWithinSequence(QMRange range, const QMSequencePtr &sequence)
{
    return sequence ? rangeWithinLength(range, sequence->length()) : range;
}

bool siteMatchesFilterWords(const QVariantMap &site, const QStringList &words, bool inEnzymeName,
                            bool inRestrictionSite)
{
    const QString name = site.value(QMRestrictionSiteEnzymeNameKey).toString();
    const QString sequence = site.value(QMRestrictionSiteRestrictionSiteKey).toString();
    // Every non-empty word must occur in at least one of the enabled fields. No words match any
    // site; with both fields off, one non-empty word rejects it.
    for (const QString &word : words) {
        if (word.isEmpty())
            continue;
        const bool found = (inEnzymeName && name.contains(word, Qt::CaseInsensitive)) ||
                           (inRestrictionSite && sequence.contains(word, Qt::CaseInsensitive));
        if (!found)
            return false;
    }
    return true;
}

QList<quint32> cutIndexesOfSite(const QVariantMap &site)
{
    // Unsigned 32-bit halves, as the positions are stored.
    const auto halvedSum = [&site](const QString &a, const QString &b) {
        return quint32(quint32(valueOf(site, a)) + quint32(valueOf(site, b))) / 2;
    };
    QList<quint32> indexes;
    for (const quint32 index :
         {halvedSum(QMRestrictionSiteThreePrimeKey, QMRestrictionSiteFivePrimeKey),
          halvedSum(QMRestrictionSiteThreePrimeRevKey, QMRestrictionSiteFivePrimeRevKey)}) {
        // A pair whose keys are both missing halves to 0 and is left out. Otherwise the half is
        // rounded down: 5 and 8 give 6.
        if (index != 0)
            indexes.append(index);
    }
    return indexes;
}

// Take the range {10, 20}, which ends at 30. Replacing 3 residues at 2 by 5 moves it to {12, 20}.
// Replacing 10 at 5 by 4 leaves {9, 15}, 10 at 25 leaves {10, 15}, and 5 at 15 by 2 shrinks it to
// {10, 17}. The order of the tests matters, as each relies on the earlier ones having failed.
QMRange rangeAfterEdit(QMRange analysed, const Edit &edit)
{
    const qint64 aloc = analysed.location;
    const qint64 alen = analysed.length;
    const qint64 aend = aloc + alen;
    const qint64 loc = edit.location;
    const qint64 end = loc + edit.length;
    const qint64 n = edit.newLength;
    const qint64 d = n - edit.length;
    const auto range = [](qint64 location, qint64 length) {
        return QMRange{quint32(location), quint32(std::max<qint64>(0, length))};
    };
    // Wholly before the range (an insertion at its start included): the range moves.
    if (end <= aloc)
        return range(aloc + d, alen);
    // An insertion exactly at the end counts as after the range and does not extend it.
    if (loc >= aend)
        return analysed;
    // Over the range's first residue: what is left of the range follows the new residues.
    if (loc <= aloc)
        return range(loc + n, aend - end);
    // From inside the range over its end.
    if (aend <= end)
        return range(aloc, loc - aloc);
    return range(aloc, alen + d);
}

std::optional<QVariantMap> siteAfterEdit(const QVariantMap &site, const Edit &edit,
                                         QMRange newAnalysed)
{
    const auto [lo, hi] = boundsOfSite(site);
    const qint64 loc = edit.location;
    const qint64 d = qint64(edit.newLength) - edit.length;
    // The edit's location counts from 0 and hi from 1, so equality means that the first changed
    // residue follows the site. The site keeps its positions, but a change of length may have
    // altered the analysed range, so its cuts are checked again.
    if (loc >= hi) {
        if (d != 0 && !cutsLieIn(site, 0, newAnalysed))
            return std::nullopt;
        return site;
    }
    // An edit that touches the site drops it. For a site starting at 5, an edit whose location and
    // length add up to 4 ends just before it, while a sum of 5 reaches it.
    if (loc + edit.length >= lo)
        return std::nullopt;
    // A replacement of equal length before the site shifts nothing.
    if (d == 0)
        return site;
    if (!cutsLieIn(site, d, newAnalysed))
        return std::nullopt;
    QVariantMap moved = site;
    QStringList keys = cutKeys();
    keys << QMRestrictionSiteStartKey << QMRestrictionSiteEndKey;
    for (const QString &key : std::as_const(keys)) {
        // Only positions the record has are moved; inserting a missing one would make a cut out of
        // nothing. With d = 2, a site at 5 to 10 moves to 7 to 12.
        if (moved.contains(key))
            moved.insert(key, int(valueOf(moved, key) + d));
    }
    return moved;
}

} // namespace QMRestrictionSiteRecord
