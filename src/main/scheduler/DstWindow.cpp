/*
 * Works out in which stretch of time the console's clock runs an hour ahead. Contains asks
 * WindowAt for a window, WindowAt tries neighbouring years through WindowOfYear, and that takes
 * its dates from RuleDate. The window found is cached until the clock passes it, the zone changes
 * or the rules are replaced.
 */
#include "DstWindow.h"

namespace
{
enum E_RuleByte
{
    eMonth,
    eWeek,
    eWeekday,
    eHour,
    eMinute,
    eRuleBytes
};

const int cDaylightSecs = 3600;

// A rule that is not exactly five bytes long reads as zeros; its month 0 then makes RuleDate
// return an invalid date.
int Byte(const QByteArray& rule, E_RuleByte which)
{
    return rule.size() == eRuleBytes ? int(quint8(rule.at(which))) : 0;
}

// A wall-clock value as an instant: the date and time read as if in UTC,
// then moved by the offset in force there.
QDateTime WallToUtc(const QDate& date, int hour, int minute, int offsetSecs)
{
    return QDateTime(date, QTime(hour, minute), Qt::UTC).addSecs(-offsetSecs);
}
} // namespace

void DstWindow::Clear()
{
    mHasRules = false;
    mStart.clear();
    mEnd.clear();
    mCached = false;
}

void DstWindow::SetRules(const QByteArray& start, const QByteArray& end)
{
    mHasRules = true;
    mStart = start;
    mEnd = end;
    mCached = false;
}

QDate DstWindow::RuleDate(const QByteArray& rule, int year)
{
    const int month = Byte(rule, eMonth);
    const int week = Byte(rule, eWeek);
    const int weekday = Byte(rule, eWeekday);
    const QDate firstOfMonth(year, month, 1);
    if (!firstOfMonth.isValid() || week < 1 || week > 5 || weekday > 6)
        return QDate();
    // Qt counts Monday 1 .. Sunday 7, the rules Monday 0 .. Sunday 6.
    const int ahead = (weekday + 1 - firstOfMonth.dayOfWeek() + 7) % 7;
    const QDate first = firstOfMonth.addDays(ahead);
    // For the last Sunday of April 2024, first is 7 April and four weeks on is 5 May, so the date
    // falls back to first plus 21 days, 28 April.
    QDate date = first.addDays((week - 1) * 7);
    if (date.month() != month)
        date = first.addDays(21);
    return date;
}

bool DstWindow::WindowOfYear(int year, int zoneSecs, QDateTime* start, QDateTime* end) const
{
    const QDate startDate = RuleDate(mStart, year);
    QDate endDate = RuleDate(mEnd, year);
    if (!startDate.isValid() || !endDate.isValid())
        return false;
    const QDateTime startWall(startDate, QTime(Byte(mStart, eHour), Byte(mStart, eMinute)), Qt::UTC);
    const QDateTime endWall(endDate, QTime(Byte(mEnd, eHour), Byte(mEnd, eMinute)), Qt::UTC);
    // A window across the turn of the year (southern hemisphere) ends by
    // the rule of the following year.
    if (endWall < startWall)
        endDate = RuleDate(mEnd, year + 1);
    *start = WallToUtc(startDate, Byte(mStart, eHour), Byte(mStart, eMinute), zoneSecs);
    *end = WallToUtc(endDate, Byte(mEnd, eHour), Byte(mEnd, eMinute), zoneSecs + cDaylightSecs);
    // A window too short to outlast the hour's shift, such as 02:00 to 02:30 on one day, ends
    // before it starts in UTC and is refused.
    return *start < *end;
}

void DstWindow::WindowAt(const QDateTime& utc, int zoneSecs, QDateTime* start, QDateTime* end) const
{
    *start = QDateTime();
    *end = QDateTime();
    if (!mHasRules || !utc.isValid())
        return;
    if (mCached && mCacheZone == zoneSecs && utc >= mCacheFrom && utc < mCacheEnd) {
        *start = mCacheStart;
        *end = mCacheEnd;
        return;
    }
    const int year = utc.addSecs(zoneSecs).date().year();
    // Last year comes first because its window may still be open: one from October 2023 to April
    // 2024 covers February 2024. Next year is needed once this year's window is over.
    for (int y = year - 1; y <= year + 1; ++y) {
        QDateTime s, e;
        if (WindowOfYear(y, zoneSecs, &s, &e) && e > utc) {
            *start = s;
            *end = e;
            mCached = true;
            mCacheZone = zoneSecs;
            mCacheFrom = utc;
            mCacheStart = s;
            mCacheEnd = e;
            return;
        }
    }
}

bool DstWindow::Contains(const QDateTime& utc, int zoneSecs) const
{
    QDateTime start, end;
    WindowAt(utc, zoneSecs, &start, &end);
    // WindowAt may hand back a window that is still to come, so the start is tested too.
    return start.isValid() && start <= utc && utc < end;
}
