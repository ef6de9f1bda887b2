#include "harvest/ConnectivityCheck.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>

#include <cstring>

#include <gtest/gtest.h>

namespace tavrisk {
namespace {

// Each text must parse as IPv4 (inet_pton returns 1); a text that does not still adds a zeroed
// address, but the EXPECT marks the test failed.
std::vector<in_addr> Addresses(const std::vector<std::string>& texts) {
    std::vector<in_addr> list;
    for (const auto& text : texts) {
        in_addr a{};
        EXPECT_EQ(inet_pton(AF_INET, text.c_str(), &a), 1) << text;
        list.push_back(a);
    }
    return list;
}

// A host name, its addresses and the network interfaces, with the system
// calls' behaviour: a name that does not fit the buffer fails as gethostname
// does.
class FakeResolver : public HostResolver {
public:
    FakeResolver(std::string name, std::vector<std::string> addresses, bool nameReadable = true)
        : name_(std::move(name)), addresses_(std::move(addresses)), nameReadable_(nameReadable) {}

    // Copies at most size bytes and writes no terminating zero; success needs the name strictly
    // shorter than the buffer, so 63 characters fit a 64-byte buffer and 64 fail.
    bool HostName(char* buffer, std::size_t size) override {
        bufferSize = size;
        if (!nameReadable_) {
            return false;
        }
        const std::size_t n = std::min(size, name_.size());
        std::memcpy(buffer, name_.data(), n);  // cut, without its zero
        return name_.size() < size;
    }

    std::vector<in_addr> LookUp(const char* name) override {
        lookedUp = name;
        return Addresses(addresses_);
    }

    // The flag lets the tests prove that interfaces are only consulted for the exact loopback
    // address.
    std::vector<InterfaceAddress> Interfaces() override {
        interfacesAsked = true;
        return interfaces;
    }

    std::size_t bufferSize = 0;
    std::string lookedUp = "<none>";
    std::vector<InterfaceAddress> interfaces;
    bool interfacesAsked = false;

private:
    std::string name_;
    std::vector<std::string> addresses_;
    bool nameReadable_;
};

// The last address wins even when it is loopback and earlier ones are not; an empty list gives the
// empty text.
TEST(ConnectivityCheck, LocalAddressIsTheLastAddressFound) {
    struct Case {
        std::string name;
        std::vector<std::string> addresses;
        std::string result;
    };
    const Case cases[] = {
        {"loopback alone", {"127.0.0.1"}, "127.0.0.1"},
        {"several ending in loopback", {"192.168.1.5", "10.0.0.2", "127.0.0.1"}, "127.0.0.1"},
        {"several ending elsewhere", {"127.0.0.1", "10.0.0.2", "192.168.1.5"}, "192.168.1.5"},
        {"other loopback", {"127.0.0.2"}, "127.0.0.2"},
        {"none", {}, ""},
        {"highest address", {"255.255.255.255"}, "255.255.255.255"},
    };
    for (const auto& c : cases) {
        FakeResolver resolver("desk", c.addresses);
        EXPECT_EQ(GetLocalAddress(resolver), c.result) << c.name;
        EXPECT_EQ(resolver.lookedUp, "desk") << c.name;
        EXPECT_EQ(resolver.bufferSize, 64U) << c.name;
    }
}

// 63 characters plus the zero fill the 64-byte buffer, so this name is looked up; 64 characters
// fail and nothing is looked up.
TEST(ConnectivityCheck, ANameThatCannotBeReadGivesTheEmptyText) {
    FakeResolver fits(std::string(63, 'h'), {"127.0.0.1"});
    EXPECT_EQ(GetLocalAddress(fits), "127.0.0.1");
    EXPECT_EQ(fits.lookedUp, std::string(63, 'h'));

    FakeResolver tooLong(std::string(64, 'h'), {"127.0.0.1"});
    EXPECT_EQ(GetLocalAddress(tooLong), "");
    EXPECT_EQ(tooLong.lookedUp, "<none>");

    FakeResolver unreadable("desk", {"127.0.0.1"}, false);
    EXPECT_EQ(GetLocalAddress(unreadable), "");
}

TEST(ConnectivityCheck, OnlyTheExactLoopbackTextStopsTheSearch) {
    const std::pair<std::string, bool> cases[] = {
        {"127.0.0.1", false}, {"127.0.0.2", true},  {"", true},           {"192.168.1.5", true},
        {"127.0.0.10", true}, {" 127.0.0.1", true}, {"127.0.0.1 ", true},
    };
    for (const auto& [address, goesOn] : cases) {
        std::vector<std::string> shown;
        EXPECT_EQ(CheckConnectivity(address, [&](const std::string& text) { shown.push_back(text); }), goesOn)
            << address;
        if (goesOn) {
            EXPECT_TRUE(shown.empty()) << address;
        } else {
            EXPECT_EQ(shown, std::vector<std::string>{test::G("您还没有连接到网上！")});
        }
    }
}

InterfaceAddress Interface(const std::string& text, bool up) {
    return InterfaceAddress{Addresses({text}).at(0), up};
}

TEST(ConnectivityCheck, ALoopbackNameRefusesOnlyWithoutAnInterfaceOnLine) {
    const InterfaceAddress lo = Interface("127.0.0.1", true);
    struct Case {
        std::string name;
        std::vector<std::string> addresses;
        std::vector<InterfaceAddress> interfaces;
        std::string checked;
        bool goesOn;
    };
    const Case cases[] = {
        {"loopback only", {"127.0.0.1"}, {lo}, "127.0.0.1", false},
        {"no interfaces listed", {"127.0.0.1"}, {}, "127.0.0.1", false},
        {"an interface on line", {"127.0.0.1"}, {lo, Interface("192.0.2.2", true)}, "192.0.2.2", true},
        {"the first interface on line",
         {"127.0.0.1"},
         {lo, Interface("10.0.0.7", false), Interface("192.0.2.2", true), Interface("172.16.0.1", true)},
         "192.0.2.2",
         true},
        {"the interface is down", {"127.0.0.1"}, {lo, Interface("192.0.2.2", false)}, "127.0.0.1", false},
        {"another loopback address is no network",
         {"127.0.0.1"},
         {lo, Interface("127.0.1.1", true), Interface("127.255.255.254", true)},
         "127.0.0.1",
         false},
        {"just outside 127.0.0.0/8", {"127.0.0.1"}, {lo, Interface("128.0.0.1", true)}, "128.0.0.1", true},
        {"last of several is loopback", {"192.0.2.9", "127.0.0.1"}, {lo}, "127.0.0.1", false},
        {"last of several is loopback, on line",
         {"192.0.2.9", "127.0.0.1"},
         {lo, Interface("192.0.2.2", true)},
         "192.0.2.2",
         true},
    };
    for (const auto& c : cases) {
        FakeResolver resolver("desk", c.addresses);
        resolver.interfaces = c.interfaces;
        const std::string checked = LocalAddressForSearch(resolver);
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_EQ(CheckConnectivity(checked, [](const std::string&) {}), c.goesOn) << c.name;
    }
}

TEST(ConnectivityCheck, InterfacesAreAskedOnlyForTheLoopbackName) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"192.0.2.9"}, "192.0.2.9"},
        {{"127.0.0.2"}, "127.0.0.2"},
        {{}, ""},
        {{"127.0.0.1", "10.0.0.2"}, "10.0.0.2"},
    };
    for (const auto& [addresses, checked] : cases) {
        FakeResolver resolver("desk", addresses);
        resolver.interfaces = {Interface("192.0.2.2", true)};
        EXPECT_EQ(LocalAddressForSearch(resolver), checked) << checked;
        EXPECT_FALSE(resolver.interfacesAsked) << checked;
    }
}

}  // namespace
}  // namespace tavrisk
