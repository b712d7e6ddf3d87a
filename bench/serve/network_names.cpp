/*
 * Asks the system for its interface list and host name on each call and turns them into strings.
 * Nothing is cached or shared between the two functions, and a failed system call gives an empty
 * list instead of an exception.
 */
#include "bench/serve/network_names.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace kav::bench {

std::vector<std::string> machine_addresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    // Three lists, because the system may mix the families and loopback in any order; they are
    // joined at the end.
    std::vector<std::string> network;
    std::vector<std::string> v6;
    std::vector<std::string> loopback;
    for (const ifaddrs* each = list; each != nullptr; each = each->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (each->ifa_addr == nullptr || (each->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        std::array<char, INET6_ADDRSTRLEN> text{};
        const bool looped = (each->ifa_flags & IFF_LOOPBACK) != 0;
        if (each->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(each->ifa_addr);
            inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size());
            (looped ? loopback : network).emplace_back(text.data());
        } else if (each->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(each->ifa_addr);
            if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) {
                continue;
            }
            inet_ntop(AF_INET6, &address->sin6_addr, text.data(), text.size());
            (looped ? loopback : v6).push_back("[" + std::string(text.data()) + "]");
        }
    }
    freeifaddrs(list);
    network.insert(network.end(), v6.begin(), v6.end());
    network.insert(network.end(), loopback.begin(), loopback.end());
    return network;
}

std::vector<std::string> machine_names() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    // One byte less than the zeroed array is offered, so a name that fills it still ends in a
    // null.
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') {
        return {};
    }
    std::string host(name.data());
    std::ranges::transform(host, host.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A name already in a domain keeps its first label for .local.
    const std::string label = host.substr(0, host.find('.'));
    std::vector<std::string> names{host};
    // "panel.example.com" also gives "panel.local"; "panel.local" is listed once.
    if (label + ".local" != host) {
        names.push_back(label + ".local");
    }
    return names;
}

} // namespace kav::bench
