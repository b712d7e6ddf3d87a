// Clients of the live server on 127.0.0.1 for its tests and benchmarks:
// plain requests (Boost.Beast), a viewer of its event stream, and a raw
// connection that sends whatever bytes it is given, for the requests no
// client library would make.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace kav::bench {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 0;
    std::string body;
    HttpHeaders headers;

    // The value of the first header named `name` (in any case), or "".
    std::string header(std::string_view name) const;
};

// One request a connection, each within a timeout, to 127.0.0.1 or another
// loopback address (127.0.0.2 standing for a network's). A request names the
// server as ADDRESS:PORT unless `headers` give a Host.
class HttpClient {
  public:
    explicit HttpClient(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                        std::string address = "127.0.0.1");

    // Throws std::runtime_error when no whole reply comes in time.
    HttpReply get(const std::string& target, const HttpHeaders& headers = {}) const;
    HttpReply post(const std::string& target, const std::string& body,
                   const std::string& type = "application/json",
                   const HttpHeaders& headers = {}) const;

  private:
    HttpReply request(const std::string& method, const std::string& target,
                      const HttpHeaders& headers, const std::string& body) const;

    int port_;
    std::chrono::milliseconds timeout_;
    std::string address_;
};

// A viewer of GET /api/stream on an io_context the caller runs: every
// message handed to `message` as it comes, by its event name and data, until
// closed. `ended` is called once, when the stream ends (with the status of
// a reply that was not a stream, else 200).
class EventStreamClient : public std::enable_shared_from_this<EventStreamClient> {
  public:
    using MessageHandler = std::function<void(const std::string& event, const std::string& data)>;
    using EndHandler = std::function<void(int status)>;

    EventStreamClient(boost::asio::io_context& io, int port, MessageHandler message,
                      EndHandler ended = nullptr);

    void start();
    // On the io_context's thread.
    void close();

  private:
    void read();
    void take(std::string_view bytes);
    void end();

    boost::asio::ip::tcp::socket socket_;
    int port_;
    MessageHandler message_;
    EndHandler ended_;
    std::string request_;
    boost::beast::flat_buffer buffer_;
    boost::beast::http::response_parser<boost::beast::http::string_body> parser_;
    std::function<std::size_t(std::uint64_t, boost::beast::string_view, boost::beast::error_code&)>
        chunk_body_;
    std::string pending_; // the part of a message read so far
    bool ended_once_ = false;
};

// Viewers of the stream on one thread of their own, each counting what it
// has received, until destroyed.
class StreamCrowd {
  public:
    StreamCrowd(int port, std::size_t viewers);
    ~StreamCrowd();
    StreamCrowd(const StreamCrowd&) = delete;
    StreamCrowd& operator=(const StreamCrowd&) = delete;

    // What one viewer has received: snapshots, then ticks, those of them that
    // ran an update, and the bytes of their data.
    struct Counts {
        std::atomic<int> snapshots = 0;
        std::atomic<int> ticks = 0;
        std::atomic<int> updates = 0;
        std::atomic<std::size_t> tick_bytes = 0;
        std::atomic<bool> ended = false; // its stream has ended
    };
    const Counts& viewer(std::size_t index) const { return counts_[index]; }
    std::size_t size() const { return counts_.size(); }

    // Whether every viewer has had a snapshot and at least `ticks` ticks,
    // waiting up to `timeout` for it.
    bool each_has(int ticks, std::chrono::milliseconds timeout) const;
    // The fewest any viewer has had.
    int least_ticks() const;
    int least_updates() const;

  private:
    boost::asio::io_context io_;
    std::vector<Counts> counts_;
    std::vector<std::shared_ptr<EventStreamClient>> streams_;
    std::thread thread_;
};

// A TCP connection that sends bytes as given and reads what comes back.
class RawConnection {
  public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed the connection.
    bool send(std::string_view bytes);
    // What has come, waiting up to `timeout` for the first byte and then
    // until the server has sent nothing for a moment or closed.
    std::string receive(std::chrono::milliseconds timeout);
    // Whether the server closes the connection within `timeout` (what it
    // sends before is dropped).
    bool closed_within(std::chrono::milliseconds timeout);

  private:
    int socket_ = -1;
};

// The status of the reply at the start of `text` ("HTTP/1.1 413 ..."), or
// nothing.
std::optional<int> reply_status(std::string_view text);

} // namespace kav::bench
