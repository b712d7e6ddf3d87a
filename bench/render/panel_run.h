// Bringing a panel layout to life: its gauges built on a panel, the start set,
// a scenario run, updates run; then the picture drawn.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/scenario.h"
#include "bench/render/lighting.h"
#include "bench/render/renderer.h"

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
};

// Builds the instances the layout draws and runs them: the scenario's gauges
// first (so that its steps' gauge numbers mean its own instances), then one
// instance for each layout entry that no scenario instance of the same name
// stands for (the n-th entry of a name draws the scenario's n-th instance of
// it); then the start, opening the panel, the scenario's steps and the
// updates. Returns the instance of each layout entry.
std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run);

// How a layout's picture is drawn: `scale` times the layout's size, by day
// or at night (the panel's lamps as its switch strip sets them).
struct DrawingOptions {
    double scale = 1;
    Lighting lighting = Lighting::day;
};

// Each layout entry's instance in its rectangle, `scale` times its size.
std::vector<PlacedGauge> placed_gauges(Panel& panel, const PanelLayout& layout,
                                       const std::vector<std::size_t>& instances, double scale = 1);

// The layout's picture, each entry drawing its instance: the layout's width
// and height times the scale, rounded.
Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances, const DrawingOptions& options = {});

} // namespace kav::bench
