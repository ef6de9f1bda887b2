/*
 * Adds POSIX helpers to the owning FileDescriptor: opening a file for reading, and read and write
 * loops that try again when a signal interrupts them.
 */
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tavrisk {

FileDescriptor OpenFileForReading(const std::string& path) {
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st = {};
    // A directory is closed here, so the caller sees IsOpen() false, just as for a failed open.
    if (file.IsOpen() && fstat(file.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
        file.Close();
    }
    return file;
}

ssize_t ReadRetrying(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, data, size);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a short write only the part not yet written stays in data, and the loop writes
        // that remainder.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace tavrisk
