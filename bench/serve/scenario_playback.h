// A scenario played at the panel's own pace: the steps that take no time run
// at once; an update step of N updates takes N of the loop's updates, a fly
// step and a timed hold their seconds of them, a ramp its updates and a
// recording its rows, and
// a step timed "at" a moment waits for the clock; pausing or stepping the loop
// pauses or steps the scenario with it.
#pragma once

#include "bench/host/panel_layout.h"
#include "bench/host/scenario.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace kav::bench {

class ScenarioPlayback {
  public:
    explicit ScenarioPlayback(Scenario scenario);

    const Scenario& scenario() const { return scenario_; }

    // Runs what is due before the panel's next update: every step that takes
    // no time up to the next one that takes updates, whose first update then
    // begins (a fly step gives the simulator its order, a ramp or a recording
    // sets its tokens for that update). The caller runs that update. Panel
    // points are in `placed`'s pixels. Returns the labels of the dumps passed.
    // Throws BenchError "SOURCE: PLACE: FAULT"; the playback is then finished.
    std::vector<std::string> before_update(Panel& panel, ScenarioSimulator* simulator,
                                           const PlacedLayout& placed);

    bool finished() const { return next_ == scenario_.steps.size() && updates_left_ == 0; }
    // The step now running (or next to run), counted from 0, and the updates
    // it has left.
    std::size_t step() const { return current_; }
    int updates_left() const { return updates_left_; }

  private:
    // What the running step does before each of its updates.
    struct Waiting {}; // nothing: an update or fly step, or the wait for a step's time
    struct Ramping {
        const RampStep* ramp;
        double start;
    };
    struct Playing {
        const PlayStep* play;
    };
    struct Holding {}; // the press repeats as it falls due

    // Begins the next step; false when it takes no updates and is done.
    bool begin(Panel& panel, ScenarioSimulator* simulator, const PlacedLayout& placed,
               std::vector<std::string>& dumps);
    void finish();

    Scenario scenario_;
    std::size_t next_ = 0;    // the first step not yet begun
    std::size_t current_ = 0; // the step whose updates are running
    bool waited_ = false;     // the wait for the next step's time is over
    std::variant<Waiting, Ramping, Playing, Holding> running_ = Waiting{};
    int updates_done_ = 0; // of the running step
    int updates_left_ = 0;
};

} // namespace kav::bench
