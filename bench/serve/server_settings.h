// What the live server allows: its limits on every request, on the viewers'
// streams, on connections and on paintings, and where it listens.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kav::bench {

struct HttpLimits {
    std::size_t request_line = 8 * 1024;  // its method, target and version: 414 beyond
    std::size_t header_bytes = 16 * 1024; // the request line and every field: 431 beyond
    std::size_t header_fields = 64;       // 431 beyond
    std::size_t body_bytes = 16 * 1024;   // sized or chunked: 413 beyond, refused before it is read
    // A connection with no request begun for so long is closed.
    std::chrono::milliseconds idle{5000};
    // From a request's first byte to the end of its headers, then for its
    // body: 408 beyond, and the connection closed.
    std::chrono::milliseconds header_time{5000};
    std::chrono::milliseconds body_time{5000};
    // Each reply written: a client that takes none of it for so long is let go.
    std::chrono::milliseconds write_time{30000};
};

struct StreamSettings {
    std::size_t most_viewers = 1000;             // streams open at once: 503 beyond
    std::chrono::milliseconds write_time{10000}; // a viewer that takes nothing for so long goes
    std::chrono::milliseconds quiet{10000};      // a silent stream says it lives this often
};

struct ServerSettings {
    std::string bind = "127.0.0.1";
    int port = 0; // 0: one the system finds free
    // Serving the network (serves_network): the server answers to the
    // machine's own addresses and names and to `allowed_names` as well, and
    // takes a request that comes to any address but 127.0.0.1 or ::1 only
    // from a browser paired with its code (`code`, or one drawn at random).
    bool network = false;
    std::vector<std::string> allowed_names{};
    std::optional<std::string> code{};
    HttpLimits limits{};
    StreamSettings streams{};
    // Connections open at once, streams included: one more is answered 503
    // and closed.
    std::size_t most_connections = 2048;
    // Faces painted at once, and asked for in all (being painted or waiting
    // for a painter): one more is answered 503. A painting waits while those
    // under way make more than painting_pixels between them (a gauge
    // painted 8 times its size makes tens of millions, and needs several
    // bytes for each while it is painted).
    std::size_t painters = 4;
    std::size_t most_paintings = 64;
    std::size_t painting_pixels = 32u << 20;
    // What the simulation behind the panel does, as the server tells it:
    // its name, the tokens it recomputes on every update (a token set by hand
    // holds only until then) and the events it knows (server_facts).
    std::string simulation = "the simulator";
    std::set<uint32_t> recomputed{};
    std::set<uint32_t> known_events{};
    // The editor's commands (/api/edit/check and /api/edit/save) are taken:
    // serve --edit.
    bool edit = false;
};

} // namespace kav::bench
