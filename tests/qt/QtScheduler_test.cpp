#include "qt/QtScheduler.h"

#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/SchedulerContract.h"

#include <gtest/gtest.h>

namespace tavrisk::qt {
namespace {

// The program's timers on the test program's real event loop. The limit only
// guards against a hang: the timers fire every few milliseconds.
struct QtSchedulerDriver {
    QtScheduler scheduler;
    template <class Done>
    bool RunUntil(Done done) {
        return test::WaitFor(done, 10000);
    }
};

}  // namespace
}  // namespace tavrisk::qt

namespace tavrisk::test {

INSTANTIATE_TYPED_TEST_SUITE_P(QtScheduler, SchedulerContract, qt::QtSchedulerDriver);

}  // namespace tavrisk::test
