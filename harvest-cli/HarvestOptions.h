#pragma once

#include "harvest-cli/RunKeeping.h"
#include "harvest/QueryTemplate.h"
#include "platform/CommandLine.h"
#include "platform/RunOptions.h"
#include "platform/SearchEngine.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::harvest_cli {

// Options of tavrisk-harvest.
struct HarvestOptions {
    std::string host{Engine().defaultHost};
    std::string start = "0";          // what the start prompt would get
    int interval = kDefaultInterval;  // seconds, kMinInterval..kMaxInterval
    int pages = kDefaultPageLimit;    // per keyword, kMinPageLimit..kMaxPageLimit
    bool dedupe = false;
    bool tsv = false;    // print the number's source columns too
    std::string output;  // file the numbers are appended to; empty: none
    std::string keywordFile;
    std::optional<QueryTemplate> urlTemplate;  // the engine's query address; none: the fixed one
    bool checking = false;                     // --check: load one keyword's first page and report on it
    std::string checkKeyword;                  // its keyword, GBK
    bool privateProfile = false;               // --private: no cookies kept from or for other runs
    KeepingOptions keeping;                    // --state, --on-verification, --status and their kin
};

using HarvestArgs = CommandLineResult;

// The program's exit statuses as numbers (ExitStatus names them all).
inline constexpr int kExitVerification = StatusCode(ExitStatus::Verification);
inline constexpr int kExitInterrupted = StatusCode(ExitStatus::Interrupted);
inline constexpr int kExitPagesUnread = StatusCode(ExitStatus::PagesUnread);
inline constexpr int kExitOutputClosed = StatusCode(ExitStatus::OutputClosed);

// Reads the arguments after the program's name. Invalid: the reason is on err.
HarvestArgs ParseHarvestArguments(const std::vector<std::string>& args, HarvestOptions& options, std::ostream& err);
// A command-line argument in the terminal's encoding as GBK: UTF-8 text is
// converted; bytes that are not UTF-8 are taken to be GBK already.
std::string ArgumentToGbk(const std::string& argument);
std::string HarvestUsage();

// A bad command line: the reason and where to read more.
void UsageError(std::ostream& err, const std::string& why);
// An error as the program reports it (the error box's text, in the
// terminal's encoding).
void ReportError(std::ostream& err, const std::string& gbkMessage);

}  // namespace tavrisk::harvest_cli
