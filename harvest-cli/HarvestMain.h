#pragma once

namespace tavrisk::harvest_cli {

// The program: parses argv, runs the harvest (or --check) on the offscreen
// platform, and returns the exit status (an ExitStatus).
int HeadlessHarvestMain(int argc, char** argv);

}  // namespace tavrisk::harvest_cli
