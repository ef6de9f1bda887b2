#include "harvest/Backoff.h"

#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrisk {
namespace {

constexpr std::int64_t kMinute = 60'000;

TEST(BackoffTest, DurationsAndRangesAsWritten) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    for (const Case& c : {Case{"90s", 90}, Case{"15m", 900}, Case{"4h", 14400}, Case{"2d", 172800}, Case{"45", 45},
                          Case{"", std::nullopt}, Case{"0m", std::nullopt}, Case{"-5m", std::nullopt},
                          Case{"m", std::nullopt}, Case{"1.5h", std::nullopt}, Case{"15 m", std::nullopt},
                          Case{"10w", std::nullopt}, Case{"99999999999h", std::nullopt}}) {
        EXPECT_EQ(ParseDurationSeconds(c.text), c.seconds) << c.text;
    }
    EXPECT_EQ(ParseBackoffRange("90s,1h"), (BackoffRange{90, 3600}));
    EXPECT_EQ(ParseBackoffRange("15m,15m"), (BackoffRange{900, 900}));
    for (const char* bad : {"1h", "1h,90s", "1h,", ",1h", "1m,25h", "1m,1h,2h"}) {
        EXPECT_EQ(ParseBackoffRange(bad), std::nullopt) << bad;
    }
    // A jittered wait reads in its units, not as a count of seconds.
    for (const auto& [seconds, text] : std::vector<std::pair<std::int64_t, std::string>>{
             {900, "15m"}, {5400, "1h 30m"}, {7200, "2h"}, {0, "0s"}, {1043, "17m 23s"}, {90061, "1d 1h 1m 1s"}}) {
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
    }
}

TEST(BackoffTest, DoublesFromTheLeastToTheMostWithinTheJitter) {
    // The random number at its middle, bottom and top: no jitter, -20 %, +20 %.
    const std::vector<std::int64_t> middle{15, 30, 60, 120, 240, 240};
    for (const double u : {0.5, 0.0, 1.0}) {
        Backoff backoff(BackoffRange{}, [u] { return u; });
        for (std::size_t i = 0; i < middle.size(); ++i) {
            const std::int64_t wait = backoff.NextWaitMs();
            const std::int64_t base = middle[i] * kMinute;
            // Down or up by a fifth, but never beyond the most.
            const std::int64_t expected = u == 0.5   ? base
                                          : u == 0.0 ? base * 8 / 10
                                                     : std::min(base * 12 / 10, 240 * kMinute);
            EXPECT_EQ(wait, expected) << i << " at " << u;
        }
        backoff.Reset();
        EXPECT_LE(backoff.NextWaitMs(), 18 * kMinute);
    }
}

TEST(BackoffTest, OneProbePerWaitUntilTheEngineAnswersOrTheRunGivesUp) {
    test::VirtualClock clock;
    double u = 0.5;
    VerificationWait wait(clock, BackoffRange{}, 3 * 3600, [&u] { return u; });
    std::vector<std::int64_t> probes;
    const auto probe = [&] { probes.push_back(clock.Now()); };

    EXPECT_EQ(wait.Verification(probe), 15 * kMinute);
    EXPECT_TRUE(wait.Waiting());
    clock.Advance(15 * kMinute - 1);
    EXPECT_TRUE(probes.empty());
    clock.Advance(1);
    EXPECT_EQ(probes, (std::vector<std::int64_t>{15 * kMinute}));
    EXPECT_FALSE(wait.Waiting());
    // Nothing more comes until the probe's answer is told.
    clock.Advance(std::int64_t{10} * 3600'000);
    EXPECT_EQ(probes.size(), 1U);

    // The verification page again: 30, then 60 min; then the last wait is cut
    // to end at the give-up time (3 h of waiting), after which it gives up.
    EXPECT_EQ(wait.Verification(probe), 30 * kMinute);
    clock.Advance(30 * kMinute);
    EXPECT_EQ(wait.Verification(probe), 60 * kMinute);
    clock.Advance(60 * kMinute);
    EXPECT_EQ(wait.Verification(probe), 75 * kMinute);
    clock.Advance(75 * kMinute);
    EXPECT_EQ(probes.size(), 4U);
    EXPECT_EQ(wait.WaitedMs(), 180 * kMinute);
    EXPECT_EQ(wait.Verification(probe), std::nullopt);
    EXPECT_FALSE(wait.Waiting());

    // A result page ends the row: the next verification waits the least again.
    wait.Resumed();
    EXPECT_EQ(wait.WaitedMs(), 0);
    EXPECT_EQ(wait.Verification(probe), 15 * kMinute);
    wait.Cancel();
    clock.Advance(20 * kMinute);
    EXPECT_EQ(probes.size(), 4U);
    EXPECT_EQ(clock.RunningTimers(), 0U);
}

}  // namespace
}  // namespace tavrisk
