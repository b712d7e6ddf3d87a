// A panel picture kept from frame to frame: each refresh redraws only the
// gauges whose results changed since they were drawn, shared out over the
// workers of a pool.
#pragma once

#include "bench/render/gauge_painter.h"
#include "bench/render/image.h"
#include "bench/render/lighting.h"
#include "bench/render/worker_pool.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kav::bench {

class PanelCanvas {
  public:
    // A picture of `width` x `height` painted `background` (0x00RRGGBB), each
    // gauge scaled into its rectangle, later gauges over earlier ones. The
    // painter, the pool and the gauges outlive the canvas.
    PanelCanvas(GaugePainter& painter, WorkerPool& workers, int32_t width, int32_t height,
                uint32_t background, std::vector<PlacedGauge> gauges);

    // Brings the picture up to date with each gauge's last update, in
    // `lamps`: the first time every gauge, then each gauge whose results or
    // light differ from those it was last drawn in, with the gauges that
    // share pixels with it. Draws exactly what a refresh of a new canvas
    // would, whatever the number of workers. Returns the number of gauges
    // drawn. Throws BenchError as GaugePainter::paint does; the next refresh
    // then draws everything.
    std::size_t refresh(const Lamps& lamps = {});

    const Image& image() const { return image_; }
    // The picture, moved out; the canvas is then spent.
    Image take_image() { return std::move(image_); }

  private:
    // Gauges whose pixels touch, transitively: drawn together, in order.
    struct Group {
        std::vector<std::size_t> members;
        PixelBox bounds;
        double cost = 0; // an estimate, in pixels copied
    };
    // A group drawn within some of its rows, or the background painted in a
    // box no gauge touches (group none).
    struct Job {
        std::optional<std::size_t> group;
        PixelBox box;
        double cost = 0;
    };

    void group_gauges();
    void find_uncovered();
    // Jobs for drawing `group`: bands of its rows, as many as it takes to
    // keep each within `share` of the frame's cost (none: one band).
    void add_group_jobs(std::size_t group, double share, std::vector<Job>& jobs) const;
    void run(const Job& job, unsigned worker);
    // The panel's paint, in the light of the last refresh.
    void fill(cairo_t* cr, const PixelBox& box) const;

    GaugePainter& painter_;
    WorkerPool& workers_;
    Image image_;
    uint32_t background_;
    std::vector<PlacedGauge> gauges_;
    std::vector<PixelBox> boxes_; // each gauge's pixels
    std::vector<bool> partial_;   // gauges whose edges cover some pixels only in part
    std::vector<std::size_t> group_of_;
    std::vector<Group> groups_;
    std::vector<PixelBox> uncovered_; // pixels no gauge touches
    // What each gauge was last drawn from, and in what light; none before
    // its first drawing.
    std::vector<std::optional<std::vector<ElementResult>>> drawn_;
    std::vector<GaugeLight> drawn_lights_;
    Lamps lamps_;
    bool painted_ = false; // the uncovered pixels, in lamps_
};

} // namespace kav::bench
