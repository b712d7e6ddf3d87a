// Bringing a panel layout to life: its gauges built on a panel, the default
// cruise state set, a scenario and overrides applied, updates run; then the
// picture drawn.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/render/panel_layout.h"
#include "bench/render/renderer.h"

#include <optional>
#include <vector>

namespace kav::bench {

struct PanelRun {
    std::optional<Scenario> scenario;       // its steps run after the cruise state
    std::vector<TokenSetting> overrides;    // set after the scenario
    int updates = 18;                       // panel updates before the picture: one second
    ScenarioSimulator* simulator = nullptr; // the one behind the panel; null when it has none
};

// Builds the instances the layout draws: the scenario's gauges first (so that
// its steps' gauge numbers mean its own instances), then one instance for each
// layout entry that no scenario instance of the same name stands for (the
// n-th entry of a name draws the scenario's n-th instance of it). Returns the
// instance of each layout entry. `scenario` may be null.
std::vector<std::size_t> add_layout_instances(Panel& panel, const PanelLayout& layout,
                                              const Scenario* scenario);

// Builds the instances (add_layout_instances) and runs them: the cruise state,
// opening the panel, the scenario's steps, the overrides and the updates.
// Returns the instance of each layout entry.
std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run);

// The layout's picture, each entry drawing its instance.
Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances);

} // namespace kav::bench
