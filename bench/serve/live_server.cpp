#include "bench/serve/live_server.h"

#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "bench/serve/event_streams.h"
#include "bench/serve/http_connection.h"
#include "bench/serve/live_requests.h"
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
    std::istringstream words(info.range);
    double from = 0;
    double to = 0;
    std::string between;
    if (!(words >> from >> between >> to) || (between != "to" && between != "or")) {
        return nullptr;
    }
    return {from, to};
}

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
    return {{"tokens", tokens}, {"events", events}};
}

std::string_view view(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

Reply json_reply(http::status status, const json& body) {
    Reply reply =
        shared_reply(status, "application/json", std::make_shared<const std::string>(body.dump()));
    reply.message.set(http::field::cache_control, "no-store");
    return reply;
}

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
    Painters(std::size_t threads, std::size_t most, std::size_t pixels)
        : most_(most), pixels_(pixels) {
        for (std::size_t thread = 0; thread < threads; ++thread) {
            threads_.emplace_back([this] { paint(); });
        }
    }
    // Paintings begun are finished; those waiting are dropped.
    ~Painters() {
        {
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
            if (waiting_.size() + under_way_ >= most_) {
                return false;
            }
            waiting_.push_back({.pixels = pixels, .job = std::move(job)});
        }
        changed_.notify_all();
        return true;
    }

  private:
    struct Job {
        std::size_t pixels;
        std::function<void()> job;
    };

    void paint() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] {
                return stopping_ ||
                       (!waiting_.empty() &&
                        (under_way_ == 0 || painting_ + waiting_.front().pixels <= pixels_));
            });
            if (stopping_) {
                return;
            }
            Job next = std::move(waiting_.front());
            waiting_.pop_front();
            ++under_way_;
            painting_ += next.pixels;
            lock.unlock();
            next.job();
            lock.lock();
            --under_way_;
            painting_ -= next.pixels;
            changed_.notify_all();
        }
    }

    std::size_t most_;
    std::size_t pixels_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    std::size_t under_way_ = 0;
    std::size_t painting_ = 0; // the pixels of the jobs under way
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

class LiveServer::Serving {
  public:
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
        listen();
        hosts_ = allowed_hosts(settings_.bind, port_);
        accept();
        thread_ = std::thread([this] {
            io_->run();
            stopped_ = true;
        });
    }

    ~Serving() {
        hub_.close();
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
        io_.reset();
    }

    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

    int port() const { return port_; }
    bool serving() const { return !stopped_; }

    std::string url() const {
        std::string host = settings_.bind;
        if (host.find(':') != std::string::npos) {
            host = "[" + host + "]";
        }
        return "http://" + host + ":" + std::to_string(port_) + "/";
    }

  private:
    void listen() {
        const std::string place =
            settings_.bind + (settings_.port != 0 ? ":" + std::to_string(settings_.port) : "");
        error_code error;
        tcp::resolver resolver(*io_);
        const auto found = resolver.resolve(settings_.bind, std::to_string(settings_.port),
                                            tcp::resolver::numeric_service, error);
        if (!error && !found.empty()) {
            const tcp::endpoint endpoint = *found.begin();
            acceptor_->open(endpoint.protocol(), error);
            // Not SO_REUSEPORT, with which a second server would bind a port
            // already served and the system deal connections out between the
            // two: a port in use is refused.
            if (!error) {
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
        port_ = acceptor_->local_endpoint().port();
    }

    void accept() {
        acceptor_->async_accept([this](error_code error, tcp::socket socket) {
            if (!acceptor_ || !acceptor_->is_open()) {
                return;
            }
            if (error) {
                // Out of descriptors, most likely: those open close in time.
                accept_retry_->expires_after(std::chrono::milliseconds(100));
                accept_retry_->async_wait([this](error_code cancelled) {
                    if (!cancelled) {
                        accept();
                    }
                });
                return;
            }
            error_code ignored;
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
        static constexpr std::string_view refusal =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Retry-After: 1\r\nConnection: close\r\nContent-Length: 30\r\n\r\n"
            "too many connections are open\n";
        error_code ignored;
        socket.non_blocking(true, ignored);
        socket.write_some(net::buffer(refusal.data(), refusal.size()), ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    void handle(Request request, const Responder& responder) {
        const Target target = split_target(view(request.target()));
        const RequestHeaders headers{
            .host = view(request[http::field::host]),
            .host_fields = request.count(http::field::host),
            .origin = view(request[http::field::origin]),
            .content_type = view(request[http::field::content_type]),
            .fetch_site = view(request["Sec-Fetch-Site"]),
        };
        if (const std::optional<Refusal> refusal =
                address_refusal(hosts_, view(request.method_string()), target.path, headers)) {
            responder.reply(refusal_reply(*refusal));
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
            reply.message.set(http::field::allow, "GET, HEAD, POST");
            responder.reply(std::move(reply));
        }
        }
    }

    void get(const Target& target, const Responder& responder) {
        const std::string_view path = target.path;
        if (path == "/api/stream") {
            if (!streams_.open(responder)) {
                responder.reply(busy_reply("too many viewers"));
            }
        } else if (path == "/api/layout") {
            std::shared_ptr<const std::string> layout = hub_.layout();
            if (!layout) {
                responder.reply(busy_reply("no panel is loaded yet"));
                return;
            }
            Reply reply = shared_reply(http::status::ok, "application/json", std::move(layout));
            reply.message.set(http::field::cache_control, "no-store");
            responder.reply(std::move(reply));
        } else if (path == "/api/state") {
            hub_.request_snapshot([responder](std::optional<StreamMessage> snapshot) {
                responder.reply(state_reply(snapshot));
            });
        } else if (path == "/api/dictionary") {
            Reply reply = shared_reply(http::status::ok, "application/json", dictionary_);
            reply.message.set(http::field::cache_control, "no-store");
            responder.reply(std::move(reply));
        } else if (const std::optional<BitmapAddress> address = bitmap_address(path)) {
            bitmap(*address, target.query, responder);
        } else if (const std::optional<WebAsset> asset = find_web_asset(path)) {
            Reply reply = bytes_reply(http::status::ok, asset->content_type,
                                      {asset->bytes.data(), asset->bytes.size()}, nullptr);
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
        const std::shared_ptr<const PanelBitmaps> bitmaps = hub_.bitmaps();
        if (!bitmaps) {
            responder.reply(busy_reply("no panel is loaded yet"));
            return;
        }
        auto carried = bitmaps->png.find(address.id);
        if (address.digest != bitmaps->digest || carried == bitmaps->png.end()) {
            responder.reply(
                text_reply(http::status::not_found, "no such bitmap on the panel now loaded"));
            return;
        }
        const std::optional<std::string> scale_text = query_value(query, "scale");
        if (!scale_text) {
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
        if (const auto face = faces->face_at_hand(address.id, *scale)) {
            responder.reply(face_reply(*face));
            return;
        }
        const std::size_t pixels = faces->painting_pixels(address.id, *scale);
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
        json answer = json::object();
        LiveCommand command;
        try {
            if (path == "/api/mouse") {
                command = mouse_command(body);
            } else if (path == "/api/loop") {
                command = loop_command(body);
            } else if (path == "/api/reload") {
                command = reload_command(body);
            } else if (settings_.edit && (path == "/api/edit/check" || path == "/api/edit/save")) {
                // Answered by the panel thread, once it has checked or saved.
                EditCommand edit = edit_command(body, path == "/api/edit/save");
                edit.answer = [responder](int status, std::string answer) {
                    responder.reply(
                        shared_reply(static_cast<http::status>(status), "application/json",
                                     std::make_shared<const std::string>(std::move(answer))));
                };
                if (hub_.post(std::move(edit)) == Posted::full) {
                    responder.reply(busy_reply("the panel has " +
                                               std::to_string(LiveHub::most_commands) +
                                               " commands waiting already"));
                }
                return;
            } else if (path == "/api/tokens") {
                SetTokensCommand tokens = tokens_command(body);
                answer = token_answer(tokens);
                command = std::move(tokens);
            } else if (path == "/api/events") {
                command = events_command(body);
            } else {
                responder.reply(text_reply(http::status::not_found, "not found"));
                return;
            }
        } catch (const BenchError& error) {
            responder.reply(text_reply(http::status::bad_request, error.what()));
            return;
        }
        if (hub_.post(std::move(command)) == Posted::full) {
            responder.reply(busy_reply("the panel has " + std::to_string(LiveHub::most_commands) +
                                       " commands waiting already"));
            return;
        }
        responder.reply(json_reply(http::status::accepted, answer));
    }

    // The warnings of a tokens command, in one text: {"warning": ...}, or {}.
    json token_answer(const SetTokensCommand& command) const {
        std::string joined;
        for (const std::string& warning :
             token_warnings(command, settings_.recomputed, settings_.simulation)) {
            joined += (joined.empty() ? "" : "; ") + warning;
        }
        return joined.empty() ? json::object() : json{{"warning", joined}};
    }

    LiveHub& hub_;
    ServerSettings settings_;
    // Destroyed by hand, before what the connections it holds belong to.
    std::unique_ptr<net::io_context> io_;
    ConnectionSet connections_;
    EventStreams streams_;
    std::optional<Painters> painters_;
    std::optional<tcp::acceptor> acceptor_;
    std::optional<net::steady_timer> accept_retry_;
    RequestHandler handler_;
    std::shared_ptr<const std::string> dictionary_;
    std::set<std::string> hosts_;
    int port_ = 0;
    std::atomic<bool> stopped_ = false;
    std::thread thread_;
};

ServerSettings server_facts(ServerSettings settings, const ScenarioSimulator* simulation) {
    if (simulation == nullptr) {
        // A passive panel's events are those the bench's simulator would know.
        const std::vector<uint32_t> known = Simulator::known_events();
        settings.known_events.insert(known.begin(), known.end());
        return settings;
    }
    settings.simulation = simulation->name();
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

LiveServer::LiveServer(LiveHub& hub, ServerSettings settings)
    : serving_(std::make_unique<Serving>(hub, std::move(settings))) {}

LiveServer::~LiveServer() = default;

int LiveServer::port() const {
    return serving_->port();
}

std::string LiveServer::url() const {
    return serving_->url();
}

bool LiveServer::serving() const {
    return serving_->serving();
}

} // namespace kav::bench
