#include "cli/CliMain.h"

#include "cli/Commands.h"
#include "platform/CommandLine.h"
#include "platform/ErrorReport.h"

#include <cstdio>
#include <ostream>
#include <iostream>
#include <string_view>

namespace tavrisk::cli {

namespace {

struct Entry {
    std::string_view name;
    CommandFn run;
    std::string_view summary;
};

// The subcommands, in the order --help lists them.
const Entry kCommands[] = {
    {"extract", RunExtract, "extract fax numbers from page text / 从网页文本提取传真号码"},
    {"url", RunUrl, "print the query URLs of a keyword list / 输出关键字的搜索网址"},
    {"keywords", RunKeywords, "build a keyword list / 生成关键词列表"},
    {"merge", RunMerge, "merge number files into one sorted file / 合并号码文件"},
};

void PrintUsage(std::ostream& out) {
    out << "Usage: tavrisk-cli COMMAND [OPTIONS] [ARGS]\n"
           "用法：tavrisk-cli 命令 [选项] [参数]\n\nCommands:\n";
    for (const auto& c : kCommands) {
        out << "  " << c.name << "\t" << c.summary << "\n";
    }
    out << "\n'tavrisk-cli COMMAND --help' explains a command.\n"
        << "Exit status: " << StatusCode(ExitStatus::Finished) << " when the command did its work, "
        << StatusCode(ExitStatus::Failed) << " when an error ended it, " << StatusCode(ExitStatus::BadArguments)
        << " for bad arguments.\n";
}

// Runs one command under the guard: an error it raises (the front ends'
// common policy) ends it with status 1 and the message, as the error box
// would show it, in the terminal's encoding, told after the stack has unwound
// (so its temporary files are removed by then). Everything the command wrote
// must reach standard output, or the command fails as well.
int RunGuarded(const Entry& command, const std::vector<std::string>& args, Io& io) {
    int status = StatusCode(ExitStatus::Failed);
    std::string message;
    if (CatchErrors([&] { status = command.run(args, io); },
                    [&message](const std::string& gbkMessage) { message = gbkMessage; })) {
        // A command that failed has said why already.
        if (status != 0 || io.out.flush()) {
            return status;
        }
        message = "Stream write error";
    }
    ReportErrorOnTerminal(io.err, "tavrisk-cli " + std::string(command.name), message);
    return StatusCode(ExitStatus::Failed);
}

}  // namespace

int Run(const std::vector<std::string>& argv, Io& io) {
    if (argv.size() < 2 || argv[1] == "--help" || argv[1] == "-h") {
        PrintUsage(argv.size() < 2 ? io.err : io.out);
        if (argv.size() < 2) {
            return StatusCode(ExitStatus::BadArguments);
        }
        if (!io.out.flush()) {
            ReportErrorOnTerminal(io.err, "tavrisk-cli", "Stream write error");
            return StatusCode(ExitStatus::Failed);
        }
        return StatusCode(ExitStatus::Finished);
    }
    for (const auto& c : kCommands) {
        if (argv[1] == c.name) {
            const std::vector<std::string> args(argv.begin() + 2, argv.end());
            return RunGuarded(c, args, io);
        }
    }
    io.err << "tavrisk-cli: unknown command '" << argv[1] << "'\n";
    PrintUsage(io.err);
    return StatusCode(ExitStatus::BadArguments);
}

int Main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv, argv + argc);
    Io io{std::cin, std::cout, std::cerr};
    return Run(args, io);
}

}  // namespace tavrisk::cli
