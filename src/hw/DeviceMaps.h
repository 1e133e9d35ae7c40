#pragma once

#include "Types.h"

// The fixed tables that turn a board's key indices, fader indices and LED
// slots into the console's key ids, fader ids and logical LEDs (see HwApi),
// one set per board type. A wing uses the set of the type it currently
// plays, so its ids follow its slot, never the physical board.

const BYTE cNoKey = 205;    // button map entry of an unused key index
const BYTE cNoFader = 81;   // fader map entry of an unused fader index
const int cLedMapPairs = 40;

// One LED map entry: logical LED (E_Leds) -> board LED slot 1..255; the
// first pair with slot 0 ends the map.
struct T_LedPair
{
    quint32 led;
    quint32 slot;
};

extern const BYTE ButtonMapSurface[48];
extern const BYTE ButtonMapWing1[48];
extern const BYTE ButtonMapWing2[48];

extern const BYTE FaderMapSurface[36];
extern const BYTE FaderMapWing1[36];
extern const BYTE FaderMapWing2[36];

extern const T_LedPair LedMapSurface[cLedMapPairs];
extern const T_LedPair LedMapWing1[cLedMapPairs];
extern const T_LedPair LedMapWing2[cLedMapPairs];
