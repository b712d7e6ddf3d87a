// Drawing one gauge as the host shows it: every element of an instance from
// the results of an update, over its background, scaled into its rectangle
// of a picture, within some rows of that picture.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/gauge_instance.h"
#include "bench/render/fonts.h"
#include "bench/render/geometry.h"
#include "bench/render/scaled_pictures.h"
#include "bench/render/turned_picture.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

// One gauge on a picture: the instance and where it is drawn.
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
// Pictures are filtered with Cairo's "good" filter: each is converted once at
// exactly the scale it is drawn at (ScaledPictures), so that a static or icon
// is copied whole-pixel onto the picture and a needle, slider, moving picture
// or sprite is turned and shifted at scale 1; windows mask their pictures
// directly. Text is drawn as outlines at the final scale, so it stays crisp.
class GaugePainter {
  public:
    // Draws with the bitmaps of `bitmaps`, which outlives the painter, on
    // `workers` threads at once (each names itself by its number in paint).
    GaugePainter(const BitmapSource& bitmaps, unsigned workers);
    ~GaugePainter();
    GaugePainter(const GaugePainter&) = delete;
    GaugePainter& operator=(const GaugePainter&) = delete;

    const FontSet& fonts() const { return fonts_; }

    // Draws `placed` from `results` (its results in chain order) into
    // `target`, touching only the pixels of `within`; nothing for a rectangle
    // of no area or beyond any picture. Paints of different workers may run
    // at once on pixels of their own. Throws BenchError naming the gauge, the
    // element and the bitmap when a bitmap is missing or cannot be drawn.
    void paint(cairo_surface_t* target, const PixelBox& within, const PlacedGauge& placed,
               std::span<const ElementResult> results, unsigned worker);

    // One line of `text` in DejaVu Sans, `size` pixels, 0x00RRGGBB, its
    // advance centred on `centre_x`, its top at `top`.
    void caption(cairo_t* cr, const std::string& text, double centre_x, double top, double size,
                 uint32_t colour);

  private:
    // A face's measures per pixel of font size.
    struct FaceMetrics {
        double digit_top;    // the digit 8's ink, below the top of its line
        double digit_height; // the digit 8's ink
        double cell_width;   // the digit 8's advance
        bool segments;       // a seven-segment face, whose space is narrower than a digit
    };
    // Where a gauge's pixels lie on the picture.
    struct Placement {
        Vector origin;
        Vector scale;
        cairo_matrix_t matrix() const;
        // Gauge pixel x, y on the picture, snapped to whole pixels within
        // rounding.
        Vector at(double x, double y) const;
    };

    // The surface a paint draws into and the part of it it may touch.
    struct Target {
        cairo_surface_t* surface;
        Rect clip;
    };

    void draw_element(cairo_t* cr, const Target& target, const Placement& at,
                      const GaugeInstance& gauge, const ElementResult& result, unsigned worker);
    // Bitmap `id` with its top-left corner on gauge pixel `corner`, whole-pixel.
    ScaledPicture placed_picture(int32_t id, PictureUse use, Point corner, const Placement& at,
                                 Vector& where);
    void paint_placed(cairo_t* cr, int32_t id, PictureUse use, Point corner, const Placement& at);
    // Draws bitmap `id` (keyed) where `to_picture` (bitmap pixels to picture
    // pixels) puts it, from a copy `scale` times its size, through `window`
    // when there is one; nothing when `to_picture` cannot be inverted.
    void draw_moved(const Target& target, int32_t id, const cairo_matrix_t& to_picture,
                    Vector scale, const PlacedWindow* window);
    // The window bitmap `id` with its top-left corner on gauge pixel `corner`.
    PlacedWindow window(int32_t id, Point corner, const Placement& at);
    void draw_string(cairo_t* cr, const StringElement& string, const std::string& text,
                     unsigned worker);
    const FaceMetrics& metrics(const std::string& face);
    // A layout of `text` in `face` at `size` pixels on worker `worker`'s
    // context, for drawing into `cr` (nullptr: for measuring). The caller
    // unrefs it; both hold text_mutex_.
    PangoLayout* new_layout(cairo_t* cr, unsigned worker, const std::string& face, double size,
                            uint32_t weight, const std::string& text);

    const BitmapSource& bitmaps_;
    ScaledPictures pictures_;
    const FontSet& fonts_ = FontSet::shared();
    // Pango's font map and its fonts are shared by every worker and are not
    // safe to use from two threads at once; text is about 1 % of a drawing.
    std::mutex text_mutex_;
    std::vector<PangoContext*> contexts_; // one per worker
    std::map<std::string, FaceMetrics> metrics_;
};

} // namespace kav::bench
