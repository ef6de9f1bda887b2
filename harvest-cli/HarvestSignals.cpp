#include "harvest-cli/HarvestSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tavrisk::harvest_cli {

namespace {

int stopPipe[2] = {-1, -1};

// Hands the signal's number to the event loop, which does the work.
extern "C" void OnInterrupt(int signal) {
    const char byte = static_cast<char>(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void IgnoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

SignalForwarder::SignalForwarder() = default;
SignalForwarder::~SignalForwarder() = default;

bool SignalForwarder::Install(std::function<void(int signal)> onSignal) {
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    onSignal_ = std::move(onSignal);
    notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char byte = 0;
        while (read(stopPipe[0], &byte, 1) > 0) {
            onSignal_(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal ends the run as SIGTERM does, telling how to resume.
    sigaction(SIGHUP, &action, nullptr);
    return true;
}

}  // namespace tavrisk::harvest_cli
