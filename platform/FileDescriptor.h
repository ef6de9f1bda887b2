#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tavrisk {

// Owns an open file descriptor and closes it when it goes; a negative
// descriptor is none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int Get() const { return fd_; }
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

    void Close() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Opens a file for reading (close-on-exec). A folder opens for reading too but
// is no file to read: it counts as not opened. Not opened: IsOpen() is false.
FileDescriptor OpenFileForReading(const std::string& path);

// read(2), tried again when a signal interrupts it: the bytes read, 0 at the
// end, -1 with errno on failure.
ssize_t ReadRetrying(int fd, char* data, std::size_t size);

// Writes all of data, trying again after a signal and after a short write;
// false with errno when a write fails.
bool WriteAll(int fd, std::string_view data);

}  // namespace tavrisk
