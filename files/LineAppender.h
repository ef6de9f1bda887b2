#pragma once

#include "platform/FileDescriptor.h"

#include <functional>
#include <string>
#include <string_view>

namespace tavrisk {

// A file that grows by whole lines only: the results journal and the number
// file of tavrisk-harvest. Each Append writes its bytes in full or not at all
// (a write cut short, as by a full disk, is taken back to where it began) and
// hands them to the disk at once (fdatasync), so neither a crash nor a power
// cut nor a full disk leaves half a line, or a later line glued to one.
//
// A file that already ends in the middle of a line (written by something
// else, or cut short outside the program) gets a line end before the first
// line appended, so that line stands on its own.
//
// Each append holds an exclusive flock on the file from its write to its
// flush, and a take-back removes only the bytes of that write: other
// processes appending to the same file (each with its own LineAppender)
// never lose a line to it.
class LineAppender {
public:
    LineAppender() = default;
    ~LineAppender();
    LineAppender(const LineAppender&) = delete;
    LineAppender& operator=(const LineAppender&) = delete;

    // Opens path for appending, creating it (mode 0644 before the umask) when
    // it is missing. False when it cannot, with errno telling why.
    bool Open(const std::string& path);
    [[nodiscard]] bool IsOpen() const { return fd_.IsOpen(); }
    // The open file's descriptor (-1 when closed), e.g. to fstat it.
    [[nodiscard]] int Descriptor() const { return fd_.Get(); }
    // Appends line, which carries its own line end. False when the bytes
    // could not all be written and flushed, with errno telling why; the file
    // then holds what it held before (unless the flush alone failed).
    bool Append(std::string_view line);
    void Close();

private:
    FileDescriptor fd_;
    bool needsLineEnd_ = false;
};

// Test seams.
struct LineAppenderTestHook {
    // Called with the descriptor once the append holds its lock, just before
    // its bytes are written.
    static std::function<void(int fd)>& BeforeWrite();
    // Replaces the flush of the appended bytes to disk (fdatasync); returning
    // -1 simulates a device that fails to store them.
    static std::function<int(int fd)>& SyncData();
};

}  // namespace tavrisk
