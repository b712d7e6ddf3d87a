// Drawing one gauge as the host shows it: every element of an instance from
// the results of an update, over its background, scaled into its rectangle
// of a picture, within some rows of that picture.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/gauge_instance.h"
#include "bench/render/fonts.h"
#include "bench/render/geometry.h"
#include "bench/render/lighting.h"
#include "bench/render/painted_bitmaps.h"
#include "bench/render/scaled_pictures.h"
#include "bench/render/turned_picture.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

// One gauge on a picture: the instance and where it is drawn.
struct PlacedGauge {
    const GaugeInstance* gauge;
    Rect rect;
};

// Draws each element over the ones before it in chain order, by the rules of
// README.md ("Drawing conventions", "How an element is drawn"): every bitmap
// comes from ScaledPictures at exactly the scale it is drawn at, statics and
// icons are copied whole-pixel, needles, sliders, moving pictures and sprites
// are turned and shifted in one pass through their windows (turned_picture.h),
// and text is laid out with Pango and drawn as outlines at the final scale.
class GaugePainter {
  public:
    // Draws with the bitmaps of `bitmaps`, and those shown larger than their
    // size painted afresh by `painted` when given (both outlive the painter),
    // on `workers` threads at once (each names itself by its number in paint).
    GaugePainter(const BitmapSource& bitmaps, unsigned workers, PaintedBitmaps* painted = nullptr);
    ~GaugePainter();
    GaugePainter(const GaugePainter&) = delete;
    GaugePainter& operator=(const GaugePainter&) = delete;

    const FontSet& fonts() const { return fonts_; }

    // Draws `placed` from `results` (its results in chain order) in `light`
    // into `target`, touching only the pixels of `within`; nothing for a
    // rectangle of no area or beyond any picture. Paints of different workers
    // may run at once on pixels of their own. Throws BenchError naming the
    // gauge, the element and the bitmap when a bitmap is missing or cannot be
    // drawn.
    void paint(cairo_surface_t* target, const PixelBox& within, const PlacedGauge& placed,
               std::span<const ElementResult> results, const GaugeLight& light, unsigned worker);

    // Forgets the pictures made for night lights other than `kept`'s; only
    // while nothing is being painted.
    void forget_lights_except(const std::set<Light>& kept) { pictures_.forget_lights_except(kept); }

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
    // Where a gauge's pixels lie on the picture, and the light its pictures
    // are drawn in.
    struct Placement {
        Vector origin;
        Vector scale;
        Light light;
        std::string_view gauge; // its name, for how each of its pictures takes the light
        cairo_matrix_t matrix() const;
        // The light bitmap `id` is drawn in (picture_response).
        Light light_of(int32_t id) const;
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
                      const GaugeInstance& gauge, const ElementResult& result,
                      const Light& text_light, unsigned worker);
    // Bitmap `id` with its top-left corner on gauge pixel `corner`, whole-pixel.
    ScaledPicture placed_picture(int32_t id, PictureUse use, Point corner, const Placement& at,
                                 Vector& where);
    void paint_placed(cairo_t* cr, int32_t id, PictureUse use, Point corner, const Placement& at);
    // Draws bitmap `id` (keyed) in `light` where `to_picture` (bitmap pixels
    // to picture pixels) puts it, from a copy `scale` times its size, through
    // `window` when there is one; nothing when `to_picture` cannot be
    // inverted.
    void draw_moved(const Target& target, int32_t id, const cairo_matrix_t& to_picture,
                    Vector scale, const Light& light, const PlacedWindow* window);
    // The window bitmap `id` with its top-left corner on gauge pixel `corner`.
    PlacedWindow window(int32_t id, Point corner, const Placement& at);
    void draw_string(cairo_t* cr, const StringElement& string, const std::string& text,
                     const Light& light, unsigned worker);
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
