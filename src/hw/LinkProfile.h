#pragma once

// The link is built twice from the same sources: for the console, and for the
// hardware test program (TESSRA_TEST_LINK, set by Test/src/LinLinks). The test
// program has no engine, no settings of its own and no business with the
// machine's USB port, so its build differs in the few points below; every
// other line of the link is shared.
namespace LinkProfile
{
#ifdef TESSRA_TEST_LINK
constexpr bool cTestProgram = true;
#else
constexpr bool cTestProgram = false;
#endif

// DMX goes out on every loop turn instead of once per engine tick.
constexpr bool cDmxEveryTurn = cTestProgram;
// A fader reaching 0 or full by small steps is reported as a move.
constexpr bool cReportFaderEnds = !cTestProgram;
// The touch panel counts x from the right: x = origin - raw.
constexpr int cTouchXOrigin = cTestProgram ? 800 : 799;
// The power-fail path powers the boards' USB port down and up again.
constexpr bool cSwitchUsb = !cTestProgram;
// The wing order and serial numbers are kept in the console settings file.
constexpr bool cKeepWingOrder = !cTestProgram;
// A wing's port is opened by its resolved path and its listed product id is
// taken before the board answers; the test program opens the listed name.
constexpr bool cResolveWingPorts = !cTestProgram;
}
