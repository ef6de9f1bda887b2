#pragma once

#include "platform/CommandLine.h"

#include <string>
#include <string_view>

namespace tavrisk {

// The search engine's host in one canonical form, the form a browser shows
// in its addresses, so that a host however written is one host:
// - ASCII letters in lower case, and one trailing dot dropped;
// - a numeric IPv4 address in any of the forms a browser takes (127.1,
//   2130706433, 0x7f.1, 0177.0.0.1: one to four parts, each decimal, octal
//   after a leading 0 or hexadecimal after 0x, the last filling the bytes
//   left) as a dotted quad, 127.0.0.1;
// - an internationalised name (例子.test) as its ASCII form, each label with
//   letters beyond ASCII written "xn--" and its Punycode (RFC 3492); the
//   ideographic full stops 。．｡ separate labels, full-width ASCII becomes
//   ASCII. Other letters beyond ASCII are taken as written (no Unicode case
//   folding or normalisation);
// - an IPv6 address in brackets in lower case.
// Empty when the text is no host name: an empty label, an IPv4 number out of
// range, bytes that are not UTF-8, or a byte the host rule refuses.
std::string CanonicalHostName(std::string_view name);

// The host rule of every front end (the command-line options, the settings
// file's [engine] host): "name[:port]", the name as above, the port 1 to
// 65535. A host holding '/', '?', '#', '@', '\', a blank or a control byte
// is refused. True with `canonical` set to the canonical name and the port
// as given (leading zeros dropped); false with `why` set to a message in
// English (the text as given is not in it).
bool CanonicalSearchHost(std::string_view typed, std::string& canonical, std::string& why);
// The taker of a --host option: the host's canonical form into into, or the
// message that says why it is refused.
OptionTaker TakeSearchHost(std::string& into);

// The canonical "name[:port]" of an address's authority (user information
// dropped, the scheme's own port dropped), e.g. "127.0.0.1:8080" for
// "http://127.1:8080/x"; empty when the address has no host name.
std::string HostOfAddress(std::string_view url);

// The Punycode (RFC 3492) of a label's code points, without "xn--".
std::string PunycodeEncode(std::u32string_view label);

}  // namespace tavrisk
