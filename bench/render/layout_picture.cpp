/*
 * Turns a panel layout into a picture by scaling each entry's rectangle, pairing it with its gauge
 * instance and handing the list to the renderer with the panel's lamp levels.
 */
#include "bench/render/layout_picture.h"

#include <cmath>

namespace kav::bench {

std::vector<PlacedGauge> placed_gauges(Panel& panel, const PanelLayout& layout,
                                       const std::vector<std::size_t>& instances, double scale) {
    std::vector<PlacedGauge> placed;
    for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
        const LayoutGauge& gauge = layout.gauges[entry];
        // instances runs parallel to the layout's entries, and at throws when it is shorter. The
        // pointer is to the panel's own gauge.
        placed.push_back({&panel.gauge(instances.at(entry)),
                          {.x = gauge.x * scale,
                           .y = gauge.y * scale,
                           .width = gauge.width * scale,
                           .height = gauge.height * scale}});
    }
    return placed;
}

Size picture_size(const PanelLayout& layout, double scale) {
    // Halves round away from zero: 101 at a scale of 0.5 gives 51. The gauge rectangles stay
    // unrounded.
    auto scaled = [scale](int32_t size) { return static_cast<int32_t>(std::lround(size * scale)); };
    return {scaled(layout.width), scaled(layout.height)};
}

Image render_layout(Renderer& renderer, Panel& panel, const PanelLayout& layout,
                    const std::vector<std::size_t>& instances, const DrawingOptions& options) {
    const Size size = picture_size(layout, options.scale);
    return renderer.render_panel(size.width, size.height, layout.background,
                                 placed_gauges(panel, layout, instances, options.scale),
                                 panel_lamps(panel, options.night));
}

} // namespace kav::bench
