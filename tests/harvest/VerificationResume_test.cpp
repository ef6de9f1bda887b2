#include "harvest/VerificationResume.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrisk {
namespace {

using test::G;

// After a stop at the second page of the keyword "a" (the list's third), the
// view shows a page: the run goes on there only when the engine answers with
// results again, and always at the page the verification took the place of.
TEST(VerificationResume, OnlyAResultPageOfTheSearchHostLetsTheRunGoOn) {
    struct Case {
        const char* name;
        const char* searchHost;
        std::string location{};
        std::string title{};
        std::string text{};
        NextPageLink next = NextPageLink::None;
        std::string frame{};  // the address of a frame inside the page, or none
        bool current = true;
        bool goesOn = false;
    };
    const std::string query = "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=a&pn=10&cl=3";
    const std::string entries = G("公司 1\r\n地址：杭州市 传真：0571-87654321\r\n");
    const Case cases[] = {
        // The engine's result pages, by each of their signs.
        {.name = "titled as the engine titles its results",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com" + query,
         .title = G("a_百度搜索"),
         .goesOn = true},
        {.name = "linking to a further page",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com/s?wd=a&pn=10",
         .title = "a",
         .next = NextPageLink::Hidden,
         .goesOn = true},
        {.name = "the text's next-page marker",
         .searchHost = "www.baidu.com",
         .location = "http://www.baidu.com" + query,
         .text = G("上一页 下一页>"),
         .goesOn = true},
        {.name = "holding result entries, last page",
         .searchHost = "127.0.0.1:8080",
         .location = "http://127.1:8080" + query,
         .title = "a",
         .text = entries,
         .goesOn = true},
        {.name = "the engine's page without results",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com/s?wd=a",
         .title = G("a_百度搜索"),
         .text = G("抱歉没有找到与“a”相关的网页。"),
         .goesOn = true},
        {.name = "another query's results: the run goes on at its own place",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com/s?wd=b",
         .title = G("b_百度搜索"),
         .goesOn = true},
        // Still, or again, the verification.
        {.name = "the verification title at the query's own address",
         .searchHost = "www.baidu.com",
         .location = "http://www.baidu.com" + query,
         .title = G("百度安全验证"),
         .text = G("网络不给力，请稍后重试")},
        {.name = "the drawn puzzle",
         .searchHost = "127.0.0.1:8080",
         .location = "http://127.0.0.1:8080" + query,
         .text = G("百度安全验证\r\n请完成下方验证后继续操作")},
        {.name = "the verification path on the search host",
         .searchHost = "127.0.0.1:8080",
         .location = "http://127.0.0.1:8080/wappass/captcha?from=baidu",
         .title = G("百度安全验证")},
        {.name = "a result page with the verification in a frame",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com/s?wd=a",
         .title = G("a_百度搜索"),
         .frame = "https://wappass.baidu.com/static/captcha/tuxing.html"},
        // Not the search host's, or not shown.
        {.name = "the engine's verification host",
         .searchHost = "www.baidu.com",
         .location = "https://wappass.baidu.com/static/captcha/tuxing.html?backurl=https%3A%2F%2Fwww.baidu.com%2Fs",
         .title = G("百度安全验证")},
        {.name = "a foreign host's result-looking page",
         .searchHost = "www.baidu.com",
         .location = "https://mirror.example/s?wd=a",
         .title = G("a_百度搜索"),
         .text = entries},
        {.name = "about:blank", .searchHost = "www.baidu.com", .location = "about:blank"},
        {.name = "no address", .searchHost = "www.baidu.com", .title = G("a_百度搜索"), .text = entries},
        {.name = "nothing of the page shown yet",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com/s?wd=a",
         .title = G("a_百度搜索"),
         .current = false},
        // The search host's other pages.
        {.name = "the engine's home page",
         .searchHost = "www.baidu.com",
         .location = "https://www.baidu.com/",
         .title = G("百度一下，你就知道"),
         .text = G("新闻 地图 视频 贴吧")},
    };
    const VerificationStop stop{RunPlace{2, 10}, " a ", "www.baidu.com"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSnapshot page;
        page.Location = c.location;
        page.Title = c.title;
        page.Text = c.text;
        page.NextLink = c.next;
        page.Current = c.current;
        if (!c.frame.empty()) {
            page.Frames.push_back({"", c.frame});
        }
        VerificationStop at = stop;
        at.SearchHost = c.searchHost;
        const std::optional<RunPlace> place = PlaceToGoOn(at, page);
        EXPECT_EQ(place.has_value(), c.goesOn);
        if (place) {
            EXPECT_EQ(*place, stop.Place);
        }
    }
}

// A keyword holding the verification words repeats them on its own result
// pages; they go on all the same.
TEST(VerificationResume, AKeywordHoldingTheVerificationWords) {
    const VerificationStop stop{RunPlace{0, 20}, G("请完成验证 服装"), "www.baidu.com"};
    PageSnapshot page;
    page.Location = "https://www.baidu.com/s?wd=x&pn=20";
    page.Title = G("请完成验证 服装_百度搜索");
    page.Text = G("相关搜索 请完成验证 服装\r\n");
    EXPECT_EQ(PlaceToGoOn(stop, page), (RunPlace{0, 20}));
}

}  // namespace
}  // namespace tavrisk
