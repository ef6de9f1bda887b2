#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrisk {

// A duration as a person writes it: a whole number followed by s, m, h or d
// ("90s", "15m", "4h"); a bare number counts seconds. Nothing for anything
// else, for 0 and for more than 400 days.
std::optional<std::int64_t> ParseDurationSeconds(std::string_view text);
// Seconds as the shortest of these forms that is exact, for messages ("15m").
std::string FormatDuration(std::int64_t seconds);

// The bounds of the waits after a verification page.
struct BackoffRange {
    std::int64_t MinSeconds = 15LL * 60;
    std::int64_t MaxSeconds = 4LL * 60 * 60;
    bool operator==(const BackoffRange&) const = default;
};
// The longest wait a range may name: one wait is one timer, at most 24 hours.
inline constexpr std::int64_t kMaxBackoffSeconds = 24LL * 60 * 60;
// "MIN,MAX", each a duration, 0 < MIN <= MAX <= kMaxBackoffSeconds.
std::optional<BackoffRange> ParseBackoffRange(std::string_view text);

// The waits one after another: the first is the range's minimum, each next
// one twice the one before, up to the maximum; each is then moved by up to
// ±20 % at random (uniform01 gives a number in [0, 1)), and never beyond the
// maximum.
class Backoff {
public:
    Backoff(BackoffRange range, std::function<double()> uniform01);
    // The next wait, in milliseconds.
    std::int64_t NextWaitMs();
    // A result page came: the next wait is the first again.
    void Reset() { base_ = 0; }

private:
    BackoffRange range_;
    std::function<double()> uniform01_;
    std::int64_t base_ = 0;  // seconds of the last wait before jitter; 0: none yet
};

// Waiting out the engine's verification page on a scheduler: after each
// verification page met, one wait of the back-off and then one probe (the
// same page asked for once). A give-up time, when given, bounds the time
// waited since the first verification page of a row: the last wait is
// shortened to end there, and a verification page after it gives up.
class VerificationWait {
public:
    VerificationWait(Scheduler& scheduler, BackoffRange range, std::optional<std::int64_t> giveUpAfterSeconds,
                     std::function<double()> uniform01);
    ~VerificationWait();
    VerificationWait(const VerificationWait&) = delete;
    VerificationWait& operator=(const VerificationWait&) = delete;

    // A verification page was met (first, or as a probe's answer): starts the
    // next wait, after which probe is called once, and returns its length in
    // milliseconds; nothing when the give-up time is spent (no wait starts).
    std::optional<std::int64_t> Verification(std::function<void()> probe);
    // A result page came: the row of verification pages ends.
    void Resumed();
    // Ends a wait in progress without its probe.
    void Cancel();
    [[nodiscard]] bool Waiting() const { return timer_ != 0; }
    // Milliseconds waited in the current row, the wait in progress counted whole.
    [[nodiscard]] std::int64_t WaitedMs() const { return waitedMs_; }

private:
    Scheduler& scheduler_;
    Backoff backoff_;
    std::optional<std::int64_t> giveUpMs_;
    std::int64_t waitedMs_ = 0;
    Scheduler::TimerId timer_ = 0;
};

}  // namespace tavrisk
