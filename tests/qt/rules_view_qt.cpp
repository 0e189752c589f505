// Joins a rule table's test program to the Qt view: every window the tests open is shown in
// Qt widgets offscreen, message boxes are shown and answered at once, and a window that shows
// other than its controls hold fails the test that closed it.
#include "platform/toolkit/qt/qt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pthread.h>

namespace {

void ReportMismatch(const char* what) {
    ADD_FAILURE() << "the window shows other than its controls hold: " << what;
}

const bool g_joined = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Tests that run part of their work in a forked child: the child cannot show windows.
    pthread_atfork(nullptr, nullptr, [] { qtview::LeaveWindowsBehind(); });
    qtview::SetScriptedSession(true);
    qtview::SetMismatchReporter(ReportMismatch);
    return true;
}();

} // namespace
