// Scenarios: a panel of gauge instances and a list of steps run on it, as a
// JSON file. Every fault names the file, the place in it and what is wrong.
#pragma once

#include "bench/host/input.h"
#include "bench/host/module_library.h"
#include "bench/host/panel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kav::bench {

struct TokenSetting {
    uint32_t token;
    std::variant<double, uint32_t> value; // a number, or an integer given as text ("0x1130")
};

// Where a fly step steers the aircraft. A target left out is held at the value
// the aircraft has when the order is taken up.
struct FlyOrder {
    std::optional<double> heading;        // degrees
    std::optional<double> airspeed;       // knots
    std::optional<double> altitude;       // feet
    std::optional<double> vertical_speed; // feet per minute, the most the climb or descent takes
    double slip = 0; // degrees of sideslip, positive with the nose left of the path (ball right)
};

// The simulator behind a scenario's panel: besides stepping with the panel,
// fly steps steer it, and dumps report the events it did not know.
class ScenarioSimulator : public Simulation {
  public:
    // Holds until the next order.
    virtual void fly(const FlyOrder& order) = 0;
    // Every event it was given and does not know, in order.
    virtual const std::vector<SentEvent>& unhandled() const = 0;
};

struct SetStep {
    std::vector<TokenSetting> settings;
};
struct UpdateStep {
    int count;
};
struct PressStep {
    std::size_t gauge;
    Point point;
};
struct HoldStep {
    int ticks;
};
struct ReleaseStep {};
struct ClickStep {
    std::size_t gauge;
    Point point;
};
struct ServiceStep {
    int32_t service_id;
};
// Flies the order for `seconds` of panel updates.
struct FlyStep {
    FlyOrder order;
    double seconds;
};
// Sets the tokens of a named state: "cruise".
struct PresetStep {
    std::string name;
};
struct DumpStep {
    std::string label;
    bool all_tokens = false;      // every token set, by name
    std::vector<uint32_t> tokens; // these tokens, by name
};

using Step = std::variant<SetStep, UpdateStep, PressStep, HoldStep, ReleaseStep, ClickStep,
                          ServiceStep, FlyStep, PresetStep, DumpStep>;

struct PlacedStep {
    Step step;
    std::string place; // "steps[3]"
};

struct Scenario {
    std::string source; // the file name, or a name for a built-in scenario
    std::vector<std::string> gauges{};
    std::vector<PlacedStep> steps{};
    bool simulated = true;               // false for "simulator": "passive"
    std::vector<std::string> warnings{}; // "SOURCE: PLACE: WARNING", found while parsing
};

// Parses a scenario. Tokens are named by number or by name; values take the
// token's natural form. Throws BenchError "SOURCE: PLACE: FAULT".
// The file is read within `limits` (its size, its nesting).
Scenario parse_scenario(const std::string& text, const std::string& source,
                        const InputLimits& limits = {});
Scenario load_scenario(const std::filesystem::path& path, const InputLimits& limits = {});

// Builds an instance of each of the scenario's gauges, in order; returns
// their indices. Throws BenchError naming the source and the gauge at fault.
std::vector<std::size_t> add_scenario_gauges(const Scenario& scenario, Panel& panel);

// Builds the panel, opens it and runs the steps. Returns {"dumps": [...]}.
// `simulator` is the one behind the panel, or null when it has none; fly
// steps need it. Throws BenchError naming the source and the step at fault.
nlohmann::json run_scenario(const Scenario& scenario, Panel& panel,
                            ScenarioSimulator* simulator = nullptr);

// Runs the steps on a panel already built and opened, its instances those the
// scenario names, in order. Returns {"dumps": [...]}.
nlohmann::json run_steps(const Scenario& scenario, Panel& panel,
                         ScenarioSimulator* simulator = nullptr);

// Sets each token, integers as integers.
void set_tokens(TokenStore& tokens, std::span<const TokenSetting> settings);

// "TOKEN=VALUE" as --set gives it: a token number or name, and a value in the
// token's natural form ("24=0x1130", "nav1_active_frequency=111.30"). Throws
// BenchError naming the text.
TokenSetting parse_token_setting(std::string_view text);

// The warning for a token that no gauge reads, or nothing.
std::optional<std::string> unread_token_warning(uint32_t token);

// One dump: every instance's element results, the events since event number
// `first_event` that the panel still keeps, with their names (and the count of
// those it no longer keeps, "events_omitted", when there are any), the events
// the simulator did not know since `first_unhandled`, and the tokens the step
// names.
nlohmann::json dump_panel(Panel& panel, const DumpStep& step, uint64_t first_event,
                          const ScenarioSimulator* simulator = nullptr,
                          std::size_t first_unhandled = 0);

} // namespace kav::bench
