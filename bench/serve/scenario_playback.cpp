#include "bench/serve/scenario_playback.h"

#include <cmath>
#include <utility>

namespace kav::bench {

ScenarioPlayback::ScenarioPlayback(Scenario scenario) : scenario_(std::move(scenario)) {}

std::vector<std::string> ScenarioPlayback::before_update(Panel& panel,
                                                         ScenarioSimulator* simulator) {
    std::vector<std::string> dumps;
    while (updates_left_ == 0 && next_ < scenario_.steps.size()) {
        current_ = next_++;
        const PlacedStep& placed = scenario_.steps[current_];
        // Each step runs as a scenario of its own, so that it does what a
        // batch run does and its faults name the same place; the updates of
        // update and fly steps are left to the loop.
        Scenario single{.source = scenario_.source, .steps = {placed}};
        if (const auto* update = std::get_if<UpdateStep>(&placed.step)) {
            updates_left_ = update->count;
            continue;
        }
        if (const auto* dump = std::get_if<DumpStep>(&placed.step)) {
            dumps.push_back(dump->label);
            continue;
        }
        if (const auto* fly = std::get_if<FlyStep>(&placed.step)) {
            single.steps.front().step = FlyStep{.order = fly->order, .seconds = 0};
            updates_left_ = static_cast<int>(std::lround(fly->seconds / Panel::update_period));
        }
        try {
            run_steps(single, panel, simulator);
        } catch (...) {
            next_ = scenario_.steps.size();
            updates_left_ = 0;
            throw;
        }
    }
    if (updates_left_ > 0) {
        --updates_left_;
    }
    return dumps;
}

} // namespace kav::bench
