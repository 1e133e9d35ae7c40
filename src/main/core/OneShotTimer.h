#pragma once

#include "InjectableTimer.h"

// Times out once, one interval after Start; a test hands in a ManualTimer
// (tests/support/ManualTimer.h) with Replace and expires it by hand.
class OneShotTimer : public InjectableTimer
{
public:
    explicit OneShotTimer(int intervalMs, QObject* parent = nullptr)
        : InjectableTimer(intervalMs, true, parent)
    {
    }
};
