#pragma once

#include "harvest-cli/HarvestOptions.h"
#include "harvest/SearchRun.h"

#include <iosfwd>
#include <string>

namespace tavrisk::harvest_cli {

// --check: what one result page showed, reported on err, and the exit
// status: 0 for a result page with a next-page link, kExitVerification for
// the engine's verification page, 1 otherwise (also when it did not load).
int ReportEngineCheck(const std::string& url, bool loaded, const PageSnapshot& page, const std::string& keyword,
                      std::ostream& err);
// --check: loads the first result page of options.checkKeyword in an
// offscreen web view (an application must exist) and reports on it.
int CheckEngine(const HarvestOptions& options, std::ostream& err);

}  // namespace tavrisk::harvest_cli
