/*
 * Normalizes host names the way a browser does, both for checking a --host option and for
 * comparing the hosts of URLs. CanonicalHostName decodes UTF-8, maps full-width characters and
 * ideographic stops, lowercases ASCII, refuses delimiter characters, splits the name into labels,
 * and Punycode-encodes non-ASCII labels behind "xn--"; a name whose last label is numeric is
 * rewritten as a dotted IPv4 address. CanonicalSearchHost adds checks on the typed text and the
 * port, HostOfAddress takes the authority of an http or https URL and drops a default port, and
 * TakeSearchHost wraps CanonicalSearchHost as an option handler. An empty string from
 * CanonicalHostName means refusal everywhere.
 */
#include "harvest/SearchHost.h"

#include "platform/AsciiCase.h"
#include "platform/TextCodec.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrisk {

namespace {

// A sentinel above every Unicode code point, used as the starting minimum when searching for the
// next code point to encode.
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// The code points of UTF-8 text; empty with `ok` false when it is not UTF-8.
std::u32string DecodeUtf8(std::string_view text, bool& ok) {
    std::u32string out;
    ok = true;
    for (std::size_t i = 0; i < text.size();) {
        char32_t u = 0;
        // DecodeUtf8At gives 0 for an invalid sequence at i; otherwise it gives the sequence's
        // length in bytes.
        const std::size_t length = DecodeUtf8At(text, i, u);
        if (length == 0) {
            ok = false;
            return {};
        }
        out.push_back(u);
        i += length;
    }
    return out;
}

// A code point as a browser maps it in a host name: the ideographic full
// stops become '.', full-width ASCII becomes ASCII, ASCII letters go to
// lower case.
char32_t MapHostCodePoint(char32_t u) {
    // U+3002, U+FF0E and U+FF61 are full-stop forms, so they separate labels just as '.' does.
    if (u == 0x3002 || u == 0xFF0E || u == 0xFF61) {
        return '.';
    }
    // The full-width block U+FF01..U+FF5E maps one to one onto ASCII 0x21..0x7E; U+FF21 becomes
    // 'A', which the next step lowercases to 'a'. The order of the two steps matters.
    if (u >= 0xFF01 && u <= 0xFF5E) {
        u = u - 0xFF01 + 0x21;
    }
    if (u >= 'A' && u <= 'Z') {
        u = u - 'A' + 'a';
    }
    return u;
}

// This check runs after mapping, so a full-width '/' (U+FF0F) is refused just like '/'. '%' is
// included, so no percent-escape can appear in a host.
bool IsRefusedInHost(char32_t u) {
    return u <= 0x20 || u == 0x7F || u == '/' || u == '?' || u == '#' || u == '@' || u == '\\' || u == ':' ||
           u == '[' || u == ']' || u == '%';
}

// One part of a numeric IPv4 address: decimal, octal after a leading 0,
// hexadecimal after 0x; nothing when it is no number.
std::optional<std::uint64_t> ParseIpv4Part(std::string_view part) {
    // Examples: "0x1F" is 31, "017" is 15, and "0" alone stays decimal 0. A digit not valid in the
    // base, like the '8' in "08", makes the part no number.
    unsigned base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
        // Once the value passes 32 bits, it returns 2^32, which every caller treats as out of
        // range; this also keeps the accumulator from overflowing on long digit strings.
        if (value > 0xFFFFFFFFULL) {
            return std::uint64_t{0x100000000ULL};  // out of range, whatever follows
        }
    }
    return value;
}

// A name whose last label is a number is an IPv4 address to a browser:
// its dotted quad, "" when a part is out of range or no number; nothing
// when the name is no numeric address at all.
std::optional<std::string> NumericIpv4(const std::vector<std::string>& labels) {
    // labels is never empty here, because CanonicalHostName refuses an empty label before calling
    // this.
    const std::string& last = labels.back();
    // The last label decides: it must be all decimal digits, or 0x/0X followed by hex digits.
    // Otherwise the name is a domain name, even when earlier labels are numeric.
    const bool lastIsNumber =
        !last.empty() && (last.find_first_not_of("0123456789") == std::string::npos ||
                          ((last.rfind("0x", 0) == 0 || last.rfind("0X", 0) == 0) &&
                           last.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos));
    if (!lastIsNumber) {
        return std::nullopt;
    }
    // More than four parts can never form an address, yet the name still counts as numeric, so it
    // is refused rather than kept as a domain name.
    if (labels.size() > 4) {
        return std::string();
    }
    std::vector<std::uint64_t> parts;
    for (const std::string& label : labels) {
        const std::optional<std::uint64_t> part = ParseIpv4Part(label);
        if (!part) {
            return std::string();
        }
        parts.push_back(*part);
    }
    std::uint64_t address = parts.back();
    const std::size_t leading = parts.size() - 1;
    if (address >= (std::uint64_t{1} << (8 * (4 - leading)))) {
        return std::string();
    }
    for (std::size_t i = 0; i < leading; ++i) {
        if (parts[i] > 255) {
            return std::string();
        }
        // Each leading part takes one byte, starting from the top byte.
        address |= parts[i] << (8 * (3 - i));
    }
    return std::to_string((address >> 24U) & 0xFFU) + "." + std::to_string((address >> 16U) & 0xFFU) + "." +
           std::to_string((address >> 8U) & 0xFFU) + "." + std::to_string(address & 0xFFU);
}

// Digits 0..25 are 'a'..'z', and 26..35 are '0'..'9'.
char PunycodeDigit(std::uint32_t d) {
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Recomputes the bias after each encoded delta, so later variable-length integers use fewer
// digits; the first delta is damped more strongly than the later ones. The constants are
// Punycode's standard parameters.
std::uint32_t PunycodeAdapt(std::uint32_t delta, std::uint32_t points, bool first) {
    constexpr std::uint32_t kBase = 36;
    constexpr std::uint32_t kTmin = 1;
    constexpr std::uint32_t kTmax = 26;
    constexpr std::uint32_t kSkew = 38;
    constexpr std::uint32_t kDamp = 700;
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTmin) * kTmax) / 2) {
        delta /= kBase - kTmin;
        k += kBase;
    }
    return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

// Host and port of "host[:port]" (an IPv6 address in brackets), the port's
// leading zeros dropped.
void SplitAuthority(std::string_view authority, std::string_view& host, std::string_view& port) {
    // The last colon splits off the port unless a ']' follows it, so "[::1]" keeps its colons in
    // the host while "[::1]:8080" is split. Example: "host:0080" gives port "80", and "host:0"
    // keeps "0".
    host = authority;
    port = {};
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    while (port.size() > 1 && port[0] == '0') {
        port.remove_prefix(1);
    }
}

}  // namespace

// Encodes one label as Punycode. The ASCII code points come first, then a '-' if there were any.
// Then, for each larger code point in increasing order, a delta encodes its value and position as
// variable-length base-36 digits. The caller adds the "xn--" prefix.
std::string PunycodeEncode(std::u32string_view label) {
    constexpr std::uint32_t kBase = 36;
    constexpr std::uint32_t kTmin = 1;
    constexpr std::uint32_t kTmax = 26;
    std::string out;
    for (const char32_t c : label) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        }
    }
    const auto basic = static_cast<std::uint32_t>(out.size());
    std::uint32_t handled = basic;
    if (basic > 0) {
        out.push_back('-');
    }
    std::uint32_t n = 0x80;
    std::uint32_t delta = 0;
    std::uint32_t bias = 72;
    // Each pass handles every occurrence of the smallest code point not yet encoded.
    while (handled < label.size()) {
        char32_t m = kNoCodePoint;
        for (const char32_t c : label) {
            if (c >= n && c < m) {
                m = c;
            }
        }
        // Moves delta past all positions belonging to the code points from n up to m.
        delta += (m - n) * (handled + 1);
        n = m;
        // Walks the label in order: code points below n advance the position count, and each
        // occurrence of n emits the current delta.
        for (const char32_t c : label) {
            if (c < n) {
                ++delta;
            }
            if (c != n) {
                continue;
            }
            std::uint32_t q = delta;
            for (std::uint32_t k = kBase;; k += kBase) {
                // The threshold for this digit, clamped between kTmin and kTmax around the current
                // bias.
                const std::uint32_t t = k <= bias ? kTmin : (k >= bias + kTmax ? kTmax : k - bias);
                if (q < t) {
                    break;
                }
                out.push_back(PunycodeDigit(t + (q - t) % (kBase - t)));
                q = (q - t) / (kBase - t);
            }
            out.push_back(PunycodeDigit(q));
            // handled == basic is true only for the first non-ASCII code point, the one case
            // damped by kDamp.
            bias = PunycodeAdapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

std::string CanonicalHostName(std::string_view name) {
    if (!name.empty() && name.front() == '[') {
        // An IPv6 address: hexadecimal digits, colons and dots in brackets.
        if (name.size() < 3 || name.back() != ']' ||
            name.substr(1, name.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
            return {};
        }
        std::string lower(name);
        for (char& c : lower) {
            c = AsciiLower(c);
        }
        return lower;
    }
    bool utf8 = false;
    std::u32string points = DecodeUtf8(name, utf8);
    if (!utf8) {
        return {};
    }
    for (char32_t& u : points) {
        u = MapHostCodePoint(u);
        if (IsRefusedInHost(u)) {
            return {};
        }
    }
    // One trailing dot, as in "example.com.", is dropped; a second would leave an empty last
    // label, which is refused.
    if (!points.empty() && points.back() == '.') {
        points.pop_back();
    }
    std::vector<std::string> labels;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= points.size(); ++i) {
        if (i < points.size() && points[i] != '.') {
            continue;
        }
        const std::u32string_view label = std::u32string_view(points).substr(begin, i - begin);
        // An empty label, from ".." or a leading dot, refuses the whole name.
        if (label.empty()) {
            return {};
        }
        bool ascii = true;
        for (const char32_t u : label) {
            ascii = ascii && u < 0x80;
        }
        // ASCII labels are already lowercase from the mapping above.
        if (ascii) {
            labels.emplace_back(label.begin(), label.end());
        } else {
            labels.push_back("xn--" + PunycodeEncode(label));
        }
        begin = i + 1;
    }
    if (const std::optional<std::string> address = NumericIpv4(labels)) {
        return *address;
    }
    std::string canonical;
    for (const std::string& label : labels) {
        if (!canonical.empty()) {
            canonical += '.';
        }
        canonical += label;
    }
    return canonical;
}

// Screens the typed text for characters that mark a URL rather than a host, then checks the port,
// then the name. On failure, why holds a message and canonical is left untouched. On success,
// canonical is the normalized name with ":port" when a port was given.
bool CanonicalSearchHost(std::string_view typed, std::string& canonical, std::string& why) {
    if (typed.empty()) {
        why = "the host is empty";
        return false;
    }
    for (const char c : typed) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\') {
            why =
                "a host holds no blank, control character, '/', '?', '#', '@' or '\\'; give a name, optionally "
                "with :PORT";
            return false;
        }
    }
    std::string_view host;
    std::string_view port;
    SplitAuthority(typed, host, port);
    // The limit of five digits keeps stoi from overflowing before the range test; "host:" fails
    // for the empty port, and "host:0" and "host:65536" fail the range.
    if (typed.find(':') != std::string_view::npos && typed.front() != '[' &&
        (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos || port.size() > 5 ||
         std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)) {
        why = "the port after ':' is a number from 1 to 65535";
        return false;
    }
    const std::string name = CanonicalHostName(host);
    if (name.empty()) {
        why = "not a host name (an empty label, an IPv4 number out of range, or text that is not UTF-8)";
        return false;
    }
    canonical = name;
    if (!port.empty()) {
        canonical += ':';
        canonical += port;
    }
    return true;
}

std::string HostOfAddress(std::string_view url) {
    std::string_view defaultPort;
    if (EqualIgnoringAsciiCase(url.substr(0, 7), "http://")) {
        url.remove_prefix(7);
        defaultPort = "80";
    } else if (EqualIgnoringAsciiCase(url.substr(0, 8), "https://")) {
        url.remove_prefix(8);
        defaultPort = "443";
    } else {
        return {};
    }
    std::string_view authority = url.substr(0, url.find_first_of("/?#\\"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    std::string_view port;
    SplitAuthority(authority, host, port);
    std::string canonical = CanonicalHostName(host);
    if (canonical.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return {};
    }
    if (!port.empty() && port != defaultPort) {
        canonical += ':';
        canonical += port;
    }
    return canonical;
}

// Returns an option handler that writes the canonical host into into, which must outlive the
// handler. The handler returns BadValueMessage's text for a refused value, and nothing on success.
OptionTaker TakeSearchHost(std::string& into) {
    return [&into](const std::string& value) -> std::optional<std::string> {
        std::string why;
        if (!CanonicalSearchHost(value, into, why)) {
            return BadValueMessage("--host", value, why);
        }
        return std::nullopt;
    };
}

}  // namespace tavrisk
