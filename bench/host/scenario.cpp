#include "bench/host/scenario.h"

#include "bench/host/error.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kav::bench {
namespace {

using nlohmann::json;

class Parser {
  public:
    explicit Parser(std::string source) : source_(std::move(source)) {}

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
            fail(place, "expected a whole number, got " + value.dump());
        }
        double number = value.get<double>();
        if (number < static_cast<double>(minimum) || number > static_cast<double>(maximum)) {
            fail(place, value.dump() + " is out of range " + std::to_string(minimum) + " to " +
                            std::to_string(maximum));
        }
        return value.get<int64_t>();
    }

    uint32_t token(const std::string& key, const std::string& place) const {
        uint32_t token = 0;
        auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), token);
        if (error != std::errc() || end != key.data() + key.size() || key.empty()) {
            fail(place, "token \"" + key + "\" is not a number");
        }
        return token;
    }

    TokenSetting setting(const std::string& key, const json& value,
                         const std::string& place) const {
        const uint32_t number = token(key, place);
        const std::string at = place + "." + key;
        try {
            if (value.is_number()) {
                return token_setting(number, value.get<double>());
            }
            if (value.is_string()) {
                return token_setting(number, value.get<std::string>());
            }
        } catch (const BenchError& error) {
            fail(at, error.what());
        }
        fail(at, "expected a number or a hex string, got " + value.dump());
    }

    Point point(const json& value, const std::string& place, std::size_t& gauge,
                std::size_t gauge_count) const {
        if (!value.is_object()) {
            fail(place, "expected {\"gauge\": N, \"x\": X, \"y\": Y}");
        }
        gauge =
            static_cast<std::size_t>(whole_number(member(value, "gauge", place), place + ".gauge",
                                                  0, static_cast<int64_t>(gauge_count) - 1));
        return {static_cast<int32_t>(
                    whole_number(member(value, "x", place), place + ".x", INT32_MIN, INT32_MAX)),
                static_cast<int32_t>(
                    whole_number(member(value, "y", place), place + ".y", INT32_MIN, INT32_MAX))};
    }

    Step step(const json& entry, const std::string& place, std::size_t gauge_count) const {
        if (!entry.is_object() || entry.size() != 1) {
            fail(place, "a step is an object with exactly one key, got " + entry.dump());
        }
        const std::string& kind = entry.begin().key();
        const json& value = entry.begin().value();
        const std::string at = place + "." + kind;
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
            return ReleaseStep{};
        }
        if (kind == "service") {
            return ServiceStep{static_cast<int32_t>(whole_number(value, at, INT32_MIN, INT32_MAX))};
        }
        if (kind == "dump") {
            if (!value.is_string()) {
                fail(at, "expected a label string");
            }
            return DumpStep{value.get<std::string>()};
        }
        fail(place, "unknown step \"" + kind +
                        "\" (steps: set, update, press, hold, release, click, service, dump)");
    }

    Scenario scenario(const std::string& text) const {
        json document;
        try {
            document = json::parse(text);
        } catch (const json::parse_error& error) {
            fail(line_and_column(text, error.byte), std::string("invalid JSON: ") + error.what());
        } catch (const json::out_of_range& error) {
            // A number beyond the range of doubles; the message quotes it.
            const std::string message = error.what();
            const std::size_t open = message.find('\'');
            const std::size_t close = message.rfind('\'');
            const std::size_t at =
                open < close ? text.find(message.substr(open + 1, close - open - 1)) : 0;
            fail(line_and_column(text, at == std::string::npos ? 0 : at + 1),
                 "a number beyond the range of numbers: " + message);
        }
        if (!document.is_object()) {
            fail("top level", "expected an object with \"gauges\" and \"steps\"");
        }
        for (const auto& [key, value] : document.items()) {
            if (key != "gauges" && key != "steps") {
                fail(key, "unknown key (a scenario has \"gauges\" and \"steps\")");
            }
        }
        Scenario scenario{.source = source_, .gauges = {}, .steps = {}};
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
        return scenario;
    }

  private:
    static std::string line_and_column(const std::string& text, std::size_t byte) {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t index = 0; index + 1 < byte && index < text.size(); ++index) {
            if (text[index] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    std::string source_;
};

json element_json(const ElementResult& result) {
    json element = {{"index", result.chain_index}, {"kind", element_kind_name(result.kind)}};
    switch (result.kind) {
    case ElementKind::static_image:
        break;
    case ElementKind::needle:
        element["value"] = result.axes[0];
        element["rotation"] = result.rotation;
        break;
    case ElementKind::string:
        element["text"] = result.text;
        break;
    case ElementKind::slider:
        element["x"] = result.axes[0];
        element["y"] = result.axes[1];
        element["offset"] = {result.offset.x, result.offset.y};
        break;
    case ElementKind::icon:
        element["value"] = result.axes[0];
        element["image"] = result.image_index;
        break;
    case ElementKind::moving:
        element["x"] = result.axes[0];
        element["y"] = result.axes[1];
        element["travel"] = {result.travel.x, result.travel.y};
        break;
    case ElementKind::sprite:
        element["x"] = result.axes[0];
        element["y"] = result.axes[1];
        element["angle_value"] = result.axes[2];
        element["offset"] = {result.offset.x, result.offset.y};
        element["angle"] = result.angle;
        break;
    }
    return element;
}

std::string hex(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

void apply(const Step& step, Panel& panel, json& dumps, uint64_t& first_event) {
    std::visit(
        [&](const auto& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, SetStep>) {
                set_tokens(panel.tokens(), action.settings);
            } else if constexpr (std::is_same_v<Action, UpdateStep>) {
                panel.update(action.count);
            } else if constexpr (std::is_same_v<Action, PressStep>) {
                panel.press(action.gauge, action.point);
            } else if constexpr (std::is_same_v<Action, HoldStep>) {
                panel.hold(action.ticks);
            } else if constexpr (std::is_same_v<Action, ReleaseStep>) {
                panel.release();
            } else if constexpr (std::is_same_v<Action, ClickStep>) {
                panel.click(action.gauge, action.point);
            } else if constexpr (std::is_same_v<Action, ServiceStep>) {
                panel.service(action.service_id);
            } else if constexpr (std::is_same_v<Action, DumpStep>) {
                dumps.push_back(dump_panel(panel, action.label, first_event));
                first_event = panel.event_count();
            }
        },
        step);
}

} // namespace

Scenario parse_scenario(const std::string& text, const std::string& source) {
    return Parser(source).scenario(text);
}

Scenario load_scenario(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw BenchError(path.string() + ": cannot read the file");
    }
    std::stringstream text;
    text << file.rdbuf();
    return parse_scenario(text.str(), path.string());
}

json dump_panel(Panel& panel, const std::string& label, uint64_t first_event) {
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
        events.push_back({{"id", hex(event.id)}, {"value", event.value}});
    }
    json dump = {{"label", label}, {"time", panel.time()}, {"gauges", gauges}, {"events", events}};
    // Events the panel no longer keeps: only the last of a long hold are listed.
    if (const uint64_t omitted = panel.event_count() - first_event - events.size(); omitted > 0) {
        dump["events_omitted"] = omitted;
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

json run_scenario(const Scenario& scenario, Panel& panel) {
    for (std::size_t index = 0; index < scenario.gauges.size(); ++index) {
        try {
            panel.add_gauge(scenario.gauges[index]);
        } catch (const BenchError& error) {
            throw BenchError(scenario.source + ": gauges[" + std::to_string(index) +
                             "]: " + error.what());
        }
    }
    panel.open();
    return run_steps(scenario, panel);
}

json run_steps(const Scenario& scenario, Panel& panel) {
    json dumps = json::array();
    uint64_t first_event = 0;
    for (const PlacedStep& placed : scenario.steps) {
        try {
            apply(placed.step, panel, dumps, first_event);
        } catch (const BenchError& error) {
            throw BenchError(scenario.source + ": " + placed.place + ": " + error.what());
        }
    }
    return {{"dumps", dumps}};
}

} // namespace kav::bench
