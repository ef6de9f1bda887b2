#include "harvest/VerificationPage.h"

#include "harvest/FaxExtractor.h"
#include "harvest/QueryUrl.h"
#include "harvest/PageLines.h"
#include "harvest/PageSnapshot.h"
#include "harvest/SearchHost.h"
#include "harvest/SeenNumbers.h"
#include "platform/AsciiCase.h"
#include "platform/GbkBytes.h"
#include "platform/SearchEngine.h"
#include "platform/TextCodec.h"

#include <algorithm>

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

// The title as it reads: its double-byte characters (the ideographic space
// aside), ASCII letters and digits. Blanks, punctuation, control characters
// and the '?' that an invisible character (a zero-width space, a soft
// hyphen, a direction mark, which GBK cannot hold) became are dropped, so
// that none of them hides the verification title.
std::string VisibleTitle(std::string_view title) {
    std::string visible;
    std::size_t i = 0;
    while (i < title.size()) {
        const std::size_t n = GbkCharLength(title, i);
        const unsigned char c = static_cast<unsigned char>(title[i]);
        const bool asciiWord = n == 1 && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        const bool ideographicSpace = n == 2 && c == 0xA1 && static_cast<unsigned char>(title[i + 1]) == 0xA1;
        if (asciiWord || (n == 2 && !ideographicSpace)) {
            visible.append(title.substr(i, n));
        }
        i += n;
    }
    return visible;
}

// Whether a title or address (of the page or of one of its frames) is the
// verification's own.
bool IsVerificationTitleOrAddress(std::string_view title, std::string_view location, std::string_view query) {
    const VerificationRule& rule = Engine().verification;
    // An engine that titles its result pages with the bare query titles the
    // results of the query "百度安全验证" so: that title is no verification.
    const std::string visible = VisibleTitle(title);
    if (visible == rule.title && VisibleTitle(query) != rule.title) {
        return true;
    }
    const std::string_view where = HostAndPath(location);
    return std::any_of(rule.addressWords.begin(), rule.addressWords.end(), [where](const std::string& word) {
        return FindIgnoringAsciiCase(where, word) != std::string_view::npos;
    });
}

// Counts the numbers a page's text gives, stopping at none.
class AnyNumber : public NumberSink {
public:
    void AppendNumber(const std::string& /*number*/) override { found = true; }
    bool found = false;
};

// Whether the text holds result entries: numbers the run would harvest.
bool HoldsResultEntries(std::string_view text) {
    SeenNumbers seen;
    AnyNumber any;
    ExtractFaxNumbers(PageTextLines(text), seen, false, any);
    return any.found;
}

// The signs of a result page that cost nothing to read: its title, or the
// document's link to a further result page.
bool ShowsResultPageSigns(const PageSnapshot& page) {
    return EndsWith(TrimKeywordLine(page.Title), Engine().verification.resultTitleEnd) ||
           page.NextLink != NextPageLink::None;
}

}  // namespace

bool IsResultPage(const PageSnapshot& page) {
    return ShowsResultPageSigns(page) || page.Text.find(Engine().textMarker) != std::string::npos ||
           HoldsResultEntries(page.Text);
}

bool IsVerificationPage(const PageSnapshot& page, std::string_view query) {
    const VerificationRule& rule = Engine().verification;
    if (IsVerificationTitleOrAddress(page.Title, page.Location, query)) {
        return true;
    }
    for (const PageFrame& frame : page.Frames) {
        if (IsVerificationTitleOrAddress(frame.Title, frame.Location, query)) {
            return true;
        }
    }
    if (ShowsResultPageSigns(page)) {
        return false;
    }
    const std::string text = WithoutQuery(page.Text, query);
    for (const std::string& word : rule.words) {
        if (text.find(word) != std::string::npos) {
            // A page that holds result entries is a result page, whatever
            // a snippet of it says.
            return !HoldsResultEntries(page.Text);
        }
    }
    return false;
}

bool IsOnEngineHost(std::string_view location, std::string_view searchHost) {
    if (location.empty() || IsOnSearchHost(location, searchHost)) {
        return true;
    }
    // The engine sends a suspected robot to the verification host of its own
    // domain; a mirror or a local engine shows its verification on its own
    // host.
    const SearchEngine& engine = Engine();
    std::string canonical;
    std::string why;
    return CanonicalSearchHost(searchHost, canonical, why) && canonical == engine.defaultHost &&
           IsOnSearchHost(location, engine.verification.host);
}

bool IsEngineVerificationPage(const PageSnapshot& page, std::string_view query, std::string_view searchHost) {
    if (!IsOnEngineHost(page.Location, searchHost)) {
        return false;
    }
    PageSnapshot engine = page;
    std::erase_if(engine.Frames,
                  [searchHost](const PageFrame& frame) { return !IsOnEngineHost(frame.Location, searchHost); });
    return IsVerificationPage(engine, query);
}

const std::string& VerificationPanelText() {
    static const std::string text = ToGbk("搜索引擎要求验证，搜索已中断！");
    return text;
}

const std::string& VerificationMessage() {
    static const std::string text = ToGbk(
        "搜索引擎要求完成安全验证，搜索已中断。\r\n请在显示的网页中完成验证：网页重新显示搜索结果后，"
        "搜索将从中断的位置自动继续。");
    return text;
}

}  // namespace tavrisk
