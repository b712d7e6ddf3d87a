// The live view's web server (cpp-httplib): the page and its fonts from
// inside kavbench, the panel's layout and bitmaps, the stream of updates
// (Server-Sent Events) and the page's commands, all through the hub. It only
// answers requests addressed to it by a name it is bound to (a page of
// another site that a rebinding DNS name points here gets 403), takes small
// bodies only (413) and knows nothing but its own paths (404).
#pragma once

#include "bench/host/scenario.h"
#include "bench/serve/live_hub.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace kav::bench {

struct ServerSettings {
    std::string bind = "127.0.0.1";
    int port = 0; // 0: one the system finds free
    std::size_t body_limit = 16 * 1024;
    std::size_t most_viewers = 16; // streams open at once
    // What the simulation behind the panel does, as the server tells it:
    // its name, the tokens it recomputes on every update (a token set by hand
    // holds only until then) and the events it knows.
    std::string simulation = "the simulator";
    std::set<uint32_t> recomputed{};
    std::set<uint32_t> known_events{};
};

// `settings` with what `simulation` (null: none, a passive panel) recomputes
// and knows of the dictionaries' tokens and events.
ServerSettings server_facts(ServerSettings settings, const ScenarioSimulator* simulation);

class LiveServer {
  public:
    // Binds the address and serves on threads of its own. Throws BenchError
    // when the address cannot be bound.
    LiveServer(LiveHub& hub, ServerSettings settings);
    // Stops serving: the streams end and every request in hand is finished.
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    int port() const { return port_; }
    // The page's address: "http://127.0.0.1:PORT/".
    std::string url() const;
    // False once the server has stopped of its own accord.
    bool serving() const;

  private:
    void add_routes();
    // GET /bitmaps/DIGEST/ID.png, as carried or, with ?scale=, painted at a
    // scale.
    void serve_bitmap(const httplib::Request& request, httplib::Response& response);

    LiveHub& hub_;
    ServerSettings settings_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::atomic<bool> listened_ = false; // the listener has returned
    std::thread listener_;
};

} // namespace kav::bench
