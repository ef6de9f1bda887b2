#pragma once

#include "platform/FileDescriptor.h"

#include <optional>
#include <string>

namespace tavrisk {

// A lock a program holds on a file for as long as it runs: an exclusive
// open-file-description lock (fcntl F_OFD_SETLK) over the whole file. It is
// advisory, so the file may still be read and appended to, and it does not
// meet the flock that an append holds. The system lets go of it when the
// holder ends, however it ends (a kill -9 included), so a lock left behind
// never blocks a later run.
class RunLock {
public:
    // Takes the lock on the file at path, creating the file (empty, mode
    // 0666 less the umask) when create is set and it is missing. Nothing
    // when another process holds it; raises "Cannot open file %s" when the
    // file cannot be opened.
    static std::optional<RunLock> TryAcquire(const std::string& path, bool create);
    // Whether a process holds the lock on the file at path now (false when
    // there is no such file).
    static bool IsHeld(const std::string& path);

private:
    explicit RunLock(FileDescriptor fd) : fd_(std::move(fd)) {}
    FileDescriptor fd_;
};

}  // namespace tavrisk
