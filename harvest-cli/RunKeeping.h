#pragma once

#include "harvest/Backoff.h"
#include "platform/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::harvest_cli {

// What a run does at the engine's verification page.
enum class OnVerification { Stop, Wait };

// The options of tavrisk-harvest for a run kept in a state file, waiting out
// verification, and reading that state.
struct KeepingOptions {
    std::string statePath;    // --state FILE; empty: none
    bool startGiven = false;  // --start was given
    OnVerification onVerification = OnVerification::Stop;
    std::string notify;  // --notify COMMAND
    BackoffRange backoff;
    std::optional<std::int64_t> giveUpAfter;  // seconds
    std::string statusPath;                   // --status FILE: read that state and end
    bool json = false;                        // --json with --status
    int stopAfterDry = 0;                     // --stop-after-dry N; 0: off
};

// The command-line options of these, taking their values into options.
std::vector<CommandOption> KeepingCommandOptions(KeepingOptions& options);
// Whether the options fit together once all are read: empty, or why not.
std::string CheckKeepingOptions(const KeepingOptions& options, const std::string& output, bool haveKeywordFile);
// --status FILE [--json]: the state's report on out. 0, or 1 with the reason
// on err when there is no state or it cannot be read.
int ShowRunStatus(const KeepingOptions& options, std::ostream& out, std::ostream& err);

// --config FILE (the first two arguments): the options the harvest file
// names, as the command line gives them, followed by the other arguments.
// The file has one "key=value" a line, the keys being the long option names
// ("interval=5", "dedupe=1"), "list=" the keyword file and "o=" the output
// file; blank lines, "#" and ";" comments and a "[section]" line are let be.
// Without a "state=", the state is the file's name with ".state" for
// ".conf". Nothing, with the reason on err, when the file cannot be read or
// holds a line that is none of these.
std::optional<std::vector<std::string>> ExpandHarvestConfig(const std::vector<std::string>& args, std::ostream& err);

// Runs the --notify command for an event (verification, resumed) with at most
// 30 s; a failure is told on err and the run goes on.
void RunNotify(const std::string& command, const std::string& event, const std::string& gbkKeyword, int page,
               const std::string& url, const std::string& statePath, std::ostream& err);
inline constexpr int kNotifyLimitMs = 30000;

}  // namespace tavrisk::harvest_cli
