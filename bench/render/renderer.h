// Drawing gauges as the host shows them: every element of an instance from the
// results of its last update, over its background, at the gauge's native size
// or scaled into a rectangle of a panel (GaugePainter gives the rules), by day
// or at night.
#pragma once

#include "bench/host/module_library.h"
#include "bench/render/gauge_painter.h"
#include "bench/render/image.h"
#include "bench/render/lighting.h"
#include "bench/render/painted_bitmaps.h"
#include "bench/render/panel_canvas.h"
#include "bench/render/worker_pool.h"

#include <cstdint>
#include <memory>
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
    // Draws the library's gauges with its bitmaps, and those shown larger
    // than their size painted afresh at the size they are shown
    // (PaintedBitmaps), so that they are as sharp as at their own size. The
    // library outlives the renderer.
    explicit Renderer(const ModuleLibrary& library, unsigned workers = 1);

    const FontSet& fonts() const { return painter_.fonts(); }
    WorkerPool& workers() { return workers_; }

    // The gauge alone, `scale` times its native size (rounded), in `lamps`.
    // Throws BenchError naming the gauge, the element and the bitmap when a
    // bitmap is missing.
    Image render_gauge(const GaugeInstance& gauge, const Lamps& lamps = {}, double scale = 1);

    // The gauge alone by day, as render_gauge draws it, from `results` (in
    // chain order, as its own last update's would be) instead of its own.
    Image render_results(const GaugeInstance& gauge, std::span<const ElementResult> results,
                         double scale = 1);

    // A panel of `width` x `height` filled with `background` (0x00RRGGBB), each
    // gauge scaled into its rectangle, in `lamps`.
    Image render_panel(int32_t width, int32_t height, uint32_t background,
                       std::span<const PlacedGauge> gauges, const Lamps& lamps = {});

    // The same panel kept for redrawing frame after frame: each refresh draws
    // only what changed. The renderer and the gauges outlive it.
    PanelCanvas panel_canvas(int32_t width, int32_t height, uint32_t background,
                             std::span<const PlacedGauge> gauges);

  private:
    std::unique_ptr<PaintedBitmaps> painted_; // none: bitmaps as they are
    WorkerPool workers_;
    GaugePainter painter_;
};

} // namespace kav::bench
