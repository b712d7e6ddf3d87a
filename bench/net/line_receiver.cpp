/*
 * Opens a non-blocking UDP socket once, then empties its queue whenever asked. Each read goes
 * through one shared buffer and is copied into its own string. The call newest is built on take,
 * so both obey the same length limit and advance the same counters.
 */
#include "bench/net/line_receiver.h"

#include "bench/host/error.h"

#include <boost/asio/ip/address.hpp>

namespace kav::bench {
namespace {

// The most datagrams one call reads: a sender flooding the port cannot hold
// the panel thread in the loop.
constexpr int most_read_at_once = 1000;
// The largest UDP datagram.
constexpr std::size_t datagram_bytes = 65536;

} // namespace

LineReceiver::LineReceiver(const std::string& address, uint16_t port)
    : socket_(context_), buffer_(datagram_bytes) {
    using boost::asio::ip::udp;
    boost::system::error_code error;
    const boost::asio::ip::address ip = boost::asio::ip::make_address(address, error);
    if (error) {
        throw BenchError("\"" + address + "\" is not an IP address to receive on");
    }
    const udp::endpoint endpoint(ip, port);
    socket_.open(endpoint.protocol(), error);
    // Each step runs only if the one before succeeded, so the message below reports the first
    // failure.
    if (!error) {
        socket_.bind(endpoint, error);
    }
    if (!error) {
        socket_.non_blocking(true, error);
    }
    if (error) {
        throw BenchError("cannot receive on udp " + address + ":" + std::to_string(port) + ": " +
                         error.message());
    }
    // Asked of the socket because port 0 leaves the choice to the system.
    port_ = socket_.local_endpoint().port();
    address_ = address + ":" + std::to_string(port_);
}

std::vector<std::string> LineReceiver::take(std::size_t longest, std::size_t most) {
    std::vector<std::string> lines;
    // Failed and dropped reads use up the read limit too, but only kept lines count towards
    // `most`.
    for (int read = 0; read < most_read_at_once && lines.size() < most; ++read) {
        boost::system::error_code error;
        boost::asio::ip::udp::endpoint sender;
        const std::size_t bytes =
            socket_.receive_from(boost::asio::buffer(buffer_), sender, 0, error);
        if (error == boost::asio::error::would_block) {
            break;
        }
        if (error) {
            // A refused datagram's report (ICMP) and the like: nothing to read.
            continue;
        }
        ++received_;
        if (bytes > longest) {
            ++too_long_;
            continue;
        }
        lines.emplace_back(buffer_.data(), bytes);
    }
    return lines;
}

std::optional<std::string> LineReceiver::newest(std::size_t longest) {
    // Over-long datagrams are already gone from this list, so an older one that fits can be the
    // result.
    std::vector<std::string> lines = take(longest, most_read_at_once);
    if (lines.empty()) {
        return std::nullopt;
    }
    return std::move(lines.back());
}

} // namespace kav::bench
