// The attitude indicator: the bezel with its fixed bank index and caging knob,
// the sky-and-ground pitch card, the bank scale ring, the wings symbol and the
// windows that clip them to the glass.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <array>
#include <cmath>
#include <vector>

namespace kav::artwork {
namespace {

// The glass inside the bezel, about the sprites' turning point.
constexpr double opening_radius = 120;

void sky_and_ground(cairo_t* cr, Vec centre, double radius, double horizon_y) {
    cairo_save(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, centre.y - radius, 0, horizon_y);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.12, 0.38, 0.70);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.37, 0.64, 0.91);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, centre.x - radius, centre.y - radius, 2 * radius,
                    horizon_y - centre.y + radius);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, horizon_y, 0, centre.y + radius);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0.60, 0.39, 0.20);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0.36, 0.22, 0.10);
    cairo_set_source(cr, ground);
    cairo_rectangle(cr, centre.x - radius, horizon_y, 2 * radius, centre.y + radius - horizon_y);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    cairo_restore(cr);
}

// White where the picture shows: the glass above `bottom`, cut off at the
// window's edges.
void glass_window(GaugeArt& art, int32_t id, Vec centre_in_window, double bottom) {
    cairo_t* cr = art.draw(id);
    cairo_rectangle(cr, 0, 0, art.size(id).width, bottom);
    cairo_clip(cr);
    disc(cr, centre_in_window, opening_radius, 0xFFFFFF);
}

} // namespace

void paint_attitude(GaugeArt& art) {
    const auto& card = art.element<SpriteElement>(1);
    const auto& ring = art.element<SpriteElement>(2);
    const auto& symbol = art.element<MovingElement>(3);
    const bench::Size size = art.size(art.root().bitmap_id);
    const Vec centre = centre_of(card.element.offset);
    const bench::Size window = art.size(card.element.bitmap_id + 1);
    const double window_bottom = card.element.position.y + window.height;

    // The bezel: the glass shows the card down to the windows' lower edge; below
    // it the bezel carries the caging knob.
    cairo_t* cr = art.draw(art.root().bitmap_id);
    instrument_case(cr, size, {size.width / 2.0, size.height / 2.0}, opening_radius + 2,
                    std::array{3, 2});
    sky_and_ground(cr, centre, opening_radius + 2, centre.y);
    cairo_save(cr);
    cairo_rectangle(cr, 0, window_bottom, size.width, size.height - window_bottom);
    cairo_clip(cr);
    disc(cr, centre, opening_radius + 3, 0x141414);
    cairo_restore(cr);
    // Fixed bank references on the bezel: the index at the top and marks at
    // 30 and 60 degrees either side.
    polygon(cr,
            {polar(centre, 0, opening_radius + 1), polar(centre, -4.5, opening_radius + 14),
             polar(centre, 4.5, opening_radius + 14)},
            colour::orange);
    for (double bank : {-60.0, -30.0, 30.0, 60.0}) {
        tick(cr, centre, bank, opening_radius + 2, opening_radius + 12, 3, colour::marking);
    }
    std::vector<MouseRect> halves = art.controls();
    const double left = halves.front().x, right = halves.back().x + halves.back().width;
    const double top = halves.front().y;
    const Vec knob_centre{(left + right) / 2, top + 30};
    knob(cr, knob_centre, 22, std::nan(""), 18);
    const TextStyle legend{.font = Font::condensed_bold, .size = 11, .colour = colour::dim_marking};
    text(cr, "PULL", knob_centre + Vec{-44, -4}, legend);
    text(cr, "TO CAGE", knob_centre + Vec{50, -4}, legend);

    // The pitch card: two pixels per degree, marks at 5, 10, 15 and 20.
    const bench::Size card_size = art.size(card.element.bitmap_id);
    const Vec middle{card_size.width / 2.0, card_size.height / 2.0};
    cairo_t* pitch = art.draw(card.element.bitmap_id);
    sky_and_ground(pitch, middle, card_size.width, middle.y);
    cairo_rectangle(pitch, 0, middle.y - 1.5, card_size.width, 3);
    set_colour(pitch, colour::marking);
    cairo_fill(pitch);
    const double pixels_per_degree = card.y_scale;
    for (int degrees : {-20, -15, -10, -5, 5, 10, 15, 20}) {
        const double y = middle.y - degrees * pixels_per_degree;
        const double half = std::abs(degrees) % 10 == 0 ? 10.0 + std::abs(degrees) : 8.0;
        cairo_rectangle(pitch, middle.x - half, y - 1, 2 * half, 2);
        set_colour(pitch, colour::marking);
        cairo_fill(pitch);
        if (std::abs(degrees) % 10 == 0) {
            const TextStyle number{.font = Font::condensed_bold, .size = 11};
            text(pitch, std::to_string(std::abs(degrees)), {middle.x - half - 9, y}, number);
            text(pitch, std::to_string(std::abs(degrees)), {middle.x + half + 9, y}, number);
        }
    }
    const Vec window_origin = vec(card.element.position);
    glass_window(art, card.element.bitmap_id + 1, centre - window_origin, window.height);

    // The bank ring: sky and ground beyond the card, with its scale at the top.
    // It is drawn at its texture scale, so its radii are divided by it.
    const bench::Size ring_size = art.size(ring.element.bitmap_id);
    const Vec ring_middle{ring_size.width / 2.0, ring_size.height / 2.0};
    const double scale = ring.texture_scale_x;
    const double inner = 104 / scale;
    cairo_t* bank = art.draw(ring.element.bitmap_id);
    sky_and_ground(bank, ring_middle, ring_size.width / 2.0, ring_middle.y);
    disc(bank, ring_middle, inner, colour::black);
    artwork::ring(bank, ring_middle, inner + 0.5, 1.5, colour::marking);
    for (double mark : {10.0, 20.0, 30.0, 60.0, 90.0}) {
        for (double side : {-1.0, 1.0}) {
            const bool long_mark = mark == 30 || mark == 60;
            tick(bank, ring_middle, side * mark, inner, inner + (long_mark ? 16 : 9) / scale,
                 long_mark ? 3.5 : 2.5, colour::marking);
        }
    }
    for (double side : {-1.0, 1.0}) {
        polygon(bank,
                {polar(ring_middle, side * 45, inner), polar(ring_middle, side * 42, inner + 9),
                 polar(ring_middle, side * 48, inner + 9)},
                colour::marking);
    }
    polygon(bank,
            {polar(ring_middle, 0, inner), polar(ring_middle, -5, inner + 13 / scale),
             polar(ring_middle, 5, inner + 13 / scale)},
            colour::marking);
    glass_window(art, ring.element.bitmap_id + 1, centre - window_origin, window.height);

    // The wings symbol at the picture's vertical centre, and the glass it
    // shows through.
    const bench::Size symbol_size = art.size(symbol.element.bitmap_id);
    const Vec at{symbol_size.width / 2.0, symbol_size.height / 2.0};
    cairo_t* wings = art.draw(symbol.element.bitmap_id);
    for (double side : {-1.0, 1.0}) {
        polygon(wings,
                {at + Vec{side * 84, -3}, at + Vec{side * 26, -3}, at + Vec{side * 12, 10},
                 at + Vec{side * 8, 6}, at + Vec{side * 22, 3}, at + Vec{side * 84, 3}},
                colour::orange);
    }
    disc(wings, at, 4.5, colour::orange);
    polygon(wings, {at + Vec{-2.5, 8}, at + Vec{2.5, 8}, at + Vec{9, 140}, at + Vec{-9, 140}},
            0x2A2A2A);
    const Vec symbol_origin = vec(symbol.element.position);
    glass_window(art, symbol.element.bitmap_id + 1, centre - symbol_origin,
                 window_bottom - symbol_origin.y);
}

} // namespace kav::artwork
