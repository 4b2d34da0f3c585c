#pragma once

// A test main for tests that build the main window. Its alert sound loads
// the chime on a Qt Multimedia thread that, in a process as short as a test,
// may still be setting up its network access (and D-Bus) when main returns;
// the exit handlers then tear the bus down under it and the process crashes
// after every test has passed. This main destroys the test object and the
// application object as QTEST_MAIN does, then ends the process without the
// static destructors (after the leak check of a sanitizer build, which
// would otherwise run from those exit handlers).

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KESTRIN_LEAK_CHECK() __lsan_do_leak_check()
#else
#define KESTRIN_LEAK_CHECK() ((void)0)
#endif

#define KESTRIN_TEST_MAIN_QUICK_EXIT(TestClass)                 \
    int main(int argc, char *argv[])                            \
    {                                                           \
        int result;                                             \
        {                                                       \
            QApplication app(argc, argv);                       \
            app.setAttribute(Qt::AA_Use96Dpi, true);            \
            TestClass test;                                     \
            QTEST_SET_MAIN_SOURCE_PATH                          \
            result = QTest::qExec(&test, argc, argv);           \
        }                                                       \
        std::fflush(nullptr);                                   \
        KESTRIN_LEAK_CHECK();                                   \
        std::_Exit(result);                                     \
    }
