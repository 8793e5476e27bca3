#pragma once

#include "model/QMSequence.h"
#include "platform/IndexSet.h"
#include "platform/QMRange.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The keys of a restriction-site record as the table interpreter reads restrict's report:
// the site's first and last residue (1-based, in either order), the enzyme, its recognition
// sequence and the cut positions on both strands (a cut lies after that residue).
inline const QString QMRestrictionSiteStartKey = QStringLiteral("start");
inline const QString QMRestrictionSiteEndKey = QStringLiteral("end");
inline const QString QMRestrictionSiteEnzymeNameKey = QStringLiteral("enzymeName");
inline const QString QMRestrictionSiteRestrictionSiteKey = QStringLiteral("restrictionSite");
inline const QString QMRestrictionSiteFivePrimeKey = QStringLiteral("fivePrime");
inline const QString QMRestrictionSiteThreePrimeKey = QStringLiteral("threePrime");
inline const QString QMRestrictionSiteFivePrimeRevKey = QStringLiteral("fivePrimeRev");
inline const QString QMRestrictionSiteThreePrimeRevKey = QStringLiteral("threePrimeRev");

// What the restriction-sites window and its charts compute from site records.
namespace QMRestrictionSiteRecord {

// The cut keys in the order of the report's columns.
const QStringList &cutKeys();

// The site's residues, 0-based: from its smaller position to its larger one, inclusive.
QMRange residuesOfSite(const QVariantMap &site);

// The range cut to the sequence (0 to its length), computed without overflow; the
// not-found marker stands for the whole sequence. Without a sequence, the range itself.
QMRange rangeWithinSequence(QMRange range, const QMSequencePtr &sequence);
QMRange rangeWithinLength(QMRange range, quint32 length);

// Each non-empty word of the filter (split at single blanks) is found, ignoring case, in
// the enzyme name or in the recognition sequence, as far as each is searched.
bool siteMatchesFilterWords(const QVariantMap &site, const QStringList &words, bool inEnzymeName,
                            bool inRestrictionSite);

// The enzyme's cut indexes of the site: the halved sums of the two strands' cut positions
// (rounded down), the ones that are not 0.
QList<quint32> cutIndexesOfSite(const QVariantMap &site);

// One residue edit of the sequence: from 0-based location, length residues replaced by
// newLength new ones.
struct Edit
{
    quint32 location = 0;
    quint32 length = 0;
    quint32 newLength = 0;
};

// The analysed range after the edit.
QMRange rangeAfterEdit(QMRange analysed, const Edit &edit);

// The site after the edit, given the analysed range after it: shifted when it follows the
// edit, unchanged when it precedes it, none (dropped) when the edit touches its residues or
// moves one of its cuts out of the analysed range.
std::optional<QVariantMap> siteAfterEdit(const QVariantMap &site, const Edit &edit,
                                         QMRange newAnalysed);

} // namespace QMRestrictionSiteRecord
