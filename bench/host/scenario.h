// Scenarios: a panel of gauge instances and a list of steps run on it, as a
// JSON file. Every fault names the file, the place in it and what is wrong.
// Parsed in scenario.cpp, run in scenario_run.cpp, dumped in
// scenario_dump.cpp.
#pragma once

#include "bench/host/flight_recording.h"
#include "bench/host/input.h"
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/token_dictionary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kav::bench {

// The longest a step may run the panel for, or wait: a day.
inline constexpr double max_step_seconds = 86400;

// Where a fly step steers the aircraft. A target left out is held at the value
// the aircraft has when the order is taken up.
struct FlyOrder {
    std::optional<double> heading;        // degrees
    std::optional<std::string> to;        // a station, by frequency or identifier, instead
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
    // The events it was given and does not know, in order: the last
    // unhandled_log_length kept, the rest counted.
    static constexpr std::size_t unhandled_log_length = Panel::event_log_length;
    virtual const EventLog& unhandled() const = 0;
    // Whether it gives the event an effect (or ignores it on purpose).
    virtual bool knows(uint32_t event_id) const = 0;
    // Whether it sets the token on every update, so that a value set by hand
    // holds only until then.
    virtual bool recomputes(uint32_t token) const = 0;
    // The tokens are a recording's or a feed's from now on: it no longer
    // changes them.
    virtual void give(std::span<const uint32_t> tokens) = 0;
    // What it says of itself beside the panel (where its data comes from and
    // whether it arrives), as JSON; null when it has nothing to say.
    virtual nlohmann::json status() const { return nullptr; }
    // Its name in messages: "the simulator", "FlightGear".
    virtual std::string name() const = 0;
    // The module was loaded afresh: its switches, key and selectors stand at
    // their first positions again, and so do the simulation's.
    virtual void module_loaded(TokenStore& tokens) = 0;
};

struct SetStep {
    std::vector<TokenSetting> settings;
};
struct UpdateStep {
    int count;
};
// Where the mouse acts: a point in one instance's background pixels, or a
// point in the pixels of the scenario's panel layout, on the gauge drawn there.
struct MousePoint {
    std::optional<std::size_t> gauge; // none: `point` is in the panel's pixels
    Point point;
};
struct PressStep {
    MousePoint at;
};
// `ticks` repeats of the held rectangle at once, with no update between.
struct HoldStep {
    int ticks;
};
// The press held for `seconds` of panel updates, the rectangle repeating as
// the host's repeat timing has it due (Panel::repeat_due) before each.
struct TimedHoldStep {
    double seconds;
};
struct ReleaseStep {};
struct ClickStep {
    MousePoint at;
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
// Moves a number token in a straight line from its value (or `from`) to
// `to`, in its unit, over `updates` panel updates, setting it before each: the
// last update shows `to`.
struct RampStep {
    uint32_t token;
    std::optional<double> from;
    double to;
    int updates;
};
// Plays a recording: each update's settings, then the update. The steps that
// play one file share its recording, read once.
struct PlayStep {
    std::shared_ptr<const FlightRecording> recording;
};
struct DumpStep {
    std::string label;
    bool all_tokens = false;      // every token set, by name
    std::vector<uint32_t> tokens; // these tokens, by name
};

using Step =
    std::variant<SetStep, UpdateStep, PressStep, HoldStep, TimedHoldStep, ReleaseStep, ClickStep,
                 ServiceStep, FlyStep, PresetStep, RampStep, PlayStep, DumpStep>;

struct PlacedStep {
    Step step;
    std::string place;          // "steps[3]"
    std::optional<double> at{}; // panel updates run first until the clock reads this, in seconds
};

// Whether `text` names a simulation as --sim and a scenario's "simulator"
// take it: "bench", or "flightgear" with or without ":OPTIONS".
bool is_simulation_choice(std::string_view text);

// The tokens a step sets: a set step's, a ramp's, a recording's.
std::vector<uint32_t> tokens_set_by(const Step& step);

// The tokens a run starts from, set once its gauges are built and before the
// panel opens.
enum class StartState {
    zero,   // no token set: every token reads 0
    cruise, // the cruise state (cruise_state.h)
};

// "zero" or "cruise".
const char* start_state_name(StartState state);
// The state of that name; throws BenchError naming the names there are.
StartState start_state_named(std::string_view name);

struct Start {
    StartState state = StartState::zero;
    std::vector<TokenSetting> settings{}; // set over the state's tokens
};

// Sets the start's tokens: the state's, then the settings over them.
void set_start(TokenStore& tokens, const Start& start);

// The panel updates a step of `seconds` takes (a fly step, a timed hold).
int updates_in(double seconds);

// The panel updates to run from the clock's `now` until it reads `seconds`.
// Throws BenchError when the clock is already past it, or it lies more than a
// day on.
int updates_until(double now, double seconds);

// Where a ramp starts: its `from`, else its token's value now.
double ramp_start(const RampStep& ramp, const TokenStore& tokens);
// Sets the ramp's token to what it reads on the `update`-th of its updates
// (1 to ramp.updates), starting from `start`.
void set_ramp_value(TokenStore& tokens, const RampStep& ramp, double start, int update);

// The name by which a scenario's "panel" is the built-in default panel.
inline constexpr std::string_view default_panel_name = "default";

struct Scenario {
    std::string source; // the file name, or a name for a built-in scenario
    std::vector<std::string> gauges{};
    std::vector<PlacedStep> steps{};
    bool simulated = true; // false for "simulator": "passive"
    // The simulation its "simulator" names ("bench", "flightgear:port=5600"),
    // or none for the default.
    std::optional<std::string> simulation{};
    // The layout the scenario's panel is, and its panel points are in: a file
    // (beside the scenario when relative), or default_panel_name.
    std::optional<std::filesystem::path> panel{};
    std::vector<std::string> warnings{}; // "SOURCE: PLACE: WARNING", found while parsing
};

// Parses a scenario. Tokens are named by number or by name; values take the
// token's natural form. Files it names (recordings to play, its panel) are
// found from `folder` when relative. Throws BenchError "SOURCE: PLACE: FAULT".
// The file and the recordings are read within `limits` (size, nesting).
Scenario parse_scenario(const std::string& text, const std::string& source,
                        const InputLimits& limits = {}, const std::filesystem::path& folder = {});
// The file, its names found from its folder.
Scenario load_scenario(const std::filesystem::path& path, const InputLimits& limits = {});

// The layout the scenario names, its gauges checked against `gauges`; none
// when it names none.
std::optional<PanelLayout> scenario_layout(const Scenario& scenario,
                                           const std::map<std::string, Size>& gauges);

// Builds an instance of each of the scenario's gauges, in order; returns
// their indices. Throws BenchError naming the source and the gauge at fault.
std::vector<std::size_t> add_scenario_gauges(const Scenario& scenario, Panel& panel);

// Takes each dump as its step makes it, so that a long run need not hold them
// all; an empty one: the dumps are not made (a run for its drawing).
using DumpSink = std::function<void(const nlohmann::json& dump)>;

// The most work one run of a scenario makes, so that no file, however short,
// costs without end: panel updates (a hold's repeat ticks counted with them,
// each a call into the module) and bytes of dumps as `kavbench run` writes
// them. The defaults hold what the bench's own uses need with room to spare:
// a day of flight is 1,555,200 updates, 10,000 dumps of the default panel
// 223 MB.
struct RunBudget {
    uint64_t updates = 10'000'000;
    uint64_t dump_bytes = uint64_t{1} << 30;

    // The fault of a run that would pass its budget of `updates`.
    std::string updates_fault() const;
    // The fault of a dump that would take the run's dumps past `dump_bytes`.
    std::string dump_bytes_fault() const;
};

// Brings a panel to life, leaving it for its caller to open: builds the
// scenario's gauges first, in order (so that its steps' gauge numbers mean
// its own instances), then with a layout an instance for each of its entries
// that no scenario instance of the same name stands for (place_layout), and
// sets the start. Returns the layout placed, or nothing without one.
std::optional<PlacedLayout> build_panel(Panel& panel, const Scenario* scenario,
                                        const PanelLayout* layout, const Start& start);

// Builds the panel as build_panel does, opens it and runs
// the steps, handing each dump to `sink`. `simulator` is the one behind the
// panel, or null when it has none; fly steps need it. Throws BenchError naming
// the source and the step at fault, and before a step that would take the run
// past the budget's updates.
void run_scenario(const Scenario& scenario, Panel& panel, const DumpSink& sink,
                  ScenarioSimulator* simulator = nullptr, const Start& start = {},
                  const PanelLayout* layout = nullptr, const RunBudget& budget = {});
// The same, returning {"dumps": [...]}: for runs of a few dumps.
nlohmann::json run_scenario(const Scenario& scenario, Panel& panel,
                            ScenarioSimulator* simulator = nullptr, const Start& start = {},
                            const PanelLayout* layout = nullptr);

// What a run of steps tells as it goes, for pictures of the run.
class StepObserver {
  public:
    virtual ~StepObserver() = default;
    // After each panel update a step runs.
    virtual void updated() = 0;
    // After each dump step is recorded.
    virtual void dumped(const DumpStep& step) = 0;
};

// Runs the steps on a panel already built and opened, its first instances
// those the scenario names, in order, and `placed` the layout its panel
// points are in (null when it has none), handing each dump to `sink` and
// telling `observer` (when given) of every update and dump, within the
// budget's updates.
void run_steps(const Scenario& scenario, Panel& panel, const DumpSink& sink,
               ScenarioSimulator* simulator = nullptr, const PlacedLayout* placed = nullptr,
               StepObserver* observer = nullptr, const RunBudget& budget = {});

// The panel updates and dumps that run_steps would run over the scenario's
// steps from `start`, counted without a panel: the steps' updates depend on
// the clock alone, which only the start and the steps set. Throws BenchError
// as run_steps does for a step that waits for a time the clock has passed.
struct StepCount {
    std::size_t updates = 0;
    std::size_t dumps = 0;
};
StepCount count_steps(const Scenario& scenario, const Start& start);

// Sets each token, integers as integers.
void set_tokens(TokenStore& tokens, std::span<const TokenSetting> settings);

// "TOKEN=VALUE" as --set gives it: a token number or name, and a value in the
// token's natural form ("24=0x1130", "nav1_active_frequency=111.30"). Throws
// BenchError naming the text.
TokenSetting parse_token_setting(std::string_view text);

// The warning for a token that no gauge reads, or nothing.
std::optional<std::string> unread_token_warning(uint32_t token);

// An event as a dump shows it: {"id": "0x10390", "name": ..., "value": 0}, the
// name from the event dictionary when it has one.
nlohmann::json sent_event_json(const SentEvent& event);

// One element's results as a dump shows them: its index and kind, then the
// fields of its kind.
nlohmann::json element_result_json(const ElementResult& result);

// One dump: every instance's element results, the events since event number
// `first_event` that the panel still keeps, with their names (and the count of
// those it no longer keeps, "events_omitted", when there are any), the events
// the simulator did not know since its unhandled event number
// `first_unhandled`, likewise ("unhandled_omitted"), and the tokens the step
// names.
nlohmann::json dump_panel(Panel& panel, const DumpStep& step, uint64_t first_event,
                          const ScenarioSimulator* simulator = nullptr,
                          uint64_t first_unhandled = 0);

} // namespace kav::bench
