/*
 * Tests RunState's file form. SerializeRunState and ParseRunState must bring back every field, and
 * they must refuse any cut or changed text through a format header and a checksum. SaveRunState
 * must leave the old file whole when a write stops, the flush fails or the process is killed
 * mid-write. Write faults are injected through test::FileSizeLimit and the AtomicWriteTestHook
 * hooks. IdentifyList names a list by path, size and content hash. PageRead and PagesInLastHour
 * keep a one-hour window of page times.
 */
#include "harvest/RunState.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tavrisk {
namespace {

using test::TempDir;
using test::WriteFile;

// Sets every field away from its default, so a field lost on the round trip shows. The path has a
// space and the keyword has %, a control byte and a tab, so the text form must escape them. seen
// is how many numbers are added.
RunState SampleState(int seen) {
    RunState s;
    s.List = {"/tmp/list with space.txt", 1234, "00ff00ff00ff00ff"};
    s.KeywordCount = 400;
    s.KeywordIndex = 17;
    s.Keyword = test::G("上海 传真%\x01\t末");
    s.PageOffset = 30;
    s.DryPages = 2;
    s.PageLimit = 76;
    s.Output = "/tmp/out.txt";
    s.OutputLength = 98765;
    s.FoundCount = 321;
    s.PagesRead = 140;
    s.FailedLoads = 2;
    s.Requests = 150;
    s.Verifications = 3;
    s.WaitedSeconds = 2700;
    s.Activity = RunActivity::Waiting;
    s.WaitUntil = 1'800'000'000;
    s.StartedAt = 1'799'990'000;
    s.UpdatedAt = 1'799'999'000;
    s.RecentPages = {1'799'998'000, 1'799'998'005};
    s.Dedupe = true;
    for (int i = 0; i < seen; ++i) s.Seen.push_back("021-" + std::to_string(10'000'000 + i));
    return s;
}

// Returns the parse error's message, or an empty string when the text was accepted, so an empty
// result means a refusal failed.
std::string MessageOf(std::string_view text) {
    try {
        ParseRunState(text, "st");
    } catch (const SystemError& e) {
        return e.Message();
    }
    return {};
}

TEST(RunStateTest, EveryFieldComesBackAsWritten) {
    for (const int seen : {0, 1, 500}) {
        const RunState state = SampleState(seen);
        // Zero, one and many seen numbers check an empty list, a single number and a long one.
        EXPECT_EQ(ParseRunState(SerializeRunState(state), "st"), state) << seen;
    }
    // The empty state too (no keyword, no recent pages).
    EXPECT_EQ(ParseRunState(SerializeRunState(RunState{}), "st"), RunState{});
}

TEST(RunStateTest, AFileCutAnywhereOrChangedIsRefusedNeverMisread) {
    const std::string text = SerializeRunState(SampleState(20));
    // A torn write leaves a prefix: every one of them is refused.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_NE(MessageOf(text.substr(0, length)), "") << "cut at " << length;
    }
    std::string changed = text;
    // "page-offset " is 12 characters long, so index 12 is the '3' and the line becomes
    // "page-offset 40". That line is well formed, so only the checksum can catch it.
    changed[text.find("page-offset 30") + 12] = '4';
    EXPECT_NE(MessageOf(changed).find("checksum"), std::string::npos) << MessageOf(changed);
    EXPECT_NE(MessageOf("hello\n").find("no state file"), std::string::npos);
    // A later format is refused as such, whatever follows.
    const std::string newer = MessageOf("tavrisk-harvest-state 2\nwhatever\n");
    EXPECT_NE(newer.find("format 2"), std::string::npos) << newer;
    EXPECT_NE(newer.find("newer"), std::string::npos) << newer;
    EXPECT_NE(newer.find("st"), std::string::npos) << newer;
}

TEST(RunStateTest, AWriteCutAtAnyStepLeavesTheOldStateWhole) {
    TempDir dir;
    const std::string path = dir.File("run.state");
    // A missing file loads as nullopt, not as an error.
    EXPECT_EQ(LoadRunState(path), std::nullopt);
    RunState old = SampleState(50);
    SaveRunState(path, old);
    RunState next = old;
    next.PageOffset = 40;
    next.Seen.push_back("0571-7654321");
    const std::size_t size = SerializeRunState(next).size();

    // The bytes stop coming at each point of the write (a full disk).
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, size / 2, size - 1}) {
        {
            test::FileSizeLimit cut(limit);
            EXPECT_THROW(SaveRunState(path, next), SystemError) << limit;
        }
        EXPECT_EQ(LoadRunState(path), old) << limit;
    }
    // The flush to disk fails, then the moment before the rename.
    AtomicWriteTestHook::SyncFile() = [](int) { return -1; };
    EXPECT_THROW(SaveRunState(path, next), SystemError);
    AtomicWriteTestHook::SyncFile() = nullptr;
    EXPECT_EQ(LoadRunState(path), old);
    AtomicWriteTestHook::BeforeRename() = [](const std::string&) { throw std::runtime_error("crash"); };
    EXPECT_THROW(SaveRunState(path, next), std::runtime_error);
    AtomicWriteTestHook::BeforeRename() = nullptr;
    EXPECT_EQ(LoadRunState(path), old);

    // With both hooks cleared the save goes through and the new state reads back.
    SaveRunState(path, next);
    EXPECT_EQ(LoadRunState(path), next);
}

TEST(RunStateTest, AKillInTheMiddleOfAWriteLeavesTheOldState) {
    TempDir dir;
    const std::string path = dir.File("run.state");
    const RunState old = SampleState(10);
    SaveRunState(path, old);
    const RunState big = SampleState(400'000);
    // The kill may land before or after the file is replaced, so either state is accepted.
    // Whichever it is must be one whole version.
    const bool killed = test::KillChildWhileWriting([&] { SaveRunState(path, big); }, dir.Path(), ".run.state.", 4096);
    const auto read = LoadRunState(path);
    ASSERT_TRUE(read.has_value());
    if (killed)
        EXPECT_EQ(*read, old);
    else
        EXPECT_EQ(*read, big);
}

TEST(RunStateTest, AListIsNamedByItsContent) {
    TempDir dir;
    const std::string path = dir.File("list.txt");
    WriteFile(path, "alpha\r\nbeta\r\n");
    const ListIdentity first = IdentifyList(path);
    EXPECT_EQ(first.Path, path);
    // 13 bytes: "alpha", "beta" and two CRLFs.
    EXPECT_EQ(first.Size, 13U);
    EXPECT_EQ(IdentifyList(path), first);
    // Same size, one byte changed.
    WriteFile(path, "alpha\r\nbetA\r\n");
    EXPECT_NE(IdentifyList(path).Hash, first.Hash);
    EXPECT_THROW(IdentifyList(dir.File("missing.txt")), SystemError);
}

// At 4599 the page read at 1000 is 3599 seconds old and still counted. At 4600 it is a full hour
// old and drops out. The 5700 read prunes the pages at 1000 and 2000, leaving 4599 and 5700, while
// PagesRead keeps all four.
TEST(RunStateTest, ThePaceCountsThePagesOfTheLastHourOnly) {
    RunState s;
    s.PageRead(1000);
    s.PageRead(2000);
    s.PageRead(4599);
    EXPECT_EQ(s.PagesRead, 3);
    EXPECT_EQ(s.PagesInLastHour(4599), 3);
    EXPECT_EQ(s.PagesInLastHour(4600), 2);
    // Pages older than an hour are dropped as new ones come, so the state stays small.
    s.PageRead(5700);
    EXPECT_EQ(s.RecentPages.size(), 2U);
    EXPECT_EQ(s.PagesRead, 4);
}

}  // namespace
}  // namespace tavrisk
