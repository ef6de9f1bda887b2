// The command line of tavrisk-harvest: its options, their refusals and the
// usage text.
#include "harvest-cli/HarvestOptions.h"

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrisk::harvest_cli {
namespace {

using test::G;
using ::testing::HasSubstr;

// A command line and what parsing it gives.
struct ArgumentsCase {
    // The arguments after the program name: an empty list has no keyword file and is refused.
    std::vector<std::string> args;
    // Run for a search or a check, Help for --help, Invalid for a refusal.
    HarvestArgs result;
};

// Each command line parses to its result, with a message exactly when it is
// refused.
void ExpectParsed(const std::vector<ArgumentsCase>& cases) {
    // A fresh HarvestOptions and error stream per case, so one case's refusal message cannot
    // satisfy the next case's check.
    for (const ArgumentsCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        HarvestOptions options;
        std::ostringstream err;
        EXPECT_EQ(ParseHarvestArguments(c.args, options, err), c.result);
        // Run and Help write nothing to the error stream, and Invalid always writes something.
        EXPECT_EQ(err.str().empty(), c.result != HarvestArgs::Invalid);
    }
}

TEST(HarvestArguments, OptionsAndTheirErrors) {
    // The bounds traced: --interval takes 1 to 1000 and --pages 1 to 76, so 0, 1001 and 77 are
    // refused, and "5s" is not a whole number. An option at the end with no value is refused. A
    // --host holding '/', '?', '#', '@' or a space is refused. --start "-3" still parses.
    const std::vector<ArgumentsCase> cases = {
        {{"k.txt"}, HarvestArgs::Run},
        {{"--help"}, HarvestArgs::Help},
        {{"--interval", "1000", "--pages", "1", "--start", "-3", "--dedupe", "-o", "n.txt", "--host", "h:8", "k.txt"},
         HarvestArgs::Run},
        {{}, HarvestArgs::Invalid},
        {{"a.txt", "b.txt"}, HarvestArgs::Invalid},
        {{"--interval", "0", "k.txt"}, HarvestArgs::Invalid},
        {{"--interval", "1001", "k.txt"}, HarvestArgs::Invalid},
        {{"--interval", "5s", "k.txt"}, HarvestArgs::Invalid},
        {{"--pages", "77", "k.txt"}, HarvestArgs::Invalid},
        {{"--pages", "0", "k.txt"}, HarvestArgs::Invalid},
        {{"k.txt", "--pages"}, HarvestArgs::Invalid},
        {{"--host", "a/b", "k.txt"}, HarvestArgs::Invalid},
        {{"--host", "evil.example/x?", "k.txt"}, HarvestArgs::Invalid},
        {{"--host", "a#b", "k.txt"}, HarvestArgs::Invalid},
        {{"--host", "user@evil.example", "k.txt"}, HarvestArgs::Invalid},
        {{"--host", "a b", "k.txt"}, HarvestArgs::Invalid},
        {{"--verbose", "k.txt"}, HarvestArgs::Invalid},
        {{"--tsv", "k.txt"}, HarvestArgs::Run},
    };
    ExpectParsed(cases);
    HarvestOptions options;
    std::ostringstream err;
    // --start "x" parses and is kept as text; it is only refused later, when a run starts with it.
    ASSERT_EQ(ParseHarvestArguments({"--interval", "7", "--pages", "3", "--start", "x", "--dedupe", "-o", "n.txt",
                                     "--host", "127.0.0.1:80", "k.txt"},
                                    options, err),
              HarvestArgs::Run);
    EXPECT_EQ(options.interval, 7);
    EXPECT_EQ(options.pages, 3);
    EXPECT_EQ(options.start, "x");
    EXPECT_TRUE(options.dedupe);
    EXPECT_EQ(options.output, "n.txt");
    EXPECT_EQ(options.host, "127.0.0.1:80");
    EXPECT_EQ(options.keywordFile, "k.txt");
}

TEST(HarvestArguments, TheQueryAddressAndTheCheck) {
    // A template must take its host from {host}, so a literal host is refused. --check takes the
    // keyword in place of a keyword file, so adding one is refused.
    const std::vector<ArgumentsCase> cases = {
        {{"--url-template", "https://{host}/s?wd={word}&pn={pn}", "k.txt"}, HarvestArgs::Run},
        {{"--url-template", "https://evil.example/s?wd={word}&pn={pn}", "k.txt"}, HarvestArgs::Invalid},
        {{"--url-template"}, HarvestArgs::Invalid},
        {{"--check", "a b"}, HarvestArgs::Run},
        {{"--host", "127.0.0.1:9", "--check", "a"}, HarvestArgs::Run},
        {{"--check"}, HarvestArgs::Invalid},
        {{"--check", "a", "k.txt"}, HarvestArgs::Invalid},
    };
    ExpectParsed(cases);
    HarvestOptions options;
    std::ostringstream err;
    // The keyword arrives as one argument with its space kept, and the template's text is stored
    // as written.
    ASSERT_EQ(ParseHarvestArguments({"--check", "广州 传真：", "--url-template", "http://{host}/s?pn={pn}&wd={word}"},
                                    options, err),
              HarvestArgs::Run);
    EXPECT_TRUE(options.checking);
    EXPECT_EQ(options.checkKeyword, G("广州 传真："));
    ASSERT_TRUE(options.urlTemplate.has_value());
    EXPECT_EQ(options.urlTemplate->Text(), "http://{host}/s?pn={pn}&wd={word}");
    // The same options and stream are reused: the earlier run left err empty, so the message found
    // here can only come from this refusal.
    ParseHarvestArguments({"--url-template", "http://{host}/s?wd={word}"}, options, err);
    EXPECT_THAT(err.str(), HasSubstr("it must hold {pn} exactly once"));
    // A terminal that writes GBK: its bytes are kept.
    EXPECT_EQ(ArgumentToGbk(G("广州")), G("广州"));
    EXPECT_EQ(ArgumentToGbk("FAX"), "FAX");
}

// A refused value is named in one wording, with the program's pointer to its
// help; the usage names every option in the form "  --option VALUE   text"
// and every exit status.
TEST(HarvestArguments, TheWordingsAndTheUsage) {
    // Each expected text is a prefix of the message; the --host wording goes on with a reason that
    // is not checked.
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--pages", "77", "k.txt"}, "tavrisk-harvest: --pages takes a whole number from 1 to 76, not '77'\n"},
        {{"--interval", "5s", "k.txt"}, "tavrisk-harvest: --interval takes a whole number from 1 to 1000, not '5s'\n"},
        {{"k.txt", "--pages"}, "tavrisk-harvest: --pages needs a value\n"},
        {{"--host", "a b", "k.txt"}, "tavrisk-harvest: --host 'a b': "},
        {{"--verbose", "k.txt"}, "tavrisk-harvest: unknown option '--verbose'\n"},
    };
    // Every refusal ends with the same pointer to --help, whatever its wording.
    for (const auto& c : cases) {
        HarvestOptions options;
        std::ostringstream err;
        EXPECT_EQ(ParseHarvestArguments(c.args, options, err), HarvestArgs::Invalid);
        EXPECT_THAT(err.str(), HasSubstr(c.said));
        EXPECT_THAT(err.str(), HasSubstr("Try 'tavrisk-harvest --help'."));
    }
    const std::string usage = HarvestUsage();
    // Each piece starts with "\n  ", so it proves the option opens its own line, padded to the
    // description column. A long name, such as --url-template, puts its text on the next line
    // instead.
    for (const char* const line :
         {"\n  --host HOST          search engine host", "\n  --start N            ", "\n  --interval SECONDS   ",
          "\n  --pages N            ", "\n  --dedupe             ", "\n  --tsv                ",
          "\n  -o FILE              ", "\n  --url-template TEMPLATE\n                       the engine's",
          "\n  --check KEYWORD      ", "\n  --help               show this text\n",
          "(default http://{host}/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word={word}&pn={pn}&cl=3)",
          "3 when the engine asked for verification", "141 when\nstandard output was closed"}) {
        EXPECT_THAT(usage, HasSubstr(line));
    }
}

}  // namespace
}  // namespace tavrisk::harvest_cli
