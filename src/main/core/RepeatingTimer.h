#pragma once

#include "InjectableTimer.h"

// Times out every interval from Start until Stop: page refreshes and polls
// run on it. A test hands in a ManualRepeatingTimer (tests/support/
// ManualTimer.h) with Replace and runs its periods by hand:
//     mRefresh = new RepeatingTimer(250, this);
//     connect(mRefresh, &RepeatingTimer::Timeout, this, &MyDlg::OnRefresh);
//     ...
//     void SetRefreshTimer(RepeatingTimer* timer)
//     {
//         RepeatingTimer::Replace(mRefresh, timer, this, &MyDlg::OnRefresh);
//     }
class RepeatingTimer : public InjectableTimer
{
public:
    explicit RepeatingTimer(int intervalMs, QObject* parent = nullptr)
        : InjectableTimer(intervalMs, false, parent)
    {
    }
};
