#pragma once

#include <cstddef>
#include <string_view>

namespace tavrisk {

// The byte rules of GBK text (code page 936) that code walking GBK bytes
// needs: a character is one byte below 0x80 (and 0x80 and 0xFF, which GBK
// leaves unused, stand alone too), or a lead byte 0x81..0xFE with one byte
// after it.

// Whether b can start a two-byte character.
constexpr bool IsGbkLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
constexpr bool IsGbkLeadByte(char c) {
    return IsGbkLeadByte(static_cast<unsigned char>(c));
}

// Whether b can be the second byte of a two-byte character: 0x40..0xFE
// except 0x7F.
constexpr bool IsGbkTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// How many bytes the character starting at text[i] (i < text.size()) takes
// when a lead byte is trusted to take the byte after it, whatever that byte
// is: 2 for a lead byte that is not the last byte, otherwise 1.
constexpr std::size_t GbkCharLength(std::string_view text, std::size_t i) {
    return IsGbkLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace tavrisk
