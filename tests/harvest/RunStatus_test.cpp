#include "harvest/RunStatus.h"

#include "tests/support/TestSupport.h"

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <string>

namespace tavrisk {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15 08:00:00 UTC

class RunStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        if (tz != nullptr) oldTz_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> oldTz_;
};

RunState ReadingState() {
    RunState s;
    s.List = {"/home/u/list.txt", 100, "abc"};
    s.KeywordCount = 400;
    s.KeywordIndex = 9;  // ten keywords begun, nine done
    s.Keyword = test::G("上海 传真");
    s.PageOffset = 20;
    s.PageLimit = 76;
    s.FoundCount = 40;
    s.PagesRead = 92;  // 90 for the nine done: 10 a keyword
    s.Requests = 100;
    s.Verifications = 1;
    s.WaitedSeconds = 900;
    for (int i = 0; i < 360; ++i) s.RecentPages.push_back(kNow - 3600 + 10 + i * std::int64_t{10});  // 360 in the hour
    s.RecentPages.push_back(kNow - 4000);  // older: not counted
    s.UpdatedAt = kNow - 5;
    return s;
}

TEST_F(RunStatusTest, EachStateOfARunReads) {
    const RunState reading = ReadingState();
    const std::string text = FormatRunStatusText(MakeRunStatus(reading, "/s/run.state", true, kNow));
    EXPECT_EQ(text,
              "state: /s/run.state\n"
              "list: /home/u/list.txt\n"
              "keyword: 10 of 400 (上海 传真)\n"
              "page: 3\n"
              "numbers found: 40\n"
              "pages read: 92\n"
              "failed loads: 0\n"
              "requests: 100 (2.50 per new number)\n"
              "verifications: 1, waited 15m\n"
              "now: reading\n"
              "pace: 360 pages per hour over the last hour\n"
              // 391 keywords left at 10 pages, less the 2 read of this one:
              // 3908 pages at 360 an hour.
              "expected end: 2027-01-15 18:51\n");

    RunState waiting = reading;
    waiting.Activity = RunActivity::Waiting;
    waiting.WaitUntil = kNow + 1800;
    const RunStatusReport waitReport = MakeRunStatus(waiting, "/s/run.state", true, kNow);
    EXPECT_NE(FormatRunStatusText(waitReport).find("now: waiting until 08:30\n"), std::string::npos);
    // The expected end counts from the end of the wait.
    EXPECT_EQ(waitReport.ExpectedEnd, MakeRunStatus(reading, "", true, kNow).ExpectedEnd + 1800);

    // Reading or waiting, but no run holds the state: it was killed.
    for (const RunState& s : {reading, waiting}) {
        const RunStatusReport killed = MakeRunStatus(s, "/s/run.state", false, kNow);
        EXPECT_EQ(killed.Activity, "stopped");
        EXPECT_EQ(killed.ExpectedEnd, 0);
        EXPECT_NE(FormatRunStatusText(killed).find("now: stopped (no run holds the state)\n"), std::string::npos);
    }
    RunState finished = reading;
    finished.Activity = RunActivity::Finished;
    const std::string done = FormatRunStatusText(MakeRunStatus(finished, "/s/run.state", false, kNow));
    EXPECT_NE(done.find("now: finished\n"), std::string::npos) << done;
    EXPECT_NE(done.find("expected end: -\n"), std::string::npos) << done;

    // A run that finished two hours ago past its list's end: no keyword to
    // name, and the pace it had in its last hour.
    RunState ended = finished;
    ended.KeywordIndex = ended.KeywordCount;
    ended.Keyword.clear();
    ended.StartedAt = kNow - 20000;
    ended.UpdatedAt = kNow - 7200;
    ended.RecentPages.clear();
    for (int i = 0; i < 360; ++i) ended.RecentPages.push_back(ended.UpdatedAt - 3590 + i * std::int64_t{10});
    const RunStatusReport endedReport = MakeRunStatus(ended, "/s/run.state", false, kNow);
    EXPECT_EQ(endedReport.PagesPerHour, 360);
    EXPECT_NE(FormatRunStatusText(endedReport).find("keyword: 400 of 400\n"), std::string::npos)
        << FormatRunStatusText(endedReport);

    // A run started ten minutes ago with 60 pages read goes at 360 an hour,
    // not at 60.
    RunState young = reading;
    young.StartedAt = kNow - 600;
    young.RecentPages.assign(60, kNow - 300);
    const RunStatusReport youngReport = MakeRunStatus(young, "/s/run.state", true, kNow);
    EXPECT_EQ(youngReport.PagesPerHour, 360);
    EXPECT_EQ(youngReport.ExpectedEnd, MakeRunStatus(reading, "", true, kNow).ExpectedEnd);
    EXPECT_NE(FormatRunStatusText(youngReport).find("pace: 360 pages per hour over the last 10m\n"), std::string::npos)
        << FormatRunStatusText(youngReport);

    // No page in the last hour: no pace, so no expected end.
    RunState idle = reading;
    idle.RecentPages.clear();
    EXPECT_EQ(MakeRunStatus(idle, "", true, kNow).ExpectedEnd, 0);
}

TEST_F(RunStatusTest, TheSameForScriptsAsJson) {
    RunState waiting = ReadingState();
    waiting.Activity = RunActivity::Waiting;
    waiting.WaitUntil = kNow + 1800;
    waiting.Keyword = test::G("引号\"与\\");
    const std::string json = FormatRunStatusJson(MakeRunStatus(waiting, "/s/run.state", true, kNow));
    for (const char* part :
         {"\"keyword_number\":10", "\"keywords\":400", "\"keyword\":\"引号\\\"与\\\\\"", "\"page\":3", "\"live\":true",
          "\"activity\":\"waiting\"", "\"wait_until\":1800001800", "\"wait_until_local\":\"2027-01-15T08:30:00+0000\"",
          "\"pages_per_hour\":360", "\"waited_seconds\":900", "\"requests\":100"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    }
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.substr(json.size() - 2), "}\n");
}

}  // namespace
}  // namespace tavrisk
