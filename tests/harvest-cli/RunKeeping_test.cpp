// End to end: tavrisk-harvest kept in a state file, killed and started again,
// waiting out the engine's verification page, and its --status, against the
// local test engine. The runs take the seconds a real run takes.
#include "harvest-cli/RunKeeping.h"

#include "harvest-cli/HeadlessHarvest.h"
#include "harvest/RunState.h"

#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tavrisk::harvest_cli {
namespace {

using test::TestEngine;
using ::testing::HasSubstr;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The program with args; standard output and error appended to files of dir.
struct Harvest {
    Harvest(const test::TempDir& dir, const std::vector<std::string>& args)
        : err(dir.File("err.txt")), program(Argv(args), dir.File("printed.txt"), err) {}
    static std::vector<std::string> Argv(const std::vector<std::string>& args) {
        std::vector<std::string> argv{TAVRISK_HARVEST_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    std::string err;
    test::ChildProgram program;
};

// --status of a state, as another terminal would ask for it.
std::string Status(const test::TempDir& dir, const std::string& state, bool json = false) {
    std::vector<std::string> args{"--status", state};
    if (json) args.emplace_back("--json");
    const std::string out = dir.File(json ? "status.json" : "status.txt");
    test::WriteFile(out, "");
    test::ChildProgram status(Harvest::Argv(args), out, dir.File("status-err.txt"));
    EXPECT_EQ(status.ExitStatus(30000), 0) << test::ReadFile(dir.File("status-err.txt"));
    return test::ReadFile(out);
}

class RunKeepingTest : public ::testing::Test {
protected:
    RunKeepingTest() {
        std::string list;
        for (int k = 1; k <= kKeywords; ++k) {
            const std::string word = "kw" + std::to_string(k);
            engine.AddKeyword(word, kPages);
            list += word + "\r\n";
        }
        test::WriteFile(keywords, list);
    }
    std::vector<std::string> Args(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{
            "--host",   engine.Host(), "--interval", "1",       "--pages", std::to_string(kPages),
            "--dedupe", "-o",          output,       "--state", state,     "--private"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(keywords);
        return args;
    }
    // The numbers of an uninterrupted run over the whole list.
    static std::vector<std::string> AllNumbers() {
        std::vector<std::string> numbers;
        for (int k = 1; k <= kKeywords; ++k) {
            for (int page = 0; page < kPages; ++page) {
                for (const std::string& n : TestEngine::NumbersOn(k, page * 10)) numbers.push_back(n);
            }
        }
        return numbers;
    }

    static constexpr int kKeywords = 3;
    static constexpr int kPages = 20;
    TestEngine engine;
    test::TempDir dir;
    std::string keywords = dir.File("keywords.txt");
    std::string output = dir.File("numbers.txt");
    std::string state = dir.File("run.state");
};

// Killed with SIGKILL at five random moments of a 60-page run, and started
// again each time: the output file holds the numbers of one uninterrupted
// run, and no page was asked for twice but the one in flight at a kill.
TEST_F(RunKeepingTest, KilledAtRandomMomentsAndResumedItReadsEveryPageOnce) {
    std::mt19937 random(std::random_device{}());
    std::vector<std::string> inFlight;  // the page asked for last at each kill
    for (int kill = 0; kill < 5; ++kill) {
        const std::size_t before = engine.Requests().size();
        Harvest run(dir, Args());
        // Some pages in (1 to 9 more requests), then at a random moment
        // within the next second.
        const std::size_t target = before + 1 + random() % 9;
        ASSERT_TRUE(test::WaitFor([&] { return engine.Requests().size() >= target || !run.program.Running(); }, 60000))
            << test::ReadFile(run.err);
        ASSERT_TRUE(run.program.Running()) << test::ReadFile(run.err);
        test::WaitFor([] { return false; }, static_cast<int>(random() % 1000));
        run.program.Signal(SIGKILL);
        EXPECT_EQ(run.program.ExitStatus(30000), std::nullopt);
        inFlight.push_back(engine.Requests().back());
        // Another process reads the state of the killed run.
        EXPECT_THAT(Status(dir, state), HasSubstr("now: stopped (no run holds the state)\n"));
    }
    Harvest last(dir, Args());
    EXPECT_EQ(last.program.ExitStatus(120000), 0) << test::ReadFile(last.err);

    EXPECT_EQ(Lines(test::ReadFile(output)), AllNumbers());
    const std::vector<std::string> requests = engine.Requests();
    std::map<std::string, int> times;
    for (const std::string& r : requests) ++times[r];
    EXPECT_EQ(times.size(), static_cast<std::size_t>(kKeywords * kPages));
    for (const auto& [target, count] : times) {
        // A page in flight at a kill may be asked for once more per kill.
        const auto kills = std::count(inFlight.begin(), inFlight.end(), target);
        EXPECT_LE(count, 1 + kills) << target;
    }
    const std::string status = Status(dir, state);
    EXPECT_THAT(status, HasSubstr("now: finished\n"));
    EXPECT_THAT(status, HasSubstr("numbers found: " + std::to_string(kKeywords * kPages * 2) + "\n"));
    EXPECT_THAT(status, HasSubstr("pages read: " + std::to_string(kKeywords * kPages) + "\n"));
    // Finished: started again, it has nothing to do.
    Harvest again(dir, Args());
    EXPECT_EQ(again.program.ExitStatus(60000), 0);
    EXPECT_THAT(test::ReadFile(again.err), HasSubstr("has finished"));
    EXPECT_EQ(engine.Requests().size(), requests.size());
}

// The engine asks for verification at the third request and answers again
// from the fifth: the run waits, asks for the same page once after each wait,
// and goes on there; the notify command hears of each event.
TEST_F(RunKeepingTest, AWaitedOutVerificationGoesOnAtTheSamePage) {
    engine.RequireVerificationAfter(2);
    engine.LiftVerificationAfter(4);
    const std::string events = dir.File("events.txt");
    const std::string notify =
        "printf '%s %s %s %s\\n' \"$TAVRISK_EVENT\" \"$TAVRISK_KEYWORD\" \"$TAVRISK_PAGE\" "
        "\"$TAVRISK_STATE\" >> '" +
        events + "'";
    Harvest run(dir, Args({"--pages", "4", "--on-verification", "wait", "--backoff", "3s,6s", "--notify", notify}));
    ASSERT_TRUE(
        test::WaitFor([&] { return test::ReadFile(run.err).find("Waiting until") != std::string::npos; }, 60000))
        << test::ReadFile(run.err);
    const std::string waiting = Status(dir, state);
    EXPECT_THAT(waiting, HasSubstr("now: waiting until "));
    EXPECT_THAT(waiting, HasSubstr("keyword: 1 of 3 (kw1)\npage: 3\n"));
    EXPECT_THAT(Status(dir, state, true), HasSubstr("\"activity\":\"waiting\""));
    EXPECT_EQ(run.program.ExitStatus(120000), 0) << test::ReadFile(run.err);

    const std::vector<std::string> requests = engine.Requests();
    ASSERT_EQ(requests.size(), 3U * 4U + 2U);
    // Page 3 of kw1 asked for three times: once, then once after each wait.
    const std::string& page3 = requests[2];
    EXPECT_EQ(requests[3], page3);
    EXPECT_EQ(requests[4], page3);
    std::vector<std::string> expected;
    for (int k = 1; k <= kKeywords; ++k) {
        for (int page = 0; page < 4; ++page) {
            for (const std::string& n : TestEngine::NumbersOn(k, page * 10)) expected.push_back(n);
        }
    }
    EXPECT_EQ(Lines(test::ReadFile(output)), expected);
    EXPECT_EQ(Lines(test::ReadFile(events)),
              (std::vector<std::string>{"verification kw1 3 " + state, "verification kw1 3 " + state,
                                        "resumed kw1 3 " + state}));
    // The count goes on across the new start after the waits.
    EXPECT_THAT(test::ReadFile(run.err), HasSubstr("keyword 1 of 3, page 3, 4 numbers found"));
    EXPECT_THAT(test::ReadFile(run.err), ::testing::Not(HasSubstr("page 3, 0 numbers found")));
    const std::string status = Status(dir, state);
    EXPECT_THAT(status, HasSubstr("verifications: 2, waited "));
    EXPECT_THAT(status, HasSubstr("now: finished\n"));
}

// A keyword searched twice gives no new number the second time: with
// --stop-after-dry 2 its paging ends after two pages, counted across a stop
// at the verification page and the resume from the state.
TEST_F(RunKeepingTest, ADryKeywordIsLeftAfterNPagesCountedAcrossAResume) {
    test::WriteFile(keywords, "kw1\r\nkw1\r\nkw2\r\n");
    constexpr int kShortPages = 6;
    // kw1's six pages, the repeated kw1's first page, then verification.
    engine.RequireVerificationAfter(kShortPages + 1);
    const std::vector<std::string> args = Args({"--pages", std::to_string(kShortPages), "--stop-after-dry", "2"});
    Harvest stopped(dir, args);
    EXPECT_EQ(stopped.program.ExitStatus(120000), 3) << test::ReadFile(stopped.err);
    engine.LiftVerificationAfter(engine.Requests().size());
    Harvest resumed(dir, args);
    EXPECT_EQ(resumed.program.ExitStatus(120000), 0) << test::ReadFile(resumed.err);

    const std::vector<std::string> requests = engine.Requests();
    // The repeated kw1: its first page, the verification, its second page
    // again; no third page.
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kShortPages + 3 + kShortPages)) << test::ReadFile(resumed.err);
    EXPECT_EQ(requests[kShortPages], requests[0]);
    EXPECT_EQ(requests[kShortPages + 1], requests[1]);
    EXPECT_EQ(requests[kShortPages + 2], requests[1]);
    EXPECT_THAT(test::ReadFile(resumed.err), HasSubstr("2 pages in a row without a new number"));
    std::vector<std::string> expected;
    for (const int k : {1, 2}) {
        for (int page = 0; page < kShortPages; ++page) {
            for (const std::string& n : TestEngine::NumbersOn(k, page * 10)) expected.push_back(n);
        }
    }
    EXPECT_EQ(Lines(test::ReadFile(output)), expected);
    // 15 requests (the verification page among them) for 24 new numbers.
    EXPECT_THAT(test::ReadFile(resumed.err), HasSubstr("; 15 requests, 0.62 per new number"));
    EXPECT_THAT(Status(dir, state), HasSubstr("requests: 15 (0.62 per new number)"));
}

TEST_F(RunKeepingTest, BadStartsAreRefusedAndLoseNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--state", state, keywords}, "--state needs -o"},
        {{"--json", "--state", state, "-o", output, keywords}, "--json goes with --status"},
        {{"--on-verification", "retry", "-o", output, keywords}, "stop or wait"},
        {{"--backoff", "4h,15m", keywords}, "it takes MIN,MAX"},
        {{"--give-up-after", "soon", keywords}, "it takes a duration"},
        {{"--stop-after-dry", "0", keywords}, "--stop-after-dry takes"},
        {{"--status", state, keywords}, "takes no keyword file"},
    };
    for (const Case& c : cases) {
        test::TempDir runDir;
        Harvest run(runDir, c.args);
        EXPECT_EQ(run.program.ExitStatus(30000), 2) << c.message;
        EXPECT_THAT(test::ReadFile(run.err), HasSubstr(c.message));
    }

    // A state of the list as it was; the list changes: refused, both kept.
    RunState kept;
    kept.List = IdentifyList(keywords);
    kept.KeywordCount = kKeywords;
    kept.KeywordIndex = 1;
    kept.Keyword = "kw2";
    kept.Output = output;
    SaveRunState(state, kept);
    test::WriteFile(keywords, "kw1\r\nkw3\r\nkw2\r\n");
    const std::string before = test::ReadFile(state);
    {
        Harvest run(dir, Args());
        EXPECT_EQ(run.program.ExitStatus(60000), 2);
        EXPECT_THAT(test::ReadFile(run.err), HasSubstr("the list has changed since"));
    }
    EXPECT_EQ(test::ReadFile(state), before);
    EXPECT_TRUE(engine.Requests().empty());

    // A state of a newer format is refused as such.
    test::WriteFile(state, "tavrisk-harvest-state 99\n");
    {
        Harvest run(dir, Args());
        EXPECT_EQ(run.program.ExitStatus(60000), 2);
        EXPECT_THAT(test::ReadFile(run.err), HasSubstr("newer tavrisk-harvest"));
    }
    EXPECT_EQ(test::ReadFile(state), "tavrisk-harvest-state 99\n");
    test::TempDir other;
    Harvest status(other, {"--status", other.File("none.state")});
    EXPECT_EQ(status.program.ExitStatus(30000), 1);
    EXPECT_THAT(test::ReadFile(status.err), HasSubstr("no state in"));
}

TEST(RunKeepingOptions, TakenFromTheCommandLineAndFromAHarvestFile) {
    HarvestOptions options;
    std::ostringstream err;
    ASSERT_EQ(
        ParseHarvestArguments({"--state", "s.state", "-o", "n.txt", "--on-verification", "wait", "--backoff", "90s,1h",
                               "--give-up-after", "2d", "--notify", "echo hi", "--stop-after-dry", "3", "k.txt"},
                              options, err),
        HarvestArgs::Run)
        << err.str();
    EXPECT_EQ(options.keeping.statePath, "s.state");
    EXPECT_EQ(options.keeping.onVerification, OnVerification::Wait);
    EXPECT_EQ(options.keeping.backoff, (BackoffRange{90, 3600}));
    EXPECT_EQ(options.keeping.giveUpAfter, 2 * 86400);
    EXPECT_EQ(options.keeping.notify, "echo hi");
    EXPECT_EQ(options.keeping.stopAfterDry, 3);
    EXPECT_FALSE(options.keeping.startGiven);
    HarvestOptions status;
    ASSERT_EQ(ParseHarvestArguments({"--status", "s.state", "--json"}, status, err), HarvestArgs::Run) << err.str();
    EXPECT_TRUE(status.keeping.json);

    test::TempDir dir;
    const std::string conf = dir.File("shops.conf");
    test::WriteFile(
        conf,
        "# a harvest\r\n[harvest]\r\nlist = /k.txt\r\no=/n.txt\r\ninterval=5\r\ndedupe=1\r\ntsv=0\r\nprivate=yes\r\n"
        "\r\n; waits\r\non-verification=wait\r\nnotify=notify-send \"$TAVRISK_EVENT\"\r\n");
    const auto args = ExpandHarvestConfig({"--config", conf, "--pages", "3"}, err);
    ASSERT_TRUE(args.has_value()) << err.str();
    EXPECT_EQ(*args,
              (std::vector<std::string>{"-o", "/n.txt", "--interval", "5", "--dedupe", "--private", "--on-verification",
                                        "wait", "--notify", "notify-send \"$TAVRISK_EVENT\"", "--state",
                                        dir.File("shops.state"), "--pages", "3", "/k.txt"}));
    // Without --config the arguments stay as they are; a bad line is refused.
    EXPECT_EQ(ExpandHarvestConfig({"k.txt"}, err), (std::vector<std::string>{"k.txt"}));
    test::WriteFile(conf, "list=/k.txt\nno equals sign\n");
    std::ostringstream bad;
    EXPECT_EQ(ExpandHarvestConfig({"--config", conf}, bad), std::nullopt);
    EXPECT_THAT(bad.str(), HasSubstr("line 2"));
    EXPECT_EQ(ExpandHarvestConfig({"--config", dir.File("none.conf")}, bad), std::nullopt);
}

}  // namespace
}  // namespace tavrisk::harvest_cli
