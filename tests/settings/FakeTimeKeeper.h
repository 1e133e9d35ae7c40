#pragma once

#include "TimeKeeper.h"

// A console clock that shows whatever the test sets, with the time
// settings kept as given (validity from the scheduler's rules is not
// needed where this is used: the test says what is valid).
class FakeTimeKeeper : public TimeKeeper
{
public:
    QDateTime CurrentDateTime() const override { return mNow; }
    T_TimeSettings TimeSettings() const override { return mSettings; }
    bool IsValidTimeSettings(const T_TimeSettings& settings) const override
    {
        return settings.TimeZone != mRefusedZone;
    }
    void SetTimeSettings(const T_TimeSettings& settings) override
    {
        mSettings = settings;
        ++mSetCount;
    }

    QDateTime mNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    T_TimeSettings mSettings;
    QString mRefusedZone = QStringLiteral("never");
    int mSetCount = 0;
};
