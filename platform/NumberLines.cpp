/*
 * Builds number-file text, each number followed by CR LF; NumberLines sums the final length first
 * so the text is allocated once. For {"7","42"} it gives "7\r\n42\r\n".
 */
#include "platform/NumberLines.h"

namespace tavrisk {

void AppendNumberLine(std::string& text, std::string_view number) {
    text += number;
    text += kNumberLineEnd;
}

std::string NumberLines(std::span<const std::string> numbers) {
    std::size_t size = 0;
    for (const std::string& number : numbers) {
        size += number.size() + kNumberLineEnd.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string& number : numbers) {
        AppendNumberLine(text, number);
    }
    return text;
}

}  // namespace tavrisk
