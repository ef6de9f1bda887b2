#include "platform/TerminalText.h"

#include "platform/AsciiCase.h"
#include "platform/TextCodec.h"

#include <cstdlib>

namespace tavrisk {

TerminalEncoding TerminalEncodingOfLocale(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) {
        return TerminalEncoding::Utf8;
    }
    std::string_view codeset = locale.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    std::string name;
    for (const char c : codeset) {
        if (c != '-' && c != '_') {
            name += AsciiLower(c);
        }
    }
    for (const std::string_view chinese : {"gbk", "gb2312", "gb18030", "cp936", "euccn"}) {
        if (name == chinese) {
            return TerminalEncoding::Gbk;
        }
    }
    return TerminalEncoding::Utf8;
}

TerminalEncoding CurrentTerminalEncoding() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return TerminalEncodingOfLocale(value);
        }
    }
    return TerminalEncoding::Utf8;
}

std::string GbkForTerminal(std::string_view gbk, TerminalEncoding encoding) {
    return encoding == TerminalEncoding::Gbk ? std::string(gbk) : FromGbk(gbk);
}

std::string GbkForTerminal(std::string_view gbk) {
    return GbkForTerminal(gbk, CurrentTerminalEncoding());
}

std::string Utf8ForTerminal(std::string_view utf8) {
    return CurrentTerminalEncoding() == TerminalEncoding::Gbk ? ToGbk(utf8) : std::string(utf8);
}

}  // namespace tavrisk
