/*
 * Three ways for a test to talk to a server on a loopback address. HttpClient runs one request on
 * an io_context made for that call and turns a missing reply into an exception. EventStreamClient
 * is a chain of callbacks on the caller's io_context: connect, write, then a read loop whose
 * chunks are cut into messages, until an error or the reply's end closes it. StreamCrowd runs many
 * such viewers on one thread and shares atomic counters with whoever waits on them. RawConnection
 * works on a plain socket, with poll() bounding its reads.
 */
#include "tests/http/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace kav::bench {

namespace net = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using net::ip::tcp;

namespace {

tcp::endpoint loopback(int port, const std::string& address = "127.0.0.1") {
    return {net::ip::make_address_v4(address), static_cast<unsigned short>(port)};
}

std::string host_of(int port, const std::string& address = "127.0.0.1") {
    return address + ":" + std::to_string(port);
}

} // namespace

std::string HttpReply::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (boost::beast::iequals(field, boost::beast::string_view(name.data(), name.size()))) {
            return value;
        }
    }
    // A header that is absent and one with an empty value look the same to the caller.
    return "";
}

HttpClient::HttpClient(int port, std::chrono::milliseconds timeout, std::string address)
    : port_(port), timeout_(timeout), address_(std::move(address)) {}

HttpReply HttpClient::get(const std::string& target, const HttpHeaders& headers) const {
    return request("GET", target, headers, "");
}

HttpReply HttpClient::post(const std::string& target, const std::string& body,
                           const std::string& type, const HttpHeaders& headers) const {
    HttpHeaders with_type = headers;
    // Put last because request() sets headers in order and a later one replaces an earlier one of
    // the same name: `type` wins over a Content-Type in `headers`.
    with_type.emplace_back("Content-Type", type);
    return request("POST", target, with_type, body);
}

HttpReply HttpClient::request(const std::string& method, const std::string& target,
                              const HttpHeaders& headers, const std::string& body) const {
    http::request<http::string_body> request;
    request.method_string(method);
    request.target(target);
    request.version(11);
    // Set before the caller's headers, so that a Host among them takes its place.
    request.set(http::field::host, host_of(port_, address_));
    for (const auto& [name, value] : headers) {
        request.set(name, value);
    }
    request.body() = body;
    // Needs the body in place, as Content-Length is worked out from it.
    request.prepare_payload();

    net::io_context io;
    tcp::socket socket(io);
    boost::beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 64 * 2^20 = 67,108,864 bytes; a longer body fails the read and so ends in the exception
    // below.
    parser.body_limit(64u << 20);
    error_code failure;
    bool done = false;
    // Each step starts only once the one before has succeeded, so a failure leaves no work and
    // run_for() returns early. The handlers hold the locals by reference, which works because they
    // run only inside run_for().
    socket.async_connect(loopback(port_, address_), [&](error_code error) {
        if (error) {
            failure = error;
            return;
        }
        http::async_write(socket, request, [&](error_code error, std::size_t) {
            if (error) {
                failure = error;
                return;
            }
            http::async_read(socket, buffer, parser, [&](error_code error, std::size_t) {
                failure = error;
                done = !error;
            });
        });
    });
    io.run_for(timeout_);
    // Only a whole reply sets `done`. With no error recorded, the time ran out while a step was
    // still pending, hence "in time".
    if (!done) {
        throw std::runtime_error(method + " " + target + ": no reply" +
                                 (failure ? " (" + failure.message() + ")" : " in time"));
    }
    HttpReply reply{.status = static_cast<int>(parser.get().result_int()),
                    .body = parser.get().body(),
                    .headers = {}};
    for (const auto& field : parser.get()) {
        reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return reply;
}

EventStreamClient::EventStreamClient(net::io_context& io, int port, MessageHandler message,
                                     EndHandler ended)
    : socket_(io), port_(port), message_(std::move(message)), ended_(std::move(ended)),
      request_("GET /api/stream HTTP/1.1\r\nHost: " + host_of(port) + "\r\n\r\n") {
    // The parser's default limit would cut off a stream that runs long enough.
    parser_.body_limit(boost::none);
    // Takes each piece of a chunk as it arrives, so the string body does not grow for as long as
    // the stream runs. Returning the full size tells the parser that nothing is left over.
    chunk_body_ = [this](std::uint64_t, boost::beast::string_view body, error_code&) {
        take({body.data(), body.size()});
        return body.size();
    };
    // The parser keeps a reference to the callback, not a copy, so it has to be a member that
    // lives as long as the parser.
    parser_.on_chunk_body(chunk_body_);
}

// The client must already be owned by a shared_ptr, or shared_from_this() throws. Every handler
// holds `self`, which keeps the client alive while an operation is pending, even after its owner
// lets go.
void EventStreamClient::start() {
    socket_.async_connect(loopback(port_), [self = shared_from_this()](error_code error) {
        if (error) {
            self->end();
            return;
        }
        net::async_write(self->socket_, net::buffer(self->request_),
                         [self](error_code error, std::size_t) {
                             if (error) {
                                 self->end();
                                 return;
                             }
                             self->read();
                         });
    });
}

// A pending read then finishes with an error and its handler calls end(), so the end is still
// reported. Errors are ignored because end() closes again a socket that may be closed already.
void EventStreamClient::close() {
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

void EventStreamClient::read() {
    // Reads what is there instead of waiting for a whole reply, which an open stream does not
    // give. A reply of fixed length, such as an error, reaches is_done() and ends here too.
    http::async_read_some(socket_, buffer_, parser_,
                          [self = shared_from_this()](error_code error, std::size_t) {
                              if (error || self->parser_.is_done()) {
                                  self->end();
                                  return;
                              }
                              self->read();
                          });
}

// Chunks may split a message anywhere, so bytes gather in `pending_` until a blank line completes
// one; several may complete at once. For "event: tick\ndata: {}" the line break is at 11, giving 4
// characters from 7, "tick", and "data: " is at 12, giving the text from 18, "{}". A message that
// does not open with "event: " is dropped.
void EventStreamClient::take(std::string_view bytes) {
    pending_.append(bytes);
    for (std::size_t end = pending_.find("\n\n"); end != std::string::npos;
         end = pending_.find("\n\n")) {
        const std::string message = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        if (message.starts_with("event: ")) {
            const std::size_t line = message.find('\n');
            const std::size_t data = message.find("data: ");
            message_(message.substr(7, line - 7),
                     data == std::string::npos ? "" : message.substr(data + 6));
        }
    }
}

void EventStreamClient::end() {
    // Closing the socket can bring a failed handler back here, and `ended_` must be called only
    // once.
    if (ended_once_) {
        return;
    }
    ended_once_ = true;
    close();
    if (ended_) {
        // 0 stands for no reply: the connection failed or ended before the headers were whole.
        ended_(parser_.is_header_done() ? static_cast<int>(parser_.get().result_int()) : 0);
    }
}

// The counters are all made up front and the vector is never resized, since each viewer's handlers
// keep a reference to its element.
StreamCrowd::StreamCrowd(int port, std::size_t viewers) : counts_(viewers) {
    for (Counts& counts : counts_) {
        streams_.push_back(std::make_shared<EventStreamClient>(
            io_, port,
            [&counts](const std::string& event, const std::string& data) {
                // Ticks before the first snapshot are not counted; after it, any event other than
                // a snapshot counts as one.
                if (event == "snapshot") {
                    ++counts.snapshots;
                } else if (counts.snapshots > 0) {
                    ++counts.ticks;
                    counts.tick_bytes += data.size();
                    if (data.find("\"n\":") != std::string::npos) {
                        ++counts.updates;
                    }
                }
            },
            [&counts](int) { counts.ended = true; }));
        streams_.back()->start();
    }
    // Started after the viewers, because run() returns at once when the io_context has no work.
    thread_ = std::thread([this] { io_.run(); });
}

StreamCrowd::~StreamCrowd() {
    // The sockets are used on the io_context's thread, so they are closed there too. With every
    // stream ended run() has nothing left and the join returns; if they had all ended before, the
    // thread is already done and the posted work is not needed.
    net::post(io_, [this] {
        for (const std::shared_ptr<EventStreamClient>& stream : streams_) {
            stream->close();
        }
    });
    thread_.join();
}

bool StreamCrowd::each_has(int ticks, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const bool all = std::ranges::all_of(counts_, [ticks](const Counts& counts) {
            return counts.snapshots > 0 && counts.ticks >= ticks;
        });
        // The counts are looked at before the clock, so even a timeout of zero checks them once.
        if (all || std::chrono::steady_clock::now() > deadline) {
            return all;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int StreamCrowd::least_ticks() const {
    int least = INT_MAX;
    for (const Counts& counts : counts_) {
        least = std::min(least, counts.ticks.load());
    }
    // Without viewers `least` would still be INT_MAX, which would pass any minimum a test asks
    // for.
    return counts_.empty() ? 0 : least;
}

int StreamCrowd::least_updates() const {
    int least = INT_MAX;
    for (const Counts& counts : counts_) {
        least = std::min(least, counts.updates.load());
    }
    return counts_.empty() ? 0 : least;
}

RawConnection::RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ < 0 ||
        connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
}

RawConnection::~RawConnection() {
    ::close(socket_);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL
        // makes a closed connection an error here instead of a SIGPIPE that kills the test.
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawConnection::receive(std::chrono::milliseconds timeout) {
    // Once something has come, the rest of a reply follows at once.
    constexpr int rest_wait_ms = 200;
    std::string received;
    int wait = static_cast<int>(timeout.count());
    while (true) {
        pollfd readable{.fd = socket_, .events = POLLIN, .revents = 0};
        if (poll(&readable, 1, wait) <= 0) {
            return received;
        }
        char buffer[16384];
        const ssize_t read = recv(socket_, buffer, sizeof buffer, 0);
        if (read <= 0) {
            return received;
        }
        received.append(buffer, static_cast<std::size_t>(read));
        // From now on a silence of 200 ms ends the wait: with a timeout of 5000 and a single burst
        // after 1000 ms, this returns at about 1200 ms.
        wait = rest_wait_ms;
    }
}

bool RawConnection::closed_within(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Worked out anew each round, so a server that keeps sending cannot stretch the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{.fd = socket_, .events = POLLIN, .revents = 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[16384];
        // 0 is an orderly close; an error, such as a reset, counts as closed too.
        if (recv(socket_, buffer, sizeof buffer, 0) <= 0) {
            return true;
        }
    }
}

// The prefix takes 9 characters, so at least 12 are needed. "HTTP/1.1 413" goes 4, 41, 413; a
// character that is no digit among the three gives nothing.
std::optional<int> reply_status(std::string_view text) {
    constexpr std::string_view start = "HTTP/1.1 ";
    if (!text.starts_with(start) || text.size() < start.size() + 3) {
        return std::nullopt;
    }
    int status = 0;
    for (char digit : text.substr(start.size(), 3)) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        status = status * 10 + (digit - '0');
    }
    return status;
}

} // namespace kav::bench
