#include "harvest-cli/RunKeeping.h"

#include "harvest/RunKeeper.h"
#include "harvest/RunStatus.h"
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

std::optional<std::string> ParseKeepingOption(const std::vector<std::string>& args, std::size_t& i,
                                              KeepingOptions& options) {
    const std::string& arg = args[i];
    if (arg == "--json") {
        options.json = true;
        return std::string();
    }
    if (arg != "--state" && arg != "--on-verification" && arg != "--notify" && arg != "--backoff" &&
        arg != "--give-up-after" && arg != "--status" && arg != "--stop-after-dry") {
        return std::nullopt;
    }
    if (i + 1 == args.size()) return arg + " needs a value";
    const std::string& value = args[++i];
    if (arg == "--state") {
        options.statePath = value;
    } else if (arg == "--status") {
        options.statusPath = value;
    } else if (arg == "--notify") {
        options.notify = value;
    } else if (arg == "--on-verification") {
        if (value == "stop")
            options.onVerification = OnVerification::Stop;
        else if (value == "wait")
            options.onVerification = OnVerification::Wait;
        else
            return "--on-verification takes stop or wait, not " + EscapeTerminalControls(value);
    } else if (arg == "--backoff") {
        const auto range = ParseBackoffRange(value);
        if (!range) {
            return "--backoff takes MIN,MAX, two durations such as 90s, 15m or 4h with MIN at most MAX and MAX at "
                   "most 24h, not " +
                   EscapeTerminalControls(value);
        }
        options.backoff = *range;
    } else if (arg == "--give-up-after") {
        const auto seconds = ParseDurationSeconds(value);
        if (!seconds)
            return "--give-up-after takes a duration such as 90s, 15m, 4h or 2d, not " + EscapeTerminalControls(value);
        options.giveUpAfter = *seconds;
    } else {
        int n = 0;
        bool ok = !value.empty() && value.size() <= 4;
        for (const char c : value) {
            ok = ok && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        if (!ok || n < 1)
            return "--stop-after-dry takes a whole number of pages from 1 to 9999, not " +
                   EscapeTerminalControls(value);
        options.stopAfterDry = n;
    }
    return std::string();
}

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

std::string KeepingUsage() {
    return "  --state FILE         keep the run's place in FILE (needs -o): started again with\n"
           "                       the same FILE, the run goes on at the keyword and page it\n"
           "                       was reading, with its de-duplication memory; a keyword\n"
           "                       file changed since is refused unless --start is given\n"
           "  --on-verification stop|wait\n"
           "                       at the engine's verification page, stop (exit 3, the\n"
           "                       default) or wait and ask for the same page again\n"
           "  --backoff MIN,MAX    the waits: first MIN, doubling up to MAX, each moved by up\n"
           "                       to 20 % at random (default 15m,4h; 90s, 15m, 4h, 2d)\n"
           "  --give-up-after DURATION\n"
           "                       end a wait that has lasted this long with exit status 3\n"
           "  --notify COMMAND     run /bin/sh -c COMMAND (at most 30 s) at a verification\n"
           "                       page and when the run goes on after it, with\n"
           "                       TAVRISK_EVENT (verification, resumed), TAVRISK_KEYWORD\n"
           "                       (UTF-8), TAVRISK_PAGE, TAVRISK_URL and TAVRISK_STATE\n"
           "  --stop-after-dry N   leave a keyword after N pages in a row with no new number\n"
           "  --config FILE        (first) take the options from FILE, one key=value a line\n"
           "                       with the long option names as keys, list= the keyword\n"
           "                       file and o= the output file; the state is FILE's name\n"
           "                       with .state for .conf unless state= names one\n"
           "  --status FILE [--json]\n"
           "                       tell the state of the run kept in FILE (safe while it\n"
           "                       runs) and end\n";
}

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
        return out ? 0 : 1;
    } catch (const SystemError& e) {
        ReportErrorOnTerminal(err, "tavrisk-harvest", e.Message());
        return 1;
    }
}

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
        } else if (key == "dedupe" || key == "tsv" || key == "json") {
            if (value == "1" || value == "true" || value == "yes") expanded.push_back("--" + key);
        } else if (key == "o") {
            expanded.insert(expanded.end(), {"-o", value});
        } else {
            haveState = haveState || key == "state";
            expanded.insert(expanded.end(), {"--" + key, value});
        }
    }
    if (!haveState) {
        const std::string base = path.ends_with(".conf") ? path.substr(0, path.size() - 5) : path;
        expanded.insert(expanded.end(), {"--state", base + ".state"});
    }
    expanded.insert(expanded.end(), args.begin() + 2, args.end());
    if (!list.empty()) expanded.push_back(list);
    return expanded;
}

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
