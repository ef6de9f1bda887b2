#include "platform/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrisk {
namespace {

TEST(AsciiCase, OnlyAsciiLettersFold) {
    EXPECT_TRUE(EqualIgnoringAsciiCase("Http://WWW.Example.COM", "http://www.example.com"));
    EXPECT_TRUE(EqualIgnoringAsciiCase("", ""));
    EXPECT_FALSE(EqualIgnoringAsciiCase("abc", "abcd"));
    // '@' and '`' sit next to the letters, '[' and '{' after them: no case.
    EXPECT_FALSE(EqualIgnoringAsciiCase("@[", "`{"));
    // GBK bytes compare exactly, also where they would be Latin-1 letters.
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xC0\xC9", "\xE0\xE9"));
    EXPECT_TRUE(EqualIgnoringAsciiCase("\xB0\x41", "\xB0\x61"));  // a trail byte is folded like any byte
}

TEST(AsciiCase, FindsTheFirstMatchAtOrAfterFrom) {
    struct Case {
        std::string text;
        std::string pattern;
        std::size_t from;
        std::size_t found;
    };
    constexpr std::size_t npos = std::string::npos;
    const Case cases[] = {
        {"http://www.x/CAPTCHA/check", "captcha", 0, 13},
        {"captcha Captcha", "CAPTCHA", 1, 8},     // from skips the first
        {"cCaptcha", "captcha", 0, 1},            // the nearer case of the first letter is not always the one
        {"Cxx captcha", "captcha", 0, 4},         // an upper-case miss before a lower-case hit
        {"a-1 -1", "-1", 2, 4},                   // a pattern starting with a non-letter
        {"\xB4\xAB\xD5\xE6:", "\xD5\xE6", 0, 2},  // GBK bytes match exactly
        {"\xB4\xAB\xD5\xE6:", "\xF5\xE6", 0, npos},
        {"abc", "abcd", 0, npos},  // longer than the text
        {"abc", "", 0, npos},      // an empty pattern is never found
        {"abc", "c", 3, npos},     // from past the last start
        {"ab", "B", 1, 1},         // a match that ends the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindIgnoringAsciiCase(c.text, c.pattern, c.from), c.found) << c.text << " / " << c.pattern;
    }
}

}  // namespace
}  // namespace tavrisk
