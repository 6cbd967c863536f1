#pragma once

#include <QTest>

#include <functional>

// The test programs' entry point, in place of QTest's macros: PARLOVA_TEST_MAIN and
// PARLOVA_TEST_GUILESS_MAIN run the tests as QTEST_MAIN and QTEST_GUILESS_MAIN do, with the same
// kind of application object, then let the test object and the application object go and end the
// process through endTestProgram(), as the app ends (src/main.cpp). Past main(), the libraries'
// teardown has Qt Multimedia disconnect from the sound server while the connection's thread still
// runs, and a program whose tests all passed aborts now and then on its way out.

// Ends the process with the status once the tests' results are written (qExec() closes the files
// of -o): runs what atTestProgramEnd() was given, flushes standard output and error and ends without
// atexit handlers or static destructors. In a sanitizer build it runs the leak check first, which
// exit would have run: a leak ends the process with a failure.
[[noreturn]] void endTestProgram(int status);
// Work of a static object's destructor that must still be done when endTestProgram() ends the
// process; each runs once, the last given first.
void atTestProgramEnd(std::function<void()> cleanup);

#define PARLOVA_TEST_MAIN_WRAPPER(TestObject, ...) \
    int main(int argc, char* argv[]) \
    { \
        int status = 0; \
        { \
            TESTLIB_SELFCOVERAGE_START(#TestObject) \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
            __VA_ARGS__ \
            TestObject tc; \
            QTEST_SET_MAIN_SOURCE_PATH \
            status = QTest::qExec(&tc, argc, argv); \
        } \
        endTestProgram(status); \
    }

// A QApplication, QGuiApplication or QCoreApplication, by the Qt modules the test links, as QTEST_MAIN.
#define PARLOVA_TEST_MAIN(TestObject) PARLOVA_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define PARLOVA_TEST_GUILESS_MAIN(TestObject) \
    PARLOVA_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
