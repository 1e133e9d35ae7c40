#pragma once

#include "Types.h"

// What the Home page, its playback slots and the memory editor share for the
// life of the program. GUI thread only.
struct T_GuiState
{
    // The memory number that means "no memory chosen for editing".
    static constexpr WORD cNoMemory = 300;

    // Until the Home page first comes on screen: that first show arms the
    // fixture-database check and leaves the no-fixtures hint to the show load.
    bool HomeFirstShow = true;
    // The memory the memory editor works on.
    WORD EditMemory = cNoMemory;
    // Phase of the red record-mode frame of the playback slots.
    bool BlinkPhase = true;
};

extern T_GuiState gGuiState;
