#include "platform/SearchEngine.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrisk {
namespace {

// The engine's facts agree with each other: the text marker is the link's
// word and first sign, the verification title is one of its words, and the
// template's host and offset are the placeholders the run fills.
TEST(SearchEngine, TheFactsAgree) {
    const SearchEngine& engine = Engine();
    EXPECT_EQ(engine.defaultHost, kDefaultSearchHost);
    EXPECT_EQ(engine.pageStep, kPageStep);
    EXPECT_GT(engine.pageStep, 0);
    EXPECT_EQ(engine.textMarker, ToGbk(engine.nextPage.word + engine.nextPage.signs.substr(0, 1)));
    const auto& words = engine.verification.words;
    EXPECT_NE(std::find(words.begin(), words.end(), engine.verification.title), words.end());
    EXPECT_EQ(engine.queryTemplate.rfind("http://{host}/", 0), 0U);
    EXPECT_NE(engine.queryTemplate.find("&" + engine.nextPage.offsetKey + "={pn}"), std::string_view::npos);
    EXPECT_NE(engine.verification.host.find('.'), std::string::npos);
}

}  // namespace
}  // namespace tavrisk
