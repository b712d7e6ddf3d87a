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

} // namespace kav::bench
