/*
 * Tests the query-address functions. TrimKeywordLine trims a keyword line and UrlEncodeKeyword
 * percent-encodes its bytes. Together they give each page's address through the default template,
 * and IsOnSearchHost decides whether an address still points at the search host. The keyword cases
 * are written as hexadecimal so the exact bytes of non-ASCII lines reach the code. The expected
 * words show which bytes stay as they are, which become + and which become %XX. The hostile-line
 * test splits each finished address into its keys to prove a keyword never adds, removes or moves
 * a field.
 */
#include "harvest/QueryUrl.h"

#include "harvest/QueryTemplate.h"
#include "platform/RunOptions.h"

#include "tests/support/TestSupport.h"

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

// "B9 E3 20" -> the bytes B9 E3 20.
std::string Bytes(std::string_view hex) {
    // operator>> with std::hex reads each space-separated token as a hexadecimal number. The loop
    // ends at the end of the text or at the first token that does not parse, so "" gives an empty
    // string.
    std::istringstream in{std::string(hex)};
    std::string out;
    unsigned int value = 0;
    while (in >> std::hex >> value) {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// A keyword line's address up to the page offset, and a page's address, as
// the run builds them with the engine's own template.
std::string QueryBase(std::string_view line, std::string_view host) {
    // A default-constructed template is the engine's own, so these tests follow the default
    // address.
    return QueryTemplate().ForKeyword(line, host).base;
}

std::string PageUrl(std::string_view line, std::string_view host, int pageOffset) {
    const QueryTemplate::KeywordAddress address = QueryTemplate().ForKeyword(line, host);
    return BuildPageUrl(address.base, pageOffset, address.tail);
}

// The word is never compared alone. It is checked inside the whole base, between "word=" and
// "&pn=", so its place in the address counts too.
struct KeywordCase {
    const char* line;  // bytes of the keyword line, in hexadecimal
    const char* word;  // the encoded query word of its trimmed line
};

// Keyword lines as they stand in a keyword list and the query words they give.
const KeywordCase kKeywordCases[] = {
    {"B9 E3 D6 DD 20 B7 FE D7 B0 20 B4 AB D5 E6 A3 BA", "%B9%E3%D6%DD+%B7%FE%D7%B0+%B4%AB%D5%E6%A3%BA"},
    {"B9 E3 D6 DD 20 B7 FE D7 B0 20 46 41 58 A3 BA", "%B9%E3%D6%DD+%B7%FE%D7%B0+FAX%A3%BA"},
    {"82 F7 D5 E6 99 43", "%82%F7%D5%E6%99C"},  // a letter as second byte stays a letter
    {"C9 CF BA A3 A1 A1 B5 E7 BB FA 20 46 41 58", "%C9%CF%BA%A3%A1%A1%B5%E7%BB%FA+FAX"},
    {"46 41 58 20 6D 61 63 68 69 6E 65", "FAX+machine"},
    {"20 20 41 2B 42 20 46 61 78 3A 09", "A%2BB+Fax%3A"},
    {"61 2D 62 2E 63 5F 64 7E 65 2A 66", "a%2Db%2Ec%5Fd%7Ee%2Af"},
    {"78 20 79 20 20 7A", "x+y++z"},
    {"31 30 30 25", "100%25"},
    {"61 09 62", "a%09b"},
    {"09 20 0D 0A", ""},
    {"A1 A1 41 A1 A1", "%A1%A1A%A1%A1"},  // full-width spaces at the ends stay
    {"00 1F 01 41 7F 20 00", "A%7F"},     // every byte up to 0x20 is trimmed, 0x7F is not
    {"80 41 0D 0A 80", "%80A%0D%0A%80"},  // bytes inside are never trimmed
    {"", ""},
};

TEST(QueryUrl, KeywordLinesGiveTheirQueryWords) {
    // The default template's fixed fields before the word. The base must end in "&pn=" right after
    // the word, leaving the page number to BuildPageUrl.
    const std::string prefix = "http://www.baidu.com/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=";
    for (const auto& c : kKeywordCases) {
        // Bytes gives the raw line, and ForKeyword trims it and encodes it. Each case is streamed
        // with its hex text so a failure names the line.
        EXPECT_EQ(QueryBase(Bytes(c.line), kDefaultSearchHost), prefix + c.word + "&pn=") << c.line;
    }
}

// Each of the 256 byte values is encoded on its own. A space must become +, and ASCII letters and
// digits stay. Every other byte becomes % and two capital hex digits, including - . _ ~ * and all
// bytes above 0x7F.
TEST(QueryUrl, EncoderMapsEveryByteAndTrimsNothing) {
    for (int b = 0; b < 256; ++b) {
        const std::string encoded = UrlEncodeKeyword(std::string(1, static_cast<char>(b)));
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (b == ' ') {
            EXPECT_EQ(encoded, "+");
        } else if (alnum) {
            EXPECT_EQ(encoded, std::string(1, static_cast<char>(b)));
        } else {
            char expected[4];
            // "%%" writes a literal percent and "%02X" pads to two capital hex digits. For b = 10
            // this gives "%0A"; the four-byte buffer holds three characters and the terminator.
            std::snprintf(expected, sizeof expected, "%%%02X", static_cast<unsigned int>(b));
            EXPECT_EQ(encoded, expected) << b;  // capital hexadecimal digits
        }
    }
    // Called directly, the encoder keeps a leading tab and a trailing CR and LF, unlike
    // ForKeyword, which trims first.
    EXPECT_EQ(UrlEncodeKeyword(Bytes("09 20 0D 0A")), "%09+%0D%0A");
    EXPECT_EQ(UrlEncodeKeyword(Bytes("B4 7F 80")), "%B4%7F%80");
    EXPECT_EQ(UrlEncodeKeyword(""), "");
}

TEST(QueryUrl, TrimmingRemovesOnlyBytesUpToSpace) {
    // Blanks and control bytes at both ends go, but the inner space stays, giving "A B".
    EXPECT_EQ(TrimKeywordLine(Bytes("20 09 41 20 42 0D 0A")), "A B");
    // Bytes above 0x20 are kept even at the ends, and so is 0x7F (below).
    EXPECT_EQ(TrimKeywordLine(Bytes("A1 A1 41 A1 A1")), Bytes("A1 A1 41 A1 A1"));
    EXPECT_EQ(TrimKeywordLine(Bytes("01 02 1F 20")), "");
    EXPECT_EQ(TrimKeywordLine(Bytes("21 7F")), Bytes("21 7F"));
}

TEST(QueryUrl, PagesOfTheFirstKeyword) {
    // The line as it comes from a keyword list written by the builder.
    const std::string line = test::G("广州 服装 传真：") + "\r\n";
    const std::string path = "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=%B9%E3%D6%DD+%B7%FE%D7%B0+%B4%AB%D5%E6%A3%BA";
    // Pages of one keyword differ only in the pn value. Everything else, including &cl=3 after it,
    // stays the same.
    EXPECT_EQ(PageUrl(line, kDefaultSearchHost, 0), "http://www.baidu.com" + path + "&pn=0&cl=3");
    EXPECT_EQ(PageUrl(line, kDefaultSearchHost, 10), "http://www.baidu.com" + path + "&pn=10&cl=3");
    EXPECT_EQ(PageUrl(line, kDefaultSearchHost, 20), "http://www.baidu.com" + path + "&pn=20&cl=3");
    EXPECT_EQ(PageUrl(line, kDefaultSearchHost, 750), "http://www.baidu.com" + path + "&pn=750&cl=3");
}

TEST(QueryUrl, BlankLineAndOtherHost) {
    // A blank line trims to an empty word, yet "word=" is kept instead of the key being dropped.
    EXPECT_EQ(PageUrl(" \t\r\n", kDefaultSearchHost, 0),
              "http://www.baidu.com/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=&pn=0&cl=3");
    // A host given as an IP address with a port goes into the address as written.
    EXPECT_EQ(PageUrl("fax", "127.0.0.1:8080", 10),
              "http://127.0.0.1:8080/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=fax&pn=10&cl=3");
}

TEST(QueryUrl, AKeywordCannotChangeTheHostThePathOrTheQueryKeys) {
    // The lines try path climbing, extra query fields, a new query, a fragment, user information
    // with @, a whole address, CRLF header lines, an embedded NUL, and characters that are already
    // percent-encoded.
    const std::string hostile[] = {
        "/../../etc/passwd",
        "x&pn=9999&cl=3#",
        "?word=other",
        "@evil.example:80/",
        "http://evil.example/",
        "a\r\nHost: evil.example\r\n\r\nb",
        std::string("a\0b", 3),
        "%2F%3F%23",
        test::G("传真：") + "=&=",
    };
    const std::string prefix = "http://www.baidu.com/baidu?";
    for (const auto& line : hostile) {
        const std::string url = PageUrl(line, kDefaultSearchHost, 30);
        // ASSERT ends this test at the first address with a wrong prefix, because the key split
        // below starts right after the prefix.
        ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
        // The query is the fixed keys in their order, the word among them.
        std::string keys;
        // The loop splits the query at each & and keeps the text before the first = of each field.
        // The last field has no & after it, so find gives npos and min clamps it to the size.
        // After that field, pos goes past the size and the loop ends.
        std::size_t pos = prefix.size();
        while (pos <= url.size()) {
            const std::size_t amp = std::min(url.find('&', pos), url.size());
            const std::string field = url.substr(pos, amp - pos);
            keys += field.substr(0, field.find('=')) + ",";
            pos = amp + 1;
        }
        EXPECT_EQ(keys, "lm,si,rn,ie,ct,word,pn,cl,") << url;
        // No #, / or ? may follow the prefix, so the word can start no fragment, path or second
        // query.
        EXPECT_EQ(url.find_first_of("#/?", prefix.size()), std::string::npos) << url;
        EXPECT_TRUE(url.ends_with("&pn=30&cl=3")) << url;
        // Every character must be printable ASCII and not a space, so the CR, LF and NUL of a line
        // came out encoded. A byte above 0x7F is a negative char and fails here too.
        for (const char c : url) {
            EXPECT_TRUE(c > 0x20 && c < 0x7F) << url;
        }
    }
}

// The cases show what IsOnSearchHost accepts. The host compare ignores case and a trailing dot,
// and an address's default port may be written or left out. A port with leading zeros counts as
// the same number. User information before @ is skipped, but a backslash before it is not taken as
// a separator. Other schemes, an empty host and a bad port are all off the host.
TEST(QueryUrl, OnlyAddressesOfTheSearchHostAreOnIt) {
    struct Case {
        const char* location;
        const char* searchHost;
        bool on;
    };
    const Case cases[] = {
        {"http://www.baidu.com/baidu?word=a&pn=0", "www.baidu.com", true},
        {"https://www.baidu.com/s?wd=a", "www.baidu.com", true},  // moved to https on the same host
        {"HTTP://WWW.Baidu.COM/", "www.baidu.com", true},
        {"http://www.baidu.com:80/x", "www.baidu.com", true},
        {"http://www.baidu.com", "www.baidu.com", true},
        {"http://www.baidu.com?x", "www.baidu.com", true},
        {"http://127.0.0.1:8080/baidu?pn=0", "127.0.0.1:8080", true},
        {"http://127.0.0.1:08080/", "127.0.0.1:8080", true},
        {"http://www.baidu.com:8080/x", "www.baidu.com", false},
        {"https://www.baidu.com:80/x", "www.baidu.com", false},
        {"http://127.0.0.1:8081/baidu", "127.0.0.1:8080", false},
        {"http://127.0.0.1/baidu", "127.0.0.1:8080", false},
        {"http://localhost:8080/elsewhere", "127.0.0.1:8080", false},
        {"http://www.baidu.com.evil.example/", "www.baidu.com", false},
        {"http://evil.example/www.baidu.com", "www.baidu.com", false},
        {"http://evil.example/?http://www.baidu.com/", "www.baidu.com", false},
        {"http://www.baidu.com@evil.example/", "www.baidu.com", false},
        {"http://evil.example@www.baidu.com/", "www.baidu.com", true},  // user information is not the host
        {"http://evil.example\\@www.baidu.com/", "www.baidu.com", false},
        {"ftp://www.baidu.com/", "www.baidu.com", false},
        {"file:///etc/passwd", "www.baidu.com", false},
        {"data:text/html,www.baidu.com", "www.baidu.com", false},
        {"about:blank", "www.baidu.com", false},
        {"http:///baidu", "www.baidu.com", false},
        {"http://www.baidu.com:x/", "www.baidu.com", false},
        {"", "www.baidu.com", false},
        // One host however it is written: the view shows the canonical form.
        {"http://127.0.0.1:8080/baidu?pn=0", "127.1:8080", true},
        {"http://127.0.0.1:8080/baidu?pn=0", "2130706433:8080", true},
        {"http://127.0.0.1:8080/baidu?pn=0", "0x7f.0.0.1:8080", true},
        {"http://xn--fsqu00a.test/baidu", "例子.test", true},
        {"http://xn--fsqu00a.test/baidu", "例子.TEST.", true},
        {"http://www.baidu.com./x", "www.baidu.com", true},
        {"http://127.0.0.2:8080/baidu", "127.1:8080", false},
        {"http://xn--fsqu00a.test/baidu", "例子.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // Each location is traced so a failing case names itself.
        EXPECT_EQ(IsOnSearchHost(c.location, c.searchHost), c.on);
    }
}

}  // namespace
}  // namespace tavrisk
