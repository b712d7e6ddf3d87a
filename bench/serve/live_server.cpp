/*
 * Serves the live panel over HTTP: one thread runs the io_context, accepts connections and handles
 * requests, while painters on threads of their own make scaled bitmaps. A request is judged first
 * by its address, then, when the server serves the network, by its pairing, and is only then
 * routed to get() or post(). Reads are answered from what the hub holds at that moment; commands
 * are parsed here and posted to the hub for the panel thread. LiveServer forwards to Serving,
 * whose constructor binds, starts accepting and then starts the thread, and whose destructor takes
 * these down in an order that matters.
 */
#include "bench/serve/live_server.h"

#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/panel_layout.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "bench/serve/event_streams.h"
#include "bench/serve/http_connection.h"
#include "bench/serve/live_requests.h"
#include "bench/serve/network_names.h"
#include "bench/serve/pairing.h"
#include "bench/serve/web_app.h"
#include "bench/serve/web_assets.h"
#include "bench/sim/simulator.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace kav::bench {
namespace {

using boost::system::error_code;
using nlohmann::json;

// What a slider over the token's range runs from and to: "A to B" or "A or
// B" at the start of its range; nothing for the others.
json slider_range(const TokenInfo& info) {
    if (is_text_form(info.form)) {
        return nullptr;
    }
    // Reads number, word, number and ignores what follows: "0 to 100 percent" gives 0, "to" and
    // 100. A range that does not start with a number fails at the first read and gives null.
    std::istringstream words(info.range);
    double from = 0;
    double to = 0;
    std::string between;
    if (!(words >> from >> between >> to) || (between != "to" && between != "or")) {
        return nullptr;
    }
    // Two numbers in braces make a JSON array: "0 or 1" is sent as [0.0, 1.0].
    return {from, to};
}

// Called once, as Serving is built, and the text is kept for every reply. The settings must
// therefore hold their recomputed tokens and known events (server_facts) before the server is
// made; later changes would not show.
json dictionary_json(const ServerSettings& settings) {
    json tokens = json::array();
    for (const TokenInfo& info : token_dictionary()) {
        tokens.push_back({{"token", info.token},
                          {"name", info.name},
                          {"type", token_type_name(info.form)},
                          {"text", is_text_form(info.form)},
                          {"unit", info.unit},
                          {"range", info.range},
                          {"meaning", info.meaning},
                          {"gauges", token_gauges(info)},
                          {"slider", slider_range(info)},
                          {"derived", settings.recomputed.contains(info.token)}});
    }
    json events = json::array();
    for (const EventInfo& info : event_dictionary()) {
        events.push_back({{"id", hex(info.id)},
                          {"name", info.name},
                          {"value", info.value},
                          {"effect", info.effect},
                          {"known", settings.known_events.contains(info.id)}});
    }
    // Each inner pair starts with a string, so nlohmann makes an object of the braces and not an
    // array of arrays.
    return {{"tokens", tokens}, {"events", events}};
}

// Copies nothing: the result is good only as long as the text it was made from, for a header or
// target as long as the Request.
std::string_view view(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

Reply json_reply(http::status status, const json& body) {
    Reply reply =
        shared_reply(status, "application/json", std::make_shared<const std::string>(body.dump()));
    reply.message.set(http::field::cache_control, "no-store");
    return reply;
}

// The status is cast unchecked, so a Refusal must carry a real HTTP status.
Reply refusal_reply(const Refusal& refusal) {
    return text_reply(static_cast<http::status>(refusal.status), refusal.message);
}

// Answered when there is no room: a request that may be made again shortly.
Reply busy_reply(const std::string& reason) {
    Reply reply = text_reply(http::status::service_unavailable, reason);
    reply.message.set(http::field::retry_after, "1");
    return reply;
}

// A bitmap or a face: named by a digest of the pictures (and the scale
// painted at), the same address always holds the same picture.
Reply picture_reply(std::shared_ptr<const std::string> png) {
    Reply reply = shared_reply(http::status::ok, "image/png", std::move(png));
    // 31536000 seconds are a year, in which a browser need not ask again. That holds only while a
    // changed picture gets a changed address, which the digest sees to.
    reply.message.set(http::field::cache_control, "public, max-age=31536000, immutable");
    return reply;
}

Reply face_reply(const std::variant<Face, FaceRefusal>& face) {
    if (const FaceRefusal* refusal = std::get_if<FaceRefusal>(&face)) {
        Reply reply =
            *refusal == FaceRefusal::too_large
                ? text_reply(http::status::bad_request,
                             "painted at that scale the bitmap would pass " +
                                 std::to_string(most_painted_side) + " pixels")
                : text_reply(http::status::not_found, "no such bitmap on the panel now loaded");
        // A refusal speaks of the panel loaded now; kept by a browser, it would still be shown
        // after a panel that has the bitmap is loaded.
        reply.message.set(http::field::cache_control, "no-store");
        return reply;
    }
    const Face& found = std::get<Face>(face);
    Reply reply = picture_reply(found.png);
    // Whether the picture is painted at the scale or carried (an override).
    reply.message.set("X-Painted", found.painted ? "yes" : "no");
    return reply;
}

// The streams, the connections and their limits want more descriptors than a
// process may have open by default on some systems: the limit is raised as
// far as the system allows.
void allow_descriptors(std::size_t wanted) {
    // Raises the soft limit alone, and never lowers it. Wanting 320 with a soft limit of 256, a
    // hard limit of 4096 gives 320 and one of 300 gives 300. A failure is passed over: the server
    // then runs with what it has, and accept() waits when descriptors run out.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min<rlim_t>(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Faces painted on a few threads of their own, in the order asked for: each
// job paints (or finds painted) one face and answers its request. A job
// waits while those under way would make more than the pixels allowed with
// it, unless none is under way.
class Painters {
  public:
    // `most` bounds the jobs waiting and under way together, `pixels` the sum of those under way.
    // The threads start in the body, once every member that paint() reads has been built.
    Painters(std::size_t threads, std::size_t most, std::size_t pixels)
        : most_(most), pixels_(pixels) {
        for (std::size_t thread = 0; thread < threads; ++thread) {
            threads_.emplace_back([this] { paint(); });
        }
    }
    // Paintings begun are finished; those waiting are dropped.
    ~Painters() {
        {
            // Set under the mutex: a thread that has just found nothing to do but does not yet
            // wait would otherwise miss the wake-up, and the join below would hang.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    Painters(const Painters&) = delete;
    Painters& operator=(const Painters&) = delete;

    // Queues `job`, which makes `pixels`, unless `most` jobs are under way
    // or waiting.
    bool add(std::size_t pixels, std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            // With `most` 8, two jobs under way and six waiting, the next is turned away. It is
            // refused and not made to wait, because the caller is the server's own thread, which
            // must go on serving.
            if (waiting_.size() + under_way_ >= most_) {
                return false;
            }
            waiting_.push_back({.pixels = pixels, .job = std::move(job)});
        }
        changed_.notify_all();
        return true;
    }

  private:
    // A painting and its weight against the pixels allowed, given by the caller before the work
    // starts.
    struct Job {
        std::size_t pixels;
        std::function<void()> job;
    };

    // The loop of each painter thread. The mutex is held except while a job runs, so the counts
    // and the queue always agree when a thread looks at them.
    void paint() {
        std::unique_lock lock(mutex_);
        while (true) {
            // Only the front job is considered, which keeps the order: with 100 pixels allowed, 70
            // under way, and jobs of 40 and 10 waiting, both wait until the 70 are done. The test
            // for none under way lets a job larger than the whole allowance run alone; without it
            // that job would wait for ever and block those behind it.
            changed_.wait(lock, [this] {
                return stopping_ ||
                       (!waiting_.empty() &&
                        (under_way_ == 0 || painting_ + waiting_.front().pixels <= pixels_));
            });
            // Looked at before the queue, so that a stop drops waiting jobs even when the front
            // one would fit.
            if (stopping_) {
                return;
            }
            Job next = std::move(waiting_.front());
            waiting_.pop_front();
            ++under_way_;
            painting_ += next.pixels;
            // Unlocked while painting, so that requests can be queued and other painters can
            // start. The job must not let an exception out: one that leaves a thread's function
            // ends the process.
            lock.unlock();
            next.job();
            lock.lock();
            --under_way_;
            painting_ -= next.pixels;
            // Every thread is woken, as the pixels given back may make room for several waiting
            // jobs, and the destructor may be waiting for them to see the stop.
            changed_.notify_all();
        }
    }

    std::size_t most_;
    std::size_t pixels_;
    std::mutex mutex_;
    // Signalled when a job is added, when one ends and when the painters stop: the three changes
    // that can make paint()'s condition true.
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    std::size_t under_way_ = 0;
    std::size_t painting_ = 0; // the pixels of the jobs under way
    bool stopping_ = false;
    // Declared last, after all that the threads use.
    std::vector<std::thread> threads_;
};

} // namespace

// What the server owns and does. Once thread_ has started, the acceptor, its retry timer and the
// host names are touched by that thread alone and need no lock; work for them from another thread
// is posted to the io_context, as the destructor does.
class LiveServer::Serving {
  public:
    // Members are built in the order of their declaration: settings_ and io_ come before the
    // streams, painters, acceptor and dictionary that are made from them. The 1 tells Asio that a
    // single thread will run the context.
    Serving(LiveHub& hub, ServerSettings settings)
        : hub_(hub), settings_(std::move(settings)), io_(std::make_unique<net::io_context>(1)),
          streams_(io_->get_executor(), hub_, connections_, settings_.streams),
          painters_(std::in_place, settings_.painters, settings_.most_paintings,
                    settings_.painting_pixels),
          acceptor_(std::in_place, *io_), accept_retry_(std::in_place, *io_),
          handler_([this](Request request, Responder responder) {
              handle(std::move(request), responder);
          }),
          dictionary_(std::make_shared<const std::string>(dictionary_json(settings_).dump())) {
        allow_descriptors(settings_.most_connections + 64);
        if (settings_.network) {
            pairing_.emplace(settings_.code);
        }
        // The order matters. listen() finds the real port, which the names made by refresh_hosts()
        // carry, and accept() gives the context work before the thread starts, since run() returns
        // at once when there is none. listen() may throw, which is why no thread exists yet that
        // would have to be joined.
        listen();
        refresh_hosts();
        accept();
        thread_ = std::thread([this] {
            io_->run();
            // Reached when run() returns; serving() reads it from other threads, hence the atomic.
            stopped_ = true;
        });
    }

    ~Serving() {
        hub_.close();
        // Sockets and timers are closed on the thread that uses them, not under its feet. stop()
        // makes run() return even if some work is still pending, and after the join no handler can
        // run while the members go.
        net::post(*io_, [this] {
            acceptor_.reset();
            accept_retry_.reset();
            streams_.close_all();
            connections_.close_all();
            io_->stop();
        });
        thread_.join();
        // The replies of paintings finished now go to a server that has
        // stopped; what is left of every connection goes with the context.
        painters_.reset();
        // Comes after the painters, whose end joins their threads: a painting finished until then
        // still replies through a responder, and the context must not have gone by that time.
        io_.reset();
    }

    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

    // The port actually bound, also when the settings ask for 0. It is set before the constructor
    // returns and does not change afterwards.
    int port() const { return port_; }
    bool serving() const { return !stopped_; }

    // The page's address; serving the network, the pairing's at the first
    // address a device may reach, the code in it.
    std::string url() const {
        const std::vector<std::string> every = urls();
        return every.empty() ? std::string() : every.front();
    }

    // Every address the page is reached at from elsewhere: the bound one,
    // or every address of the machine when bound to all of them.
    std::vector<std::string> urls() const {
        std::vector<std::string> hosts;
        const bool every_address = settings_.bind == "0.0.0.0" || settings_.bind == "::";
        if (every_address) {
            for (const std::string& address : machine_addresses()) {
                if (address != "127.0.0.1" && address != "[::1]" &&
                    (settings_.bind == "::" || !address.starts_with('['))) {
                    hosts.push_back(address);
                }
            }
        }
        // Either the server is bound to one address or the machine has none to offer but loopback.
        // One host is added in both cases, so the list is never empty.
        if (hosts.empty()) {
            std::string host = every_address ? "127.0.0.1" : settings_.bind;
            if (host.find(':') != std::string::npos) {
                host = "[" + host + "]";
            }
            hosts.push_back(host);
        }
        // With the code in the query, opening the address is already an attempt with the right
        // code: pair() sets the cookie without showing the form.
        const std::string page = pairing_ ? "/pair?code=" + pairing_->code() : "/";
        std::vector<std::string> found;
        for (const std::string& host : hosts) {
            found.push_back("http://" + host + ":" + std::to_string(port_) + page);
        }
        return found;
    }

    std::optional<std::string> pairing_code() const {
        return pairing_ ? std::optional(pairing_->code()) : std::nullopt;
    }

  private:
    // The names the server answers to; serving the network, the machine's
    // addresses and names as they are now too (an address the network gives
    // may change while it runs).
    void refresh_hosts() {
        // The set is built anew each time, so an address the machine has given up is no longer
        // answered to after the next reading. It needs port_, hence listen() first.
        std::vector<std::string> names = settings_.allowed_names;
        if (settings_.network) {
            for (const std::vector<std::string>& found : {machine_addresses(), machine_names()}) {
                names.insert(names.end(), found.begin(), found.end());
            }
        }
        hosts_ = allowed_hosts(settings_.bind, port_, names);
        // handle() compares this with the clock to read the names again at most once a second.
        hosts_read_ = std::chrono::steady_clock::now();
    }

    // Whether a request came from a browser that may use the panel: any on
    // this machine's loopback address, else one carrying the pairing cookie.
    bool paired(const Request& request, const Responder& responder) const {
        if (!pairing_ || responder.to_own_loopback()) {
            return true;
        }
        // A request may carry several Cookie fields. They are joined as one field would write
        // them: "a=1" and "b=2" become "a=1; b=2; ".
        std::string cookies;
        const auto [first, last] = request.equal_range(http::field::cookie);
        for (auto field = first; field != last; ++field) {
            cookies += std::string(view(field->value())) + "; ";
        }
        return pairing_->carries_cookie(cookies);
    }

    // GET /pair?code=CODE&to=PATH: the right code gets the cookie and goes
    // on to the page it was asked for; a wrong one the form again, and too
    // many wrong ones a wait.
    void pair(std::string_view query, const Responder& responder) {
        // The path comes from the address, so it goes through return_path before a page uses it;
        // without one the visitor goes on to "/".
        const std::string to = return_path(query_value(query, "to").value_or("/"));
        const std::optional<std::string> code = query_value(query, "code");
        // A code with a broken escape counts as absent too, since query_value gives nothing for
        // it. Either way try_code is not called, so it does not count as an attempt.
        if (!code) {
            responder.reply(
                page_reply(http::status::bad_request, pairing_page("Enter the pairing code.", to)));
            return;
        }
        const Pairing::Attempt attempt =
            pairing_->try_code(*code, std::chrono::steady_clock::now());
        switch (attempt.outcome) {
        case Pairing::Outcome::paired: {
            Reply reply = page_reply(http::status::ok, paired_page(to));
            reply.message.set(http::field::set_cookie, pairing_->set_cookie());
            responder.reply(std::move(reply));
            return;
        }
        case Pairing::Outcome::wrong:
            responder.reply(
                page_reply(http::status::forbidden,
                           pairing_page("That is not the code kavbench printed: try again.", to)));
            return;
        case Pairing::Outcome::refused: {
            // One number for the page's text and for Retry-After, which HTTP reads as seconds.
            const std::string wait = std::to_string(attempt.retry_after.count());
            Reply reply = page_reply(
                http::status::too_many_requests,
                pairing_page("Too many wrong codes: try again in " + wait + " seconds.", to));
            reply.message.set(http::field::retry_after, wait);
            responder.reply(std::move(reply));
            return;
        }
        }
    }

    // An unpaired browser: the page asks for the code, anything else is
    // refused.
    static void refuse_unpaired(const Request& request, const Target& target,
                                const Responder& responder) {
        // The form gets the whole target, query included, so that "/?a=1" is where the browser
        // goes on to once paired. Only the page itself gets a form; a script asking the API is
        // better served by plain text.
        Reply reply =
            target.path == "/" && request.method() != http::verb::post
                ? page_reply(http::status::unauthorized, pairing_page("", view(request.target())))
                : text_reply(http::status::unauthorized,
                             "pair this device first: open this server's page and enter the "
                             "code kavbench printed");
        // HTTP requires a 401 to name a scheme in this header.
        reply.message.set(http::field::www_authenticate, "Pairing realm=\"kavbench\"");
        responder.reply(std::move(reply));
    }

    // A page made for the request: no script, its own style, forms sent
    // back here alone.
    static Reply page_reply(http::status status, std::string page) {
        Reply reply = shared_reply(status, "text/html; charset=utf-8",
                                   std::make_shared<const std::string>(std::move(page)));
        // These pages stand at addresses that answer differently later: the form shown at "/" must
        // not come back from the browser's cache once the device is paired.
        reply.message.set(http::field::cache_control, "no-store");
        reply.message.set("Content-Security-Policy",
                          "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                          "base-uri 'none'; frame-ancestors 'none'");
        return reply;
    }

    void listen() {
        // The port is named in the error only if one was asked for; 0 leaves the choice to the
        // system and would tell the reader nothing.
        const std::string place =
            settings_.bind + (settings_.port != 0 ? ":" + std::to_string(settings_.port) : "");
        error_code error;
        tcp::resolver resolver(*io_);
        const auto found = resolver.resolve(settings_.bind, std::to_string(settings_.port),
                                            tcp::resolver::numeric_service, error);
        if (!error && !found.empty()) {
            // A name may resolve to several addresses; the first alone is bound. Each step below
            // runs only if the one before succeeded, because every call overwrites `error` and a
            // later success would hide an earlier failure.
            const tcp::endpoint endpoint = *found.begin();
            acceptor_->open(endpoint.protocol(), error);
            // Not SO_REUSEPORT, with which a second server would bind a port
            // already served and the system deal connections out between the
            // two: a port in use is refused.
            if (!error) {
                // Lets a restarted server bind its port while connections of the one before still
                // linger in TIME_WAIT.
                acceptor_->set_option(tcp::acceptor::reuse_address(true), error);
            }
            if (!error) {
                acceptor_->bind(endpoint, error);
            }
            if (!error) {
                acceptor_->listen(net::socket_base::max_listen_connections, error);
            }
        }
        if (error || found.empty()) {
            throw BenchError("cannot serve on " + place +
                             ": the address cannot be bound (in use, or not this machine's)");
        }
        // Asked from the socket, since with port 0 only the system knows which one it gave.
        port_ = acceptor_->local_endpoint().port();
    }

    // One accept is pending at a time; its handler calls accept() again, at once or after the
    // pause, and the chain ends when the acceptor is closed.
    void accept() {
        acceptor_->async_accept([this](error_code error, tcp::socket socket) {
            // Looked at before the error: stopping resets the acceptor, which ends a pending
            // accept with an error, and the retry timer used below has been reset along with it.
            if (!acceptor_ || !acceptor_->is_open()) {
                return;
            }
            if (error) {
                // Out of descriptors, most likely: those open close in time.
                accept_retry_->expires_after(std::chrono::milliseconds(100));
                // Accepting again at once would most likely fail again and keep the thread
                // spinning. Destroying the timer cancels the wait, which must then not start
                // another accept.
                accept_retry_->async_wait([this](error_code cancelled) {
                    if (!cancelled) {
                        accept();
                    }
                });
                return;
            }
            error_code ignored;
            // Small messages go out at once instead of waiting to be joined with later ones. If
            // the option fails the connection still works, so the error is ignored.
            socket.set_option(tcp::no_delay(true), ignored);
            if (connections_.size() >= settings_.most_connections) {
                refuse_connection(socket);
            } else {
                std::make_shared<HttpConnection>(std::move(socket), settings_.limits, handler_,
                                                 connections_)
                    ->start();
            }
            accept();
        });
    }

    // One connection too many: told so in a reply that fits the socket's
    // buffer, written without waiting, and closed.
    static void refuse_connection(tcp::socket& socket) {
        // The Content-Length must follow the text: 29 characters and the newline make 30.
        static constexpr std::string_view refusal =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Retry-After: 1\r\nConnection: close\r\nContent-Length: 30\r\n\r\n"
            "too many connections are open\n";
        error_code ignored;
        // This thread serves every other connection as well, and a blocking write to a client that
        // does not read would hold them all up. Errors do not matter, as the socket is closed next
        // in any case.
        socket.non_blocking(true, ignored);
        socket.write_some(net::buffer(refusal.data(), refusal.size()), ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    // The target and the headers are views into `request`, which ends with this call. What answers
    // later, such as a painting or a snapshot, must copy what it needs; the responder is copied
    // for that.
    void handle(Request request, const Responder& responder) {
        const Target target = split_target(view(request.target()));
        // An absent field reads as empty, and of several the first is taken, so the Host fields
        // are counted separately for address_refusal to refuse more than one.
        const RequestHeaders headers{
            .host = view(request[http::field::host]),
            .host_fields = request.count(http::field::host),
            .origin = view(request[http::field::origin]),
            .content_type = view(request[http::field::content_type]),
            .fetch_site = view(request["Sec-Fetch-Site"]),
        };
        std::optional<Refusal> refusal =
            address_refusal(hosts_, view(request.method_string()), target.path, headers);
        // An address the machine has taken since the names were read.
        constexpr auto names_kept = std::chrono::seconds(1);
        // A device may ask for an address the machine got a moment ago: the old names refuse it,
        // the names are read again and the request is judged once more. The one-second pause keeps
        // a run of wrong Hosts from causing a reading for every request.
        if (refusal && settings_.network &&
            std::chrono::steady_clock::now() - hosts_read_ >= names_kept) {
            refresh_hosts();
            refusal = address_refusal(hosts_, view(request.method_string()), target.path, headers);
        }
        if (refusal) {
            responder.reply(refusal_reply(*refusal));
            return;
        }
        // Comes before the pairing check, since a device not yet paired has to reach it, and after
        // the address check, which holds for it too.
        if (pairing_ && target.path == "/pair") {
            pair(target.query, responder);
            return;
        }
        if (needs_pairing(target.path) && !paired(request, responder)) {
            refuse_unpaired(request, target, responder);
            return;
        }
        switch (request.method()) {
        case http::verb::get:
        case http::verb::head:
            get(target, responder);
            return;
        case http::verb::post:
            post(target.path, request.body(), responder);
            return;
        default: {
            Reply reply =
                text_reply(http::status::method_not_allowed, "the server takes GET and POST");
            // HTTP requires a 405 to list the methods that are taken.
            reply.message.set(http::field::allow, "GET, HEAD, POST");
            responder.reply(std::move(reply));
        }
        }
    }

    void get(const Target& target, const Responder& responder) {
        const std::string_view path = target.path;
        if (path == "/api/stream") {
            // When open() takes the viewer, the responder belongs to the stream and nothing more
            // is sent here; when it does not, the request still needs its answer.
            if (!streams_.open(responder)) {
                responder.reply(busy_reply("too many viewers"));
            }
        } else if (path == "/api/layout") {
            // Held by a shared pointer, so the reply keeps its text even if the panel is loaded
            // again while it is being sent. It is null until a first panel is loaded.
            std::shared_ptr<const std::string> layout = hub_.layout();
            if (!layout) {
                responder.reply(busy_reply("no panel is loaded yet"));
                return;
            }
            Reply reply = shared_reply(http::status::ok, "application/json", std::move(layout));
            reply.message.set(http::field::cache_control, "no-store");
            responder.reply(std::move(reply));
        } else if (path == "/api/state") {
            // The answer comes when the hub calls back with the snapshot, so the lambda takes its
            // own copy of the responder.
            hub_.request_snapshot([responder](std::optional<StreamMessage> snapshot) {
                responder.reply(state_reply(snapshot));
            });
        } else if (path == "/api/dictionary") {
            Reply reply = shared_reply(http::status::ok, "application/json", dictionary_);
            reply.message.set(http::field::cache_control, "no-store");
            responder.reply(std::move(reply));
        } else if (const std::optional<BitmapAddress> address = bitmap_address(path)) {
            bitmap(*address, target.query, responder);
        } else if (path == manifest_path) {
            const std::optional<std::string> screen = query_value(target.query, "screen");
            // The name goes into the manifest, so a bad one is refused first; no name at all is
            // fine and gives the general manifest.
            if (screen && !is_screen_name(*screen)) {
                responder.reply(
                    text_reply(http::status::bad_request,
                               "a screen is named by 1 to 32 letters, digits, - and _"));
                return;
            }
            Reply reply =
                shared_reply(http::status::ok, "application/manifest+json",
                             std::make_shared<const std::string>(web_app_manifest(screen)));
            reply.message.set(http::field::cache_control, "no-cache");
            responder.reply(std::move(reply));
        } else if (const std::optional<int> size = app_icon_size(path)) {
            // icons_ holds the sizes in app_icon_sizes and at() throws for others, so
            // app_icon_size must give none but those.
            Reply reply = shared_reply(http::status::ok, "image/png", icons_.at(*size));
            reply.message.set(http::field::cache_control, "no-cache");
            responder.reply(std::move(reply));
        } else if (const std::optional<WebAsset> asset = find_web_asset(path)) {
            Reply reply = bytes_reply(http::status::ok, asset->content_type,
                                      {asset->bytes.data(), asset->bytes.size()}, nullptr);
            // Unlike no-store, no-cache lets the browser keep the file but makes it ask before
            // using it again, so a changed asset is picked up.
            reply.message.set(http::field::cache_control, "no-cache");
            if (asset->content_type.starts_with("text/html")) {
                reply.message.set("Content-Security-Policy",
                                  "default-src 'self'; img-src 'self' data: blob:; object-src "
                                  "'none'; base-uri 'none'; frame-ancestors 'none'");
            }
            responder.reply(std::move(reply));
        } else {
            responder.reply(text_reply(http::status::not_found, "not found"));
        }
    }

    // The snapshot is a stream message: its data line is the JSON.
    static Reply state_reply(const std::optional<StreamMessage>& snapshot) {
        if (!snapshot) {
            return text_reply(http::status::service_unavailable, "the panel is stopping");
        }
        // For "data: {}\n\n", 10 characters long, `data` is 6 and the length 10 - 6 - 2 = 2, which
        // leaves "{}". This relies on the JSON being a single data line, on no earlier "data: "
        // and on two newlines at the end. Nothing is copied: the reply points into the text and is
        // handed its shared pointer to keep it.
        const std::string& text = *snapshot->text;
        const std::size_t data = text.find("data: ") + 6;
        Reply reply = bytes_reply(http::status::ok, "application/json",
                                  {text.data() + data, text.size() - data - 2}, snapshot->text);
        reply.message.set(http::field::cache_control, "no-store");
        return reply;
    }

    // GET /bitmaps/DIGEST/ID.png, as carried or, with ?scale=, painted at a
    // scale by a painter.
    void bitmap(const BitmapAddress& address, std::string_view query, const Responder& responder) {
        // Taken once, so that the digest and the pictures below belong to the same panel even if
        // another is loaded meanwhile.
        const std::shared_ptr<const PanelBitmaps> bitmaps = hub_.bitmaps();
        if (!bitmaps) {
            responder.reply(busy_reply("no panel is loaded yet"));
            return;
        }
        auto carried = bitmaps->png.find(address.id);
        // The digest must match as well as the id: another panel may use the same id for another
        // picture, and browsers keep what they get under this address for a year.
        if (address.digest != bitmaps->digest || carried == bitmaps->png.end()) {
            responder.reply(
                text_reply(http::status::not_found, "no such bitmap on the panel now loaded"));
            return;
        }
        const std::optional<std::string> scale_text = query_value(query, "scale");
        if (!scale_text) {
            // The pointer leads to one picture but shares ownership of the whole set, so the
            // picture outlives a reload without being copied.
            responder.reply(
                picture_reply(std::shared_ptr<const std::string>(bitmaps, &carried->second)));
            return;
        }
        const std::optional<PaintScale> scale = paint_scale(*scale_text);
        if (!scale) {
            responder.reply(text_reply(http::status::bad_request,
                                       "scale is S or SX,SY, each 1 to 8 with at most four "
                                       "decimals"));
            return;
        }
        const std::shared_ptr<PaintedFaces> faces = hub_.faces();
        // A face that needs no painting is answered here and takes no place among the painters'
        // jobs.
        if (const auto face = faces->face_at_hand(address.id, *scale)) {
            responder.reply(face_reply(*face));
            return;
        }
        const std::size_t pixels = faces->painting_pixels(address.id, *scale);
        // Runs on a painter's thread after this call has returned, so it holds the faces, the id
        // and the scale itself and not the address, whose digest is a view into the request. A
        // BenchError is turned into a reply here, as a painter catches nothing.
        const bool queued = painters_->add(pixels, [faces, id = address.id, scale, responder] {
            try {
                responder.reply(face_reply(faces->face(id, *scale)));
            } catch (const BenchError& error) {
                responder.reply(text_reply(http::status::internal_server_error, error.what()));
            }
        });
        if (!queued) {
            responder.reply(busy_reply("too many faces are being painted or wait for a painter"));
        }
    }

    // Commands are posted to the panel thread and answered at once (202).
    void post(std::string_view path, const std::string& body, const Responder& responder) {
        // Stays {} for all but a tokens command with warnings.
        json answer = json::object();
        LiveCommand command;
        try {
            if (path == "/api/mouse") {
                MouseRequest mouse = mouse_command(body);
                if (mouse.viewer) {
                    const std::optional<ViewerId> viewer = hub_.viewer_with(*mouse.viewer);
                    // The key of an ended stream is a conflict (409) and the command is not
                    // posted; a command that names no viewer goes through with the viewer it was
                    // made with.
                    if (!viewer) {
                        responder.reply(text_reply(http::status::conflict,
                                                   "no viewer has that key: its stream has ended"));
                        return;
                    }
                    std::visit(
                        [&](auto& each) {
                            // Kinds of command without a viewer field are passed over; the test is
                            // made at compile time for each kind, so a new one needs no change
                            // here.
                            if constexpr (requires { each.viewer; }) {
                                each.viewer = *viewer;
                            }
                        },
                        mouse.command);
                }
                command = std::move(mouse.command);
            } else if (path == "/api/loop") {
                command = loop_command(body);
            } else if (path == "/api/reload") {
                command = reload_command(body);
            } else if (settings_.edit && (path == "/api/edit/check" || path == "/api/edit/save")) {
                // Answered by the panel thread, once it has checked or saved.
                EditCommand edit = edit_command(body, path == "/api/edit/save");
                // Called later with the result, so it takes its own copy of the responder.
                edit.answer = [responder](int status, std::string answer) {
                    responder.reply(
                        shared_reply(static_cast<http::status>(status), "application/json",
                                     std::make_shared<const std::string>(std::move(answer))));
                };
                // A command the hub has no room for is refused here. In both cases the function
                // returns below, before the 202 that the other commands get, so the request is
                // answered once.
                if (hub_.post(std::move(edit)) == Posted::full) {
                    responder.reply(busy_reply("the panel has " +
                                               std::to_string(LiveHub::most_commands) +
                                               " commands waiting already"));
                }
                return;
            } else if (path == "/api/tokens") {
                SetTokensCommand tokens = tokens_command(body);
                // The warnings must be made before the command is moved away on the next line.
                answer = token_answer(tokens);
                command = std::move(tokens);
            } else if (path == "/api/events") {
                command = events_command(body);
            } else {
                responder.reply(text_reply(http::status::not_found, "not found"));
                return;
            }
        } catch (const BenchError& error) {
            // Bodies are parsed in full before anything is posted, so a bad one changes nothing on
            // the panel.
            responder.reply(text_reply(http::status::bad_request, error.what()));
            return;
        }
        if (hub_.post(std::move(command)) == Posted::full) {
            responder.reply(busy_reply("the panel has " + std::to_string(LiveHub::most_commands) +
                                       " commands waiting already"));
            return;
        }
        // 202 says the command is queued, not that it has been carried out; what the panel makes
        // of it is not in this reply.
        responder.reply(json_reply(http::status::accepted, answer));
    }

    // The warnings of a tokens command, in one text: {"warning": ...}, or {}.
    json token_answer(const SetTokensCommand& command) const {
        std::string joined;
        for (const std::string& warning :
             token_warnings(command, settings_.recomputed, settings_.simulation)) {
            // Two warnings "a" and "b" become "a; b".
            joined += (joined.empty() ? "" : "; ") + warning;
        }
        return joined.empty() ? json::object() : json{{"warning", joined}};
    }

    // Held by reference: the hub must outlive the server, whose destructor still closes it.
    LiveHub& hub_;
    ServerSettings settings_;
    // Destroyed by hand, before what the connections it holds belong to.
    std::unique_ptr<net::io_context> io_;
    // Stands before streams_, which is given a reference to it.
    ConnectionSet connections_;
    EventStreams streams_;
    // Optional, as are the acceptor and its timer, so that the destructor can end each at its own
    // moment and not in the order of the members.
    std::optional<Painters> painters_;
    std::optional<tcp::acceptor> acceptor_;
    std::optional<net::steady_timer> accept_retry_;
    RequestHandler handler_;
    std::shared_ptr<const std::string> dictionary_;
    // Made once, as the server is built, and shared by the replies.
    const std::map<int, std::shared_ptr<const std::string>> icons_ = [] {
        std::map<int, std::shared_ptr<const std::string>> icons;
        for (int size : app_icon_sizes) {
            icons.emplace(size, std::make_shared<const std::string>(app_icon_png(size)));
        }
        return icons;
    }();
    std::set<std::string> hosts_;
    std::chrono::steady_clock::time_point hosts_read_;
    // Set before the thread starts and never reset, so whether it holds a value says whether
    // browsers have to pair.
    std::optional<Pairing> pairing_; // serving the network
    int port_ = 0;
    std::atomic<bool> stopped_ = false;
    std::thread thread_;
};

// Fills in what the server must know of the simulation, adding to what the settings already hold.
// Without a simulation the name and the recomputed tokens stay as given.
ServerSettings server_facts(ServerSettings settings, const ScenarioSimulator* simulation) {
    if (simulation == nullptr) {
        // A passive panel's events are those the bench's simulator would know.
        const std::vector<uint32_t> known = Simulator::known_events();
        settings.known_events.insert(known.begin(), known.end());
        return settings;
    }
    settings.simulation = simulation->name();
    // The simulation is asked about each dictionary entry, so a token or event it handles that the
    // dictionary lacks is not entered.
    for (const TokenInfo& info : token_dictionary()) {
        if (simulation->recomputes(info.token)) {
            settings.recomputed.insert(info.token);
        }
    }
    for (const EventInfo& info : event_dictionary()) {
        if (simulation->knows(info.id)) {
            settings.known_events.insert(info.id);
        }
    }
    return settings;
}

// Throws BenchError when the address cannot be bound; once it returns, the server is accepting.
LiveServer::LiveServer(LiveHub& hub, ServerSettings settings)
    : serving_(std::make_unique<Serving>(hub, std::move(settings))) {}

// Defined here, where Serving is a complete type, as destroying the unique_ptr to it requires.
LiveServer::~LiveServer() = default;

int LiveServer::port() const {
    return serving_->port();
}

std::string LiveServer::url() const {
    return serving_->url();
}

std::vector<std::string> LiveServer::urls() const {
    return serving_->urls();
}

std::optional<std::string> LiveServer::pairing_code() const {
    return serving_->pairing_code();
}

bool LiveServer::serving() const {
    return serving_->serving();
}

} // namespace kav::bench
