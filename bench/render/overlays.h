// What a panel builder draws over a picture of gauges to see where they can
// be clicked and where their texts go: every mouse rectangle outlined where
// it lies and numbered as describe and lint number it, with a legend under
// the picture of what each one does; every string element's box outlined and
// numbered by its element.
#pragma once

#include "bench/host/gauge_catalogue.h"
#include "bench/host/panel_layout.h"
#include "bench/render/gauge_painter.h"
#include "bench/render/image.h"
#include "bench/render/lettering.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

struct Overlays {
    bool hotspots = false; // the mouse rectangles
    bool text = false;     // the string elements' boxes
    bool any() const { return hotspots || text; }
};

// The outlines' colours, 0x00RRGGBB, and their width in picture pixels.
inline constexpr uint32_t hotspot_colour = 0xFF00FF;
inline constexpr uint32_t text_box_colour = 0x00E0FF;
inline constexpr int32_t outline_width = 2;

// The legend's lines as OverlayPainter draws them, as text: each gauge's
// title, then "NUMBER WHAT" for each of its rectangles and boxes, an empty
// line between gauges.
std::vector<std::string> legend_text(const Overlays& overlays, const GaugeCatalogue& catalogue,
                                     std::span<const PlacedGauge> placed,
                                     const PanelLayout* panel = nullptr);

class OverlayPainter {
  public:
    // For pictures of `width` x `height` showing `placed` (each gauge in its
    // rectangle), from the gauges' entries in `catalogue`, which holds every
    // gauge placed. Each outline covers the whole pixels from its box's edges,
    // placed through the gauge's rectangle and rounded, inward, as far as the
    // part of the box within the gauge reaches (the host clips rectangles to
    // their gauge). With `legend`, a legend of every gauge's rectangles and
    // boxes, in the order the gauges are placed, goes under the picture: each
    // gauge once, its boxes in its own pixels; or, given `panel`, the layout
    // whose entries `placed` draws in order, each entry with its boxes in the
    // panel's pixels, as the outlines lie on the panel at its own size.
    // Throws BenchError for a gauge the catalogue lacks.
    OverlayPainter(const Overlays& overlays, const GaugeCatalogue& catalogue,
                   std::span<const PlacedGauge> placed, int32_t width, int32_t height,
                   bool legend = true, const PanelLayout* panel = nullptr);

    // The picture with the outlines and their numbers over it, and the legend
    // under it, as wide as the wider of the two.
    Image apply(const Image& picture) const;

  private:
    struct Outline {
        PixelBox box;
        uint32_t colour;
        std::string label;
    };

    void add_string_boxes(const nlohmann::ordered_json& gauge, const PlacedGauge& placed);
    void add_rectangles(const nlohmann::ordered_json& gauge, const PlacedGauge& placed);
    void draw_legend(const Overlays& overlays, const GaugeCatalogue& catalogue,
                     std::span<const PlacedGauge> placed, int32_t width, const PanelLayout* panel);

    Lettering lettering_;
    std::vector<Outline> outlines_; // text boxes first, then rectangles, drawn in order
    std::optional<Image> legend_;
};

} // namespace kav::bench
