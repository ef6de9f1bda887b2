#include "platform/RunLock.h"

#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

TEST(RunLockTest, OneHolderAtATimeAndTheLockGoesWithIt) {
    test::TempDir dir;
    const std::string path = dir.File("run.state.lock");
    EXPECT_FALSE(RunLock::IsHeld(path));
    EXPECT_THROW(RunLock::TryAcquire(path, false), SystemError);  // missing, not to be made
    {
        auto first = RunLock::TryAcquire(path, true);
        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(RunLock::IsHeld(path));
        // A second taker is refused, even within the same process.
        EXPECT_FALSE(RunLock::TryAcquire(path, false).has_value());
    }
    EXPECT_FALSE(RunLock::IsHeld(path));
    EXPECT_TRUE(RunLock::TryAcquire(path, false).has_value());
}

TEST(RunLockTest, AKilledHolderLeavesNoLockBehind) {
    test::TempDir dir;
    const std::string path = dir.File("out.txt");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = RunLock::TryAcquire(path, true);
        const char byte = lock ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, '1');
    // Another process sees it held, from outside, and cannot take it.
    EXPECT_TRUE(RunLock::IsHeld(path));
    EXPECT_FALSE(RunLock::TryAcquire(path, false).has_value());
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_FALSE(RunLock::IsHeld(path));
    EXPECT_TRUE(RunLock::TryAcquire(path, false).has_value());
}

}  // namespace
}  // namespace tavrisk
