#include "platform/TerminalText.h"

#include "platform/AsciiCase.h"
#include "platform/TextCodec.h"

#include <cstdlib>

namespace tavrisk {

TerminalEncoding TerminalEncodingOfLocale(std::string_view locale) {
    // The codeset lies between the dot and an optional "@": "zh_CN.GB18030@euro" gives "GB18030",
    // which becomes "gb18030" once lowered with dashes and underscores removed, just as "EUC-CN"
    // becomes "euccn". A locale with no dot, such as "C", counts as UTF-8.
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
    // The first non-empty variable decides, in the order of precedence POSIX gives them.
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

namespace {

bool IsTerminalControl(char32_t u) {
    // Covers the C0 controls, DEL and the C1 controls, the line and paragraph separators, and the
    // bidirectional embedding, override and isolate characters.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

std::string EscapeTerminalControls(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t u = 0;
        std::size_t length = DecodeUtf8At(utf8, i, u);
        if (length == 0) {
            length = 1;
            u = 0xFFFD;  // a stray byte: no control of its own, kept as it is
        }
        if (IsTerminalControl(u)) {
            escaped += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                escaped += kHex[(u >> static_cast<unsigned>(shift)) & 0xFU];
            }
        } else if (u == '\\') {
            escaped += "\\\\";
        } else {
            escaped.append(utf8.substr(i, length));
        }
        i += length;
    }
    return escaped;
}

std::string UntrustedGbkForTerminal(std::string_view gbk, TerminalEncoding encoding) {
    const std::string escaped = EscapeTerminalControls(FromGbk(gbk));
    return encoding == TerminalEncoding::Gbk ? ToGbk(escaped) : escaped;
}

std::string UntrustedGbkForTerminal(std::string_view gbk) {
    return UntrustedGbkForTerminal(gbk, CurrentTerminalEncoding());
}

std::string Utf8ForTerminal(std::string_view utf8) {
    return CurrentTerminalEncoding() == TerminalEncoding::Gbk ? ToGbk(utf8) : std::string(utf8);
}

}  // namespace tavrisk
