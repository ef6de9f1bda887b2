#pragma once
// What every Scheduler promises, as one typed suite run over each of them:
// the virtual clock of the tests (tests/support/VirtualClock_test.cpp) and the
// Qt event loop's timers of the programs (tests/qt/QtScheduler_test.cpp).
//
// A Driver holds `scheduler` and a RunUntil(done) that lets time pass (the
// virtual clock's, or the event loop's own) until done() holds, and is false
// when it still does not after a generous limit. RunUntil may be called from
// inside a fire, as a modal box's nested loop runs. The tests assert the order
// and the number of fires, never how long anything took; the intervals are a
// few milliseconds so that the real loop is quick too.

#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavrisk::test {

template <class Driver>
class SchedulerContract : public ::testing::Test {
protected:
    Scheduler& Timers() { return driver_.scheduler; }
    template <class Done>
    bool RunUntil(Done done) {
        return driver_.RunUntil(done);
    }

private:
    Driver driver_;
};

TYPED_TEST_SUITE_P(SchedulerContract);

TYPED_TEST_P(SchedulerContract, ATimerRepeatsUntilCancelled) {
    Scheduler& timers = this->Timers();
    int fires = 0;
    int witness = 0;
    const Scheduler::TimerId id = timers.StartRepeating(5, [&] { ++fires; });
    timers.StartRepeating(5, [&] { ++witness; });
    ASSERT_TRUE(this->RunUntil([&] { return fires >= 3; }));
    timers.Cancel(id);
    const int firesAtCancel = fires;
    const int witnessAtCancel = witness;
    ASSERT_TRUE(this->RunUntil([&] { return witness >= witnessAtCancel + 5; }));
    EXPECT_EQ(fires, firesAtCancel);
}

TYPED_TEST_P(SchedulerContract, AFireMayCancelItsOwnTimer) {
    Scheduler& timers = this->Timers();
    int fires = 0;
    int witness = 0;
    Scheduler::TimerId id = 0;
    id = timers.StartRepeating(5, [&] {
        ++fires;
        timers.Cancel(id);
    });
    timers.StartRepeating(5, [&] { ++witness; });
    ASSERT_TRUE(this->RunUntil([&] { return witness >= 5; }));
    EXPECT_EQ(fires, 1);
}

TYPED_TEST_P(SchedulerContract, ATimerCancelledByAnotherFireNeverFires) {
    // Both fall due together; the first started fires first and cancels the
    // other, which must not fire for the moment it was already due.
    Scheduler& timers = this->Timers();
    int cancelledFires = 0;
    int witness = 0;
    Scheduler::TimerId cancelled = 0;
    timers.StartRepeating(10, [&] { timers.Cancel(cancelled); });
    cancelled = timers.StartRepeating(10, [&] { ++cancelledFires; });
    timers.StartRepeating(10, [&] { ++witness; });
    ASSERT_TRUE(this->RunUntil([&] { return witness >= 3; }));
    EXPECT_EQ(cancelledFires, 0);
}

TYPED_TEST_P(SchedulerContract, UnknownAndRepeatedCancelsAreIgnored) {
    Scheduler& timers = this->Timers();
    timers.Cancel(12345);
    int fires = 0;
    int witness = 0;
    const Scheduler::TimerId id = timers.StartRepeating(5, [&] { ++fires; });
    const Scheduler::TimerId other = timers.StartRepeating(5, [&] { ++witness; });
    EXPECT_NE(id, other);
    timers.Cancel(id);
    timers.Cancel(id);
    ASSERT_TRUE(this->RunUntil([&] { return witness >= 3; }));
    EXPECT_EQ(fires, 0);
}

TYPED_TEST_P(SchedulerContract, TimersFireInTheOrderTheyFallDue) {
    Scheduler& timers = this->Timers();
    std::string order;
    timers.StartRepeating(40, [&] { order += 'L'; });  // long, started first
    timers.StartRepeating(5, [&] { order += 'S'; });   // short
    ASSERT_TRUE(this->RunUntil([&] { return order.find('L') != std::string::npos; }));
    EXPECT_EQ(order.front(), 'S') << order;
}

TYPED_TEST_P(SchedulerContract, TimersOfOneIntervalFireInTheOrderTheyWereStarted) {
    Scheduler& timers = this->Timers();
    std::vector<int> order;
    timers.StartRepeating(10, [&] { order.push_back(1); });
    timers.StartRepeating(10, [&] { order.push_back(2); });
    ASSERT_TRUE(this->RunUntil([&] { return order.size() >= 2; }));
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
}

TYPED_TEST_P(SchedulerContract, AFireMayStartATimer) {
    Scheduler& timers = this->Timers();
    int started = 0;
    Scheduler::TimerId first = 0;
    first = timers.StartRepeating(5, [&] {
        timers.Cancel(first);
        timers.StartRepeating(5, [&] { ++started; });
    });
    EXPECT_TRUE(this->RunUntil([&] { return started >= 2; }));
}

TYPED_TEST_P(SchedulerContract, OtherTimersFireInsideAFireButItsOwnDoesNot) {
    // A tick that opens a modal box: the box's loop runs the other timers,
    // while the tick's own timer waits until the tick returns.
    Scheduler& timers = this->Timers();
    int innerDuringOuter = 0;
    int inner = 0;
    int depth = 0;
    int deepest = 0;
    int outerFires = 0;
    bool nestedDone = false;
    Scheduler::TimerId outer = 0;
    outer = timers.StartRepeating(5, [&] {
        ++outerFires;
        deepest = std::max(deepest, ++depth);
        if (outerFires == 1) {
            nestedDone = this->RunUntil([&] { return inner >= 4; });
            innerDuringOuter = inner;
        } else {
            timers.Cancel(outer);
        }
        --depth;
    });
    timers.StartRepeating(5, [&] { ++inner; });
    ASSERT_TRUE(this->RunUntil([&] { return outerFires >= 2; }));
    EXPECT_TRUE(nestedDone);
    EXPECT_GE(innerDuringOuter, 4);
    EXPECT_EQ(deepest, 1);
}

REGISTER_TYPED_TEST_SUITE_P(SchedulerContract, ATimerRepeatsUntilCancelled, AFireMayCancelItsOwnTimer,
                            ATimerCancelledByAnotherFireNeverFires, UnknownAndRepeatedCancelsAreIgnored,
                            TimersFireInTheOrderTheyFallDue, TimersOfOneIntervalFireInTheOrderTheyWereStarted,
                            AFireMayStartATimer, OtherTimersFireInsideAFireButItsOwnDoesNot);

}  // namespace tavrisk::test
