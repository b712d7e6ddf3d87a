// Lines that come one a datagram to a UDP port, taken without ever waiting:
// the panel thread asks for the newest at each update, and whatever came
// before it since the last ask is dropped unread, as a late frame should be.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

class LineReceiver {
  public:
    // Binds `address`:`port` (0: a port the system finds free). Throws
    // BenchError naming the address when it cannot be bound.
    LineReceiver(const std::string& address, uint16_t port);

    // The newest datagram that came since the last call, or nothing; never
    // waits. A datagram longer than `longest` bytes is counted and dropped.
    std::optional<std::string> newest(std::size_t longest);

    uint16_t port() const { return port_; }
    // "127.0.0.1:5500", as messages show it.
    const std::string& address() const { return address_; }
    uint64_t received() const { return received_; } // datagrams, kept or dropped
    uint64_t too_long() const { return too_long_; }

  private:
    boost::asio::io_context context_;
    boost::asio::ip::udp::socket socket_;
    uint16_t port_ = 0;
    std::string address_;
    std::vector<char> buffer_;
    uint64_t received_ = 0;
    uint64_t too_long_ = 0;
};

} // namespace kav::bench
