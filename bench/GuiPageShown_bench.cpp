// What a page costs while it is shown: the CPU that the program and its web
// engine helpers spend during five seconds of a run's interval in which the
// web view shows a 6 MB result page that has finished loading (the time a
// tick waits between two pages). Reported as a share of one core.
#include "qt/WebEngineStartup.h"
#include "qt/WebViewPage.h"
#include "tests/support/FixedQueryUrl.h"
#include "tests/support/TestEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --log-level=3", 0);
        tavrisk::qt::PrepareWebEngine();
        return new QApplication(argc, argv);
    }();
    return *application;
}

// CPU seconds (user and system) of a process and all its descendants.
double TreeCpuSeconds(pid_t root) {
    double seconds = 0;
    std::vector<pid_t> pending = {root};
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(line.substr(close + 2));
            std::string field;
            double utime = 0;
            double stime = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i) {
                if (i == 14) {
                    utime = std::stod(field);
                } else if (i == 15) {
                    stime = std::stod(field);
                }
            }
            seconds += (utime + stime) / tick;
        }
        std::ifstream tasks("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        for (pid_t child = 0; tasks >> child;) {
            pending.push_back(child);
        }
    }
    return seconds;
}

// Handles events for a while, sleeping while there are none.
void RunEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShownForFiveSeconds(benchmark::State& state) {
    Application();
    tavrisk::test::TestEngine engine;
    engine.AddKeyword("huge", 1);
    engine.AnswerBadly("huge", tavrisk::test::TestEngine::BadAnswer::HugePage);
    tavrisk::qt::WebViewPage view(nullptr);
    view.Navigate(tavrisk::test::FixedPageUrl(tavrisk::test::FixedQueryBase("huge", engine.Host()), 0));
    QElapsedTimer waited;
    waited.start();
    while ((view.Outcome() == tavrisk::qt::WebViewPage::LoadOutcome::Pending || !view.Snapshot().Current) &&
           waited.elapsed() < 60000) {
        RunEventsFor(50);
    }
    RunEventsFor(1000);  // the page settles
    constexpr int kShownMs = 5000;
    double share = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
        const double before = TreeCpuSeconds(getpid());
        RunEventsFor(kShownMs);
        share = (TreeCpuSeconds(getpid()) - before) / (kShownMs / 1000.0);
    }
    state.counters["core_share"] = share;
    state.counters["snapshots"] = static_cast<double>(view.Snapshots());
    state.counters["outcome"] = static_cast<double>(view.Outcome());
    state.counters["waited_ms"] = static_cast<double>(waited.elapsed());
}

BENCHMARK(ShownForFiveSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
