/*
 * Drives the url command through RunCommand with arguments and standard input, and checks the
 * printed addresses, the error text and the exit status. Each keyword gives as many lines as
 * --pages asks for, with pn advancing by 10 per page. Keyword lists are read from a file, from "-"
 * or from standard input, by the list loader's rules, UTF-8 with a mark included. Bad usage exits
 * with 2, an unreadable file with 1. The host and the template are checked before anything is
 * printed.
 */
#include "cli/CliMain.h"
#include "tests/cli/CliRun.h"

#include "files/Settings.h"
#include "tests/support/FixedQueryUrl.h"

#include "tests/support/TestSupport.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tavrisk::cli {
namespace {

using Result = CliResult;

// Prepends the subcommand "url"; input is fed to standard input and is empty by default.
Result RunCli(std::vector<std::string> args, const std::string& input = "") {
    return RunCommand("url", std::move(args), input);
}

// One output line: the URL of a query word's page at offset pn on the default host.
std::string Url(std::string_view word, int pn) {
    // word must already be in its encoded form, since it is appended unchanged.
    return std::string("http://www.baidu.com/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=")
        .append(word)
        .append("&pn=")
        .append(std::to_string(pn))
        .append("&cl=3\n");
}

// The expected encoded query word for the G(...) keyword line used throughout these tests.
constexpr std::string_view kGuangzhou = "%B9%E3%D6%DD+%B7%FE%D7%B0+%B4%AB%D5%E6%A3%BA";

TEST(UrlCommand, PrintsTheFirstPagesOfEveryKeyword) {
    // A space inside a keyword comes out as '+', so "FAX machine" becomes "FAX+machine".
    const std::string list = test::G("广州 服装 传真：") + "\r\nFAX machine\r\n";
    const Result one = RunCli({}, list);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, Url(kGuangzhou, 0) + Url("FAX+machine", 0));
    EXPECT_EQ(one.err, "");

    // Three pages give pn 0, 10 and 20 for the same word.
    const Result three = RunCli({"--pages", "3"}, test::G("广州 服装 传真："));
    EXPECT_EQ(three.out, Url(kGuangzhou, 0) + Url(kGuangzhou, 10) + Url(kGuangzhou, 20));

    // "-" names standard input explicitly, and --host replaces the default host in each line.
    const Result host = RunCli({"--host", "127.0.0.1:8080", "--pages", "2", "-"}, "a b");
    EXPECT_EQ(host.out,
              "http://127.0.0.1:8080/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=a+b&pn=0&cl=3\n"
              "http://127.0.0.1:8080/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=a+b&pn=10&cl=3\n");
}

TEST(UrlCommand, DefaultHostIsTheWindowsDefaultHost) {
    // Without --host the addresses are those the window builds from a
    // settings file that names no host.
    const std::string host = ReadSearchHost(IniText(""));
    EXPECT_EQ(RunCli({}, "a b").out, test::FixedPageUrl(test::FixedQueryBase("a b", host), 0) + "\n");
    EXPECT_NE(RunCli({"--help"}).out.find("(default " + host + ")"), std::string::npos);
}

TEST(UrlCommand, ReadsAFileByTheListLoadersRules) {
    // Lone CRs end lines, a blank line gives an empty word, 0x00 ends the text.
    test::TempDir dir;
    // The explicit length of 13 keeps the embedded 0x00 byte and the "d\r\n" after it, which a
    // plain C string would cut off.
    test::WriteFile(dir.File("k.txt"), std::string("a\rb\r\n \t\nc\0d\r\n", 13));
    const Result r = RunCli({dir.File("k.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Url("a", 0) + Url("b", 0) + Url("", 0) + Url("c", 0));
}

TEST(UrlCommand, Utf8ListsGiveTheWordsOfTheirGbkText) {
    // A UTF-8 list with a byte order mark must give the same lines as the GBK list in the first
    // test.
    const std::string utf8 = "\xEF\xBB\xBF广州 服装 传真：\r\nFAX machine\r\n";
    test::TempDir dir;
    test::WriteFile(dir.File("k.txt"), utf8);
    EXPECT_EQ(RunCli({dir.File("k.txt")}).out, Url(kGuangzhou, 0) + Url("FAX+machine", 0));

    // Standard input, long enough to come in several blocks.
    std::string input = utf8;
    std::string expected = Url(kGuangzhou, 0) + Url("FAX+machine", 0);
    // 5000 extra lines make the input long enough that block boundaries fall inside the text.
    for (int i = 0; i < 5000; ++i) {
        input += "广州 服装 传真：\n";
        expected += Url(kGuangzhou, 0);
    }
    EXPECT_EQ(RunCli({}, input).out, expected);
}

TEST(UrlCommand, StandardInputAcrossBlocks) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string word = std::string("k").append(std::to_string(i));
        input += word + "\r\n";
        expected += Url(word, 0);
    }
    EXPECT_EQ(RunCli({}, input).out, expected);
}

TEST(UrlCommand, Failures) {
    test::TempDir dir;
    // A missing file exits with 1, prints nothing to standard output, and names the path on
    // standard error.
    const Result missing = RunCli({dir.File("none.txt")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tavrisk-cli url: Cannot open file " + dir.File("none.txt") + ".\n");
    EXPECT_EQ(missing.out, "");

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--pages", "0"}, {"--pages", "77"}, {"--pages", "x"}, {"--pages"}, {"--host"}, {"--nope"}, {"a", "b"}}) {
        // The input is non-empty, so only the arguments can cause the refusal.
        const Result r = RunCli(args, "a\r\n");
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_NE(r.err.find("Usage: tavrisk-cli url"), std::string::npos) << args[0];
    }
    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--pages N"), std::string::npos);
}

// The host rule of every front end: a host that would change the address is
// refused (exit 2, nothing printed); one written in another form is printed
// in the form a browser shows it.
TEST(UrlCommand, TheHostRuleOfEveryFrontEnd) {
    // Each refused host, the empty one included, is quoted in the error, and nothing is printed.
    for (const char* const bad : {"evil.example/x?", "a#b", "user@evil.example", "a b", "h:70000", ""}) {
        const Result r = RunCli({"--host", bad}, "a\r\n");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_NE(r.err.find("tavrisk-cli url: --host '" + std::string(bad) + "': "), std::string::npos) << r.err;
    }
    // The short address 127.1 comes out in its four-part form.
    EXPECT_EQ(RunCli({"--host", "127.1:8080"}, "a\r\n").out,
              "http://127.0.0.1:8080/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=a&pn=0&cl=3\n");
    // The internationalized name is printed in its ASCII form, in lower case and without the
    // trailing dot.
    EXPECT_EQ(RunCli({"--host", "例子.TEST."}, "a\r\n").out,
              "http://xn--fsqu00a.test/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=a&pn=0&cl=3\n");
}

TEST(UrlCommand, AnotherQueryAddress) {
    // The template places {host}, {pn} and {word}; with two pages each word gets pn 0 and 10.
    const Result r =
        RunCli({"--url-template", "https://{host}/s?pn={pn}&wd={word}&ie=gbk", "--host", "h:8", "--pages", "2"},
               test::G("广州 服装 传真：") + "\r\na+b\r\n");
    EXPECT_EQ(r.status, 0);
    // A '+' typed in a keyword is encoded as %2B, so it stays distinct from the '+' that stands
    // for a space.
    EXPECT_EQ(r.out, "https://h:8/s?pn=0&wd=" + std::string(kGuangzhou) + "&ie=gbk\n" +
                         "https://h:8/s?pn=10&wd=" + std::string(kGuangzhou) + "&ie=gbk\n" +
                         "https://h:8/s?pn=0&wd=a%2Bb&ie=gbk\nhttps://h:8/s?pn=10&wd=a%2Bb&ie=gbk\n");
    // The default template is the fixed address.
    EXPECT_EQ(RunCli({"--url-template", "http://{host}/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word={word}&pn={pn}&cl=3"},
                     "FAX machine")
                  .out,
              Url("FAX+machine", 0));

    const Result bad = RunCli({"--url-template", "http://evil.example/s?wd={word}&pn={pn}"}, "a\r\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("tavrisk-cli url: Query address template refused, it must begin with http://{host}/"),
              std::string::npos)
        << bad.err;
    // --url-template without a value is a usage error.
    EXPECT_EQ(RunCli({"--url-template"}, "a").status, 2);
}

}  // namespace
}  // namespace tavrisk::cli
