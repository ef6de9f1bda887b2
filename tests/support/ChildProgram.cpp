/*
 * Runs a program as a child process through posix_spawn, with its standard streams redirected, and
 * follows it by polling without blocking. Running reaps the child and keeps its wait status in
 * status_. Once that status is kept the child counts as ended, and Signal, ExitStatus and the
 * destructor all rest on it.
 */
#include "tests/support/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace tavrisk::test {

ChildProgram::ChildProgram(const std::vector<std::string>& argv, const std::string& outPath,
                           const std::string& errPath) {
    // The arguments are copied so that data() yields the non-const char pointers posix_spawn
    // takes; the copy lives until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    pointers.reserve(args.size() + 1);
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The first argument is used as the path itself, with no PATH lookup; on failure pid_ is set
    // to -1, so Running, Signal and the destructor do nothing.
    if (posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProgram::~ChildProgram() {
    if (Running()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool ChildProgram::Running() {
    int status = 0;
    // waitpid reaps a child only once, so its status is kept and later calls answer from status_
    // alone.
    if (pid_ > 0 && !status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return pid_ > 0 && !status_;
}

void ChildProgram::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> ChildProgram::ExitStatus(int timeoutMs) {
    // Polls the child: this is a guard against a hang, not a measure of time.
    for (int waited = 0; Running() && waited < timeoutMs; waited += 20) {
        const timespec pause{0, 20L * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // With timeoutMs 100 the loop above sleeps at most five times 20 ms; a child still running
    // then is killed and reaped before nothing is returned.
    if (Running()) {
        Signal(SIGKILL);
        while (Running()) {
            const timespec pause{0, 1000L * 1000};
            nanosleep(&pause, nullptr);
        }
        return std::nullopt;
    }
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
}

}  // namespace tavrisk::test
