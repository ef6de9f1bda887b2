#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk {

// An IPv4 address of one of this computer's network interfaces.
struct InterfaceAddress {
    in_addr Address{};
    // The interface is up and running (administratively up, with a carrier).
    bool Up = false;
};

// The system calls the local address look-up makes, so tests can give it any
// host name, address list and network interfaces.
class HostResolver {
public:
    virtual ~HostResolver() = default;
    // gethostname: the host name into buffer (size bytes, the terminating
    // zero included); false when it cannot be read or does not fit.
    virtual bool HostName(char* buffer, std::size_t size) = 0;
    // The IPv4 addresses the name resolves to, in the order the name service
    // gives them; empty when the look-up fails.
    virtual std::vector<in_addr> LookUp(const char* name) = 0;
    // The IPv4 addresses of the network interfaces (getifaddrs); empty when
    // they cannot be listed.
    virtual std::vector<InterfaceAddress> Interfaces() = 0;
};

// gethostname, gethostbyname_r and getifaddrs.
HostResolver& SystemHostResolver();

// The size of the host name buffer, the terminating zero included.
inline constexpr std::size_t kHostNameBufferSize = 64;

// The dotted-decimal text of the last IPv4 address of this computer's host
// name, or the empty text when the name cannot be read, does not fit in
// kHostNameBufferSize bytes or resolves to nothing.
std::string GetLocalAddress(HostResolver& resolver);
std::string GetLocalAddress();

// The loopback address that marks the computer as off line.
inline constexpr std::string_view kOfflineAddress = "127.0.0.1";

// The address the Search command checks: GetLocalAddress, except where that
// is "127.0.0.1" while an interface is up with an IPv4 address outside
// 127.0.0.0/8. Many machines map their host name to 127.0.0.1 while on line,
// so the name alone does not say the machine is off line; the first such
// interface address is given instead. The interfaces are asked only when the
// name gives "127.0.0.1".
std::string LocalAddressForSearch(HostResolver& resolver);

// The check before a search: when localAddress is exactly "127.0.0.1", shows
// the off-line message (GBK) through inform and gives false, and the search
// must not start; any other address, the empty text included, gives true.
bool CheckConnectivity(std::string_view localAddress, const std::function<void(const std::string&)>& inform);

// "您还没有连接到网上！" in GBK.
const std::string& OfflineMessage();

}  // namespace tavrisk
