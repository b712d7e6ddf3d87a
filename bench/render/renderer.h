// Drawing gauges as the host shows them: every element of an instance from the
// results of its last update, over its background, at the gauge's native size
// or scaled into a rectangle of a panel (GaugePainter gives the rules).
#pragma once

#include "bench/render/gauge_painter.h"
#include "bench/render/image.h"
#include "bench/render/panel_canvas.h"
#include "bench/render/worker_pool.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

class Renderer {
  public:
    // Draws with the bitmaps of `bitmaps`, which outlives the renderer, on
    // `workers` threads (the caller's among them). Every number of workers
    // draws the same pixels.
    explicit Renderer(const BitmapSource& bitmaps, unsigned workers = 1);

    const FontSet& fonts() const { return painter_.fonts(); }
    WorkerPool& workers() { return workers_; }

    // The gauge at its native size. Throws BenchError naming the gauge, the
    // element and the bitmap when a bitmap is missing.
    Image render_gauge(const GaugeInstance& gauge);

    // A panel of `width` x `height` filled with `background` (0x00RRGGBB), each
    // gauge scaled into its rectangle.
    Image render_panel(int32_t width, int32_t height, uint32_t background,
                       std::span<const PlacedGauge> gauges);

    // The same panel kept for redrawing frame after frame: each refresh draws
    // only what changed. The renderer and the gauges outlive it.
    PanelCanvas panel_canvas(int32_t width, int32_t height, uint32_t background,
                             std::span<const PlacedGauge> gauges);

  private:
    WorkerPool workers_;
    GaugePainter painter_;
};

} // namespace kav::bench
