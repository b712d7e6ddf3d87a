#include "bench/render/renderer.h"

#include <algorithm>

namespace kav::bench {

Renderer::Renderer(const BitmapSource& bitmaps, unsigned workers)
    : workers_(std::max(workers, 1u)), painter_(bitmaps, workers_.size()) {}

PanelCanvas Renderer::panel_canvas(int32_t width, int32_t height, uint32_t background,
                                   std::span<const PlacedGauge> gauges) {
    return PanelCanvas(painter_, workers_, width, height, background,
                       std::vector<PlacedGauge>(gauges.begin(), gauges.end()));
}

Image Renderer::render_panel(int32_t width, int32_t height, uint32_t background,
                             std::span<const PlacedGauge> gauges) {
    PanelCanvas canvas = panel_canvas(width, height, background, gauges);
    canvas.refresh();
    return canvas.take_image();
}

Image Renderer::render_gauge(const GaugeInstance& gauge) {
    const Size size = gauge.size();
    const PlacedGauge alone{&gauge,
                            {.x = 0,
                             .y = 0,
                             .width = static_cast<double>(size.width),
                             .height = static_cast<double>(size.height)}};
    return render_panel(size.width, size.height, 0x000000, {&alone, 1});
}

Image Renderer::render_contact_sheet(std::span<const SheetItem> items) {
    constexpr int32_t columns = 7;
    constexpr int32_t cell = 300;
    constexpr int32_t picture = 260;
    constexpr int32_t label_height = 28;
    constexpr uint32_t background = 0x1C1F22;
    const int32_t rows = (static_cast<int32_t>(items.size()) + columns - 1) / columns;
    std::vector<PlacedGauge> placed;
    for (std::size_t index = 0; index < items.size(); ++index) {
        Size size = items[index].gauge->size();
        // Large gauges shrink to the cell; small ones grow, but only so far
        // before they blur.
        double scale = std::min({static_cast<double>(picture) / size.width,
                                 static_cast<double>(picture) / size.height, 1.5});
        double column = static_cast<double>(index % columns);
        double row = static_cast<double>(index / columns);
        placed.push_back({items[index].gauge,
                          {.x = column * cell + (cell - size.width * scale) / 2,
                           .y = row * (cell + label_height) + (cell - size.height * scale) / 2,
                           .width = size.width * scale,
                           .height = size.height * scale}});
    }
    Image image =
        render_panel(columns * cell, std::max(rows, 1) * (cell + label_height), background, placed);
    cairo_t* cr = cairo_create(image.surface());
    for (std::size_t index = 0; index < items.size(); ++index) {
        double column = static_cast<double>(index % columns);
        double row = static_cast<double>(index / columns);
        painter_.caption(cr, items[index].label, column * cell + cell / 2.0,
                         row * (cell + label_height) + cell - 6, 18, 0xE8E8E8);
    }
    cairo_destroy(cr);
    return image;
}

} // namespace kav::bench
