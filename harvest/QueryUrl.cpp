#include "harvest/QueryUrl.h"

#include "harvest/SearchHost.h"
#include "platform/AsciiCase.h"

namespace tavrisk {

namespace {

bool IsAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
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

std::string BuildPageUrl(std::string_view queryBase, int pageOffset, std::string_view queryTail) {
    std::string url(queryBase);
    url.append(std::to_string(pageOffset));
    url.append(queryTail);
    return url;
}

namespace {

// Host and port of "host[:port]" (port empty when not given, leading zeros
// dropped). False for an empty host or a port that is not all digits.
bool SplitHostPort(std::string_view authority, std::string_view& host, std::string_view& port) {
    const std::size_t colon = authority.rfind(':');
    host = authority;
    port = {};
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    while (port.size() > 1 && port[0] == '0') {
        port.remove_prefix(1);
    }
    for (const char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !host.empty();
}

}  // namespace

bool IsOnSearchHost(std::string_view location, std::string_view searchHost) {
    std::string_view rest;
    std::string_view defaultPort;
    if (EqualIgnoringAsciiCase(location.substr(0, 7), "http://")) {
        rest = location.substr(7);
        defaultPort = "80";
    } else if (EqualIgnoringAsciiCase(location.substr(0, 8), "https://")) {
        rest = location.substr(8);
        defaultPort = "443";
    } else {
        return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    std::string_view port;
    std::string_view wantedHost;
    std::string_view wantedPort;
    if (!SplitHostPort(authority, host, port) || !SplitHostPort(searchHost, wantedHost, wantedPort)) {
        return false;
    }
    // Both in the form the browser shows: 127.1, 2130706433 and 127.0.0.1
    // are one host, and so are an IDN name and its xn-- form.
    const std::string canonical = CanonicalHostName(host);
    if (canonical.empty() || canonical != CanonicalHostName(wantedHost)) {
        return false;
    }
    if (port.empty()) {
        port = defaultPort;
    }
    // A search host without a port is the engine's web server, reached by
    // http or, when it moves the view there, by https.
    return wantedPort.empty() ? port == defaultPort : port == wantedPort;
}

}  // namespace tavrisk
