/*
 * Tests which encoding the terminal is taken to use and how text is converted for it.
 * TerminalEncodingOfLocale maps a locale name to GBK or UTF-8. CurrentTerminalEncoding applies it
 * to the first non-empty locale variable. The conversions take the encoding explicitly or read the
 * environment at the call. Untrusted text has its control characters escaped before conversion.
 * The tests change LC_ALL, LC_CTYPE and LANG process-wide, then unset them so later tests start
 * clean.
 */
#include "platform/TerminalText.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavrisk {
namespace {

TEST(TerminalText, TheLocalesCharacterSetChoosesTheEncoding) {
    struct Case {
        const char* locale;
        TerminalEncoding encoding;
    };
    // The character set after the dot decides, in any letter case and with or without a hyphen.
    // GBK, GB2312, GB18030, CP936 and EUC-CN all mean GBK, and a modifier after "@" is ignored.
    // Any other set, no set at all, an empty name or a longer name such as GBKX falls back to
    // UTF-8.
    const Case cases[] = {
        {"zh_CN.GBK", TerminalEncoding::Gbk},
        {"zh_CN.gbk", TerminalEncoding::Gbk},
        {"zh_CN.GB2312", TerminalEncoding::Gbk},
        {"zh_CN.GB18030", TerminalEncoding::Gbk},
        {"zh_CN.gb-18030", TerminalEncoding::Gbk},
        {"zh_CN.CP936", TerminalEncoding::Gbk},
        {"zh_CN.EUC-CN", TerminalEncoding::Gbk},
        {"zh_CN.GBK@stroke", TerminalEncoding::Gbk},
        {"zh_CN.UTF-8", TerminalEncoding::Utf8},
        {"en_US.utf8", TerminalEncoding::Utf8},
        {"zh_TW.BIG5", TerminalEncoding::Utf8},
        {"C.UTF-8", TerminalEncoding::Utf8},
        {"C", TerminalEncoding::Utf8},
        {"POSIX", TerminalEncoding::Utf8},
        {"zh_CN", TerminalEncoding::Utf8},
        {"de_DE@euro", TerminalEncoding::Utf8},
        {"", TerminalEncoding::Utf8},
        {"zh_CN.GBKX", TerminalEncoding::Utf8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TerminalEncodingOfLocale(c.locale), c.encoding) << c.locale;
    }
}

// LC_ALL overrides LC_CTYPE, which overrides LANG; an empty one does not count.
TEST(TerminalText, TheFirstLocaleVariableSetDecides) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        TerminalEncoding encoding;
    };
    // In the fifth case, the empty LC_ALL and LANG are passed over and LC_CTYPE decides. In the
    // last case, LC_ALL's "C" wins even though LC_CTYPE names GBK.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, TerminalEncoding::Utf8},
        {nullptr, nullptr, "zh_CN.GBK", TerminalEncoding::Gbk},
        {nullptr, "C.UTF-8", "zh_CN.GBK", TerminalEncoding::Utf8},
        {"zh_CN.GB18030", "C.UTF-8", "en_US.UTF-8", TerminalEncoding::Gbk},
        {"", "zh_CN.GBK", "", TerminalEncoding::Gbk},
        {"C", "zh_CN.GBK", nullptr, TerminalEncoding::Utf8},
    };
    const auto put = [](const char* name, const char* value) {
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    };
    for (const Case& c : cases) {
        put("LC_ALL", c.lcAll);
        put("LC_CTYPE", c.lcCtype);
        put("LANG", c.lang);
        EXPECT_EQ(CurrentTerminalEncoding(), c.encoding)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcCtype ? c.lcCtype : "-") << ' ' << (c.lang ? c.lang : "-");
    }
    // Unsetting rather than restoring leaves no locale variable for the tests that follow.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
}

TEST(TerminalText, GbkTextReachesEachTerminalReadable) {
    const std::string gbk = ToGbk("文件合并整理完毕！共计：2");
    // A GBK terminal gets the bytes unchanged, a UTF-8 terminal gets them decoded, and plain ASCII
    // is the same either way.
    EXPECT_EQ(GbkForTerminal(gbk, TerminalEncoding::Gbk), gbk);
    EXPECT_EQ(GbkForTerminal(gbk, TerminalEncoding::Utf8), "文件合并整理完毕！共计：2");
    EXPECT_EQ(GbkForTerminal("Cannot open file /tmp/a.txt", TerminalEncoding::Gbk), "Cannot open file /tmp/a.txt");

    // With no encoding given, each call reads the locale variables again, so changing LC_ALL
    // between calls changes the result.
    setenv("LC_ALL", "zh_CN.GBK", 1);
    EXPECT_EQ(Utf8ForTerminal("搜索已经结束！"), ToGbk("搜索已经结束！"));
    EXPECT_EQ(GbkForTerminal(gbk), gbk);
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(Utf8ForTerminal("搜索已经结束！"), "搜索已经结束！");
    EXPECT_EQ(GbkForTerminal(gbk), "文件合并整理完毕！共计：2");
    unsetenv("LC_ALL");
}

// Text from outside (a keyword line, a page's title) can neither send the
// terminal an escape sequence nor start a line of its own.
TEST(TerminalText, UntrustedTextCannotControlTheTerminal) {
    struct Case {
        std::string utf8;
        std::string shown;
    };
    // A control character becomes a backslash, "u" and four lowercase hex digits. This covers C0
    // codes, DEL, C1 codes, bidirectional overrides and isolates, and the line separator. Escaping
    // CR and LF keeps outside text on one terminal line.
    const Case cases[] = {
        {"传真 0571", "传真 0571"},
        {"a\x1b]0;owned\x07"
         "b",
         "a\\u001b]0;owned\\u0007b"},
        {"line\r\nkeyword 9 of 9", "line\\u000d\\u000akeyword 9 of 9"},
        {"del\x7f", "del\\u007f"},
        {"csi\u009b31m", "csi\\u009b31m"},                 // C1 CSI
        {"rtl\u202eevil\u2066", "rtl\\u202eevil\\u2066"},  // bidirectional override, isolate
        {"sep\u2028", "sep\\u2028"},
        {"forged \\u001b", "forged \\\\u001b"},  // a backslash is doubled: no escape is forged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeTerminalControls(c.utf8), c.shown) << c.utf8;
    }
    // The escaping happens on the decoded text. A UTF-8 terminal then gets the escaped UTF-8, and
    // a GBK terminal gets the same text converted back to GBK.
    const std::string keyword = ToGbk("传真\x1b[2J");
    EXPECT_EQ(UntrustedGbkForTerminal(keyword, TerminalEncoding::Utf8), "传真\\u001b[2J");
    EXPECT_EQ(UntrustedGbkForTerminal(keyword, TerminalEncoding::Gbk), ToGbk("传真\\u001b[2J"));
}

}  // namespace
}  // namespace tavrisk
