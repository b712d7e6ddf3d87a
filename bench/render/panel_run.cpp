#include "bench/render/panel_run.h"

#include "bench/host/cruise_state.h"
#include "bench/host/error.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace kav::bench {

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    // Each name's scenario instances, in order, still free to be drawn.
    std::map<std::string, std::vector<std::size_t>> unclaimed;
    if (run.scenario) {
        for (std::size_t instance : add_scenario_gauges(*run.scenario, panel)) {
            unclaimed[panel.gauge(instance).name()].push_back(instance);
        }
        for (auto& [name, instances] : unclaimed) {
            std::reverse(instances.begin(), instances.end());
        }
    }
    std::vector<std::size_t> instances;
    for (const LayoutGauge& entry : layout.gauges) {
        std::vector<std::size_t>& free = unclaimed[entry.name];
        if (!free.empty()) {
            instances.push_back(free.back());
            free.pop_back();
            continue;
        }
        try {
            instances.push_back(panel.add_gauge(entry.name));
        } catch (const BenchError& error) {
            throw BenchError(layout.source + ":" + std::to_string(entry.line) + ": " +
                             error.what());
        }
    }
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    if (run.scenario) {
        run_steps(*run.scenario, panel, run.simulator);
    }
    set_tokens(panel.tokens(), run.overrides);
    panel.update(run.updates);
    return instances;
}

std::vector<PlacedGauge> place_layout(Panel& panel, const PanelLayout& layout,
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
                                 place_layout(panel, layout, instances, options.scale),
                                 panel_lights(options.lighting, panel));
}

} // namespace kav::bench
