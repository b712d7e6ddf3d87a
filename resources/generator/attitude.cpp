// The attitude indicator: the bezel with its fixed bank index and caging knob,
// the sky-and-ground pitch card, the bank scale ring, the wings symbol and the
// windows that clip them to the glass.
//
// The card is a square that the pitch moves up to 86 pixels off the glass's
// centre, so it cannot fill the glass at every pitch. The ring, which turns
// with the card but never pitches, therefore carries sky and ground only at
// its rim, as a real instrument's bank scale does; inside it the card shows
// alone. The card's sky and ground deepen toward its top and bottom edges
// into the dark of the instrument's inside, which the glass shows past them:
// at steep pitch the far side of the glass darkens, and nowhere does a colour
// change that could read as a horizon, or an edge as an outline.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kav::artwork {
namespace {

// The glass inside the bezel, about the sprites' turning point.
constexpr double glass_radius = 120;
// The ring's rim, carrying the bank scale, from here out to the bezel.
constexpr double rim_inner = 98;
constexpr double horizon_half_width = 1.5;
// From the horizon, the card's sky and ground keep their colour to here and
// then deepen into the instrument's inside, reached short of the card's edge.
constexpr double deepening_from = 100;
constexpr double deepened_at = 126;

constexpr uint32_t sky = 0x2F7FD0;
constexpr uint32_t ground = 0x8A5A2E;
// The ring's, a shade deeper, so that it reads as a part of its own.
constexpr uint32_t ring_sky = 0x2869AE;
constexpr uint32_t ring_ground = 0x704823;
constexpr uint32_t inside = 0x1E2022;

void add_stop(cairo_pattern_t* pattern, double offset, uint32_t rgb) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, (rgb >> 16 & 0xFF) / 255.0,
                                     (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// The card's sky above `middle` and ground below, each deepening toward the
// card's edge.
void card_sky_and_ground(cairo_t* cr, bench::Size size, Vec middle) {
    const double top = middle.y - deepened_at, bottom = middle.y + deepened_at;
    cairo_pattern_t* sphere = cairo_pattern_create_linear(0, top, 0, bottom);
    const double span = bottom - top;
    add_stop(sphere, 0, inside);
    add_stop(sphere, (deepened_at - deepening_from) / span, sky);
    add_stop(sphere, 0.5, sky);
    add_stop(sphere, 0.5, ground);
    add_stop(sphere, (deepened_at + deepening_from) / span, ground);
    add_stop(sphere, 1, inside);
    cairo_pattern_set_extend(sphere, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_set_source(cr, sphere);
    cairo_fill(cr);
    cairo_pattern_destroy(sphere);
}

// White where the picture shows: the glass above `bottom`, cut off at the
// window's edges.
void glass_window(GaugeArt& art, int32_t id, Vec centre_in_window, double bottom) {
    cairo_t* cr = art.draw(id);
    cairo_rectangle(cr, 0, 0, art.size(id).width, bottom);
    cairo_clip(cr);
    disc(cr, centre_in_window, glass_radius, 0xFFFFFF);
}

// The card's pitch marks: a short one every 5 degrees to 20, a long one at
// every 10 to 40, numerals beside the long ones, either side of the horizon.
void pitch_ladder(cairo_t* cr, Vec middle, double pixels_per_degree) {
    const TextStyle number{.font = Font::condensed_bold, .size = 11};
    for (int degrees = -40; degrees <= 40; degrees += 5) {
        const bool tens = degrees % 10 == 0;
        if (degrees == 0 || (!tens && std::abs(degrees) > 20)) {
            continue;
        }
        const double y = middle.y - degrees * pixels_per_degree;
        const double half = tens ? 22.0 : 10.0;
        cairo_rectangle(cr, middle.x - half, y - 1, 2 * half, 2);
        set_colour(cr, colour::marking);
        cairo_fill(cr);
        if (tens) {
            const std::string label = std::to_string(std::abs(degrees));
            text(cr, label, {middle.x - half - 10, y}, number);
            text(cr, label, {middle.x + half + 10, y}, number);
        }
    }
}

} // namespace

void paint_attitude(GaugeArt& art) {
    const auto& card = art.part<SpriteElement>("card");
    const auto& ring = art.part<SpriteElement>("bank ring");
    const auto& symbol = art.part<MovingElement>("wings symbol");
    const bench::Size size = art.size(art.root().bitmap_id);
    const Vec centre = centre_of(card.element.offset);
    const bench::Size window = art.size(card.element.bitmap_id + 1);
    const double window_bottom = card.element.position.y + window.height;
    const double pixels_per_degree = card.y_scale;
    const bench::Size card_size = art.size(card.element.bitmap_id);

    // The bezel round the glass, centred on the turning point; below the
    // windows' lower edge it carries the caging knob. The glass itself shows
    // the instrument's inside, where the card leaves it uncovered.
    cairo_t* cr = art.draw(art.root().bitmap_id);
    instrument_case(cr, size, centre, glass_radius + 2, std::array{3, 2});
    disc(cr, centre, glass_radius, inside);
    cairo_save(cr);
    cairo_rectangle(cr, 0, window_bottom, size.width, size.height - window_bottom);
    cairo_clip(cr);
    disc(cr, centre, glass_radius + 3, 0x141414);
    cairo_restore(cr);
    // The one fixed bank reference: the index at the top, over the ring's
    // scale.
    polygon(cr,
            {polar(centre, 0, glass_radius + 1), polar(centre, -4.5, glass_radius + 14),
             polar(centre, 4.5, glass_radius + 14)},
            colour::orange);
    std::vector<MouseRect> halves = art.controls();
    const double left = halves.front().x, right = halves.back().x + halves.back().width;
    const double top = halves.front().y;
    const Vec knob_centre{(left + right) / 2, top + 30};
    knob(cr, knob_centre, 22, std::nan(""), 18);
    const TextStyle legend{.font = Font::condensed_bold, .size = 11, .colour = colour::dim_marking};
    text(cr, "PULL", knob_centre + Vec{-44, -4}, legend);
    text(cr, "TO CAGE", knob_centre + Vec{50, -4}, legend);

    // The pitch card: sky and ground meeting at its middle on the horizon
    // line, and the ladder.
    const Vec middle{card_size.width / 2.0, card_size.height / 2.0};
    cairo_t* pitch = art.draw(card.element.bitmap_id);
    card_sky_and_ground(pitch, card_size, middle);
    cairo_rectangle(pitch, 0, middle.y - horizon_half_width, card_size.width,
                    2 * horizon_half_width);
    set_colour(pitch, colour::marking);
    cairo_fill(pitch);
    pitch_ladder(pitch, middle, pixels_per_degree);
    const Vec window_origin = vec(card.element.position);
    glass_window(art, card.element.bitmap_id + 1, centre - window_origin, window.height);

    // The bank ring: sky over ground at its rim, open (pure black) inside.
    // The opening's edge is drawn unsmoothed, so that no pixel of it blends
    // sky or ground with black into a dark outline; the bench smooths it as
    // it turns the ring. It is drawn at its texture scale, so its lengths are
    // divided by it.
    const bench::Size ring_size = art.size(ring.element.bitmap_id);
    const Vec ring_middle{ring_size.width / 2.0, ring_size.height / 2.0};
    const double scale = ring.texture_scale_x;
    cairo_t* bank = art.draw(ring.element.bitmap_id);
    cairo_rectangle(bank, 0, 0, ring_size.width, ring_middle.y);
    set_colour(bank, ring_sky);
    cairo_fill(bank);
    cairo_rectangle(bank, 0, ring_middle.y, ring_size.width, ring_size.height - ring_middle.y);
    set_colour(bank, ring_ground);
    cairo_fill(bank);
    cairo_save(bank);
    cairo_set_antialias(bank, CAIRO_ANTIALIAS_NONE);
    disc(bank, ring_middle, rim_inner / scale, colour::black);
    cairo_restore(bank);
    // The bank scale on the rim: marks at 10, 20, 30, 45, 60 and 90 degrees
    // either way and the zero index.
    const double scale_inner = (rim_inner + 3) / scale;
    for (double mark : {10.0, 20.0, 30.0, 60.0, 90.0}) {
        for (double side : {-1.0, 1.0}) {
            const bool long_mark = mark == 30 || mark == 60;
            tick(bank, ring_middle, side * mark, scale_inner,
                 scale_inner + (long_mark ? 16 : 10) / scale, long_mark ? 3.5 : 2.5,
                 colour::marking);
        }
    }
    for (double side : {-1.0, 1.0}) {
        polygon(bank,
                {polar(ring_middle, side * 45, scale_inner),
                 polar(ring_middle, side * 42, scale_inner + 10 / scale),
                 polar(ring_middle, side * 48, scale_inner + 10 / scale)},
                colour::marking);
    }
    polygon(bank,
            {polar(ring_middle, 0, scale_inner), polar(ring_middle, -5, scale_inner + 14 / scale),
             polar(ring_middle, 5, scale_inner + 14 / scale)},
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
