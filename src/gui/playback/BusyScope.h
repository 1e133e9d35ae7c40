#pragma once

#include "GuiNavigator.h"

// The "Please Wait..." label for the lifetime of the scope, cleared also on
// an early return.
class BusyScope
{
public:
    BusyScope() { gGuiNavigator.SetBusy(true); }
    ~BusyScope() { gGuiNavigator.ClearBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
