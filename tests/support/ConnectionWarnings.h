#pragma once

#include <QString>

// Turns Qt's warnings about connections that cannot work into test failures:
// a string-based connection to a signal or slot that does not exist, and a
// queued connection whose argument types are not registered. Installed by
// TESSRA_TEST_MAIN inside Qt Test's logging: every message still goes to Qt
// Test's own handler, and one of these fails the test function that runs.
class ConnectionWarnings
{
public:
    // Chains to the message handler in place; call between QTest::qInit and
    // QTest::qRun.
    static void Install();
    static bool IsBrokenConnection(const QString& message);
    // Broken connections reported since the program started (any thread).
    static int Count();
    // The test program's exit code: result, or 1 when Qt Test counted no
    // failure but a broken connection was reported.
    static int Failed(int result);
};
