// tavrisk-cli url: the query URLs of a keyword list's result pages.
#include "cli/Commands.h"

#include "files/KeywordImport.h"
#include "harvest/QueryTemplate.h"
#include "harvest/QueryUrl.h"
#include "harvest/SearchHost.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/RunOptions.h"
#include "platform/StringList.h"
#include "platform/SearchEngine.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace tavrisk::cli {

namespace {

// The column the options' help texts start at.
constexpr std::size_t kHelpColumn = 15;

// What the parse fills in. With no options the host is the engine's default, there is one page per
// keyword, and there is no file, which means standard input.
struct UrlOptions {
    std::string host{Engine().defaultHost};
    int pages = 1;
    QueryTemplate address;
    std::optional<std::string> file;
};

// The options, each with its help and the handler that takes its value.
CommandLine UrlCommandLine(UrlOptions& options) {
    // The handlers keep references to options, so options must outlive the returned command line.
    // PrintUrlUsage builds one only for its help text.
    return CommandLine({
        {"--host", "HOST",
         "the search engine's host, optionally with :PORT (default " + std::string(Engine().defaultHost) +
             "),\n"
             "written as a browser writes it (127.1 as 127.0.0.1, 例子.test\n"
             "as xn--fsqu00a.test); '/', '?', '#', '@' and blanks are refused",
         TakeSearchHost(options.host)},
        {"--pages", "N", "result pages per keyword, " + PageLimitRangeText() + " (default 1)",
         TakeWholeNumber("--pages", kMinPageLimit, kMaxPageLimit, PageLimitRangeText(), options.pages)},
        {"--url-template", "TEMPLATE",
         "the engine's query address, {host}, {word} and {pn} standing\n"
         "for the host, the encoded keyword and the page offset (default\n" +
             std::string(Engine().queryTemplate) + ")",
         [&options](const std::string& value) -> std::optional<std::string> {
             // On failure TryParse leaves its reason in why. Returning that message makes the
             // parse Invalid, and UsageError prints it; returning nullopt accepts the value.
             std::string why;
             std::optional<QueryTemplate> parsed = QueryTemplate::TryParse(value, why);
             if (!parsed) {
                 return why;
             }
             options.address = std::move(*parsed);
             return std::nullopt;
         }},
    });
}

// The defaults shown in the option help come from a fresh UrlOptions, not from what was parsed.
void PrintUrlUsage(std::ostream& out) {
    UrlOptions options;
    out << "Usage: tavrisk-cli url [--host HOST] [--pages N] [--url-template TEMPLATE] [FILE]\n"
           "用法：tavrisk-cli url [--host 主机] [--pages 页数] [--url-template 地址模板] [文件]\n\n"
           "Prints the URLs of the first N result pages (default 1) of every line of\n"
           "the keyword list FILE (standard input when none), one per line. The list is\n"
           "GBK text; a list that is valid UTF-8 is read as UTF-8.\n"
        << UrlCommandLine(options).Help(kHelpColumn) << "Exit status: " << StatusCode(ExitStatus::Finished)
        << " when the URLs were printed, " << StatusCode(ExitStatus::Failed) << " when an error ended the command, "
        << StatusCode(ExitStatus::BadArguments) << " for bad\narguments.\n";
}

// The message first, then the full usage, both on standard error; the status tells bad arguments
// apart from a failed run.
int UsageError(Io& io, const std::string& message) {
    io.err << "tavrisk-cli url: " << message << "\n";
    PrintUrlUsage(io.err);
    return StatusCode(ExitStatus::BadArguments);
}

// host_ views the parsed host string and address_ refers to the parsed template, so the UrlOptions
// must outlive the printer, as it does in RunUrl.
class UrlPrinter {
public:
    UrlPrinter(std::ostream& out, std::string_view host, int pages, const QueryTemplate& address)
        : out_(out), host_(host), pages_(pages), address_(address) {}

    void Print(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            // The keyword is put into the address once; each page changes only the offset, which
            // is the page number times the engine's page step. So with --pages 3 the offsets are
            // 0, one step and two steps.
            const QueryTemplate::KeywordAddress address = address_.ForKeyword(line, host_);
            for (int page = 0; page < pages_; ++page) {
                const std::string url = BuildPageUrl(address.base, page * Engine().pageStep, address.tail);
                out_.write(url.data(), static_cast<std::streamsize>(url.size()));
                out_.put('\n');
            }
            // Stop at the first refused write rather than go on into the void.
            if (!out_) {
                ThrowStreamWriteError();
            }
        }
    }

private:
    std::ostream& out_;
    std::string_view host_;
    int pages_;
    const QueryTemplate& address_;
};

}  // namespace

int RunUrl(const std::vector<std::string>& args, Io& io) {
    UrlOptions options;
    std::string why;
    // Operands go to the lambda: the first becomes the file, and a second makes the parse Invalid
    // with the given reason.
    const CommandLineResult parsed = UrlCommandLine(options).Parse(
        args,
        [&options](const std::string& operand) -> std::optional<std::string> {
            if (options.file) {
                return std::string("one keyword list file at most");
            }
            options.file = operand;
            return std::nullopt;
        },
        why);
    if (parsed == CommandLineResult::Help) {
        PrintUrlUsage(io.out);
        return StatusCode(ExitStatus::Finished);
    }
    if (parsed == CommandLineResult::Invalid) {
        return UsageError(io, why);
    }
    const std::optional<std::string>& file = options.file;

    UrlPrinter printer(io.out, options.host, options.pages, options.address);
    // A named file is loaded whole with LoadKeywordList; no file, or "-", reads standard input
    // instead.
    if (file && *file != "-") {
        StringList keywords;
        LoadKeywordList(*file, keywords);
        printer.Print(keywords.Items());
    } else {
        // Standard input, block by block, by the same reading and line rules.
        std::vector<std::string> lines;
        // The splitter appends each complete line to lines and keeps a partial line for the next
        // block; when Feed returns false the reading ends.
        KeywordLineSplitter splitter(lines);
        std::vector<char> block(1 << 16);
        bool more = true;
        while (more && io.in) {
            io.in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const auto n = static_cast<std::size_t>(io.in.gcount());
            if (n == 0) {
                break;
            }
            more = splitter.Feed(std::string_view(block.data(), n));
            // The URLs go out after each block and lines is then emptied, so memory holds one
            // block's lines at a time, not the whole list.
            printer.Print(lines);
            lines.clear();
        }
        // Hands over a last line that has no line end, which the final Print then prints.
        splitter.Finish();
        printer.Print(lines);
    }
    return 0;
}

}  // namespace tavrisk::cli
