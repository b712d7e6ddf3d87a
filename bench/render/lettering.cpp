/*
 * Measures and draws text through Pango. Measuring and drawing build their layouts in one shared
 * place, so font, size and wrapping agree between them. Each layout adjusts the one Pango context
 * kept by the object, even in const methods, which is why two threads must not use it at once.
 */
#include "bench/render/lettering.h"

#include <pango/pangocairo.h>

namespace kav::bench {

Lettering::Lettering(const FontSet& fonts)
    : context_(pango_font_map_create_context(fonts.font_map())) {}

Lettering::~Lettering() {
    g_object_unref(context_);
}

PangoLayout* Lettering::layout(cairo_t* cr, const std::string& text, const Style& style,
                               double wrap) const {
    if (cr != nullptr) {
        // Takes over cr's transformation and font options, so the letters are laid out for the
        // surface they land on.
        pango_cairo_update_context(cr, context_);
    } else {
        // Clears the matrix an earlier drawing left in the context.
        pango_context_set_matrix(context_, nullptr);
    }
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_weight(description,
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size ignores the screen's resolution; 13 pixels become 13 x 1024 Pango units.
    pango_font_description_set_absolute_size(description, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    // Without a width Pango does not wrap at all.
    if (wrap > 0) {
        pango_layout_set_width(layout, static_cast<int>(wrap * PANGO_SCALE));
        // Breaks between words, and inside a word only when it is too long for a line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

double Lettering::width(const std::string& text, const Style& style) const {
    PangoLayout* measured = layout(nullptr, text, style);
    PangoRectangle logical;
    pango_layout_get_extents(measured, nullptr, &logical);
    g_object_unref(measured);
    return double(logical.width) / PANGO_SCALE;
}

double Lettering::height(const std::string& text, const Style& style, double wrap) const {
    // Empty text is measured as a space, so it still has the height of a line.
    PangoLayout* measured = layout(nullptr, text.empty() ? " " : text, style, wrap);
    PangoRectangle logical;
    pango_layout_get_extents(measured, nullptr, &logical);
    g_object_unref(measured);
    return double(logical.height) / PANGO_SCALE;
}

void Lettering::draw(cairo_t* cr, const std::string& text, double x, double y, const Style& style,
                     Align align, double wrap) const {
    PangoLayout* drawn = layout(cr, text, style, wrap);
    PangoRectangle logical;
    pango_layout_get_extents(drawn, nullptr, &logical);
    const double advance = double(logical.width) / PANGO_SCALE;
    // One line of advance 40 at x = 100 starts at 100, 80 or 60 for left, centre and right.
    const double left = align == Align::left     ? x
                        : align == Align::centre ? x - advance / 2
                                                 : x - advance;
    // Saving and restoring gives the caller back its own source colour.
    cairo_save(cr);
    cairo_set_source_rgb(cr, (style.colour >> 16 & 0xFF) / 255.0,
                         (style.colour >> 8 & 0xFF) / 255.0, (style.colour & 0xFF) / 255.0);
    cairo_move_to(cr, left, y);
    pango_cairo_show_layout(cr, drawn);
    cairo_restore(cr);
    g_object_unref(drawn);
}

} // namespace kav::bench
