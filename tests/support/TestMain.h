#pragma once

#include "TestSandbox.h"

#include <QApplication>
#include <QtTest>

// The entry point of every test binary: the sandbox first, then the
// application object, then the test class.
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
            result = QTest::qExec(&test, argc, argv);                                                                  \
        }                                                                                                              \
        return result;                                                                                                 \
    }
