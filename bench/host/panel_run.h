// Bringing a panel layout to life: its gauges built on a panel, the start set,
// a scenario run, updates run.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/scenario.h"

#include <optional>
#include <vector>

namespace kav::bench {

// The start is the state with the overrides over it, set before the panel
// opens.
struct PanelRun {
    std::optional<Scenario> scenario;       // its steps run from the start
    StartState state = StartState::cruise;  // the start's tokens
    std::vector<TokenSetting> overrides;    // the start's settings over them
    int updates = 18;                       // panel updates before the picture: one second
    ScenarioSimulator* simulator = nullptr; // the one behind the panel; null when it has none
    RunBudget budget{};                     // the most work the scenario's steps make
};

// Builds the instances the layout draws and runs them: the panel built as
// build_panel builds it (the n-th entry of a name draws the scenario's n-th
// instance of it), opened, the scenario's steps and the updates run. Returns
// the instance of each layout entry.
std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run);

// The first half of run_panel: the instances built, the start set and the
// panel opened. The layout outlives the result.
PlacedLayout open_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run);
// The second: the scenario's steps, telling `observer` (when given) of each
// of their updates and dumps, then the run's updates.
void run_opened(Panel& panel, const PlacedLayout& placed, const PanelRun& run,
                StepObserver* observer = nullptr);

} // namespace kav::bench
