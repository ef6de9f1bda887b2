/*
 * Checks ResultsJournal, which appends found numbers as CRLF lines to a file inside the folder
 * given to Start, named after the run's start time in local time. Start only fixes the path; the
 * folder, with any missing parents, and the file appear with the first append. Each Append or
 * AppendAll reports failure through its bool and Error() and tries again on the next call.
 * LineAppenderTestHook lets a test count the data flushes.
 */
#include "files/ResultsJournal.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace tavrisk {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// 2026-12-11 17:25:30 UTC.
constexpr std::time_t kStart = 1797009930;

class ResultsJournalTest : public ::testing::Test {
protected:
    // TZ is set to UTC and tzset is called so the expected names do not depend on the machine's
    // zone.
    ResultsJournalTest() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    TempDir dir;
};

TEST_F(ResultsJournalTest, NamedByTheStartTimeInLocalTime) {
    EXPECT_EQ(ResultsJournal::FileNameFor(kStart), "20261211-172530.txt");
    // In POSIX TZ syntax CST-8 is eight hours ahead of UTC, which carries the name past midnight
    // into the next day.
    setenv("TZ", "CST-8", 1);
    tzset();
    EXPECT_EQ(ResultsJournal::FileNameFor(kStart), "20261212-012530.txt");
}

TEST_F(ResultsJournalTest, EveryNumberIsInTheFileAsSoonAsItIsAppended) {
    ResultsJournal journal;
    const std::string folder = dir.File("results");
    journal.Start(folder, kStart);
    EXPECT_EQ(journal.Path(), folder + "/20261211-172530.txt");
    // Start alone creates nothing on disk.
    EXPECT_FALSE(FileExists(folder));  // nothing found yet, nothing made
    ASSERT_TRUE(journal.Append("0571-1234567"));
    EXPECT_EQ(ReadFile(journal.Path()), "0571-1234567\r\n");
    ASSERT_TRUE(journal.Append("020-87654321"));
    EXPECT_EQ(ReadFile(journal.Path()), "0571-1234567\r\n020-87654321\r\n");

    // The next run gets a file of its own; one started in the same second
    // adds to the same file.
    journal.Start(folder, kStart + 61);
    ASSERT_TRUE(journal.Append("010-11112222"));
    EXPECT_EQ(ReadFile(folder + "/20261211-172631.txt"), "010-11112222\r\n");
    // Starting again with the first time reopens that file and appends after its two lines.
    journal.Start(folder, kStart);
    ASSERT_TRUE(journal.Append("010-33334444"));
    EXPECT_EQ(ReadFile(folder + "/20261211-172530.txt"), "0571-1234567\r\n020-87654321\r\n010-33334444\r\n");
}

// A page's numbers go in one write with one flush to the disk: a page of
// 100,000 numbers once took minutes, flushed number by number.
TEST_F(ResultsJournalTest, APagesNumbersAreWrittenWithOneFlush) {
    ResultsJournal journal;
    journal.Start(dir.File("results"), kStart);
    int flushes = 0;
    // The hook still calls fdatasync, so the data reaches the disk while the calls are counted.
    LineAppenderTestHook::SyncData() = [&](int fd) {
        ++flushes;
        return fdatasync(fd);
    };
    const bool appended = journal.AppendAll({"0571-1234567", "020-87654321", "010-11112222"});
    const bool nothing = journal.AppendAll({});
    LineAppenderTestHook::SyncData() = nullptr;
    EXPECT_TRUE(appended);
    EXPECT_TRUE(nothing);
    // One flush for the three numbers and none for the empty call.
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(ReadFile(journal.Path()), "0571-1234567\r\n020-87654321\r\n010-11112222\r\n");
}

TEST_F(ResultsJournalTest, AFailureIsReportedAndLaterNumbersAreTriedAgain) {
    // A regular file where the folder should be makes the folder creation fail.
    WriteFile(dir.File("results"), "a file where the folder should be");
    ResultsJournal journal;
    journal.Start(dir.File("results"), kStart);
    EXPECT_FALSE(journal.Append("0571-1234567"));
    EXPECT_NE(journal.Error().find(dir.File("results")), std::string::npos) << journal.Error();
    // The second Append tries again and fails again; a later Start with a usable folder lets the
    // same number through.
    EXPECT_FALSE(journal.Append("0571-7654321"));
    journal.Start(dir.File("other"), kStart);
    EXPECT_TRUE(journal.Append("0571-7654321"));
    EXPECT_EQ(ReadFile(dir.File("other/20261211-172530.txt")), "0571-7654321\r\n");
}

TEST_F(ResultsJournalTest, MissingParentFoldersAreMadeWithTheFirstNumber) {
    // A fresh user's data folder (~/.local/share/tavrisk/results) may lack
    // every level below the home folder.
    const std::string folder = dir.File(".local/share/tavrisk/results");
    ResultsJournal journal;
    journal.Start(folder, kStart);
    EXPECT_FALSE(FileExists(dir.File(".local")));
    ASSERT_TRUE(journal.Append("0571-1234567")) << journal.Error();
    EXPECT_EQ(ReadFile(folder + "/20261211-172530.txt"), "0571-1234567\r\n");
}

TEST_F(ResultsJournalTest, BeforeAnyRunNothingIsWritten) {
    ResultsJournal journal;
    // Before any Start there is no path, and Append reports success without writing anything.
    EXPECT_TRUE(journal.Append("0571-1234567"));
    EXPECT_TRUE(journal.Path().empty());
}

}  // namespace
}  // namespace tavrisk
