// The panel controls: the switch strip with its levers, dimmers, ignition key
// and START button, and the flap selector and indicator.
#include "bench/host/gauge_parts.h"
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kav::artwork {
namespace {

const TextStyle label{.font = Font::narrow_bold, .size = 14};
const TextStyle small_label{
    .font = Font::condensed_bold, .size = 12, .colour = colour::dim_marking};

Rect box_of(const MouseRect& rect) {
    return {double(rect.x), double(rect.y), double(rect.width), double(rect.height)};
}

// The widest a lever is either side of its pivot: its mounting ring, and the
// master switches' red paddles.
constexpr double lever_half_width = 14;

// A toggle lever seen from the front about `pivot`, its bat tip `reach`
// pixels up (negative: down) or, at 0, pointing straight out at the viewer.
// Red levers are the master switches'.
void lever(cairo_t* cr, Vec pivot, double reach, bool red = false) {
    disc(cr, pivot, 13, 0x6A6C70);
    disc(cr, pivot, 10, 0x9A9CA0);
    if (reach == 0) {
        disc(cr, pivot, 9, red ? 0xC01818 : 0xE4E6EA);
        return;
    }
    const Vec tip = pivot + Vec{0, -reach};
    const double half = red ? 10 : 4.5;
    const double tip_half = red ? 13 : 7.5;
    const uint32_t body = red ? 0xB01414 : 0xB4B6BA;
    const uint32_t shine = red ? 0xE04040 : 0xF0F2F6;
    polygon(cr,
            {pivot + Vec{-half, 0}, tip + Vec{-tip_half * 0.8, 0}, tip + Vec{tip_half * 0.8, 0},
             pivot + Vec{half, 0}},
            body);
    disc(cr, tip, tip_half, body);
    disc(cr, tip + Vec{-tip_half * 0.25, -tip_half * 0.25}, tip_half * 0.55, shine);
}

// A toggle's base on the strip: a nut round the lever's pivot.
void lever_base(cairo_t* cr, Vec pivot) {
    cairo_new_path(cr);
    for (int corner = 0; corner < 6; ++corner) {
        Vec point = polar(pivot, 30 + corner * 60, 17);
        cairo_line_to(cr, point.x, point.y);
    }
    cairo_close_path(cr);
    set_colour(cr, 0x707276);
    cairo_fill(cr);
    disc(cr, pivot, 12, 0x26272A);
}

// Where a lever icon's pivot goes, in the icon's pixels: halfway down, and
// across as near the middle of the rectangle that works it as the icon's
// width leaves room for the lever.
Vec lever_pivot(const IconElement& icon, bench::Size size, const Rect& area) {
    const double x = std::clamp(area.centre().x - icon.element.position.x, lever_half_width,
                                size.width - lever_half_width);
    return {x, size.height / 2.0};
}

// A legend of one or two lines centred over `x`, its last line at `y`.
void legend(cairo_t* cr, const std::string& text_lines, double x, double y,
            const TextStyle& style = label) {
    const auto split = text_lines.find('\n');
    if (split == std::string::npos) {
        text(cr, text_lines, {x, y}, style);
        return;
    }
    text(cr, text_lines.substr(0, split), {x, y - style.size - 1}, style);
    text(cr, text_lines.substr(split + 1), {x, y}, style);
}

} // namespace

void paint_switches(GaugeArt& art) {
    const bench::Size size = art.size(art.root().bitmap_id);
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x141516);
    // Controls in the mouse list's order.
    std::vector<MouseRect> controls = art.controls();
    auto area = [&](std::size_t index) { return box_of(controls[index]); };

    // The three dimmers: a scale from DIM at the knob's lowest stop (-60
    // degrees) round to BRT at its highest (240), measured from the pointer's
    // drawn direction, the left.
    struct Dimmer {
        const char* part;
        const char* name;
    };
    for (Dimmer dimmer :
         {Dimmer{"panel dimmer", "DIMMER\nPANEL"}, Dimmer{"instrument dimmer", "DIMMER\nINSTR"},
          Dimmer{"map dimmer", "DIMMER\nMAP"}}) {
        const bench::GaugePart& stops = *bench::find_gauge_part(art.name(), dimmer.part);
        const auto& knob_element = art.part<NeedleElement>(dimmer.part);
        const Vec at = centre_of(knob_element.element.position);
        for (double value = stops.lowest; value <= stops.highest; value += 30) {
            tick(cr, at, 270 + value, 30, std::fmod(value, 90) == 0 ? 38 : 35, 2,
                 colour::dim_marking);
        }
        legend(cr, dimmer.name, at.x, 24);
        cairo_t* knob_cr = art.draw(knob_element.element.bitmap_id);
        const Vec pivot = centre_of(knob_element.element.offset);
        knob(knob_cr, pivot, 28, 270, 24);
    }

    // The toggles: each lever over its rectangle, its base under it on the
    // strip, its legend above.
    struct Toggle {
        const char* part;
        std::size_t area;
        const char* name;
    };
    for (Toggle toggle :
         {Toggle{"instrument lights", 4, "INSTR\nLIGHTS"}, Toggle{"nav lights", 8, "NAV\nLIGHTS"},
          Toggle{"landing light", 11, "LDG\nLIGHT"}, Toggle{"pitot heat", 12, "PITOT\nHEAT"},
          Toggle{"avionics master", 13, "AVIONIC\nMASTER"},
          Toggle{"fuel pump", 19, "FUEL\nPUMP"}}) {
        const auto& icon = art.part<IconElement>(toggle.part);
        const bench::Size down = art.size(icon.element.bitmap_id);
        const Vec at = lever_pivot(icon, down, area(toggle.area));
        const Vec pivot = vec(icon.element.position) + at;
        lever_base(cr, pivot);
        legend(cr, toggle.name, pivot.x, 24);
        text(cr, "OFF", pivot + Vec{0, 54}, small_label);
        lever(art.draw(icon.element.bitmap_id), at, -34);
        lever(art.draw(icon.element.bitmap_id + 1),
              lever_pivot(icon, art.size(icon.element.bitmap_id + 1), area(toggle.area)), 34);
    }

    // STROBE: WHITE up, OFF in the middle, RED down, its lever over the WHITE
    // and RED rectangles.
    const auto& strobe = art.part<IconElement>("strobe");
    const bench::Size strobe_size = art.size(strobe.element.bitmap_id);
    const Vec strobe_at = lever_pivot(strobe, strobe_size, area(5));
    const Vec strobe_pivot = vec(strobe.element.position) + strobe_at;
    lever_base(cr, strobe_pivot);
    text(cr, "STROBE", {strobe_pivot.x, 11}, label);
    text(cr, "WHITE", {strobe_pivot.x, 24}, small_label);
    // OFF beside the strobe's own base, nearer it than INSTR LIGHTS.
    text(cr, "OFF", {strobe_pivot.x - 21, area(6).centre().y}, small_label, Align::right);
    text(cr, "RED", {strobe_pivot.x, size.height - 10.0}, small_label);
    lever(art.draw(strobe.element.bitmap_id), strobe_at, -34);
    lever(art.draw(strobe.element.bitmap_id + 1), strobe_at, 0);
    lever(art.draw(strobe.element.bitmap_id + 2), strobe_at, 34);

    // The ignition key in its escutcheon, the positions lettered where their
    // rectangles lie, and START.
    const auto& key = art.part<NeedleElement>("magneto key");
    const Vec hub = centre_of(key.element.position);
    disc(cr, hub, 30, 0x8E9094);
    disc(cr, hub, 26, 0x3A3C40);
    disc(cr, hub, 19, 0x1C1D20);
    // Each position's letters in its rectangle's direction, beyond the key.
    const char* positions[] = {"OFF", "R", "L", "BOTH"};
    for (int position = 0; position < 4; ++position) {
        const Vec toward = area(14 + position).centre() - hub;
        const double direction = std::atan2(toward.x, -toward.y) * 180 / M_PI;
        text(cr, positions[position], polar(hub, direction, 44), label);
    }
    const Rect start = area(18);
    disc(cr, start.centre(), start.width / 2 + 3, 0x303236);
    disc(cr, start.centre(), start.width / 2 - 1, 0xC41E1E);
    disc(cr, start.centre() + Vec{-3, -3}, start.width / 5, 0xE65050);
    text(cr, "START", start.centre() + Vec{0, -start.height / 2 - 10}, label);
    text(cr, "MAGNETOS", {hub.x, size.height - 10.0}, small_label);
    // The key, its indicating end to the left of its hub, drawn short of its
    // bitmap's ends so that the lettering round it stays in view.
    const bench::Size key_size = art.size(key.element.bitmap_id);
    cairo_t* key_cr = art.draw(key.element.bitmap_id);
    const Vec key_hub = centre_of(key.element.offset);
    const double tip = key_hub.x - 24, far_end = key_hub.x + 36;
    cairo_save(key_cr);
    rounded_rect(key_cr, tip, 3, far_end - tip, key_size.height - 6, (key_size.height - 6) / 2.0);
    cairo_pattern_t* brass = cairo_pattern_create_linear(0, 0, 0, key_size.height);
    cairo_pattern_add_color_stop_rgb(brass, 0, 0.95, 0.90, 0.70);
    cairo_pattern_add_color_stop_rgb(brass, 0.5, 0.78, 0.68, 0.40);
    cairo_pattern_add_color_stop_rgb(brass, 1, 0.50, 0.42, 0.22);
    cairo_set_source(key_cr, brass);
    cairo_fill(key_cr);
    cairo_pattern_destroy(brass);
    cairo_restore(key_cr);
    disc(key_cr, key_hub, 5, 0x3A3020);
    polygon(key_cr, {{tip + 2, key_hub.y}, {tip + 11, key_hub.y - 5}, {tip + 11, key_hub.y + 5}},
            0x202020);
    disc(key_cr, {far_end - 10, key_hub.y}, 4, 0x3A3020);

    // The master switch: GEN and BAT, red levers side by side, each over its
    // rectangle (BAT's runs past the strip's edge, so its lever stops where
    // the icon ends).
    const auto& battery = art.part<IconElement>("battery master");
    const auto& generator = art.part<IconElement>("generator master");
    double masters_middle = 0;
    for (const IconElement* master : {&generator, &battery}) {
        const bool is_battery = master == &battery;
        const bench::Size lever_size = art.size(master->element.bitmap_id);
        const Vec at = lever_pivot(*master, lever_size, area(is_battery ? 20 : 21));
        const Vec pivot = vec(master->element.position) + at;
        lever_base(cr, pivot);
        text(cr, is_battery ? "BAT" : "GEN", {pivot.x, 24}, label);
        lever(art.draw(master->element.bitmap_id), at, is_battery ? -34 : 0, true);
        lever(art.draw(master->element.bitmap_id + 1), at, 34, true);
        masters_middle += pivot.x / 2;
    }
    text(cr, "MASTER", {masters_middle, 10}, small_label);
}

namespace {

// The flap detents, UP, TAKE OFF, LAND and FULL, as heights on the two flap
// gauges: where the indicator's pointer stands (its middle) with the flaps
// up, a third down, two thirds and full (16384), as the simulator sets them
// for the lever's positions. The lever is drawn at the same heights, so that
// side by side the two agree.
std::array<double, 4> flap_detents(const GaugeArt& indicator) {
    const auto& pointer = indicator.element<SliderElement>(1);
    const double rest =
        pointer.element.position.y + indicator.size(pointer.element.bitmap_id).height / 2.0;
    const double travel = 16384 * pointer.y_scale;
    return {rest, rest + travel / 3, rest + travel * 2 / 3, rest + travel};
}

const char* const flap_names[] = {"UP", "TAKE\nOFF", "LAND", "FULL"};

} // namespace

void paint_flap_selector(GaugeArt& art) {
    const auto& lever_icon = art.part<IconElement>("lever");
    const bench::Size size = art.size(art.root().bitmap_id);
    const std::array<double, 4> detents = flap_detents(art.related("KAVFLAPINDICATOR"));
    const double slot_x = 30;
    const double handle_left = 6, handle_right = 54;
    // The gate: a slot from UP to FULL with a notch at each detent, the
    // positions lettered beside it, clear of the handle.
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x1A1B1D);
    rounded_rect(cr, slot_x - 5, detents.front() - 8, 10, detents.back() - detents.front() + 16, 5);
    set_colour(cr, 0x040404);
    cairo_fill(cr);
    const double labels_x = (handle_right + size.width) / 2.0 + 2;
    for (std::size_t position = 0; position < 4; ++position) {
        const double y = detents[position];
        cairo_rectangle(cr, slot_x - 12, y - 2, 24, 4);
        set_colour(cr, 0x040404);
        cairo_fill(cr);
        legend(cr, flap_names[position], labels_x, y + (position == 1 ? 6 : 0));
    }
    text(cr, "FLAPS", {size.width / 2.0, 8}, small_label);
    // The lever's handle at each detent: an airfoil across the slot.
    for (std::size_t position = 0; position < 4; ++position) {
        cairo_t* image = art.draw(lever_icon.element.bitmap_id + position);
        const double y = detents[position];
        cairo_save(image);
        cairo_move_to(image, handle_left, y);
        cairo_curve_to(image, handle_left + 2, y - 13, handle_left + 28, y - 12, handle_right,
                       y - 3.5);
        cairo_line_to(image, handle_right, y + 3.5);
        cairo_curve_to(image, handle_left + 28, y + 11, handle_left + 2, y + 12, handle_left, y);
        cairo_close_path(image);
        cairo_pattern_t* white = cairo_pattern_create_linear(0, y - 12, 0, y + 11);
        cairo_pattern_add_color_stop_rgb(white, 0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb(white, 1, 0.62, 0.63, 0.65);
        cairo_set_source(image, white);
        cairo_fill(image);
        cairo_pattern_destroy(white);
        cairo_restore(image);
    }
}

void paint_flap_indicator(GaugeArt& art) {
    const auto& pointer = art.part<SliderElement>("pointer");
    const bench::Size size = art.size(art.root().bitmap_id);
    const bench::Size bar = art.size(pointer.element.bitmap_id);
    const std::array<double, 4> detents = flap_detents(art);
    const double pointer_left = pointer.element.position.x;
    const double track_x = pointer_left + bar.width / 2.0;
    // The pointer's track, with a stop above UP that the pointer rests on,
    // and a mark at each detent just short of the pointer's tip; the
    // legends and FLAPS in the column beside the track, clear of the pointer
    // wherever it slides.
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x1A1B1D);
    cairo_rectangle(cr, track_x - 4, detents.front() - 4, 8, detents.back() - detents.front() + 8);
    set_colour(cr, 0x040404);
    cairo_fill(cr);
    cairo_rectangle(cr, track_x - 7, detents.front() - bar.height / 2.0 - 5, 14, 4);
    set_colour(cr, 0x707276);
    cairo_fill(cr);
    // The column is narrow: the legends a size smaller than the lever's.
    const TextStyle column_label{.font = Font::narrow_bold, .size = 12};
    const double column_x = (pointer_left - 10) / 2.0;
    for (std::size_t position = 0; position < 4; ++position) {
        const double y = detents[position];
        cairo_rectangle(cr, pointer_left - 8, y - 1, 7, 2);
        set_colour(cr, colour::marking);
        cairo_fill(cr);
        legend(cr, flap_names[position], column_x, y + (position == 1 ? 5 : 0), column_label);
    }
    text(cr, "FLAPS", {column_x, 10},
         {.font = Font::narrow_bold, .size = 10, .colour = colour::dim_marking});
    // The pointer: its tip at the bitmap's left, its tail rounded off inside
    // the gauge's edge.
    const double tail = std::min<double>(bar.width, size.width - pointer_left) - 3;
    cairo_t* bar_cr = art.draw(pointer.element.bitmap_id);
    cairo_new_path(bar_cr);
    cairo_move_to(bar_cr, 1, bar.height / 2.0);
    cairo_line_to(bar_cr, 10, 1);
    cairo_arc(bar_cr, tail - (bar.height / 2.0 - 1), bar.height / 2.0, bar.height / 2.0 - 1,
              -M_PI / 2, M_PI / 2);
    cairo_line_to(bar_cr, 10, bar.height - 1.0);
    cairo_close_path(bar_cr);
    set_colour(bar_cr, colour::orange);
    cairo_fill(bar_cr);
}

} // namespace kav::artwork
