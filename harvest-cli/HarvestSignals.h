#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tavrisk::harvest_cli {

// A write to a pipe whose reader has gone fails with EPIPE instead of
// killing the program, which then ends the run in order.
void IgnoreBrokenPipe();

// SIGINT, SIGTERM and SIGHUP handed to the event loop: the handler only
// writes the signal's number into a pipe, whose reading end the loop
// watches and calls onSignal with each number. One forwarder per process.
class SignalForwarder {
public:
    SignalForwarder();
    ~SignalForwarder();
    SignalForwarder(const SignalForwarder&) = delete;
    SignalForwarder& operator=(const SignalForwarder&) = delete;

    // Installs the handlers; false when the pipe could not be made.
    bool Install(std::function<void(int signal)> onSignal);

private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tavrisk::harvest_cli
