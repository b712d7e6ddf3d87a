/*
 * Splits a panel run in two, so that a caller can act between opening and stepping: open_panel
 * builds the gauges, sets the start and opens the panel, run_opened then plays the scenario and
 * the closing updates, and run_panel simply chains them. The instance list that comes out runs
 * parallel to the layout's entries, and placed_gauges and render_layout rely on that order to pair
 * each instance with its rectangle.
 */
#include "bench/render/panel_run.h"

#include <cmath>

namespace kav::bench {

PlacedLayout open_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    const std::vector<std::size_t> scenario_instances =
        run.scenario ? add_scenario_gauges(*run.scenario, panel) : std::vector<std::size_t>{};
    PlacedLayout placed = place_layout(panel, layout, scenario_instances);
    set_start(panel.tokens(), {.state = run.state, .settings = run.overrides});
    panel.open();
    return placed;
}

void run_opened(Panel& panel, const PlacedLayout& placed, const PanelRun& run,
                StepObserver* observer) {
    if (run.scenario) {
        // The placed layout goes along because steps may address the panel in its pixels.
        run_steps(*run.scenario, panel, {}, run.simulator, &placed, observer);
    }
    panel.update(run.updates);
}

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    PlacedLayout placed = open_panel(panel, layout, run);
    run_opened(panel, placed, run);
    return std::move(placed.instances);
}

std::vector<PlacedGauge> placed_gauges(Panel& panel, const PanelLayout& layout,
                                       const std::vector<std::size_t>& instances, double scale) {
    std::vector<PlacedGauge> placed;
    for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
        const LayoutGauge& gauge = layout.gauges[entry];
        // A list shorter than the layout makes `at` throw instead of reading past its end.
        placed.push_back({&panel.gauge(instances.at(entry)),
                          {.x = gauge.x * scale,
                           .y = gauge.y * scale,
                           .width = gauge.width * scale,
                           .height = gauge.height * scale}});
    }
    return placed;
}

Size picture_size(const PanelLayout& layout, double scale) {
    // Halves round away from zero: a width of 101 at scale 0.5 is 50.5, hence 51 pixels, while
    // placed_gauges keeps the fractional 50.5.
    auto scaled = [scale](int32_t size) { return static_cast<int32_t>(std::lround(size * scale)); };
    return {scaled(layout.width), scaled(layout.height)};
}

Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances, const DrawingOptions& options) {
    const Size size = picture_size(layout, options.scale);
    return renderer.render_panel(size.width, size.height, layout.background,
                                 placed_gauges(panel, layout, instances, options.scale),
                                 panel_lights(options.lighting, panel));
}

} // namespace kav::bench
