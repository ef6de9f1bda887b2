/*
 * Builds error text: the GBK message a SystemError keeps, the error box's text with a closing full
 * stop, and a pattern with one placeholder filled in.
 */
#include "platform/Error.h"

#include "platform/GbkBytes.h"

#include <cstddef>

namespace tavrisk {

SystemError::SystemError(std::string gbkMessage) : std::runtime_error(gbkMessage), message_(std::move(gbkMessage)) {}

std::string ErrorBoxText(std::string_view gbkMessage) {
    std::string text(gbkMessage);
    // Walk the characters from the start: a lead byte takes the byte after it.
    std::size_t lastStart = std::string_view::npos;
    // Finding where the last character starts keeps the second byte of a double-byte character
    // from being taken for a final punctuation mark.
    for (std::size_t i = 0; i < gbkMessage.size();) {
        lastStart = i;
        i += GbkCharLength(gbkMessage, i);
    }
    // "Disk full" becomes "Disk full.", while "Done." stays as it is.
    if (lastStart != std::string_view::npos && static_cast<unsigned char>(gbkMessage[lastStart]) > '.') {
        text.push_back('.');
    }
    return text;
}

std::string FormatMessage(std::string_view pattern, std::string_view arg) {
    // Only the first %s or %d is replaced, by arg as given; a pattern without one is returned
    // unchanged.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '%' && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            std::string out(pattern.substr(0, i));
            out.append(arg);
            out.append(pattern.substr(i + 2));
            return out;
        }
    }
    return std::string(pattern);
}

}  // namespace tavrisk
