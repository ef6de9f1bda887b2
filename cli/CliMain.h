#pragma once

#include "cli/Commands.h"

#include <string>
#include <vector>

namespace tavrisk::cli {

// Runs tavrisk-cli with argv on the given streams.
int Run(const std::vector<std::string>& argv, Io& io);
// The program's entry point over the process's standard streams.
int Main(int argc, char** argv);

}  // namespace tavrisk::cli
