#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tavrisk::cli {

// The streams a command works on, so tests can run commands in memory.
struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// A subcommand: its arguments after the subcommand's name; returns the exit
// status (an ExitStatus of platform/CommandLine).
using CommandFn = int (*)(const std::vector<std::string>& args, Io& io);

// Each subcommand lives in its own file (ExtractCommand.cpp, UrlCommand.cpp, ...).
int RunExtract(const std::vector<std::string>& args, Io& io);
int RunUrl(const std::vector<std::string>& args, Io& io);
int RunKeywords(const std::vector<std::string>& args, Io& io);
int RunMerge(const std::vector<std::string>& args, Io& io);

}  // namespace tavrisk::cli
