// A panel layout's picture: each entry's gauge instance drawn in its
// rectangle.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/render/lighting.h"
#include "bench/render/renderer.h"

#include <vector>

namespace kav::bench {

// How a layout's picture is drawn: `scale` times the layout's size, by day
// or at night (the panel's lamps as its switch strip sets them).
struct DrawingOptions {
    double scale = 1;
    bool night = false;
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
