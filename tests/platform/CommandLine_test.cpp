#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrisk {
namespace {

// A command line of a switch, a number and a free value, and the operands.
struct Fixture {
    bool flag = false;
    int number = 0;
    std::string name;
    std::vector<std::string> operands;

    CommandLine Line() {
        return CommandLine({
            {"--flag", "", "a switch",
             [this](const std::string&) -> std::optional<std::string> {
                 flag = true;
                 return std::nullopt;
             }},
            {"--number", "N", "a number from 1 to 76,\nsaid on two lines",
             [this](const std::string& value) -> std::optional<std::string> {
                 const std::optional<int> n = ParseWholeNumber(value, 1, 76);
                 if (!n) {
                     return BadNumberMessage("--number", "1 to 76", value);
                 }
                 number = *n;
                 return std::nullopt;
             }},
            {"-o", "FILE", "a file",
             [this](const std::string& value) -> std::optional<std::string> {
                 name = value;
                 return std::nullopt;
             }},
            {"--a-long-option-name", "VALUE", "on a line of its own",
             [](const std::string&) -> std::optional<std::string> { return std::nullopt; }},
        });
    }

    CommandLineResult Parse(const std::vector<std::string>& args, std::string& why) {
        return Line().Parse(
            args,
            [this](const std::string& operand) -> std::optional<std::string> {
                if (operand == "refused") {
                    return std::string("no such operand");
                }
                operands.push_back(operand);
                return std::nullopt;
            },
            why);
    }
};

TEST(CommandLine, ReadsOptionsAndOperandsInOrderAndRefusesWithOneWording) {
    struct Case {
        std::vector<std::string> args;
        CommandLineResult result;
        std::string why;
    };
    const Case cases[] = {
        {{"--flag", "--number", "7", "-o", "-", "a", "-"}, CommandLineResult::Run, ""},
        {{"--number", "007"}, CommandLineResult::Run, ""},
        {{"--number"}, CommandLineResult::Invalid, "--number needs a value"},
        {{"--number", "77"}, CommandLineResult::Invalid, "--number takes a whole number from 1 to 76, not '77'"},
        {{"--number", "0"}, CommandLineResult::Invalid, "--number takes a whole number from 1 to 76, not '0'"},
        {{"--number", "-1"}, CommandLineResult::Invalid, "--number takes a whole number from 1 to 76, not '-1'"},
        {{"--number", "5s"}, CommandLineResult::Invalid, "--number takes a whole number from 1 to 76, not '5s'"},
        {{"--number", "\x1b[2J"},
         CommandLineResult::Invalid,
         "--number takes a whole number from 1 to 76, not '\\u001b[2J'"},
        {{"--nope", "--help"}, CommandLineResult::Invalid, "unknown option '--nope'"},
        {{"a", "refused"}, CommandLineResult::Invalid, "no such operand"},
        {{"--number", "0", "--help"},
         CommandLineResult::Invalid,
         "--number takes a whole number from 1 to 76, not '0'"},
        {{"--flag", "--help", "--nope"}, CommandLineResult::Help, ""},
        {{"-h"}, CommandLineResult::Help, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::string why;
        EXPECT_EQ(f.Parse(c.args, why), c.result) << c.args[0];
        EXPECT_EQ(why, c.why) << c.args[0];
    }
    Fixture f;
    std::string why;
    ASSERT_EQ(f.Parse({"--flag", "--number", "7", "-o", "-", "a", "-"}, why), CommandLineResult::Run);
    EXPECT_TRUE(f.flag);
    EXPECT_EQ(f.number, 7);
    EXPECT_EQ(f.name, "-");
    EXPECT_EQ(f.operands, (std::vector<std::string>{"a", "-"}));
}

TEST(CommandLine, TheHelpSetsEachOptionsTextInOneColumn) {
    Fixture f;
    EXPECT_EQ(f.Line().Help(16),
              "  --flag        a switch\n"
              "  --number N    a number from 1 to 76,\n"
              "                said on two lines\n"
              "  -o FILE       a file\n"
              "  --a-long-option-name VALUE\n"
              "                on a line of its own\n");
}

TEST(CommandLine, WholeNumbersAndTheExitStatuses) {
    EXPECT_EQ(ParseWholeNumber("1000", 1, 1000), 1000);
    EXPECT_EQ(ParseWholeNumber("000000005", 1, 1000), 5);
    EXPECT_EQ(ParseWholeNumber("0000000005", 1, 1000), std::nullopt);
    EXPECT_EQ(ParseWholeNumber("99999999999", 1, 1000), std::nullopt);
    EXPECT_EQ(ParseWholeNumber("", 0, 1), std::nullopt);
    EXPECT_EQ(ParseWholeNumber(" 1", 0, 1), std::nullopt);
    EXPECT_EQ(ParseWholeNumber("+1", 0, 1), std::nullopt);
    // The statuses scripts test for: a program ended by SIGPIPE shows 141.
    EXPECT_EQ(StatusCode(ExitStatus::BadArguments), 2);
    EXPECT_EQ(StatusCode(ExitStatus::PagesUnread), 5);
    EXPECT_EQ(StatusCode(ExitStatus::OutputClosed), 141);
}

}  // namespace
}  // namespace tavrisk
