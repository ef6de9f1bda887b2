/*
 * Handles the harvest command line's keeping side. It adds option-table entries that fill a
 * KeepingOptions and checks how those options combine. It also prints the --status report, turns a
 * --config file into ordinary arguments, and runs the --notify command. The option handlers write
 * into the KeepingOptions they were given by reference, so that object must outlive the returned
 * table.
 */
#include "harvest-cli/RunKeeping.h"

#include "harvest/RunKeeper.h"
#include "harvest/RunStatus.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/RunLock.h"
#include "platform/ShellCommand.h"
#include "platform/TerminalText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <ostream>

namespace tavrisk::harvest_cli {

// Each entry holds the option, its argument name, its help text and a handler. A handler returns
// an error message, or nullopt when the value was taken.
std::vector<CommandOption> KeepingCommandOptions(KeepingOptions& options) {
    return {
        {"--state", "FILE",
         "keep the run's place in FILE (needs -o): started again with\n"
         "the same FILE, the run goes on at the keyword and page it\n"
         "was reading, with its de-duplication memory; a keyword\n"
         "file changed since is refused unless --start is given",
         TakeText(options.statePath)},
        {"--on-verification", "stop|wait",
         "at the engine's verification page, stop (exit status 3,\n"
         "the default) or wait and then ask for the same page once",
         [&options](const std::string& value) -> std::optional<std::string> {
             if (value == "stop") {
                 options.onVerification = OnVerification::Stop;
             } else if (value == "wait") {
                 options.onVerification = OnVerification::Wait;
             } else {
                 // Only the exact words are taken, so "Wait" or "STOP" is refused.
                 return BadValueMessage("--on-verification", value, "it takes stop or wait");
             }
             return std::nullopt;
         }},
        {"--backoff", "MIN,MAX",
         "the waits: first MIN, doubling up to MAX (at most 24h),\n"
         "each moved by up to 20 % at random (default 15m,4h);\n"
         "durations such as 90s, 15m, 4h",
         [&options](const std::string& value) -> std::optional<std::string> {
             // The range is set only when it parses. A bad value leaves the default backoff in
             // place and returns the message.
             const auto range = ParseBackoffRange(value);
             if (!range) {
                 return BadValueMessage("--backoff", value,
                                        "it takes MIN,MAX, two durations such as 90s, 15m or 4h, MIN at most MAX "
                                        "and MAX at most 24h");
             }
             options.backoff = *range;
             return std::nullopt;
         }},
        {"--give-up-after", "DURATION", "end a row of waits that has lasted this long (exit status 3)",
         [&options](const std::string& value) -> std::optional<std::string> {
             const auto seconds = ParseDurationSeconds(value);
             if (!seconds) {
                 return BadValueMessage("--give-up-after", value, "it takes a duration such as 90s, 15m, 4h or 2d");
             }
             options.giveUpAfter = *seconds;
             return std::nullopt;
         }},
        {"--notify", "COMMAND",
         "run /bin/sh -c COMMAND (at most 30 s) at a verification\n"
         "page and when the run goes on after it, with TAVRISK_EVENT\n"
         "(verification, resumed), TAVRISK_KEYWORD (UTF-8),\n"
         "TAVRISK_PAGE, TAVRISK_URL and TAVRISK_STATE set",
         TakeText(options.notify)},
        {"--stop-after-dry", "N", "leave a keyword after N pages in a row with no new number",
         TakeWholeNumber("--stop-after-dry", 1, 9999, "1 to 9999", options.stopAfterDry)},
        {"--status", "FILE",
         "tell the state of the run kept in FILE (safe while it\n"
         "runs) and end; with --json as one JSON object",
         TakeText(options.statusPath)},
        {"--json", "", "--status as JSON", TakeSwitch(options.json)},
    };
}

// An empty string means the options fit together. --status skips every other check, since it reads
// a state and ends; --json is refused without it.
std::string CheckKeepingOptions(const KeepingOptions& options, const std::string& output, bool haveKeywordFile) {
    if (!options.statusPath.empty()) {
        return haveKeywordFile ? "--status reads a state only; it takes no keyword file" : "";
    }
    if (options.json) return "--json goes with --status";
    if (!options.statePath.empty() && output.empty()) {
        return "--state needs -o: the state records how far the numbers in that file go";
    }
    return {};
}

// Returns the exit status: 0 once the report is written, and 1 for no state, a state that cannot
// be read, or a failed write. A held lock file marks the run as live.
int ShowRunStatus(const KeepingOptions& options, std::ostream& out, std::ostream& err) {
    try {
        const std::optional<RunState> state = LoadRunState(options.statusPath);
        if (!state) {
            err << "tavrisk-harvest: no state in " << options.statusPath << std::endl;
            return 1;
        }
        const bool live = RunLock::IsHeld(RunKeeper::LockPath(options.statusPath));
        const RunStatusReport report = MakeRunStatus(*state, options.statusPath, live, std::time(nullptr));
        out << (options.json ? FormatRunStatusJson(report) : FormatRunStatusText(report)) << std::flush;
        // Checked after the flush, so a closed pipe or full disk gives 1.
        return out ? 0 : 1;
    } catch (const SystemError& e) {
        ReportErrorOnTerminal(err, "tavrisk-harvest", e.Message());
        return 1;
    }
}

// Used only when the first two arguments are --config and a path; otherwise the arguments come
// back unchanged. Lines lose trailing CR, spaces and tabs. Blank lines and lines starting with #,
// ; or [ are skipped, and every other line must be key=value.
std::optional<std::vector<std::string>> ExpandHarvestConfig(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() < 2 || args[0] != "--config") {
        return args;
    }
    const std::string& path = args[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "tavrisk-harvest: cannot read the harvest file " << path << std::endl;
        return std::nullopt;
    }
    std::vector<std::string> expanded;
    std::string list;
    bool haveState = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#' || line[first] == ';' || line[first] == '[') continue;
        const std::size_t equals = line.find('=');
        // An equals sign at the first non-blank character means an empty key, such as "=5".
        if (equals == std::string::npos || equals == first) {
            err << "tavrisk-harvest: " << path << " line " << number
                << ": not key=value: " << EscapeTerminalControls(line) << std::endl;
            return std::nullopt;
        }
        std::string key = line.substr(first, equals - first);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = line.substr(equals + 1);
        value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
        if (key == "list") {
            list = value;
        } else if (key == "dedupe" || key == "tsv" || key == "json" || key == "private") {
            if (value == "1" || value == "true" || value == "yes") expanded.push_back("--" + key);
        } else if (key == "o") {
            expanded.insert(expanded.end(), {"-o", value});
        } else {
            // Any other key becomes --key value, such as "interval = 5" giving --interval 5. The
            // command-line parser judges the key.
            haveState = haveState || key == "state";
            expanded.insert(expanded.end(), {"--" + key, value});
        }
    }
    if (!haveState) {
        // With no state key, the file's path gives one: "jobs/a.conf" becomes "jobs/a.state", and
        // "a.ini" becomes "a.ini.state".
        const std::string base = path.ends_with(".conf") ? path.substr(0, path.size() - 5) : path;
        expanded.insert(expanded.end(), {"--state", base + ".state"});
    }
    // The file's options come first and the remaining command-line arguments after them. The list
    // goes last, as the keyword file argument.
    expanded.insert(expanded.end(), args.begin() + 2, args.end());
    if (!list.empty()) expanded.push_back(list);
    return expanded;
}

// Does nothing without a command. The keyword is passed in UTF-8 and the command is bounded by
// kNotifyLimitMs. A command that fails or overruns is only reported, and the run goes on.
void RunNotify(const std::string& command, const std::string& event, const std::string& gbkKeyword, int page,
               const std::string& url, const std::string& statePath, std::ostream& err) {
    if (command.empty()) return;
    const ShellCommandResult result = RunShellCommand(command,
                                                      {{"TAVRISK_EVENT", event},
                                                       {"TAVRISK_KEYWORD", FromGbk(gbkKeyword)},
                                                       {"TAVRISK_PAGE", std::to_string(page)},
                                                       {"TAVRISK_URL", url},
                                                       {"TAVRISK_STATE", statePath}},
                                                      kNotifyLimitMs);
    if (!result.Succeeded()) {
        err << "tavrisk-harvest: the --notify command for " << event << ' ' << result.Describe(kNotifyLimitMs)
            << "; the run goes on" << std::endl;
    }
}

}  // namespace tavrisk::harvest_cli
