#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"

#include "platform/FileError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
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

// "." + name + kTempMark + random part: hidden, and marked with the
// program's name, so that no file a user names is ever taken for one.
constexpr std::string_view kTempMark = ".tavrisk-";
constexpr std::size_t kTempRandomBytes = 6;  // mkstemp's "XXXXXX"

// The path a write lands on: a link's target, so the link survives.
std::string ResolveTarget(const std::string& path) {
    std::string target = path;
    for (int depth = 0; depth < 16; ++depth) {
        struct stat st = {};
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
    struct stat st = {};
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
// random part: ".<name>.tavrisk-", the name cut (never inside a UTF-8
// sequence) so that the whole temporary name fits in NAME_MAX bytes.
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
    const std::size_t room = NAME_MAX - 1 - kTempMark.size() - kTempRandomBytes;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        name.resize(cut);
    }
    pattern.prefix = "." + name + std::string(kTempMark);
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
        struct stat held = {};
        struct stat named = {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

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

// Creates the temporary file of TemporaryFile: returns its descriptor and
// sets tempPath, or returns -1.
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
        struct stat held = {};
        struct stat named = {};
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

}  // namespace

bool CanReplaceFile(const std::string& path) {
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
    // access() alone would let root replace a file its owner made read-only.
    return S_ISREG(st.st_mode) && (st.st_mode & kAnyWriteBit) != 0 && access(path.c_str(), W_OK) == 0;
}

TemporaryFile::TemporaryFile(const std::string& path) {
    std::string tempPath;
    fd_ = FileDescriptor(CreateTemporaryFileBeside(path, tempPath));
    path_ = std::move(tempPath);
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})), renamed_(other.renamed_) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        Discard();
        fd_ = std::move(other.fd_);
        path_ = std::exchange(other.path_, {});
        renamed_ = other.renamed_;
    }
    return *this;
}

void TemporaryFile::Discard() {
    fd_.Close();
    if (!path_.empty() && !renamed_) {
        unlink(path_.c_str());
    }
    path_.clear();
}

namespace {

// The first steps of replacing the file at path (target: where path leads):
// a temporary file beside the target with the target's owner, group and
// permissions. Raises "Cannot create file %s" naming path.
TemporaryFile StartReplacement(const std::string& path, const std::string& target) {
    if (!CanReplaceFile(target)) {
        ThrowCannotCreateFile(path);
    }
    TemporaryFile temp(target);
    if (!temp.Created() || !TakeOverOwnerAndMode(temp.Fd(), target)) {
        ThrowCannotCreateFile(path);
    }
    return temp;
}

// The last steps: the complete temporary file is flushed to disk and renamed
// over the target. Raises "Cannot create file %s" naming path; the temporary
// file then goes with temp.
void FinishReplacement(TemporaryFile& temp, const std::string& path, const std::string& target) {
    if (SyncFile(temp.Fd()) != 0) {
        ThrowCannotCreateFile(path);
    }
    RunBeforeRenameHook(temp.Path());
    // The file stays open (and held) until it has its new name.
    if (rename(temp.Path().c_str(), target.c_str()) != 0) {
        ThrowCannotCreateFile(path);
    }
    temp.Renamed();
    SyncFolderOf(target);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view data) {
    const std::string target = ResolveTarget(path);
    TemporaryFile temp = StartReplacement(path, target);
    if (!WriteAll(temp.Fd(), data)) {
        ThrowCannotCreateFile(path);
    }
    FinishReplacement(temp, path, target);
}

AtomicFileWriter::AtomicFileWriter(std::string path)
    : path_(std::move(path)), target_(ResolveTarget(path_)), temp_(StartReplacement(path_, target_)) {
    buffer_.reserve(kBufferSize);
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            if (!WriteAll(temp_.Fd(), bytes)) {
                ThrowStreamWriteError();
            }
            return;
        }
    }
    buffer_.append(bytes);
}

void AtomicFileWriter::Flush() {
    if (!WriteAll(temp_.Fd(), buffer_)) {
        ThrowStreamWriteError();
    }
    buffer_.clear();
}

void AtomicFileWriter::Commit() {
    Flush();
    // From here on the file goes with this step however it ends, not with
    // the writer.
    TemporaryFile temp = std::move(temp_);
    FinishReplacement(temp, path_, target_);
}

}  // namespace tavrisk
