/*
 * Takes the signed seconds between now and a date and words them in one rounded unit. The three
 * date functions differ only in the sign they pass on: past, future or either.
 */
#include "model/QMDateAdditions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace QMDateAdditions {

namespace {

// Rounded half away from zero, kept within what "%u" prints.
unsigned wholeUnits(float value)
{
    // The limit is applied in double because float would round 4294967295 up to 2^32, which
    // unsigned cannot hold.
    return unsigned(std::min(double(std::round(value)), 4294967295.0));
}

double secondsFromNowTo(const QDateTime &date)
{
    // An invalid date gives 0 here, which then reads "a while".
    return double(QDateTime::currentDateTimeUtc().msecsTo(date)) / 1000.0;
}

} // namespace

QString descriptionOfTimeInterval(double seconds)
{
    // Negated so that NaN also ends here, as does a date on the wrong side of now.
    if (!(seconds > 0))
        return QCoreApplication::translate("QMDateAdditions", "a while");
    const float s = float(seconds);
    const float minutes = s / 60;
    const float hours = minutes / 60;
    const float days = hours / 24;
    // Largest unit first; each limit counts the next smaller unit, so 100 s stays "100 seconds"
    // and 101 s gives "2 minutes".
    if (wholeUnits(days / 30.4375f) > 20)
        return QString::asprintf("%u years", wholeUnits(days / 365.25f));
    if (wholeUnits(days / 7) > 8)
        return QString::asprintf("%u months", wholeUnits(days / 30.4375f));
    if (wholeUnits(days) > 10)
        return QString::asprintf("%u weeks", wholeUnits(days / 7));
    if (wholeUnits(hours) > 48)
        return QString::asprintf("%u days", wholeUnits(days));
    if (wholeUnits(minutes) > 100)
        return QString::asprintf("%u hours", wholeUnits(hours));
    if (wholeUnits(s) > 100)
        return QString::asprintf("%u minutes", wholeUnits(minutes));
    if (wholeUnits(s) > 1)
        return QString::asprintf("%u seconds", wholeUnits(s));
    return QStringLiteral("one second");
}

QString howLongAgo(const QDateTime &date)
{
    return descriptionOfTimeInterval(-secondsFromNowTo(date));
}

QString howLongInTheFuture(const QDateTime &date)
{
    return descriptionOfTimeInterval(secondsFromNowTo(date));
}

QString howLongFromNow(const QDateTime &date)
{
    return descriptionOfTimeInterval(std::abs(secondsFromNowTo(date)));
}

} // namespace QMDateAdditions
