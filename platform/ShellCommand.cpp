/*
 * Runs a shell command in a child process with a merged environment and a time limit. The parent
 * builds envp and argv before the fork; the child rearranges its streams and execs /bin/sh. The
 * parent polls waitpid every 10 ms against a monotonic deadline and kills the child's process
 * group once it passes.
 */
#include "platform/ShellCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tavrisk {
namespace {

long long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Record(int status, ShellCommandResult& result) {
    // A child ended by a signal leaves ExitStatus at -1; only one of the two fields is set.
    if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
}

}  // namespace

std::string ShellCommandResult::Describe(int limitMs) const {
    if (!Started) return "could not be started";
    // Seconds are rounded up: 1500 ms reads "2 s". TimedOut is checked before Signal, because a
    // killed command also carries signal 9.
    if (TimedOut) return "did not end within " + std::to_string((limitMs + 999) / 1000) + " s and was killed";
    if (Signal != 0) return "was ended by signal " + std::to_string(Signal);
    if (ExitStatus != 0) return "ended with exit status " + std::to_string(ExitStatus);
    return {};
}

ShellCommandResult RunShellCommand(const std::string& command,
                                   const std::vector<std::pair<std::string, std::string>>& environment, int limitMs) {
    ShellCommandResult result;
    // The environment is made before the fork: the child of a program with
    // threads may only make async-signal-safe calls.
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const auto& item : environment) {
            // An inherited entry is dropped only when a given name is followed directly by '=': a
            // given PATH drops "PATH=/bin" but keeps "PATHX=1". The given pairs are then appended.
            replaced = replaced || (entry.starts_with(item.first) && entry.size() > item.first.size() &&
                                    entry[item.first.size()] == '=');
        }
        if (!replaced) entries.emplace_back(entry);
    }
    for (const auto& [name, value] : environment) {
        std::string entry = name;
        entry += '=';
        entry += value;
        entries.push_back(std::move(entry));
    }
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1);
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shellCommand = command;
    char sh[] = "sh";
    char dashC[] = "-c";
    char* argv[] = {sh, dashC, shellCommand.data(), nullptr};

    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        // The child: only async-signal-safe calls and setenv before exec.
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, STDIN_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        signal(SIGPIPE, SIG_DFL);
        execve("/bin/sh", argv, envp.data());
        // 127 is what the parent sees when /bin/sh could not be executed.
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so the group exists before a kill however the two race
    result.Started = true;
    const long long deadline = MonotonicMs() + limitMs;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            Record(status, result);
            return result;
        }
        // A waitpid failure other than EINTR leaves no child to report on, so the command counts
        // as not started.
        if (done < 0 && errno != EINTR) {
            result.Started = false;
            return result;
        }
        if (MonotonicMs() >= deadline) break;
        const timespec pause{0, 10L * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    result.TimedOut = true;
    kill(-pid, SIGKILL);
    // Waits, blocking, for the killed child so that no zombie is left and its status is recorded.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Record(status, result);
    return result;
}

}  // namespace tavrisk
