#pragma once

#include <QDateTime>
#include <QString>

// Texts that say how long ago or how far ahead a moment is, in whole units.
namespace QMDateAdditions {

// "one second", "%u seconds" ... "%u years"; "a while" for an interval not above 0.
QString descriptionOfTimeInterval(double seconds);
QString howLongAgo(const QDateTime &date);
QString howLongInTheFuture(const QDateTime &date);
QString howLongFromNow(const QDateTime &date);

} // namespace QMDateAdditions
