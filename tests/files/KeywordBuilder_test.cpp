/*
 * Tests how the keyword builder splits text-area contents into lines and crosses them. Each
 * product line is joined to each marker line by one space and ended by CRLF, with the products as
 * the outer loop. CombineKeywordsInBlocks must hand over exactly what CombineKeywords returns,
 * split into blocks of bounded size.
 */
#include "files/KeywordBuilder.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

using test::G;
using Lines = std::vector<std::string>;

// What Create makes from the texts of the two product and marker areas.
std::string Create(std::string_view products, std::string_view markers) {
    return CombineKeywords(TextLines(products), TextLines(markers));
}

// 4 product lines times 2 marker lines give 8 lines. Both markers follow the first product before
// the second product starts.
TEST(KeywordBuilder, StartUpContentsGiveTheEightLinesInOrder) {
    const std::string products = G("广州 服装\r\n广州 服饰\r\n广州 制衣\r\n广州 时装");
    const std::string markers = G("传真：\r\nFAX：");
    EXPECT_EQ(Create(products, markers), G("广州 服装 传真：\r\n"
                                           "广州 服装 FAX：\r\n"
                                           "广州 服饰 传真：\r\n"
                                           "广州 服饰 FAX：\r\n"
                                           "广州 制衣 传真：\r\n"
                                           "广州 制衣 FAX：\r\n"
                                           "广州 时装 传真：\r\n"
                                           "广州 时装 FAX：\r\n"));
    // The full-width colon stays the two GBK bytes A3 BA after the ASCII letters.
    EXPECT_EQ(G("FAX："), "FAX\xA3\xBA");
}

// CRLF or LF alone ends a line. A single final break adds no line, but a second one adds one empty
// line. Spaces and tabs are kept as they are.
TEST(KeywordBuilder, TextLinesFollowTheTextAreaRules) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"empty text has no line", "", {}},
        {"last line without a break", "a\r\nb", {"a", "b"}},
        {"final break adds no empty line", "a\r\nb\r\n", {"a", "b"}},
        {"two final breaks leave one empty line", "a\r\n\r\n", {"a", ""}},
        {"a lone break is one empty line", "\r\n", {""}},
        {"empty line inside counts", "a\r\n\r\nb", {"a", "", "b"}},
        {"LF alone breaks too", "a\nb\n", {"a", "b"}},
        {"nothing trimmed", " a \t\r\n  ", {" a \t", "  "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextLines(c.text), c.lines) << c.name;
    }
}

// An empty line is still a line. An empty product gives a space followed by the marker, and a
// marker area holding only "\r\n" is one empty marker, so "a" becomes "a " plus CRLF. Either area
// being empty gives no output.
TEST(KeywordBuilder, CombinesWholeLinesWithEmptyLinesTakingPart) {
    struct Case {
        const char* name;
        std::string products;
        std::string markers;
        std::string result;
    };
    // In the last case " a " and " m " joined by one space give three spaces in the middle.
    const Case cases[] = {
        {"no markers", "a\r\nb", "", ""},
        {"no products", "", "m\r\nn", ""},
        {"only a final break in the markers", "a", "\r\n", "a \r\n"},
        {"empty product line inside", "a\r\n\r\nb", "m", "a m\r\n m\r\nb m\r\n"},
        {"one final break adds nothing", "a\r\n", "m\r\nn", "a m\r\na n\r\n"},
        {"two final breaks add an empty product", "a\r\n\r\n", "m", "a m\r\n m\r\n"},
        {"spaces kept on both sides", " a ", " m ", " a   m \r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Create(c.products, c.markers), c.result) << c.name;
    }
    EXPECT_EQ(Create(G("广州 服装\r\n\r\n广州 时装"), G("传真：")),
              G("广州 服装 传真：\r\n 传真：\r\n广州 时装 传真：\r\n"));
}

// The list handed over in blocks, for output too large to hold: the blocks
// join to exactly the whole list, none much larger than 64 KiB.
TEST(KeywordBuilder, BlocksJoinToTheWholeList) {
    // 700 products times 3 markers give 2100 lines. The 300-character marker makes about a third
    // of them over 300 bytes, so the whole list spans several blocks.
    std::vector<std::string> products;
    products.reserve(700);
    for (int i = 0; i < 700; ++i) {
        products.push_back(G("城市") + std::to_string(i));
    }
    const std::vector<std::string> markers = {G("传真："), "fax:", std::string(300, 'm')};
    std::string joined;
    std::size_t blocks = 0;
    CombineKeywordsInBlocks(products, markers, [&](std::string_view block) {
        EXPECT_FALSE(block.empty());
        // 1 << 17 is 131072 bytes, twice 64 KiB, which leaves room for a block that ends on a
        // whole line past the target size.
        EXPECT_LE(block.size(), std::size_t{1} << 17);
        joined.append(block);
        ++blocks;
    });
    EXPECT_EQ(joined, CombineKeywords(products, markers));
    // More than two blocks shows that the output was really split, not handed over whole.
    EXPECT_GT(blocks, 2U);
    // With no markers there is no output, and the callback must never be called, not even with an
    // empty block.
    CombineKeywordsInBlocks(products, {}, [](std::string_view) { ADD_FAILURE() << "a block of nothing"; });
}

}  // namespace
}  // namespace tavrisk
