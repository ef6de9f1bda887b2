/*
 * Pins down when a StepTimer ticks against a VirtualClock. Each test enables or reconfigures the
 * fixture's 8000-unit timer, advances the clock, and compares the recorded tick times. The
 * fixture's handler stores clock.Now() at every tick, so the expected vectors hold absolute
 * virtual times. Counting starts at the enable, and a new interval on a running timer restarts it
 * from that moment.
 */
#include "platform/StepTimer.h"

#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavrisk {
namespace {

using test::VirtualClock;

class StepTimerTest : public ::testing::Test {
protected:
    StepTimerTest() {
        timer.SetOnTimer([this] { ticks.push_back(clock.Now()); });
    }

    VirtualClock clock;
    StepTimer timer{clock, 8000};
    std::vector<std::int64_t> ticks;
};

TEST_F(StepTimerTest, TicksEveryIntervalWhileEnabled) {
    timer.SetEnabled(true);
    clock.Advance(7999);
    EXPECT_TRUE(ticks.empty());
    // From 7999, advancing 16001 reaches 24000, so the timer ticks at 8000, 16000 and 24000; a
    // tick due exactly at the end of an advance still fires.
    clock.Advance(16001);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{8000, 16000, 24000}));
}

TEST_F(StepTimerTest, DisabledTimerNeverTicks) {
    clock.Advance(100000);
    timer.SetEnabled(true);
    timer.SetEnabled(false);
    clock.Advance(100000);
    EXPECT_TRUE(ticks.empty());
    // Disabling must also drop the timer's registration with the clock, not just silence the
    // handler.
    EXPECT_EQ(clock.RunningTimers(), 0U);
}

TEST_F(StepTimerTest, EnablingAnEnabledTimerKeepsItsCount) {
    timer.SetEnabled(true);
    clock.Advance(5000);
    timer.SetEnabled(true);
    clock.Advance(3000);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{8000}));
}

TEST_F(StepTimerTest, TheSameIntervalKeepsTheCount) {
    timer.SetEnabled(true);
    clock.Advance(5000);
    timer.SetInterval(8000);
    clock.Advance(3000);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{8000}));
}

TEST_F(StepTimerTest, ANewIntervalOnARunningTimerRestartsTheCount) {
    timer.SetEnabled(true);
    clock.Advance(5000);
    // The count restarts at 5000 with the new interval, so the first tick is 9000, not 8000; the
    // total time is 5000 + 3999 + 4001 = 13000, which gives the second tick.
    timer.SetInterval(4000);
    clock.Advance(3999);
    EXPECT_TRUE(ticks.empty());
    clock.Advance(4001);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{9000, 13000}));
}

TEST_F(StepTimerTest, AnIntervalSetWhileOffCountsFromTheEnable) {
    timer.SetInterval(5000);
    clock.Advance(3000);
    timer.SetEnabled(true);
    clock.Advance(10000);
    // The interval set at time 0 only applies from the enable at 3000: 3000 + 5000 = 8000, then
    // 13000.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{8000, 13000}));
}

TEST_F(StepTimerTest, ReEnablingStartsAFreshCount) {
    timer.SetEnabled(true);
    clock.Advance(6000);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    clock.Advance(8000);
    // Off and on again at 6000 restarts the count: 6000 + 8000 = 14000, not 8000 or 16000.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{14000}));
}

TEST_F(StepTimerTest, IntervalZeroNeverTicks) {
    timer.SetInterval(0);
    timer.SetEnabled(true);
    clock.Advance(100000);
    EXPECT_TRUE(ticks.empty());
    timer.SetInterval(1000);
    clock.Advance(1000);
    // The interval set at 100000 on the enabled timer starts a count from there, so it ticks at
    // 101000.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{101000}));
}

TEST_F(StepTimerTest, AHandlerThatSwitchesTheTimerOffAndOnAgain) {
    // The run's pattern: off at the start of the tick, a new interval, on
    // again when the next page is requested.
    timer.SetOnTimer([this] {
        ticks.push_back(clock.Now());
        timer.SetEnabled(false);
        timer.SetInterval(3000);
        if (ticks.size() < 3) {
            timer.SetEnabled(true);
        }
    });
    timer.SetEnabled(true);
    clock.Advance(60000);
    // Each tick switches the timer off, sets 3000 and switches it back on while fewer than three
    // ticks are stored: 8000, 11000, 14000. After the third tick the timer stays off.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{8000, 11000, 14000}));
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(StepTimerTest, DestroyingTheTimerCancelsIt) {
    {
        StepTimer other(clock, 1000);
        other.SetOnTimer([this] { ticks.push_back(-1); });
        other.SetEnabled(true);
    }
    // Had the destroyed timer stayed registered, advancing past its 1000 interval would have
    // called its handler.
    clock.Advance(5000);
    EXPECT_TRUE(ticks.empty());
}

}  // namespace
}  // namespace tavrisk
