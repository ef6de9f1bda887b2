#pragma once

#include <string>
#include <string_view>

namespace tavrisk {

// Encodes a keyword's bytes for the query word of a search URL: a space
// becomes "+", ASCII letters and digits are copied, every other byte becomes
// "%" and two capital hexadecimal digits. One byte at a time: the bytes of a
// two-byte GBK character are encoded separately. The result is ASCII.
std::string UrlEncodeKeyword(std::string_view bytes);

// A keyword line without the bytes 0x00..0x20 at either end (spaces, TABs,
// CR, LF and other control bytes). Bytes from 0x80 up are kept, so a
// full-width space at an end stays.
std::string_view TrimKeywordLine(std::string_view line);

// The URL of one result page: queryBase (the address up to the offset), the
// offset in decimal (0, 10, 20, ...) and queryTail (what follows the offset).
// pageOffset must not be negative.
std::string BuildPageUrl(std::string_view queryBase, int pageOffset, std::string_view queryTail);

// Whether an address (as the web view gives it) is a page of the search host:
// http or https, the same host name in canonical form (CanonicalHostName:
// letter case, a trailing dot, numeric IPv4 forms and IDN names written
// alike) and the same port, a missing port being the scheme's own (80, 443).
// User information before "@" does not count as the host.
bool IsOnSearchHost(std::string_view location, std::string_view searchHost);

}  // namespace tavrisk
