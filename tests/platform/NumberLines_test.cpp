#include "platform/NumberLines.h"

#include "platform/StringList.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

TEST(NumberLines, EachNumberEndsWithCrLf) {
    struct Case {
        std::vector<std::string> numbers;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"02087654321"}, "02087654321\r\n"},
        {{"0755-1234567", "86-20-1234567"}, "0755-1234567\r\n86-20-1234567\r\n"},
        {{""}, "\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberLines(c.numbers), c.text) << c.numbers.size();
    }
}

TEST(NumberLines, AppendingKeepsWhatTheTextHeld) {
    std::string text = "1\r\n";
    AppendNumberLine(text, "2");
    AppendNumberLine(text, test::G("传真"));
    EXPECT_EQ(text, "1\r\n2\r\n" + test::G("传真") + "\r\n");
}

TEST(NumberLines, ReadBackAsTheListLoaderReadsThem) {
    const std::vector<std::string> numbers = {"020-1", test::G("８６"), "0755 2"};
    StringList list;
    list.LoadFromText(NumberLines(numbers));
    EXPECT_EQ(list.Items(), numbers);
}

}  // namespace
}  // namespace tavrisk
