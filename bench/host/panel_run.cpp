/*
 * Runs a panel in two halves: open_panel builds the gauges and opens the panel, then run_opened
 * plays the scenario against that same layout before the plain updates.
 */
#include "bench/host/panel_run.h"

namespace kav::bench {

PlacedLayout open_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    PlacedLayout placed = *build_panel(panel, run.scenario ? &*run.scenario : nullptr, &layout,
                                       {.state = run.state, .settings = run.overrides});
    panel.open();
    return placed;
}

void run_opened(Panel& panel, const PlacedLayout& placed, const PanelRun& run,
                StepObserver* observer) {
    if (run.scenario) {
        run_steps(*run.scenario, panel, {}, run.simulator, &placed, observer, run.budget);
    }
    panel.update(run.updates);
}

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    PlacedLayout placed = open_panel(panel, layout, run);
    run_opened(panel, placed, run);
    // A member of a local is not moved implicitly on return; without the move the vector would be
    // copied.
    return std::move(placed.instances);
}

} // namespace kav::bench
