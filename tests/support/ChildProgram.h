#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrisk::test {

// A program run as a child, its standard input from /dev/null and its
// standard output and error appended to files. Killed with SIGKILL when the
// object goes while it still runs.
class ChildProgram {
public:
    ChildProgram(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Running();
    void Signal(int signal) const;
    // Waits up to timeoutMs for the end: its exit status, or nothing when it
    // was killed or is still running (then it is killed).
    std::optional<int> ExitStatus(int timeoutMs);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace tavrisk::test
