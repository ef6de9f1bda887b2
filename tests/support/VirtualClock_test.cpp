#include "tests/support/VirtualClock.h"

#include "tests/support/SchedulerContract.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavrisk::test {
namespace {

// Virtual time passes a millisecond at a time, up to a minute.
struct VirtualClockDriver {
    VirtualClock scheduler;
    template <class Done>
    bool RunUntil(Done done) {
        for (int ms = 0; ms < 60000 && !done(); ++ms) {
            scheduler.Advance(1);
        }
        return done();
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(VirtualClock, SchedulerContract, VirtualClockDriver);

TEST(VirtualClock, AFireMayAdvanceTheClockItself) {
    // A tick that opens a modal box lets other timers fire inside it.
    VirtualClock clock;
    std::vector<std::int64_t> inner;
    clock.StartRepeating(2000, [&] { inner.push_back(clock.Now()); });
    bool nested = false;
    const auto outer = clock.StartRepeating(1000, [&] {
        if (!nested) {
            nested = true;
            clock.Advance(4500);
        }
    });
    clock.Advance(1000);
    EXPECT_EQ(clock.Now(), 5500);
    EXPECT_EQ(inner, (std::vector<std::int64_t>{2000, 4000}));
    clock.Cancel(outer);
    clock.Advance(500);
    EXPECT_EQ(inner, (std::vector<std::int64_t>{2000, 4000, 6000}));
}

TEST(VirtualClock, ATimerSkipsTheMomentsThatPassInsideItsOwnFire) {
    VirtualClock clock;
    std::vector<std::int64_t> fires;
    clock.StartRepeating(1000, [&] {
        fires.push_back(clock.Now());
        if (fires.size() == 1) {
            clock.Advance(2500);  // its moments 2000 and 3000 pass inside
        }
    });
    clock.Advance(1000);
    EXPECT_EQ(fires, (std::vector<std::int64_t>{1000}));
    clock.Advance(500);
    EXPECT_EQ(fires, (std::vector<std::int64_t>{1000, 4000}));
}

}  // namespace
}  // namespace tavrisk::test
