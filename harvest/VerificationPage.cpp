#include "harvest/VerificationPage.h"

#include "harvest/QueryUrl.h"
#include "harvest/SearchRun.h"
#include "platform/AsciiCase.h"
#include "platform/GbkBytes.h"
#include "platform/TextCodec.h"

namespace tavrisk {

namespace {

// The host and path of an address: what lies after "scheme://" up to the
// query or the fragment.
std::string_view HostAndPath(std::string_view location) {
    if (const std::size_t scheme = location.find("://"); scheme != std::string_view::npos) {
        location.remove_prefix(scheme + 3);
    }
    return location.substr(0, location.find_first_of("?#"));
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The text with every repeat of the query cut out, each leaving a line break
// so that no new word forms across it. Searched on GBK character boundaries:
// a match that would start on a second byte is not a repeat.
std::string WithoutQuery(std::string_view text, std::string_view query) {
    if (query.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, query.size(), query) == 0) {
            out += "\r\n";
            i += query.size();
            continue;
        }
        const std::size_t n = GbkCharLength(text, i);
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

bool IsVerificationPage(const PageSnapshot& page, std::string_view query) {
    static const std::string kSecurityCheck = ToGbk("百度安全验证");
    static const std::string kResultTitleEnd = ToGbk("_百度搜索");
    static const std::string kWords[] = {kSecurityCheck, ToGbk("请完成验证"), ToGbk("请完成下方验证")};
    if (TrimKeywordLine(page.Title) == kSecurityCheck) {
        return true;
    }
    const std::string_view where = HostAndPath(page.Location);
    if (FindIgnoringAsciiCase(where, "wappass") != std::string_view::npos ||
        FindIgnoringAsciiCase(where, "captcha") != std::string_view::npos) {
        return true;
    }
    if (EndsWith(TrimKeywordLine(page.Title), kResultTitleEnd) || page.NextLink != NextPageLink::None) {
        return false;
    }
    const std::string text = WithoutQuery(page.Text, query);
    for (const std::string& word : kWords) {
        if (text.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

const std::string& VerificationPanelText() {
    static const std::string text = ToGbk("搜索引擎要求验证，搜索已中断！");
    return text;
}

const std::string& VerificationMessage() {
    static const std::string text = ToGbk(
        "搜索引擎要求完成安全验证，搜索已中断。\r\n请在显示的网页中完成验证，然后重新开始搜索：搜索将从中断的关键字开始"
        "。");
    return text;
}

}  // namespace tavrisk
