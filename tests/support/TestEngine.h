#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrisk::test {

// A small search engine for tests: an HTTP server on 127.0.0.1, on a free
// port, answering GET /baidu?...&word=W&pn=N with a GBK result page. Each
// registered keyword has a number of result pages; every page shows two
// results whose snippets carry a fax line, and the link "下一页>" while the
// keyword has a further page. An unknown word gets a page without results.
// Every request for /baidu is recorded. GET /cookie shows the cookies the
// browser sent ("cookies: none" at first) and then sets a session cookie
// "seen=yes". Other paths get 404.
//
// As the engine's own pages do, every result page (and the page without
// results) carries in its head
//   <noscript><meta http-equiv="refresh" content="0; url=/s?wd=...&nojs=1..."></noscript>
// which a browser with scripts on ignores; the engine answers that no-script
// address with the same page without the refresh (see SetNoScriptAnswer).
// The pages of the engine's forms (PageForm) also have its size and weight:
// about 300 KB with inline styles and scripts, and images and scripts on
// another host (ResourceHost) that cannot be loaded.
class TestEngine {
public:
    TestEngine();
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // word: the trimmed keyword in GBK, as it arrives decoded from the URL.
    void AddKeyword(const std::string& word, int pages);

    // Ways of answering badly, for the requests of one word.
    enum class BadAnswer {
        EmptyPage,     // 200 with an empty body
        HugePage,      // 200 with about 6 MB of text, a fax line at its end
        ManyNumbers,   // 200 with ManyNumbersCount() fax lines, each number its own
        NotGbk,        // bytes that are not GBK around a fax line
        RedirectLoop,  // 302 to the same address, again and again
        NoAnswer,      // the connection is closed without a reply
        Stall,         // the connection is held open without a reply: the page never comes
        // Hostile pages: the keyword's normal result page with something
        // added, or an answer that leads away from the engine.
        Dialogs,              // scripts open alert, confirm and prompt boxes
        HangsRenderer,        // a script loops for ever half a second after the load
        ScriptRedirect,       // a script sends the view to ElsewhereUrl()
        MetaRefresh,          // a meta refresh sends the view to ElsewhereUrl()
        RefreshItself,        // a meta refresh (content="0") reloads the page itself
        RefreshBlank,         // a meta refresh sends the view to about:blank
        RefreshHeader,        // an HTTP "Refresh: 0; url=" header sends the view to ElsewhereUrl()
        MovedElsewhere,       // 302 to ElsewhereUrl(), another host
        FakeInnerText,        // a script redefines innerText to show a forged fax line
        ConsoleEscape,        // a script writes terminal escapes and a forged progress line to the console
        FramedVerification,   // the result page holds the verification page in a frame
        ForeignVerification,  // 302 to a verification-looking page on another host name
        Unauthorized,         // 401 asking for a user name and password
    };
    void AnswerBadly(const std::string& word, BadAnswer how);
    // The fax number that the huge and the not-GBK pages carry.
    static std::string BadPageNumber() { return "0571-7654321"; }
    // How many numbers the ManyNumbers page carries, and the i-th of them.
    static constexpr int ManyNumbersCount() { return 100000; }
    static std::string ManyNumber(int i);
    // The fax number of the page on another host that hostile pages lead to,
    // and the one a forged innerText shows.
    static std::string ElsewhereNumber() { return "0571-5555555"; }
    static std::string ForgedNumber() { return "0571-6666666"; }
    // "http://localhost:PORT/elsewhere": this server under another host name;
    // the page there shows ElsewhereNumber() and a "下一页>" link.
    [[nodiscard]] std::string ElsewhereUrl() const;
    // How many times the page on the other host was requested.
    [[nodiscard]] std::size_t ElsewhereRequests() const;
    // Text that the console-escape page writes to the console.
    static std::string ConsoleMarker() { return "PWNED"; }

    // From the request after the first `answered` ones on, the engine asks for
    // verification: every /baidu request is redirected to /wappass/captcha,
    // which shows the verification page ("百度安全验证").
    void RequireVerificationAfter(std::size_t answered);
    // From the request after the first `requests` ones on, the engine answers
    // with results again (a verification that was completed).
    void LiftVerificationAfter(std::size_t requests);

    // How the result pages of one word are written. Plain is the page above;
    // the others copy what the engine has written over the years, with the
    // title "<word>_百度搜索", a line "相关搜索 <word>" that repeats the query,
    // and real next-page addresses (/s?wd=...&pn=N).
    enum class PageForm {
        Plain,
        Link2019,       // <a href="..." class="n">下一页&gt;</a>
        Link2020,       // <a href="..." class="n">下一页 &gt;</a>, a space before the sign
        Link2026,       // "下一页", a NO-BREAK SPACE and ">" in a span the page's CSS shows, and an arrow
        Link2026Fresh,  // the same link in the "pc-fresh-wrapper" layout, whose CSS hides the word
    };
    void ServeForm(const std::string& word, PageForm form);
    // What the engine answers once it asks for verification.
    enum class VerificationForm {
        Redirect,     // 302 to /wappass/captcha (the form above)
        Page200,      // HTTP 200 at the query's own address, titled "百度安全验证", text
                      // "网络不给力，请稍后重试": the puzzle's scripts (local here) never ran
        DrawnPuzzle,  // HTTP 200 at the query's own address: the drawn puzzle's text
                      // ("百度安全验证", "请完成下方验证后继续操作") under no title
    };
    void SetVerificationForm(VerificationForm form);

    // How the engine answers the no-script address its pages' <noscript>
    // refresh leads to.
    enum class NoScriptAnswer {
        Page,      // the same result page, without the refresh (as the engine does)
        NotFound,  // 404: an engine that has dropped the address
        NoAnswer,  // the connection is closed without a reply: a network that blocks it
    };
    void SetNoScriptAnswer(NoScriptAnswer answer);
    // Path and query of every request for the no-script address, in order.
    [[nodiscard]] std::vector<std::string> NoScriptRequests() const;
    // The host the forms' images and scripts are on: "127.0.0.1:PORT" of a
    // listener that closes every connection unanswered, or, once
    // HoldResources(true), keeps it open unanswered, so that the page's load
    // does not finish (as an image on an unreachable host holds it).
    [[nodiscard]] std::string ResourceHost() const;
    void HoldResources(bool hold);
    // Requests that reached the resource host.
    [[nodiscard]] std::size_t ResourceRequests() const;
    [[nodiscard]] int Port() const { return port_; }
    // "127.0.0.1:PORT", the host part of the query URL.
    [[nodiscard]] std::string Host() const;
    // Path and query of every /baidu request, in the order received.
    [[nodiscard]] std::vector<std::string> Requests() const;

    // The fax numbers that the page of the n-th registered keyword (1-based)
    // at offset pn shows, in page order.
    static std::vector<std::string> NumbersOn(int keywordNumber, int pn);
    // The same with the yield of a real harvest's list (SetDiminishingYield):
    // the keywords come in groups of four (one product phrase with four fax
    // labels), and a result is new to its keyword with a chance that falls
    // with the page's depth (all on the first page, then 90 % times 0.85 a
    // page, at least 5 %), else it repeats one of the keyword's earlier
    // pages; a new result is the group's own in 60 % of cases, so that the
    // other labels find it too.
    static std::vector<std::string> DiminishingNumbersOn(int keywordNumber, int pn);
    // Pages show DiminishingNumbersOn instead of NumbersOn.
    void SetDiminishingYield(bool on) { diminishing_ = on; }
    // The page body for a request target (also used without a server).
    [[nodiscard]] std::string PageFor(const std::string& target) const;

    // The verification page of the given form (not Redirect).
    static std::string VerificationPage(VerificationForm form);

private:
    [[nodiscard]] std::string FormPage(const std::string& target, const std::string& word, int pn, int pages,
                                       int number, PageForm form) const;
    // The page of a request target, with (or, for the no-script address,
    // without) the <noscript> refresh.
    [[nodiscard]] std::string ResultPage(const std::string& target, bool withRefresh) const;
    void Serve();
    void ServeResources();
    void Answer(int connection);
    void AnswerNoScript(int connection, const std::string& target);

    struct Keyword {
        int number;
        int pages;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Keyword> keywords_;
    std::map<std::string, BadAnswer> badAnswers_;
    std::map<std::string, PageForm> forms_;
    VerificationForm verificationForm_ = VerificationForm::Redirect;
    NoScriptAnswer noScriptAnswer_ = NoScriptAnswer::Page;
    std::vector<std::string> requests_;
    std::vector<std::string> noScriptRequests_;
    bool holdResources_ = false;
    std::size_t resourceRequests_ = 0;
    std::vector<int> stalled_;  // connections of Stall answers, held open until the end
    std::size_t verifyAfter_ = SIZE_MAX;
    std::size_t verifyUntil_ = SIZE_MAX;
    std::size_t elsewhereRequests_ = 0;
    int listener_ = -1;
    int port_ = 0;
    int resourceListener_ = -1;
    int resourcePort_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> diminishing_{false};
    std::thread thread_;
    std::thread resourceThread_;
};

// Percent-decoding of a query value ("+" is a space), giving the raw bytes.
std::string DecodeQueryValue(const std::string& value);
// The value of a parameter in a request target, or empty.
std::string QueryParameter(const std::string& target, const std::string& name);

}  // namespace tavrisk::test
