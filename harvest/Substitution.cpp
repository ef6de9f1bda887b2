/*
 * GBK-aware find-and-replace. IsSecondByte decides whether a position is a character's trail byte,
 * and ReplaceAllInto uses it to reject matches that start mid-character; output is built only once
 * a first match appears, and ReplaceAll falls back to copying the text.
 */
#include "harvest/Substitution.h"

#include "platform/AsciiCase.h"
#include "platform/GbkBytes.h"

namespace tavrisk {

bool IsSecondByte(std::string_view text, std::size_t pos) {
    std::size_t row = 0;
    // Example: for bytes B0 A1 'a', pos 1 has a row of one lead byte, odd, so it is a trail byte;
    // pos 2 has a row of two, even, so it is not.
    while (pos > 0 && IsGbkLeadByte(text[pos - 1])) {
        ++row;
        --pos;
    }
    return (row % 2) == 1;
}

bool ReplaceAllInto(std::string_view text, std::string_view pattern, std::string_view replacement, std::string& out,
                    std::size_t from) {
    std::size_t copied = 0;  // text before this is already in out
    std::size_t search = from;
    bool matched = false;
    while (true) {
        const std::size_t pos = FindIgnoringAsciiCase(text, pattern, search);
        if (pos == std::string_view::npos) {
            break;
        }
        if (IsSecondByte(text, pos)) {
            // Advancing by a single byte still finds a real match that starts on the next
            // character.
            search = pos + 1;
            continue;
        }
        // Clearing only at the first match is what leaves out untouched when nothing matches.
        if (!matched) {
            out.clear();
            matched = true;
        }
        out.append(text.data() + copied, pos - copied);
        out.append(replacement);
        copied = pos + pattern.size();
        search = copied;
    }
    if (matched) {
        out.append(text.data() + copied, text.size() - copied);
    }
    return matched;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::string out;
    if (!ReplaceAllInto(text, pattern, replacement, out)) {
        out.assign(text);
    }
    return out;
}

}  // namespace tavrisk
