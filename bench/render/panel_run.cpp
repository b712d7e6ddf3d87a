#include "bench/render/panel_run.h"

#include "bench/host/cruise_state.h"
#include "bench/host/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace kav::bench {

std::vector<std::size_t> run_panel(Panel& panel, const PanelLayout& layout, const PanelRun& run) {
    // Each name's scenario instances, in order, still free to be drawn.
    std::map<std::string, std::vector<std::size_t>> unclaimed;
    if (run.scenario) {
        for (std::size_t index = 0; index < run.scenario->gauges.size(); ++index) {
            const std::string& name = run.scenario->gauges[index];
            try {
                unclaimed[name].push_back(panel.add_gauge(name));
            } catch (const BenchError& error) {
                throw BenchError(run.scenario->source + ": gauges[" + std::to_string(index) +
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
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    if (run.scenario) {
        run_steps(*run.scenario, panel);
    }
    set_tokens(panel.tokens(), run.overrides);
    panel.update(run.updates);
    return instances;
}

std::vector<PlacedGauge> place_layout(Panel& panel, const PanelLayout& layout,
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
                                 place_layout(panel, layout, instances));
}

TokenSetting parse_token_setting(std::string_view text) {
    auto fail = [&](const std::string& fault) -> TokenSetting {
        throw BenchError("--set " + std::string(text) + ": " + fault +
                         " (expected TOKEN=VALUE: 61=120.5, or 24=0x1130)");
    };
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return fail("no \"=\"");
    }
    std::string_view token_text = text.substr(0, equals);
    std::string_view value_text = text.substr(equals + 1);
    TokenSetting setting{.token = 0, .value = 0.0};
    auto [token_end, token_error] =
        std::from_chars(token_text.data(), token_text.data() + token_text.size(), setting.token);
    if (token_text.empty() || token_error != std::errc() ||
        token_end != token_text.data() + token_text.size()) {
        return fail("the token \"" + std::string(token_text) + "\" is not a number");
    }
    const char* first = value_text.data();
    const char* last = value_text.data() + value_text.size();
    if (value_text.starts_with("0x") || value_text.starts_with("0X")) {
        uint32_t integer = 0;
        auto [end, error] = std::from_chars(first + 2, last, integer, 16);
        if (first + 2 == last || error != std::errc() || end != last) {
            return fail("\"" + std::string(value_text) + "\" is not a 32-bit hex number");
        }
        setting.value = integer;
        return setting;
    }
    double number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last || !std::isfinite(number)) {
        return fail("\"" + std::string(value_text) + "\" is not a number");
    }
    setting.value = number;
    return setting;
}

} // namespace kav::bench
