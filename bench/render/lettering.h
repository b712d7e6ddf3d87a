// Plain lettering on the bench's own pictures (legends, plots, captions), in
// DejaVu Sans from the bench's fonts, laid out with Pango on any Cairo
// surface: images and SVG alike.
#pragma once

#include "bench/render/fonts.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <string>

namespace kav::bench {

class Lettering {
  public:
    struct Style {
        double size = 13; // pixels, the font's em
        bool bold = false;
        uint32_t colour = 0xE8E8E8; // 0x00RRGGBB
    };
    enum class Align { left, centre, right };

    // Letters with the fonts of `fonts`, which outlive it; on one thread at a
    // time.
    explicit Lettering(const FontSet& fonts = FontSet::shared());
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    // The advance of one line of `text`.
    double width(const std::string& text, const Style& style) const;
    // The height of `text` wrapped between words to lines no wider than
    // `wrap` (0: one line), top to the next line's top.
    double height(const std::string& text, const Style& style, double wrap = 0) const;

    // `text` wrapped as `height` wraps it, its top at `y` and its lines' left
    // edges, centres or right edges at `x` in `cr`'s user space.
    void draw(cairo_t* cr, const std::string& text, double x, double y, const Style& style,
              Align align = Align::left, double wrap = 0) const;

  private:
    // A layout of `text`, for `cr` (nullptr: for measuring); the caller
    // unrefs it.
    PangoLayout* layout(cairo_t* cr, const std::string& text, const Style& style,
                        double wrap = 0) const;

    PangoContext* context_;
};

} // namespace kav::bench
