#include "harvest/QueryUrl.h"

#include "platform/Error.h"

namespace tavrisk {

namespace {

bool IsAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Every "{name}" of text replaced by value.
std::string Fill(std::string_view text, std::string_view name, std::string_view value) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + name.size();
    }
    out.append(text.substr(from));
    return out;
}

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Why text cannot serve as the query address, or empty when it can.
std::string Refusal(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return "it holds a blank or a character that is not ASCII";
        }
    }
    if (text.rfind("http://{host}/", 0) != 0 && text.rfind("https://{host}/", 0) != 0) {
        return "it must begin with http://{host}/ or https://{host}/";
    }
    if (Count(text, "{host}") != 1) {
        return "{host} may stand only at its beginning";
    }
    if (text.find('#') != std::string_view::npos) {
        return "it must not hold a fragment (#)";
    }
    const std::size_t query = text.find('?');
    if (query == std::string_view::npos) {
        return "it has no query (?)";
    }
    for (const std::string_view name : {std::string_view("{word}"), std::string_view("{pn}")}) {
        if (Count(text, name) != 1) {
            return std::string("it must hold ").append(name).append(" exactly once");
        }
        const std::size_t at = text.find(name);
        const std::size_t end = at + name.size();
        if (at < query || text[at - 1] != '=' || (end < text.size() && text[end] != '&')) {
            return std::string(name).append(" must be a whole value of the query (key=").append(name).append(")");
        }
    }
    const std::string rest = Fill(Fill(Fill(text, "{host}", ""), "{word}", ""), "{pn}", "");
    if (rest.find_first_of("{}") != std::string::npos) {
        return "it holds a placeholder other than {host}, {word} and {pn}";
    }
    return {};
}

}  // namespace

std::string UrlEncodeKeyword(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out.push_back('+');
        } else if (IsAsciiLetterOrDigit(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string_view TrimKeywordLine(std::string_view line) {
    const auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && blank(line[begin])) {
        ++begin;
    }
    while (end > begin && blank(line[end - 1])) {
        --end;
    }
    return line.substr(begin, end - begin);
}

std::string BuildQueryBase(std::string_view keywordLine, std::string_view searchHost) {
    static constexpr std::string_view kPath = "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=";
    const std::string word = UrlEncodeKeyword(TrimKeywordLine(keywordLine));
    std::string url;
    url.reserve(7 + searchHost.size() + kPath.size() + word.size() + 4);
    url.append("http://");
    url.append(searchHost);
    url.append(kPath);
    url.append(word);
    url.append("&pn=");
    return url;
}

std::string BuildPageUrl(std::string_view queryBase, int pageOffset) {
    std::string url(queryBase);
    url.append(std::to_string(pageOffset));
    url.append("&cl=3");
    return url;
}

std::string BuildPageUrl(std::string_view queryBase, int pageOffset, std::string_view queryTail) {
    std::string url(queryBase);
    url.append(std::to_string(pageOffset));
    url.append(queryTail);
    return url;
}

QueryTemplate::QueryTemplate() : QueryTemplate(kDefault) {}

QueryTemplate::QueryTemplate(std::string_view text) : text_(text) {
    const std::size_t pn = text.find("{pn}");
    before_ = text.substr(0, pn);
    after_ = text.substr(pn + 4);
}

QueryTemplate QueryTemplate::Parse(std::string_view text) {
    const std::string why = Refusal(text);
    if (!why.empty()) {
        throw SystemError("Query address template refused, " + why + ": " + std::string(text));
    }
    return QueryTemplate(text);
}

std::string QueryTemplate::Base(std::string_view keywordLine, std::string_view host) const {
    return Fill(Fill(before_, "{host}", host), "{word}", UrlEncodeKeyword(TrimKeywordLine(keywordLine)));
}

std::string QueryTemplate::Tail(std::string_view keywordLine, std::string_view host) const {
    return Fill(Fill(after_, "{host}", host), "{word}", UrlEncodeKeyword(TrimKeywordLine(keywordLine)));
}

}  // namespace tavrisk
