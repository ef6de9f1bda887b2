#pragma once

#include <string>
#include <string_view>

namespace tavrisk {

// The search engine's web server unless the settings name another one.
inline constexpr std::string_view kDefaultSearchHost = "www.baidu.com";

// Encodes a keyword's bytes for the query word of a search URL: a space
// becomes "+", ASCII letters and digits are copied, every other byte becomes
// "%" and two capital hexadecimal digits. One byte at a time: the bytes of a
// two-byte GBK character are encoded separately. The result is ASCII.
std::string UrlEncodeKeyword(std::string_view bytes);

// A keyword line without the bytes 0x00..0x20 at either end (spaces, TABs,
// CR, LF and other control bytes). Bytes from 0x80 up are kept, so a
// full-width space at an end stays.
std::string_view TrimKeywordLine(std::string_view line);

// The query URL of a keyword line up to and including "&pn=":
// "http://" host "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=" encoded-word "&pn=".
std::string BuildQueryBase(std::string_view keywordLine, std::string_view searchHost);

// The URL of one result page: queryBase, the offset in decimal (0, 10, 20, ...)
// and "&cl=3". pageOffset must not be negative.
std::string BuildPageUrl(std::string_view queryBase, int pageOffset);

// BuildPageUrl for an address whose text after the offset is queryTail.
std::string BuildPageUrl(std::string_view queryBase, int pageOffset, std::string_view queryTail);

// The engine's query address as a template: "{host}" stands for the search
// host, "{word}" for the encoded query word and "{pn}" for the page offset.
// The default gives exactly the address above. A template is ASCII without
// blanks, begins with "http://{host}/" or "https://{host}/", holds no
// fragment, and has {word} and {pn} once each as whole values of its query
// ("=" before, "&" or the end after), so that a keyword can change neither
// the host nor the path nor the query's keys.
class QueryTemplate {
public:
    static constexpr std::string_view kDefault =
        "http://{host}/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word={word}&pn={pn}&cl=3";

    QueryTemplate();  // the default
    // Raises a SystemError that tells why a text is refused.
    static QueryTemplate Parse(std::string_view text);

    [[nodiscard]] const std::string& Text() const { return text_; }
    // A keyword's address up to the page offset (QueryBase), and what follows
    // the offset; BuildPageUrl(Base(..), pn, Tail(..)) is the page's address.
    [[nodiscard]] std::string Base(std::string_view keywordLine, std::string_view host) const;
    [[nodiscard]] std::string Tail(std::string_view keywordLine, std::string_view host) const;

private:
    explicit QueryTemplate(std::string_view text);

    std::string text_;
    std::string before_;  // the template up to {pn}
    std::string after_;   // the template after {pn}
};

}  // namespace tavrisk
