#pragma once

// The options of a search run as the window, the settings file, the run
// controller and both command-line programs know them: their ranges and
// their start-up values. Here, below the harvest and files libraries,
// because both of them need these. The engine's host and page step are the
// engine's (platform/SearchEngine).

#include "platform/SearchEngine.h"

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
