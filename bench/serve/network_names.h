// What this machine is called on its networks: the addresses its interfaces
// have now and its own names, for the live server to answer to when it
// serves the network (and to print, for a tablet to open).
#pragma once

#include <string>
#include <vector>

namespace kav::bench {

// Every address of the machine's interfaces that are up, IPv4 first, each as
// a Host header gives it ("192.168.1.20", "[2001:db8::20]"); IPv6 link-local
// addresses are left out (a browser's address cannot name their interface).
// Loopback addresses last.
std::vector<std::string> machine_addresses();

// The machine's host name, and that name in ".local" (as multicast DNS
// answers for it), in lower case.
std::vector<std::string> machine_names();

} // namespace kav::bench
