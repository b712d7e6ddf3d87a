// The attitude indicator: the bezel with its fixed bank index and caging knob,
// the sky-and-ground pitch card, the bank scale ring, the wings symbol and the
// windows that clip them to the glass.
//
// The card is a square that the pitch moves up to 86 pixels off the glass's
// centre, so on its own it would leave the glass uncovered past its edges. The
// ring, which turns with the card but never moves with pitch, therefore covers
// the whole glass: sky above its horizon, ground below, the bank scale at the
// top, and one opening across its middle, only as tall as the card always
// fills. Through that opening the card shows the pitch.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <array>
#include <cmath>
#include <vector>

namespace kav::artwork {
namespace {

// The glass inside the bezel, about the sprites' turning point.
constexpr double opening_radius = 120;
// The pitch at which the card stops, either way (the card's callback clamps
// the pitch there).
constexpr double full_pitch = 43;
// Pixels kept between the ring's opening and the card's edge at full pitch, so
// that no filtered edge of the card shows.
constexpr double edge_margin = 2;
// The ring's opening ends at this radius, inside the bank scale.
constexpr double opening_end = 100;

constexpr uint32_t sky = 0x2F7FD0;
constexpr uint32_t ground = 0x8A5A2E;

// Sky above `horizon_y`, ground below, filling the surface.
void sky_and_ground(cairo_t* cr, bench::Size size, double horizon_y) {
    cairo_rectangle(cr, 0, 0, size.width, horizon_y);
    set_colour(cr, sky);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, horizon_y, size.width, size.height - horizon_y);
    set_colour(cr, ground);
    cairo_fill(cr);
}

// The ring's opening about `middle`: a band `half_height` either side of the
// horizon, its ends rounded at `end_radius`.
void opening_path(cairo_t* cr, Vec middle, double half_height, double end_radius) {
    const double half_angle = std::asin(half_height / end_radius);
    cairo_new_path(cr);
    cairo_arc(cr, middle.x, middle.y, end_radius, -half_angle, half_angle);
    cairo_arc(cr, middle.x, middle.y, end_radius, M_PI - half_angle, M_PI + half_angle);
    cairo_close_path(cr);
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
    const double pixels_per_degree = card.y_scale;
    const bench::Size card_size = art.size(card.element.bitmap_id);
    // The part of the card's middle that the card covers at every pitch.
    const double opening_half_height =
        card_size.height / 2.0 - full_pitch * pixels_per_degree - edge_margin;

    // The bezel round the glass, centred on the turning point; below the
    // windows' lower edge it carries the caging knob. The glass itself is
    // black: the ring always covers it.
    cairo_t* cr = art.draw(art.root().bitmap_id);
    instrument_case(cr, size, centre, opening_radius + 2, std::array{3, 2});
    cairo_save(cr);
    cairo_rectangle(cr, 0, window_bottom, size.width, size.height - window_bottom);
    cairo_clip(cr);
    disc(cr, centre, opening_radius + 3, 0x141414);
    cairo_restore(cr);
    // The one fixed bank reference: the index at the top, over the ring's
    // scale.
    polygon(cr,
            {polar(centre, 0, opening_radius + 1), polar(centre, -4.5, opening_radius + 14),
             polar(centre, 4.5, opening_radius + 14)},
            colour::orange);
    std::vector<MouseRect> halves = art.controls();
    const double left = halves.front().x, right = halves.back().x + halves.back().width;
    const double top = halves.front().y;
    const Vec knob_centre{(left + right) / 2, top + 30};
    knob(cr, knob_centre, 22, std::nan(""), 18);
    const TextStyle legend{.font = Font::condensed_bold, .size = 11, .colour = colour::dim_marking};
    text(cr, "PULL", knob_centre + Vec{-44, -4}, legend);
    text(cr, "TO CAGE", knob_centre + Vec{50, -4}, legend);

    // The pitch card: sky and ground meeting at its middle, a mark every 5
    // degrees and numerals every 10, out to where the card ends.
    const Vec middle{card_size.width / 2.0, card_size.height / 2.0};
    cairo_t* pitch = art.draw(card.element.bitmap_id);
    sky_and_ground(pitch, card_size, middle.y);
    cairo_rectangle(pitch, 0, middle.y - 1.5, card_size.width, 3);
    set_colour(pitch, colour::marking);
    cairo_fill(pitch);
    const int last_mark = int(std::floor((middle.y - 4) / pixels_per_degree / 5)) * 5;
    for (int degrees = -last_mark; degrees <= last_mark; degrees += 5) {
        if (degrees == 0) {
            continue;
        }
        const double y = middle.y - degrees * pixels_per_degree;
        const bool tens = degrees % 10 == 0;
        const double half = tens ? 10.0 + std::min(std::abs(degrees), 20) : 8.0;
        cairo_rectangle(pitch, middle.x - half, y - 1, 2 * half, 2);
        set_colour(pitch, colour::marking);
        cairo_fill(pitch);
        if (tens) {
            const TextStyle number{.font = Font::condensed_bold, .size = 11};
            const std::string label = std::to_string(std::abs(degrees));
            text(pitch, label, {middle.x - half - 9, y}, number);
            text(pitch, label, {middle.x + half + 9, y}, number);
        }
    }
    const Vec window_origin = vec(card.element.position);
    glass_window(art, card.element.bitmap_id + 1, centre - window_origin, window.height);

    // The bank ring: sky and ground with its own horizon line, the opening onto
    // the card, and the bank scale at the top. It is drawn at its texture
    // scale, so its lengths are divided by it.
    const bench::Size ring_size = art.size(ring.element.bitmap_id);
    const Vec ring_middle{ring_size.width / 2.0, ring_size.height / 2.0};
    const double scale = ring.texture_scale_x;
    cairo_t* bank = art.draw(ring.element.bitmap_id);
    sky_and_ground(bank, ring_size, ring_middle.y);
    cairo_rectangle(bank, 0, ring_middle.y - 1.5 / scale, ring_size.width, 3 / scale);
    set_colour(bank, colour::marking);
    cairo_fill(bank);
    opening_path(bank, ring_middle, opening_half_height / scale, opening_end / scale);
    set_colour(bank, colour::black);
    cairo_fill(bank);
    const double scale_inner = 104 / scale;
    for (double mark : {10.0, 20.0, 30.0, 60.0, 90.0}) {
        for (double side : {-1.0, 1.0}) {
            const bool long_mark = mark == 30 || mark == 60;
            tick(bank, ring_middle, side * mark, scale_inner,
                 scale_inner + (long_mark ? 16 : 9) / scale, long_mark ? 3.5 : 2.5,
                 colour::marking);
        }
    }
    for (double side : {-1.0, 1.0}) {
        polygon(bank,
                {polar(ring_middle, side * 45, scale_inner),
                 polar(ring_middle, side * 42, scale_inner + 9 / scale),
                 polar(ring_middle, side * 48, scale_inner + 9 / scale)},
                colour::marking);
    }
    polygon(bank,
            {polar(ring_middle, 0, scale_inner), polar(ring_middle, -5, scale_inner + 13 / scale),
             polar(ring_middle, 5, scale_inner + 13 / scale)},
            colour::marking);
    glass_window(art, ring.element.bitmap_id + 1, centre - window_origin, window.height);

    // The wings symbol, drawn so that with its offset at 0 (the picture at
    // the middle of its travel) it stands on the turning point, its post
    // running down past the glass.
    const bench::Size symbol_size = art.size(symbol.element.bitmap_id);
    const bench::Size symbol_window = art.size(symbol.element.bitmap_id + 1);
    const Vec symbol_origin = vec(symbol.element.position);
    const Vec rest_offset{(symbol_window.width - symbol_size.width) / 2.0,
                          (symbol_window.height - symbol_size.height) / 2.0};
    const Vec at = centre - symbol_origin - rest_offset;
    cairo_t* wings = art.draw(symbol.element.bitmap_id);
    polygon(wings, {at + Vec{-2.5, 8}, at + Vec{2.5, 8}, at + Vec{9, 150}, at + Vec{-9, 150}},
            0x2A2A2A);
    for (double side : {-1.0, 1.0}) {
        polygon(wings,
                {at + Vec{side * 84, -2.5}, at + Vec{side * 26, -2.5}, at + Vec{side * 12, 10},
                 at + Vec{side * 8, 6}, at + Vec{side * 22, 2.5}, at + Vec{side * 84, 2.5}},
                colour::orange);
    }
    disc(wings, at, 4.5, colour::orange);
    glass_window(art, symbol.element.bitmap_id + 1, centre - symbol_origin,
                 window_bottom - symbol_origin.y);
}

} // namespace kav::artwork
