// The live server's connections, on Boost.Beast: each reads one request after
// another within HttpLimits (the request line, the headers' count and size,
// the body whether sized or chunked, a deadline for the headers and one for
// the body, idle connections closed) and hands each, whole, to the server's
// handler, which answers it at once or later through a Responder, or takes
// the socket over for a stream. Every connection belongs to a ConnectionSet,
// which counts them and closes them all when the server stops. All of it runs
// on the server's one thread; only Responder::reply may be called from others.
#pragma once

#include "bench/serve/server_settings.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kav::bench {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

using Request = http::request<http::string_body>;

// A reply: its body points into `keep` (or into the program's own data).
struct Reply {
    http::response<http::span_body<const char>> message;
    std::shared_ptr<const void> keep;
};

// `body` as `type`, kept alive by `keep`.
Reply bytes_reply(http::status status, std::string_view type, std::span<const char> body,
                  std::shared_ptr<const void> keep);
// The text held, as `type`.
Reply shared_reply(http::status status, std::string_view type,
                   std::shared_ptr<const std::string> text);
// One line of plain text: a refusal's reason.
Reply text_reply(http::status status, const std::string& line);

// What every reply says: take the type as given, name no page to another
// site, never be framed.
void set_reply_policy(http::fields& fields);

// A deadline for what a socket is doing: once `time` has passed, `expired`
// runs, unless the deadline was disarmed, armed again or destroyed first.
class Deadline {
  public:
    explicit Deadline(const net::any_io_executor& executor);

    void arm(std::chrono::milliseconds time, std::function<void()> expired);
    void disarm();

  private:
    net::steady_timer timer_;
    // Counts armings, so that a wait that had already ended when it was
    // disarmed does nothing; shared with the waits, which may outlive this.
    std::shared_ptr<uint64_t> armings_ = std::make_shared<uint64_t>(0);
};

// Something open on a socket that the server closes when it stops.
class Closable {
  public:
    virtual void close() = 0;

  protected:
    ~Closable() = default;
};

// The connections open. A Membership is one connection's place in it, given
// up when it is destroyed.
class ConnectionSet {
  public:
    class Membership {
      public:
        Membership(ConnectionSet& set, Closable& member);
        ~Membership();
        Membership(const Membership&) = delete;
        Membership& operator=(const Membership&) = delete;

      private:
        ConnectionSet& set_;
        std::list<Closable*>::iterator place_;
    };

    std::size_t size() const { return members_.size(); }
    void close_all();

  private:
    std::list<Closable*> members_;
};

class HttpConnection;

// The one request in hand on a connection, answered once.
class Responder {
  public:
    explicit Responder(std::shared_ptr<HttpConnection> connection);

    // From any thread: the reply is written on the server's.
    void reply(Reply reply) const;
    // On the server's thread, instead of a reply: the connection's socket,
    // which the connection no longer reads.
    tcp::socket take_socket() const;
    // On the server's thread: whether the connection came to 127.0.0.1 or
    // ::1, this machine's own loopback address (not another of 127/8, which
    // a test may take for a network's).
    bool to_own_loopback() const;

  private:
    std::shared_ptr<HttpConnection> connection_;
};

using RequestHandler = std::function<void(Request request, Responder responder)>;

class HttpConnection : public std::enable_shared_from_this<HttpConnection>, public Closable {
  public:
    // `limits` and `handler` outlive the connection.
    HttpConnection(tcp::socket socket, const HttpLimits& limits, const RequestHandler& handler,
                   ConnectionSet& connections);

    void start();
    void close() override;

  private:
    friend class Responder;

    void await_request();
    void read_header();
    void header_read(boost::system::error_code error);
    void read_body();
    void body_read(boost::system::error_code error);
    // Answers a read of the request's `part` that ended in `error`: its
    // deadline passed, its body too large, the client gone, or no request
    // the server reads. False, doing nothing, when there is no error.
    bool read_failed(boost::system::error_code error, const std::string& part,
                     std::chrono::milliseconds time);
    // Refuses the request for a fault found while reading it: the reply,
    // then the connection closed.
    void refuse(http::status status, const std::string& reason);
    void write(Reply reply);
    void written(boost::system::error_code error);
    // Closes once the client has had the reply: sending ended, what it
    // still sends read and dropped for a moment, so that the system does not
    // reset the connection over the unread bytes before the reply is read.
    void linger();
    // Cancels what the socket is doing once `time` has passed, unless
    // disarmed or armed again first; timed_out_ then says so.
    void arm(std::chrono::milliseconds time);

    tcp::socket socket_;
    Deadline deadline_;
    const HttpLimits& limits_;
    const RequestHandler& handler_;
    ConnectionSet::Membership membership_;
    boost::beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<Reply> reply_;
    std::optional<http::response<http::empty_body>> head_reply_; // a HEAD request's reply
    bool keep_alive_ = false;
    bool head_ = false;
    bool closing_ = false;   // the request cannot be followed by another
    bool timed_out_ = false; // the deadline of what the socket was doing passed
    bool answered_ = false;  // the request in hand has its reply
};

} // namespace kav::bench
