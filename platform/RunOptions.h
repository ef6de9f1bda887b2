#pragma once

// The options of a search run as the window, the settings file, the run
// controller and both command-line programs know them: their ranges, their
// start-up values, the page step and the engine's host. Here, below the
// harvest and files libraries, because both of them need these.

#include <algorithm>
#include <string>
#include <string_view>

namespace tavrisk {

// Seconds between two page requests.
inline constexpr int kMinInterval = 1;
inline constexpr int kMaxInterval = 1000;
inline constexpr int kDefaultInterval = 5;

// Result pages read per keyword at most.
inline constexpr int kMinPageLimit = 1;
inline constexpr int kMaxPageLimit = 76;
inline constexpr int kDefaultPageLimit = 76;

// Results on one page: the step of the query's page offset ("pn=") from one
// result page to the next (0, 10, 20, ...).
inline constexpr int kPageStep = 10;

// The search engine's host when the settings file or the command line names
// no other.
inline constexpr std::string_view kDefaultSearchHost = "www.baidu.com";

// A value brought to the nearer end of its range when it lies outside it.
constexpr int IntervalInRange(int seconds) {
    return std::clamp(seconds, kMinInterval, kMaxInterval);
}
constexpr int PageLimitInRange(int pages) {
    return std::clamp(pages, kMinPageLimit, kMaxPageLimit);
}

// The ranges as the command lines' help and messages state them: "1 to 1000",
// "1 to 76".
inline std::string IntervalRangeText() {
    return std::to_string(kMinInterval) + " to " + std::to_string(kMaxInterval);
}
inline std::string PageLimitRangeText() {
    return std::to_string(kMinPageLimit) + " to " + std::to_string(kMaxPageLimit);
}

}  // namespace tavrisk
