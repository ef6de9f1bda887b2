#pragma once

#include <string>
#include <string_view>

namespace tavrisk {

// GBK (code page 936) <-> UTF-8, used only at the edges: what a widget shows,
// what a widget or the web view gives back, file names in messages.
// A character that GBK cannot hold becomes "?", except a NO-BREAK SPACE
// (U+00A0), which becomes a plain space; a GBK byte sequence that does not
// decode becomes "?".
std::string ToGbk(std::string_view utf8);
std::string FromGbk(std::string_view gbk);

// The code point of the UTF-8 sequence that starts at text[i]: its length in
// bytes, with the code point in u; 0 when no valid sequence starts there (a
// stray or overlong byte, a surrogate, a sequence cut short).
std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& u);

}  // namespace tavrisk
