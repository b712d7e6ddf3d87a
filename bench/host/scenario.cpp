#include "bench/host/scenario.h"

#include "bench/host/cruise_state.h"
#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/input.h"
#include "bench/host/token_dictionary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kav::bench {
namespace {

using nlohmann::json;

// A token by its number or its name.
std::optional<uint32_t> token_named(std::string_view key) {
    uint32_t token = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), token);
    if (!key.empty() && error == std::errc() && end == key.data() + key.size()) {
        return token;
    }
    if (const TokenInfo* info = find_token(key)) {
        return info->token;
    }
    return std::nullopt;
}

class Parser {
  public:
    Parser(std::string source, const InputLimits& limits)
        : source_(std::move(source)), limits_(limits) {}

    [[noreturn]] void fail(const std::string& place, const std::string& fault) const {
        throw BenchError(source_ + ": " + place + ": " + fault);
    }

    const json& member(const json& object, const char* key, const std::string& place) const {
        if (!object.is_object() || !object.contains(key)) {
            fail(place, std::string("missing \"") + key + "\"");
        }
        return object.at(key);
    }

    int64_t whole_number(const json& value, const std::string& place, int64_t minimum,
                         int64_t maximum) const {
        if (!value.is_number_integer() &&
            !(value.is_number_float() && std::floor(value.get<double>()) == value.get<double>())) {
            fail(place, "expected a whole number, got " + json_excerpt(value));
        }
        double number = value.get<double>();
        if (number < static_cast<double>(minimum) || number > static_cast<double>(maximum)) {
            fail(place, json_excerpt(value) + " is out of range " + std::to_string(minimum) +
                            " to " + std::to_string(maximum));
        }
        return value.get<int64_t>();
    }

    // A token by number or by name; a number that no gauge reads is a warning.
    uint32_t token(const std::string& key, const std::string& place) {
        std::optional<uint32_t> token = token_named(key);
        if (!token) {
            fail(place, "token " + excerpt(key) +
                            " is not a number nor a token's name (kavbench tokens lists them)");
        }
        if (std::optional<std::string> warning = unread_token_warning(*token)) {
            warnings_.push_back(source_ + ": " + place + "." + key_place(key) + ": " + *warning);
        }
        return *token;
    }

    TokenSetting setting(const std::string& key, const json& value, const std::string& place) {
        TokenSetting setting{.token = token(key, place), .value = 0.0};
        try {
            setting.value = token_value_from_json(find_token(setting.token), value);
        } catch (const BenchError& error) {
            fail(place + "." + key_place(key), error.what());
        }
        return setting;
    }

    double number(const json& value, const std::string& place) const {
        if (!value.is_number()) {
            fail(place, "expected a number, got " + json_excerpt(value));
        }
        return value.get<double>();
    }

    FlyStep fly(const json& value, const std::string& place) const {
        if (!value.is_object()) {
            fail(place, "expected an object of heading, speed, altitude, climb, slip and seconds");
        }
        FlyStep fly{.order = {}, .seconds = 0};
        for (const auto& [key, item] : value.items()) {
            const std::string at = place + "." + key_place(key);
            if (key == "heading") {
                fly.order.heading = number(item, at);
            } else if (key == "speed") {
                fly.order.airspeed = number(item, at);
            } else if (key == "altitude") {
                fly.order.altitude = number(item, at);
            } else if (key == "climb") {
                fly.order.vertical_speed = number(item, at);
                if (*fly.order.vertical_speed <= 0) {
                    fail(at, "the climb is a rate in feet per minute, above 0");
                }
            } else if (key == "slip") {
                fly.order.slip = number(item, at);
            } else if (key == "seconds") {
                fly.seconds = number(item, at);
                if (fly.seconds <= 0 || fly.seconds > 86400) {
                    fail(at, "seconds run from above 0 to 86400");
                }
            } else {
                fail(at, "unknown key (a fly step has heading, speed, altitude, climb, slip and "
                         "seconds)");
            }
        }
        if (fly.seconds == 0) {
            fail(place, "missing \"seconds\"");
        }
        return fly;
    }

    DumpStep dump(const json& value, const std::string& place) {
        if (value.is_string()) {
            return DumpStep{.label = value.get<std::string>(), .all_tokens = false, .tokens = {}};
        }
        if (!value.is_object()) {
            fail(place, "expected a label, or {\"label\": ..., \"tokens\": true or [...]}");
        }
        const json& label = member(value, "label", place);
        if (!label.is_string()) {
            fail(place + ".label", "expected a label string");
        }
        DumpStep dump{.label = label.get<std::string>(), .all_tokens = false, .tokens = {}};
        for (const auto& [key, item] : value.items()) {
            if (key != "label" && key != "tokens") {
                fail(place + "." + key_place(key),
                     "unknown key (a dump has \"label\" and \"tokens\")");
            }
        }
        if (!value.contains("tokens")) {
            return dump;
        }
        const json& tokens = value.at("tokens");
        const std::string at = place + ".tokens";
        if (tokens.is_boolean()) {
            dump.all_tokens = tokens.get<bool>();
        } else if (tokens.is_array()) {
            for (std::size_t index = 0; index < tokens.size(); ++index) {
                std::string item_place = at + "[" + std::to_string(index) + "]";
                if (!tokens[index].is_string() && !tokens[index].is_number_unsigned()) {
                    fail(item_place, "expected a token's name or number");
                }
                std::string key = tokens[index].is_string()
                                      ? tokens[index].get<std::string>()
                                      : std::to_string(tokens[index].get<uint32_t>());
                dump.tokens.push_back(token(key, item_place));
            }
        } else {
            fail(at, "expected true, or a list of token names");
        }
        return dump;
    }

    Point point(const json& value, const std::string& place, std::size_t& gauge,
                std::size_t gauge_count) const {
        if (!value.is_object()) {
            fail(place, "expected {\"gauge\": N, \"x\": X, \"y\": Y}");
        }
        for (const auto& [key, item] : value.items()) {
            if (key != "gauge" && key != "x" && key != "y") {
                fail(place + "." + key_place(key), "unknown key (a point has \"gauge\", \"x\" "
                                                   "and \"y\")");
            }
        }
        gauge =
            static_cast<std::size_t>(whole_number(member(value, "gauge", place), place + ".gauge",
                                                  0, static_cast<int64_t>(gauge_count) - 1));
        return {static_cast<int32_t>(
                    whole_number(member(value, "x", place), place + ".x", INT32_MIN, INT32_MAX)),
                static_cast<int32_t>(
                    whole_number(member(value, "y", place), place + ".y", INT32_MIN, INT32_MAX))};
    }

    Step step(const json& entry, const std::string& place, std::size_t gauge_count) {
        if (!entry.is_object() || entry.size() != 1) {
            fail(place, "a step is an object with exactly one key, got " + json_excerpt(entry));
        }
        const std::string& kind = entry.begin().key();
        const json& value = entry.begin().value();
        const std::string at = place + "." + key_place(kind);
        if (kind == "set") {
            if (!value.is_object()) {
                fail(at, "expected an object of token numbers to values");
            }
            SetStep set;
            for (const auto& [key, setting_value] : value.items()) {
                set.settings.push_back(setting(key, setting_value, at));
            }
            return set;
        }
        if (kind == "update") {
            return UpdateStep{static_cast<int>(whole_number(value, at, 0, 1'000'000))};
        }
        if (kind == "hold") {
            return HoldStep{static_cast<int>(whole_number(value, at, 0, 1'000'000))};
        }
        if (kind == "press" || kind == "click") {
            std::size_t gauge = 0;
            Point where = point(value, at, gauge, gauge_count);
            if (kind == "press") {
                return PressStep{gauge, where};
            }
            return ClickStep{gauge, where};
        }
        if (kind == "release") {
            if (value != json::object()) {
                fail(at, "expected {}, got " + json_excerpt(value));
            }
            return ReleaseStep{};
        }
        if (kind == "service") {
            return ServiceStep{static_cast<int32_t>(whole_number(value, at, INT32_MIN, INT32_MAX))};
        }
        if (kind == "fly") {
            return fly(value, at);
        }
        if (kind == "preset") {
            if (value != "cruise") {
                fail(at, "unknown preset " + json_excerpt(value) + " (presets: \"cruise\")");
            }
            return PresetStep{value.get<std::string>()};
        }
        if (kind == "dump") {
            return dump(value, at);
        }
        fail(place, "unknown step " + excerpt(kind) +
                        " (steps: set, update, press, hold, release, click, service, fly, "
                        "preset, dump)");
    }

    Scenario scenario(const std::string& text) {
        json document;
        try {
            document = parse_json(text, limits_);
        } catch (const JsonFault& fault) {
            fail(fault.byte != 0       ? line_and_column(text, fault.byte)
                 : fault.place.empty() ? "top level"
                                       : fault.place,
                 fault.fault);
        }
        if (!document.is_object()) {
            fail("top level", "expected an object with \"gauges\" and \"steps\"");
        }
        for (const auto& [key, value] : document.items()) {
            if (key != "gauges" && key != "steps" && key != "simulator") {
                fail(key, "unknown key (a scenario has \"gauges\", \"steps\" and \"simulator\")");
            }
        }
        Scenario scenario{.source = source_};
        if (document.contains("simulator")) {
            const json& simulator = document.at("simulator");
            if (simulator != "active" && simulator != "passive") {
                fail("simulator",
                     "expected \"active\" or \"passive\", got " + json_excerpt(simulator));
            }
            scenario.simulated = simulator == "active";
        }
        const json& gauges = member(document, "gauges", "top level");
        if (!gauges.is_array() || gauges.empty()) {
            fail("gauges", "expected a non-empty list of gauge names");
        }
        for (std::size_t index = 0; index < gauges.size(); ++index) {
            if (!gauges[index].is_string()) {
                fail("gauges[" + std::to_string(index) + "]", "expected a gauge name");
            }
            scenario.gauges.push_back(gauges[index].get<std::string>());
        }
        if (document.contains("steps")) {
            const json& steps = document.at("steps");
            if (!steps.is_array()) {
                fail("steps", "expected a list of steps");
            }
            for (std::size_t index = 0; index < steps.size(); ++index) {
                std::string place = "steps[" + std::to_string(index) + "]";
                scenario.steps.push_back(
                    {step(steps[index], place, scenario.gauges.size()), place});
            }
        }
        scenario.warnings = warnings_;
        return scenario;
    }

  private:
    std::string source_;
    InputLimits limits_;
    std::vector<std::string> warnings_;
};

// What a dump shows of each kind's result: its axes by name, then the host's
// own results. One row per kind, at the kind's value.
struct DumpedResult {
    ElementKind kind;
    std::array<const char*, 3> axes; // names of the values the callbacks or variables gave
    bool rotation = false;
    bool offset = false;
    bool image = false;
    bool travel = false;
    bool angle = false;
    bool text = false;
};
// clang-format off
constexpr DumpedResult dumped_results[] = {
    {.kind = ElementKind::static_image, .axes = {}},
    {.kind = ElementKind::needle, .axes = {"value"},                .rotation = true},
    {.kind = ElementKind::string, .axes = {},                       .text = true},
    {.kind = ElementKind::slider, .axes = {"x", "y"},               .offset = true},
    {.kind = ElementKind::icon,   .axes = {"value"},                .image = true},
    {.kind = ElementKind::moving, .axes = {"x", "y"},               .travel = true},
    {.kind = ElementKind::sprite, .axes = {"x", "y", "angle_value"}, .offset = true, .angle = true},
};
// clang-format on
static_assert(std::size(dumped_results) == element_kind_count, "one row per element kind");
static_assert(std::ranges::all_of(dumped_results,
                                  [](const DumpedResult& row) {
                                      return &row ==
                                             &dumped_results[static_cast<std::size_t>(row.kind)];
                                  }),
              "each row at its kind's value");

json element_json(const ElementResult& result) {
    json element = {{"index", result.chain_index}, {"kind", element_kind_name(result.kind)}};
    const DumpedResult& shown = dumped_results[static_cast<std::size_t>(result.kind)];
    for (std::size_t axis = 0; axis < shown.axes.size() && shown.axes[axis] != nullptr; ++axis) {
        element[shown.axes[axis]] = result.axes[axis];
    }
    if (shown.rotation) {
        element["rotation"] = result.rotation;
    }
    if (shown.offset) {
        element["offset"] = {result.offset.x, result.offset.y};
    }
    if (shown.image) {
        element["image"] = result.image_index;
    }
    if (shown.travel) {
        element["travel"] = {result.travel.x, result.travel.y};
    }
    if (shown.angle) {
        element["angle"] = result.angle;
    }
    if (shown.text) {
        element["text"] = result.text;
    }
    return element;
}

std::string hex(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

// Runs steps on a panel, keeping count of what each dump has already shown.
class StepRunner {
  public:
    StepRunner(Panel& panel, ScenarioSimulator* simulator) : panel_(panel), simulator_(simulator) {}

    void operator()(const SetStep& step) { set_tokens(panel_.tokens(), step.settings); }
    void operator()(const UpdateStep& step) { panel_.update(step.count); }
    void operator()(const PressStep& step) { panel_.press(step.gauge, step.point); }
    void operator()(const HoldStep& step) { panel_.hold(step.ticks); }
    void operator()(const ReleaseStep&) { panel_.release(); }
    void operator()(const ClickStep& step) { panel_.click(step.gauge, step.point); }
    void operator()(const ServiceStep& step) { panel_.service(step.service_id); }
    void operator()(const PresetStep&) { set_tokens(panel_.tokens(), cruise_state()); }
    void operator()(const FlyStep& step) {
        if (simulator_ == nullptr) {
            throw BenchError("a fly step needs the simulator, and this run is passive");
        }
        simulator_->fly(step.order);
        panel_.update(static_cast<int>(std::lround(step.seconds / Panel::update_period)));
    }
    void operator()(const DumpStep& step) {
        dumps_.push_back(dump_panel(panel_, step, first_event_, simulator_, first_unhandled_));
        first_event_ = panel_.event_count();
        first_unhandled_ = simulator_ != nullptr ? simulator_->unhandled().size() : 0;
    }

    json dumps() const { return {{"dumps", dumps_}}; }

  private:
    Panel& panel_;
    ScenarioSimulator* simulator_;
    json dumps_ = json::array();
    uint64_t first_event_ = 0;
    std::size_t first_unhandled_ = 0;
};

json event_json(const SentEvent& event) {
    json entry = {{"id", hex(event.id)}};
    if (const EventInfo* info = find_event(event.id)) {
        entry["name"] = info->name;
    }
    entry["value"] = event.value;
    return entry;
}

// A token by its name, or by its number when no gauge reads it.
std::string token_key(uint32_t token) {
    const TokenInfo* info = find_token(token);
    return info != nullptr ? info->name : std::to_string(token);
}

json token_json(uint32_t token, const TokenStore& tokens) {
    const TokenInfo* info = find_token(token);
    return info != nullptr ? natural_token_value(*info, tokens) : json(tokens.number(token));
}

} // namespace

Scenario parse_scenario(const std::string& text, const std::string& source,
                        const InputLimits& limits) {
    return Parser(source, limits).scenario(text);
}

Scenario load_scenario(const std::filesystem::path& path, const InputLimits& limits) {
    return parse_scenario(read_input_file(path, limits.max_bytes), path.string(), limits);
}

json dump_panel(Panel& panel, const DumpStep& step, uint64_t first_event,
                const ScenarioSimulator* simulator, std::size_t first_unhandled) {
    json gauges = json::array();
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        GaugeInstance& gauge = panel.gauge(index);
        json elements = json::array();
        for (const ElementResult& result : gauge.results()) {
            elements.push_back(element_json(result));
        }
        gauges.push_back({{"gauge", index}, {"name", gauge.name()}, {"elements", elements}});
    }
    json events = json::array();
    for (const SentEvent& event : panel.events_since(first_event)) {
        events.push_back(event_json(event));
    }
    json dump = {
        {"label", step.label}, {"time", panel.time()}, {"gauges", gauges}, {"events", events}};
    // Events the panel no longer keeps: only the last of a long hold are listed.
    if (const uint64_t omitted = panel.event_count() - first_event - events.size(); omitted > 0) {
        dump["events_omitted"] = omitted;
    }
    if (simulator != nullptr) {
        json unhandled = json::array();
        const std::vector<SentEvent>& missed = simulator->unhandled();
        for (std::size_t index = first_unhandled; index < missed.size(); ++index) {
            unhandled.push_back(event_json(missed[index]));
        }
        dump["unhandled"] = unhandled;
    }
    if (step.all_tokens || !step.tokens.empty()) {
        json tokens = json::object();
        const TokenStore& store = panel.tokens();
        for (uint32_t token : step.tokens) {
            tokens[token_key(token)] = token_json(token, store);
        }
        if (step.all_tokens) {
            for (const auto& [token, value] : store.values()) {
                tokens[token_key(token)] = token_json(token, store);
            }
        }
        dump["tokens"] = tokens;
    }
    return dump;
}

void set_tokens(TokenStore& tokens, std::span<const TokenSetting> settings) {
    for (const TokenSetting& setting : settings) {
        if (const auto* integer = std::get_if<uint32_t>(&setting.value)) {
            tokens.set_integer(setting.token, *integer);
        } else {
            tokens.set(setting.token, std::get<double>(setting.value));
        }
    }
}

std::vector<std::size_t> add_scenario_gauges(const Scenario& scenario, Panel& panel) {
    std::vector<std::size_t> instances;
    for (std::size_t index = 0; index < scenario.gauges.size(); ++index) {
        try {
            instances.push_back(panel.add_gauge(scenario.gauges[index]));
        } catch (const BenchError& error) {
            throw BenchError(scenario.source + ": gauges[" + std::to_string(index) +
                             "]: " + error.what());
        }
    }
    return instances;
}

json run_scenario(const Scenario& scenario, Panel& panel, ScenarioSimulator* simulator) {
    add_scenario_gauges(scenario, panel);
    panel.open();
    return run_steps(scenario, panel, simulator);
}

json run_steps(const Scenario& scenario, Panel& panel, ScenarioSimulator* simulator) {
    StepRunner runner(panel, simulator);
    for (const PlacedStep& placed : scenario.steps) {
        try {
            std::visit(runner, placed.step);
        } catch (const BenchError& error) {
            throw BenchError(scenario.source + ": " + placed.place + ": " + error.what());
        }
    }
    return runner.dumps();
}

std::optional<std::string> unread_token_warning(uint32_t token) {
    if (find_token(token) != nullptr) {
        return std::nullopt;
    }
    return "token " + std::to_string(token) +
           " is read by no gauge (kavbench tokens lists those "
           "they read)";
}

TokenSetting parse_token_setting(std::string_view text) {
    auto fail = [&](const std::string& fault) -> TokenSetting {
        throw BenchError("--set " + std::string(text) + ": " + fault +
                         " (expected TOKEN=VALUE: 61=120.5, airspeed=120.5, 24=0x1130 or "
                         "nav1_active_frequency=111.30)");
    };
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return fail("no \"=\"");
    }
    std::string_view key = text.substr(0, equals);
    std::optional<uint32_t> token = token_named(key);
    if (!token) {
        return fail("the token \"" + std::string(key) + "\" is not a number nor a token's name");
    }
    try {
        return {.token = *token,
                .value = token_value_from_text(find_token(*token), text.substr(equals + 1))};
    } catch (const BenchError& error) {
        return fail(error.what());
    }
}

} // namespace kav::bench
