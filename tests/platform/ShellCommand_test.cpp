#include "platform/ShellCommand.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tavrisk {
namespace {

TEST(ShellCommandTest, TheCommandSeesItsEnvironmentAndItsStatusIsTold) {
    test::TempDir dir;
    const std::string file = dir.File("env.txt");
    const auto result =
        RunShellCommand("printf '%s|%s|%s' \"$TAVRISK_EVENT\" \"$TAVRISK_KEYWORD\" \"$HOME\" > '" + file + "'",
                        {{"TAVRISK_EVENT", "verification"}, {"TAVRISK_KEYWORD", "上海 传真"}}, 30000);
    EXPECT_TRUE(result.Succeeded()) << result.Describe(30000);
    // Added to the program's own environment, not in place of it.
    EXPECT_EQ(test::ReadFile(file), std::string("verification|上海 传真|") + getenv("HOME"));

    struct Case {
        const char* command;
        const char* told;
    };
    for (const Case& c :
         {Case{"exit 3", "ended with exit status 3"}, Case{"kill -9 $$", "was ended by signal 9"}, Case{"true", ""}}) {
        EXPECT_EQ(RunShellCommand(c.command, {}, 30000).Describe(30000), c.told) << c.command;
    }
}

TEST(ShellCommandTest, ACommandThatHangsIsKilledWithWhatItStarted) {
    test::TempDir dir;
    const std::string pidFile = dir.File("child.pid");
    // The shell waits on a child of its own; both are to go at the limit.
    // The limit leaves a loaded machine time to start the shell.
    const auto result = RunShellCommand("sleep 30 & echo $! > '" + pidFile + "'; wait", {}, 2000);
    EXPECT_TRUE(result.TimedOut);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.Describe(2000), "did not end within 2 s and was killed");
    EXPECT_EQ(result.Describe(30000), "did not end within 30 s and was killed");
    std::string pid = test::ReadFile(pidFile);
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    ASSERT_FALSE(pid.empty());
    // Gone, or a zombie waiting for its new parent: not running any more.
    // SIGKILL has been sent; on a loaded machine the child may take a moment
    // to be scheduled and die, so its end is awaited (a process descriptor
    // becomes readable when the process has ended).
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, std::atoi(pid.c_str()), 0));
    if (descriptor >= 0) {
        pollfd ended{descriptor, POLLIN, 0};
        EXPECT_EQ(poll(&ended, 1, 30000), 1) << "the shell's child is still running";
        close(descriptor);
    }
    const std::string stat = test::FileExists("/proc/" + pid + "/stat") ? test::ReadFile("/proc/" + pid + "/stat") : "";
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd != std::string::npos) {
        EXPECT_EQ(stat.substr(nameEnd + 2, 1), "Z") << stat;
    }
}

}  // namespace
}  // namespace tavrisk
