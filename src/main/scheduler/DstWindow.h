#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>

// The console's daylight-saving window, from two rules of the form
// {month, week, weekday, hour, minute} (weekday 0 Monday .. 6 Sunday, week 5
// the last). The start is the rule's time in the console's standard time,
// the end the rule's time in its daylight time, as the tz database counts
// them. The window is worked out for the year in force and again once the
// clock has passed it, so a console that runs for years keeps changing hour
// on the rules' own weekdays.
class DstWindow
{
public:
    // No daylight saving from now on.
    void Clear();
    void SetRules(const QByteArray& start, const QByteArray& end);
    bool HasRules() const { return mHasRules; }

    // Whether daylight saving is in force at the instant utc, for a console
    // whose standard time is zoneSecs east of UTC.
    bool Contains(const QDateTime& utc, int zoneSecs) const;
    // The window (UTC instants, end excluded) in force at utc, or the next
    // one; two invalid instants without daylight saving.
    void WindowAt(const QDateTime& utc, int zoneSecs, QDateTime* start, QDateTime* end) const;

    // The day a rule names in year.
    static QDate RuleDate(const QByteArray& rule, int year);

private:
    // The window that starts in year: start and end as UTC instants.
    bool WindowOfYear(int year, int zoneSecs, QDateTime* start, QDateTime* end) const;

    bool mHasRules = false;
    QByteArray mStart;
    QByteArray mEnd;
    // The window last worked out, valid for instants from mCacheFrom up to
    // mCacheEnd in a zone of mCacheZone.
    mutable bool mCached = false;
    mutable int mCacheZone = 0;
    mutable QDateTime mCacheFrom;
    mutable QDateTime mCacheStart;
    mutable QDateTime mCacheEnd;
};
