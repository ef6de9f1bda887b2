#include "files/LineAppender.h"

#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrisk {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(LineAppender, EveryLineIsInTheFileWhenAppendReturnsAndOldContentIsKept) {
    TempDir dir;
    const std::string path = dir.File("numbers.txt");
    WriteFile(path, "0571-9999999\r\n");
    LineAppender file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append("0571-1234567\r\n"));
    EXPECT_EQ(ReadFile(path), "0571-9999999\r\n0571-1234567\r\n");
    ASSERT_TRUE(file.Append("020-87654321\r\n"));
    EXPECT_EQ(ReadFile(path), "0571-9999999\r\n0571-1234567\r\n020-87654321\r\n");

    LineAppender fresh;
    ASSERT_TRUE(fresh.Open(dir.File("new.txt")));
    ASSERT_TRUE(fresh.Append("010-11112222\r\n"));
    EXPECT_EQ(ReadFile(dir.File("new.txt")), "010-11112222\r\n");
}

// A file whose last line has no end (cut short outside the program, or
// written by hand) would glue the first number appended onto that line.
TEST(LineAppender, AFileEndingInsideALineGetsALineEndFirst) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"", "021-5\r\n021-6\r\n"},
        {"0571-1\r\n", "0571-1\r\n021-5\r\n021-6\r\n"},
        {"0571-1\n", "0571-1\n021-5\r\n021-6\r\n"},
        {"0571-1\r", "0571-1\r021-5\r\n021-6\r\n"},  // a CR alone ends a line too
        {"0571-3000", "0571-3000\r\n021-5\r\n021-6\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        TempDir dir;
        const std::string path = dir.File("numbers.txt");
        WriteFile(path, c.before);
        LineAppender file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Append("021-5\r\n"));
        ASSERT_TRUE(file.Append("021-6\r\n"));
        EXPECT_EQ(ReadFile(path), c.after);
    }
}

TEST(LineAppender, ALineCutShortByAFullDiskIsTakenBack) {
    TempDir dir;
    const std::string path = dir.File("numbers.txt");
    WriteFile(path, "0571-3000");  // ends inside a line: 2 more bytes go first
    LineAppender file;
    ASSERT_TRUE(file.Open(path));
    {
        test::FileSizeLimit limit(15);  // the line is cut after its sixth byte
        errno = 0;
        EXPECT_FALSE(file.Append("0571-3005000\r\n"));
        EXPECT_EQ(errno, EFBIG);
        EXPECT_EQ(ReadFile(path), "0571-3000");
    }
    ASSERT_TRUE(file.Append("0571-3005000\r\n"));
    EXPECT_EQ(ReadFile(path), "0571-3000\r\n0571-3005000\r\n");
}

// Another process appending to the same file may have written after this
// file's end was last seen. A write cut short takes back its own bytes only,
// never the other writer's line before them; and while it writes and takes
// back, it holds the file's lock, which the other appender waits for.
TEST(LineAppender, ATakeBackCutsOnlyItsOwnBytesUnderTheFilesLock) {
    TempDir dir;
    const std::string path = dir.File("numbers.txt");
    WriteFile(path, "0571-1\r\n");
    LineAppender file;
    ASSERT_TRUE(file.Open(path));
    bool lockedOut = false;
    LineAppenderTestHook::BeforeWrite() = [&](int /*fd*/) {
        const int other = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(other, 0);
        lockedOut = flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ASSERT_EQ(write(other, "020-5555\r\n", 10), 10);  // the other writer's synced line
        close(other);
    };
    {
        test::FileSizeLimit limit(22);  // 4 bytes of the line fit after the other's
        errno = 0;
        EXPECT_FALSE(file.Append("0571-3005000\r\n"));
        EXPECT_EQ(errno, EFBIG);
    }
    LineAppenderTestHook::BeforeWrite() = nullptr;
    EXPECT_TRUE(lockedOut);
    EXPECT_EQ(ReadFile(path), "0571-1\r\n020-5555\r\n");
    ASSERT_TRUE(file.Append("0571-3005000\r\n"));
    EXPECT_EQ(ReadFile(path), "0571-1\r\n020-5555\r\n0571-3005000\r\n");
}

// Every append is handed to the disk before it counts as done: a device that
// fails to store the bytes fails the append, and the flush is asked of the
// appended file itself.
TEST(LineAppender, AFailedFlushToDiskFailsTheAppend) {
    TempDir dir;
    const std::string path = dir.File("numbers.txt");
    LineAppender file;
    ASSERT_TRUE(file.Open(path));
    std::vector<std::string> synced;
    LineAppenderTestHook::SyncData() = [&](int fd) {
        synced.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string());
        errno = EIO;
        return -1;
    };
    errno = 0;
    const bool appended = file.Append("0571-1234567\r\n");
    const int error = errno;
    LineAppenderTestHook::SyncData() = nullptr;
    EXPECT_FALSE(appended);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(synced, std::vector<std::string>{path});
    ASSERT_TRUE(file.Append("020-87654321\r\n"));
}

TEST(LineAppender, FailuresTellWhyThroughErrno) {
    TempDir dir;
    LineAppender file;
    errno = 0;
    EXPECT_FALSE(file.Open(dir.File("no/folder.txt")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Append("0571-1234567\r\n"));

    // A device that is always full: nothing to cut back, the error told.
    ASSERT_TRUE(file.Open("/dev/full"));
    errno = 0;
    EXPECT_FALSE(file.Append("0571-1234567\r\n"));
    EXPECT_EQ(errno, ENOSPC);
}

}  // namespace
}  // namespace tavrisk
