#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavrisk {

// Replaces the file at path with data in one step: the bytes go to a
// temporary file beside it, are flushed to disk, and the temporary file is
// renamed over the old one. A failure at any point leaves the old file whole
// and raises "Cannot create file %s".
// A link is followed: the file it points to is replaced. Only a regular file
// is ever replaced, and only one that is not read-only (see
// CanReplaceFile); the replacement keeps the old file's owner, group (as far
// as the process may set them) and permissions.
void WriteFileAtomically(const std::string& path, std::string_view data);

// Whether the file at path (a link followed) may be replaced: nothing is
// there yet, or it is a regular file with a write permission bit that the
// process may use. Read-only is judged by the permission bits, so a file
// without any write bit counts as read-only for root as well. Devices,
// folders, pipes and sockets are never replaced.
bool CanReplaceFile(const std::string& path);

// A temporary file beside the file at path (a link followed), named
// ".<name>.tavrisk-XXXXXX" (hidden, and carrying the program's name, so no
// user's own file is ever taken for one) with the name shortened where needed so the whole fits
// in a folder entry (NAME_MAX bytes). The file is held with an exclusive
// flock for as long as the object keeps it open; temporary files of this
// pattern that no process holds any more (left by a killed write of the same
// target) are removed first. The file is closed and removed when the object
// goes, unless it was renamed into place (Renamed).
class TemporaryFile {
public:
    TemporaryFile() = default;
    // Creates the file; Created() tells whether that worked.
    explicit TemporaryFile(const std::string& path);
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] bool Created() const { return fd_.IsOpen(); }
    // The descriptor (close-on-exec), or -1 when none was created.
    [[nodiscard]] int Fd() const { return fd_.Get(); }
    // The file's path, empty when none was created.
    [[nodiscard]] const std::string& Path() const { return path_; }
    // The file now has its final name: it is closed but no longer removed.
    void Renamed() { renamed_ = true; }

private:
    void Discard();

    FileDescriptor fd_;
    std::string path_;
    bool renamed_ = false;
};

// The same replacement for data made piece by piece, too large to be built
// in memory first. The constructor creates the temporary file beside the
// target ("Cannot create file %s", also for a target that may not be
// replaced); Write buffers the bytes and raises "Stream write error" when
// the disk refuses them; Commit writes the rest ("Stream write error"),
// flushes the file to disk and renames the temporary file over the target
// ("Cannot create file %s" when either fails). A writer destroyed without
// Commit removes its temporary file and leaves the target untouched.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    void Flush();

    static constexpr std::size_t kBufferSize = 1 << 16;
    std::string path_;
    std::string target_;
    TemporaryFile temp_;
    std::string buffer_;
};

// Test seams.
struct AtomicWriteTestHook {
    // Called after the temporary file is complete and before the rename;
    // throwing from it simulates a crash at that moment.
    static std::function<void(const std::string& tempPath)>& BeforeRename();
    // Replaces the flush of the temporary file to disk (fsync); returning -1
    // simulates a device that fails to store the bytes.
    static std::function<int(int fd)>& SyncFile();
};

}  // namespace tavrisk
