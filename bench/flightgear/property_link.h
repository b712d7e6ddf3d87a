// Commands to FlightGear's property interface (its "telnet" server, a line
// protocol over TCP: "set PATH VALUE"), written from a thread of the link's
// own: the panel thread hands lines over and never waits on the network. The
// link connects, and connects again whenever FlightGear goes away and comes
// back; lines given while it is not connected wait, the oldest dropped beyond
// a bound.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kav::bench {

struct LinkStatus {
    bool connected = false;
    uint64_t sent = 0;    // lines written
    uint64_t waiting = 0; // lines not yet written
    uint64_t dropped = 0; // lines dropped while not connected, beyond the bound
    std::string fault;    // why it is not connected, or empty
};

class PropertyLink {
  public:
    static constexpr std::size_t most_waiting = 1024;

    PropertyLink(std::string host, uint16_t port);
    // Stops the link's thread; lines not yet written are dropped.
    ~PropertyLink();
    PropertyLink(const PropertyLink&) = delete;
    PropertyLink& operator=(const PropertyLink&) = delete;

    // Any thread: lines to write, each without its line break.
    void send(std::vector<std::string> lines);
    LinkStatus status() const;
    // "127.0.0.1:5501", as messages show it.
    const std::string& address() const { return address_; }

  private:
    void connect();
    void connected(const boost::system::error_code& error);
    void lost(const std::string& why);
    void write_next();
    void read();

    std::string host_;
    uint16_t port_;
    std::string address_;
    boost::asio::io_context context_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer retry_;
    std::deque<std::string> waiting_; // the link's thread alone
    bool writing_ = false;
    std::string writing_text_;
    std::vector<char> reply_;
    mutable std::mutex status_mutex_;
    LinkStatus status_;
    std::thread thread_;
};

} // namespace kav::bench
