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

}  // namespace
}  // namespace tavrisk
