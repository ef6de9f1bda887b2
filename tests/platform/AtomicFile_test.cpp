#include "platform/AtomicFile.h"

#include "platform/Error.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The two ways of replacing a file, side by side.
struct Replacer {
    const char* name;
    std::function<void(const std::string& path, const std::string& data)> write;
};

const Replacer kReplacers[] = {
    {"WriteFileAtomically", [](const std::string& path, const std::string& data) { WriteFileAtomically(path, data); }},
    {"AtomicFileWriter",
     [](const std::string& path, const std::string& data) {
         AtomicFileWriter writer(path);
         writer.Write(data);
         writer.Commit();
     }},
};

// The error a replacement raises, or "" when it succeeds.
std::string ErrorOf(const Replacer& r, const std::string& path, const std::string& data) {
    try {
        r.write(path, data);
    } catch (const SystemError& e) {
        return e.Message();
    }
    return "";
}

std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t Entries(const TempDir& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
}

TEST(AtomicFileWriter, ReplacesTheFileOnlyOnCommit) {
    TempDir dir;
    const std::string path = dir.File("out.txt");
    WriteFile(path, "old");
    std::string big(200000, 'x');  // more than the writer buffers at once
    {
        AtomicFileWriter writer(path);
        writer.Write("a");
        writer.Write(big);
        writer.Write("b");
        EXPECT_EQ(ReadFile(path), "old");
        writer.Commit();
    }
    EXPECT_EQ(ReadFile(path), "a" + big + "b");
    EXPECT_EQ(Entries(dir), 1U);
    {
        AtomicFileWriter abandoned(path);
        abandoned.Write("new");
    }
    EXPECT_EQ(ReadFile(path), "a" + big + "b");
    EXPECT_EQ(Entries(dir), 1U) << "the temporary file is removed";
}

TEST(AtomicFileWriter, ACrashBeforeTheRenameLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("out.txt");
    WriteFile(path, "old");
    AtomicWriteTestHook::BeforeRename() = [](const std::string&) { throw SystemError("crash"); };
    AtomicFileWriter writer(path);
    writer.Write("new");
    EXPECT_THROW(writer.Commit(), SystemError);
    AtomicWriteTestHook::BeforeRename() = nullptr;
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(dir), 1U);
}

TEST(AtomicFileWriter, FollowsALinkAndReportsAMissingFolder) {
    TempDir dir;
    const std::string target = dir.File("target.txt");
    const std::string link = dir.File("link.txt");
    WriteFile(target, "old");
    std::filesystem::create_symlink(target, link);
    AtomicFileWriter writer(link);
    writer.Write("new");
    writer.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new");

    const std::string missing = dir.File("none/out.txt");
    try {
        AtomicFileWriter refused(missing);
        FAIL() << "created in a missing folder";
    } catch (const SystemError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + missing);
    }
}

// Only a regular file is replaced: a pipe, a folder or a device (also behind
// a link) stays what it is, and the write is refused.
TEST(AtomicFile, NeverReplacesAnythingButARegularFile) {
    for (const auto& r : kReplacers) {
        TempDir dir;
        const std::string fifo = dir.File("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        const std::string folder = dir.File("folder");
        std::filesystem::create_directory(folder);
        std::vector<std::string> refused = {fifo, folder, dir.File("link-to-fifo")};
        std::filesystem::create_symlink(fifo, refused.back());
        const std::string device = dir.File("null");
        const bool haveDevice = test::MakeNullDevice(device);
        if (haveDevice) {
            refused.push_back(device);
            refused.push_back(dir.File("link-to-null"));
            std::filesystem::create_symlink(device, refused.back());
        }
        for (const auto& path : refused) {
            EXPECT_EQ(ErrorOf(r, path, "new"), "Cannot create file " + path) << r.name << " " << path;
        }
        struct stat st = {};
        EXPECT_TRUE(stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << r.name;
        EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << r.name;
        if (haveDevice) {
            EXPECT_TRUE(lstat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) << r.name;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link-to-fifo")));
        for (const auto& name : Names(dir)) {
            EXPECT_EQ(name.find(".tavrisk-"), std::string::npos) << r.name << " left " << name;
        }
        if (!haveDevice) {
            GTEST_SKIP() << "device nodes cannot be made here (needs root)";
        }
    }
}

// Read-only is a matter of the permission bits, for root as well; a file of
// another user that its owner may write is replaced by root and stays the
// owner's, with its group and permissions.
TEST(AtomicFile, KeepsOwnerGroupAndModeAndRespectsReadOnlyFiles) {
    for (const auto& r : kReplacers) {
        TempDir dir;
        const std::string readOnly = dir.File("read-only.txt");
        WriteFile(readOnly, "old");
        ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
        EXPECT_EQ(ErrorOf(r, readOnly, "new"), "Cannot create file " + readOnly) << r.name;
        EXPECT_EQ(ReadFile(readOnly), "old") << r.name;

        const std::string users = dir.File("users.txt");
        WriteFile(users, "old");
        ASSERT_EQ(chmod(users.c_str(), 0640), 0);
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(users.c_str(), 4321, 4322), 0);
        }
        EXPECT_EQ(ErrorOf(r, users, "new"), "") << r.name;
        EXPECT_EQ(ReadFile(users), "new") << r.name;
        struct stat st = {};
        ASSERT_EQ(stat(users.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640U) << r.name;
        if (root) {
            EXPECT_EQ(st.st_uid, 4321U) << r.name;
            EXPECT_EQ(st.st_gid, 4322U) << r.name;
        }
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"read-only.txt", "users.txt"})) << r.name;
        if (!root) {
            GTEST_SKIP() << "the owner of a file of another user can only be checked as root";
        }
    }
}

// The temporary name is ".", the target's name and ".tavrisk-XXXXXX": for the
// longest names the folder takes, the name is cut (never inside a UTF-8
// character) so the temporary name still fits.
TEST(AtomicFile, WritesTargetsWithTheLongestNames) {
    const std::string han = "\xE6\xB1\x89";  // one three-byte character
    std::string chinese;
    while (chinese.size() + han.size() <= 255) {
        chinese += han;
    }
    const std::string names[] = {std::string(243, 'a'), std::string(245, 'b'), std::string(255, 'c'), chinese,
                                 "x" + chinese.substr(0, 252)};
    for (const auto& r : kReplacers) {
        for (const auto& name : names) {
            TempDir dir;
            const std::string path = dir.File(name);
            std::string seen;
            AtomicWriteTestHook::BeforeRename() = [&](const std::string& temp) { seen = temp; };
            EXPECT_EQ(ErrorOf(r, path, "new"), "") << r.name << " " << name.size();
            AtomicWriteTestHook::BeforeRename() = nullptr;
            EXPECT_EQ(ReadFile(path), "new") << r.name << " " << name.size();
            EXPECT_EQ(Names(dir), std::vector<std::string>{name}) << r.name;
            // The cut name stays valid UTF-8: no stray continuation byte.
            const std::string tempName = seen.substr(seen.rfind('/') + 1);
            ASSERT_EQ(tempName.front(), '.');
            const std::string kept = tempName.substr(1, tempName.rfind(".tavrisk-") - 1);
            EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
            EXPECT_TRUE(kept.size() == name.size() || (static_cast<unsigned char>(name[kept.size()]) & 0xC0U) != 0x80U)
                << r.name << " " << name.size();
        }
    }
}

// A killed write leaves its temporary file; the next write of the same
// target removes such files, but not one a live write holds, nor those of
// other targets or other names.
TEST(AtomicFile, AWriteRemovesStaleTemporaryFilesOfItsTarget) {
    for (const auto& r : kReplacers) {
        TempDir dir;
        const std::string path = dir.File("out.txt");
        WriteFile(path, "old");
        WriteFile(dir.File(".out.txt.tavrisk-Ab3xYz"), "stale");
        WriteFile(dir.File(".out.txt.tavrisk-q1w2e3"), "stale");
        WriteFile(dir.File(".out.txt.tavrisk-Held99"), "being written");
        WriteFile(dir.File(".other.txt.tavrisk-Ab3xYz"), "another target's");
        WriteFile(dir.File(".out.txt.tavrisk-backup1"), "not of the pattern");
        WriteFile(dir.File(".out.txt.tavrisk-"), "not of the pattern");
        // A user's own copies, with six letters after ".tmp-" or without the dot.
        WriteFile(dir.File("out.txt.tmp-backup"), "the user's");
        WriteFile(dir.File("out.txt.tmp-v2copy"), "the user's");
        WriteFile(dir.File("out.txt.tavrisk-Ab3xYz"), "the user's");
        const int held = open(dir.File(".out.txt.tavrisk-Held99").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        EXPECT_EQ(ErrorOf(r, path, "new"), "") << r.name;
        close(held);
        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(Names(dir),
                  (std::vector<std::string>{".other.txt.tavrisk-Ab3xYz", ".out.txt.tavrisk-", ".out.txt.tavrisk-Held99",
                                            ".out.txt.tavrisk-backup1", "out.txt", "out.txt.tavrisk-Ab3xYz",
                                            "out.txt.tmp-backup", "out.txt.tmp-v2copy"}))
            << r.name;
    }
}

// The bytes are flushed to the disk before the rename: a device that fails
// to store them leaves the old file, and the write fails.
TEST(AtomicFile, AFailedFlushToDiskKeepsTheOldFile) {
    for (const auto& r : kReplacers) {
        TempDir dir;
        const std::string path = dir.File("tavrisk.ini");
        WriteFile(path, "old");
        std::vector<std::string> synced;
        AtomicWriteTestHook::SyncFile() = [&](int fd) {
            synced.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string());
            errno = EIO;
            return -1;
        };
        bool renamed = false;
        AtomicWriteTestHook::BeforeRename() = [&](const std::string&) { renamed = true; };
        const std::string error = ErrorOf(r, path, "new");
        AtomicWriteTestHook::SyncFile() = nullptr;
        AtomicWriteTestHook::BeforeRename() = nullptr;
        EXPECT_EQ(error, "Cannot create file " + path) << r.name;
        ASSERT_EQ(synced.size(), 1U) << r.name;
        EXPECT_NE(synced[0].find("/.tavrisk.ini.tavrisk-"), std::string::npos) << r.name << ": " << synced[0];
        EXPECT_FALSE(renamed) << r.name;
        EXPECT_EQ(ReadFile(path), "old") << r.name;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"tavrisk.ini"}) << r.name;
    }
}

// The temporary file lives exactly as long as its one owner: a move hands
// it on, the owner's end removes it unless it was renamed into place.
TEST(TemporaryFile, IsRemovedWithItsOwnerUnlessRenamed) {
    TempDir dir;
    const std::string path = dir.File("out.txt");
    std::string first;
    {
        TemporaryFile outer;
        {
            TemporaryFile temp(path);
            ASSERT_TRUE(temp.Created());
            first = temp.Path();
            EXPECT_EQ(first.rfind(dir.File(".out.txt.tavrisk-"), 0), 0U) << first;
            TemporaryFile handed(std::move(temp));
            outer = std::move(handed);
        }
        EXPECT_EQ(outer.Path(), first);
        EXPECT_TRUE(std::filesystem::exists(first));  // the moved-from one removed nothing
        TemporaryFile next(path);
        ASSERT_TRUE(next.Created());
        EXPECT_NE(next.Path(), first);
        outer = std::move(next);  // the file outer held goes
        EXPECT_FALSE(std::filesystem::exists(first));
        ASSERT_EQ(rename(outer.Path().c_str(), path.c_str()), 0);
        outer.Renamed();
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});

    const TemporaryFile missing(dir.File("no-folder/out.txt"));
    EXPECT_FALSE(missing.Created());
    EXPECT_EQ(missing.Fd(), -1);
    EXPECT_EQ(missing.Path(), "");
}

}  // namespace
}  // namespace tavrisk
