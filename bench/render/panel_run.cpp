#include "bench/render/panel_run.h"

#include <cmath>

namespace kav::bench {

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    const std::vector<std::size_t> scenario_instances =
        run.scenario ? add_scenario_gauges(*run.scenario, panel) : std::vector<std::size_t>{};
    PlacedLayout placed = place_layout(panel, layout, scenario_instances);
    set_start(panel.tokens(), {.state = run.state, .settings = run.overrides});
    panel.open();
    if (run.scenario) {
        run_steps(*run.scenario, panel, {}, run.simulator, &placed);
    }
    panel.update(run.updates);
    return std::move(placed.instances);
}

std::vector<PlacedGauge> placed_gauges(Panel& panel, const PanelLayout& layout,
                                       const std::vector<std::size_t>& instances, double scale) {
    std::vector<PlacedGauge> placed;
    for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
        const LayoutGauge& gauge = layout.gauges[entry];
        placed.push_back({&panel.gauge(instances.at(entry)),
                          {.x = gauge.x * scale,
                           .y = gauge.y * scale,
                           .width = gauge.width * scale,
                           .height = gauge.height * scale}});
    }
    return placed;
}

Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances, const DrawingOptions& options) {
    auto scaled = [&](int32_t size) {
        return static_cast<int32_t>(std::lround(size * options.scale));
    };
    return renderer.render_panel(scaled(layout.width), scaled(layout.height), layout.background,
                                 placed_gauges(panel, layout, instances, options.scale),
                                 panel_lights(options.lighting, panel));
}

} // namespace kav::bench
