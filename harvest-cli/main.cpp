/*
 * Entry point passing argc and argv to HeadlessHarvestMain and returning its exit status.
 */
#include "harvest-cli/HarvestMain.h"

int main(int argc, char** argv) {
    return tavrisk::harvest_cli::HeadlessHarvestMain(argc, argv);
}
