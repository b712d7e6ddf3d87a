/*
 * Keeps a TCP connection on a thread of its own and writes queued lines over it one at a time. The
 * constructor and send() only post work to the io_context, so the socket, the queue and the write
 * flag are touched by that thread alone and need no lock; only the status, which other threads
 * read, has a mutex. Once connected, a read loop and a chain of writes run side by side. A failure
 * of either, or of connecting, ends in lost(), which closes the socket and tries again after the
 * retry period.
 */
#include "bench/flightgear/property_link.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <chrono>

namespace kav::bench {
namespace {

constexpr auto retry_period = std::chrono::seconds(1);
constexpr std::size_t reply_bytes = 4096;

} // namespace

PropertyLink::PropertyLink(std::string host, uint16_t port)
    : host_(std::move(host)), port_(port), address_(host_ + ":" + std::to_string(port_)),
      socket_(context_), resolver_(context_), retry_(context_), reply_(reply_bytes) {
    status_.fault = "connecting";
    boost::asio::post(context_, [this] { connect(); });
    // Started last, when the members its handlers use are all built. The work guard keeps run()
    // from returning at a moment when nothing is pending.
    thread_ = std::thread([this] {
        auto work = boost::asio::make_work_guard(context_);
        context_.run();
    });
}

PropertyLink::~PropertyLink() {
    // Stopping makes run() return without calling the handlers still queued, so the join does not
    // wait for the network.
    context_.stop();
    thread_.join();
}

void PropertyLink::send(std::vector<std::string> lines) {
    boost::asio::post(context_, [this, lines = std::move(lines)]() mutable {
        uint64_t dropped = 0;
        // The bound is applied line by line: with 1020 lines waiting and 10 more given while
        // unconnected, the first 4 fill the queue to 1024 and the other 6 each push out the
        // oldest, adding 6 to the dropped count.
        for (std::string& line : lines) {
            waiting_.push_back(std::move(line));
            if (waiting_.size() > most_waiting) {
                waiting_.pop_front();
                ++dropped;
            }
        }
        {
            std::scoped_lock lock(status_mutex_);
            status_.dropped += dropped;
            status_.waiting = waiting_.size();
        }
        write_next();
    });
}

LinkStatus PropertyLink::status() const {
    std::scoped_lock lock(status_mutex_);
    return status_;
}

void PropertyLink::connect() {
    resolver_.async_resolve(host_, std::to_string(port_),
                            [this](const boost::system::error_code& error,
                                   const boost::asio::ip::tcp::resolver::results_type& endpoints) {
                                if (error) {
                                    lost("cannot find " + host_ + ": " + error.message());
                                    return;
                                }
                                boost::asio::async_connect(
                                    socket_, endpoints,
                                    [this](const boost::system::error_code& failed, const auto&) {
                                        connected(failed);
                                    });
                            });
}

void PropertyLink::connected(const boost::system::error_code& error) {
    if (error) {
        lost(error.message());
        return;
    }
    boost::system::error_code ignored;
    socket_.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    // Data mode: the server answers without prompts.
    waiting_.push_front("data");
    {
        std::scoped_lock lock(status_mutex_);
        status_.connected = true;
        status_.fault.clear();
    }
    // Both run after the lock is released: write_next() calls status(), which takes the same mutex
    // and would deadlock under it.
    read();
    write_next();
}

void PropertyLink::lost(const std::string& why) {
    boost::system::error_code ignored;
    // Closing cancels the operations still pending on the socket; their handlers get
    // operation_aborted and return without calling lost() again. The queue is kept for the next
    // connection.
    socket_.close(ignored);
    writing_ = false;
    {
        std::scoped_lock lock(status_mutex_);
        status_.connected = false;
        status_.fault = why;
    }
    // Setting the expiry cancels a wait already pending, whose handler then sees an error and does
    // not connect, so one retry at most is outstanding.
    retry_.expires_after(retry_period);
    retry_.async_wait([this](const boost::system::error_code& error) {
        if (!error) {
            connect();
        }
    });
}

void PropertyLink::write_next() {
    // An open socket is not enough, since it is already open while the connection is being made;
    // the connected flag holds the lines back until then.
    if (writing_ || waiting_.empty() || !socket_.is_open() || !status().connected) {
        return;
    }
    writing_ = true;
    // Kept in a member because async_write only refers to the bytes, which must stay unchanged
    // until its handler runs. The line itself leaves the queue only after a successful write, so a
    // failed one stays queued.
    writing_text_ = waiting_.front() + "\r\n";
    boost::asio::async_write(socket_, boost::asio::buffer(writing_text_),
                             [this](const boost::system::error_code& error, std::size_t) {
                                 if (error) {
                                     if (error != boost::asio::error::operation_aborted) {
                                         lost("writing: " + error.message());
                                     }
                                     return;
                                 }
                                 writing_ = false;
                                 waiting_.pop_front();
                                 {
                                     std::scoped_lock lock(status_mutex_);
                                     ++status_.sent;
                                     status_.waiting = waiting_.size();
                                 }
                                 write_next();
                             });
}

// What the server answers is read and let go, so that it never stops for a
// full buffer.
void PropertyLink::read() {
    socket_.async_read_some(boost::asio::buffer(reply_),
                            [this](const boost::system::error_code& error, std::size_t) {
                                if (error) {
                                    if (error != boost::asio::error::operation_aborted) {
                                        lost("FlightGear closed the connection");
                                    }
                                    return;
                                }
                                read();
                            });
}

} // namespace kav::bench
