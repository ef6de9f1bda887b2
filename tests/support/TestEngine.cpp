/*
 * Runs a fake search engine for the tests on two loopback ports, each served by its own thread.
 * Serve accepts one connection at a time, and Answer reads the request line and picks a reply from
 * the target's path and the settings the test made. The resource thread never answers; it counts
 * connections and closes or holds them. Settings made through AddKeyword, AnswerBadly, ServeForm
 * and the verification setters live in maps and counters under mutex_, and the serving thread
 * reads them per request. Result pages carry two generated numbers per page, so a test can tell
 * which pages were seen.
 */
#include "tests/support/TestEngine.h"

#include "platform/TextCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace tavrisk::test {

namespace {

// -1 marks a character that is not a hex digit; DecodeQueryValue then copies the '%' unchanged.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// send may write only part of the data, so it loops; an error or a closed peer ends it without a
// report. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test program.
void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// A result page with a hostile addition just before </body>.
std::string HostilePage(std::string page, TestEngine::BadAnswer how, const std::string& elsewhere) {
    using Bad = TestEngine::BadAnswer;
    // head is inserted before </head>, and script, wrapped in a script element, before </body>.
    // Cases that set neither leave the page unchanged, apart from FramedVerification, which edits
    // the page itself.
    std::string head;
    std::string script;
    switch (how) {
        case Bad::Dialogs:
            script = "alert('hi');confirm('sure?');prompt('name?');document.title='after dialogs';";
            break;
        case Bad::HangsRenderer:
            script = "setTimeout(function(){for(;;){}},500);";
            break;
        case Bad::ScriptRedirect:
            script = "location.href='" + elsewhere + "';";
            break;
        case Bad::MetaRefresh:
            head = "<meta http-equiv=\"refresh\" content=\"0;url=" + elsewhere + "\">";
            break;
        case Bad::RefreshItself:
            head = "<meta http-equiv=\"refresh\" content=\"0\">";
            break;
        case Bad::RefreshBlank:
            head = "<meta http-equiv=\"refresh\" content=\"0; url=about:blank\">";
            break;
        case Bad::FakeInnerText:
            script = "Object.defineProperty(HTMLElement.prototype,'innerText',{get:function(){return '" +
                     ToGbk("传真：") + TestEngine::ForgedNumber() + "';}});";
            break;
        case Bad::FramedVerification:
            page.insert(page.find("</body>"), "<iframe src=\"/wappass/captcha?from=frame\"></iframe>");
            break;
        case Bad::ConsoleEscape:
            // The control characters are written as JavaScript \x escapes, so they only become raw
            // bytes when the page's script runs and logs them.
            script = "console.error('\\x1b]0;" + TestEngine::ConsoleMarker() +
                     "\\x07\\x1b[2J\\nkeyword 9 of 9, page 9, 999 numbers found');console.log('" +
                     TestEngine::ConsoleMarker() + "');";
            break;
        // Every other answer is handled in Answer and adds nothing here.
        default:
            break;
    }
    if (!head.empty()) {
        // The pages from PageFor all contain </head> and </body>, so these finds succeed.
        page.insert(page.find("</head>"), head);
    }
    if (!script.empty()) {
        page.insert(page.find("</body>"), "<script>" + script + "</script>");
    }
    return page;
}

// A socket listening on 127.0.0.1 at a free port, which is stored in port.
int ListenOnLoopback(int& port) {
    // SOCK_CLOEXEC keeps the socket out of the programs a test spawns.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        throw std::runtime_error("TestEngine: socket failed");
    }
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, read back by getsockname below, so several
    // engines never clash.
    address.sin_port = 0;
    // A failed bind or listen closes the socket before throwing, so no descriptor is left behind.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
        close(listener);
        throw std::runtime_error("TestEngine: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

// The address the engine's <noscript> refresh leads to for a query.
std::string NoScriptAddress(const std::string& encodedWord, int pn) {
    // Only the word and pn vary; every other parameter is fixed text.
    return "/s?wd=" + encodedWord + "&pn=" + std::to_string(pn) + "&oq=" + encodedWord +
           "&ie=gbk&rsv_pq=9d41e7c0&rsv_t=5f2aQm7&nojs=1&bqid=9d41e7c0";
}

// The head element that sends a browser without scripts to that address.
std::string NoScriptRefresh(const std::string& encodedWord, int pn) {
    std::string address = NoScriptAddress(encodedWord, pn);
    // Each & becomes &amp; inside the attribute. Searching again from at + 1 steps past the '&'
    // just written, so no ampersand is replaced twice.
    for (std::size_t at = address.find('&'); at != std::string::npos; at = address.find('&', at + 1)) {
        address.replace(at, 1, "&amp;");
    }
    return "<noscript><meta http-equiv=\"refresh\" content=\"0; url=" + address + "\"/></noscript>";
}

// Inline styles and scripts of the size and kind the engine's pages carry
// (together about 280 KB). They show no text, and if scripts ran they would
// only assign variables.
const std::string& InlineStyles() {
    // Built once, on the first call, and shared by every page; each of the 1400 rules varies with
    // i so that the text does not repeat.
    static const std::string styles = [] {
        std::string css = "<style data-for=\"result\">";
        char rule[160];
        for (int i = 0; i < 1400; ++i) {
            std::snprintf(rule, sizeof rule,
                          ".c-span%d .c-gap-top-%d{margin:%dpx 0 0 %dpx;color:#%06x;font:13px/1.54 arial,sans-serif}\n",
                          i, i % 23, i % 17, i % 11, (i * 2654435761U) & 0xFFFFFFU);
            css += rule;
        }
        return css + "</style>";
    }();
    return styles;
}

const std::string& InlineScripts() {
    static const std::string scripts = [] {
        // 1800 entries are joined with commas, and only the first has none before it.
        std::string js = "<script>var bds=bds||{};bds.se={};bds.comm={ishome:0,sid:\"36545_36464_31660\",data:[";
        char entry[200];
        for (int i = 0; i < 1800; ++i) {
            std::snprintf(entry, sizeof entry,
                          "%s{\"srcid\":%d,\"tpl\":\"se_com_default\",\"order\":%d,\"rsv\":\"%08x%08x\","
                          "\"fm\":\"as\",\"weight\":%d}",
                          i == 0 ? "" : ",", 1599 + i, i % 10 + 1, i * 2654435761U, i * 40503U, i % 97);
            js += entry;
        }
        return js + "]};</script>";
    }();
    return scripts;
}

}  // namespace

// '+' becomes a space and %XX a byte; a '%' without two hex digits after it is kept. Example:
// "a%2Bb+c" gives "a+b c".
std::string DecodeQueryValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            out += ' ';
        } else if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
                   HexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Splits the text after '?' at each '&' and returns the raw, still encoded value of the first pair
// whose key is exactly name, or empty when there is no '?' or no such pair. For
// "/baidu?word=ab&pn=20" and "pn" it returns "20".
std::string QueryParameter(const std::string& target, const std::string& name) {
    const std::size_t query = target.find('?');
    if (query == std::string::npos) {
        return {};
    }
    std::size_t pos = query + 1;
    while (pos <= target.size()) {
        std::size_t end = target.find('&', pos);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string pair = target.substr(pos, end - pos);
        if (pair.rfind(name + "=", 0) == 0) {
            return pair.substr(name.size() + 1);
        }
        pos = end + 1;
    }
    return {};
}

// Whether the page at offset pn of a keyword with `number` (0: none) and
// `pages` result pages shows results.
bool ShowsResults(int number, int pages, int pn) {
    // Example: with 3 pages, offsets 0, 10 and 20 show results but 30 does not (30 / 10 = 3); an
    // unknown keyword, number 0, shows none.
    return number != 0 && pn / 10 < pages;
}

// The result entries of the page at offset pn, each a div of the class given
// with its fax number as shown(i, number) writes it, or the engine's
// "nothing found" line.
template <typename Shown>
std::string ResultEntries(int number, int pages, int pn, const char* divClass, Shown shown,
                          const std::string& nothingFound, bool diminishing) {
    if (!ShowsResults(number, pages, pn)) {
        return nothingFound;
    }
    std::string html;
    // diminishing_ picks the numbering: NumbersOn gives numbers of their own to each keyword and
    // page, while DiminishingNumbersOn repeats earlier ones more often deeper in.
    const std::vector<std::string> numbers =
        diminishing ? TestEngine::DiminishingNumbersOn(number, pn) : TestEngine::NumbersOn(number, pn);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Entries are numbered from 1, and shown may rewrite the number, as the plain page does
        // with the country code.
        html += "<div class=\"" + std::string(divClass) + "\">" + ToGbk("<h3>公司 ") + std::to_string(i + 1) +
                ToGbk("</h3><p>地址：杭州市 电话：0571-12345678 传真：") + shown(i, numbers[i]) + "</p></div>";
    }
    return html;
}

// Both listeners are opened before any thread starts. When the second fails, the first is closed
// and the error passed on, because no destructor runs for a constructor that throws.
TestEngine::TestEngine() {
    listener_ = ListenOnLoopback(port_);
    try {
        resourceListener_ = ListenOnLoopback(resourcePort_);
    } catch (...) {
        close(listener_);
        throw;
    }
    thread_ = std::thread([this] { Serve(); });
    resourceThread_ = std::thread([this] { ServeResources(); });
}

// Both loops see stopping_ within one 50 ms poll, so the joins return, though an Answer still
// reading may take up to its 2 s wait. The listeners are closed only after the joins, because the
// threads poll them until then; stalled connections are closed last.
TestEngine::~TestEngine() {
    stopping_ = true;
    thread_.join();
    resourceThread_.join();
    close(listener_);
    close(resourceListener_);
    for (const int connection : stalled_) {
        close(connection);
    }
}

// Keywords are numbered from 1 in the order they are added. Adding a stored word again overwrites
// it with the count of words plus one: with two words stored, re-adding the first gives it number
// 3.
void TestEngine::AddKeyword(const std::string& word, int pages) {
    const std::lock_guard lock(mutex_);
    const int number = static_cast<int>(keywords_.size()) + 1;
    keywords_[word] = Keyword{number, pages};
}

// Together with LiftVerificationAfter: a /baidu request is verified when the count of earlier
// requests is at least verifyAfter_ and below verifyUntil_. With 3 and 5, the fourth and fifth
// requests (counts 3 and 4) are verified.
void TestEngine::RequireVerificationAfter(std::size_t answered) {
    const std::lock_guard lock(mutex_);
    verifyAfter_ = answered;
}

void TestEngine::LiftVerificationAfter(std::size_t requests) {
    const std::lock_guard lock(mutex_);
    verifyUntil_ = requests;
}

std::string TestEngine::Host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

// Returns a copy, so a test can read it while the serving thread appends.
std::vector<std::string> TestEngine::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

// Two numbers per page, from the keyword number mod 1000, the page index mod 100 and the slot:
// keyword 2 at pn 30 gives "0571-0020301" and "0571-0020302".
std::vector<std::string> TestEngine::NumbersOn(int keywordNumber, int pn) {
    std::vector<std::string> numbers;
    for (int i = 1; i <= 2; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "0571-%03d%02d%02d", keywordNumber % 1000, (pn / 10) % 100, i);
        numbers.emplace_back(text);
    }
    return numbers;
}

namespace {

// A well-mixed 32-bit value of a page slot, for the diminishing yield.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Only fixed multiplications and shifts are used, so a slot yields the same value in every
    // run.
    std::uint32_t h = a * 0x9E3779B1U ^ b * 0x85EBCA77U ^ c * 0xC2B2AE3DU;
    h ^= h >> 15;
    h *= 0x2C1B3C6DU;
    h ^= h >> 12;
    h *= 0x297A2D39U;
    h ^= h >> 15;
    return h;
}

}  // namespace

namespace {

// The number that slot (1 or 2) of the page at depth shows for the keyword,
// in the diminishing yield: new with a chance that falls with the depth,
// else what the keyword's own earlier page showed in some slot.
std::string DiminishingSlot(int keywordNumber, int depth, int slot) {
    const std::uint32_t h = Mix(static_cast<std::uint32_t>(keywordNumber), static_cast<std::uint32_t>(depth),
                                static_cast<std::uint32_t>(slot));
    // The chance of a new number falls with depth: 0.9 at depth 0, about 0.65 at depth 2 (0.9 ×
    // 0.7225), and never below 0.05.
    const double freshChance = std::max(0.05, 0.9 * std::pow(0.85, depth));
    // Depth 0 is always new. Otherwise, when h % 1000 reaches the chance scaled to 1000, the slot
    // repeats a slot of an earlier page chosen from other bits of h; the recursion ends because
    // the depth falls each time.
    if (depth > 0 && static_cast<double>(h % 1000) >= freshChance * 1000) {
        return DiminishingSlot(keywordNumber, static_cast<int>((h >> 10) % static_cast<std::uint32_t>(depth)),
                               1 + static_cast<int>((h >> 20) % 2));
    }
    // Keywords form groups of four (numbers 1 to 4 are group 0). The number is built from group,
    // depth mod 100, slot and owner: keyword 6 at depth 2, slot 1, owner 1 gives "0571-0010211".
    const int group = (keywordNumber - 1) / 4 % 1000;
    // The group's own result, which its other labels find too, or this
    // label's.
    const int owner = (h >> 10) % 100 < 60 ? 0 : (keywordNumber - 1) % 4;
    char text[32];
    std::snprintf(text, sizeof text, "0571-%03d%02d%d%d", group, depth % 100, slot, owner);
    return text;
}

}  // namespace

// pn / 10 is the depth. The two slots are derived separately, so one page can show the same number
// twice.
std::vector<std::string> TestEngine::DiminishingNumbersOn(int keywordNumber, int pn) {
    return {DiminishingSlot(keywordNumber, pn / 10, 1), DiminishingSlot(keywordNumber, pn / 10, 2)};
}

void TestEngine::AnswerBadly(const std::string& word, BadAnswer how) {
    const std::lock_guard lock(mutex_);
    badAnswers_[word] = how;
}

// A word with no form set is served the Plain page by ResultPage.
void TestEngine::ServeForm(const std::string& word, PageForm form) {
    const std::lock_guard lock(mutex_);
    forms_[word] = form;
}

void TestEngine::SetVerificationForm(VerificationForm form) {
    const std::lock_guard lock(mutex_);
    verificationForm_ = form;
}

std::string TestEngine::VerificationPage(VerificationForm form) {
    // Every form other than DrawnPuzzle gets the script-loading page below; Answer answers
    // Redirect with a 302 instead of calling this.
    if (form == VerificationForm::DrawnPuzzle) {
        return "<!DOCTYPE html><html><head><meta charset=\"gbk\"></head><body><div class=\"vcode-body\">" +
               ToGbk(
                   "<div class=\"vcode-title\">百度安全验证</div><p class=\"vcode-tip\">请完成下方验证后继续操作</p>"
                   "<div class=\"vcode-spin\"><span>拖动左侧滑块使图片为正</span></div>"
                   "<a href=\"#\">问题反馈</a>") +
               "</div></body></html>";
    }
    // The engine loads the puzzle from its wappass hosts; here the scripts
    // come from the test engine itself (and are not found).
    return "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + ToGbk("百度安全验证") +
           "</title><script src=\"/wappass-static/static/machine/js/api/mkd.js\"></script>"
           "<script src=\"/wappass-static/passApi/js/wrapper.js\"></script></head><body>" +
           ToGbk(
               "<div class=\"timeout\"><p class=\"timeout-title\">网络不给力，请稍后重试</p>"
               "<a class=\"timeout-button\" href=\"/\">返回首页</a></div>"
               "<div class=\"timeout-feedback\"><a href=\"#\">问题反馈</a></div>") +
           "</body></html>";
}

// Builds a page shaped like the engine's newer result pages: large inline styles and scripts, a
// no-script refresh, resources on the second port and a pager whose markup follows the form.
// Link2019 and Link2020 use the plain pager and differ only in a space in the next link's text.
// The other forms use the class-named div pager and its style, which for Link2026Fresh hides the
// link words.
std::string TestEngine::FormPage(const std::string& target, const std::string& word, int pn, int pages, int number,
                                 PageForm form) const {
    const int page = pn / 10;
    // The word as it came in the request, still encoded, reused unchanged in the pager links.
    const std::string encoded = QueryParameter(target, "word");
    const auto link = [&encoded](int offset) {
        return "/s?wd=" + encoded + "&amp;pn=" + std::to_string(offset) + "&amp;oq=" + encoded +
               "&amp;ie=gbk&amp;rsv_pq=7c5e1f2a&amp;rsv_page=1";
    };
    // Resources point at the second listener, so HoldResources can leave them hanging.
    const std::string resources = "http://" + ResourceHost();
    const bool pager2019 = form == PageForm::Link2019 || form == PageForm::Link2020;
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"gbk\"><meta http-equiv=\"X-UA-Compatible\" "
        "content=\"IE=edge,chrome=1\"><title>" +
        word + ToGbk("_百度搜索") + "</title>" + InlineStyles();
    if (!pager2019) {
        html +=
            "<style>.page_2muyV .n-word_1TXWP { display: inline; }\n"
            ".pc-fresh-wrapper #page .n .n-word_1TXWP { display: none; }\n"
            ".rightArrow_2RcSz { width: 14px; height: 14px; }</style>";
    }
    html += NoScriptRefresh(encoded, pn);
    html += "<script src=\"" + resources + "/static/superman/js/lib/jquery-1-edb203c114.10.2.js\"></script>";
    html += "</head><body><div id=\"wrapper\" class=\"wrapper_new";
    html += form == PageForm::Link2026Fresh ? " pc-fresh-wrapper\">" : "\">";
    html += "<div id=\"head\"><a href=\"/\" id=\"result_logo\"><img src=\"" + resources +
            "/img/flexible/logo/pc/result.png\" alt=\"\" width=\"101\" height=\"33\"></a></div>";
    html += ToGbk("<div class=\"nums\">百度为您找到相关结果约1,230个</div><div id=\"content_left\">");
    html += ResultEntries(
        number, pages, pn, "result c-container", [](std::size_t /*i*/, const std::string& fax) { return fax; },
        ToGbk("<div class=\"nors\"><p>很抱歉，没有找到与<span style=\"font-family:宋体\">“</span><em>") + word +
            ToGbk("</em><span style=\"font-family:宋体\">”</span>相关的网页。</p></div>"),
        diminishing_);
    // The image and related searches come only with results; either branch closes content_left.
    if (ShowsResults(number, pages, pn)) {
        html += "<img class=\"c-img\" src=\"" + resources + "/it/u=2614735406,3254620541&amp;fm=26\" alt=\"\">";
        html += ToGbk("</div><div id=\"rs\">相关搜索 ") + word + "</div>";
    } else {
        html += "</div>";  // no related searches on the page without results
    }
    if (pager2019) {
        html += "<p id=\"page\">";
        if (page > 0) {
            html += "<a href=\"" + link(pn - 10) + "\" class=\"n\">" + ToGbk("&lt;上一页") + "</a>";
        }
        html += "<strong><span class=\"pc\">" + std::to_string(page + 1) + "</span></strong>";
        // A next link needs a further page and a known keyword: with 3 pages, page index 2 (pn 20)
        // has none.
        if (page + 1 < pages && number != 0) {
            html += "<a href=\"" + link(pn + 10) + "\"><span class=\"pc\">" + std::to_string(page + 2) + "</span></a>";
            html += "<a href=\"" + link(pn + 10) + "\" class=\"n\">" +
                    ToGbk(form == PageForm::Link2020 ? "下一页 &gt;" : "下一页&gt;") + "</a>";
        }
        html += "</p>";
    } else {
        html += "<div id=\"page\" class=\"page_2muyV page-sample\"><div class=\"page-inner_2jZi2\">";
        if (page > 0) {
            html += "<a class=\"n\" href=\"" + link(pn - 10) + "\"><span class=\"n-word_1TXWP\">" +
                    ToGbk("&lt;&nbsp;上一页") + "</span></a>";
        }
        html += "<strong><span class=\"page-item_M4MDr pc_2F4Dk\">" + std::to_string(page + 1) + "</span></strong>";
        if (page + 1 < pages && number != 0) {
            html += "<a href=\"" + link(pn + 10) + "\"><span class=\"page-item_M4MDr\">" + std::to_string(page + 2) +
                    "</span></a>";
            html += "<a class=\"n next_d-g2R\" href=\"" + link(pn + 10) + "\"><span class=\"n-word_1TXWP\">" +
                    ToGbk("下一页&nbsp;&gt;") +
                    "</span><svg class=\"rightArrow_2RcSz\" viewBox=\"0 0 14 14\"><path d=\"M5 2l5 5-5 5\" "
                    "stroke=\"#4e6ef2\" fill=\"none\"/></svg></a>";
        }
        html += "</div></div>";
    }
    // Closes the wrapper opened after <body>.
    html += "</div>" + InlineScripts() + "<script src=\"" + resources +
            "/static/superman/js/s_super_index-3fffae8d60.js\"></script></body></html>";
    return html;
}

// Zero-padded to eight digits: i 5 gives "021-10000005".
std::string TestEngine::ManyNumber(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "021-%08d", 10000000 + i);
    return text;
}

// The same server and port as Host(), but with a host name that differs from the engine's.
std::string TestEngine::ElsewhereUrl() const {
    return "http://localhost:" + std::to_string(port_) + "/elsewhere";
}

std::size_t TestEngine::ElsewhereRequests() const {
    const std::lock_guard lock(mutex_);
    return elsewhereRequests_;
}

std::string TestEngine::PageFor(const std::string& target) const {
    return ResultPage(target, true);
}

// The keyword and form are read under the lock and the page is built outside it; an unknown word
// gets number 0 and 0 pages, so it shows the nothing-found text.
std::string TestEngine::ResultPage(const std::string& target, bool withRefresh) const {
    const std::string word = DecodeQueryValue(QueryParameter(target, "word"));
    // A missing or non-numeric pn gives 0, the first page.
    const int pn = std::atoi(QueryParameter(target, "pn").c_str());
    Keyword keyword{0, 0};
    PageForm form = PageForm::Plain;
    {
        const std::lock_guard lock(mutex_);
        const auto it = keywords_.find(word);
        if (it != keywords_.end()) {
            keyword = it->second;
        }
        const auto shape = forms_.find(word);
        if (shape != forms_.end()) {
            form = shape->second;
        }
    }
    std::string page;
    if (form != PageForm::Plain) {
        page = FormPage(target, word, pn, keyword.pages, keyword.number, form);
    } else {
        page = "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + word + "</title>" +
               NoScriptRefresh(QueryParameter(target, "word"), pn) + "</head><body><div id=\"results\">";
        const int shown = pn / 10;
        // Every number but the first is written with the country code.
        page += ResultEntries(
            keyword.number, keyword.pages, pn, "result",
            [](std::size_t i, const std::string& fax) { return i == 0 ? fax : "+86-" + fax.substr(1); },
            ToGbk("<p>抱歉，没有找到与您的查询相关的网页。</p>"), diminishing_);
        if (ShowsResults(keyword.number, keyword.pages, pn)) {
            page += "<p id=\"pages\">";
            if (shown > 0) {
                page += ToGbk("<a href=\"#\">&lt;上一页</a> ");
            }
            // Plain pages have only "#" links; next appears while a further page exists, so with 2
            // pages it shows at pn 0 only.
            if (shown + 1 < keyword.pages) {
                page += ToGbk("<a href=\"#\">下一页&gt;</a>");
            }
            page += "</p>";
        }
        page += "</div></body></html>";
    }
    if (!withRefresh) {
        // Both page shapes contain exactly one no-script element, and this removes it.
        const std::size_t begin = page.find("<noscript>");
        const std::size_t end = page.find("</noscript>", begin);
        page.erase(begin, end + std::string("</noscript>").size() - begin);
    }
    return page;
}

void TestEngine::SetNoScriptAnswer(NoScriptAnswer answer) {
    const std::lock_guard lock(mutex_);
    noScriptAnswer_ = answer;
}

std::vector<std::string> TestEngine::NoScriptRequests() const {
    const std::lock_guard lock(mutex_);
    return noScriptRequests_;
}

std::string TestEngine::ResourceHost() const {
    return "127.0.0.1:" + std::to_string(resourcePort_);
}

void TestEngine::HoldResources(bool hold) {
    const std::lock_guard lock(mutex_);
    holdResources_ = hold;
}

std::size_t TestEngine::ResourceRequests() const {
    const std::lock_guard lock(mutex_);
    return resourceRequests_;
}

// Every no-script request is recorded, even one left unanswered; NoAnswer returns without sending,
// and Serve then closes the connection empty.
void TestEngine::AnswerNoScript(int connection, const std::string& target) {
    NoScriptAnswer answer = NoScriptAnswer::Page;
    {
        const std::lock_guard lock(mutex_);
        noScriptRequests_.push_back(target);
        answer = noScriptAnswer_;
    }
    if (answer == NoScriptAnswer::NoAnswer) {
        return;
    }
    std::string status = "200 OK";
    std::string body;
    if (answer == NoScriptAnswer::NotFound) {
        status = "404 Not Found";
        body = "<!DOCTYPE html><html><body><p>404 Not Found</p></body></html>";
    } else {
        // The query of the no-script address, as the query address writes it.
        body = ResultPage("/baidu?word=" + QueryParameter(target, "wd") + "&pn=" + QueryParameter(target, "pn"), false);
    }
    SendAll(connection, "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=GBK\r\nConnection: close\r\n" +
                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// Never answers a resource. Each connection is counted, then closed at once, or kept open without
// a reply while HoldResources is on; held ones stay open until the thread ends, even after holding
// is turned off.
void TestEngine::ServeResources() {
    std::vector<int> held;
    while (!stopping_) {
        pollfd waiting{resourceListener_, POLLIN, 0};
        // The 50 ms poll bounds how long stopping_ goes unseen; timeouts and errors simply loop.
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = accept4(resourceListener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        bool hold = false;
        {
            const std::lock_guard lock(mutex_);
            ++resourceRequests_;
            hold = holdResources_;
        }
        if (hold) {
            held.push_back(connection);
        } else {
            close(connection);
        }
    }
    for (const int connection : held) {
        close(connection);
    }
}

// One connection at a time, so a slow request delays every one after it.
void TestEngine::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            Answer(connection);
            // Connection: close in each reply matches this close. A Stall answer has duplicated
            // the descriptor, so the connection stays open.
            close(connection);
        }
    }
}

// Reads until the blank line that ends the headers, stopping past 64 KB; 2 s without data or a
// closed peer ends it with no reply, and a request body is never read.
void TestEngine::Answer(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, 2000) <= 0) {
            return;
        }
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // The target is the text between the first two spaces of the request line; a line without them
    // gets no reply.
    const std::size_t methodEnd = request.find(' ');
    const std::size_t targetEnd = request.find(' ', methodEnd + 1);
    if (methodEnd == std::string::npos || targetEnd == std::string::npos) {
        return;
    }
    const std::string target = request.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    std::string status = "200 OK";
    std::string extraHeaders;
    std::string body;
    if (target.rfind("/baidu?", 0) == 0) {
        std::optional<BadAnswer> bad;
        bool verify = false;
        VerificationForm verification = VerificationForm::Redirect;
        {
            const std::lock_guard lock(mutex_);
            // The count is taken before this request is added, so verifyAfter_ 0 verifies the very
            // first one; every /baidu request is recorded, bad or not.
            verify = requests_.size() >= verifyAfter_ && requests_.size() < verifyUntil_;
            verification = verificationForm_;
            requests_.push_back(target);
            const auto it = badAnswers_.find(DecodeQueryValue(QueryParameter(target, "word")));
            if (it != badAnswers_.end()) {
                bad = it->second;
            }
        }
        // An empty optional equals no BadAnswer, so words without one pass every bad-answer test
        // below.
        if (bad == BadAnswer::NoAnswer) {
            return;
        }
        if (bad == BadAnswer::Stall) {
            const std::lock_guard lock(mutex_);
            // The duplicate outlives Serve's close, leaving the client waiting until the
            // destructor closes it.
            stalled_.push_back(dup(connection));
            return;
        }
        if (bad == BadAnswer::RedirectLoop) {
            // Points back at the same target, so each request that follows the redirect is
            // redirected again.
            SendAll(connection,
                    "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // About 6 MB of filler lines, with a single number at the very end.
        if (bad == BadAnswer::HugePage) {
            const std::string line = ToGbk("<p>公司简介 产品 服务 联系我们 ") + std::string(100, 'x') + "</p>\n";
            constexpr std::size_t kHugeBytes = std::size_t{6} * 1024 * 1024;
            body.reserve(kHugeBytes + 256);
            while (body.size() < kHugeBytes) {
                body += line;
            }
            body += ToGbk("<p>传真：") + BadPageNumber() + "</p>";
        } else if (bad == BadAnswer::ManyNumbers) {
            // One block of lines: the page is about numbers, not about laying
            // out 100,000 paragraphs.
            body = "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>many</title></head><body><pre>";
            const std::string label = ToGbk("传真：");
            body.reserve(static_cast<std::size_t>(ManyNumbersCount()) * 24);
            // ManyNumbersCount lines in one pre block, each a label and a number from ManyNumber.
            for (int i = 0; i < ManyNumbersCount(); ++i) {
                body += label + ManyNumber(i) + "\n";
            }
            body += "</pre></body></html>";
        } else if (bad == BadAnswer::MovedElsewhere) {
            status = "302 Found";
            extraHeaders = "Location: " + ElsewhereUrl() + "\r\n";
        } else if (bad == BadAnswer::ForeignVerification) {
            status = "302 Found";
            extraHeaders =
                "Location: http://localhost:" + std::to_string(port_) + "/wappass/captcha?from=elsewhere\r\n";
        } else if (bad == BadAnswer::RefreshHeader) {
            extraHeaders = "Refresh: 0; url=" + ElsewhereUrl() + "\r\n";
            body = PageFor(target);
        } else if (bad == BadAnswer::Unauthorized) {
            status = "401 Unauthorized";
            extraHeaders = "WWW-Authenticate: Basic realm=\"engine\"\r\n";
            body = "<!DOCTYPE html><html><body><p>401 Authorization Required</p></body></html>";
        } else if (bad.has_value() && bad != BadAnswer::EmptyPage && bad != BadAnswer::NotGbk) {
            body = HostilePage(PageFor(target), *bad, ElsewhereUrl());
        } else if (bad == BadAnswer::NotGbk) {
            body = std::string("<p>\xFF\x80\xB4</p><p>\x81</p><p>\xFE\xFE\xFE</p><p>", 31) + ToGbk("传真：") +
                   BadPageNumber() + "\xB4</p>";
        } else if (verify && verification != VerificationForm::Redirect) {
            body = VerificationPage(verification);
        } else if (verify) {
            status = "302 Found";
            extraHeaders = "Location: /wappass/captcha?from=baidu\r\n";
        } else {
            body = PageFor(target);
        }
    } else if (target.rfind("/s?", 0) == 0 && target.find("&nojs=1") != std::string::npos) {
        AnswerNoScript(connection, target);
        return;
    } else if (target.rfind("/elsewhere", 0) == 0) {
        {
            // Counted so that a test can see whether a view followed a page away from the engine.
            const std::lock_guard lock(mutex_);
            ++elsewhereRequests_;
        }
        // Its script would retitle it: a view that leaves the engine runs none.
        body = "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>elsewhere</title></head><body><p>" +
               ToGbk("传真：") + ElsewhereNumber() + "</p><p>" + ToGbk("<a href=\"#\">下一页&gt;</a>") +
               "</p><script>document.title = 'scripts ran elsewhere';</script></body></html>";
    } else if (target.rfind("/wappass/captcha", 0) == 0) {
        body = "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + ToGbk("百度安全验证") +
               "</title></head><body><h1>" + ToGbk("百度安全验证") + "</h1><p>" +
               ToGbk("网络环境存在异常，请完成验证后继续访问。") + "</p></body></html>";
    } else if (target == "/cookie") {
        // Shows the cookies the browser sent, and sets a session cookie when there were none.
        const std::size_t at = request.find("\r\nCookie: ");
        // Looks for the header case-sensitively; 10 is the length of "\r\nCookie: ", and the value
        // runs to the end of that line, so "\r\nCookie: a=1\r\n" gives "a=1".
        const std::string cookies =
            at == std::string::npos ? "none" : request.substr(at + 10, request.find("\r\n", at + 2) - at - 10);
        // Set only when no cookie came, so a later visit shows "seen=yes" when the browser kept
        // it.
        if (at == std::string::npos) {
            extraHeaders = "Set-Cookie: seen=yes; Path=/\r\n";
        }
        body = "<!DOCTYPE html><html><body><p>cookies: " + cookies + "</p></body></html>";
    } else {
        status = "404 Not Found";
        body = "not found";
    }
    // Every reply except the no-script ones is sent here, with Content-Length taken from the body;
    // a reply without a body, like a 302, sends length 0.
    SendAll(connection, "HTTP/1.1 " + status + "\r\n" + extraHeaders +
                            "Content-Type: text/html; charset=GBK\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace tavrisk::test
