#pragma once

#include <QString>

// A small library of the fixture kinds fixture control must handle, served by
// the real library thread, and a patch of one channel per kind:
//   0 Dimmer   at   0      Intensity
//   1 Cells    at  10..18  Intensity, Red, Green, Blue, White, Red 1, Green 1, Blue 1, UNUSED
//   2 CMY      at  30..34  Intensity, Cyan, Magenta, Yellow, Amber 1
//   3 Head     at  40..49  Intensity, Pan/fine, Tilt/fine, Gobo (home 128), Zoom/fine (home 4660),
//                          Focus (10..200), UNUSED (home 7)
//   4 LedBar   at  60..62  Red, Green, Blue, all following the level (no dimmer)
//   5 Wheel    at  70..71  Intensity, Colour Wheel (a colour-group feature)
namespace FixtureRig
{
enum E_Channel
{
    eDimmer = 0,
    eCells = 1,
    eCmy = 2,
    eHead = 3,
    eLedBar = 4,
    eWheel = 5
};

// Writes the library, starts the library thread and wires the live scene.
bool Start();
void Stop();
// Patches the six channels at once, without undo steps.
bool PatchAll();
// Empties the patch and the undo stack.
void Clear();
} // namespace FixtureRig
