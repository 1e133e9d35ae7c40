#pragma once

#include "ConnectionWarnings.h"
#include "TestSandbox.h"
#include "UnexpectedPrompts.h"

#include <QApplication>
#include <QtTest>

// The entry point of every test binary: the sandbox first, then the
// application object, then the test class. Inside Qt Test's logging a
// connection that cannot work (ConnectionWarnings) fails the running test;
// one reported from another thread, or outside the test functions' logging,
// still makes the program fail. A message box that no test expected fails
// the running test at once (UnexpectedPrompts).
#define TESSRA_TEST_MAIN(TestClass)                                                                                    \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        TestSandbox sandbox;                                                                                           \
        int result = 0;                                                                                                \
        {                                                                                                              \
            QApplication app(argc, argv);                                                                              \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
            TestClass test;                                                                                            \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            QTest::qInit(&test, argc, argv);                                                                           \
            ConnectionWarnings::Install();                                                                             \
            UnexpectedPrompts::Install();                                                                              \
            result = QTest::qRun();                                                                                    \
            QTest::qCleanup();                                                                                         \
        }                                                                                                              \
        return ConnectionWarnings::Failed(result);                                                                     \
    }
