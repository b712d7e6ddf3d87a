// Stand-ins for FlightGear's two ends, for tests without it: a property
// interface that records every line it is told, and a sender of recorded
// lines over UDP.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kav::bench {

// FlightGear's property interface as far as the panel uses it: it accepts
// connections on 127.0.0.1 one after the other and keeps every line sent.
class PropertyServer {
  public:
    // On `port`, or on a free one when 0.
    explicit PropertyServer(uint16_t port = 0)
        : acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), port}) {
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { serve(); });
    }
    ~PropertyServer() {
        boost::system::error_code ignored;
        {
            std::scoped_lock lock(mutex_);
            stopping_ = true;
            if (client_ != nullptr) {
                client_->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
            }
        }
        // A connection of its own wakes the accept that waits.
        boost::asio::ip::tcp::socket waking(context_);
        waking.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
        thread_.join();
    }
    PropertyServer(const PropertyServer&) = delete;
    PropertyServer& operator=(const PropertyServer&) = delete;

    uint16_t port() const { return port_; }

    std::vector<std::string> lines() const {
        std::scoped_lock lock(mutex_);
        return lines_;
    }

    // The lines once `enough` holds of them, or as they are after `patience`.
    std::vector<std::string>
    lines_when(const std::function<bool(const std::vector<std::string>&)>& enough,
               std::chrono::milliseconds patience = std::chrono::seconds(20)) const {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [&] { return enough(lines_); });
        return lines_;
    }

  private:
    void serve() {
        while (true) {
            boost::asio::ip::tcp::socket socket(context_);
            boost::system::error_code error;
            acceptor_.accept(socket, error);
            if (error) {
                return;
            }
            {
                std::scoped_lock lock(mutex_);
                if (stopping_) {
                    return;
                }
                client_ = &socket;
            }
            boost::asio::streambuf received;
            while (boost::asio::read_until(socket, received, "\r\n", error) > 0 && !error) {
                std::istream text(&received);
                std::string line;
                std::getline(text, line);
                line.pop_back(); // the '\r'
                std::scoped_lock lock(mutex_);
                lines_.push_back(line);
                changed_.notify_all();
            }
            std::scoped_lock lock(mutex_);
            client_ = nullptr;
        }
    }

    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
    boost::asio::ip::tcp::socket* client_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;
};

// Lines as FlightGear sent them, from a file of them ('#' lines are notes).
inline std::vector<std::string> recorded_lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.front() != '#') {
            lines.push_back(line + "\n");
        }
    }
    return lines;
}

// Sends datagrams to 127.0.0.1:`port`, as FlightGear does.
class LineSender {
  public:
    explicit LineSender(uint16_t port)
        : socket_(context_, boost::asio::ip::udp::v4()),
          to_(boost::asio::ip::make_address("127.0.0.1"), port) {}
    void send(const std::string& line) { socket_.send_to(boost::asio::buffer(line), to_); }

  private:
    boost::asio::io_context context_;
    boost::asio::ip::udp::socket socket_;
    boost::asio::ip::udp::endpoint to_;
};

} // namespace kav::bench
