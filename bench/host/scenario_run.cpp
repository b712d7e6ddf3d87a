/*
 * Carries out a scenario's steps on a panel, or only counts what they would do. build_panel adds
 * the gauges, places the layout and sets the start tokens; the panel is then opened, and run_steps
 * sends each step to StepRunner. The runner is a template over its target, so count_steps can put
 * a StepClock in the panel's place and share the same update arithmetic. Updates and hold ticks
 * are charged to a budget before they are made, and a fault stops the run with the step's place in
 * its message.
 */
#include "bench/host/scenario.h"

#include "bench/host/cruise_state.h"
#include "bench/host/error.h"
#include "bench/host/text.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <type_traits>

namespace kav::bench {

using nlohmann::json;

namespace {

// Seconds within which the clock counts as at a time.
constexpr double clock_tolerance = 1e-9;

// Used in fault messages, with three decimals: 12.5 gives "12.500".
std::string seconds_text(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << seconds;
    return text.str();
}

// What steps come to without a panel: the tokens they and the start set,
// and the clock their updates run, which depends on nothing else; the mouse
// and service steps act on nothing.
class StepClock {
  public:
    // The start goes in first because the clock and a ramp's default start are both read from the
    // tokens.
    explicit StepClock(const Start& start) { set_start(tokens_, start); }

    TokenStore& tokens() { return tokens_; }
    double time() const { return tokens_.number(tokens::simulation_time); }
    void update(int count = 1) {
        for (int done = 0; done < count; ++done) {
            // The time is read back from its token at each update, so a step that sets the clock
            // token affects the advance that follows.
            tokens_.set(tokens::simulation_time, clock_.advance(time()));
        }
    }
    // These empty methods match the calls StepRunner makes on a Panel, so the one template
    // compiles for both targets.
    void press(std::size_t, Point) {}
    void hold(int) {}
    void repeat_due() {}
    void release() {}
    void click(std::size_t, Point) {}
    void service(int32_t) {}

  private:
    TokenStore tokens_;
    UpdateClock clock_;
};

// Runs steps on a panel, keeping count of what each dump has already shown;
// or on a StepClock, counting what a run on a panel would update and dump.
template <class Target> class StepRunner {
    static constexpr bool on_panel = std::is_same_v<Target, Panel>;

  public:
    // The panel, sink and budget are kept by reference, so they must outlive the runner.
    StepRunner(Target& panel, const DumpSink& sink, ScenarioSimulator* simulator,
               const PlacedLayout* placed, StepObserver* observer, const RunBudget& budget)
        : panel_(panel), sink_(sink), simulator_(simulator), placed_(placed), observer_(observer),
          budget_(budget) {}

    // Panel updates until the clock reads `seconds`.
    void wait_until(double seconds) {
        const int updates = updates_until(panel_.time(), seconds);
        spend(updates);
        update(updates);
    }

    void operator()(const SetStep& step) { set_tokens(panel_.tokens(), step.settings); }
    void operator()(const UpdateStep& step) {
        spend(step.count);
        update(step.count);
    }
    void operator()(const PressStep& step) {
        const auto [gauge, point] = target(step.at);
        panel_.press(gauge, point);
    }
    void operator()(const HoldStep& step) {
        // Ticks are charged like updates, but no update is made, so the observer hears nothing and
        // count_steps does not count them.
        spend(step.ticks);
        panel_.hold(step.ticks);
    }
    // Its updates, and the repeat each may make (the timing makes at most
    // one an update).
    void operator()(const TimedHoldStep& step) {
        const int updates = updates_in(step.seconds);
        // A hold of 180 updates is charged 360, for the most repeats it could make. The cast comes
        // before the doubling so that the product is not formed as an int.
        spend(2 * static_cast<uint64_t>(updates));
        for (int done = updates; done > 0; --done) {
            panel_.repeat_due();
            update();
        }
    }
    void operator()(const ReleaseStep&) { panel_.release(); }
    void operator()(const ClickStep& step) {
        const auto [gauge, point] = target(step.at);
        panel_.click(gauge, point);
    }
    void operator()(const ServiceStep& step) { panel_.service(step.service_id); }
    void operator()(const PresetStep&) { set_tokens(panel_.tokens(), cruise_state()); }
    void operator()(const FlyStep& step) {
        // The test for on_panel lets count_steps, which has no simulator, count a fly step instead
        // of failing on it.
        if (on_panel && simulator_ == nullptr) {
            throw BenchError("a fly step needs the simulator, and this run is passive");
        }
        const int updates = updates_in(step.seconds);
        // Charged before the order is given, so a step over the budget leaves the aircraft's
        // orders as they were.
        spend(updates);
        if constexpr (on_panel) {
            simulator_->fly(step.order);
        }
        update(updates);
    }
    void operator()(const RampStep& step) {
        spend(step.updates);
        // Read once before the loop, since the loop overwrites the token it may come from.
        // Counting then begins at 1, so the first update already shows movement and the last shows
        // the end value.
        const double start = ramp_start(step, panel_.tokens());
        for (int done = 1; done <= step.updates; ++done) {
            set_ramp_value(panel_.tokens(), step, start, done);
            update();
        }
    }
    void operator()(const PlayStep& step) {
        const std::size_t updates = playback_updates(*step.recording);
        spend(updates);
        // A plain test is enough here: the simulator pointer has the same type for both targets
        // and is null when counting.
        if (on_panel && simulator_ != nullptr) {
            simulator_->give(step.recording->tokens);
        }
        for (std::size_t row = 0; row < updates; ++row) {
            if constexpr (on_panel) {
                // A row's mouse actions come before its values and its update, as a session's row
                // holds the actions gathered up to that update. Counting skips the actions but
                // still sets the values, because later ramps and timed steps may read them.
                for (const PanelAction& action : playback_actions(*step.recording, row)) {
                    perform(panel_, action);
                }
            }
            set_tokens(panel_.tokens(), playback_settings(*step.recording, row));
            update();
        }
    }
    void operator()(const DumpStep& step) {
        if constexpr (on_panel) {
            if (sink_) {
                sink_(dump_panel(panel_, step, first_event_, simulator_, first_unhandled_));
            }
            // The marks move even without a sink, so each dump covers just the events since the
            // dump step before it.
            first_event_ = panel_.event_count();
            first_unhandled_ = simulator_ != nullptr ? simulator_->unhandled().count() : 0;
        }
        if (observer_ != nullptr) {
            observer_->dumped(step);
        }
    }

  private:
    // Takes `updates` from the budget before a step makes them, so that a
    // step that would pass it does nothing.
    void spend(uint64_t updates) {
        // spent_ grows only after this test and so never exceeds the budget, which keeps the
        // subtraction from wrapping; adding the two sides could overflow. With a budget of 1000
        // and 990 spent, 10 more pass and 11 are refused.
        if (updates > budget_.updates - spent_) {
            throw BenchError(budget_.updates_fault());
        }
        spent_ += updates;
    }

    // `count` panel updates, each told to the observer.
    void update(int count = 1) {
        // Without an observer the whole count goes to the panel in one call; with one, updates go
        // singly so that each can be reported after it is made.
        if (observer_ == nullptr) {
            panel_.update(count);
            return;
        }
        for (int done = 0; done < count; ++done) {
            panel_.update();
            observer_->updated();
        }
    }

    // The instance and the point in its pixels that a mouse point names.
    std::pair<std::size_t, Point> target(const MousePoint& at) const {
        // A point that names its gauge is already in that gauge's pixels. When counting, a panel
        // point comes out as gauge 0, which does no harm because StepClock ignores it.
        if (at.gauge || !on_panel) {
            return {at.gauge.value_or(0), at.point};
        }
        const std::string where =
            "panel point " + std::to_string(at.point.x) + "," + std::to_string(at.point.y);
        if (placed_ == nullptr) {
            throw BenchError(where + ": this run draws no panel layout");
        }
        // gauge_at needs a real Panel, so the call is compiled only for that target. The null
        // result is there for the other, which has returned above.
        const std::optional<PanelHit> hit = [&]() -> std::optional<PanelHit> {
            if constexpr (on_panel) {
                return gauge_at(*placed_, panel_, at.point);
            }
            return std::nullopt;
        }();
        if (!hit) {
            throw BenchError("no gauge lies at " + where + " of " + placed_->layout->source + " (" +
                             std::to_string(placed_->layout->width) + " x " +
                             std::to_string(placed_->layout->height) + ")");
        }
        return {hit->instance, hit->point};
    }

    Target& panel_;
    const DumpSink& sink_;
    ScenarioSimulator* simulator_;
    const PlacedLayout* placed_;
    StepObserver* observer_;
    const RunBudget& budget_;
    uint64_t spent_ = 0; // updates and hold ticks so far
    // Starting from zero, the first dump also covers events sent before the first step.
    uint64_t first_event_ = 0;
    uint64_t first_unhandled_ = 0;
};

} // namespace

// The type held by each setting chooses the integer or the number setter. Settings apply in order,
// so a later one for the same token wins.
void set_tokens(TokenStore& tokens, std::span<const TokenSetting> settings) {
    for (const TokenSetting& setting : settings) {
        if (const auto* integer = std::get_if<uint32_t>(&setting.value)) {
            tokens.set_integer(setting.token, *integer);
        } else {
            tokens.set(setting.token, std::get<double>(setting.value));
        }
    }
}

// Returns instance indices in the order of the scenario's gauges, which place_layout needs to
// match entries to instances. If one fails, those added before it stay in the panel.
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

void set_start(TokenStore& tokens, const Start& start) {
    if (start.state == StartState::cruise) {
        set_tokens(tokens, cruise_state());
    }
    // Applied after the cruise state, so an explicit setting overrides the preset's value.
    set_tokens(tokens, start.settings);
}

// Rounds to the nearest whole update, so a time shorter than half an update period gives none.
int updates_in(double seconds) {
    return static_cast<int>(std::lround(seconds / Panel::update_period));
}

int updates_until(double now, double seconds) {
    if (now > seconds + clock_tolerance) {
        throw BenchError("at " + seconds_text(seconds) + " s, but the clock already reads " +
                         seconds_text(now) + " s");
    }
    // Rounds up so that the clock reaches the time, less a tolerance that absorbs floating-point
    // error: 36.0000000004 updates gives 36, while 36.2 gives 37. A time the clock already reads
    // gives 0.
    const double updates = std::ceil((seconds - now) * Panel::updates_per_second - clock_tolerance);
    // Tested while still a double, because converting a value too large for an int is undefined.
    if (updates > max_step_seconds * Panel::updates_per_second) {
        throw BenchError("at " + seconds_text(seconds) +
                         " s lies more than a day after the clock's " + seconds_text(now) + " s");
    }
    return static_cast<int>(updates);
}

double ramp_start(const RampStep& ramp, const TokenStore& tokens) {
    if (ramp.from) {
        return *ramp.from;
    }
    // Integer tokens are stored unsigned but ramped as signed: a stored 0xFFFFFFFE starts the ramp
    // at -2.
    return TokenStore::is_integer_token(ramp.token)
               ? static_cast<int32_t>(tokens.integer(ramp.token))
               : tokens.number(ramp.token);
}

void set_ramp_value(TokenStore& tokens, const RampStep& ramp, double start, int update) {
    // The last update takes the end value itself, free of rounding. From 0 to 10 in 4 updates the
    // values are 2.5, 5, 7.5 and 10; an integer token gets 3, 5, 8 and 10, since lround takes
    // halves away from zero.
    const double value =
        update == ramp.updates ? ramp.to : start + (ramp.to - start) * update / ramp.updates;
    if (TokenStore::is_integer_token(ramp.token)) {
        tokens.set_integer(ramp.token,
                           static_cast<uint32_t>(static_cast<int32_t>(std::lround(value))));
    } else {
        tokens.set(ramp.token, value);
    }
}

// The scenario's gauges must exist before the layout is placed, because the layout is given their
// instances. The panel is left unopened, with its start tokens set, and the result is empty when
// there is no layout.
std::optional<PlacedLayout> build_panel(Panel& panel, const Scenario* scenario,
                                        const PanelLayout* layout, const Start& start) {
    const std::vector<std::size_t> instances =
        scenario != nullptr ? add_scenario_gauges(*scenario, panel) : std::vector<std::size_t>{};
    std::optional<PlacedLayout> placed;
    if (layout != nullptr) {
        placed = place_layout(panel, *layout, instances);
    }
    set_start(panel.tokens(), start);
    return placed;
}

std::string RunBudget::updates_fault() const {
    return "this step would take the run past " + grouped(updates) +
           " updates and hold ticks, the most it makes (--max-updates raises it)";
}

std::string RunBudget::dump_bytes_fault() const {
    return "this dump would take the run's dumps past " + grouped(dump_bytes) +
           " bytes, the most it writes (--max-dump-bytes raises it)";
}

void run_scenario(const Scenario& scenario, Panel& panel, const DumpSink& sink,
                  ScenarioSimulator* simulator, const Start& start, const PanelLayout* layout,
                  const RunBudget& budget) {
    const std::optional<PlacedLayout> placed = build_panel(panel, &scenario, layout, start);
    panel.open();
    // The runner gets a pointer to the local placement, which therefore has to live until the
    // steps are done.
    run_steps(scenario, panel, sink, simulator, placed ? &*placed : nullptr, nullptr, budget);
}

json run_scenario(const Scenario& scenario, Panel& panel, ScenarioSimulator* simulator,
                  const Start& start, const PanelLayout* layout) {
    json dumps = json::array();
    run_scenario(
        scenario, panel, [&dumps](const json& dump) { dumps.push_back(dump); }, simulator, start,
        layout);
    return {{"dumps", dumps}};
}

// An empty result means the scenario names no panel; load faults are given the scenario's name and
// the key.
std::optional<PanelLayout> scenario_layout(const Scenario& scenario,
                                           const std::map<std::string, Size>& gauges) {
    if (!scenario.panel) {
        return std::nullopt;
    }
    try {
        return *scenario.panel == default_panel_name ? default_panel_layout(gauges)
                                                     : load_panel_layout(*scenario.panel, gauges);
    } catch (const BenchError& error) {
        throw BenchError(scenario.source + ": panel: " + error.what());
    }
}

// The steps run by `runner`, a fault named by the step at fault.
template <class Target> void run_steps_with(const Scenario& scenario, StepRunner<Target>& runner) {
    for (const PlacedStep& placed : scenario.steps) {
        try {
            // The wait lies inside the try, so a time already past is reported at its step like
            // any other fault.
            if (placed.at) {
                runner.wait_until(*placed.at);
            }
            // The runner is passed as an lvalue, so the spent budget and the dump marks carry over
            // from step to step.
            std::visit(runner, placed.step);
        } catch (const BenchError& error) {
            throw BenchError(scenario.source + ": " + placed.place + ": " + error.what());
        }
    }
}

void run_steps(const Scenario& scenario, Panel& panel, const DumpSink& sink,
               ScenarioSimulator* simulator, const PlacedLayout* placed_layout,
               StepObserver* observer, const RunBudget& budget) {
    StepRunner runner(panel, sink, simulator, placed_layout, observer, budget);
    run_steps_with(scenario, runner);
}

// Runs the steps on a StepClock under the default budget. Clock and budget faults are thrown as in
// a real run; those that need a panel, layout or simulator do not arise.
StepCount count_steps(const Scenario& scenario, const Start& start) {
    // Counts what the runner tells.
    class Counter : public StepObserver {
      public:
        void updated() override { ++count.updates; }
        void dumped(const DumpStep&) override { ++count.dumps; }
        StepCount count;
    } counter;
    StepClock clock(start);
    const DumpSink no_dumps;
    const RunBudget budget;
    StepRunner runner(clock, no_dumps, nullptr, nullptr, &counter, budget);
    run_steps_with(scenario, runner);
    return counter.count;
}

} // namespace kav::bench
