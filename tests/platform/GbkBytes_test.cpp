#include "platform/GbkBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrisk {
namespace {

TEST(GbkBytes, LeadAndTrailRangesAtTheirEdges) {
    struct Case {
        unsigned char byte;
        bool lead;
        bool trail;
    };
    const Case cases[] = {
        {0x00, false, false}, {0x3F, false, false}, {0x40, false, true},  {0x41, false, true},
        {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true},  {0x81, true, true},
        {0xA1, true, true},   {0xFE, true, true},   {0xFF, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGbkLeadByte(c.byte), c.lead) << std::hex << int{c.byte};
        EXPECT_EQ(IsGbkLeadByte(static_cast<char>(c.byte)), c.lead) << std::hex << int{c.byte};
        EXPECT_EQ(IsGbkTrailByte(c.byte), c.trail) << std::hex << int{c.byte};
    }
}

TEST(GbkBytes, CharLengthTrustsALeadByteUnlessItIsTheLast) {
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t length;
    };
    const Case cases[] = {
        {"\xB9\xE3", 0, 2},      // a whole character
        {"\xB9", 0, 1},          // a lead byte as the last byte stands alone
        {"a\xB9", 1, 1},         // the same after other text
        {"\xB9\xE3\xD6", 2, 1},  // a broken character at the end
        {"\xB9"
         "a",
         0, 2},              // any byte after a lead byte is taken along
        {"\xB9\n", 0, 2},    // even a line feed
        {"\x80\xB9", 0, 1},  // 0x80 and 0xFF are no lead bytes
        {"\xFF\xB9", 0, 1},
        {"ab", 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkCharLength(c.text, c.at), c.length) << "at " << c.at << " of " << c.text.size() << " bytes";
    }
}

}  // namespace
}  // namespace tavrisk
