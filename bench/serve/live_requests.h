// What the live server takes from a request before anything reaches the
// panel, apart from any socket: whether the request is addressed to this
// server by one of its own names and, for a command, the command its body
// asks for.
#pragma once

#include "bench/serve/live_commands.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// The names a request may give in its Host header: the bound address,
// localhost, the loopback addresses and `more` (an IPv6 address in brackets
// or not), each with the port (a browser leaves port 80 out), in lower case.
std::set<std::string> allowed_hosts(const std::string& bind, int port,
                                    const std::vector<std::string>& more = {});

// Whether a server bound to `bind` serves the network: any address but
// 127.0.0.1, ::1 and localhost.
bool serves_network(std::string_view bind);

// The headers the server judges a request by; an absent one is empty.
struct RequestHeaders {
    std::string_view host;
    std::size_t host_fields = 1; // how many Host fields the request has
    std::string_view origin;
    std::string_view content_type;
    std::string_view fetch_site; // Sec-Fetch-Site: what the browser says of the request's page
};

struct Refusal {
    int status;
    std::string message;
};

// Why a request for `path` is refused before it is routed, or nothing: no
// Host or more than one (400); a Host that is none of `hosts` (403: a page of
// another site that a rebinding DNS name points here); for the API and the
// bitmaps, which cost the server work, a request a browser says comes from
// another site's page (403: only "same-origin" and "none", a request the user
// made, are taken); for a POST, an Origin of another site (403: a page may
// post to a local address though it cannot read the answer) or a body that is
// not JSON by its Content-Type (415: which a cross-site form cannot send).
std::optional<Refusal> address_refusal(const std::set<std::string>& hosts, std::string_view method,
                                       std::string_view path, const RequestHeaders& headers);

// A request's target split at its "?".
struct Target {
    std::string_view path;
    std::string_view query;
};
Target split_target(std::string_view target);

// The value of the first `name`=VALUE of a query ("a=1&scale=2,2"), its
// escapes (%2C, +) decoded; nothing when the query has no such name or its
// value has a broken escape.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

// A bitmap's address: "/bitmaps/DIGEST/ID.png", DIGEST 16 lower-case hex
// digits, ID a 32-bit number.
struct BitmapAddress {
    std::string_view digest;
    int32_t id;
};
std::optional<BitmapAddress> bitmap_address(std::string_view path);

// The commands the bodies of POST /api/mouse, /api/tokens, /api/events,
// /api/loop and /api/reload ask for: a JSON object (an empty body is {}) of
// the keys each takes, no key twice, nothing after it. Each throws BenchError
// with the text of the 400 reply.
//   /api/mouse   {"action": "press", "x": X, "y": Y} or {"action": "release"}; a
//                touch's press adds "reach": half a fingertip in panel pixels
//                (0 to 1024); a page names its viewer, "viewer": KEY
//   /api/tokens  {"token": NAME or NUMBER, "value": VALUE}, or many at once,
//                {"tokens": {NAME or NUMBER: VALUE, ...}}, each value in its
//                token's natural form; "feed": true makes them a feed's
//   /api/events  {"event": NAME or ID, "value": N} (value 0 when left out),
//                or {"events": [{"event": ..., "value": ...}, ...]}, at most 256
//   /api/loop    {"action": "play", "pause" or "step", "count": 1 to 1080}
//   /api/reload  {}
//   /api/edit/check and /api/edit/save
//                {"panel": {"width": W, "height": H, "background": "#RRGGBB"},
//                 "gauges": [{"name": NAME, "x": X, "y": Y, "width": W, "height": H,
//                             "line": LINE or null}, ...],
//                 "base": DIGEST, "screen_dpi": DPI (optional)}: sizes 1 to 16384,
//                places -16384 to 16384, at most most_edited_gauges gauges, names of
//                letters, digits and "_", a digest of 16 lower-case hex digits, 10
//                to 2000 dpi
// A mouse command, and the key of the viewer whose page sent it when it
// names one ("viewer": KEY, as its stream gave it).
struct MouseRequest {
    LiveCommand command;
    std::optional<std::string> viewer;
};
MouseRequest mouse_command(std::string_view body);
SetTokensCommand tokens_command(std::string_view body);
SendEventsCommand events_command(std::string_view body);
LoopCommand loop_command(std::string_view body);
ReloadCommand reload_command(std::string_view body);
inline constexpr std::size_t most_edited_gauges = 256;
EditCommand edit_command(std::string_view body, bool save);

// What a tokens command's reply warns of: a token no gauge reads, and, unless
// the tokens are a feed's, one that `simulation` (its name) recomputes on
// every update.
std::vector<std::string> token_warnings(const SetTokensCommand& command,
                                        const std::set<uint32_t>& recomputed,
                                        const std::string& simulation);

// One datagram of the UDP input, a line: "TOKEN=VALUE" (the token's natural
// form; a feed's from then on), "EVENT" or "EVENT=VALUE" (a name or an id,
// as /api/events takes them). Throws BenchError saying what is wrong.
LiveCommand input_command(std::string_view line);

} // namespace kav::bench
