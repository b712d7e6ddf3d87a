// Lines that come one a datagram to a UDP port, taken without ever waiting by
// the panel thread at each update: all of them in order (commands), or the
// newest alone, whatever came before it dropped unread as a late frame
// should be (a flight's state).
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

    // The datagrams that came since the last call, oldest first, at most
    // `most` of them (the rest wait for the next call); never waits. A
    // datagram longer than `longest` bytes is counted and dropped.
    std::vector<std::string> take(std::size_t longest, std::size_t most);
    // The newest of them, the older dropped unread.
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
