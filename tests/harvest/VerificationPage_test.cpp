#include "harvest/VerificationPage.h"

#include "harvest/SearchRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrisk {
namespace {

using test::G;

PageSnapshot Page(std::string text, std::string location, std::string title = {},
                  NextPageLink next = NextPageLink::None) {
    PageSnapshot page;
    page.Text = std::move(text);
    page.Location = std::move(location);
    page.Title = std::move(title);
    page.NextLink = next;
    return page;
}

TEST(VerificationPage, TextOrWhereTheViewWasTaken) {
    struct Case {
        const char* name;
        std::string text;
        std::string location;
        bool verification;
    };
    const Case cases[] = {
        {"results", G("广州 服装 传真：020-1234567 下一页>"), "http://www.baidu.com/baidu?word=a&pn=0", false},
        {"empty page", "", "", false},
        {"security check title", G("百度安全验证\r\n网络不给力"), "", true},
        {"please verify", G("为了您的安全，请完成验证"), "http://www.baidu.com/baidu?word=a", true},
        {"the drawn puzzle", G("百度安全验证\r\n请完成下方验证后继续操作"), "", true},
        {"the drawn puzzle's request alone", G("请完成下方验证后继续操作"), "", true},
        {"wappass host", "", "https://wappass.baidu.com/static/captcha/tuxing.html", true},
        {"captcha path, any case", "", "http://www.baidu.com/CAPTCHA/check", true},
        {"no scheme", "", "wappass.example/x", true},
        {"words only in the query", "", "http://www.baidu.com/baidu?word=captcha+wappass&pn=0", false},
        {"words only in the fragment", "", "http://www.baidu.com/s#captcha", false},
        {"keyword in the text is not the label", G("安全验证 服务 传真：010-1234567"), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsVerificationPage(Page(c.text, c.location), ""), c.verification);
    }
}

// The page the engine sends since 2023 answers HTTP 200 at the query's own
// address; only its title tells it apart.
TEST(VerificationPage, TheVerificationTitleOnAnyAddress) {
    const std::string text = G("网络不给力，请稍后重试\r\n返回首页\r\n问题反馈");
    const std::string at = "http://www.baidu.com/baidu?lm=0&word=a&pn=10&cl=3";
    EXPECT_TRUE(IsVerificationPage(Page(text, at, G("百度安全验证")), "a"));
    EXPECT_TRUE(IsVerificationPage(Page(text, at, G(" 百度安全验证\t")), "a"));
    EXPECT_FALSE(IsVerificationPage(Page(text, at, G("网络不给力")), "a"));
    EXPECT_FALSE(IsVerificationPage(Page(text, at), "a"));
}

// A result page repeats the query in its title and text; a keyword holding
// the verification words must still be harvested.
TEST(VerificationPage, TheQueryRepeatedByAResultPageNeverCounts) {
    struct Case {
        const char* name;
        std::string query;
        std::string text;
        std::string title;
        NextPageLink next;
        bool verification;
    };
    const std::string q1 = G("请完成验证 传真");
    const std::string q2 = G("百度安全验证 服务");
    const Case cases[] = {
        {"result title", q1, q1 + G("\r\n传真：010-1234567\r\n") + q1, q1 + G("_百度搜索"), NextPageLink::None, false},
        {"result title, other keyword", q2, G("百度安全验证"), q2 + G("_百度搜索"), NextPageLink::None, false},
        {"a next-page link", q1, G("请完成验证"), "", NextPageLink::Hidden, false},
        {"text holds the query only", q1, G("相关搜索\r\n") + q1 + G("\r\n传真"), "", NextPageLink::None, false},
        // 0xFF is no GBK lead byte: it takes no byte of the query after it.
        {"a stray 0xFF before the query", q1, "\xFF" + q1, "", NextPageLink::None, false},
        {"the title of a result page alone is no result page", q1, G("请完成验证"), q1, NextPageLink::None, true},
        {"the words beyond the query", q1, q1 + G("\r\n百度安全验证"), "", NextPageLink::None, true},
        {"the verification title wins", q1, q1, G("百度安全验证"), NextPageLink::Link, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsVerificationPage(Page(c.text, "http://www.baidu.com/baidu?word=x", c.title, c.next), c.query),
                  c.verification);
    }
}

// Evasions: the verification title with an invisible character in it (a
// zero-width space, a soft hyphen, a direction mark: GBK holds none of them,
// the view's conversion leaves a '?'), or the verification inside a frame.
TEST(VerificationPage, InvisibleCharactersAndFramesHideNoVerification) {
    const std::string at = "http://www.baidu.com/baidu?word=a&pn=0";
    const std::string text = G("网络不给力，请稍后重试");
    for (const std::string& title :
         {G("百度安全?验证"), G("百?度安全验证?"), G("百度　安全验证"), G("百度-安全.验证")}) {
        EXPECT_TRUE(IsVerificationPage(Page(text, at, title), "a")) << title;
    }
    EXPECT_FALSE(IsVerificationPage(Page(text, at, G("百度安全验证_百度搜索")), "a"));

    PageSnapshot framed = Page("", at, "a");
    framed.Frames.push_back({G("广告"), "http://ads.example/x"});
    EXPECT_FALSE(IsVerificationPage(framed, "a"));
    framed.Frames.push_back({"", "https://wappass.baidu.com/static/captcha/tuxing.html"});
    EXPECT_TRUE(IsVerificationPage(framed, "a"));
    framed.Frames = {{G("百度安全?验证"), "about:blank"}};
    EXPECT_TRUE(IsVerificationPage(framed, "a"));
}

// False stops: an engine that titles its result pages with the bare query
// (as the local test engine does), on its last page (no next-page link).
// A snippet asking to verify, or the query "百度安全验证" itself, must not
// stop the run: a page that holds result entries is a result page.
TEST(VerificationPage, APageHoldingResultEntriesIsAResultPage) {
    const std::string at = "http://127.0.0.1:9/baidu?word=x&pn=20";
    const std::string entries = G("公司 1\r\n地址：杭州市 传真：0571-87654321\r\n");
    struct Case {
        const char* name;
        std::string query;
        std::string text;
        std::string title;
        bool verification;
    };
    const Case cases[] = {
        {"a snippet asking to verify", G("服装"), entries + G("请完成验证后继续浏览"), G("服装"), false},
        {"the query is the verification title", G("百度安全验证"), entries + G("百度安全验证"), G("百度安全验证"),
         false},
        {"the same words without entries", G("服装"), G("请完成验证后继续浏览"), G("服装"), true},
        {"the query as title, nothing found", G("百度安全验证"), G("请完成下方验证后继续操作"), G("百度安全验证"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsVerificationPage(Page(c.text, at, c.title), c.query), c.verification);
    }
}

// Verification comes only from the engine: its search host, and for the
// engine's own host its wappass host, for a mirror or a local engine the
// search host alone. A page on another host (where a result page sent the
// view) is no verification whatever it says, and neither is a frame of
// another host inside the engine's page.
TEST(VerificationPage, OnlyTheEnginesHostsAskForVerification) {
    struct Case {
        const char* name;
        const char* searchHost;
        std::string location;
        std::string frame;  // the address of a frame titled 百度安全验证, or none
        bool engineHost;
        bool verification;
    };
    const std::string checkTitle = G("百度安全验证");
    const Case cases[] = {
        {"the engine's verification host", "www.baidu.com", "https://wappass.baidu.com/static/captcha/tuxing.html", "",
         true, true},
        {"the engine's host however written", "WWW.Baidu.com.", "https://wappass.baidu.com./x", "", true, true},
        {"a mirror's own address", "127.0.0.1:8080", "http://127.1:8080/wappass/captcha", "", true, true},
        {"the engine's verification host seen from a mirror", "127.0.0.1:8080", "https://wappass.baidu.com/x", "",
         false, false},
        {"another host's page", "www.baidu.com", "https://evil.example/wappass/captcha", "", false, false},
        {"another host's page with the engine's name", "www.baidu.com", "https://wappass.baidu.com.evil.example/", "",
         false, false},
        {"a frame of the engine's verification host", "www.baidu.com", "https://www.baidu.com/s?wd=a",
         "https://wappass.baidu.com/static/captcha", true, true},
        {"a frame of another host", "www.baidu.com", "https://www.baidu.com/s?wd=a", "https://ads.example/captcha",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSnapshot page = Page("", c.location, c.frame.empty() ? checkTitle : "a");
        if (!c.frame.empty()) {
            page.Frames.push_back({checkTitle, c.frame});
        }
        EXPECT_EQ(IsOnEngineHost(c.location, c.searchHost), c.engineHost);
        EXPECT_EQ(IsEngineVerificationPage(page, "a", c.searchHost), c.verification);
    }
}

}  // namespace
}  // namespace tavrisk
