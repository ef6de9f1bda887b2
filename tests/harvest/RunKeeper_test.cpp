/*
 * Tests RunKeeper, which opens a run on a keyword list and an output file and keeps its progress
 * in a state file. It holds locks so only one run uses a state or an output file. Open returns a
 * Place telling whether the run resumed, which keyword and page offset come next, the numbers
 * already seen and what was cut from the output. PageDone, Verification, Waited, Reading and Ended
 * record each step into the state. A scope ends each keeper, acting as a run that stopped. clock_
 * reads now_, so the recorded times follow the test.
 */
#include "harvest/RunKeeper.h"

#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrisk {
namespace {

using test::ReadFile;
using test::WriteFile;

class RunKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three CRLF keyword lines, and an output line that was there before any run.
        WriteFile(list_, "alpha\r\nbeta\r\ngamma\r\n");
        WriteFile(output_, "kept from before\r\n");
    }
    // The callback names keyword i as "kw" followed by i, and that name is recorded in the state
    // (see "kw2" below). When start is given, it picks the keyword to begin at.
    RunKeeper::Place Open(RunKeeper& keeper, std::optional<std::int64_t> start = std::nullopt) {
        return keeper.Open(IdentifyList(list_), 3, output_, 76, true, start,
                           [](std::int64_t i) { return std::string("kw") + std::to_string(i); });
    }
    std::int64_t now_ = 1000;
    test::TempDir dir_;
    std::string list_ = dir_.File("list.txt");
    std::string output_ = dir_.File("out.txt");
    std::string state_ = dir_.File("run.state");
    std::function<std::int64_t()> clock_ = [this] { return now_; };
};

TEST_F(RunKeeperTest, AResumeGoesOnAtThePageInFlightWithoutItsUnrecordedNumbers) {
    {
        RunKeeper keeper(state_, clock_);
        const RunKeeper::Place place = Open(keeper);
        EXPECT_FALSE(place.Resumed);
        EXPECT_EQ(place.KeywordIndex, 0);
        // Page 1 of alpha read: its numbers in the file, then recorded.
        test::WriteFile(output_, ReadFile(output_) + "021-11111111\r\n");
        // The record comes after the numbers are written, so the recorded output size covers them.
        // On resume, anything past that size is the run's unrecorded tail.
        keeper.PageDone(0, "alpha", 10, 0, ReadFile(output_).size(), {"021-11111111"}, 1, 0);
        // Page 2's numbers reach the file; the run is killed before the record.
        test::WriteFile(output_, ReadFile(output_) + "021-22222222\r\n");
    }
    // A new keeper on the same state. The first keeper's scope has ended, so the state is free
    // again.
    RunKeeper again(state_, clock_);
    const RunKeeper::Place place = Open(again);
    EXPECT_TRUE(place.Resumed);
    EXPECT_EQ(place.KeywordIndex, 0);
    EXPECT_EQ(place.PageOffset, 10);
    EXPECT_EQ(place.Seen, (std::vector<std::string>{"021-11111111"}));
    // 14 is the length of one number line with its CRLF.
    EXPECT_EQ(place.OutputCut, 14U);
    // Only the run's own unrecorded tail went; what the file held before stays.
    EXPECT_EQ(ReadFile(output_), "kept from before\r\n021-11111111\r\n");
    // The counts come from the record and not from the file, so the cut page is not counted.
    EXPECT_EQ(again.State().FoundCount, 1);
    EXPECT_EQ(again.State().PagesRead, 1);
}

TEST_F(RunKeeperTest, OneRunAtATimeOnAStateAndOnAnOutputFile) {
    RunKeeper first(state_, clock_);
    Open(first);
    RunKeeper second(state_, clock_);
    // While the first keeper holds the state, a second Open throws Refused and the lock stays
    // held.
    EXPECT_THROW(Open(second), RunKeeper::Refused);
    EXPECT_TRUE(RunLock::IsHeld(RunKeeper::LockPath(state_)));
    // Another state, the same output file.
    RunKeeper third(dir_.File("other.state"), clock_);
    try {
        Open(third);
        ADD_FAILURE() << "the output file was taken twice";
    } catch (const RunKeeper::Refused& e) {
        EXPECT_NE(std::string(e.what()).find(output_), std::string::npos) << e.what();
    }
}

TEST_F(RunKeeperTest, AChangedListIsRefusedUnlessTheStartIsGiven) {
    {
        RunKeeper keeper(state_, clock_);
        Open(keeper);
        keeper.PageDone(1, "beta", 20, 0, ReadFile(output_).size(), {}, 0, 0);
    }
    // A single byte changed at the same size, so only the list's content tells it apart.
    WriteFile(list_, "alpha\r\nbetA\r\ngamma\r\n");  // same size, one byte changed
    {
        RunKeeper keeper(state_, clock_);
        try {
            Open(keeper);
            ADD_FAILURE() << "a changed list was taken";
        } catch (const RunKeeper::Refused& e) {
            // The refusal must point the user to --start.
            EXPECT_NE(std::string(e.what()).find("--start"), std::string::npos) << e.what();
        }
    }
    // The state is as it was: refused, nothing was written.
    EXPECT_EQ(LoadRunState(state_)->KeywordIndex, 1);
    RunKeeper keeper(state_, clock_);
    // With a start given, the run begins fresh at keyword 2, offset 0. The new list's identity and
    // that keyword's name are written into the state.
    const RunKeeper::Place place = Open(keeper, 2);
    EXPECT_FALSE(place.Resumed);
    EXPECT_EQ(place.KeywordIndex, 2);
    EXPECT_EQ(place.PageOffset, 0);
    EXPECT_EQ(LoadRunState(state_)->List, IdentifyList(list_));
    EXPECT_EQ(LoadRunState(state_)->Keyword, "kw2");
}

TEST_F(RunKeeperTest, WaitsAndEndsAreRecorded) {
    {
        RunKeeper keeper(state_, clock_);
        Open(keeper);
        // Verification takes the time the wait ends and records the Waiting activity.
        keeper.Verification(now_ + 900);
        EXPECT_EQ(LoadRunState(state_)->Activity, RunActivity::Waiting);
        EXPECT_EQ(LoadRunState(state_)->WaitUntil, 1900);
        now_ = 1900;
        // Waited adds the seconds waited and Reading switches back. UpdatedAt follows the clock,
        // now moved to 1900.
        keeper.Waited(900);
        keeper.Reading();
        const RunState s = *LoadRunState(state_);
        EXPECT_EQ(s.Activity, RunActivity::Reading);
        EXPECT_EQ(s.Verifications, 1);
        EXPECT_EQ(s.WaitedSeconds, 900);
        EXPECT_EQ(s.UpdatedAt, 1900);
        keeper.Ended(RunActivity::Finished);
    }
    RunKeeper keeper(state_, clock_);
    // Once a run has been recorded as Finished, a later Open reports AlreadyFinished.
    EXPECT_TRUE(Open(keeper).AlreadyFinished);
}

TEST_F(RunKeeperTest, AStateOfANewerFormatIsRefusedAndKept) {
    const std::string newer = "tavrisk-harvest-state 9\nwhatever\n";
    WriteFile(state_, newer);
    RunKeeper keeper(state_, clock_);
    // A state file with a newer format header is refused with SystemError, and its bytes are left
    // as they were.
    EXPECT_THROW(Open(keeper), SystemError);
    EXPECT_EQ(ReadFile(state_), newer);
}

}  // namespace
}  // namespace tavrisk
