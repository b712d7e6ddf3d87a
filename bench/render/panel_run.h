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

// The first half of run_panel: the instances built, the start set and the
// panel opened. The layout outlives the result.
PlacedLayout open_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run);
// The second: the scenario's steps, telling `observer` (when given) of each
// of their updates and dumps, then the run's updates.
void run_opened(Panel& panel, const PlacedLayout& placed, const PanelRun& run,
                StepObserver* observer = nullptr);

// How a layout's picture is drawn: `scale` times the layout's size, by day
// or at night (the panel's lamps as its switch strip sets them).
struct DrawingOptions {
    double scale = 1;
    Lighting lighting = Lighting::day;
};

// Each layout entry's instance in its rectangle, `scale` times its size.
std::vector<PlacedGauge> placed_gauges(Panel& panel, const PanelLayout& layout,
                                       const std::vector<std::size_t>& instances, double scale = 1);

// The size of the layout's picture `scale` times its size: its width and
// height times the scale, rounded.
Size picture_size(const PanelLayout& layout, double scale);

// The layout's picture, each entry drawing its instance, of picture_size.
Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances, const DrawingOptions& options = {});

} // namespace kav::bench
