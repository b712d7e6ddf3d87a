// The live view's web server: the page and its fonts from inside kavbench,
// the panel's layout and bitmaps, the stream of updates (Server-Sent Events)
// and the page's commands, all through the hub. It serves every connection on
// one thread of its own (Boost.Beast), within limits on everything a client
// sends (server_settings.h), and paints faces on a few threads beside it. It
// only answers requests addressed to it by a name it is bound to, takes
// commands from its own page only, and knows nothing but its own paths; what
// it takes from a request apart from the socket is live_requests.h's.
#pragma once

#include "bench/host/scenario.h"
#include "bench/serve/live_hub.h"
#include "bench/serve/server_settings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

// `settings` with what `simulation` (null: none, a passive panel) recomputes
// and knows of the dictionaries' tokens and events.
ServerSettings server_facts(ServerSettings settings, const ScenarioSimulator* simulation);

class LiveServer {
  public:
    // Binds the address and serves on threads of its own. Throws BenchError
    // when the address cannot be bound.
    LiveServer(LiveHub& hub, ServerSettings settings);
    // Stops serving: every connection and stream closed, the paintings begun
    // finished; closes the hub.
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    int port() const;
    // The page's address: "http://127.0.0.1:PORT/"; serving the network, the
    // pairing's at the first address a device may reach,
    // "http://192.168.1.20:PORT/pair?code=CODE".
    std::string url() const;
    // Every such address: the bound one, or each of the machine's.
    std::vector<std::string> urls() const;
    // The pairing code, when serving the network.
    std::optional<std::string> pairing_code() const;
    // False once the server has stopped of its own accord.
    bool serving() const;

  private:
    class Serving;
    std::unique_ptr<Serving> serving_;
};

} // namespace kav::bench
