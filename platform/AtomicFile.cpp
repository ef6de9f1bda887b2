#include "platform/AtomicFile.h"

#include "platform/FileError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tavrisk {

std::function<void(const std::string&)>& AtomicWriteTestHook::BeforeRename() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::function<int(int)>& AtomicWriteTestHook::SyncFile() {
    static std::function<int(int)> hook;
    return hook;
}

namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempRandomBytes = 6;  // mkstemp's "XXXXXX"

// The path a write lands on: a link's target, so the link survives.
std::string ResolveTarget(const std::string& path) {
    std::string target = path;
    for (int depth = 0; depth < 16; ++depth) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        std::vector<char> buf(PATH_MAX + 1);
        const ssize_t n = readlink(target.c_str(), buf.data(), PATH_MAX);
        if (n <= 0) {
            break;
        }
        std::string link(buf.data(), static_cast<std::size_t>(n));
        if (link.front() != '/') {
            const auto slash = target.rfind('/');
            link.insert(0, slash == std::string::npos ? std::string() : target.substr(0, slash + 1));
        }
        target = link;
    }
    return target;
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
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int SyncFile(int fd) {
    if (auto& hook = AtomicWriteTestHook::SyncFile()) {
        return hook(fd);
    }
    return fsync(fd);
}

// Gives the temporary file the old file's owner, group and permissions, or
// the usual 0666 & ~umask for a new file. The owner is set only where the
// process may (root); otherwise the group, where the process belongs to it.
// Only the permissions are required to succeed.
bool TakeOverOwnerAndMode(int fd, const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            (void)fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
        // After the owner: changing it may clear the set-id bits.
        return fchmod(fd, st.st_mode & 07777) == 0;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
}

// The folder of a target and the name of its temporary files without the
// random part: "<name>.tmp-", the name cut (never inside a UTF-8 sequence)
// so that the whole temporary name fits in NAME_MAX bytes.
struct TempPattern {
    std::string folder;  // "" for the current folder, else ending in "/"
    std::string prefix;
};

TempPattern TempPatternOf(const std::string& target) {
    const auto slash = target.rfind('/');
    TempPattern pattern;
    std::string name = target;
    if (slash != std::string::npos) {
        pattern.folder = target.substr(0, slash + 1);
        name = target.substr(slash + 1);
    }
    const std::size_t room = NAME_MAX - kTempMark.size() - kTempRandomBytes;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        name.resize(cut);
    }
    pattern.prefix = name + std::string(kTempMark);
    return pattern;
}

bool IsRandomPart(std::string_view s) {
    if (s.size() != kTempRandomBytes) {
        return false;
    }
    for (const char c : s) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

// Removes temporary files of the pattern that no live write holds: a
// writer holds its flock until its file is renamed or removed, so a file
// whose lock can be taken was left by a write that was killed.
void RemoveStaleTemporaries(const TempPattern& pattern) {
    DIR* dir = opendir(pattern.folder.empty() ? "." : pattern.folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(pattern.prefix) || !IsRandomPart(name.substr(pattern.prefix.size()))) {
            continue;
        }
        const std::string path = pattern.folder + std::string(name);
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat held {};
        struct stat named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

// Closes the temporary file's descriptor and removes the file unless it was
// renamed into place.
class TempFile {
public:
    TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!renamed_) {
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] int Fd() const { return fd_; }
    void Renamed() { renamed_ = true; }

private:
    int fd_;
    std::string path_;
    bool renamed_ = false;
};

// Makes a rename in the target's folder durable.
void SyncFolderOf(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

void RunBeforeRenameHook(const std::string& temp) {
    if (auto& hook = AtomicWriteTestHook::BeforeRename()) {
        hook(temp);
    }
}

}  // namespace

bool CanReplaceFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
    // access() alone would let root replace a file its owner made read-only.
    return S_ISREG(st.st_mode) && (st.st_mode & kAnyWriteBit) != 0 && access(path.c_str(), W_OK) == 0;
}

int CreateTemporaryFileBeside(const std::string& path, std::string& tempPath) {
    const TempPattern pattern = TempPatternOf(ResolveTarget(path));
    RemoveStaleTemporaries(pattern);
    // A cleaner of another write may take a new file between its creation
    // and its lock; then it is gone, and another name is tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string temp = pattern.folder + pattern.prefix + "XXXXXX";
        const int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        struct stat held {};
        struct stat named {};
        int locked = 0;
        while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked == 0 && fstat(fd, &held) == 0 && lstat(temp.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev) {
            tempPath = std::move(temp);
            return fd;
        }
        close(fd);
        if (locked != 0) {
            unlink(temp.c_str());
            return -1;
        }
    }
    return -1;
}

void WriteFileAtomically(const std::string& path, std::string_view data) {
    const std::string target = ResolveTarget(path);
    if (!CanReplaceFile(target)) {
        ThrowCannotCreateFile(path);
    }
    std::string tempPath;
    const int fd = CreateTemporaryFileBeside(target, tempPath);
    if (fd < 0) {
        ThrowCannotCreateFile(path);
    }
    TempFile temp(fd, tempPath);
    if (!TakeOverOwnerAndMode(fd, target) || !WriteAll(fd, data) || SyncFile(fd) != 0) {
        ThrowCannotCreateFile(path);
    }
    RunBeforeRenameHook(tempPath);
    // The file stays open (and held) until it has its new name.
    if (rename(tempPath.c_str(), target.c_str()) != 0) {
        ThrowCannotCreateFile(path);
    }
    temp.Renamed();
    SyncFolderOf(target);
}

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)), target_(ResolveTarget(path_)) {
    if (!CanReplaceFile(target_)) {
        ThrowCannotCreateFile(path_);
    }
    fd_ = CreateTemporaryFileBeside(target_, temp_);
    if (fd_ < 0) {
        ThrowCannotCreateFile(path_);
    }
    if (!TakeOverOwnerAndMode(fd_, target_)) {
        close(fd_);
        unlink(temp_.c_str());
        fd_ = -1;
        ThrowCannotCreateFile(path_);
    }
    buffer_.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(temp_.c_str());
    }
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            if (!WriteAll(fd_, bytes)) {
                ThrowStreamWriteError();
            }
            return;
        }
    }
    buffer_.append(bytes);
}

void AtomicFileWriter::Flush() {
    if (!WriteAll(fd_, buffer_)) {
        ThrowStreamWriteError();
    }
    buffer_.clear();
}

void AtomicFileWriter::Commit() {
    Flush();
    // From here on the destructor's clean-up is done here.
    TempFile temp(fd_, temp_);
    fd_ = -1;
    if (SyncFile(temp.Fd()) != 0) {
        ThrowCannotCreateFile(path_);
    }
    RunBeforeRenameHook(temp_);
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
        ThrowCannotCreateFile(path_);
    }
    temp.Renamed();
    SyncFolderOf(target_);
}

}  // namespace tavrisk
