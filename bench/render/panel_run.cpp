#include "bench/render/panel_run.h"

namespace kav::bench {

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    const std::vector<std::size_t> scenario_instances =
        run.scenario ? add_scenario_gauges(*run.scenario, panel) : std::vector<std::size_t>{};
    PlacedLayout placed = place_layout(panel, layout, scenario_instances);
    set_start(panel.tokens(), {.state = run.state, .settings = run.overrides});
    panel.open();
    if (run.scenario) {
        run_steps(*run.scenario, panel, run.simulator, &placed);
    }
    panel.update(run.updates);
    return std::move(placed.instances);
}

std::vector<PlacedGauge> placed_gauges(Panel& panel, const PanelLayout& layout,
                                       const std::vector<std::size_t>& instances) {
    std::vector<PlacedGauge> placed;
    for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
        const LayoutGauge& gauge = layout.gauges[entry];
        placed.push_back({&panel.gauge(instances.at(entry)),
                          {.x = static_cast<double>(gauge.x),
                           .y = static_cast<double>(gauge.y),
                           .width = static_cast<double>(gauge.width),
                           .height = static_cast<double>(gauge.height)}});
    }
    return placed;
}

Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances) {
    return renderer.render_panel(layout.width, layout.height, layout.background,
                                 placed_gauges(panel, layout, instances));
}

} // namespace kav::bench
