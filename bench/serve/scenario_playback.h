// A scenario played at the panel's own pace: the steps that take no time run
// at once, an update step of N updates takes N of the loop's updates, a fly
// step its seconds of them; pausing or stepping the loop pauses or steps the
// scenario with it.
#pragma once

#include "bench/host/scenario.h"

#include <cstddef>
#include <optional>
#include <string>

namespace kav::bench {

class ScenarioPlayback {
  public:
    explicit ScenarioPlayback(Scenario scenario);

    const Scenario& scenario() const { return scenario_; }

    // Runs what is due before the panel's next update: every step that takes
    // no time up to the next update or fly step, whose first update then
    // begins (a fly step gives the simulator its order). The caller runs that
    // update. Returns the labels of the dumps passed. Throws BenchError
    // "SOURCE: PLACE: FAULT"; the playback is then finished.
    std::vector<std::string> before_update(Panel& panel, ScenarioSimulator* simulator);

    bool finished() const { return next_ == scenario_.steps.size() && updates_left_ == 0; }
    // The step now running (or next to run), counted from 0, and the updates
    // it has left.
    std::size_t step() const { return current_; }
    int updates_left() const { return updates_left_; }

  private:
    Scenario scenario_;
    std::size_t next_ = 0;    // the first step not yet begun
    std::size_t current_ = 0; // the step whose updates are running
    int updates_left_ = 0;
};

} // namespace kav::bench
