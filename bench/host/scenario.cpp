/*
 * Reads a scenario's JSON text into a Scenario: its gauges, panel, simulator choice and steps.
 * Parser::scenario takes the document from the top; placed_step splits off a step's time, and step
 * picks the reader for its kind. A place string grows along this path, and the first fault ends
 * parsing with a BenchError naming it. Warnings do not stop the reading: they gather in the Parser
 * and leave with the result. The free functions at the end load files, tell which tokens a step
 * sets, and read start states and command-line settings through the same token lookup.
 */
#include "bench/host/scenario.h"

#include "bench/host/error.h"
#include "bench/host/input.h"
#include "bench/host/scenario_keys.h"
#include "bench/host/token_dictionary.h"

#include <cmath>
#include <stdexcept>

namespace kav::bench {
namespace {

using nlohmann::json;

// Holds what one parse shares: the name for errors, the limits, the folder for relative files, the
// warnings so far and the recordings already read. Readers that can meet a token or a recording
// are not const, because they may add to the last two.
class Parser {
  public:
    Parser(std::string source, const InputLimits& limits, std::filesystem::path folder)
        : source_(std::move(source)), limits_(limits), folder_(std::move(folder)) {}

    // Being noreturn, it lets callers use a value right after a failed check and lets play end in
    // a catch without returning anything.
    [[noreturn]] void fail(const std::string& place, const std::string& fault) const {
        throw BenchError(source_ + ": " + place + ": " + fault);
    }

    // Refuses a key of `object` that the table of its kind lacks.
    void check_keys(const json& object, const ScenarioObject& kind,
                    const std::string& place) const {
        // The top level passes an empty place, so there the key stands alone instead of following
        // a dot.
        for (const auto& [key, item] : object.items()) {
            if (!kind.has(key)) {
                fail(place.empty() ? key : place + "." + key_place(key),
                     "unknown key (" + std::string(kind.noun) + " has " + kind.key_list() + ")");
            }
        }
    }

    // A value that is no object is refused with the same message as one lacking the key. The
    // result refers into the document, so it is valid only while that lives.
    const json& member(const json& object, const char* key, const std::string& place) const {
        if (!object.is_object() || !object.contains(key)) {
            fail(place, std::string("missing \"") + key + "\"");
        }
        return object.at(key);
    }

    int64_t whole_number(const json& value, const std::string& place, int64_t minimum,
                         int64_t maximum) const {
        // A number written with a fraction is accepted when the fraction is nothing: 3.0 passes as
        // 3, 2.5 is refused.
        if (!value.is_number_integer() &&
            !(value.is_number_float() && std::floor(value.get<double>()) == value.get<double>())) {
            fail(place, "expected a whole number, got " + json_excerpt(value));
        }
        double number = value.get<double>();
        // Checked as a double before the conversion below, since converting a double outside the
        // range of int64_t, such as 1e300, is undefined. The 32-bit limits used here are exact as
        // doubles.
        if (number < static_cast<double>(minimum) || number > static_cast<double>(maximum)) {
            fail(place, json_excerpt(value) + " is out of range " + std::to_string(minimum) +
                            " to " + std::to_string(maximum));
        }
        return value.get<int64_t>();
    }

    // A token by number or by name; a number that no gauge reads is a warning.
    uint32_t token(const std::string& key, const std::string& place) {
        // Only a key that gives no token is a fault. A token the dictionary lacks is returned all
        // the same, so callers must expect find_token to give null for it.
        std::optional<uint32_t> token = token_from_key(key);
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
        // The token comes first because its dictionary entry decides how the value is read; the
        // entry is null for a token outside the dictionary.
        TokenSetting setting{.token = token(key, place), .value = 0.0};
        try {
            setting.value = token_value_from_json(find_token(setting.token), value);
        } catch (const BenchError& error) {
            // The conversion knows nothing of the document, so its message is thrown again with
            // the place in front.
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
            fail(place,
                 "expected an object of heading or to, speed, altitude, climb, slip and seconds");
        }
        check_keys(value, fly_order, place);
        // Zero seconds stands for "not given yet". It cannot be confused with a given 0, which the
        // loop refuses, so the check after the loop finds exactly the missing key.
        FlyStep fly{.order = {}, .seconds = 0};
        for (const auto& [key, item] : value.items()) {
            const std::string at = place + "." + key_place(key);
            if (key == "heading") {
                fly.order.heading = number(item, at);
            } else if (key == "to") {
                if (!item.is_string()) {
                    fail(at, "expected a station's frequency (\"112.80\") or identifier");
                }
                fly.order.to = item.get<std::string>();
            } else if (key == "speed") {
                fly.order.airspeed = number(item, at);
            } else if (key == "altitude") {
                fly.order.altitude = number(item, at);
            } else if (key == "climb") {
                fly.order.vertical_speed = number(item, at);
                // Climb is a size without a direction: 500 is taken, while 0 and -500 are refused.
                if (*fly.order.vertical_speed <= 0) {
                    fail(at, "the climb is a rate in feet per minute, above 0");
                }
            } else if (key == "slip") {
                fly.order.slip = number(item, at);
            } else if (key == "seconds") {
                fly.seconds = number(item, at);
                if (fly.seconds <= 0 || fly.seconds > max_step_seconds) {
                    fail(at, "seconds run from above 0 to 86400");
                }
            }
        }
        if (fly.seconds == 0) {
            fail(place, "missing \"seconds\"");
        }
        // Either one may be given, or neither, in which case both stay empty in the order.
        if (fly.order.heading && fly.order.to) {
            fail(place, "a heading and a station to fly to: give one");
        }
        return fly;
    }

    // Takes a plain label or an object. The plain form and an object without "tokens" give the
    // same result: the label, with no tokens asked for.
    DumpStep dump(const json& value, const std::string& place) {
        if (value.is_string()) {
            return DumpStep{.label = value.get<std::string>(), .all_tokens = false, .tokens = {}};
        }
        if (!value.is_object()) {
            fail(place, "expected a label, or {\"label\": ..., \"tokens\": true or [...]}");
        }
        // Read before the keys are checked, so an object with a misspelt "label" is reported as
        // missing it rather than as having an unknown key.
        const json& label = member(value, "label", place);
        if (!label.is_string()) {
            fail(place + ".label", "expected a label string");
        }
        DumpStep dump{.label = label.get<std::string>(), .all_tokens = false, .tokens = {}};
        check_keys(value, dump_order, place);
        if (!value.contains("tokens")) {
            return dump;
        }
        const json& tokens = value.at("tokens");
        const std::string at = place + ".tokens";
        // An explicit false means the same as leaving "tokens" out.
        if (tokens.is_boolean()) {
            dump.all_tokens = tokens.get<bool>();
        } else if (tokens.is_array()) {
            for (std::size_t index = 0; index < tokens.size(); ++index) {
                std::string item_place = at + "[" + std::to_string(index) + "]";
                if (!tokens[index].is_string() && !tokens[index].is_number_unsigned()) {
                    fail(item_place, "expected a token's name or number");
                }
                // A number is turned back into text so that names and numbers share one lookup,
                // with its warning. Tokens are kept in the order listed, repeats included.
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

    // {"gauge": G, "x": X, "y": Y}, or {"panel": [X, Y]} when the scenario has a
    // panel. G runs to `last_gauge`.
    MousePoint point(const json& value, const std::string& place, int64_t last_gauge,
                     bool has_panel) const {
        // The presence of "panel" alone selects this form, so {"panel": [10, 20], "x": 3} is
        // refused for its extra key instead of being read as a gauge point.
        if (value.is_object() && value.contains("panel")) {
            if (value.size() != 1) {
                fail(place, "a point on the panel is {\"panel\": [X, Y]} alone");
            }
            const std::string at = place + ".panel";
            if (!has_panel) {
                fail(at, "a point on the panel needs the scenario's \"panel\" (a layout file, "
                         "or \"default\")");
            }
            const json& pixel = value.at("panel");
            if (!pixel.is_array() || pixel.size() != 2) {
                fail(at, "expected [X, Y] in the panel's pixels, got " + json_excerpt(pixel));
            }
            // An empty gauge marks the point as panel pixels. These start at 0, while a gauge's
            // own x and y may be negative.
            return {
                .gauge = std::nullopt,
                .point = {static_cast<int32_t>(whole_number(pixel[0], at + "[0]", 0, INT32_MAX)),
                          static_cast<int32_t>(whole_number(pixel[1], at + "[1]", 0, INT32_MAX))}};
        }
        if (!value.is_object()) {
            fail(place, "expected {\"gauge\": N, \"x\": X, \"y\": Y} or {\"panel\": [X, Y]}");
        }
        check_keys(value, mouse_point, place);
        // Braced initialisers are evaluated from left to right, so a missing "gauge" is reported
        // before a missing "x" or "y". With three gauges and no panel, last_gauge is 2 and gauge 3
        // is out of range.
        return {.gauge = static_cast<std::size_t>(
                    whole_number(member(value, "gauge", place), place + ".gauge", 0, last_gauge)),
                .point = {static_cast<int32_t>(whole_number(member(value, "x", place), place + ".x",
                                                            INT32_MIN, INT32_MAX)),
                          static_cast<int32_t>(whole_number(member(value, "y", place), place + ".y",
                                                            INT32_MIN, INT32_MAX))}};
    }

    RampStep ramp(const json& value, const std::string& place) {
        if (!value.is_object()) {
            fail(place, "expected {\"token\": NAME, \"to\": VALUE, \"updates\": N}");
        }
        check_keys(value, ramp_order, place);
        const json& name = member(value, "token", place);
        if (!name.is_string() && !name.is_number_unsigned()) {
            fail(place + ".token", "expected a token's name or number");
        }
        const std::string key =
            name.is_string() ? name.get<std::string>() : std::to_string(name.get<uint32_t>());
        // A ramp needs at least one update to reach its end, so 0 is refused here although an
        // update step allows it.
        RampStep ramp{.token = token(key, place + ".token"),
                      .from = std::nullopt,
                      .to = 0,
                      .updates = static_cast<int>(whole_number(member(value, "updates", place),
                                                               place + ".updates", 1, 1'000'000))};
        const TokenInfo* info = find_token(ramp.token);
        // A code has no values in between to pass through. A token outside the dictionary has no
        // form to check and is let through as a number.
        if (info != nullptr && is_text_form(info->form)) {
            fail(place + ".token", std::string(info->name) +
                                       " is a code, not a number a ramp can move (set it instead)");
        }
        // Reads either end by its key, so "from" and "to" obey the same checks and their errors
        // name the right one.
        auto ramp_value = [&](const char* end) {
            const std::string at = place + "." + end;
            const json& given = member(value, end, place);
            if (!given.is_number()) {
                fail(at, "expected a number in the token's unit, got " + json_excerpt(given));
            }
            try {
                // An integer token's value comes back as unsigned bits: -5 is held as 4294967291,
                // and the cast through int32_t makes it -5 again. Converted directly, the ramp
                // would head for four thousand million.
                const TokenValue checked = token_value_from_json(info, given);
                // An integer token's whole number, its two's complement read back.
                return std::holds_alternative<double>(checked)
                           ? std::get<double>(checked)
                           : static_cast<double>(static_cast<int32_t>(std::get<uint32_t>(checked)));
            } catch (const BenchError& error) {
                fail(at, error.what());
            }
        };
        ramp.to = ramp_value("to");
        // An absent "from" stays empty, which is not the same as a start at 0.
        if (value.contains("from")) {
            ramp.from = ramp_value("from");
        }
        return ramp;
    }

    PlayStep play(const json& value, const std::string& place) {
        if (!value.is_string()) {
            fail(place, "expected the name of a CSV file, got " + json_excerpt(value));
        }
        // A relative name is taken from the scenario's folder; an absolute one replaces the
        // folder, as the path operator defines.
        const std::filesystem::path file = folder_ / value.get<std::string>();
        try {
            // Each file once, however it is spelt: a scenario naming one file
            // many times costs what its file does.
            std::error_code unknown;
            // Fails for a file that does not exist, among other cases. The path as written then
            // serves as the key, and the loader below reports the real fault.
            std::filesystem::path known = std::filesystem::canonical(file, unknown);
            if (unknown) {
                known = file;
            }
            // The lookup inserts an empty pointer for a new file, and the reference lets the load
            // fill that same slot.
            std::shared_ptr<const FlightRecording>& recording = recordings_[known];
            if (!recording) {
                recording = std::make_shared<const FlightRecording>(
                    load_flight_recording(file, limits_.max_bytes));
                // Added only on the first load, so a file played five times gives its warnings
                // once. The steps share the recording, which therefore outlives the Parser.
                warnings_.insert(warnings_.end(), recording->warnings.begin(),
                                 recording->warnings.end());
            }
            return {recording};
        } catch (const BenchError& error) {
            fail(place, error.what());
        }
    }

    // {"hold": TICKS} or {"hold": {"seconds": S}}.
    Step hold(const json& value, const std::string& at) {
        // A plain number counts repeat ticks and gives a HoldStep; an object gives a
        // TimedHoldStep. So 2 means two ticks, and {"seconds": 2} means two seconds.
        if (!value.is_object()) {
            return HoldStep{static_cast<int>(whole_number(value, at, 0, 1'000'000))};
        }
        if (value.size() != 1 || !value.contains("seconds")) {
            fail(at, "expected a number of repeat ticks or {\"seconds\": S}, got " +
                         json_excerpt(value));
        }
        const double seconds = number(value.at("seconds"), at + ".seconds");
        // Written as a negated range so that a value which compares false with everything, a NaN,
        // would be refused too.
        if (!(seconds > 0 && seconds <= max_step_seconds)) {
            fail(at + ".seconds", "seconds run from above 0 to 86400");
        }
        return TimedHoldStep{seconds};
    }

    // A step, and the time it waits for when it is given "at".
    PlacedStep placed_step(const json& entry, const std::string& place, int64_t last_gauge,
                           bool has_panel) {
        const bool timed = entry.is_object() && entry.contains(step_time_key);
        // With "at" there must be exactly two keys, so {"at": 5} alone is refused here, and the
        // search for the kind below can count on finding one.
        if (!entry.is_object() || entry.size() != (timed ? 2u : 1u)) {
            fail(place, "a step is an object with exactly one key (and \"at\", its time), got " +
                            json_excerpt(entry));
        }
        // The update of 0 only fills the field until step returns the real one.
        PlacedStep placed{.step = UpdateStep{0}, .place = place};
        auto kind = entry.begin();
        if (timed) {
            placed.at = number(entry.at(step_time_key), place + ".at");
            if (*placed.at < 0 || *placed.at > max_step_seconds) {
                fail(place + ".at", "the time on the clock runs from 0 to " +
                                        std::to_string(int(max_step_seconds)) + " seconds");
            }
            // This JSON type iterates keys in sorted order, not in the file's. In {"update": 18,
            // "at": 5} the first key is "at", so the kind is the next one.
            if (kind.key() == step_time_key) {
                ++kind;
            }
        }
        placed.step = step(kind.key(), kind.value(), place, last_gauge, has_panel);
        return placed;
    }

    Step step(const std::string& kind, const json& value, const std::string& place,
              int64_t last_gauge, bool has_panel) {
        // "at" is refused as a kind even where the table has it, because it gives a time and does
        // nothing by itself. It is left out of the listed steps for the same reason.
        if (!scenario_step.has(kind) || kind == step_time_key) {
            fail(place, "unknown step " + excerpt(kind) +
                            " (steps: " + scenario_step.key_list(step_time_key) + ")");
        }
        const std::string at = place + "." + key_place(kind);
        if (kind == "set") {
            if (!value.is_object()) {
                fail(at, "expected an object of token numbers to values");
            }
            SetStep set;
            // Settings come in the sorted order of their keys, not the order written. Two
            // spellings of one token, its number and its name, give two settings.
            for (const auto& [key, setting_value] : value.items()) {
                set.settings.push_back(setting(key, setting_value, at));
            }
            return set;
        }
        if (kind == "update") {
            return UpdateStep{static_cast<int>(whole_number(value, at, 0, 1'000'000))};
        }
        if (kind == "hold") {
            return hold(value, at);
        }
        if (kind == "press") {
            return PressStep{point(value, at, last_gauge, has_panel)};
        }
        if (kind == "click") {
            return ClickStep{point(value, at, last_gauge, has_panel)};
        }
        if (kind == "release") {
            // Only the empty object passes; null, true and [] are refused.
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
            // The comparison is with the JSON value itself, so anything that is not a string also
            // fails here, and the get below is sure of its type.
            if (value != "cruise") {
                fail(at, "unknown preset " + json_excerpt(value) + " (presets: \"cruise\")");
            }
            return PresetStep{value.get<std::string>()};
        }
        if (kind == "ramp") {
            return ramp(value, at);
        }
        if (kind == "play") {
            return play(value, at);
        }
        if (kind == "dump") {
            return dump(value, at);
        }
        // A logic_error, not a BenchError, as no input can be at fault: the table accepted a kind
        // that no branch above handles. A new step needs both its table entry and a branch.
        throw std::logic_error("the step " + kind + " is listed but never read");
    }

    Scenario scenario(const std::string& text) {
        json document;
        try {
            document = parse_json(text, limits_);
        } catch (const JsonFault& fault) {
            // A fault with a byte offset is shown as line and column in the text. Otherwise the
            // fault's own place is used, or "top level" when it has none.
            fail(fault.byte != 0       ? line_and_column(text, fault.byte)
                 : fault.place.empty() ? "top level"
                                       : fault.place,
                 fault.fault);
        }
        if (!document.is_object()) {
            fail("top level", "expected an object with \"gauges\" and \"steps\"");
        }
        check_keys(document, scenario_document, "");
        Scenario scenario{.source = source_};
        if (document.contains("simulator")) {
            const json& simulator = document.at("simulator");
            // A value that is not a string becomes an empty name, which matches no choice and so
            // meets the same error as a wrong name.
            const std::string name = simulator.is_string() ? simulator.get<std::string>() : "";
            if (name != "active" && name != "passive" && !is_simulation_choice(name)) {
                fail("simulator", "expected \"active\", \"passive\", \"bench\" or "
                                  "\"flightgear[:OPTIONS]\", got " +
                                      json_excerpt(simulator));
            }
            // "active" sets only this flag and leaves the simulation unchosen; "bench" or a
            // flightgear choice sets both. Without the key, both keep their defaults.
            scenario.simulated = name != "passive";
            if (is_simulation_choice(name)) {
                scenario.simulation = name;
            }
        }
        if (document.contains("panel")) {
            const json& panel = document.at("panel");
            if (!panel.is_string() || panel.get_ref<const std::string&>().empty()) {
                fail("panel", "expected a panel layout file, or \"default\" for the built-in "
                              "default panel");
            }
            const std::string& name = panel.get_ref<const std::string&>();
            // The built-in panel's name stays a bare word, so it can still be told from a file;
            // other names are taken from the scenario's folder.
            scenario.panel =
                name == default_panel_name ? std::filesystem::path(name) : folder_ / name;
        }
        // With a panel, the gauges may be left out: the layout gives the instances.
        if (!scenario.panel || document.contains("gauges")) {
            const json& gauges = member(document, "gauges", "top level");
            // An empty list passes only beside a panel. Without one there is at least one gauge,
            // which keeps last_gauge below from becoming -1.
            if (!gauges.is_array() || (gauges.empty() && !scenario.panel)) {
                fail("gauges", "expected a non-empty list of gauge names");
            }
            for (std::size_t index = 0; index < gauges.size(); ++index) {
                if (!gauges[index].is_string()) {
                    fail("gauges[" + std::to_string(index) + "]", "expected a gauge name");
                }
                scenario.gauges.push_back(gauges[index].get<std::string>());
            }
        }
        // A panel's layout adds instances of its own, which the run counts.
        const int64_t last_gauge =
            scenario.panel ? int64_t{INT32_MAX} : static_cast<int64_t>(scenario.gauges.size()) - 1;
        if (document.contains("steps")) {
            const json& steps = document.at("steps");
            if (!steps.is_array()) {
                fail("steps", "expected a list of steps");
            }
            for (std::size_t index = 0; index < steps.size(); ++index) {
                // The place is kept with the step as well as used for errors here, and counts from
                // 0: the third step is steps[2].
                scenario.steps.push_back(placed_step(steps[index],
                                                     "steps[" + std::to_string(index) + "]",
                                                     last_gauge, scenario.panel.has_value()));
            }
        }
        // Copied last, once the steps have added theirs; taken earlier, it would miss the warnings
        // of unread tokens and recordings.
        scenario.warnings = warnings_;
        return scenario;
    }

  private:
    std::string source_;
    InputLimits limits_;
    std::filesystem::path folder_;
    std::vector<std::string> warnings_;
    // Keyed by canonical path where there is one, so a.csv and ./a.csv share one entry.
    std::map<std::filesystem::path, std::shared_ptr<const FlightRecording>> recordings_;
};

} // namespace

// Each call has a Parser of its own, so neither warnings nor recordings carry over from one
// scenario to the next.
Scenario parse_scenario(const std::string& text, const std::string& source,
                        const InputLimits& limits, const std::filesystem::path& folder) {
    return Parser(source, limits, folder).scenario(text);
}

Scenario load_scenario(const std::filesystem::path& path, const InputLimits& limits) {
    // Files named inside are looked for beside the scenario: runs/a.json naming b.csv reads
    // runs/b.csv. A bare a.json has an empty parent, which leaves b.csv relative to the working
    // directory.
    return parse_scenario(read_input_file(path, limits.max_bytes), path.string(), limits,
                          path.parent_path());
}

bool is_simulation_choice(std::string_view text) {
    // The colon is part of the prefix, so "flightgearx" is refused. What follows the colon is not
    // checked here.
    return text == "bench" || text == "flightgear" || text.starts_with("flightgear:");
}

// Covers the steps that name their tokens: set, ramp and play. Others, fly and preset among them,
// give an empty list. Repeats within a set step are kept.
std::vector<uint32_t> tokens_set_by(const Step& step) {
    if (const auto* set = std::get_if<SetStep>(&step)) {
        std::vector<uint32_t> tokens;
        for (const TokenSetting& setting : set->settings) {
            tokens.push_back(setting.token);
        }
        return tokens;
    }
    if (const auto* ramp = std::get_if<RampStep>(&step)) {
        return {ramp->token};
    }
    if (const auto* play = std::get_if<PlayStep>(&step)) {
        return play->recording->tokens;
    }
    return {};
}

const char* start_state_name(StartState state) {
    return state == StartState::cruise ? "cruise" : "zero";
}

StartState start_state_named(std::string_view name) {
    // Compares with the names start_state_name gives, so reading and writing cannot drift apart. A
    // new state must be added to this list, to that function and to the message below.
    for (StartState state : {StartState::zero, StartState::cruise}) {
        if (name == start_state_name(state)) {
            return state;
        }
    }
    throw BenchError("unknown start state " + excerpt(name) + " (states: zero, cruise)");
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
    // It always throws. The return type is there only so that the checks below can be written as
    // return statements.
    auto fail = [&](const std::string& fault) -> TokenSetting {
        throw BenchError("--set " + std::string(text) + ": " + fault +
                         " (expected TOKEN=VALUE: 61=120.5, airspeed=120.5, 24=0x1130 or "
                         "nav1_active_frequency=111.30)");
    };
    // The first "=" divides the text, so 61=120.5 gives the key 61 and the value 120.5, and a
    // later "=" would belong to the value.
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return fail("no \"=\"");
    }
    std::string_view key = text.substr(0, equals);
    std::optional<uint32_t> token = token_from_key(key);
    if (!token) {
        return fail("the token \"" + std::string(key) + "\" is not a number nor a token's name");
    }
    // Only the value's conversion is inside the try; the faults above already carry the --set
    // prefix and would otherwise get it twice.
    try {
        return {.token = *token,
                .value = token_value_from_text(find_token(*token), text.substr(equals + 1))};
    } catch (const BenchError& error) {
        return fail(error.what());
    }
}

} // namespace kav::bench
