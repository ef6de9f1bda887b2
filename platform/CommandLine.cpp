/*
 * Checks a program's arguments against a list of declared options and builds the options' help
 * text. Parse walks the arguments once. Each matched option hands its taker the argument after it
 * when the option has a value, and the first refusal ends the walk with its message in why. The
 * takers made here store into variables the caller holds by reference, so those variables must
 * outlive every Parse that uses them. Any user text in a message goes through
 * EscapeTerminalControls.
 */
#include "platform/CommandLine.h"

#include "platform/TerminalText.h"

#include <algorithm>

namespace tavrisk {

CommandLineResult CommandLine::Parse(const std::vector<std::string>& args,
                                     const std::function<std::optional<std::string>(const std::string&)>& operand,
                                     std::string& why) const {
    const auto refuse = [&why](std::string message) {
        why = std::move(message);
        return CommandLineResult::Invalid;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // This is tested before the option list, so it wins over an option of the same name. It is
        // only reached, though, if no earlier argument was refused, and it is skipped when "-h"
        // was consumed as another option's value.
        if (arg == "--help" || arg == "-h") {
            return CommandLineResult::Help;
        }
        const auto option =
            std::find_if(options_.begin(), options_.end(), [&arg](const CommandOption& o) { return o.name == arg; });
        std::optional<std::string> refused;
        if (option != options_.end()) {
            std::string value;
            if (!option->value.empty()) {
                // An option that needs a value is refused when it is the last argument. Otherwise
                // i steps past the value so the value is not read again as an argument of its own.
                if (i + 1 == args.size()) {
                    return refuse(MissingValueMessage(arg));
                }
                value = args[++i];
            }
            refused = option->take(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            refused = UnknownOptionMessage(arg);
        } else {
            refused = operand(arg);
        }
        if (refused) {
            return refuse(std::move(*refused));
        }
    }
    return CommandLineResult::Run;
}

std::string CommandLine::Help(std::size_t column) const {
    std::string help;
    const std::string indent(column, ' ');
    for (const CommandOption& option : options_) {
        std::string head = "  " + option.name;
        if (!option.value.empty()) {
            head += ' ' + option.value;
        }
        help += head;
        // Two blanks must separate the name from the text. With column 24, "  --pages N" is 11
        // bytes, so 13 spaces pad it to column 24. A 23-byte head would leave one blank, so its
        // text starts on the next line after the indent.
        if (head.size() + 2 > column) {
            help += '\n';
            help += indent;
        } else {
            help.append(column - head.size(), ' ');
        }
        for (const char c : option.help) {
            help += c;
            // Each line break in the help is followed by the indent, so the further lines line up
            // under the first.
            if (c == '\n') {
                help += indent;
            }
        }
        help += '\n';
    }
    return help;
}

std::optional<int> ParseWholeNumber(std::string_view text, int low, int high) {
    // Nine digits at most: no int overflows on the way.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        // At most nine digits means at most 999999999, which is far below the largest int, so this
        // sum cannot overflow.
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::string MissingValueMessage(std::string_view option) {
    return std::string(option) + " needs a value";
}

std::string UnknownOptionMessage(std::string_view argument) {
    return "unknown option '" + EscapeTerminalControls(argument) + "'";
}

std::string BadNumberMessage(std::string_view option, std::string_view range, std::string_view value) {
    return std::string(option) + " takes a whole number from " + std::string(range) + ", not '" +
           EscapeTerminalControls(value) + "'";
}

OptionTaker TakeWholeNumber(std::string option, int low, int high, std::string range, int& into) {
    return [option = std::move(option), low, high, range = std::move(range),
            &into](const std::string& value) -> std::optional<std::string> {
        const std::optional<int> number = ParseWholeNumber(value, low, high);
        if (!number) {
            return BadNumberMessage(option, range, value);
        }
        into = *number;
        return std::nullopt;
    };
}

OptionTaker TakeText(std::string& into) {
    return [&into](const std::string& value) -> std::optional<std::string> {
        into = value;
        return std::nullopt;
    };
}

OptionTaker TakeSwitch(bool& into) {
    return [&into](const std::string& /*value*/) -> std::optional<std::string> {
        into = true;
        return std::nullopt;
    };
}

std::string BadValueMessage(std::string_view option, std::string_view value, std::string_view why) {
    return std::string(option) + " '" + EscapeTerminalControls(value) + "': " + std::string(why);
}

}  // namespace tavrisk
