// Drawing gauges as the host shows them: every element of an instance from the
// results of its last update, over its background, at the gauge's native size
// or scaled into a rectangle of a panel.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/gauge_instance.h"
#include "bench/render/fonts.h"
#include "bench/render/image.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kav::bench {

// A rectangle in panel pixels.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A bitmap as the renderer draws it: Cairo surfaces of its pixels at full
// size, then each level half the one before, made when a drawing needs them.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<cairo_surface_t*> levels;
};

// One gauge on a panel picture: the instance and where it is drawn.
struct PlacedGauge {
    const GaugeInstance* gauge;
    Rect rect;
};

// How the bench draws each element, over the ones before it in chain order:
// - images: the gauge's background opaque; every later image with pure black
//   (0x000000) transparent, whatever its image flags (the HSI's foreground
//   overlay carries the background's flag 0x1, yet drawn opaque it would hide
//   the whole instrument);
// - static: top-left at the position;
// - needle: the pivot in the bitmap (the offset) on the position, turned by the
//   update's rotation, clockwise;
// - slider: top-left at the position plus the offset (value times scale);
// - icon: bitmap id + image index, top-left at the position;
// - moving: the picture (bitmap id) inside its window (id + 1, top-left at the
//   position): top-left at window + (window size - picture size) x travel,
//   shown only where the window's pixel is not pure black; the window itself
//   is never drawn;
// - sprite: the picture's centre on the offset point, shifted by the offset in
//   the picture's own axes, scaled by the texture scale, turned about the
//   offset point by the angle (positive counter-clockwise), shown only where
//   its window (id + 1, top-left at the position) is not pure black;
// - string: the box filled with the background colour (black, like black in
//   an image, stays transparent, so strings that share a place do not erase
//   each other), the text in the foreground colour and its face, centred both
//   ways on one line, clipped to the box. The font size is fixed per element
//   by the box and the character count, so a longer text shows in full as long
//   as it fits. On the seven-segment face every space is a dark digit cell,
//   and the deviation scale's ^ > < take the fourteen-segment strokes that
//   read as them.
// Turned, scaled or shifted pictures are filtered (Cairo's "good" filter, from
// a copy of the bitmap halved once for each halving of the scale); text is
// drawn as outlines at the final scale, so it stays crisp.
class Renderer {
  public:
    // Draws with the bitmaps of `bitmaps`, which outlives the renderer.
    explicit Renderer(const BitmapSource& bitmaps);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const FontSet& fonts() const { return fonts_; }

    // Draws the gauge into `cr` in the gauge's background pixels, under the
    // transform `cr` has. Throws BenchError naming the gauge, the element and
    // the bitmap when a bitmap is missing.
    void draw_gauge(cairo_t* cr, const GaugeInstance& gauge);

    // The gauge at its native size.
    Image render_gauge(const GaugeInstance& gauge);

    // A panel of `width` x `height` filled with `background` (0x00RRGGBB), each
    // gauge scaled into its rectangle.
    Image render_panel(int32_t width, int32_t height, uint32_t background,
                       std::span<const PlacedGauge> gauges);

  private:
    // A face's measures per pixel of font size.
    struct FaceMetrics {
        double digit_top;    // the digit 8's ink, below the top of its line
        double digit_height; // the digit 8's ink
        double cell_width;   // the digit 8's advance
        bool segments;       // a seven-segment face, whose space is narrower than a digit
    };

    enum class Use { opaque, keyed, window };
    // Bitmap `id` as element `element` of `gauge` uses it, converted once.
    Picture& picture(int32_t id, Use use, const GaugeInstance& gauge, std::size_t element);
    void draw_element(cairo_t* cr, const GaugeInstance& gauge, const ElementResult& result);
    void draw_string(cairo_t* cr, const StringElement& string, const std::string& text);
    const FaceMetrics& metrics(const std::string& face);
    // A layout of `text` in `face` at `size` pixels, for drawing into `cr`
    // (nullptr: for measuring). The caller unrefs it.
    PangoLayout* new_layout(cairo_t* cr, const std::string& face, double size, uint32_t weight,
                            const std::string& text);

    const BitmapSource& bitmaps_;
    const FontSet& fonts_ = FontSet::shared();
    PangoContext* context_ = nullptr;
    std::map<std::pair<int32_t, Use>, Picture> pictures_;
    std::map<std::string, FaceMetrics> metrics_;
};

} // namespace kav::bench
