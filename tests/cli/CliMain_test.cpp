#include "cli/CliMain.h"

#include "platform/TextCodec.h"

#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRISK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRISK_SANITIZED 1
#endif
#endif

namespace tavrisk::cli {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct ChildResult {
    int status = -1;  // exit status, or -1 when the child did not exit
    std::string err;
};

// Runs tavrisk-cli's entry point in a child process with standard output
// going to stdoutPath and standard error to a file, as the shell would.
// prepare runs in the child first.
ChildResult RunMain(const std::vector<std::string>& args, const std::string& stdoutPath, const TempDir& dir,
                    void (*prepare)() = nullptr) {
    const std::string errPath = dir.File("stderr.txt");
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(120);
        }
        if (prepare != nullptr) {
            prepare();
        }
        std::vector<std::string> argv = {"tavrisk-cli"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        raw.reserve(argv.size() + 1);
        for (auto& a : argv) {
            raw.push_back(a.data());
        }
        raw.push_back(nullptr);
        _exit(Main(static_cast<int>(argv.size()), raw.data()));
    }
    ChildResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.err = ReadFile(errPath);
    std::filesystem::remove(errPath);
    return result;
}

// No command reports success when its output did not arrive: on a full
// disk each fails with the stream error and status 1.
TEST(CliMain, EveryCommandFailsWhenItsOutputCannotBeWritten) {
    TempDir dir;
    std::string keywords;
    for (int i = 0; i < 300; ++i) {
        keywords.append("keyword").append(std::to_string(i)).append("\r\n");
    }
    WriteFile(dir.File("keywords.txt"), keywords);
    WriteFile(dir.File("page.txt"), "FAX:0571-88886666\r\n");
    WriteFile(dir.File("products.txt"), "a\r\nb\r\n");
    WriteFile(dir.File("markers.txt"), "fax\r\n");
    WriteFile(dir.File("numbers.txt"), "2\r\n1\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"url", "--pages", "3", dir.File("keywords.txt")}, "tavrisk-cli url: Stream write error.\n"},
        {{"extract", dir.File("page.txt")}, "tavrisk-cli extract: Stream write error.\n"},
        {{"keywords", dir.File("products.txt"), dir.File("markers.txt")},
         "tavrisk-cli keywords: Stream write error.\n"},
        {{"merge", "-o", dir.File("merged.txt"), dir.File("numbers.txt")}, "tavrisk-cli merge: Stream write error.\n"},
        {{"url", "--help"}, "tavrisk-cli url: Stream write error.\n"},
        {{"--help"}, "tavrisk-cli: Stream write error.\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = RunMain(c.args, "/dev/full", dir);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.message) << c.args[0];
    }
    // The merge's result is written all the same; only its status line is lost.
    EXPECT_EQ(ReadFile(dir.File("merged.txt")), "1\r\n2\r\n");

    // With room for the output, the same commands succeed.
    for (const auto& c : cases) {
        EXPECT_EQ(RunMain(c.args, dir.File("out.txt"), dir).status, 0) << c.args[0];
    }
}

// Every command names a file it cannot use in the terminal's encoding: a
// Chinese path under a UTF-8 locale reaches standard error as UTF-8, the
// bytes it was given, and under a GBK locale as GBK, with status 1.
TEST(CliMain, EveryCommandReportsANonAsciiPathInTheTerminalsEncoding) {
    TempDir dir;
    WriteFile(dir.File("products.txt"), "a\r\n");
    const std::string missing = dir.File("缺少的文件.txt");
    const std::string noFolder = dir.File("无此目录/merged.txt");
    struct Case {
        std::vector<std::string> args;
        std::string named;  // the path the message names
    };
    const Case cases[] = {
        {{"extract", missing}, missing},
        {{"url", missing}, missing},
        {{"keywords", dir.File("products.txt"), missing}, missing},
        {{"keywords", missing, dir.File("products.txt")}, missing},
        {{"merge", "-o", dir.File("merged.txt"), missing}, missing},
        {{"merge", "-o", noFolder, dir.File("products.txt")}, noFolder},
    };
    for (const Case& c : cases) {
        const std::string line = "tavrisk-cli " + c.args[0] + ": Cannot open file " + c.named + ".\n";
        ChildResult r = RunMain(c.args, dir.File("out.txt"), dir, [] { setenv("LC_ALL", "C.UTF-8", 1); });
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, line);
        r = RunMain(c.args, dir.File("out.txt"), dir, [] { setenv("LC_ALL", "zh_CN.GBK", 1); });
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, ToGbk(line)) << c.args[0];
    }
}

// Leaves the process a little more address space than it uses now.
void LimitAddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t used = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            used = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
        }
    }
    const rlimit limit{used + (rlim_t{64} << 20), used + (rlim_t{64} << 20)};
    if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
        _exit(121);
    }
}

// A merge larger than the memory it may have: reported as an error, with
// status 1, and no temporary file left behind.
TEST(CliMain, RunningOutOfMemoryIsReportedAndCleansUp) {
#ifdef TAVRISK_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    TempDir dir;
    // 8 million one-byte lines: 16 MB of text, 128 MB of line records.
    {
        std::ofstream big(dir.File("big.txt"), std::ios::binary);
        const std::string block(1 << 20, '\n');
        std::string lines = block;
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            lines[i] = '1';
        }
        for (int i = 0; i < 16; ++i) {
            big.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        }
    }
    const std::string dest = dir.File("merged.txt");
    WriteFile(dest, "old\r\n");
    const ChildResult r =
        RunMain({"merge", "-o", dest, dir.File("big.txt")}, dir.File("out.txt"), dir, &LimitAddressSpace);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrisk-cli merge: Out of memory.\n");
    EXPECT_EQ(ReadFile(dest), "old\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.txt", "merged.txt", "out.txt"}));
}

}  // namespace
}  // namespace tavrisk::cli
