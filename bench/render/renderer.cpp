/*
 * Draws gauges and panels through one painter and one worker pool that its calls share. Panels and
 * single gauges take one path, a canvas refreshed once whose picture is then moved out. Drawing
 * from given results goes straight to the painter instead, because a canvas reads each gauge's own
 * results.
 */
#include "bench/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {

Renderer::Renderer(const BitmapSource& bitmaps, unsigned workers)
    : workers_(std::max(workers, 1u)), painter_(bitmaps, workers_.size()) {}

// painter_ is given the raw pointer to painted_ and the pool's size, so both members must stay
// declared before it: they are then built first and destroyed after it.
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
                             std::span<const PlacedGauge> gauges, const Lamps& lamps) {
    PanelCanvas canvas = panel_canvas(width, height, background, gauges);
    canvas.refresh(lamps);
    return canvas.take_image();
}

namespace {

// The gauge alone, `scale` times its size, rounded.
PlacedGauge alone(const GaugeInstance& gauge, double scale) {
    // Rounded sides make the callers' casts to int32_t exact: 101 wide at 1.5 is 151.5 and becomes
    // 152, so the gauge fills its picture to the edge.
    const Size size = gauge.size();
    return {&gauge,
            {.x = 0,
             .y = 0,
             .width = std::round(size.width * scale),
             .height = std::round(size.height * scale)}};
}

} // namespace

Image Renderer::render_gauge(const GaugeInstance& gauge, const Lamps& lamps, double scale) {
    const PlacedGauge placed = alone(gauge, scale);
    return render_panel(static_cast<int32_t>(placed.rect.width),
                        static_cast<int32_t>(placed.rect.height), 0x000000, {&placed, 1}, lamps);
}

Image Renderer::render_results(const GaugeInstance& gauge, std::span<const ElementResult> results,
                               double scale) {
    const PlacedGauge placed = alone(gauge, scale);
    const PixelBox box{0, 0, static_cast<int32_t>(placed.rect.width),
                       static_cast<int32_t>(placed.rect.height)};
    Image image(box.width, box.height);
    // Painted on the calling thread without the pool, as worker 0, an index that exists because
    // the pool has at least one worker.
    painter_.paint(image.surface(), box, placed, results, GaugeLight{}, 0);
    cairo_surface_mark_dirty(image.surface());
    return image;
}

} // namespace kav::bench
