/*
 * Finds a pattern in text with ASCII letters folded. memchr jumps to each place where the
 * pattern's first byte sits, in either case when it is a letter, and MatchesAt then checks the
 * whole pattern there.
 */
#include "platform/AsciiCase.h"

#include <cstring>

namespace tavrisk {

namespace {

constexpr bool IsAsciiLetter(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Whether pattern matches text at pos, ASCII letter case ignored.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view pattern) {
    // Callers pass pos no greater than last, so this subtraction cannot wrap.
    if (text.size() - pos < pattern.size()) {
        return false;
    }
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (AsciiLower(text[pos + k]) != AsciiLower(pattern[k])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view pattern, std::size_t from) {
    if (pattern.empty() || text.size() < pattern.size()) {
        return std::string_view::npos;
    }
    // For example, a 10-byte text and a 3-byte pattern give last = 7, so starts run 0..7.
    const std::size_t last = text.size() - pattern.size();  // last possible start
    const auto first = static_cast<unsigned char>(pattern[0]);
    const char* data = text.data();
    if (IsAsciiLetter(first)) {
        // Both cases of the letter, each found with memchr; the nearer one is tried first.
        const char* const stop = data + last + 1;
        const auto next = [stop](const char* at, unsigned char c) {
            return at < stop ? static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(stop - at)))
                             : nullptr;
        };
        // Setting or clearing bit 0x20 turns a letter into its other case: 'q' (0x71) gives 'Q'
        // (0x51).
        const auto upper = static_cast<unsigned char>(first & ~0x20U);
        const auto lower = static_cast<unsigned char>(first | 0x20U);
        const char* nextUpper = next(data + from, upper);
        const char* nextLower = next(data + from, lower);
        while (nextUpper != nullptr || nextLower != nullptr) {
            // Taking the nearer hit keeps the search in text order, so the match returned is the
            // leftmost.
            const bool takeUpper = nextLower == nullptr || (nextUpper != nullptr && nextUpper < nextLower);
            const char* hit = takeUpper ? nextUpper : nextLower;
            const auto pos = static_cast<std::size_t>(hit - data);
            if (MatchesAt(text, pos, pattern)) {
                return pos;
            }
            if (takeUpper) {
                nextUpper = next(hit + 1, upper);
            } else {
                nextLower = next(hit + 1, lower);
            }
        }
        return std::string_view::npos;
    }
    std::size_t i = from;
    while (i <= last) {
        // The length last + 1 - i keeps memchr to starts that leave room for the whole pattern.
        const void* hit = std::memchr(data + i, first, last + 1 - i);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (MatchesAt(text, i, pattern)) {
            return i;
        }
        ++i;
    }
    return std::string_view::npos;
}

}  // namespace tavrisk
