/*
 * Ties a worker pool and a gauge painter together and draws each picture through a PanelCanvas.
 * render_gauge is a panel holding one gauge, and render_panel is a canvas refreshed once and
 * emptied, so single pictures and frame-by-frame redrawing share one drawing path.
 */
#include "bench/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {

// Zero workers counts as one. The painter is sized from the pool, so workers_ has to stay declared
// before painter_, and painted_ before both.
Renderer::Renderer(const BitmapSource& bitmaps, unsigned workers)
    : workers_(std::max(workers, 1u)), painter_(bitmaps, workers_.size()) {}

Renderer::Renderer(const ModuleLibrary& library, unsigned workers)
    : painted_(std::make_unique<PaintedBitmaps>(library.linkage(), library.bitmaps())),
      workers_(std::max(workers, 1u)),
      painter_(library.bitmaps(), workers_.size(), painted_.get()) {}

PanelCanvas Renderer::panel_canvas(int32_t width, int32_t height, uint32_t background,
                                   std::span<const PlacedGauge> gauges) {
    return PanelCanvas(painter_, workers_, width, height, background,
                       std::vector<PlacedGauge>(gauges.begin(), gauges.end()));
}

Image Renderer::render_panel(int32_t width, int32_t height, uint32_t background,
                             std::span<const PlacedGauge> gauges, const PanelLights& lights) {
    PanelCanvas canvas = panel_canvas(width, height, background, gauges);
    canvas.refresh(lights);
    return canvas.take_image();
}

Image Renderer::render_gauge(const GaugeInstance& gauge, const PanelLights& lights, double scale) {
    const Size size = gauge.size();
    const auto width = static_cast<int32_t>(std::lround(size.width * scale));
    const auto height = static_cast<int32_t>(std::lround(size.height * scale));
    // The rectangle takes the rounded size so that the gauge fills the picture exactly: 33 pixels
    // at 0.5 make 17, not 16.5.
    const PlacedGauge alone{&gauge,
                            {.x = 0,
                             .y = 0,
                             .width = static_cast<double>(width),
                             .height = static_cast<double>(height)}};
    return render_panel(width, height, 0x000000, {&alone, 1}, lights);
}

} // namespace kav::bench
