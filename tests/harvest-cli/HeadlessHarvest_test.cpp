// End to end: the search run with the real web view against the local test
// engine. These runs take the seconds a real run takes (the first page is
// read 8 s after the start).
#include "harvest-cli/HeadlessHarvest.h"

#include "harvest-cli/EngineCheck.h"
#include "harvest-cli/HarvestOptions.h"

#include "files/LineAppender.h"
#include "harvest/SearchHost.h"

#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <QEventLoop>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTimer>
#include <QtGlobal>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

extern char** environ;

namespace tavrisk::harvest_cli {
namespace {

using test::G;
using test::TestEngine;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Runs until the harvest ends, and stops handling events right there: what
// the view does after the end (a verification page shown again with its
// scripts on) is not the run's. The limit only guards against a hang (a run
// takes the seconds a real run takes).
void RunToEnd(HeadlessHarvest& harvest, const std::function<void()>& afterStart = {}) {
    QEventLoop loop;
    bool ended = false;
    harvest.OnEnd = [&](int) {
        ended = true;
        loop.quit();
    };
    ASSERT_TRUE(harvest.Start());
    if (afterStart) {
        afterStart();
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!ended) {
        loop.exec();
    }
    harvest.OnEnd = {};
    ASSERT_TRUE(ended) << "the run did not end within 120 s";
}

// A run over a keyword list against the engine, a page a second, its
// standard output and error kept.
struct EngineRun {
    EngineRun(const TestEngine& engine, const std::string& keywordList, int pages) {
        test::WriteFile(dir.File("keywords.txt"), keywordList);
        options.host = engine.Host();
        options.interval = 1;
        options.pages = pages;
        options.keywordFile = dir.File("keywords.txt");
    }
    // Runs to the end with the options as they are then.
    HeadlessHarvest& Run() {
        harvest = std::make_unique<HeadlessHarvest>(options, out, err);
        RunToEnd(*harvest);
        return *harvest;
    }

    test::TempDir dir;
    HarvestOptions options;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<HeadlessHarvest> harvest;
};

const char* const kWordPath = "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=";

std::string Target(const std::string& encodedWord, int pn) {
    return kWordPath + encodedWord + "&pn=" + std::to_string(pn) + "&cl=3";
}

// The pointers an exec call takes: to each string, then a null one.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// This test's environment; for a user's, without the web engine and platform
// settings of the test main.
std::vector<std::string> Environment(bool user) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (!user || (variable.rfind("QTWEBENGINE_CHROMIUM_FLAGS=", 0) != 0 &&
                      variable.rfind("QT_QPA_PLATFORM=", 0) != 0 && variable.rfind("TAVRISK_HARVEST_DEBUG=", 0) != 0)) {
            variables.push_back(variable);
        }
    }
    return variables;
}

// tavrisk-harvest itself, run as a child with its standard output and error
// going to files; with userEnvironment, as a user would run it.
class HarvestProgram {
public:
    HarvestProgram(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
                   bool userEnvironment = false) {
        // A web profile of its own: nothing kept beside the program, and no
        // lock shared with another run.
        std::vector<std::string> argv = {TAVRISK_HARVEST_PROGRAM, "--private"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers = Pointers(argv);
        std::vector<std::string> variables = Environment(userEnvironment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error =
            posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), Pointers(variables).data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << pointers[0];
        }
    }
    ~HarvestProgram() {
        if (Running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    HarvestProgram(const HarvestProgram&) = delete;
    HarvestProgram& operator=(const HarvestProgram&) = delete;

    bool Running() {
        if (pid_ > 0 && !status_ && waitpid(pid_, &waitStatus_, WNOHANG) == pid_) {
            status_ = waitStatus_;
        }
        return pid_ > 0 && !status_;
    }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit status once the program has ended by itself within timeoutMs;
    // nothing when it was still running (it is then killed) or was killed.
    std::optional<int> ExitStatus(int timeoutMs) {
        test::WaitFor([this] { return !Running(); }, timeoutMs);
        if (!status_ || !WIFEXITED(*status_)) {
            return std::nullopt;
        }
        return WEXITSTATUS(*status_);
    }

private:
    pid_t pid_ = -1;
    int waitStatus_ = 0;
    std::optional<int> status_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class HeadlessHarvestTest : public ::testing::Test {
protected:
    HeadlessHarvestTest() {
        engine.AddKeyword(G("广州 服装 传真："), 5);  // more pages than the limit
        engine.AddKeyword("FAX machine", 1);          // no next-page link
        engine.AddKeyword(G("上海 电机"), 2);
        test::WriteFile(dir.File("keywords.txt"),
                        G("广州 服装 传真：") + "\r\n" + "FAX machine\r\n" + G(" 上海 电机") + "\r\n");
        options.host = engine.Host();
        options.interval = 1;
        options.pages = 3;
        options.keywordFile = dir.File("keywords.txt");
        options.output = dir.File("numbers.txt");
        test::WriteFile(options.output, "0571-9999999\r\n");
    }

    TestEngine engine;
    test::TempDir dir;
    HarvestOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(HeadlessHarvestTest, StopLetsThePendingPageBeHarvestedAndTheRunFinish) {
    // Starts at the third keyword; Stop (Ctrl+C) right after the start: the
    // first page is still read at the first tick, then the run finishes.
    options.start = "2";
    HeadlessHarvest harvest(options, out, err);
    RunToEnd(harvest, [&harvest] { harvest.Stop(); });
    const std::string word3 = "%C9%CF%BA%A3+%B5%E7%BB%FA";
    EXPECT_THAT(engine.Requests(), ElementsAreArray({Target(word3, 0)}));
    const std::vector<std::string> numbers = TestEngine::NumbersOn(3, 0);
    EXPECT_THAT(Lines(out.str()), ElementsAreArray(numbers));
    EXPECT_EQ(test::ReadFile(options.output), "0571-9999999\r\n" + numbers[0] + "\r\n" + numbers[1] + "\r\n");
    EXPECT_EQ(harvest.ExitCode(), 0);
    EXPECT_EQ(harvest.FoundCount(), 2);
    EXPECT_THAT(err.str(), HasSubstr("keyword 3 of 3, page 1, 0 numbers found"));
    EXPECT_THAT(err.str(), HasSubstr("终止搜索..."));
    EXPECT_THAT(err.str(), HasSubstr("搜索已经结束！ 2 numbers found"));
}

TEST_F(HeadlessHarvestTest, AUtf8ListSearchesItsGbkWords) {
    test::WriteFile(options.keywordFile, "\xEF\xBB\xBF广州 服装 传真：\nFAX machine\n 上海 电机\n");
    options.start = "2";
    HeadlessHarvest harvest(options, out, err);
    RunToEnd(harvest, [&harvest] { harvest.Stop(); });
    EXPECT_THAT(engine.Requests(), ElementsAreArray({Target("%C9%CF%BA%A3+%B5%E7%BB%FA", 0)}));
    EXPECT_EQ(harvest.FoundCount(), 2);
    EXPECT_THAT(err.str(), HasSubstr("keyword 3 of 3"));
}

// After a good page, the engine answers badly for one keyword after another:
// an empty page, bytes that are not GBK, a redirect loop, no answer at all and
// a page of megabytes (last: the web view may take longer than the interval
// to show it, and then reads what it shows). The run goes through every
// keyword, keeps what it found and finishes normally.
TEST(HeadlessHarvestBadAnswers, NoAnswerOfTheEngineHaltsOrStallsTheRun) {
    TestEngine engine;
    engine.AddKeyword("good", 1);
    const std::vector<std::pair<std::string, TestEngine::BadAnswer>> bad = {
        {"empty", TestEngine::BadAnswer::EmptyPage},   {"notgbk", TestEngine::BadAnswer::NotGbk},
        {"loop", TestEngine::BadAnswer::RedirectLoop}, {"silent", TestEngine::BadAnswer::NoAnswer},
        {"huge", TestEngine::BadAnswer::HugePage},
    };
    std::string list = "good\r\n";
    for (const auto& [word, how] : bad) {
        engine.AnswerBadly(word, how);
        list += word + "\r\n";
    }
    EngineRun run(engine, list, 1);
    run.options.dedupe = true;
    run.options.output = run.dir.File("numbers.txt");
    HeadlessHarvest& harvest = run.Run();

    // The 6 MB page may not have been parsed by its tick, a second after it
    // was asked for: it is then named as a page never shown.
    if (harvest.ExitCode() == kExitPagesUnread) {
        EXPECT_THAT(Lines(run.err.str()).back(), ::testing::EndsWith("never shown and unread: huge page 1"));
    } else {
        EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
    }
    EXPECT_THAT(run.err.str(), HasSubstr("搜索已经结束！"));
    std::vector<std::string> words;  // a redirect loop repeats its request
    for (const auto& target : engine.Requests()) {
        const std::string word = test::QueryParameter(target, "word");
        if (words.empty() || words.back() != word) {
            words.push_back(word);
        }
    }
    EXPECT_THAT(words, ElementsAreArray({"good", "empty", "notgbk", "loop", "silent", "huge"}));
    const std::vector<std::string> good = TestEngine::NumbersOn(1, 0);
    const std::vector<std::string> lines = Lines(run.out.str());
    ASSERT_GE(lines.size(), good.size()) << run.err.str();
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 2), ElementsAreArray(good));
    for (const auto& line : lines) {
        EXPECT_TRUE(line == good[0] || line == good[1] || line == TestEngine::BadPageNumber()) << line;
    }
    EXPECT_EQ(test::ReadFile(run.options.output).find(good[0] + "\r\n" + good[1] + "\r\n"), 0U);
}

// Pages that fight the run, one keyword each, then a good keyword of two
// pages. None of them ends or stalls the run: each is requested once (the 401
// too), what the engine's own pages show is credited to them (a page that
// refreshes itself away is read as it came), nothing of a host the view was
// taken to is read or followed, a forged innerText is not read, and the
// page's console reaches neither standard error nor Qt's log.
TEST(HeadlessHarvestHostilePages, NeitherEndTheRunNorGetRead) {
    std::string qtLog;
    static std::string* log = nullptr;
    log = &qtLog;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& message) {
            *log += message.toStdString() + "\n";
        });
    TestEngine engine;
    using Bad = TestEngine::BadAnswer;
    const std::vector<std::pair<std::string, Bad>> hostile = {
        {"dialogs", Bad::Dialogs},       {"hang", Bad::HangsRenderer},   {"script", Bad::ScriptRedirect},
        {"refresh", Bad::MetaRefresh},   {"moved", Bad::MovedElsewhere}, {"inner", Bad::FakeInnerText},
        {"console", Bad::ConsoleEscape}, {"locked", Bad::Unauthorized},
    };
    std::string list;
    for (const auto& [word, how] : hostile) {
        engine.AddKeyword(word, 1);
        engine.AnswerBadly(word, how);
        list += word + "\r\n";
    }
    engine.AddKeyword("good", 2);
    list += "good\r\n";
    EngineRun run(engine, list, 2);
    run.options.tsv = true;
    HeadlessHarvest& harvest = run.Run();
    qInstallMessageHandler(previous);

    EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
    std::vector<std::string> expectedRequests;
    expectedRequests.reserve(hostile.size() + 2);
    for (const auto& [word, how] : hostile) {
        expectedRequests.push_back(Target(word, 0));
    }
    expectedRequests.push_back(Target("good", 0));
    expectedRequests.push_back(Target("good", 10));
    EXPECT_THAT(engine.Requests(), ElementsAreArray(expectedRequests));
    EXPECT_EQ(engine.ElsewhereRequests(), 1U);  // the server's 302; no refresh followed, no script ran

    // number, keyword, page offset, URL of the engine's page.
    std::vector<std::string> expected;
    const auto add = [&](int keywordNumber, const std::string& word, int pn) {
        for (const std::string& number : TestEngine::NumbersOn(keywordNumber, pn)) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely (restrict)
            // about the temporaries of "\t" + word here.
            std::string row = number;
            row.append("\t").append(word).append("\t").append(std::to_string(pn));
            row.append("\thttp://").append(engine.Host()).append(Target(word, pn));
            expected.push_back(row);
        }
    };
    add(1, "dialogs", 0);
    add(2, "hang", 0);
    add(3, "script", 0);
    add(4, "refresh", 0);
    add(6, "inner", 0);
    add(7, "console", 0);
    add(9, "good", 0);
    add(9, "good", 10);
    std::vector<std::string> rows;
    for (const std::string& row : Lines(run.out.str())) {
        rows.push_back(row.substr(0, row.rfind('\t')));  // without the time found
    }
    EXPECT_THAT(rows, ElementsAreArray(expected));
    EXPECT_THAT(run.out.str(), ::testing::Not(HasSubstr(TestEngine::ElsewhereNumber())));
    EXPECT_THAT(run.out.str(), ::testing::Not(HasSubstr(TestEngine::ForgedNumber())));
    EXPECT_THAT(run.err.str(), HasSubstr("搜索已经结束！"));
    EXPECT_THAT(run.err.str(), ::testing::Not(HasSubstr(TestEngine::ConsoleMarker())));
    EXPECT_EQ(run.err.str().find('\x1b'), std::string::npos);
    EXPECT_THAT(qtLog, ::testing::Not(HasSubstr(TestEngine::ConsoleMarker())));
}

#ifdef TAVRISK_HARVEST_PROGRAM
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tavrisk-harvest as a user would: its own process, the environment
// without the web engine settings of this test.
ProgramRun RunProgram(const std::vector<std::string>& args, const test::TempDir& dir) {
    const std::string outPath = dir.File("program.out");
    const std::string errPath = dir.File("program.err");
    HarvestProgram program(args, outPath, errPath, true);
    ProgramRun run;
    run.status = program.ExitStatus(120000).value_or(-1);
    run.out = test::ReadFile(outPath);
    run.err = test::ReadFile(errPath);
    return run;
}

// Standard error is the run's progress: neither the page's console (escape
// sequences, forged progress lines) nor the notices of Qt and the browser
// engine at start-up get onto it.
TEST(HarvestProgram, StandardErrorCarriesOnlyTheRunsOwnLines) {
    TestEngine engine;
    engine.AddKeyword("console", 1);
    engine.AnswerBadly("console", TestEngine::BadAnswer::ConsoleEscape);
    engine.AddKeyword("good", 1);
    test::TempDir dir;
    test::WriteFile(dir.File("keywords.txt"), "console\r\ngood\r\n");
    const ProgramRun run = RunProgram({"--host", engine.Host(), "--interval", "1", dir.File("keywords.txt")}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 4U);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    // Every line is one of the run's own: the count of keywords, a page
    // requested, the end of the run.
    for (const std::string& line : Lines(run.err)) {
        const bool own = line.find(" keywords in ") != std::string::npos || line.rfind("keyword ", 0) == 0 ||
                         line.rfind("搜索已经结束！", 0) == 0;
        EXPECT_TRUE(own) << line;
    }
    EXPECT_THAT(run.err, HasSubstr("keyword 2 of 2, page 1, 2 numbers found"));
}
#endif

TEST_F(HeadlessHarvestTest, AVerificationPageStopsTheRunWithTheStartThatResumesIt) {
    // The second keyword's only page is answered; the third keyword's first
    // request is sent to the verification page.
    engine.RequireVerificationAfter(1);
    options.start = "1";
    options.tsv = true;
    HeadlessHarvest harvest(options, out, err);
    RunToEnd(harvest);
    EXPECT_THAT(engine.Requests(),
                ElementsAreArray({Target("FAX+machine", 0), Target("%C9%CF%BA%A3+%B5%E7%BB%FA", 0)}));
    EXPECT_EQ(harvest.ExitCode(), kExitVerification);
    // With --tsv each number comes with its keyword, page offset, URL and time.
    const std::vector<std::string> rows = Lines(out.str());
    const std::vector<std::string> numbers = TestEngine::NumbersOn(2, 0);
    ASSERT_EQ(rows.size(), numbers.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_THAT(rows[i], ::testing::StartsWith(numbers[i] + "\tFAX machine\t0\thttp://" + engine.Host() +
                                                   Target("FAX+machine", 0) + "\t20"));
    }
    // The output file keeps the number-file format.
    EXPECT_EQ(test::ReadFile(options.output), "0571-9999999\r\n" + numbers[0] + "\r\n" + numbers[1] + "\r\n");
    EXPECT_THAT(err.str(), HasSubstr("verification at keyword 3 of 3 ( 上海 电机), page 1; 2 numbers found"));
    EXPECT_THAT(err.str(), HasSubstr("resume with --start 2"));
    EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("搜索已经结束！")));
}

TEST(HarvestStart, ErrorsBeforeTheRunEndIt) {
    test::TempDir dir;
    test::WriteFile(dir.File("empty.txt"), "");
    struct Case {
        std::string file;
        std::string start;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("empty.txt"), "0", "请先导入关键字列表文件."},
        // The import's count pass reads the file first, with its own message.
        {dir.File("missing.txt"), "0", "File not found."},
        {dir.File("nofolder/k.txt"), "0", "Invalid filename."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HarvestOptions options;
        options.keywordFile = c.file;
        options.start = c.start;
        std::ostringstream out;
        std::ostringstream err;
        HeadlessHarvest harvest(options, out, err);
        EXPECT_FALSE(harvest.Start());
        EXPECT_EQ(harvest.ExitCode(), 1);
        EXPECT_THAT(err.str(), HasSubstr(c.message));
        EXPECT_EQ(out.str(), "");
    }
    test::WriteFile(dir.File("k.txt"), "a\r\n");
    HarvestOptions options;
    options.keywordFile = dir.File("k.txt");
    options.start = "abc";
    std::ostringstream out;
    std::ostringstream err;
    HeadlessHarvest harvest(options, out, err);
    EXPECT_FALSE(harvest.Start());
    EXPECT_THAT(err.str(), HasSubstr("'abc' is not a valid integer value."));
}

// With an interval of 1000 s the tick after the first is far away: a second
// Ctrl+C, or a SIGTERM, ends the program without waiting for it, and what the
// run found is printed and in the output file.
TEST_F(HeadlessHarvestTest, ASecondCtrlCOrASigtermEndsTheProgramAtOnce) {
    const std::vector<std::string> numbers = TestEngine::NumbersOn(1, 0);
    const std::string outPath = dir.File("out.txt");
    const std::string errPath = dir.File("err.txt");
    // A closed terminal (SIGHUP) counts as SIGTERM: the program tells where to resume.
    const std::vector<std::vector<int>> sequences = {{SIGTERM}, {SIGINT, SIGINT}, {SIGHUP}};
    for (const std::vector<int>& sequence : sequences) {
        SCOPED_TRACE(sequence.size() == 1 ? strsignal(sequence[0]) : "Ctrl+C twice");
        test::WriteFile(options.output, "0571-9999999\r\n");
        const std::size_t requested = engine.Requests().size();
        HarvestProgram program(
            {"--host", engine.Host(), "--interval", "1000", "--pages", "3", "-o", options.output, options.keywordFile},
            outPath, errPath);
        // The first tick, 8 s after the start, reads page 1 and asks for page 2.
        ASSERT_TRUE(test::WaitFor(
            [&] { return Lines(test::ReadFile(outPath)).size() == 2 && engine.Requests().size() == requested + 2; },
            60000))
            << test::ReadFile(errPath);
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            program.Signal(sequence[i]);
            if (i + 1 < sequence.size()) {
                // The first Ctrl+C is Stop: the run waits for its tick.
                ASSERT_TRUE(test::WaitFor(
                    [&] { return test::ReadFile(errPath).find("终止搜索...") != std::string::npos; }, 30000));
                EXPECT_TRUE(program.Running());
            }
        }
        EXPECT_EQ(program.ExitStatus(60000), kExitInterrupted) << test::ReadFile(errPath);
        EXPECT_THAT(Lines(test::ReadFile(outPath)), ElementsAreArray(numbers));
        EXPECT_EQ(test::ReadFile(options.output), "0571-9999999\r\n" + numbers[0] + "\r\n" + numbers[1] + "\r\n");
        const std::string err = test::ReadFile(errPath);
        EXPECT_THAT(err, HasSubstr("interrupted at keyword 1 of 3 (广州 服装 传真：), page 2; 2 numbers found"));
        EXPECT_THAT(err, HasSubstr("Resume with --start 0"));
        EXPECT_EQ(engine.Requests().size(), requested + 2);
    }
}

// Standard output on a full disk: the program fails at the first page it
// cannot print, whose numbers are already in the output file; --help checks
// too.
TEST_F(HeadlessHarvestTest, AFailedWriteToStandardOutputFailsTheProgram) {
    const std::string errPath = dir.File("err.txt");
    HarvestProgram program({"--host", engine.Host(), "--interval", "1", "--pages", "1", "--start", "1", "-o",
                            options.output, options.keywordFile},
                           "/dev/full", errPath);
    EXPECT_EQ(program.ExitStatus(60000), 1);
    EXPECT_THAT(test::ReadFile(errPath), HasSubstr("tavrisk-harvest: Stream write error."));
    const std::vector<std::string> numbers = TestEngine::NumbersOn(2, 0);
    EXPECT_EQ(test::ReadFile(options.output), "0571-9999999\r\n" + numbers[0] + "\r\n" + numbers[1] + "\r\n");
    EXPECT_EQ(engine.Requests().size(), 1U);  // nothing asked for after the failure

    HarvestProgram help({"--help"}, "/dev/full", errPath);
    EXPECT_EQ(help.ExitStatus(60000), 1);
    EXPECT_THAT(test::ReadFile(errPath), HasSubstr("Stream write error"));
}

// Standard output closed under the run (`| head -1`, the reader gone): the run
// ends quietly, with the status a program ended by SIGPIPE has in a shell,
// and the numbers it found are in the output file.
TEST_F(HeadlessHarvestTest, AClosedStandardOutputEndsTheRunQuietly) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string errPath = dir.File("err.txt");
    HarvestProgram program({"--host", engine.Host(), "--interval", "1", "--pages", "1", "--start", "1", "-o",
                            options.output, options.keywordFile},
                           "/proc/self/fd/" + std::to_string(ends[1]), errPath);
    close(ends[1]);
    close(ends[0]);  // the reader has gone before the first number
    EXPECT_EQ(program.ExitStatus(60000), kExitOutputClosed) << test::ReadFile(errPath);
    const std::string err = test::ReadFile(errPath);
    EXPECT_THAT(err, ::testing::Not(HasSubstr("Stream write error")));
    EXPECT_THAT(err, ::testing::Not(HasSubstr("搜索已经结束！")));
    const std::vector<std::string> numbers = TestEngine::NumbersOn(2, 0);
    EXPECT_EQ(test::ReadFile(options.output), "0571-9999999\r\n" + numbers[0] + "\r\n" + numbers[1] + "\r\n");
    EXPECT_EQ(engine.Requests().size(), 1U);  // nothing asked for after it
}

// The output file on a full disk: the run fails at once, nothing is printed
// that the file does not hold, and a number cut short is taken back, so the
// next run cannot glue its first number onto half of one.
TEST_F(HeadlessHarvestTest, AFullDiskUnderTheOutputFileFailsTheRunWithWholeNumbersOnly) {
    test::SmallFilesystem disk(std::size_t{256} * 1024);
    struct Case {
        std::string path;
        std::string before;  // the file's content, unchanged after
    };
    std::vector<Case> cases = {{"/dev/full", ""}};
    if (disk.Mounted()) {
        // 4,091 bytes: the file's page has room for 5 more, the disk for none.
        std::string text;
        for (int i = 0; i < 291; ++i) {
            text += "0571-9999999\r\n";
        }
        text += "021-12345678901\r\n";
        test::WriteFile(disk.File("numbers.txt"), text);
        disk.Fill();
        cases.push_back({disk.File("numbers.txt"), text});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        options.output = c.path;
        options.start = "1";
        std::ostringstream out;
        std::ostringstream err;
        HeadlessHarvest harvest(options, out, err);
        RunToEnd(harvest);
        EXPECT_EQ(harvest.ExitCode(), 1);
        EXPECT_THAT(err.str(), HasSubstr("tavrisk-harvest: Stream write error."));
        EXPECT_EQ(out.str(), "");
        if (!c.before.empty()) {
            const std::string after = test::ReadFile(c.path);
            EXPECT_EQ(after.substr(std::min(after.size(), c.before.size())), "");  // no half number added
            EXPECT_TRUE(after == c.before);
        }
    }
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no tmpfs may be mounted here: only /dev/full was tried";
    }
}

TEST_F(HeadlessHarvestTest, TheKeywordFileIsNeverTheOutputFile) {
    const std::string keywords = test::ReadFile(options.keywordFile);
    std::filesystem::create_symlink(options.keywordFile, dir.File("link.txt"));
    std::filesystem::create_hard_link(options.keywordFile, dir.File("hard.txt"));
    struct Case {
        std::string keywordFile;
        std::string output;
    };
    const Case cases[] = {
        {options.keywordFile, options.keywordFile},
        {options.keywordFile, dir.File("link.txt")},
        {dir.File("link.txt"), options.keywordFile},
        {options.keywordFile, dir.File("hard.txt")},
        {options.keywordFile, dir.Path() + "/./keywords.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywordFile + " -o " + c.output);
        HarvestOptions refused = options;
        refused.keywordFile = c.keywordFile;
        refused.output = c.output;
        std::ostringstream out;
        std::ostringstream err;
        HeadlessHarvest harvest(refused, out, err);
        EXPECT_FALSE(harvest.Start());
        EXPECT_EQ(harvest.ExitCode(), 2);
        EXPECT_THAT(err.str(), HasSubstr("-o " + c.output + " is the keyword file " + c.keywordFile));
    }
    EXPECT_EQ(test::ReadFile(options.keywordFile), keywords);
}

// Each page's numbers are appended to -o in one write with one flush (a page
// of 100,000 numbers flushed one by one once took minutes, and held off a
// SIGTERM as long).
TEST_F(HeadlessHarvestTest, APagesNumbersAreWrittenInOneBatch) {
    options.start = "1";
    options.pages = 1;
    std::vector<std::string> writes;
    LineAppenderTestHook::SyncData() = [&](int fd) {
        writes.push_back(test::ReadFile(options.output));
        return fdatasync(fd);
    };
    HeadlessHarvest harvest(options, out, err);
    RunToEnd(harvest);
    LineAppenderTestHook::SyncData() = nullptr;
    EXPECT_EQ(harvest.ExitCode(), 0) << err.str();
    const std::vector<std::string> first = TestEngine::NumbersOn(2, 0);
    const std::vector<std::string> second = TestEngine::NumbersOn(3, 0);
    const std::string afterFirst = "0571-9999999\r\n" + first[0] + "\r\n" + first[1] + "\r\n";
    EXPECT_THAT(writes, ElementsAreArray({afterFirst, afterFirst + second[0] + "\r\n" + second[1] + "\r\n"}));
    EXPECT_THAT(Lines(out.str()), ElementsAreArray({first[0], first[1], second[0], second[1]}));
}

// A page of 100,000 numbers: every one in -o and on standard output, in page
// order, written as one batch (the time it takes is bench/PageNumbers_bench's).
TEST(HeadlessHarvestBadAnswers, APageOfAHundredThousandNumbersIsWrittenWhole) {
    TestEngine engine;
    engine.AnswerBadly("many", TestEngine::BadAnswer::ManyNumbers);
    EngineRun run(engine, "many\r\n", 1);
    run.options.output = run.dir.File("numbers.txt");
    HeadlessHarvest& harvest = run.Run();
    EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
    const std::vector<std::string> printed = Lines(run.out.str());
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(TestEngine::ManyNumbersCount()));
    EXPECT_EQ(printed.front(), TestEngine::ManyNumber(0));
    EXPECT_EQ(printed.back(), TestEngine::ManyNumber(TestEngine::ManyNumbersCount() - 1));
    const std::string written = test::ReadFile(run.options.output);
    EXPECT_EQ(static_cast<int>(std::count(written.begin(), written.end(), '\n')), TestEngine::ManyNumbersCount());
}

// -o naming the file standard output goes to (`-o /dev/stdout > f`, or f
// itself) would write the numbers over the printed ones: refused like the
// keyword file, before anything is written.
TEST_F(HeadlessHarvestTest, StandardOutputsFileIsNeverTheOutputFile) {
    const std::string printed = dir.File("printed.txt");
    test::WriteFile(printed, "kept\n");
    const int file = open(printed.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(file, 0);
    std::cout << std::flush;
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(file, STDOUT_FILENO), STDOUT_FILENO);
    std::vector<std::string> errors;
    std::vector<std::optional<int>> codes;
    for (const std::string& output : {std::string("/dev/stdout"), printed}) {
        HarvestOptions refused = options;
        refused.output = output;
        std::ostringstream out;
        std::ostringstream err;
        HeadlessHarvest harvest(refused, out, err);
        harvest.Start();
        codes.push_back(harvest.ExitCode());
        errors.push_back(err.str());
    }
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(codes[i], 2) << errors[i];
        EXPECT_THAT(errors[i], HasSubstr(" is standard output's file"));
    }
    EXPECT_EQ(test::ReadFile(printed), "kept\n");
    EXPECT_TRUE(engine.Requests().empty());
}

// A keyword line reaches the terminal with its control characters escaped:
// it can send no escape sequence and forge no line of the program's own.
TEST_F(HeadlessHarvestTest, AKeywordsControlCharactersAreEscapedOnTheTerminal) {
    test::WriteFile(options.keywordFile, "fax\x1b]0;owned\x07\x1b[2J\r\n");
    HeadlessHarvest harvest(options, out, err);
    RunToEnd(harvest, [&harvest] { harvest.Interrupt(); });
    EXPECT_EQ(harvest.ExitCode(), kExitInterrupted);
    EXPECT_THAT(err.str(), HasSubstr("interrupted at keyword 1 of 1 (fax\\u001b]0;owned\\u0007\\u001b[2J"));
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);

    PageSnapshot page;
    page.Title = "t\x1b[31m";
    std::ostringstream check;
    ReportEngineCheck("http://127.0.0.1:9/", true, page, "k\x1b[2J", check);
    EXPECT_THAT(check.str(), HasSubstr("--check: k\\u001b[2J\n"));
    EXPECT_THAT(check.str(), HasSubstr("title:         t\\u001b[31m\n"));
    EXPECT_EQ(check.str().find('\x1b'), std::string::npos);
}

// Standard output that refuses every write, with a stream that raises
// std::ios_base::failure for it: an error of the standard library, no
// SystemError.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type /*c*/) override { return traits_type::eof(); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize /*n*/) override { return 0; }
};

// An error of any kind raised in a tick fails the run with its message, as
// the window's guard would show it; it never escapes into the event loop.
TEST_F(HeadlessHarvestTest, AStandardErrorInATickFailsTheRunWithItsMessage) {
    options.start = "2";
    RefusingBuffer refusing;
    std::ostream throwing(&refusing);
    throwing.exceptions(std::ios::badbit);
    HeadlessHarvest harvest(options, throwing, err);
    RunToEnd(harvest);
    EXPECT_EQ(harvest.ExitCode(), 1);
    EXPECT_THAT(Lines(err.str()).back(), ::testing::StartsWith("tavrisk-harvest: "));
    EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("搜索已经结束！")));
    EXPECT_EQ(engine.Requests().size(), 1U);  // nothing asked for after the failure
}

TEST_F(HeadlessHarvestTest, ARunNoneOfWhosePagesCouldBeLoadedFails) {
    options.host = "127.0.0.1:1";  // nothing listens there
    options.start = "1";           // two keywords of one page each
    HeadlessHarvest harvest(options, out, err);
    RunToEnd(harvest);
    EXPECT_EQ(harvest.ExitCode(), 1);
    EXPECT_THAT(Lines(err.str()).back(), HasSubstr("no page of the run could be loaded from 127.0.0.1:1 (2 failed)"));
    EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("搜索已经结束！")));
    EXPECT_EQ(test::ReadFile(options.output), "0571-9999999\r\n");
}

TEST(HeadlessHarvestBadAnswers, TheLastLineCountsThePagesThatCouldNotBeLoaded) {
    TestEngine engine;
    engine.AddKeyword("good", 1);
    engine.AddKeyword("late", 1);
    engine.AnswerBadly("silent", TestEngine::BadAnswer::NoAnswer);
    engine.AnswerBadly("loop", TestEngine::BadAnswer::RedirectLoop);
    EngineRun run(engine, "good\r\nsilent\r\nloop\r\nlate\r\n", 1);
    HeadlessHarvest& harvest = run.Run();
    EXPECT_EQ(harvest.ExitCode(), 0);
    EXPECT_EQ(Lines(run.err.str()).back(), "搜索已经结束！ 4 numbers found, 2 pages could not be loaded");
}

// One host however written: the numeric forms of the engine's address are
// the host the view shows (127.0.0.1), so their pages are read.
TEST(HeadlessHarvestHosts, TheHostWrittenAnyWayIsTheSearchHost) {
    TestEngine engine;
    engine.AddKeyword("fax", 1);
    const std::string port = engine.Host().substr(engine.Host().rfind(':'));
    for (const std::string& host : {"127.1" + port, "2130706433" + port}) {
        SCOPED_TRACE(host);
        EngineRun run(engine, "fax\r\n", 1);
        std::string why;
        ASSERT_TRUE(CanonicalSearchHost(host, run.options.host, why));
        HeadlessHarvest& harvest = run.Run();
        EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
        EXPECT_EQ(Lines(run.out.str()), TestEngine::NumbersOn(1, 0));
    }
}

// An engine that sends every query to another host name: the run reads none
// of its pages, and says so with where the view was sent (no "finished").
TEST(HeadlessHarvestHosts, ARunThatReadNoPageOfTheSearchHostFailsSayingWhere) {
    TestEngine engine;
    engine.AnswerBadly("away", TestEngine::BadAnswer::MovedElsewhere);
    engine.AnswerBadly("gone", TestEngine::BadAnswer::MovedElsewhere);
    EngineRun run(engine, "away\r\ngone\r\n", 1);
    HeadlessHarvest& harvest = run.Run();
    EXPECT_EQ(harvest.ExitCode(), 1);
    EXPECT_EQ(Lines(run.err.str()).back(), "tavrisk-harvest: no page of the run was read from the search host " +
                                               engine.Host() + "; the engine sent the view to " +
                                               engine.ElsewhereUrl());
    EXPECT_EQ(run.out.str(), "");
}

// A page that never shows by its tick (here the engine never answers it) is
// read as an empty page and the run goes on; the last line names it and the
// run ends with its own status, so that a script can tell.
TEST(HeadlessHarvestBadAnswers, PagesThatNeverShowedAreNamedAndEndTheRunWithTheirStatus) {
    TestEngine engine;
    engine.AddKeyword("good", 1);
    engine.AddKeyword("late", 1);
    engine.AnswerBadly("held", TestEngine::BadAnswer::Stall);
    EngineRun run(engine, "good\r\nheld\r\nlate\r\n", 1);
    HeadlessHarvest& harvest = run.Run();
    EXPECT_EQ(harvest.ExitCode(), kExitPagesUnread) << run.err.str();
    EXPECT_EQ(Lines(run.err.str()).back(),
              "搜索已经结束！ 4 numbers found, 1 page never shown and unread: held page 1");
}

// A renderer stopped in the middle of a run: the page it would never show is
// asked for once more in a new view and read at its tick; the run reads every
// page and ends as usual.
TEST(HeadlessHarvestBadAnswers, AStoppedRendererLosesNoPage) {
    TestEngine engine;
    std::string list;
    for (const char* word : {"k1", "k2", "k3"}) {
        engine.AddKeyword(word, 1);
        list += std::string(word) + "\r\n";
    }
    EngineRun run(engine, list, 1);
    run.options.interval = 5;
    run.harvest = std::make_unique<HeadlessHarvest>(run.options, run.out, run.err);
    HeadlessHarvest& harvest = *run.harvest;
    qint64 stopped = 0;
    RunToEnd(harvest, [&] {
        // Once the first page has loaded and been read, its renderer stops.
        test::WaitFor([&] { return harvest.View().Outcome() == qt::WebViewPage::LoadOutcome::Succeeded; }, 20000);
        test::Settle(500);
        stopped = harvest.View().View()->page()->renderProcessPid();
        ::kill(static_cast<pid_t>(stopped), SIGSTOP);
    });
    ::kill(static_cast<pid_t>(stopped), SIGCONT);
    EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
    EXPECT_EQ(harvest.View().ViewsReplaced(), 1);
    EXPECT_EQ(Lines(run.out.str()).size(), 6U) << run.err.str();
    EXPECT_EQ(Lines(run.err.str()).back(), "搜索已经结束！ 6 numbers found");
}

// Every form the engine has written its result pages in pages on: the 2019
// link, the 2020 link with a space before its sign, the 2026 link with its
// word shown after a NO-BREAK SPACE or hidden by the page's style, and a
// keyword holding the verification words, whose result pages repeat them in
// title and text. Every page carries the engine's <noscript> refresh: each is
// one request, and the no-script address is never asked for.
TEST(HeadlessHarvestForms, PagingGoesOnOnEveryResultForm) {
    TestEngine engine;
    const std::string verifyWords = G("请完成验证 传真");
    const std::vector<std::pair<std::string, TestEngine::PageForm>> words = {
        {"plain", TestEngine::PageForm::Plain},
        {verifyWords, TestEngine::PageForm::Link2026},  // between others: the run goes on after it
        {"y2019", TestEngine::PageForm::Link2019},
        {"y2020", TestEngine::PageForm::Link2020},
        {"y2026", TestEngine::PageForm::Link2026},
        {"fresh", TestEngine::PageForm::Link2026Fresh},
    };
    std::string list;
    for (const auto& [word, form] : words) {
        engine.AddKeyword(word, 5);
        engine.ServeForm(word, form);
        list += word + "\r\n";
    }
    EngineRun run(engine, list, 3);
    HeadlessHarvest& harvest = run.Run();

    EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
    std::vector<std::string> expected;
    std::vector<std::string> numbers;
    const std::vector<std::string> encoded = {
        "plain", "%C7%EB%CD%EA%B3%C9%D1%E9%D6%A4+%B4%AB%D5%E6", "y2019", "y2020", "y2026", "fresh"};
    for (std::size_t k = 0; k < encoded.size(); ++k) {
        for (int pn = 0; pn <= 20; pn += 10) {
            expected.push_back(Target(encoded[k], pn));
            for (const std::string& number : TestEngine::NumbersOn(static_cast<int>(k) + 1, pn)) {
                numbers.push_back(number);
            }
        }
    }
    EXPECT_THAT(engine.Requests(), ElementsAreArray(expected));
    EXPECT_THAT(engine.NoScriptRequests(), ::testing::IsEmpty());
    EXPECT_THAT(Lines(run.out.str()), ElementsAreArray(numbers));
    EXPECT_THAT(run.err.str(), HasSubstr("搜索已经结束！ 36 numbers found"));
}

// An engine that has dropped its no-script address (404), or a network that
// blocks it (no answer): the run reads every page all the same.
TEST(HeadlessHarvestForms, PagingGoesOnWhenTheNoScriptAddressIsGone) {
    using NoScript = TestEngine::NoScriptAnswer;
    for (const NoScript answer : {NoScript::NotFound, NoScript::NoAnswer}) {
        SCOPED_TRACE(answer == NoScript::NotFound ? "404" : "no answer");
        TestEngine engine;
        engine.SetNoScriptAnswer(answer);
        engine.AddKeyword("first", 5);
        engine.ServeForm("first", TestEngine::PageForm::Link2019);
        engine.AddKeyword("second", 5);
        engine.ServeForm("second", TestEngine::PageForm::Link2026Fresh);
        EngineRun run(engine, "first\r\nsecond\r\n", 2);
        HeadlessHarvest& harvest = run.Run();

        EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
        EXPECT_THAT(engine.Requests(), ElementsAreArray({Target("first", 0), Target("first", 10), Target("second", 0),
                                                         Target("second", 10)}));
        std::vector<std::string> numbers;
        for (const auto& [keyword, pn] : std::vector<std::pair<int, int>>{{1, 0}, {1, 10}, {2, 0}, {2, 10}}) {
            for (const std::string& number : TestEngine::NumbersOn(keyword, pn)) {
                numbers.push_back(number);
            }
        }
        EXPECT_THAT(Lines(run.out.str()), ElementsAreArray(numbers));
        EXPECT_EQ(Lines(run.err.str()).back(), "搜索已经结束！ 8 numbers found");
    }
}

// The verification page as the engine sends it since 2023 (HTTP 200 at the
// query's own address, only its title tells) and the drawn puzzle's text stop
// the run where it was, as the redirection to the puzzle does.
TEST(HeadlessHarvestForms, TheVerificationFormsStopTheRun) {
    for (const auto form : {TestEngine::VerificationForm::Page200, TestEngine::VerificationForm::DrawnPuzzle}) {
        SCOPED_TRACE(form == TestEngine::VerificationForm::Page200 ? "HTTP 200 page" : "drawn puzzle");
        TestEngine engine;
        engine.AddKeyword("first", 3);
        engine.AddKeyword("second", 3);
        engine.ServeForm("first", TestEngine::PageForm::Link2026Fresh);
        engine.ServeForm("second", TestEngine::PageForm::Link2026Fresh);
        engine.RequireVerificationAfter(2);
        engine.SetVerificationForm(form);
        EngineRun run(engine, "first\r\nsecond\r\n", 2);
        HeadlessHarvest& harvest = run.Run();

        EXPECT_EQ(harvest.ExitCode(), kExitVerification) << run.err.str();
        EXPECT_THAT(engine.Requests(),
                    ElementsAreArray({Target("first", 0), Target("first", 10), Target("second", 0)}));
        EXPECT_THAT(run.err.str(), HasSubstr("verification at keyword 2 of 2 (second), page 1; 4 numbers found"));
        EXPECT_THAT(run.err.str(), HasSubstr("resume with --start 1"));
        EXPECT_THAT(run.err.str(), ::testing::Not(HasSubstr("搜索已经结束！")));
    }
}

// The engine's verification inside a frame of a result page stops the run as
// the page itself would; a verification-looking page on another host, where
// a result page's server sent the view, is the engine's neither: it is not
// read, and the run goes on.
TEST(HeadlessHarvestForms, VerificationComesOnlyFromTheEnginesHosts) {
    TestEngine engine;
    engine.AddKeyword("good", 1);
    engine.AddKeyword("foreign", 1);
    engine.AnswerBadly("foreign", TestEngine::BadAnswer::ForeignVerification);
    engine.AddKeyword("framed", 1);
    engine.AnswerBadly("framed", TestEngine::BadAnswer::FramedVerification);
    EngineRun run(engine, "good\r\nforeign\r\nframed\r\n", 1);
    HeadlessHarvest& harvest = run.Run();
    EXPECT_EQ(harvest.ExitCode(), kExitVerification) << run.err.str();
    EXPECT_THAT(run.err.str(), HasSubstr("verification at keyword 3 of 3 (framed)"));
    EXPECT_THAT(Lines(run.out.str()), ElementsAreArray(TestEngine::NumbersOn(1, 0)));
}

// --- The engine's address and the self-check --------------------------------------

TEST(HeadlessHarvestForms, AnotherQueryAddressServesTheRun) {
    TestEngine engine;
    engine.AddKeyword("fax", 5);
    engine.ServeForm("fax", TestEngine::PageForm::Link2026);
    EngineRun run(engine, "fax\r\n", 2);
    run.options.urlTemplate = QueryTemplate::Parse("http://{host}/baidu?word={word}&pn={pn}&ie=gb2312");
    HeadlessHarvest& harvest = run.Run();
    EXPECT_EQ(harvest.ExitCode(), 0) << run.err.str();
    EXPECT_THAT(engine.Requests(),
                ElementsAreArray({"/baidu?word=fax&pn=0&ie=gb2312", "/baidu?word=fax&pn=10&ie=gb2312"}));
    EXPECT_EQ(Lines(run.out.str()).size(), 4U);
}

}  // namespace
}  // namespace tavrisk::harvest_cli
