#include "bench/serve/live_server.h"

#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "bench/serve/live_requests.h"
#include "bench/serve/web_assets.h"
#include "bench/sim/simulator.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace kav::bench {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto stream_wait = 500ms;         // a stream looks for its end this often
constexpr auto snapshot_wait = 5s;          // the panel thread writes one within a tick
constexpr int quiet_waits_per_comment = 20; // a silent stream says it lives every 10 s

void reply_error(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(message + "\n", "text/plain; charset=utf-8");
}

void reply_json(httplib::Response& response, const json& body) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(body.dump(), "application/json");
}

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

// One viewer's stream: a snapshot of the whole panel, then every message
// after it; a fresh snapshot when it falls too far behind.
class Stream {
  public:
    explicit Stream(LiveHub& hub) : hub_(hub) {}

    bool next(httplib::DataSink& sink) {
        if (!sent_) {
            std::optional<StreamMessage> snapshot = hub_.snapshot(snapshot_wait);
            if (!snapshot) {
                return false;
            }
            sent_ = snapshot->sequence;
            return sink.write(snapshot->text->data(), snapshot->text->size());
        }
        std::optional<std::vector<StreamMessage>> messages =
            hub_.messages_after(*sent_, stream_wait);
        if (hub_.closed() || !sink.is_writable()) {
            return false;
        }
        if (!messages) {
            sent_.reset();
            return true;
        }
        if (messages->empty()) {
            // A comment now and then, so that a viewer that has gone is
            // found out while the panel is paused.
            if (++quiet_waits_ < quiet_waits_per_comment) {
                return true;
            }
            quiet_waits_ = 0;
            static constexpr std::string_view alive = ": alive\n\n";
            return sink.write(alive.data(), alive.size());
        }
        quiet_waits_ = 0;
        std::string text;
        for (const StreamMessage& message : *messages) {
            text += *message.text;
        }
        sent_ = messages->back().sequence;
        return sink.write(text.data(), text.size());
    }

  private:
    LiveHub& hub_;
    std::optional<uint64_t> sent_; // the last message sent
    int quiet_waits_ = 0;
};

} // namespace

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
    : hub_(hub), settings_(std::move(settings)), server_(std::make_unique<httplib::Server>()) {
    const std::size_t threads = settings_.most_viewers + 8;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_payload_max_length(settings_.body_limit);
    // Short, so that stopping does not wait long on a browser's idle
    // connection.
    server_->set_keep_alive_timeout(1);
    server_->set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, with which a second
    // server binds a port already served and the system deals connections
    // out between the two: a port in use must be refused instead.
    server_->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                  {"Referrer-Policy", "no-referrer"},
                                  {"X-Frame-Options", "DENY"}});
    port_ = settings_.port == 0
                ? server_->bind_to_any_port(settings_.bind)
                : (server_->bind_to_port(settings_.bind, settings_.port) ? settings_.port : -1);
    if (port_ <= 0) {
        throw BenchError("cannot serve on " + settings_.bind +
                         (settings_.port != 0 ? ":" + std::to_string(settings_.port) : "") +
                         ": the address cannot be bound (in use, or not this machine's)");
    }
    add_routes();
    listener_ = std::thread([this] {
        server_->listen_after_bind();
        listened_ = true;
    });
    // Until it runs, stopping it would be lost and it would serve on.
    while (!server_->is_running() && !listened_) {
        std::this_thread::sleep_for(1ms);
    }
}

LiveServer::~LiveServer() {
    hub_.close();
    server_->stop();
    listener_.join();
}

std::string LiveServer::url() const {
    std::string host = settings_.bind;
    if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";
    }
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

bool LiveServer::serving() const {
    return !listened_;
}

void LiveServer::serve_bitmap(const httplib::Request& request, httplib::Response& response) {
    std::shared_ptr<const PanelBitmaps> bitmaps = hub_.bitmaps();
    std::shared_ptr<PaintedFaces> faces = hub_.faces();
    int32_t id = 0;
    const std::string id_text = request.matches[2].str();
    std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
    auto carried = bitmaps->png.find(id);
    if (request.matches[1].str() != bitmaps->digest || carried == bitmaps->png.end()) {
        reply_error(response, 404, "no such bitmap on the panel now loaded");
        return;
    }
    // Named by a digest of the pictures (and the scale painted at): the same
    // address always holds the same picture.
    response.set_header("Cache-Control", "public, max-age=31536000, immutable");
    if (!request.has_param("scale")) {
        response.set_content(carried->second, "image/png");
        return;
    }
    const std::optional<PaintScale> scale = paint_scale(request.get_param_value("scale"));
    if (!scale) {
        reply_error(response, 400, "scale is S or SX,SY, each 1 to 8 with at most four decimals");
        return;
    }
    std::variant<Face, FaceRefusal> face;
    try {
        face = faces->face(id, *scale);
    } catch (const BenchError& error) {
        reply_error(response, 500, error.what());
        return;
    }
    if (const FaceRefusal* refusal = std::get_if<FaceRefusal>(&face)) {
        response.set_header("Cache-Control", "no-store");
        if (*refusal == FaceRefusal::too_large) {
            reply_error(response, 400,
                        "painted at that scale the bitmap would pass " +
                            std::to_string(most_painted_side) + " pixels");
        } else {
            reply_error(response, 404, "no such bitmap on the panel now loaded");
        }
        return;
    }
    const Face& found = std::get<Face>(face);
    // Whether the picture is painted at the scale or carried (an override).
    response.set_header("X-Painted", found.painted ? "yes" : "no");
    response.set_content(*found.png, "image/png");
}

void LiveServer::add_routes() {
    httplib::Server& server = *server_;
    const std::set<std::string> hosts = allowed_hosts(settings_.bind, port_);

    server.set_pre_routing_handler([hosts](const httplib::Request& request,
                                           httplib::Response& response) {
        using Handled = httplib::Server::HandlerResponse;
        const std::string host = request.get_header_value("Host");
        const std::string origin = request.get_header_value("Origin");
        const std::string content_type = request.get_header_value("Content-Type");
        const std::optional<Refusal> refusal = address_refusal(
            hosts, request.method, {.host = host, .origin = origin, .content_type = content_type});
        if (!refusal) {
            return Handled::Unhandled;
        }
        reply_error(response, refusal->status, refusal->message);
        return Handled::Handled;
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            using Handled = httplib::Server::HandlerResponse;
            if (!response.body.empty()) {
                return Handled::Unhandled;
            }
            switch (response.status) {
            case 404:
                reply_error(response, 404, "not found");
                break;
            case 413:
                reply_error(response, 413, "the body is too large");
                break;
            default:
                reply_error(response, response.status, "request refused");
                break;
            }
            return Handled::Handled;
        }));

    server.Get("/api/stream", [this](const httplib::Request&, httplib::Response& response) {
        if (!hub_.add_viewer(settings_.most_viewers)) {
            reply_error(response, 503, "too many viewers");
            return;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Accel-Buffering", "no");
        auto stream = std::make_shared<Stream>(hub_);
        response.set_chunked_content_provider(
            "text/event-stream",
            [stream](std::size_t, httplib::DataSink& sink) { return stream->next(sink); },
            [this](bool) { hub_.remove_viewer(); });
    });
    server.Get("/api/layout", [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(*hub_.layout(), "application/json");
    });
    server.Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
        std::optional<StreamMessage> snapshot = hub_.snapshot(snapshot_wait);
        if (!snapshot) {
            reply_error(response, 503, "the panel is stopping");
            return;
        }
        // The snapshot is a stream message: its data line is the JSON.
        const std::string& text = *snapshot->text;
        const std::size_t data = text.find("data: ") + 6;
        response.set_header("Cache-Control", "no-store");
        response.set_content(text.substr(data, text.size() - data - 2), "application/json");
    });
    server.Get("/api/dictionary", [this](const httplib::Request&, httplib::Response& response) {
        reply_json(response, dictionary_json(settings_));
    });
    server.Get(R"(/bitmaps/([0-9a-f]{16})/(-?[0-9]+)\.png)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   serve_bitmap(request, response);
               });

    // Commands are posted to the panel thread and answered at once (202).
    auto command_route = [this, &server](const char* path, auto command_of_body) {
        server.Post(path, [this, command_of_body](const httplib::Request& request,
                                                  httplib::Response& response) {
            try {
                hub_.post(command_of_body(request.body));
            } catch (const BenchError& error) {
                reply_error(response, 400, error.what());
                return;
            }
            response.status = 202;
            reply_json(response, json::object());
        });
    };
    command_route("/api/mouse", mouse_command);
    command_route("/api/loop", loop_command);
    command_route("/api/reload", reload_command);
    command_route("/api/events", events_command);
    server.Post("/api/tokens",
                [this](const httplib::Request& request, httplib::Response& response) {
                    SetTokensCommand command;
                    try {
                        command = tokens_command(request.body);
                    } catch (const BenchError& error) {
                        reply_error(response, 400, error.what());
                        return;
                    }
                    const std::vector<std::string> warnings =
                        token_warnings(command, settings_.recomputed, settings_.simulation);
                    hub_.post(std::move(command));
                    json reply = json::object();
                    if (!warnings.empty()) {
                        std::string joined;
                        for (const std::string& warning : warnings) {
                            joined += (joined.empty() ? "" : "; ") + warning;
                        }
                        reply["warning"] = joined;
                    }
                    response.status = 202;
                    reply_json(response, reply);
                });

    // The page and its fonts.
    server.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
        std::optional<WebAsset> asset = find_web_asset(request.path);
        if (!asset) {
            reply_error(response, 404, "not found");
            return;
        }
        response.set_header("Cache-Control", "no-cache");
        if (asset->content_type.starts_with("text/html")) {
            response.set_header("Content-Security-Policy",
                                "default-src 'self'; img-src 'self' data: blob:; object-src "
                                "'none'; base-uri 'none'; frame-ancestors 'none'");
        }
        response.set_content(asset->bytes.data(), asset->bytes.size(),
                             std::string(asset->content_type));
    });
}

} // namespace kav::bench
