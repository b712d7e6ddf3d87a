/*
 * Judges the server's requests and turns their bodies into commands for the panel thread.
 * address_refusal checks the headers against the set allowed_hosts builds; split_target,
 * query_value and bitmap_address take an address apart. The commands with JSON bodies share one
 * path: body_object parses the text and refuses unknown keys, small readers check the values, and
 * the finished command goes back to the caller. A bad body ends in a BenchError whose text says
 * what was expected, while a bad address gives a Refusal or an empty result. No state is kept
 * between calls.
 */
#include "bench/serve/live_requests.h"

#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/input.h"
#include "bench/host/scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <initializer_list>

namespace kav::bench {
namespace {

using nlohmann::json;

// The most events one request sends.
constexpr std::size_t most_events = 256;

// The most updates one step command runs: a minute of the loop.
constexpr int64_t most_step_updates = 1080;
// The most a fingertip may reach, in panel pixels: half a fingertip on a
// small phone showing the whole of a large panel.
constexpr double most_touch_reach = 1024;

// tolower is undefined for a negative char, so each byte goes through unsigned char first.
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
        // An empty body counts as {}, so a command whose keys are all optional can be sent with
        // none.
        object = parse_json(body.empty() ? std::string_view("{}") : body, InputLimits{});
    } catch (const JsonFault& fault) {
        throw BenchError("the body is not JSON: " +
                         (fault.place.empty() ? "" : fault.place + ": ") + fault.fault);
    }
    if (!object.is_object()) {
        throw BenchError("the body is not a JSON object");
    }
    for (const auto& [key, value] : object.items()) {
        // An unknown key is refused, not skipped, so that a misspelt optional key such as "cuont"
        // is reported instead of quietly leaving the default in force.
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

// The Host values the server answers to, in lower case with the port. On port 8080 the name ::1
// becomes "[::1]:8080". address_refusal lowers what it compares, so entries must stay lower case.
std::set<std::string> allowed_hosts(const std::string& bind, int port,
                                    const std::vector<std::string>& more) {
    const std::string suffix = ":" + std::to_string(port);
    std::vector<std::string> names = {bind, "localhost", "127.0.0.1", "::1"};
    names.insert(names.end(), more.begin(), more.end());
    std::set<std::string> hosts;
    for (std::string name : names) {
        // A colon inside a name means an IPv6 address, which a Host header puts in brackets to
        // keep its colons apart from the port's. A name already in brackets is left as it is.
        if (name.find(':') != std::string::npos && !name.starts_with('[')) {
            name = "[" + name + "]";
        }
        hosts.insert(lower(name) + suffix);
        // 80 is the default port of http and clients leave it out of the header, so the bare name
        // must match too.
        if (port == 80) {
            hosts.insert(lower(name));
        }
    }
    return hosts;
}

bool serves_network(std::string_view bind) {
    return bind != "127.0.0.1" && bind != "::1" && lower(bind) != "localhost";
}

// Gives the first reason to refuse a request, or nothing when it may go on. The host is checked
// before all else, because the origin check below compares with the same set.
std::optional<Refusal> address_refusal(const std::set<std::string>& hosts, std::string_view method,
                                       std::string_view path, const RequestHeaders& headers) {
    // Both none and several are refused: with two Host fields it would be unclear which one the
    // check below had judged.
    if (headers.host_fields != 1) {
        return Refusal{400, "a request names its host in one Host header"};
    }
    if (!hosts.contains(lower(headers.host))) {
        return Refusal{403, "this server answers only to its own address"};
    }
    const bool costly = path.starts_with("/api/") || path.starts_with("/bitmaps/");
    // Browsers send Sec-Fetch-Site with where a request came from; "none" is one the user made
    // directly, such as a typed address. An empty value passes, so clients that do not send the
    // header can still use these paths.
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
        // A plain HTML form cannot send this type, and a script on another site needs the
        // browser's preflight to do so. Matching the beginning lets "application/json;
        // charset=utf-8" through.
        if (!headers.content_type.starts_with("application/json")) {
            return Refusal{415, "commands are JSON (Content-Type: application/json)"};
        }
    }
    return std::nullopt;
}

// Cuts at the first question mark, so later ones stay in the query. "/a?b?c" gives path "/a" and
// query "b?c"; a target with none has an empty query.
Target split_target(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {.path = target, .query = {}};
    }
    return {.path = target.substr(0, question), .query = target.substr(question + 1)};
}

// The decoded value of the first pair called `name`: in "a=1&b=%41+c", b is "A c". Names are
// compared as they stand, without decoding. A name with no equals sign has the value "", whereas a
// missing name and a malformed escape both give nothing.
std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    while (!query.empty()) {
        // find gives npos when no ampersand is left; the smaller of the two turns that into the
        // rest of the query. The same clamp on remove_prefix keeps the last pair from being
        // stepped over, which is what ends the loop.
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
                // An escape needs two hex digits after the sign. For "%41" at is 0 and 2 < 3
                // holds, giving 4 * 16 + 1 = 65, "A"; for "%4" 2 < 2 fails and the whole value is
                // refused.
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
    // The length check makes sure the substr calls and the index of the slash below stay inside
    // the path. At the least length of 30 the id is empty, which is refused further down.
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
    // from_chars stops at the first character that is no digit and reports a number too large for
    // 32 bits. Comparing `end` with the id's end is what refuses "12x", since 12 alone would
    // parse.
    const auto [end, fault] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (!hex || path[folder.size() + digest_length] != '/' || id.empty() || id[0] == '+' ||
        fault != std::errc() || end != id.data() + id.size()) {
        return std::nullopt;
    }
    return BitmapAddress{.digest = digest, .id = number};
}

// Reads a press or a release. The viewer's key is returned beside the command, whose own viewer
// number stays 0 here, since only the hub can match a key to a number. The command's time is set
// when it is made here, not when the panel thread takes it.
MouseRequest mouse_command(std::string_view body) {
    const json object = body_object(body, {"action", "x", "y", "reach", "viewer"});
    std::optional<std::string> viewer;
    if (object.contains("viewer")) {
        constexpr std::size_t longest_key = 64;
        const json& key = object["viewer"];
        if (!key.is_string() || key.get_ref<const std::string&>().empty() ||
            key.get_ref<const std::string&>().size() > longest_key) {
            throw BenchError("a viewer is named by the key its stream gave");
        }
        viewer = key.get<std::string>();
    }
    const std::string action = text_at(object, "action");
    const bool has_point = object.contains("x") || object.contains("y");
    // A release has no place: one that carries x, y or reach is refused with the general message,
    // not stripped of them.
    if (action == "release" && !has_point && !object.contains("reach")) {
        return {.command = ReleaseCommand{}, .viewer = viewer};
    }
    if (action == "press" && object.contains("x") && object.contains("y") &&
        object["x"].is_number() && object["y"].is_number()) {
        PressCommand press{.x = object["x"].get<double>(), .y = object["y"].get<double>()};
        if (object.contains("reach")) {
            const json& reach = object["reach"];
            // Written as a negated comparison so that a value that compares with nothing would
            // fail too. Without "reach" the press keeps 0, as from a mouse.
            if (!reach.is_number() || !(reach.get<double>() >= 0) ||
                reach.get<double>() > most_touch_reach) {
                throw BenchError("a touch's reach is 0 to " +
                                 std::to_string(int(most_touch_reach)) + " panel pixels");
            }
            press.reach = reach.get<double>();
        }
        return {.command = press, .viewer = viewer};
    }
    throw BenchError(R"(expected {"action": "press", "x": X, "y": Y[, "reach": R]} or )"
                     R"({"action": "release"}, and "viewer": KEY)");
}

// A token named by its name or number, in JSON: a text, or a whole number.
uint32_t token_named(const json& key) {
    std::optional<uint32_t> token;
    if (key.is_string()) {
        token = token_from_key(key.get_ref<const std::string&>());
    } else if (key.is_number_unsigned() && key.get<uint64_t>() <= UINT32_MAX) {
        token = key.get<uint32_t>();
    }
    if (!token) {
        throw BenchError("the token " + json_excerpt(key) + " is not a number nor a token's name");
    }
    return *token;
}

// Reads one token with its value, or a "tokens" object of several; mixing the forms is refused.
// The command is returned only once each setting has been read, so one bad value means that none
// of the request is set.
SetTokensCommand tokens_command(std::string_view body) {
    const json object = body_object(body, {"token", "value", "tokens", "feed"});
    // The default applies only when the key is absent: "feed": null is kept as null and refused
    // below.
    const json feed = object.value("feed", json(false));
    if (!feed.is_boolean()) {
        throw BenchError("feed is true or false");
    }
    SetTokensCommand command{.settings = {}, .feed = feed.get<bool>()};
    if (object.contains("tokens")) {
        const json& tokens = object["tokens"];
        if (object.contains("token") || object.contains("value") || !tokens.is_object() ||
            tokens.empty()) {
            throw BenchError(R"(expected {"tokens": {NAME or NUMBER: VALUE, ...}})");
        }
        for (const auto& [key, value] : tokens.items()) {
            const uint32_t token = token_named(key);
            try {
                command.settings.push_back(
                    {.token = token, .value = token_value_from_json(find_token(token), value)});
            } catch (const BenchError& error) {
                // Thrown again with the key in front, so that in a request with many tokens the
                // message tells which one was bad.
                throw BenchError("the token " + key_place(key) + ": " + error.what());
            }
        }
        return command;
    }
    if (!object.contains("token") || !object.contains("value")) {
        throw BenchError(
            R"(expected {"token": NAME or NUMBER, "value": VALUE} or {"tokens": {...}})");
    }
    const uint32_t token = token_named(object["token"]);
    command.settings.push_back(
        {.token = token, .value = token_value_from_json(find_token(token), object["value"])});
    return command;
}

// "0x1A2B": 32 bits in hex, read as a token's hex is. Throws BenchError for
// a text that starts so and is not.
std::optional<uint32_t> hex_number(std::string_view text) {
    if (!text.starts_with("0x") && !text.starts_with("0X")) {
        return std::nullopt;
    }
    return std::get<uint32_t>(token_value_from_text(nullptr, text));
}

// An event named by its name (nav1_fine_up), or its id as a number or in
// hex ("0x1038E").
uint32_t event_named(const json& key) {
    if (key.is_number_unsigned() && key.get<uint64_t>() <= UINT32_MAX) {
        return key.get<uint32_t>();
    }
    if (key.is_string()) {
        const std::string& text = key.get_ref<const std::string&>();
        if (const EventInfo* info = find_event(std::string_view(text))) {
            return info->id;
        }
        if (std::optional<uint32_t> id = hex_number(text)) {
            return *id;
        }
    }
    throw BenchError("the event " + json_excerpt(key) +
                     " is no event's name nor an id (kavbench events lists them)");
}

// An event's value: a whole number of 32 bits (a negative one as its two's
// complement), or hex.
uint32_t event_value(const json& value) {
    if (value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX) {
        return value.get<uint32_t>();
    }
    if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
        value.get<int64_t>() < 0) {
        return static_cast<uint32_t>(value.get<int64_t>());
    }
    if (value.is_string()) {
        if (std::optional<uint32_t> number = hex_number(value.get_ref<const std::string&>())) {
            return *number;
        }
    }
    throw BenchError("the event's value " + json_excerpt(value) +
                     " is not a whole number of 32 bits (-2147483648 to 4294967295) nor hex "
                     "(\"0x1355\")");
}

SentEvent event_of(const json& object) {
    if (!object.is_object() || !object.contains("event")) {
        throw BenchError(R"(expected {"event": NAME or ID, "value": N})");
    }
    // body_object has seen only the outermost keys, so an event inside a list has its own checked
    // here. A missing value counts as 0.
    for (const auto& [key, value] : object.items()) {
        if (key != "event" && key != "value") {
            throw BenchError("unknown key " + excerpt(key));
        }
    }
    return {.id = event_named(object["event"]),
            .value = object.contains("value") ? event_value(object["value"]) : 0};
}

// Reads one event, or an "events" list of 1 to 256 that is kept in the order given. As with
// tokens, the forms do not mix and one bad entry refuses the whole request.
SendEventsCommand events_command(std::string_view body) {
    const json object = body_object(body, {"event", "value", "events"});
    if (!object.contains("events")) {
        return {.events = {event_of(object)}};
    }
    const json& events = object["events"];
    if (object.contains("event") || object.contains("value") || !events.is_array() ||
        events.empty() || events.size() > most_events) {
        throw BenchError(R"(expected {"events": [{"event": NAME or ID, "value": N}, ...]}, )" +
                         std::string("1 to ") + std::to_string(most_events) + " of them");
    }
    SendEventsCommand command;
    for (const json& event : events) {
        command.events.push_back(event_of(event));
    }
    return command;
}

// Says what was accepted but may have no effect; nothing is refused here. An unknown token is
// reported first, since `info` is null for it and has no name to print. A feed is exempt from the
// second warning, because its tokens are no longer recomputed.
std::vector<std::string> token_warnings(const SetTokensCommand& command,
                                        const std::set<uint32_t>& recomputed,
                                        const std::string& simulation) {
    std::vector<std::string> warnings;
    for (const TokenSetting& setting : command.settings) {
        const TokenInfo* info = find_token(setting.token);
        if (info == nullptr) {
            warnings.push_back("token " + std::to_string(setting.token) + " is read by no gauge");
        } else if (!command.feed && recomputed.contains(setting.token)) {
            warnings.push_back(std::string(info->name) + " is " + simulation +
                               "'s: it recomputes it on every update (send it as a feed, or "
                               "serve with --passive, to drive it by hand)");
        }
    }
    return warnings;
}

// Reads one line of text input: "NAME=VALUE" sets a token, and a name that is no token's is an
// event, with or without a value. Both line endings are stripped, so "\r\n" does no harm.
LiveCommand input_command(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    if (equals != std::string_view::npos) {
        // Tokens are tried before events, so a name known to both sets the token when a value
        // follows. Tokens set this way are a feed's.
        if (const std::optional<uint32_t> token = token_from_key(name)) {
            return SetTokensCommand{.settings = {parse_token_setting(line)}, .feed = true};
        }
    }
    SentEvent event{.id = event_named(json(std::string(name))), .value = 0};
    if (equals != std::string_view::npos) {
        const std::string value(line.substr(equals + 1));
        // Parsed without exceptions: a text that is not JSON gives a discarded value, which is no
        // number. So "-5" goes on as a number, while "0x1355" goes on as a text and is read as
        // hex, 4949.
        const json number = json::parse(value, nullptr, false);
        event.value = event_value(number.is_number() ? number : json(value));
    }
    return SendEventsCommand{.events = {event}};
}

LoopCommand loop_command(std::string_view body) {
    const json object = body_object(body, {"action", "count"});
    const json count = object.value("count", json(1));
    // The count is checked whatever the action, so "play" with a count of 0 is refused too, though
    // only "step" uses it. At 18 updates a second 1080 is 60 seconds.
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
    // Called only for its checks: an empty body or {} passes, and any key at all is refused.
    body_object(body, {});
    return {};
}

namespace {

constexpr int64_t largest_side = 16384; // as a layout file takes it

// The whole number at `key` of `object` (named `place` in a fault), within
// `minimum` to `maximum`.
int32_t whole_at(const json& object, const char* key, const std::string& place, int64_t minimum,
                 int64_t maximum) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer() || found->get<int64_t>() < minimum ||
        found->get<int64_t>() > maximum) {
        throw BenchError(place + "." + key + " is a whole number, " + std::to_string(minimum) +
                         " to " + std::to_string(maximum));
    }
    // Each caller's bounds lie within 32 bits, so the cast loses nothing. A number written 5.0 is
    // not whole to the parser and is refused above.
    return static_cast<int32_t>(found->get<int64_t>());
}

// An object of no keys but `keys`, at `place`.
const json& object_at(const json& value, const std::string& place,
                      std::initializer_list<std::string_view> keys) {
    if (!value.is_object()) {
        throw BenchError(place + " is a JSON object");
    }
    for (const auto& [key, each] : value.items()) {
        if (std::ranges::find(keys, key) == keys.end()) {
            throw BenchError(place + ": unknown key " + excerpt(key));
        }
    }
    return value;
}

bool is_gauge_name(std::string_view name) {
    constexpr std::size_t longest = 64;
    // Spelt out as ranges so that the answer does not depend on the locale, as isalnum's would.
    return !name.empty() && name.size() <= longest && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// Reads one gauge of the editor's layout. Places may be negative, so a gauge can begin left of the
// panel or above it, but a size is at least 1. `place`, such as "gauges[2]", leads each message so
// that the editor can tell which gauge is meant.
EditedGauge edited_gauge(const json& value, const std::string& place) {
    const json& gauge = object_at(value, place, {"name", "x", "y", "width", "height", "line"});
    const std::string name = text_at(gauge, "name");
    if (!is_gauge_name(name)) {
        throw BenchError(place + ".name is a gauge's name: 1 to 64 letters, digits and \"_\"");
    }
    EditedGauge edited{.name = name,
                       .x = whole_at(gauge, "x", place, -largest_side, largest_side),
                       .y = whole_at(gauge, "y", place, -largest_side, largest_side),
                       .width = whole_at(gauge, "width", place, 1, largest_side),
                       .height = whole_at(gauge, "height", place, 1, largest_side)};
    // A null line is the same as none: the gauge then has no line in the layout file.
    if (gauge.contains("line") && !gauge["line"].is_null()) {
        edited.line = whole_at(gauge, "line", place, 1, INT32_MAX);
    }
    return edited;
}

} // namespace

// Reads the editor's layout, to be checked or, with `save`, written. The reply's callback is left
// empty, for the caller to fill before the command runs.
EditCommand edit_command(std::string_view body, bool save) {
    const json object = body_object(body, {"panel", "gauges", "base", "screen_dpi"});
    EditCommand command{.save = save};
    // Held in a variable because `panel` refers into it. A missing panel becomes null, which
    // object_at refuses as no object.
    const json panel_value = object.value("panel", json());
    const json& panel = object_at(panel_value, "panel", {"width", "height", "background"});
    command.layout.width = whole_at(panel, "width", "panel", 1, largest_side);
    command.layout.height = whole_at(panel, "height", "panel", 1, largest_side);
    const std::string colour = text_at(panel, "background");
    uint32_t background = 0;
    // The length is tested first, so the seven characters read below exist. from_chars must reach
    // the end of the text, which refuses "#12G456": it stops at the G. Six hex digits cannot
    // overflow 32 bits.
    if (colour.size() != 7 || colour[0] != '#' ||
        std::from_chars(colour.data() + 1, colour.data() + 7, background, 16).ptr !=
            colour.data() + 7) {
        throw BenchError("panel.background is a colour, #RRGGBB");
    }
    command.layout.background = background;
    const json gauges = object.value("gauges", json());
    // A missing list is null and refused; an empty one is accepted, as a panel with no gauges.
    if (!gauges.is_array() || gauges.size() > most_edited_gauges) {
        throw BenchError("gauges is a list of at most " + std::to_string(most_edited_gauges) +
                         " gauges");
    }
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        command.layout.gauges.push_back(
            edited_gauge(gauges[index], "gauges[" + std::to_string(index) + "]"));
    }
    command.base = text_at(object, "base");
    // The gauges' lines mean something only against the text they were read from, so a layout
    // without that text's digest is refused.
    if (command.base.size() != 16 || !std::ranges::all_of(command.base, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) {
        throw BenchError("base is the digest of the layout's text, 16 lower-case hex digits");
    }
    if (object.contains("screen_dpi") && !object["screen_dpi"].is_null()) {
        const json& dpi = object["screen_dpi"];
        // Absent and null both leave the resolution unset; anything else must be a number in
        // range.
        if (!dpi.is_number() || !(dpi.get<double>() >= 10 && dpi.get<double>() <= 2000)) {
            throw BenchError("screen_dpi is a screen's pixels an inch, 10 to 2000");
        }
        command.screen_dpi = dpi.get<double>();
    }
    return command;
}

} // namespace kav::bench
