#include "bench/serve/live_requests.h"

#include "bench/host/error.h"
#include "bench/host/input.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>

namespace kav::bench {
namespace {

using nlohmann::json;

// The most updates one step command runs: a minute of the loop.
constexpr int64_t most_step_updates = 1080;

std::string lower(std::string_view text) {
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// The body as a JSON object of no keys but `keys`.
json body_object(std::string_view body, std::initializer_list<std::string_view> keys) {
    json object;
    try {
        object = parse_json(body.empty() ? std::string_view("{}") : body, InputLimits{});
    } catch (const JsonFault& fault) {
        throw BenchError("the body is not JSON: " +
                         (fault.place.empty() ? "" : fault.place + ": ") + fault.fault);
    }
    if (!object.is_object()) {
        throw BenchError("the body is not a JSON object");
    }
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(keys, key) == keys.end()) {
            throw BenchError("unknown key " + excerpt(key));
        }
    }
    return object;
}

// The text at `key`, or "" when there is none or it is not text.
std::string text_at(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

} // namespace

std::set<std::string> allowed_hosts(const std::string& bind, int port) {
    const std::string suffix = ":" + std::to_string(port);
    std::set<std::string> hosts;
    for (std::string name :
         {bind, std::string("localhost"), std::string("127.0.0.1"), std::string("::1")}) {
        if (name.find(':') != std::string::npos) {
            name = "[" + name + "]";
        }
        hosts.insert(lower(name) + suffix);
        if (port == 80) {
            hosts.insert(lower(name));
        }
    }
    return hosts;
}

std::optional<Refusal> address_refusal(const std::set<std::string>& hosts, std::string_view method,
                                       std::string_view path, const RequestHeaders& headers) {
    if (headers.host_fields != 1) {
        return Refusal{400, "a request names its host in one Host header"};
    }
    if (!hosts.contains(lower(headers.host))) {
        return Refusal{403, "this server answers only to its own address"};
    }
    const bool costly = path.starts_with("/api/") || path.starts_with("/bitmaps/");
    if (costly && !headers.fetch_site.empty() && headers.fetch_site != "same-origin" &&
        headers.fetch_site != "none") {
        return Refusal{403, "the panel is served only to this server's page"};
    }
    if (method == "POST") {
        constexpr std::string_view scheme = "http://";
        const std::string_view origin = headers.origin;
        if (!origin.empty() &&
            !(origin.starts_with(scheme) && hosts.contains(lower(origin.substr(scheme.size()))))) {
            return Refusal{403, "commands are taken only from this server's page"};
        }
        if (!headers.content_type.starts_with("application/json")) {
            return Refusal{415, "commands are JSON (Content-Type: application/json)"};
        }
    }
    return std::nullopt;
}

Target split_target(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {.path = target, .query = {}};
    }
    return {.path = target.substr(0, question), .query = target.substr(question + 1)};
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) != name) {
            continue;
        }
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        std::string decoded;
        for (std::size_t at = 0; at < value.size(); ++at) {
            if (value[at] == '+') {
                decoded += ' ';
            } else if (value[at] != '%') {
                decoded += value[at];
            } else if (at + 2 < value.size() && digit(value[at + 1]) >= 0 &&
                       digit(value[at + 2]) >= 0) {
                decoded += static_cast<char>(digit(value[at + 1]) * 16 + digit(value[at + 2]));
                at += 2;
            } else {
                return std::nullopt;
            }
        }
        return decoded;
    }
    return std::nullopt;
}

std::optional<BitmapAddress> bitmap_address(std::string_view path) {
    constexpr std::string_view folder = "/bitmaps/";
    constexpr std::size_t digest_length = 16;
    constexpr std::string_view extension = ".png";
    if (!path.starts_with(folder) || !path.ends_with(extension) ||
        path.size() < folder.size() + digest_length + 1 + extension.size()) {
        return std::nullopt;
    }
    const std::string_view digest = path.substr(folder.size(), digest_length);
    const std::string_view id =
        path.substr(folder.size() + digest_length + 1,
                    path.size() - folder.size() - digest_length - 1 - extension.size());
    const bool hex = std::ranges::all_of(
        digest, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    int32_t number = 0;
    const auto [end, fault] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (!hex || path[folder.size() + digest_length] != '/' || id.empty() || id[0] == '+' ||
        fault != std::errc() || end != id.data() + id.size()) {
        return std::nullopt;
    }
    return BitmapAddress{.digest = digest, .id = number};
}

LiveCommand mouse_command(std::string_view body) {
    const json object = body_object(body, {"action", "x", "y"});
    const std::string action = text_at(object, "action");
    const bool has_point = object.contains("x") || object.contains("y");
    if (action == "release" && !has_point) {
        return ReleaseCommand{};
    }
    if (action == "press" && object.contains("x") && object.contains("y") &&
        object["x"].is_number() && object["y"].is_number()) {
        return PressCommand{.x = object["x"].get<double>(), .y = object["y"].get<double>()};
    }
    throw BenchError(R"(expected {"action": "press", "x": X, "y": Y} or {"action": "release"})");
}

SetTokensCommand tokens_command(std::string_view body) {
    const json object = body_object(body, {"token", "value"});
    if (!object.contains("token") || !object.contains("value")) {
        throw BenchError(R"(expected {"token": NAME or NUMBER, "value": VALUE})");
    }
    const json& key = object["token"];
    std::optional<uint32_t> token;
    if (key.is_string()) {
        token = token_from_key(key.get_ref<const std::string&>());
    } else if (key.is_number_unsigned() && key.get<uint64_t>() <= UINT32_MAX) {
        token = key.get<uint32_t>();
    }
    if (!token) {
        throw BenchError("the token " + json_excerpt(key) + " is not a number nor a token's name");
    }
    return {.settings = {{.token = *token,
                          .value = token_value_from_json(find_token(*token), object["value"])}}};
}

LoopCommand loop_command(std::string_view body) {
    const json object = body_object(body, {"action", "count"});
    const json count = object.value("count", json(1));
    if (!count.is_number_integer() || count.get<int64_t>() < 1 ||
        count.get<int64_t>() > most_step_updates) {
        throw BenchError("count is a number of updates, 1 to " + std::to_string(most_step_updates));
    }
    const std::string action = text_at(object, "action");
    if (action == "play") {
        return {.action = LoopAction::play};
    }
    if (action == "pause") {
        return {.action = LoopAction::pause};
    }
    if (action == "step") {
        return {.action = LoopAction::step, .count = count.get<int>()};
    }
    throw BenchError(R"(expected {"action": "play", "pause" or "step"})");
}

ReloadCommand reload_command(std::string_view body) {
    body_object(body, {});
    return {};
}

} // namespace kav::bench
