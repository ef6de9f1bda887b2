/*
 * Takes and tests an open-file-description write lock over a whole file; the lock lives in the
 * FileDescriptor a RunLock owns, so closing it lets go.
 */
#include "platform/RunLock.h"

#include "platform/Error.h"

#include <fcntl.h>

#include <cerrno>

namespace tavrisk {
namespace {

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however long the file grows
    return lock;
}

}  // namespace

std::optional<RunLock> RunLock::TryAcquire(const std::string& path, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
    FileDescriptor fd(open(path.c_str(), flags, 0666));
    if (!fd.IsOpen()) throw SystemError(FormatMessage("Cannot open file %s", path));
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(fd.Get(), F_OFD_SETLK, &lock) != 0) {
        // EAGAIN or EACCES means another description holds a conflicting lock; any other failure
        // is raised.
        if (errno == EAGAIN || errno == EACCES) return std::nullopt;
        throw SystemError(FormatMessage("Cannot open file %s", path));
    }
    return RunLock(std::move(fd));
}

bool RunLock::IsHeld(const std::string& path) {
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) return false;
    struct flock lock = WholeFile(F_WRLCK);
    // F_OFD_GETLK leaves l_type at F_UNLCK only when no other open description holds a conflicting
    // lock, so this process's own RunLock also counts as held.
    if (fcntl(fd.Get(), F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

}  // namespace tavrisk
