/*
 * Spreads a scenario's steps over the loop's updates, with before_update called once ahead of
 * each. A call begins steps until one claims updates, does that step's work for the coming update
 * and counts it off; later calls carry on with it until none are left. begin sets what running_
 * holds, and before_update acts on it.
 */
#include "bench/serve/scenario_playback.h"

#include "bench/host/error.h"

#include <utility>

namespace kav::bench {

ScenarioPlayback::ScenarioPlayback(Scenario scenario) : scenario_(std::move(scenario)) {}

std::vector<std::string> ScenarioPlayback::before_update(Panel& panel, ScenarioSimulator* simulator,
                                                         const PlacedLayout& placed) {
    std::vector<std::string> dumps;
    try {
        // begin is also false when a step's time has already come; next_ has not moved then, so
        // the next turn begins the same step again, without the wait.
        while (updates_left_ == 0 && next_ < scenario_.steps.size() &&
               !begin(panel, simulator, placed, dumps)) {
        }
        if (updates_left_ > 0) {
            if (const auto* ramping = std::get_if<Ramping>(&running_)) {
                // A ramp counts from 1 and a recording from 0: a ramp of 4 updates is passed 1, 2,
                // 3 and 4.
                set_ramp_value(panel.tokens(), *ramping->ramp, ramping->start, updates_done_ + 1);
            } else if (const auto* playing = std::get_if<Playing>(&running_)) {
                const FlightRecording& recording = *playing->play->recording;
                for (const PanelAction& action : playback_actions(recording, updates_done_)) {
                    perform(panel, action);
                }
                set_tokens(panel.tokens(), playback_settings(recording, updates_done_));
            } else if (std::holds_alternative<Holding>(running_)) {
                panel.repeat_due();
            }
            // After the last step's last update is counted off, finished() holds although the
            // caller has yet to run that update.
            ++updates_done_;
            --updates_left_;
        }
    } catch (...) {
        finish();
        throw;
    }
    return dumps;
}

bool ScenarioPlayback::begin(Panel& panel, ScenarioSimulator* simulator, const PlacedLayout& placed,
                             std::vector<std::string>& dumps) {
    const PlacedStep& step = scenario_.steps[next_];
    current_ = next_;
    running_ = Waiting{};
    updates_done_ = 0;
    // A timed step comes through here twice: first to claim the updates of its wait, leaving next_
    // alone, then with waited_ set to run the step itself.
    if (step.at && !waited_) {
        waited_ = true;
        try {
            updates_left_ = updates_until(panel.time(), *step.at);
        } catch (const BenchError& error) {
            throw BenchError(scenario_.source + ": " + step.place + ": " + error.what());
        }
        return updates_left_ > 0;
    }
    waited_ = false;
    ++next_;
    // A step that takes no time runs as a scenario of its own, so that it does
    // what a batch run does and its faults name the same place.
    Scenario single{.source = scenario_.source, .steps = {step}};
    single.steps.front().at.reset();
    if (const auto* update = std::get_if<UpdateStep>(&step.step)) {
        updates_left_ = update->count;
    } else if (const auto* dump = std::get_if<DumpStep>(&step.step)) {
        dumps.push_back(dump->label);
    } else if (const auto* fly = std::get_if<FlyStep>(&step.step)) {
        single.steps.front().step = FlyStep{.order = fly->order, .seconds = 0};
        run_steps(single, panel, {}, simulator, &placed);
        updates_left_ = updates_in(fly->seconds);
    } else if (const auto* hold = std::get_if<TimedHoldStep>(&step.step)) {
        running_ = Holding{};
        updates_left_ = updates_in(hold->seconds);
    } else if (const auto* ramp = std::get_if<RampStep>(&step.step)) {
        // The start is read once, before the ramp changes any token. The pointer leads into
        // scenario_.steps, which must stay unchanged while the step runs.
        running_ = Ramping{.ramp = ramp, .start = ramp_start(*ramp, panel.tokens())};
        updates_left_ = ramp->updates;
    } else if (const auto* play = std::get_if<PlayStep>(&step.step)) {
        running_ = Playing{.play = play};
        if (simulator != nullptr) {
            simulator->give(play->recording->tokens);
        }
        updates_left_ = static_cast<int>(playback_updates(*play->recording));
    } else {
        run_steps(single, panel, {}, simulator, &placed);
    }
    return updates_left_ > 0;
}

// Leaves current_ alone, so step() still tells where a failed playback stopped.
void ScenarioPlayback::finish() {
    next_ = scenario_.steps.size();
    updates_left_ = 0;
    running_ = Waiting{};
}

} // namespace kav::bench
