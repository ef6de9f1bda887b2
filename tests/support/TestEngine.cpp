#include "tests/support/TestEngine.h"

#include "platform/TextCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace tavrisk::test {

namespace {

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
        case Bad::FakeInnerText:
            script = "Object.defineProperty(HTMLElement.prototype,'innerText',{get:function(){return '" +
                     ToGbk("传真：") + TestEngine::ForgedNumber() + "';}});";
            break;
        case Bad::ConsoleEscape:
            script = "console.error('\\x1b]0;" + TestEngine::ConsoleMarker() +
                     "\\x07\\x1b[2J\\nkeyword 9 of 9, page 9, 999 numbers found');console.log('" +
                     TestEngine::ConsoleMarker() + "');";
            break;
        default:
            break;
    }
    if (!head.empty()) {
        page.insert(page.find("</head>"), head);
    }
    if (!script.empty()) {
        page.insert(page.find("</body>"), "<script>" + script + "</script>");
    }
    return page;
}

}  // namespace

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
    return number != 0 && pn / 10 < pages;
}

// The result entries of the page at offset pn, each a div of the class given
// with its fax number as shown(i, number) writes it, or the engine's
// "nothing found" line.
template <typename Shown>
std::string ResultEntries(int number, int pages, int pn, const char* divClass, Shown shown) {
    if (!ShowsResults(number, pages, pn)) {
        return ToGbk("<p>抱歉，没有找到与您的查询相关的网页。</p>");
    }
    std::string html;
    const std::vector<std::string> numbers = TestEngine::NumbersOn(number, pn);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        html += "<div class=\"" + std::string(divClass) + "\">" + ToGbk("<h3>公司 ") + std::to_string(i + 1) +
                ToGbk("</h3><p>地址：杭州市 电话：0571-12345678 传真：") + shown(i, numbers[i]) + "</p></div>";
    }
    return html;
}

TestEngine::TestEngine() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        throw std::runtime_error("TestEngine: socket failed");
    }
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0) {
        close(listener_);
        throw std::runtime_error("TestEngine: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

TestEngine::~TestEngine() {
    stopping_ = true;
    thread_.join();
    close(listener_);
}

void TestEngine::AddKeyword(const std::string& word, int pages) {
    const std::lock_guard lock(mutex_);
    const int number = static_cast<int>(keywords_.size()) + 1;
    keywords_[word] = Keyword{number, pages};
}

void TestEngine::RequireVerificationAfter(std::size_t answered) {
    const std::lock_guard lock(mutex_);
    verifyAfter_ = answered;
}

std::string TestEngine::Host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> TestEngine::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> TestEngine::NumbersOn(int keywordNumber, int pn) {
    std::vector<std::string> numbers;
    for (int i = 1; i <= 2; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "0571-%03d%02d%02d", keywordNumber % 1000, (pn / 10) % 100, i);
        numbers.emplace_back(text);
    }
    return numbers;
}

void TestEngine::AnswerBadly(const std::string& word, BadAnswer how) {
    const std::lock_guard lock(mutex_);
    badAnswers_[word] = how;
}

void TestEngine::ServeForm(const std::string& word, PageForm form) {
    const std::lock_guard lock(mutex_);
    forms_[word] = form;
}

void TestEngine::SetVerificationForm(VerificationForm form) {
    const std::lock_guard lock(mutex_);
    verificationForm_ = form;
}

std::string TestEngine::VerificationPage(VerificationForm form) {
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

std::string TestEngine::FormPage(const std::string& target, const std::string& word, int pn, int pages, int number,
                                 PageForm form) {
    const int page = pn / 10;
    const std::string encoded = QueryParameter(target, "word");
    const auto link = [&encoded](int offset) {
        return "/s?wd=" + encoded + "&amp;pn=" + std::to_string(offset) + "&amp;oq=" + encoded +
               "&amp;ie=gbk&amp;rsv_pq=7c5e1f2a&amp;rsv_page=1";
    };
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + word + ToGbk("_百度搜索") + "</title>";
    if (form != PageForm::Link2019) {
        html +=
            "<style>.page_2muyV .n-word_1TXWP { display: inline; }\n"
            ".pc-fresh-wrapper #page .n .n-word_1TXWP { display: none; }\n"
            ".rightArrow_2RcSz { width: 14px; height: 14px; }</style>";
    }
    html += "</head><body><div id=\"wrapper\" class=\"wrapper_new";
    html += form == PageForm::Link2026Fresh ? " pc-fresh-wrapper\">" : "\">";
    html += ToGbk("<div class=\"nums\">百度为您找到相关结果约1,230个</div><div id=\"content_left\">");
    html += ResultEntries(number, pages, pn, "result c-container",
                          [](std::size_t /*i*/, const std::string& fax) { return fax; });
    html += ToGbk("</div><div id=\"rs\">相关搜索 ") + word + "</div>";
    if (form == PageForm::Link2019) {
        html += "<p id=\"page\">";
        if (page > 0) {
            html += "<a href=\"" + link(pn - 10) + "\" class=\"n\">" + ToGbk("&lt;上一页") + "</a>";
        }
        html += "<strong><span class=\"pc\">" + std::to_string(page + 1) + "</span></strong>";
        if (page + 1 < pages && number != 0) {
            html += "<a href=\"" + link(pn + 10) + "\"><span class=\"pc\">" + std::to_string(page + 2) + "</span></a>";
            html += "<a href=\"" + link(pn + 10) + "\" class=\"n\">" + ToGbk("下一页&gt;") + "</a>";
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
    html += "</div></body></html>";
    return html;
}

std::string TestEngine::ElsewhereUrl() const {
    return "http://localhost:" + std::to_string(port_) + "/elsewhere";
}

std::size_t TestEngine::ElsewhereRequests() const {
    const std::lock_guard lock(mutex_);
    return elsewhereRequests_;
}

std::string TestEngine::PageFor(const std::string& target) const {
    const std::string word = DecodeQueryValue(QueryParameter(target, "word"));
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
    if (form != PageForm::Plain) {
        return FormPage(target, word, pn, keyword.pages, keyword.number, form);
    }
    std::string body =
        "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + word + "</title></head><body><div id=\"results\">";
    const int page = pn / 10;
    // Every number but the first is written with the country code.
    body += ResultEntries(keyword.number, keyword.pages, pn, "result",
                          [](std::size_t i, const std::string& fax) { return i == 0 ? fax : "+86-" + fax.substr(1); });
    if (ShowsResults(keyword.number, keyword.pages, pn)) {
        body += "<p id=\"pages\">";
        if (page > 0) {
            body += ToGbk("<a href=\"#\">&lt;上一页</a> ");
        }
        if (page + 1 < keyword.pages) {
            body += ToGbk("<a href=\"#\">下一页&gt;</a>");
        }
        body += "</p>";
    }
    body += "</div></body></html>";
    return body;
}

void TestEngine::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            Answer(connection);
            close(connection);
        }
    }
}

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
            verify = requests_.size() >= verifyAfter_;
            verification = verificationForm_;
            requests_.push_back(target);
            const auto it = badAnswers_.find(DecodeQueryValue(QueryParameter(target, "word")));
            if (it != badAnswers_.end()) {
                bad = it->second;
            }
        }
        if (bad == BadAnswer::NoAnswer) {
            return;
        }
        if (bad == BadAnswer::RedirectLoop) {
            SendAll(connection,
                    "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        if (bad == BadAnswer::HugePage) {
            const std::string line = ToGbk("<p>公司简介 产品 服务 联系我们 ") + std::string(100, 'x') + "</p>\n";
            constexpr std::size_t kHugeBytes = std::size_t{6} * 1024 * 1024;
            body.reserve(kHugeBytes + 256);
            while (body.size() < kHugeBytes) {
                body += line;
            }
            body += ToGbk("<p>传真：") + BadPageNumber() + "</p>";
        } else if (bad == BadAnswer::MovedElsewhere) {
            status = "302 Found";
            extraHeaders = "Location: " + ElsewhereUrl() + "\r\n";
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
    } else if (target.rfind("/elsewhere", 0) == 0) {
        {
            const std::lock_guard lock(mutex_);
            ++elsewhereRequests_;
        }
        body = "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>elsewhere</title></head><body><p>" +
               ToGbk("传真：") + ElsewhereNumber() + "</p><p>" + ToGbk("<a href=\"#\">下一页&gt;</a>") +
               "</p></body></html>";
    } else if (target.rfind("/wappass/captcha", 0) == 0) {
        body = "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + ToGbk("百度安全验证") +
               "</title></head><body><h1>" + ToGbk("百度安全验证") + "</h1><p>" +
               ToGbk("网络环境存在异常，请完成验证后继续访问。") + "</p></body></html>";
    } else if (target == "/cookie") {
        // Shows the cookies the browser sent, and sets a session cookie when there were none.
        const std::size_t at = request.find("\r\nCookie: ");
        const std::string cookies =
            at == std::string::npos ? "none" : request.substr(at + 10, request.find("\r\n", at + 2) - at - 10);
        if (at == std::string::npos) {
            extraHeaders = "Set-Cookie: seen=yes; Path=/\r\n";
        }
        body = "<!DOCTYPE html><html><body><p>cookies: " + cookies + "</p></body></html>";
    } else {
        status = "404 Not Found";
        body = "not found";
    }
    SendAll(connection, "HTTP/1.1 " + status + "\r\n" + extraHeaders +
                            "Content-Type: text/html; charset=GBK\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace tavrisk::test
