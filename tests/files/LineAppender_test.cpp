#include "files/LineAppender.h"

#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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
