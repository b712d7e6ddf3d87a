// Scenarios: a panel of gauge instances and a list of steps run on it, as a
// JSON file. Every fault names the file, the place in it and what is wrong.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/token_setting.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kav::bench {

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
struct DumpStep {
    std::string label;
};

using Step = std::variant<SetStep, UpdateStep, PressStep, HoldStep, ReleaseStep, ClickStep,
                          ServiceStep, DumpStep>;

struct PlacedStep {
    Step step;
    std::string place; // "steps[3]"
};

struct Scenario {
    std::string source; // the file name, or a name for a built-in scenario
    std::vector<std::string> gauges;
    std::vector<PlacedStep> steps;
};

// Parses a scenario. Throws BenchError "SOURCE: PLACE: FAULT".
Scenario parse_scenario(const std::string& text, const std::string& source);
Scenario load_scenario(const std::filesystem::path& path);

// Builds the panel, opens it and runs the steps. Returns {"dumps": [...]}.
// Throws BenchError naming the source and the step at fault.
nlohmann::json run_scenario(const Scenario& scenario, Panel& panel);

// Runs the steps on a panel already built and opened, its instances those the
// scenario names, in order. Returns {"dumps": [...]}.
nlohmann::json run_steps(const Scenario& scenario, Panel& panel);

// Sets each token, integers as integers.
void set_tokens(TokenStore& tokens, std::span<const TokenSetting> settings);

// One dump: every instance's element results and the events since event
// number `first_event` that the panel still keeps, with the count of those it
// no longer keeps ("events_omitted") when there are any.
nlohmann::json dump_panel(Panel& panel, const std::string& label, uint64_t first_event);

} // namespace kav::bench
