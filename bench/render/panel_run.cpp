#include "bench/render/panel_run.h"

#include "bench/host/cruise_state.h"
#include "bench/host/error.h"

#include <algorithm>
#include <map>
#include <string>

namespace kav::bench {

std::vector<std::size_t> add_layout_instances(Panel& panel, const PanelLayout& layout,
                                              const Scenario* scenario) {
    // Each name's scenario instances, in order, still free to be drawn.
    std::map<std::string, std::vector<std::size_t>> unclaimed;
    if (scenario != nullptr) {
        for (std::size_t index = 0; index < scenario->gauges.size(); ++index) {
            const std::string& name = scenario->gauges[index];
            try {
                unclaimed[name].push_back(panel.add_gauge(name));
            } catch (const BenchError& error) {
                throw BenchError(scenario->source + ": gauges[" + std::to_string(index) +
                                 "]: " + error.what());
            }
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
    return instances;
}

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    std::vector<std::size_t> instances =
        add_layout_instances(panel, layout, run.scenario ? &*run.scenario : nullptr);
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    if (run.scenario) {
        run_steps(*run.scenario, panel, run.simulator);
    }
    set_tokens(panel.tokens(), run.overrides);
    panel.update(run.updates);
    return instances;
}

Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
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
    return renderer.render_panel(layout.width, layout.height, layout.background, placed);
}

} // namespace kav::bench
