// --check: the report on one result page, and the page loaded through the
// real web view from the local test engine.
#include "harvest-cli/EngineCheck.h"

#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavrisk::harvest_cli {
namespace {

using test::G;
using test::TestEngine;
using ::testing::HasSubstr;

// The path of a keyword's result page on the test engine.
std::string Target(const std::string& encodedWord, int pn) {
    return "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=" + encodedWord + "&pn=" + std::to_string(pn) + "&cl=3";
}

TEST(HarvestCheck, TheReportAndItsExitStatus) {
    struct Case {
        const char* name;
        bool loaded;
        std::string text;
        std::string title;
        NextPageLink next;
        int status;
        const char* said;
    };
    const std::string results = G("传真：0571-1234567\r\n传真：0571-7654321\r\n");
    const Case cases[] = {
        {"the marker in the text", true, results + G("下一页>"), "", NextPageLink::None, 0, "the marker 下一页>"},
        {"a link with its word", true, results + G("下一页 >"), G("k_百度搜索"), NextPageLink::Link, 0,
         "with its word shown"},
        {"a link with its word hidden", true, results, G("k_百度搜索"), NextPageLink::Hidden, 0, "style hides"},
        {"the last page", true, results, G("k_百度搜索"), NextPageLink::None, 1, "next page:     no"},
        {"the verification page", true, G("网络不给力，请稍后重试"), G("百度安全验证"), NextPageLink::None, 3,
         "verification:  yes"},
        {"not loaded", false, "", "", NextPageLink::None, 1, "did not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSnapshot page;
        page.Text = c.text;
        page.Title = c.title;
        page.NextLink = c.next;
        page.Location = "http://127.0.0.1:9/baidu?word=k&pn=0";
        std::ostringstream err;
        EXPECT_EQ(ReportEngineCheck("http://127.0.0.1:9/baidu?word=k&pn=0", c.loaded, page, "k", err), c.status);
        EXPECT_THAT(err.str(), HasSubstr(c.said));
        EXPECT_THAT(err.str(), HasSubstr("address:       http://127.0.0.1:9/baidu?word=k&pn=0\n"));
        if (c.text == results || c.text.rfind(results, 0) == 0) {
            EXPECT_THAT(err.str(), HasSubstr("numbers found: 2 (0571-1234567, 0571-7654321)"));
        }
    }
}

// --check applies the run's host rule: a page the engine sent the view to on
// another host is not read, and the report says so.
TEST(HarvestCheck, APageOffTheSearchHostIsNamedAndNotRead) {
    PageSnapshot page;
    page.Text = G("传真：0571-1234567\r\n下一页>");
    page.Location = "http://localhost:9/elsewhere";
    std::ostringstream err;
    EXPECT_EQ(ReportEngineCheck("http://127.1:9/baidu?word=k&pn=0", true, page, "k", err), 1);
    EXPECT_THAT(err.str(), HasSubstr("address:       http://localhost:9/elsewhere (not on the search host "
                                     "127.0.0.1:9: not read)\n"));
    EXPECT_THAT(err.str(), HasSubstr("numbers found: 0\n"));
    EXPECT_THAT(err.str(), HasSubstr("The engine sent the view away from the search host 127.0.0.1:9"));
    EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("agree")));

    page.Location = "http://127.0.0.1:9/baidu?word=k&pn=0";
    std::ostringstream same;
    EXPECT_EQ(ReportEngineCheck("http://127.1:9/baidu?word=k&pn=0", true, page, "k", same), 0) << same.str();
}

// Through the real web view against the test engine: what a user sees when
// trying the engine before a long search.
TEST(HarvestCheck, AgainstTheEnginesForms) {
    TestEngine engine;
    engine.AddKeyword(G("广州 传真"), 3);
    engine.ServeForm(G("广州 传真"), TestEngine::PageForm::Link2026Fresh);
    engine.AddKeyword("last", 1);
    engine.ServeForm("last", TestEngine::PageForm::Link2026);
    // Titled with the bare query, as the engine's plain form is.
    engine.AddKeyword(G("百度安全验证"), 2);
    struct Case {
        std::string keyword;
        bool verify;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {G("广州 传真"), false, 0, "whose word the page's style hides"},
        {"last", false, 1, "next page:     no"},
        {G("百度安全验证"), false, 0, "verification:  no"},
        {"last", true, kExitVerification, "title:         百度安全验证"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        if (c.verify) {
            engine.SetVerificationForm(TestEngine::VerificationForm::Page200);
            engine.RequireVerificationAfter(0);
        }
        HarvestOptions options;
        options.host = engine.Host();
        options.checking = true;
        options.checkKeyword = c.keyword;
        // The engine reads word and pn wherever they stand.
        options.urlTemplate = QueryTemplate::Parse("http://{host}/baidu?pn={pn}&word={word}&ie=gb2312");
        std::ostringstream err;
        EXPECT_EQ(CheckEngine(options, err), c.status) << err.str();
        EXPECT_THAT(err.str(), HasSubstr(c.said));
        EXPECT_THAT(err.str(), HasSubstr("requested:     http://" + engine.Host() + "/baidu?pn=0&word="));
    }
}

// --check reads the document it asked for, whatever the page's own refresh
// does, and so gives the same answer on every try: a first result page with
// a next link, the only page of a query, the page without results, and each
// form of the verification page.
TEST(HarvestCheck, TheSameAnswerOnEveryTry) {
    TestEngine engine;
    engine.AddKeyword("paged", 3);
    engine.ServeForm("paged", TestEngine::PageForm::Link2019);
    engine.AddKeyword("only", 1);
    engine.ServeForm("only", TestEngine::PageForm::Link2020);
    engine.ServeForm("nothing", TestEngine::PageForm::Link2026);  // no results
    struct Case {
        const char* keyword;
        int tries;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"paged", 10, 0, "The program and the engine agree"},
        {"only", 10, 1, "next page:     no"},
        {"nothing", 10, 1, "next page:     no"},
    };
    const auto check = [&engine](const std::string& keyword, std::ostringstream& err) {
        HarvestOptions options;
        options.host = engine.Host();
        options.checking = true;
        options.checkKeyword = keyword;
        return CheckEngine(options, err);
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.tries; ++i) {
            SCOPED_TRACE(std::string(c.keyword) + ", try " + std::to_string(i + 1));
            std::ostringstream err;
            EXPECT_EQ(check(c.keyword, err), c.status) << err.str();
            EXPECT_THAT(err.str(), HasSubstr(c.said));
            EXPECT_THAT(err.str(), HasSubstr("address:       http://" + engine.Host() + Target(c.keyword, 0) + "\n"));
        }
    }
    EXPECT_THAT(engine.NoScriptRequests(), ::testing::IsEmpty());

    using Verification = TestEngine::VerificationForm;
    for (const Verification form : {Verification::Redirect, Verification::Page200, Verification::DrawnPuzzle}) {
        SCOPED_TRACE(static_cast<int>(form));
        engine.SetVerificationForm(form);
        engine.RequireVerificationAfter(0);
        std::ostringstream err;
        EXPECT_EQ(check("paged", err), kExitVerification) << err.str();
    }
}

}  // namespace
}  // namespace tavrisk::harvest_cli
