#pragma once

// The command lines of both programs read their options one way: each option
// is declared once, with the help line its usage text shows, and the
// handler that takes its value; a missing value, an unknown option and a bad
// number are worded alike everywhere.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk {

// The exit statuses of tavrisk-cli and tavrisk-harvest, as their help names
// them.
enum class ExitStatus : int {
    Finished = 0,             // the work is done
    Failed = 1,               // an error ended it (its message is on standard error)
    BadArguments = 2,         // the command line was refused; nothing was done
    Verification = 3,         // the search engine asked for verification
    Interrupted = 4,          // a second Ctrl+C, SIGTERM or SIGHUP ended the run at once
    PagesUnread = 5,          // the run finished, some of its pages never showed
    OutputClosed = 128 + 13,  // standard output was closed (as for SIGPIPE)
};

constexpr int StatusCode(ExitStatus status) {
    return static_cast<int>(status);
}

// Takes an option's value: nothing, or why it is refused.
using OptionTaker = std::function<std::optional<std::string>(const std::string& value)>;

// One option of a command line.
struct CommandOption {
    std::string name;   // "--pages", "-o"
    std::string value;  // what its value is called in the help ("N"); empty for a switch
    // The help text; its further lines ('\n') are set under the first.
    std::string help;
    // Takes the value (empty for a switch): nothing, or why it is refused.
    OptionTaker take;
};

// How a command line was read.
enum class CommandLineResult { Run, Help, Invalid };

class CommandLine {
public:
    explicit CommandLine(std::vector<CommandOption> options) : options_(std::move(options)) {}

    // Reads args in order: --help or -h asks for the help at once; an option
    // takes the argument after it when it has a value; an argument that
    // begins with '-' (and is not "-" alone) and names no option is refused;
    // anything else goes to operand, which may refuse it. Invalid: the first
    // refusal is in why.
    CommandLineResult Parse(const std::vector<std::string>& args,
                            const std::function<std::optional<std::string>(const std::string&)>& operand,
                            std::string& why) const;

    // The options' help: "  --name VALUE" and the text from the given
    // column, or on a line of its own when the name reaches the column.
    [[nodiscard]] std::string Help(std::size_t column) const;

    [[nodiscard]] const std::vector<CommandOption>& Options() const { return options_; }

private:
    std::vector<CommandOption> options_;
};

// A whole number from low to high written in decimal digits only (no sign,
// no blanks, nine digits at most); nothing otherwise.
std::optional<int> ParseWholeNumber(std::string_view text, int low, int high);

// The taker of an option whose value is a whole number from low to high
// (range: how the help words it, "1 to 76"), stored into into.
OptionTaker TakeWholeNumber(std::string option, int low, int high, std::string range, int& into);

// The takers of an option whose value is stored as written, and of a switch
// that sets a flag.
OptionTaker TakeText(std::string& into);
OptionTaker TakeSwitch(bool& into);

// The wordings of a refused argument.
std::string MissingValueMessage(std::string_view option);
std::string UnknownOptionMessage(std::string_view argument);
// "--pages takes a whole number from 1 to 76, not 'x'"
std::string BadNumberMessage(std::string_view option, std::string_view range, std::string_view value);
// "--host 'x': why"
std::string BadValueMessage(std::string_view option, std::string_view value, std::string_view why);

}  // namespace tavrisk
