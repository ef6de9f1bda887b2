/*
 * Builds the expected addresses by plain concatenation: a query base and offset 20 give base +
 * "20&cl=3", with the word passed through TrimKeywordLine and UrlEncodeKeyword first.
 */
#include "tests/support/FixedQueryUrl.h"

#include "harvest/QueryUrl.h"

namespace tavrisk::test {

std::string FixedQueryBase(std::string_view keywordLine, std::string_view searchHost) {
    return "http://" + std::string(searchHost) +
           "/baidu?lm=0&si=&rn=10&ie=gb2312&ct=0&word=" + UrlEncodeKeyword(TrimKeywordLine(keywordLine)) + "&pn=";
}

std::string FixedPageUrl(std::string_view queryBase, int pageOffset) {
    return std::string(queryBase) + std::to_string(pageOffset) + "&cl=3";
}

}  // namespace tavrisk::test
