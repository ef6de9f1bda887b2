#include "files/LineAppender.h"

#include <fcntl.h>
#include <sys/file.h>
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

std::function<void(int fd)>& LineAppenderTestHook::BeforeWrite() {
    static std::function<void(int)> hook;
    return hook;
}

std::function<int(int fd)>& LineAppenderTestHook::SyncData() {
    static std::function<int(int)> hook;
    return hook;
}

namespace {

int SyncData(int fd) {
    if (auto& hook = LineAppenderTestHook::SyncData()) {
        return hook(fd);
    }
    return fdatasync(fd);
}

// An exclusive flock on the open file while an append and its take-back
// run, so that another appender of the same file (a second harvest on one
// -o, a second window's journal) never writes between them. A file that
// cannot be locked (some devices, some network file systems) is written
// without.
class AppendLock {
public:
    explicit AppendLock(int fd) : fd_(fd) {
        int result = 0;
        while ((result = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        held_ = result == 0;
    }
    ~AppendLock() {
        if (held_) {
            flock(fd_, LOCK_UN);
        }
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

private:
    int fd_;
    bool held_ = false;
};

// Takes back the `written` bytes just appended through fd, and only those:
// the file's offset stands right after them (O_APPEND writes at the end, so
// they begin there minus their length, whatever was appended before them).
// Should the file have grown past them since, its end belongs to someone
// else, and nothing is cut.
void TakeBack(int fd, std::size_t written) {
    const off_t after = lseek(fd, 0, SEEK_CUR);
    struct stat info = {};
    if (after < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != after ||
        static_cast<std::size_t>(after) < written) {
        return;
    }
    if (ftruncate(fd, after - static_cast<off_t>(written)) != 0) {
        // Nothing more can be done; the write's error is the one to tell.
    }
}

}  // namespace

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
    const AppendLock lock(fd_.Get());
    if (auto& hook = LineAppenderTestHook::BeforeWrite()) {
        hook(fd_.Get());
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd_.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n == 0 ? ENOSPC : errno;
            if (written > 0) {
                TakeBack(fd_.Get(), written);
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
    return SyncData(fd_.Get()) == 0 || errno == EINVAL;
}

void LineAppender::Close() {
    fd_.Close();
    needsLineEnd_ = false;
}

}  // namespace tavrisk
