#include "files/LineAppender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrisk {

LineAppender::~LineAppender() {
    Close();
}

bool LineAppender::Open(const std::string& path) {
    Close();
    fd_ = FileDescriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd_.IsOpen()) {
        return false;
    }
    // A last line without its end: CR or LF ends a line of a number file. A
    // file that may be written but not read is taken as it is.
    struct stat info = {};
    if (fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const FileDescriptor reader(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (reader.IsOpen()) {
            char last = 0;
            needsLineEnd_ = pread(reader.Get(), &last, 1, info.st_size - 1) == 1 && last != '\n' && last != '\r';
        }
    }
    return true;
}

bool LineAppender::Append(std::string_view line) {
    if (!fd_.IsOpen()) {
        errno = EBADF;
        return false;
    }
    std::string bytes;
    if (needsLineEnd_) {
        bytes = "\r\n";
    }
    bytes += line;
    // Where the line begins, to take a line cut short back to it. Not known
    // for a pipe or a device, which cannot be cut back.
    const off_t before = lseek(fd_.Get(), 0, SEEK_END);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd_.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n == 0 ? ENOSPC : errno;
            if (written > 0 && before >= 0 && ftruncate(fd_.Get(), before) != 0) {
                // Nothing more can be done; the write's error is the one to tell.
            }
            errno = error;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    needsLineEnd_ = false;
    // The bytes are in the system's hands now: a crash of the program loses
    // nothing. fdatasync keeps them through a power cut as well; a pipe or a
    // device that cannot be synchronised (EINVAL) has nothing more to keep.
    return fdatasync(fd_.Get()) == 0 || errno == EINVAL;
}

void LineAppender::Close() {
    fd_.Close();
    needsLineEnd_ = false;
}

}  // namespace tavrisk
