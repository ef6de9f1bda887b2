#include "harvest/SearchHost.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrisk {
namespace {

// The forms a browser writes a host in: what the view shows must compare
// equal with the host however the user wrote it.
TEST(SearchHost, EveryWritingOfAHostHasOneCanonicalForm) {
    struct Case {
        std::string typed;
        std::string canonical;  // empty: no host name
    };
    const Case cases[] = {
        {"www.baidu.com", "www.baidu.com"},
        {"WWW.Baidu.COM.", "www.baidu.com"},
        {"127.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"2130706433", "127.0.0.1"},
        {"0x7f.1", "127.0.0.1"},
        {"0177.0.0.1", "127.0.0.1"},
        {"0x7F000001", "127.0.0.1"},
        {"127.0.1", "127.0.0.1"},
        {"10.0.0.1.", "10.0.0.1"},
        {"256.0.0.1", ""},
        {"1.2.3.4.5", ""},
        {"4294967296", ""},
        {"09.1", ""},            // 09 is no octal number
        {"1.2.3.a", "1.2.3.a"},  // a name: its last label is no number
        {"例子.test", "xn--fsqu00a.test"},
        {"例子。测试", "xn--fsqu00a.xn--0zwm56d"},
        {"ｗｗｗ.例子.test", "www.xn--fsqu00a.test"},  // full-width letters
        {"bücher.example", "xn--bcher-kva.example"},
        {"中国", "xn--fiqs8s"},
        {"[::1]", "[::1]"},
        {"[FE80::1]", "[fe80::1]"},
        {"", ""},
        {"a..b", ""},
        {".", ""},
        {"a b", ""},
        {"\xff\xfe", ""},  // no UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanonicalHostName(c.typed), c.canonical) << c.typed;
    }
}

TEST(SearchHost, PunycodeOfRfc3492) {
    EXPECT_EQ(PunycodeEncode(U"例子"), "fsqu00a");
    EXPECT_EQ(PunycodeEncode(U"bücher"), "bcher-kva");
    EXPECT_EQ(PunycodeEncode(U"münchen"), "mnchen-3ya");
    // RFC 3492, 7.1 (A): Arabic (Egyptian).
    EXPECT_EQ(PunycodeEncode(U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
                             U"\u0628\u064A\u061F"),
              "egbpdaj6bu4bxfgehfvwxn");
    // (B): Chinese (simplified).
    EXPECT_EQ(PunycodeEncode(U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587"), "ihqwcrb4cv8a8dqg056pqjye");
}

// One host rule for every front end: a host name with an optional port;
// nothing that would make the query address point elsewhere.
TEST(SearchHost, TheHostRuleRefusesWhatWouldChangeTheAddress) {
    struct Case {
        std::string typed;
        std::string canonical;  // empty: refused
    };
    const Case cases[] = {
        {"127.1:8080", "127.0.0.1:8080"},
        {"2130706433:0080", "127.0.0.1:80"},
        {"WWW.Baidu.com.", "www.baidu.com"},
        {"例子.test:4567", "xn--fsqu00a.test:4567"},
        {"[::1]:8080", "[::1]:8080"},
        {"evil.example/x?", ""},
        {"a?b", ""},
        {"a#b", ""},
        {"user@evil.example", ""},
        {"a b", ""},
        {"a\tb", ""},
        {"a\\b", ""},
        {"", ""},
        {"h:", ""},
        {"h:0", ""},
        {"h:65536", ""},
        {"h:8x", ""},
        {"h:1:2", ""},
        {"256.1.1.1:80", ""},
    };
    for (const Case& c : cases) {
        std::string canonical = "unchanged";
        std::string why;
        const bool taken = CanonicalSearchHost(c.typed, canonical, why);
        EXPECT_EQ(taken, !c.canonical.empty()) << c.typed;
        if (taken) {
            EXPECT_EQ(canonical, c.canonical) << c.typed;
        } else {
            EXPECT_FALSE(why.empty()) << c.typed;
        }
    }
}

TEST(SearchHost, TheHostOfAnAddress) {
    EXPECT_EQ(HostOfAddress("http://127.1:8080/baidu?word=a"), "127.0.0.1:8080");
    EXPECT_EQ(HostOfAddress("http://www.baidu.com:80/x"), "www.baidu.com");
    EXPECT_EQ(HostOfAddress("https://u:p@WWW.Baidu.com/x"), "www.baidu.com");
    EXPECT_EQ(HostOfAddress("https://www.baidu.com:443"), "www.baidu.com");
    EXPECT_EQ(HostOfAddress("http://h:8#x"), "h:8");
    EXPECT_EQ(HostOfAddress("about:blank"), "");
}

}  // namespace
}  // namespace tavrisk
