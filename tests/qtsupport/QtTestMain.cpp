// The main of every Qt test program (window, shared adapters, headless
// program): the application object and the web engine are set up once, the
// way the programs set them up, before the first test runs.
#include "qt/WebEngineStartup.h"
#include "tests/qtsupport/ModalWindows.h"

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

// Under the leak checker: fontconfig, loaded by Qt for its fonts, keeps
// allocations the checker cannot see it still owns. They are not ours.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the leak checker looks for
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Qt is given the program's name only, as tavrisk-harvest gives it: the
// rest of the command line is GoogleTest's.
int qtArgc = 1;
char* qtArgv[] = {nullptr, nullptr};

// Never destroyed: static objects destroyed at exit (the real boxes, the web
// engine's profile) still need it then. Held here, it is no leak either.
QApplication* application = nullptr;

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No window on any screen: the offscreen platform, whatever the
    // environment says, as tavrisk-harvest does; or the platform a test run
    // names for itself (a compositor of its own, see UnderWeston.sh).
    const QByteArray platform = qgetenv("TAVRISK_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    // Software drawing: the machines the tests run on have no GPU to give.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    tavrisk::qt::PrepareWebEngine();
    qtArgv[0] = argv[0];
    application = new QApplication(qtArgc, qtArgv);
    // Closing the last window ends the main loop, as in the program (the
    // tray's exit relies on it); the tests that run no main loop are not
    // touched by it.
    // Under every watcher a test makes: a modal window no test expected
    // fails the test that opened it and is closed, rather than waiting for
    // an answer that never comes.
    const tavrisk::test::ModalWindows unexpected;
    return RUN_ALL_TESTS();
}
