#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavrisk {

// How a shell command ended.
struct ShellCommandResult {
    bool Started = false;   // the shell could be started
    bool TimedOut = false;  // it outlived its limit and was killed
    int ExitStatus = -1;    // its exit status when it exited
    int Signal = 0;         // the signal that ended it, if one did
    [[nodiscard]] bool Succeeded() const { return Started && !TimedOut && Signal == 0 && ExitStatus == 0; }
    // "exit status 3", "killed by signal 9", "did not end within 30 s",
    // "could not be started"; empty on success.
    [[nodiscard]] std::string Describe(int limitMs) const;
};

// Runs command as /bin/sh -c command, with the variables of environment added
// to (or replacing those of) the program's own, its standard input from
// /dev/null and its standard output on the program's standard error (the
// program's own standard output stays its own). It runs in a process group of
// its own; when it has not ended within limitMs, the whole group is killed
// with SIGKILL. Returns once it has ended.
ShellCommandResult RunShellCommand(const std::string& command,
                                   const std::vector<std::pair<std::string, std::string>>& environment, int limitMs);

}  // namespace tavrisk
