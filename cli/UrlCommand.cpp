// tavrisk-cli url: the query URLs of a keyword list's result pages.
#include "cli/Commands.h"

#include "files/KeywordImport.h"
#include "harvest/QueryTemplate.h"
#include "harvest/QueryUrl.h"
#include "harvest/SearchHost.h"
#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/RunOptions.h"
#include "platform/StringList.h"
#include "platform/TerminalText.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace tavrisk::cli {

namespace {

void PrintUrlUsage(std::ostream& out) {
    out << "Usage: tavrisk-cli url [--host HOST] [--pages N] [--url-template TEMPLATE] [FILE]\n"
           "用法：tavrisk-cli url [--host 主机] [--pages 页数] [--url-template 地址模板] [文件]\n\n"
           "Prints the URLs of the first N result pages (default 1) of every line of\n"
           "the keyword list FILE (standard input when none), one per line. The list is\n"
           "GBK text; a list that is valid UTF-8 is read as UTF-8.\n"
           "  --host HOST  the search engine's host, optionally with :PORT (default "
        << kDefaultSearchHost
        << "),\n"
           "               written as a browser writes it (127.1 as 127.0.0.1, 例子.test\n"
           "               as xn--fsqu00a.test); '/', '?', '#', '@' and blanks are refused\n"
        << "  --pages N    result pages per keyword, " << PageLimitRangeText()
        << " (default 1)\n"
           "  --url-template TEMPLATE\n"
           "               the engine's query address, {host}, {word} and {pn} standing\n"
           "               for the host, the encoded keyword and the page offset (default\n"
           "               "
        << QueryTemplate::kDefault << ")\n";
}

int UsageError(Io& io, const std::string& message) {
    io.err << "tavrisk-cli url: " << message << "\n";
    PrintUrlUsage(io.err);
    return 2;
}

// A page count of the range written in decimal digits, no more digits than
// the largest count has; or 0.
int ParsePages(const std::string& text) {
    if (text.empty() || text.size() > std::to_string(kMaxPageLimit).size() ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const int pages = std::stoi(text);
    return pages >= kMinPageLimit && pages <= kMaxPageLimit ? pages : 0;
}

class UrlPrinter {
public:
    UrlPrinter(std::ostream& out, std::string_view host, int pages, const QueryTemplate& address)
        : out_(out), host_(host), pages_(pages), address_(address) {}

    void Print(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            const QueryTemplate::KeywordAddress address = address_.ForKeyword(line, host_);
            for (int page = 0; page < pages_; ++page) {
                const std::string url = BuildPageUrl(address.base, page * kPageStep, address.tail);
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

// --url-template's value: the template, or a usage error telling why not.
std::optional<QueryTemplate> ParseUrlTemplate(const std::string& value, std::string& why) {
    try {
        return QueryTemplate::Parse(value);
    } catch (const SystemError& e) {
        why = e.Message();
        return std::nullopt;
    }
}

}  // namespace

int RunUrl(const std::vector<std::string>& args, Io& io) {
    std::string host(kDefaultSearchHost);
    int pages = 1;
    QueryTemplate address;
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintUrlUsage(io.out);
            return 0;
        }
        if (arg == "--url-template") {
            if (i + 1 == args.size()) {
                return UsageError(io, arg + " needs a value");
            }
            std::string why;
            const std::optional<QueryTemplate> parsed = ParseUrlTemplate(args[++i], why);
            if (!parsed) {
                return UsageError(io, why);
            }
            address = *parsed;
            continue;
        }
        if (arg == "--host" || arg == "--pages") {
            if (i + 1 == args.size()) {
                return UsageError(io, arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--host") {
                std::string why;
                if (!CanonicalSearchHost(value, host, why)) {
                    return UsageError(io, "--host '" + EscapeTerminalControls(value) + "': " + why);
                }
            } else {
                pages = ParsePages(value);
                if (pages == 0) {
                    return UsageError(io,
                                      "--pages takes a number from " + PageLimitRangeText() + ", not '" + value + "'");
                }
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError(io, "unknown option '" + arg + "'");
        } else if (file) {
            return UsageError(io, "one keyword list file at most");
        } else {
            file = arg;
        }
    }

    UrlPrinter printer(io.out, host, pages, address);
    if (file && *file != "-") {
        StringList keywords;
        LoadKeywordList(*file, keywords);
        printer.Print(keywords.Items());
    } else {
        // Standard input, block by block, by the same reading and line rules.
        std::vector<std::string> lines;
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
            printer.Print(lines);
            lines.clear();
        }
        splitter.Finish();
        printer.Print(lines);
    }
    return 0;
}

}  // namespace tavrisk::cli
