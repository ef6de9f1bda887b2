/*
 * Parses durations and back-off ranges, formats durations, and paces the waits after verification
 * pages. Backoff doubles a base from the range's minimum up to its maximum and jitters each wait.
 * VerificationWait draws those waits, caps them by the give-up budget, and arms one scheduler
 * timer whose callback cancels itself before running the probe. Resumed resets both the doubling
 * and the budget.
 */
#include "harvest/Backoff.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace tavrisk {
namespace {

// 400 days in seconds. The check below compares count with this over unit before multiplying, so
// count * unit cannot overflow: "401d" fails because 401 > 34560000 / 86400 = 400.
constexpr std::int64_t kMaxDurationSeconds = 400LL * 24 * 60 * 60;

}  // namespace

std::optional<std::int64_t> ParseDurationSeconds(std::string_view text) {
    std::int64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 's':
                unit = 1;
                break;
            case 'm':
                unit = 60;
                break;
            case 'h':
                unit = 3600;
                break;
            case 'd':
                unit = 86400;
                break;
            default:
                // Zero marks "no unit letter": unit goes back to 1 and the text is kept whole.
                // "90" is then 90 seconds, and "9x" fails because from_chars stops before the "x".
                unit = 0;
                break;
        }
        if (unit != 0)
            text.remove_suffix(1);
        else
            unit = 1;
    }
    // The digit test also rejects a leading '-', which from_chars would accept, and a unit letter
    // with no number, such as "s".
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t count = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, count);
    if (ec != std::errc() || ptr != end || count <= 0 || count > kMaxDurationSeconds / unit) return std::nullopt;
    return count * unit;
}

std::string FormatDuration(std::int64_t seconds) {
    // Greatest units first, skipping those that would be zero: 5400 gives "1h 30m", and 90061
    // gives "1d 1h 1m 1s".
    if (seconds <= 0) return "0s";
    std::string text;
    for (const auto& [unit, name] : {std::pair<std::int64_t, char>{86400, 'd'}, {3600, 'h'}, {60, 'm'}, {1, 's'}}) {
        if (seconds >= unit) {
            if (!text.empty()) text.push_back(' ');
            text.append(std::to_string(seconds / unit)).push_back(name);
            seconds %= unit;
        }
    }
    return text;
}

std::optional<BackoffRange> ParseBackoffRange(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto low = ParseDurationSeconds(text.substr(0, comma));
    const auto high = ParseDurationSeconds(text.substr(comma + 1));
    // A bound of 0 cannot reach here, because ParseDurationSeconds already rejects it.
    if (!low || !high || *low > *high || *high > kMaxBackoffSeconds) return std::nullopt;
    return BackoffRange{*low, *high};
}

Backoff::Backoff(BackoffRange range, std::function<double()> uniform01)
    : range_(range), uniform01_(std::move(uniform01)) {}

std::int64_t Backoff::NextWaitMs() {
    // For the default 15m..4h range the bases are 900, 1800, 3600, 7200, 14400, then 14400 again.
    base_ = base_ == 0 ? range_.MinSeconds : std::min(base_ * 2, range_.MaxSeconds);
    // A factor in [0.8, 1.2]; the clamp keeps a generator that strays outside [0, 1] within that
    // band.
    const double factor = 0.8 + 0.4 * std::clamp(uniform01_(), 0.0, 1.0);
    const auto ms = static_cast<std::int64_t>(std::llround(static_cast<double>(base_) * 1000.0 * factor));
    // A base of 14400 s with factor 1.2 would give 17280000 ms, which is cut back to 14400000.
    return std::clamp<std::int64_t>(ms, 1, range_.MaxSeconds * 1000);
}

VerificationWait::VerificationWait(Scheduler& scheduler, BackoffRange range,
                                   std::optional<std::int64_t> giveUpAfterSeconds, std::function<double()> uniform01)
    : scheduler_(scheduler), backoff_(range, std::move(uniform01)) {
    if (giveUpAfterSeconds) giveUpMs_ = *giveUpAfterSeconds * 1000;
}

VerificationWait::~VerificationWait() {
    Cancel();
}

std::optional<std::int64_t> VerificationWait::Verification(std::function<void()> probe) {
    // Dropping any armed timer first keeps an earlier probe from firing next to the new one.
    Cancel();
    std::int64_t wait = backoff_.NextWaitMs();
    if (giveUpMs_) {
        if (waitedMs_ >= *giveUpMs_) return std::nullopt;
        // Shortens the last wait to end exactly at the budget. With a 3600 s give-up time, 3000000
        // ms already waited and 1800000 drawn, the wait becomes 600000.
        wait = std::min(wait, *giveUpMs_ - waitedMs_);
    }
    waitedMs_ += wait;
    // The timer repeats, so the callback cancels it before probing to make it fire once. The probe
    // may call Verification again and arm the next timer. The captured this is guarded by the
    // destructor's Cancel.
    timer_ = scheduler_.StartRepeating(static_cast<int>(wait), [this, probe = std::move(probe)] {
        Cancel();
        probe();
    });
    return wait;
}

void VerificationWait::Resumed() {
    Cancel();
    backoff_.Reset();
    waitedMs_ = 0;
}

void VerificationWait::Cancel() {
    // timer_ is zeroed before the scheduler call, so Waiting() is already false and a second
    // Cancel does nothing.
    if (timer_ != 0) scheduler_.Cancel(std::exchange(timer_, 0));
}

}  // namespace tavrisk
