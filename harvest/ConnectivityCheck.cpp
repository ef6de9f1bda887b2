#include "harvest/ConnectivityCheck.h"

#include "platform/TextCodec.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tavrisk {

namespace {

class PosixHostResolver : public HostResolver {
public:
    // gethostname may cut a long name without a terminating zero; GetLocalAddress adds one.
    bool HostName(char* buffer, std::size_t size) override { return gethostname(buffer, size) == 0; }

    // gethostbyname_r keeps the order of the hosts file and the name
    // service; getaddrinfo would sort the loopback addresses first.
    std::vector<in_addr> LookUp(const char* name) override {
        std::vector<in_addr> addresses;
        std::vector<char> work(1024);
        hostent entry{};
        hostent* found = nullptr;
        int error = 0;
        int rc = 0;
        // ERANGE means the work buffer is too small. It doubles from 1024 up to kMaxLookUpBuffer,
        // and an ERANGE still returned there ends in an empty list.
        while ((rc = gethostbyname_r(name, &entry, work.data(), work.size(), &found, &error)) == ERANGE &&
               work.size() < kMaxLookUpBuffer) {
            work.resize(work.size() * 2);
        }
        // Only IPv4 entries with 4-byte addresses are copied; any failure gives an empty list.
        if (rc != 0 || found == nullptr || found->h_addrtype != AF_INET ||
            found->h_length != static_cast<int>(sizeof(in_addr))) {
            return addresses;
        }
        for (char** item = found->h_addr_list; *item != nullptr; ++item) {
            in_addr address{};
            // Copied byte-wise from the char pointer rather than read through a cast.
            std::memcpy(&address, *item, sizeof address);
            addresses.push_back(address);
        }
        return addresses;
    }

    std::vector<InterfaceAddress> Interfaces() override {
        std::vector<InterfaceAddress> result;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) {
            return result;
        }
        for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
            // Interfaces with no address or a non-IPv4 one are skipped.
            if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            sockaddr_in sin{};
            std::memcpy(&sin, item->ifa_addr, sizeof sin);
            const unsigned running = IFF_UP | IFF_RUNNING;
            // Both flags are needed: an interface that is up but has no carrier gives Up false.
            result.push_back(InterfaceAddress{sin.sin_addr, (item->ifa_flags & running) == running});
        }
        // Freed once after the loop; the early return above happens only when getifaddrs failed.
        freeifaddrs(list);
        return result;
    }

private:
    // Far more than any host entry needs; a bound on a name service gone wrong.
    static constexpr std::size_t kMaxLookUpBuffer = 1 << 20;
};

}  // namespace

HostResolver& SystemHostResolver() {
    // One function-local instance, built on first use and shared by every caller.
    static PosixHostResolver resolver;
    return resolver;
}

std::string GetLocalAddress(HostResolver& resolver) {
    std::string result;
    std::array<char, kHostNameBufferSize> name{};
    if (!resolver.HostName(name.data(), name.size())) {
        return result;
    }
    name.back() = '\0';  // a name cut to fit may come without its zero
    for (const in_addr& address : resolver.LookUp(name.data())) {
        std::array<char, INET_ADDRSTRLEN> text{};
        if (inet_ntop(AF_INET, &address, text.data(), text.size()) != nullptr) {
            result = text.data();
        }
    }
    return result;
}

std::string GetLocalAddress() {
    return GetLocalAddress(SystemHostResolver());
}

std::string LocalAddressForSearch(HostResolver& resolver) {
    std::string address = GetLocalAddress(resolver);
    // Any other result, the empty one included, is returned without asking the interfaces.
    if (address != kOfflineAddress) {
        return address;
    }
    for (const InterfaceAddress& item : resolver.Interfaces()) {
        const bool loopback = (ntohl(item.Address.s_addr) >> 24) == 127;
        std::array<char, INET_ADDRSTRLEN> text{};
        if (item.Up && !loopback && inet_ntop(AF_INET, &item.Address, text.data(), text.size()) != nullptr) {
            return text.data();
        }
    }
    return address;
}

const std::string& OfflineMessage() {
    // Converted to GBK once, on first call, and then shared.
    static const std::string message = ToGbk("您还没有连接到网上！");
    return message;
}

bool CheckConnectivity(std::string_view localAddress, const std::function<void(const std::string&)>& inform) {
    if (localAddress == kOfflineAddress) {
        inform(OfflineMessage());
        return false;
    }
    return true;
}

}  // namespace tavrisk
