/*
 * Tests QueryTemplate, which turns a template with {host}, {word} and {pn} placeholders into
 * per-keyword addresses. ForKeyword gives a base that ends just before the page number and a tail
 * that follows it, and BuildPageUrl joins base, page offset and tail. The default template is
 * compared byte for byte with the fixed address builder from the test support. Other templates are
 * checked for the address they give. Templates that would let the keyword or host act outside the
 * query value are checked to be refused with a SystemError that quotes the template.
 */
#include "harvest/QueryTemplate.h"

#include "harvest/QueryUrl.h"
#include "platform/Error.h"
#include "tests/support/FixedQueryUrl.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

// Goes through the same two steps a run takes, so each check sees the whole page address and not
// only the base.
std::string PageUrl(const QueryTemplate& address, std::string_view line, std::string_view host, int pn) {
    const QueryTemplate::KeywordAddress parts = address.ForKeyword(line, host);
    return BuildPageUrl(parts.base, pn, parts.tail);
}

TEST(QueryTemplate, TheDefaultGivesTheFixedAddressByteForByte) {
    const QueryTemplate address;
    EXPECT_EQ(address.Text(), QueryTemplate::kDefault);
    // The lines cover test::G text with inner and full-width spaces, blanks around a word, empty
    // and all-blank lines, punctuation that must be percent-encoded, a literal percent sign, and
    // the bytes on each side of 0x7F.
    const std::string lines[] = {test::G("广州 服装 传真："),
                                 test::G("傳真機"),
                                 "  A+B Fax:\t",
                                 "",
                                 " \t\r\n",
                                 "a-b.c_d~e*f",
                                 "100%",
                                 "\x7F\x80",
                                 test::G("上海　电机 FAX")};
    for (const std::string& line : lines) {
        // Offsets of one, two and three digits check that the number lands between base and tail
        // whatever its length.
        for (const int pn : {0, 10, 750}) {
            EXPECT_EQ(PageUrl(address, line, "www.baidu.com", pn),
                      test::FixedPageUrl(test::FixedQueryBase(line, "www.baidu.com"), pn));
        }
        EXPECT_EQ(address.ForKeyword(line, "h:1").base, test::FixedQueryBase(line, "h:1"));
    }
    // Parsing the default text must act like the default constructor. With "a b" on host h at
    // offset 10, the space becomes +, and pn=10 sits between the base and the trailing &cl=3.
    EXPECT_EQ(PageUrl(QueryTemplate::Parse(QueryTemplate::kDefault), "a b", "h", 10),
              "http://h/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=a+b&pn=10&cl=3");
}

TEST(QueryTemplate, OtherAddressesOfTheEngine) {
    struct Case {
        const char* text;
        std::string url;  // of "a b" at pn 20 on host h:8
    };
    const Case cases[] = {
        {"https://{host}/s?wd={word}&pn={pn}&ie=gbk", "https://h:8/s?wd=a+b&pn=20&ie=gbk"},
        {"http://{host}/s?pn={pn}&wd={word}", "http://h:8/s?pn=20&wd=a+b"},
        {"http://{host}/baidu?word={word}&pn={pn}", "http://h:8/baidu?word=a+b&pn=20"},
        {"http://{host}/a/b?x=&word={word}&oq={word2}&pn={pn}&cl=3", ""},  // refused: an unknown placeholder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty expected address marks a template that must be refused. Here that is the one
        // with {word2}.
        if (c.url.empty()) {
            EXPECT_THROW(QueryTemplate::Parse(c.text), SystemError);
            continue;
        }
        // The surrounding blank and tab are trimmed and the inner space becomes +, so every
        // accepted template shows a+b.
        EXPECT_EQ(PageUrl(QueryTemplate::Parse(c.text), " a b\t", "h:8", 20), c.url);
    }
}

TEST(QueryTemplate, TemplatesThatCouldLetAKeywordOutAreRefused) {
    // Each entry breaks one rule: a scheme other than those accepted, a fixed host, text glued to
    // {host} or {word}, no path, a missing or repeated placeholder, {word} in the path or as a
    // key, a fragment, a stray brace, or a space.
    const char* const refused[] = {
        "",
        "ftp://{host}/baidu?word={word}&pn={pn}",
        "http://www.baidu.com/baidu?word={word}&pn={pn}",  // the host is not the settings' host
        "http://{host}.evil.example/s?word={word}&pn={pn}",
        "http://{host}?word={word}&pn={pn}",
        "http://{host}/s?word={word}&pn={pn}&h={host}",
        "http://{host}/s/{word}?pn={pn}",  // the word in the path
        "http://{host}/s?word={word}",
        "http://{host}/s?pn={pn}",
        "http://{host}/s?word={word}&pn={pn}&again={word}",
        "http://{host}/s?{word}=1&pn={pn}",  // the word as a key
        "http://{host}/s?word=x{word}&pn={pn}",
        "http://{host}/s?word={word}x&pn={pn}",
        "http://{host}/s?word={word}&pn={pn}#top",
        "http://{host}/s?word={word}&pn={pn}&q={",
        "http://{host}/s?word={word}&pn={pn}&x=a b",
        "http://{host}/s word={word}&pn={pn}",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        try {
            QueryTemplate::Parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const SystemError& e) {
            // Both the fixed prefix and the refused text itself must appear in the message.
            EXPECT_NE(e.Message().find("Query address template refused, "), std::string::npos);
            EXPECT_NE(e.Message().find(text), std::string::npos);
        }
    }
}

TEST(QueryTemplate, AKeywordCannotChangeTheHostThePathOrTheQueryKeys) {
    const QueryTemplate address = QueryTemplate::Parse("https://{host}/s?wd={word}&pn={pn}&ie=gbk");
    // These lines hold &, #, =, / and ?, and an @ with a port, any of which would change the
    // address if left unencoded.
    for (const std::string& line : {std::string("x&pn=9&wd=y#"), std::string("/../?a=b"),
                                    std::string("@evil.example:80/"), test::G("传真：=&=")}) {
        const std::string url = PageUrl(address, line, "h", 10);
        SCOPED_TRACE(url);
        // The scheme, host, path and first key must stay fixed, and the pn and ie fields must
        // close the address.
        EXPECT_EQ(url.rfind("https://h/s?wd=", 0), 0U);
        EXPECT_TRUE(url.ends_with("&pn=10&ie=gbk"));
        // Only the template's own two & remain, so the keyword added no field.
        EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 2);
        // The first #, ?, / or = after "wd=" must be the = of pn, three past the start of "&pn=".
        // This shows the encoded word holds none of them.
        EXPECT_EQ(url.find_first_of("#?/=", std::string("https://h/s?wd=").size()), url.find("&pn=") + 3);
    }
}

}  // namespace
}  // namespace tavrisk
