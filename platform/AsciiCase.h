#pragma once

#include <cstddef>
#include <string_view>

namespace tavrisk {

// Letter case of ASCII text, the same in every locale: only 'A'..'Z' and
// 'a'..'z' have a case; every other byte, GBK bytes included, is itself.

constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a and b are the same bytes once ASCII letters are folded.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The first position at or after from where pattern occurs in text, ASCII
// letters compared without regard to case, at any byte (GBK character
// boundaries are not looked at); npos when there is none or pattern is empty.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view pattern, std::size_t from = 0);

}  // namespace tavrisk
