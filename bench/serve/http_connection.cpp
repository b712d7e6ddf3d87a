/*
 * Carries each connection through a loop of callbacks: wait for bytes, read the header, check it
 * against the limits, read the body, call the handler, write the reply, then wait again or drain
 * and close. Each pending operation holds a shared pointer to the connection, so it lives until
 * the last one ends or the last Responder goes. One deadline serves every step in turn; when it
 * passes it cancels the socket's operation, and that operation's own callback decides what
 * follows. The flag answered_ lets one answer through per request, whether a reply or the handing
 * over of the socket.
 */
#include "bench/serve/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <cstdio>
#include <iterator>

namespace kav::bench {
namespace {

using boost::system::error_code;

// The space offered to a plain read, both while waiting for a request and while draining. The
// buffer's limit is larger than the headers' by this much.
constexpr std::size_t first_read = 4096;
// After a refusal, what the client still sends is read and dropped for up to
// so long or so many bytes before the connection is closed.
constexpr auto linger_time = std::chrono::seconds(1);
// 262144 bytes; the read that takes the count past it ends the draining.
constexpr std::size_t linger_bytes = 256 * 1024;

constexpr std::string_view continue_line = "HTTP/1.1 100 Continue\r\n\r\n";

// Beast's HTTP errors share one category, so any of them serves for the comparison.
bool is_http_fault(const error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_method).category();
}

// The client went while sending, or the server closed the socket.
bool is_gone(const error_code& error) {
    // The first two are in the HTTP category yet mean the sender stopped, so they are named.
    // Errors outside it, such as a reset or a cancelled operation, come from the socket.
    return error == http::error::end_of_stream || error == http::error::partial_message ||
           !is_http_fault(error);
}

std::string bytes(std::size_t count) {
    return std::to_string(count) + " bytes";
}

std::string seconds(std::chrono::milliseconds time) {
    // The format drops trailing zeros: 1500 ms reads "1.5 s" and 10000 ms reads "10 s".
    char text[32];
    std::snprintf(text, sizeof text, "%g s", std::chrono::duration<double>(time).count());
    return text;
}

} // namespace

// The body is not copied, so `keep` must own its bytes unless they last as long as the program.
Reply bytes_reply(http::status status, std::string_view type, std::span<const char> body,
                  std::shared_ptr<const void> keep) {
    Reply reply{.message = {status, 11}, .keep = std::move(keep)};
    reply.message.set(http::field::content_type,
                      boost::beast::string_view(type.data(), type.size()));
    reply.message.body() = {body.data(), body.size()};
    return reply;
}

Reply shared_reply(http::status status, std::string_view type,
                   std::shared_ptr<const std::string> text) {
    // The span is taken before the pointer is moved; moving the pointer leaves the string where it
    // is, so the span stays valid.
    const std::span<const char> body(text->data(), text->size());
    return bytes_reply(status, type, body, std::move(text));
}

Reply text_reply(http::status status, const std::string& line) {
    return shared_reply(status, "text/plain; charset=utf-8",
                        std::make_shared<const std::string>(line + "\n"));
}

void set_reply_policy(http::fields& fields) {
    fields.set("X-Content-Type-Options", "nosniff");
    fields.set("Referrer-Policy", "no-referrer");
    fields.set(http::field::x_frame_options, "DENY");
}

Deadline::Deadline(const net::any_io_executor& executor) : timer_(executor) {}

// Arming again replaces the wait before it. The first arming is numbered 1; if its wait has ended
// but its callback is still queued when disarm() raises the count to 2, the callback compares 1
// with 2 and does nothing. When the Deadline is gone the weak pointer no longer locks, with the
// same result.
void Deadline::arm(std::chrono::milliseconds time, std::function<void()> expired) {
    timer_.expires_after(time);
    timer_.async_wait([armings = std::weak_ptr<uint64_t>(armings_), armed = ++*armings_,
                       expired = std::move(expired)](error_code error) {
        const std::shared_ptr<uint64_t> now = armings.lock();
        if (!error && now && *now == armed) {
            expired();
        }
    });
}

void Deadline::disarm() {
    // Cancelling cannot call back a wait that has already ended, so the count must change too.
    ++*armings_;
    timer_.cancel();
}

// A list's iterators stay valid while other members come and go, so each membership can erase its
// own place directly.
ConnectionSet::Membership::Membership(ConnectionSet& set, Closable& member)
    : set_(set), place_(set.members_.insert(set.members_.end(), &member)) {}

ConnectionSet::Membership::~Membership() {
    set_.members_.erase(place_);
}

void ConnectionSet::close_all() {
    // Closing may end a connection, and with it its membership.
    const std::vector<Closable*> open(members_.begin(), members_.end());
    for (Closable* member : open) {
        member->close();
    }
}

Responder::Responder(std::shared_ptr<HttpConnection> connection)
    : connection_(std::move(connection)) {}

void Responder::reply(Reply reply) const {
    // Posting moves the work to the connection's executor, so its state is not touched from the
    // calling thread. The captured pointer keeps the connection alive until then.
    net::post(connection_->socket_.get_executor(),
              [connection = connection_, reply = std::move(reply)]() mutable {
                  connection->write(std::move(reply));
              });
}

tcp::socket Responder::take_socket() const {
    // From here write() drops any reply to this request. The deadline is disarmed because the
    // socket it would cancel is about to belong to someone else.
    connection_->answered_ = true;
    connection_->deadline_.disarm();
    return std::move(connection_->socket_);
}

bool Responder::to_own_loopback() const {
    boost::system::error_code error;
    net::ip::address local = connection_->socket_.local_endpoint(error).address();
    if (error) {
        return false;
    }
    if (local.is_v6() && local.to_v6().is_v4_mapped()) {
        local = net::ip::make_address_v4(net::ip::v4_mapped, local.to_v6());
    }
    return local == net::ip::address_v4::loopback() || local == net::ip::address_v6::loopback();
}

HttpConnection::HttpConnection(tcp::socket socket, const HttpLimits& limits,
                               const RequestHandler& handler, ConnectionSet& connections)
    : socket_(std::move(socket)), deadline_(socket_.get_executor()), limits_(limits),
      handler_(handler), membership_(connections, *this),
      // A request's headers lie in the buffer whole; its body passes
      // through it into the request.
      buffer_(limits.header_bytes + first_read) {}

void HttpConnection::start() {
    await_request();
}

// Operations still pending end with an error, and their callbacks then release the connection.
void HttpConnection::close() {
    error_code ignored;
    deadline_.disarm();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

void HttpConnection::await_request() {
    answered_ = false;
    // A client may send its next request before the last reply. Those bytes are already in the
    // buffer, and waiting on the socket for them could last until the idle deadline.
    if (buffer_.size() > 0) {
        read_header();
        return;
    }
    // Waiting for a request's first bytes has its own deadline; the one for the headers starts
    // once some have arrived.
    arm(limits_.idle);
    socket_.async_read_some(buffer_.prepare(first_read),
                            [self = shared_from_this()](error_code error, std::size_t size) {
                                self->deadline_.disarm();
                                if (error) {
                                    self->close();
                                    return;
                                }
                                self->buffer_.commit(size);
                                self->read_header();
                            });
}

void HttpConnection::read_header() {
    // A parser takes a single message, so every request gets a new one, and the limits must be set
    // on it before it reads.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.header_bytes));
    parser_->body_limit(limits_.body_bytes);
    arm(limits_.header_time);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](error_code error, std::size_t) { self->header_read(error); });
}

void HttpConnection::header_read(error_code error) {
    deadline_.disarm();
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        // The parser names the target once the request line has ended.
        if (parser_->get().target().empty()) {
            refuse(http::status::uri_too_long,
                   "the request line is longer than " + bytes(limits_.request_line));
        } else {
            refuse(http::status::request_header_fields_too_large,
                   "the request's headers are longer than " + bytes(limits_.header_bytes));
        }
        return;
    }
    if (read_failed(error, "headers", limits_.header_time)) {
        return;
    }
    // Two spaces and the eight characters of the version make the 10: "GET / HTTP/1.1" counts as 3
    // + 1 + 10 = 14.
    const Request& request = parser_->get();
    // The method, the target and " HTTP/1.1" between spaces.
    if (request.method_string().size() + request.target().size() + 10 > limits_.request_line) {
        refuse(http::status::uri_too_long,
               "the request line is longer than " + bytes(limits_.request_line));
        return;
    }
    if (static_cast<std::size_t>(std::distance(request.begin(), request.end())) >
        limits_.header_fields) {
        refuse(http::status::request_header_fields_too_large,
               "the request has more than " + std::to_string(limits_.header_fields) +
                   " header fields");
        return;
    }
    keep_alive_ = request.keep_alive();
    head_ = request.method() == http::verb::head;
    // A request without a body is complete already and goes straight on, with no error to report.
    if (parser_->is_done()) {
        body_read({});
        return;
    }
    // A client that sends this header may hold its body back until it is told to go on, so the
    // line must be out before the body is read.
    if (boost::beast::iequals(request[http::field::expect], "100-continue")) {
        arm(limits_.write_time);
        net::async_write(socket_, net::buffer(continue_line.data(), continue_line.size()),
                         [self = shared_from_this()](error_code error, std::size_t) {
                             self->deadline_.disarm();
                             if (error) {
                                 self->close();
                                 return;
                             }
                             self->read_body();
                         });
        return;
    }
    read_body();
}

void HttpConnection::read_body() {
    arm(limits_.body_time);
    http::async_read(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](error_code error, std::size_t) { self->body_read(error); });
}

void HttpConnection::body_read(error_code error) {
    deadline_.disarm();
    if (read_failed(error, "body", limits_.body_time)) {
        return;
    }
    // The request is moved out whole, so the handler may keep it after this returns, and the
    // parser is gone before the next request.
    Request request = parser_->release();
    parser_.reset();
    try {
        // The handler may answer later from its copy of the Responder. If it throws, the reply
        // below is written at once; one it had already posted then finds answered_ set and is
        // dropped.
        handler_(std::move(request), Responder(shared_from_this()));
    } catch (const std::exception& fault) {
        closing_ = true;
        write(text_reply(http::status::internal_server_error, fault.what()));
    }
}

bool HttpConnection::read_failed(error_code error, const std::string& part,
                                 std::chrono::milliseconds time) {
    if (!error) {
        return false;
    }
    // Tested first, because a deadline ends the read by cancelling it, and that error would
    // otherwise pass for a client that has gone.
    if (timed_out_) {
        refuse(http::status::request_timeout,
               "the request's " + part + " took longer than " + seconds(time));
    } else if (error == http::error::body_limit || error == http::error::buffer_overflow) {
        refuse(http::status::payload_too_large,
               "the body is larger than " + bytes(limits_.body_bytes));
    } else if (is_gone(error)) {
        close();
    } else {
        refuse(http::status::bad_request, "not a request the server reads: " + error.message());
    }
    return true;
}

void HttpConnection::refuse(http::status status, const std::string& reason) {
    // The rest of a refused request may still be on its way and could be taken for the start of
    // the next, so the connection is not used again.
    closing_ = true;
    write(text_reply(status, reason));
}

void HttpConnection::write(Reply reply) {
    // The first answer wins. A reply that comes after the socket was closed or handed over is
    // dropped without an error.
    if (answered_ || !socket_.is_open()) {
        return;
    }
    answered_ = true;
    // The message is written from where it lies, so it is kept in reply_ until written().
    reply_ = std::move(reply);
    http::response<http::span_body<const char>>& message = reply_->message;
    set_reply_policy(message);
    message.keep_alive(keep_alive_ && !closing_);
    message.prepare_payload();
    arm(limits_.write_time);
    auto done = [self = shared_from_this()](error_code error, std::size_t) {
        self->written(error);
    };
    // A HEAD request gets the header alone. It is copied after prepare_payload(), so its
    // Content-Length still gives the size of the body that is left out.
    if (head_) {
        head_reply_.emplace(message.base());
        http::async_write(socket_, *head_reply_, std::move(done));
    } else {
        http::async_write(socket_, message, std::move(done));
    }
}

// Ends every reply, and only now may the reply's memory go. A failed write closes at once, since
// there is no reply left for the client to read.
void HttpConnection::written(error_code error) {
    deadline_.disarm();
    reply_.reset();
    head_reply_.reset();
    if (error) {
        close();
    } else if (closing_ || !keep_alive_) {
        linger();
    } else {
        await_request();
    }
}

void HttpConnection::linger() {
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    // What was read ahead is dropped, which makes room for the reads below.
    buffer_.consume(buffer_.size());
    arm(std::chrono::duration_cast<std::chrono::milliseconds>(linger_time));
    // A callback that passes itself on to the next read, carrying the count. It stops when the
    // client closes, when the deadline cancels the read or when the count passes linger_bytes. The
    // bytes read are not committed to the buffer, so each read reuses the same space.
    struct Drain {
        std::shared_ptr<HttpConnection> self;
        std::size_t read = 0;
        void operator()(error_code error, std::size_t size) {
            read += size;
            if (error || read > linger_bytes) {
                self->close();
                return;
            }
            // Taken before the move: moving *this into the next read empties `self`, while the
            // connection is still needed for the call.
            HttpConnection& connection = *self;
            connection.socket_.async_read_some(connection.buffer_.prepare(first_read),
                                               std::move(*this));
        }
    };
    // Called with no error and zero bytes to start the first read.
    Drain{.self = shared_from_this()}({}, 0);
}

void HttpConnection::arm(std::chrono::milliseconds time) {
    timed_out_ = false;
    deadline_.arm(time, [weak = weak_from_this()] {
        if (const std::shared_ptr<HttpConnection> self = weak.lock()) {
            self->timed_out_ = true;
            error_code ignored;
            // Cancelled, not closed, so that a request that came too slowly can still be answered
            // with a timeout.
            self->socket_.cancel(ignored);
        }
    });
}

} // namespace kav::bench
