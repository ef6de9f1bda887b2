/*
 * Defines the command line of tavrisk-harvest from one table of options, each with its help text
 * and a handler that writes its value into a HarvestOptions. HarvestCommandLine builds that table
 * bound to a given options object. HarvestUsage builds it over a throwaway object only to render
 * its help, and ParseHarvestArguments parses with it and then applies the rules that span several
 * options. The exit status numbers in the help come from StatusCode, so the text follows
 * ExitStatus, and ArgumentToGbk turns arguments into GBK.
 */
#include "harvest-cli/HarvestOptions.h"

#include "harvest/QueryTemplate.h"
#include "harvest/SearchHost.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/TerminalText.h"
#include "platform/SearchEngine.h"
#include "qt/Texts.h"

#include <QStringDecoder>

#include <ostream>

namespace tavrisk::harvest_cli {

namespace {

// The column the options' help texts start at.
constexpr std::size_t kHelpColumn = 23;

// Turns an exit status into decimal text, so the help quotes the same numbers the program returns.
std::string Status(ExitStatus status) {
    return std::to_string(StatusCode(status));
}

// The options, each with its help and the handler that takes its value into
// options.
CommandLine HarvestCommandLine(HarvestOptions& options) {
    // The default host is spelt into the --host help; HarvestOptions starts from the same
    // Engine().defaultHost.
    const std::string host(Engine().defaultHost);
    std::vector<CommandOption> all({
        {"--host", "HOST",
         "search engine host, optionally with :PORT (default " + host +
             "),\n"
             "in any form a browser takes (127.1 is 127.0.0.1, an IDN\n"
             "name its xn-- form); '/', '?', '#', '@' and blanks are\n"
             "refused",
         TakeSearchHost(options.host)},
        {"--start", "N",
         "index of the first keyword, counted from 0 (default 0); a\n"
         "negative N starts at the first keyword, as does an N at or\n"
         "beyond the end of the list (with a message)",
         [&options](const std::string& value) -> std::optional<std::string> {
             // Kept as text, with no range check here, since the help promises that a negative or
             // too large N falls back to the first keyword. startGiven records that --start
             // appeared at all, even with 0.
             options.start = value;
             options.keeping.startGiven = true;
             return std::nullopt;
         }},
        {"--interval", "SECONDS",
         "seconds between page requests, " + IntervalRangeText() + " (default " + std::to_string(kDefaultInterval) +
             "); the\n"
             "first page is read 8 seconds after it was requested",
         TakeWholeNumber("--interval", kMinInterval, kMaxInterval, IntervalRangeText(), options.interval)},
        {"--pages", "N",
         "result pages per keyword at most, " + PageLimitRangeText() + " (default " +
             std::to_string(kDefaultPageLimit) + ")",
         TakeWholeNumber("--pages", kMinPageLimit, kMaxPageLimit, PageLimitRangeText(), options.pages)},
        {"--dedupe", "", "show a number only the first time it is found", TakeSwitch(options.dedupe)},
        {"--tsv", "",
         "print each number with where it was found, separated by\n"
         "TABs (UTF-8): number, keyword, page offset, page URL,\n"
         "time found (local time)",
         TakeSwitch(options.tsv)},
        {"-o", "FILE",
         "also append every number to FILE (its content is kept),\n"
         "each page's numbers at once, one number per line ending\n"
         "in CR LF; FILE may be neither the keyword file nor the\n"
         "file standard output goes to",
         TakeText(options.output)},
        {"--url-template", "TEMPLATE",
         "the engine's query address: {host}, {word} and {pn} stand\n"
         "for the host, the encoded keyword and the page offset\n"
         "(default " +
             std::string(Engine().queryTemplate) + ")",
         [&options](const std::string& value) -> std::optional<std::string> {
             // TryParse fills why on failure; the handler returns that reason converted for the
             // terminal, and any returned text marks the argument invalid, while nullopt accepts
             // it.
             std::string why;
             options.urlTemplate = QueryTemplate::TryParse(value, why);
             if (!options.urlTemplate) {
                 return GbkForTerminal(why);
             }
             return std::nullopt;
         }},
        {"--private", "", "keep no cookies: a web profile of this run only", TakeSwitch(options.privateProfile)},
        {"--check", "KEYWORD",
         "load the first result page of KEYWORD only and report what\n"
         "it showed (address, title, lines, numbers, next-page link,\n"
         "verification); exit status " +
             Status(ExitStatus::Finished) + " only for a result page with a\nnext-page link, " +
             Status(ExitStatus::Verification) + " for the verification page, else " + Status(ExitStatus::Failed),
         [&options](const std::string& value) -> std::optional<std::string> {
             // --check only sets checking and keeps the keyword as GBK; a keyword file given
             // alongside it is refused afterwards by ParseHarvestArguments.
             options.checking = true;
             options.checkKeyword = ArgumentToGbk(value);
             return std::nullopt;
         }},
    });
    // The --state family comes from the keeping options and is appended after these, so its help
    // lines follow them.
    std::vector<CommandOption> keeping = KeepingCommandOptions(options.keeping);
    all.insert(all.end(), std::make_move_iterator(keeping.begin()), std::make_move_iterator(keeping.end()));
    // --config is in the table for its help text; its handler always refuses, since a --config
    // reaching the parser is not the first argument, the first one being expanded by
    // ExpandHarvestConfig before parsing.
    all.push_back({"--config", "FILE",
                   "(the first argument) take the options from FILE, one\n"
                   "key=value a line, the keys the long option names, list=\n"
                   "the keyword file and o= the output file; the state is\n"
                   "FILE's name with .state for .conf unless state= names one",
                   [](const std::string& /*value*/) -> std::optional<std::string> {
                       return std::string("--config comes first, before any other argument");
                   }});
    return CommandLine(std::move(all));
}

}  // namespace

// Each usage error names the reason, points to --help, and flushes err with endl.
void UsageError(std::ostream& err, const std::string& why) {
    err << "tavrisk-harvest: " << why << "\nTry 'tavrisk-harvest --help'." << std::endl;
}

// The message is GBK; ReportErrorOnTerminal puts it under the program's name for the terminal.
void ReportError(std::ostream& err, const std::string& gbkMessage) {
    ReportErrorOnTerminal(err, "tavrisk-harvest", gbkMessage);
}

std::string HarvestUsage() {
    // This object exists only so the option table can be built: nothing parses into it, and the
    // help is rendered with the option texts starting at kHelpColumn.
    HarvestOptions options;
    return "Usage: tavrisk-harvest [--host HOST] [--start N] [--interval SECONDS] [--pages N]\n"
           "                       [--dedupe] [--tsv] [-o FILE] [--url-template TEMPLATE] [--private]\n"
           "                       [--state FILE [--on-verification stop|wait] [--backoff MIN,MAX]\n"
           "                       [--give-up-after DURATION] [--notify COMMAND]] [--stop-after-dry N]\n"
           "                       KEYWORD_FILE\n"
           "       tavrisk-harvest --config FILE [OPTION...]\n"
           "       tavrisk-harvest --status FILE [--json]\n"
           "       tavrisk-harvest [--host HOST] [--url-template TEMPLATE] --check KEYWORD\n"
           "\n"
           "Runs a fax number search over the keywords of KEYWORD_FILE (GBK text, one\n"
           "query per line) without a window, loading the result pages in an offscreen\n"
           "web view. Every number found is printed to standard output at once, one per\n"
           "line; progress and messages go to standard error.\n"
           "\n" +
           HarvestCommandLine(options).Help(kHelpColumn) +
           "  --help               show this text\n"
           "\n"
           "Ctrl+C stops the run: the page loading then is still read, and the run ends.\n"
           "A second Ctrl+C, SIGTERM or SIGHUP ends the run at once and tells the --start\n"
           "value that resumes it; every number found so far is already printed and in\n"
           "FILE. When standard output is closed (its reader, such as head, has gone),\n"
           "the run ends quietly; the numbers found are in FILE.\n"
           "When the search engine answers with its verification page, the run stops\n"
           "there and tells the --start value that resumes at the interrupted keyword\n"
           "(with --state, started again it resumes by itself; with --on-verification\n"
           "wait it waits and asks again).\n"
           "A run none of whose pages could be loaded (host unknown or unreachable)\n"
           "fails; otherwise the last line counts the pages that could not be loaded,\n"
           "and names the pages that never showed by the time they were to be read.\n"
           "Only pages on the search host are read: a run whose every page the engine\n"
           "sent to another host fails, saying where.\n"
           "Exit status: " +
           Status(ExitStatus::Finished) + " when the run finished, " + Status(ExitStatus::Failed) +
           " when it failed (also when no page\n"
           "could be loaded or none was on the search host, or standard output or FILE\n"
           "could not be written), " +
           Status(ExitStatus::BadArguments) +
           " for bad arguments (also when FILE is the keyword\n"
           "file or standard output's file), " +
           Status(ExitStatus::Verification) + " when the engine asked for verification,\n" +
           Status(ExitStatus::Interrupted) + " when a second Ctrl+C, SIGTERM or SIGHUP ended the run, " +
           Status(ExitStatus::PagesUnread) +
           " when the run\n"
           "finished with pages unread (never shown; named in the last line), " +
           Status(ExitStatus::OutputClosed) +
           " when\n"
           "standard output was closed (as for SIGPIPE).\n";
}

HarvestArgs ParseHarvestArguments(const std::vector<std::string>& args, HarvestOptions& options, std::ostream& err) {
    // Set by the first operand; a second operand makes the operand handler refuse with "one
    // keyword file only".
    bool haveFile = false;
    std::string why;
    const HarvestArgs result = HarvestCommandLine(options).Parse(
        args,
        [&](const std::string& operand) -> std::optional<std::string> {
            if (haveFile) {
                return std::string("one keyword file only");
            }
            options.keywordFile = operand;
            haveFile = true;
            return std::nullopt;
        },
        why);
    // The cross-option rules apply only after a successful parse, in this order: a keeping-option
    // complaint, then --check with a keyword file, then a run with no keyword file, no --check and
    // no --status. Help and a clean Run pass through unchanged, while an Invalid parse reaches
    // UsageError with the reason the parser set.
    const std::string keepingWhy =
        result == HarvestArgs::Run ? CheckKeepingOptions(options.keeping, options.output, haveFile) : std::string();
    if (!keepingWhy.empty()) {
        why = keepingWhy;
    } else if (result == HarvestArgs::Run && options.checking && haveFile) {
        why = "--check takes a keyword, not a keyword file";
    } else if (result == HarvestArgs::Run && !haveFile && !options.checking && options.keeping.statusPath.empty()) {
        why = "no keyword file given";
    } else if (result != HarvestArgs::Invalid) {
        return result;
    }
    UsageError(err, why);
    return HarvestArgs::Invalid;
}

std::string ArgumentToGbk(const std::string& argument) {
    const QByteArray bytes = QByteArray::fromStdString(argument);
    // Stateless, so each argument is decoded on its own; any decoding error returns the original
    // bytes unchanged, taken to be GBK already.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return argument;
    }
    return qt::Gbk(text);
}

}  // namespace tavrisk::harvest_cli
