#pragma once

#include <string>
#include <string_view>

namespace tavrisk::test {

// The engine's fixed query address, written out by hand: the oracle the tests
// hold the real builders (the default QueryTemplate, BuildPageUrl) against.

// The address of a keyword line up to and including "&pn=":
// "http://" host "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=" encoded-word "&pn=",
// the word being the trimmed line encoded by UrlEncodeKeyword.
std::string FixedQueryBase(std::string_view keywordLine, std::string_view searchHost);

// The address of one result page: queryBase, the offset in decimal and "&cl=3".
std::string FixedPageUrl(std::string_view queryBase, int pageOffset);

}  // namespace tavrisk::test
