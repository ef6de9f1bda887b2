#pragma once

#include <string>
#include <string_view>

namespace tavrisk {

// How a terminal wants the system's text: the command-line programs write
// their messages in the encoding the user's locale names.
enum class TerminalEncoding {
    Utf8,  // UTF-8, and every locale that names no Chinese national character set
    Gbk,   // GBK, GB2312, GB18030, CP936 or EUC-CN: GBK bytes show as they are
};

// The encoding a locale name such as "zh_CN.GBK" or "en_US.UTF-8@euro" asks
// for, by its character set (the part after '.', letter case, '-' and '_'
// ignored). A name without one, or an empty name, is UTF-8.
TerminalEncoding TerminalEncodingOfLocale(std::string_view locale);

// This process's terminal encoding: that of the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty.
TerminalEncoding CurrentTerminalEncoding();

// GBK text of the system as a terminal of that encoding shows it: unchanged
// for a GBK terminal, converted otherwise (what GBK cannot decode becomes "?").
std::string GbkForTerminal(std::string_view gbk, TerminalEncoding encoding);
std::string GbkForTerminal(std::string_view gbk);

// UTF-8 text from outside the program (a keyword, a page's title) made safe
// for a terminal: control characters (C0, DEL, C1, line and paragraph
// separators, bidirectional overrides and isolates) become \uXXXX, and a
// backslash is doubled, so that the text can neither send the terminal an
// escape sequence nor forge a line of the program's own.
std::string EscapeTerminalControls(std::string_view utf8);

// GBK text from outside the program, escaped as above, for a terminal of the
// given (or the current) encoding.
std::string UntrustedGbkForTerminal(std::string_view gbk, TerminalEncoding encoding);
std::string UntrustedGbkForTerminal(std::string_view gbk);

// A UTF-8 text of the program (a fixed line of its own) for the terminal.
std::string Utf8ForTerminal(std::string_view utf8);

}  // namespace tavrisk
