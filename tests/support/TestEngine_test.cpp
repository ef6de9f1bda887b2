// The local search engine that the harvest tests talk to must never be
// reachable from another machine: it listens on the loopback address only.
#include "tests/support/TestEngine.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

// The local addresses (hexadecimal, as the kernel lists them) of the IPv4
// and IPv6 sockets listening on port.
std::vector<std::string> ListeningAddresses(int port) {
    std::vector<std::string> found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot;
            std::string local;
            std::string remote;
            std::string state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port) {
                found.push_back(local.substr(0, colon));
            }
        }
    }
    return found;
}

TEST(TestEngine, ListensOnTheLoopbackAddressOnly) {
    std::ifstream probe("/proc/net/tcp");
    if (!probe) {
        GTEST_SKIP() << "no /proc/net/tcp to read the listening sockets from";
    }
    test::TestEngine engine;
    EXPECT_EQ(engine.Host(), "127.0.0.1:" + std::to_string(engine.Port()));
    // 127.0.0.1 in the kernel's byte order.
    EXPECT_EQ(ListeningAddresses(engine.Port()), std::vector<std::string>{"0100007F"});
}

// The yield of a real list: a keyword's deeper pages and its group's other
// labels bring fewer new numbers, and the pages show them.
TEST(TestEngine, DiminishingYieldRepeatsMoreTheDeeperThePage) {
    constexpr int kKeywords = 40;
    std::set<std::string> seen;
    std::vector<int> fresh(20, 0);
    for (int k = 1; k <= kKeywords; ++k) {
        for (int depth = 0; depth < 20; ++depth) {
            for (const std::string& number : test::TestEngine::DiminishingNumbersOn(k, depth * 10)) {
                fresh[static_cast<std::size_t>(depth)] += seen.insert(number).second ? 1 : 0;
            }
        }
    }
    EXPECT_GT(fresh[0], kKeywords / 2);  // first pages bring new numbers
    EXPECT_GT(fresh[0], 4 * fresh[15]);  // the deep ones seldom do
    EXPECT_GT(fresh[15], 0);             // but some still do
    EXPECT_LT(seen.size(), kKeywords * 40U);

    test::TestEngine engine;
    engine.AddKeyword("kw5", 20);
    engine.SetDiminishingYield(true);
    const std::string page = engine.PageFor("/baidu?word=kw5&pn=70");
    // The page writes its second number with the country code.
    const std::vector<std::string> numbers = test::TestEngine::DiminishingNumbersOn(1, 70);
    EXPECT_NE(page.find(numbers[0]), std::string::npos) << numbers[0];
    EXPECT_NE(page.find(numbers[1].substr(1)), std::string::npos) << numbers[1];
}

}  // namespace
}  // namespace tavrisk
