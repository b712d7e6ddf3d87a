// The live server's handling of a request, as far as it goes without a
// socket: its target split into a path and a query (a bitmap's address, the
// scale asked for), the checks of its Host (each Host line counted), Origin,
// Content-Type and Sec-Fetch-Site, then the command its body asks for. An
// input is a request as text:
//   POST /api/mouse
//   Host: 127.0.0.1:8080
//   Origin: http://127.0.0.1:8080
//   Content-Type: application/json
//
//   {"action": "press", "x": 10, "y": 20}
// "POST input" stands for a datagram of the UDP input, its body the line.
// A refusal or a BenchError is the answer expected of a bad request; any other
// exception, a crash or a sanitizer's report is a finding.
#include "bench/host/error.h"
#include "bench/serve/live_requests.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace kav::bench;

// The line at the start of `text`, which then holds what follows it.
std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

void command_of(std::string_view path, std::string_view body) {
    if (path == "/api/mouse") {
        mouse_command(body);
    } else if (path == "/api/tokens") {
        tokens_command(body);
    } else if (path == "/api/events") {
        events_command(body);
    } else if (path == "input") {
        input_command(body); // a datagram of the UDP input
    } else if (path == "/api/loop") {
        loop_command(body);
    } else if (path == "/api/reload") {
        reload_command(body);
    } else if (path == "/api/edit/check" || path == "/api/edit/save") {
        edit_command(body, path == "/api/edit/save");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::set<std::string> hosts = allowed_hosts("127.0.0.1", 8080);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view request_line = take_line(text);
    const std::size_t space = request_line.find(' ');
    const std::string_view method = request_line.substr(0, space);
    const Target target = split_target(
        space == std::string_view::npos ? std::string_view() : request_line.substr(space + 1));
    bitmap_address(target.path);
    query_value(target.query, "scale");
    RequestHeaders headers{.host_fields = 0};
    for (std::string_view line = take_line(text); !line.empty(); line = take_line(text)) {
        const std::size_t colon = line.find(": ");
        const std::string_view name = line.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 2);
        if (name == "Host") {
            headers.host = value;
            ++headers.host_fields;
        } else if (name == "Sec-Fetch-Site") {
            headers.fetch_site = value;
        } else if (name == "Origin") {
            headers.origin = value;
        } else if (name == "Content-Type") {
            headers.content_type = value;
        }
    }
    if (address_refusal(hosts, method, target.path, headers) || method != "POST") {
        return 0;
    }
    try {
        command_of(target.path, text);
    } catch (const BenchError&) {
    }
    return 0;
}
