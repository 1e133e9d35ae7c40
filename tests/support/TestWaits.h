#pragma once

#include <QtTest/qtestcase.h>

// Every test waits for the event it needs (QTRY_* on the condition, a signal
// spy, bytes read until a count); the bound of such a wait is only there to
// end a real hang, never to pace the test. Qt Test's own bound of five
// seconds is reached by a child process or a thread of a machine that runs
// the suite twice over beside busy loops, so the unbounded forms of the
// QTRY_ macros take this one. Compiled into every test source (the test
// support library forces this header in), so that rig headers and test files
// see the same bound.
namespace TestWaits
{
// Long enough that only a hang reaches it.
constexpr int cHangMs = 60000;
} // namespace TestWaits

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestWaits::cHangMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestWaits::cHangMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, TestWaits::cHangMs)
