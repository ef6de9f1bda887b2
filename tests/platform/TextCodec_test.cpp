#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

TEST(TextCodec, RoundTripsChineseAndAscii) {
    const std::string utf8 = "广州 服装 传真：FAX 0571-2222222";
    const std::string gbk = ToGbk(utf8);
    EXPECT_EQ(gbk.substr(0, 4), "\xB9\xE3\xD6\xDD");  // 广州
    EXPECT_EQ(FromGbk(gbk), utf8);
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b"},            // an emoji has no GBK form
        {"\xD7\x90", "?"},  // Hebrew alef
        {"x\xFFy", "x?y"},  // not UTF-8 at all
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToGbk(c.utf8), c.gbk) << c.utf8;
    }
}

TEST(TextCodec, NoBreakSpaceBecomesAPlainSpace) {
    // The way a page writes "下一页&nbsp;&gt;" and a fax number spaced with
    // &nbsp;: blanks to the reader, never a "?" that the page does not hold.
    EXPECT_EQ(ToGbk("下一页\u00A0>"), ToGbk("下一页 >"));
    EXPECT_EQ(ToGbk("传真：\u00A00571\u00A0\u00A012345678"), ToGbk("传真： 0571  12345678"));
    // Other blanks GBK lacks still become "?"; the full-width space is GBK's own.
    EXPECT_EQ(ToGbk("a\u2007b\u3000c"),
              "a?b\xA1\xA1"
              "c");
}

TEST(TextCodec, BrokenGbkDoesNotSwallowLineEnds) {
    EXPECT_EQ(FromGbk("a\x81\nb"), "a?\nb");
    EXPECT_EQ(FromGbk("\xB9"), "?");
}

// One code point at a time: valid sequences of one to four bytes, and
// nothing (0) where no valid sequence starts.
TEST(TextCodec, DecodesOneUtf8CodePoint) {
    struct Case {
        std::string text;
        std::size_t length;
        char32_t u;
    };
    const Case cases[] = {
        {"a", 1, U'a'},
        {"\xC3\xBC", 2, U'\u00FC'},
        {"\xE4\xBE\x8B", 3, U'\u4F8B'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xC2\x9B", 2, U'\u009B'},
        {"\x80", 0, 0},              // a continuation byte alone
        {"\xC0\xAF", 0, 0},          // overlong
        {"\xE0\x80\xAF", 0, 0},      // overlong
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xE4\xBE", 0, 0},          // cut short
        {"\xF5\x80\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\xE4\x41\x8B", 0, 0},      // a byte that cannot continue
    };
    for (const Case& c : cases) {
        char32_t u = 0;
        EXPECT_EQ(DecodeUtf8At(c.text, 0, u), c.length) << c.text;
        if (c.length > 0) {
            EXPECT_EQ(u, c.u) << c.text;
        }
    }
}

}  // namespace
}  // namespace tavrisk
