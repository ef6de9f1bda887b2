#pragma once

// Everything the program knows of the search engine it reads, in one place:
// its default host, its query address, its page step, the text marker and
// the document's next-page link, and how its verification page is told
// from its result pages. The run, the web view, --check, tavrisk-cli url,
// the settings and the usage texts take these from here. Here, in the
// lowest layer, because the settings (files) need the default host as the
// run (harvest) does.

#include <string>
#include <string_view>
#include <vector>

namespace tavrisk {

// The search engine's host when the settings file or the command line names
// no other.
inline constexpr std::string_view kDefaultSearchHost = "www.baidu.com";

// Results on one page: the step of the query's page offset ("pn=") from one
// result page to the next (0, 10, 20, ...).
inline constexpr int kPageStep = 10;

// The engine's query address as a template (see harvest/QueryTemplate):
// "{host}", "{word}" and "{pn}" stand for the host, the encoded keyword and
// the page offset.
inline constexpr std::string_view kDefaultQueryTemplate =
    "http://{host}/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word={word}&pn={pn}&cl=3";

// How a result page links to the next one in its document: an anchor whose
// whole text holds the word, optional blanks and one of the signs, and whose
// address is a page of the same host with a larger page offset.
struct NextPageRule {
    std::string word;       // UTF-8: 下一页
    std::string signs;      // UTF-8, each sign one character: > and ＞
    std::string offsetKey;  // the query key of the page offset: pn
};

// How the engine's verification page differs from its result pages (see
// harvest/VerificationPage for how the rule is applied).
struct VerificationRule {
    std::string title;                      // GBK: 百度安全验证
    std::vector<std::string> addressWords;  // in the host or path, any letter case: wappass, captcha
    std::vector<std::string> words;         // GBK, in the text of a page that is no result page
    std::string resultTitleEnd;             // GBK: a result page's title ends so (_百度搜索)
    // The engine's own verification host, for the default host only (a
    // mirror or a local engine verifies on its own host).
    std::string host;
};

struct SearchEngine {
    std::string_view defaultHost;
    std::string_view queryTemplate;
    int pageStep;
    std::string textMarker;  // GBK: 下一页>, a line of a page that has a next page
    NextPageRule nextPage;
    VerificationRule verification;
};

// The engine the program reads.
const SearchEngine& Engine();

}  // namespace tavrisk
