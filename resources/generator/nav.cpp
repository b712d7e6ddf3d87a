// The navigation displays: HSI, course indicator, DME, GPS and its NAV/GPS
// annunciator, and the compass slaving annunciator.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kav::artwork {
namespace {

constexpr uint32_t window_one = 0x010101; // the HSI windows: 1 inside the circle
// The HSI's callbacks' scales: pixels per unit of glideslope deviation
// (token 41) and of course deviation (token 40), each 127 at full scale.
constexpr double glideslope_pixels_per_unit = 0.67083;
constexpr double deviation_pixels_per_unit = 0.393701;
constexpr double full_deviation = 127;
// Lettering shared by several painters below. paint_dme declares a larger legend of its own, which
// hides this one there.
const TextStyle legend{.font = Font::condensed_bold, .size = 15};
const TextStyle small_legend{
    .font = Font::condensed_bold, .size = 12, .colour = colour::dim_marking};

Rect box_of(const MouseRect& rect) {
    return {double(rect.x), double(rect.y), double(rect.width), double(rect.height)};
}

// Takes the element's position as the box's upper left corner, so the result is in face
// coordinates and can be united with other boxes, as paint_dme does.
Rect box_of(const StringElement& string) {
    return {double(string.element.position.x), double(string.element.position.y),
            double(string.box_width), double(string.box_height)};
}

// Dividing by 2.0 keeps the half pixel of an odd size: a width of 25 gives 12.5, not 12.
Vec middle_of(bench::Size size) {
    return {size.width / 2.0, size.height / 2.0};
}

// A compass card ring drawn with north up: marks every 5 degrees, numerals
// every 30 standing on the ring. `band` fills the ring behind the marks.
void compass_card(cairo_t* cr, Vec centre, double outer, double numeral_radius, double numeral_size,
                  uint32_t band_rgb) {
    if (band_rgb != colour::black) {
        ring(cr, centre, (outer + numeral_radius - numeral_size) / 2,
             outer - numeral_radius + numeral_size, band_rgb);
    }
    // Tens get marks 15 pixels long and the fives between them 9, both measured inward from
    // `outer`, so numerals must lie more than 15 pixels inside it.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const bool major = degrees % 10 == 0;
        tick(cr, centre, degrees, outer - (major ? 15 : 9), outer, major ? 3 : 2, colour::marking);
    }
    // One label for each 30 degrees, in tens of degrees: index 4 stands at 120 and reads 12. The
    // letters fall at indices 0, 3, 6 and 9, which is what index % 3 picks out for the larger
    // size; at size 20 they are drawn at 23.
    const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int index = 0; index < 12; ++index) {
        const double direction = index * 30.0;
        const bool cardinal = index % 3 == 0;
        turned_text(cr, labels[index], polar(centre, direction, numeral_radius), direction,
                    {.font = Font::sans_bold,
                     .size = cardinal ? numeral_size * 1.15 : numeral_size,
                     .colour = colour::marking});
    }
}

// A red flag bearing its word, filling its bitmap.
void red_flag(GaugeArt& art, int32_t id, const char* word, bool vertical = false) {
    cairo_t* cr = art.draw(id);
    const bench::Size size = art.size(id);
    // The one-pixel inset leaves a margin round the flag inside its bitmap.
    rounded_rect(cr, 1, 1, size.width - 2, size.height - 2, 3);
    set_colour(cr, 0xD01818);
    cairo_fill(cr);
    const TextStyle style{.font = Font::sans_bold, .size = vertical ? 13.0 : 17.0};
    if (!vertical) {
        text(cr, word, middle_of(size), style);
        return;
    }
    const std::string letters = word;
    for (std::size_t index = 0; index < letters.size(); ++index) {
        // Stacks the letters 16 pixels apart, centred on the flag: the three of NAV lie at -16, 0
        // and +16 from the middle. Each step takes one byte of the word, so a vertical flag needs
        // plain ASCII letters.
        const double y = size.height / 2.0 + (double(index) - (letters.size() - 1) / 2.0) * 16;
        text(cr, letters.substr(index, 1), {size.width / 2.0, y}, style);
    }
}

// A pale arrowhead, pointing up or down, filling its bitmap.
void arrow_flag(GaugeArt& art, int32_t id, bool up) {
    // Callers pass an icon's first id plus one, the image after its blank one.
    cairo_t* cr = art.draw(id);
    const bench::Size size = art.size(id);
    const double top = 2, bottom = size.height - 2;
    if (up) {
        polygon(cr, {{size.width / 2.0, top}, {size.width - 3.0, bottom}, {3, bottom}},
                colour::marking);
    } else {
        polygon(cr, {{3, top}, {size.width - 3.0, top}, {size.width / 2.0, bottom}},
                colour::marking);
    }
}

// Asks for the bitmap's surface and paints nothing on it. The call still matters: generate()
// rejects a catalogued bitmap that no painter has drawn, so an icon's empty state has to be
// claimed here like a painted one.
void blank(GaugeArt& art, int32_t id) {
    art.draw(id);
}

// A disc holding 1 in every channel (0 outside), as the HSI's windows do.
void unit_window(GaugeArt& art, int32_t id, Vec centre, double radius) {
    cairo_t* cr = art.draw(id);
    // Without antialiasing cairo makes no partly covered edge pixels, so the mask holds just its
    // two values.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    disc(cr, centre, radius, window_one);
}

} // namespace

void paint_hsi(GaugeArt& art) {
    const auto& card = art.part<NeedleElement>("compass card");
    const auto& course = art.part<NeedleElement>("course pointer");
    const auto& bug = art.part<NeedleElement>("heading bug");
    const auto& heading_knob = art.part<NeedleElement>("heading knob");
    const auto& course_knob = art.part<NeedleElement>("course knob");
    const auto& glideslope = art.part<SliderElement>("glideslope pointers");
    const auto& nav_flag = art.part<IconElement>("nav flag");
    const auto& hdg_flag = art.part<IconElement>("hdg flag");
    const auto& to = art.part<SpriteElement>("to arrow");
    const auto& from = art.part<SpriteElement>("from arrow");
    const auto& deviation = art.part<SpriteElement>("deviation bar");
    const auto& overlay = art.part<StaticElement>("foreground");
    const Vec centre = centre_of(card.element.position);
    const double card_radius = art.size(card.element.bitmap_id).width / 2.0;
    const bench::Size size = art.size(art.root().bitmap_id);

    // The bezel, with fixed marks every 45 degrees outside the card and the
    // glideslope scales either side; screws in the upper corners, the knobs
    // in the lower ones.
    cairo_t* cr = art.draw(art.root().bitmap_id);
    constexpr int knob_corners[] = {2, 3};
    instrument_case(cr, size, centre, card_radius + 16, knob_corners);
    for (int direction = 45; direction < 360; direction += 45) {
        polygon(cr,
                {polar(centre, direction, card_radius + 2),
                 polar(centre, direction - 2.5, card_radius + 13),
                 polar(centre, direction + 2.5, card_radius + 13)},
                colour::marking);
    }
    // The glideslope scales: two dots either way, the outer ones where a
    // full-scale deviation (127) puts the pointers, GS above the farthest
    // they rise.
    const bench::Size pointers = art.size(glideslope.element.bitmap_id);
    const double scale_y = glideslope.element.position.y + pointers.height / 2.0;
    const double full_scale = full_deviation * glideslope_pixels_per_unit;
    const double ends[] = {glideslope.element.position.x + 10.0,
                           glideslope.element.position.x + pointers.width - 10.0};
    for (double x : ends) {
        for (int dot = -2; dot <= 2; ++dot) {
            if (dot != 0) {
                ring(cr, {x, scale_y + dot * full_scale / 2}, 4, 2, colour::marking);
            }
        }
        text(cr, "GS", {x, scale_y - full_scale - pointers.height / 2.0 - 10}, small_legend);
    }
    // The knobs turn about their pivots, which lie low in their rectangles:
    // both are drawn as large as the nearer knob's rectangles hold it, with a
    // few pixels' spill. Their faces under them, and their names.
    std::vector<MouseRect> controls = art.controls();
    const Rect heading_area = united(box_of(controls[0]), box_of(controls[1]));
    const Rect course_area = united(box_of(controls[2]), box_of(controls[3]));
    auto room = [](Vec at, const Rect& area) {
        return std::min({at.x - area.x, area.right() - at.x, at.y - area.y, area.bottom() - at.y});
    };
    const double knob_radius =
        std::min(room(centre_of(heading_knob.element.position), heading_area),
                 room(centre_of(course_knob.element.position), course_area)) +
        4.5;
    for (const NeedleElement* knob_element : {&heading_knob, &course_knob}) {
        const Vec at = centre_of(knob_element->element.position);
        disc(cr, at, knob_radius + 5, 0x0C0C0C);
        ring(cr, at, knob_radius + 5, 2, 0x505050);
    }
    text(cr, "HDG", centre_of(heading_knob.element.position) + Vec{-(knob_radius + 20), 12},
         small_legend);
    text(cr, "CRS", centre_of(course_knob.element.position) + Vec{knob_radius + 20, 12},
         small_legend);

    // The compass card, marked every 5 degrees with numerals every 30.
    const Vec card_centre = centre_of(card.element.offset);
    compass_card(art.draw(card.element.bitmap_id), card_centre, card_radius - 1, card_radius - 36,
                 20, colour::black);

    // The course pointer: a yellow arrow with the deviation dots across it.
    const Vec pointer_centre = centre_of(course.element.offset);
    const double reach = art.size(course.element.bitmap_id).height / 2.0 - 1;
    cairo_t* arrow = art.draw(course.element.bitmap_id);
    const double shaft = 4;
    const double gap = 60; // the deviation bar's room each side of the centre
    polygon(arrow,
            {pointer_centre + Vec{0, -reach}, pointer_centre + Vec{14, -reach + 26},
             pointer_centre + Vec{shaft, -reach + 26}, pointer_centre + Vec{shaft, -gap},
             pointer_centre + Vec{-shaft, -gap}, pointer_centre + Vec{-shaft, -reach + 26},
             pointer_centre + Vec{-14, -reach + 26}},
            colour::yellow);
    cairo_rectangle(arrow, pointer_centre.x - shaft, pointer_centre.y + gap, 2 * shaft,
                    reach - gap - 4);
    set_colour(arrow, colour::yellow);
    cairo_fill(arrow);
    const double dot_spacing = full_deviation * deviation_pixels_per_unit / 2;
    for (int dot : {-2, -1, 1, 2}) {
        ring(arrow, pointer_centre + Vec{dot * dot_spacing, 0}, 4.5, 2, colour::marking);
    }

    // The heading bug at the far end of its bitmap from its pivot.
    cairo_t* bug_cr = art.draw(bug.element.bitmap_id);
    const double bug_x = bug.element.offset.x + 0.5;
    polygon(bug_cr,
            {{bug_x - 8, 1},
             {bug_x - 3, 1},
             {bug_x, 6},
             {bug_x + 3, 1},
             {bug_x + 8, 1},
             {bug_x + 8, 13},
             {bug_x - 8, 13}},
            colour::orange);

    // The knobs: ridged, with the bug and the arrow on their faces (drawn
    // for a knob of radius 26, scaled to this one).
    const double symbol = knob_radius / 26;
    cairo_t* heading = art.draw(heading_knob.element.bitmap_id);
    const Vec heading_at = centre_of(heading_knob.element.offset);
    knob(heading, heading_at, knob_radius, std::nan(""), 18);
    polygon(heading,
            {heading_at + Vec{-7, -19} * symbol, heading_at + Vec{-2, -19} * symbol,
             heading_at + Vec{0, -15} * symbol, heading_at + Vec{2, -19} * symbol,
             heading_at + Vec{7, -19} * symbol, heading_at + Vec{7, -11} * symbol,
             heading_at + Vec{-7, -11} * symbol},
            colour::orange);
    cairo_t* course_cr = art.draw(course_knob.element.bitmap_id);
    const Vec course_at = centre_of(course_knob.element.offset);
    knob(course_cr, course_at, knob_radius, std::nan(""), 18);
    polygon(course_cr,
            {course_at + Vec{0, -21} * symbol, course_at + Vec{6, -12} * symbol,
             course_at + Vec{2, -12} * symbol, course_at + Vec{2, 8} * symbol,
             course_at + Vec{-2, 8} * symbol, course_at + Vec{-2, -12} * symbol,
             course_at + Vec{-6, -12} * symbol},
            colour::yellow);

    // The glideslope pointers: a triangle at each end pointing in at the face.
    cairo_t* gs = art.draw(glideslope.element.bitmap_id);
    const double half = pointers.height / 2.0;
    polygon(gs, {{1, 1}, {20, half}, {1, pointers.height - 1.0}}, colour::green);
    polygon(gs,
            {{pointers.width - 1.0, 1},
             {pointers.width - 20.0, half},
             {pointers.width - 1.0, pointers.height - 1.0}},
            colour::green);

    blank(art, nav_flag.element.bitmap_id);
    red_flag(art, nav_flag.element.bitmap_id + 1, "NAV");
    blank(art, hdg_flag.element.bitmap_id);
    red_flag(art, hdg_flag.element.bitmap_id + 1, "HDG");

    // TO and FROM: white triangles either side of the centre, and circular
    // windows small enough that a sprite moved 127 pixels leaves them.
    for (const SpriteElement* sprite : {&to, &from}) {
        const bench::Size picture = art.size(sprite->element.bitmap_id);
        const Vec middle = middle_of(picture);
        const double sense = sprite == &to ? -1 : 1;
        polygon(art.draw(sprite->element.bitmap_id),
                {middle + Vec{0, sense * 46}, middle + Vec{-11, sense * 26},
                 middle + Vec{11, sense * 26}},
                colour::marking);
        unit_window(art, sprite->element.bitmap_id + 1,
                    centre_of(sprite->element.offset) - vec(sprite->element.position), 70);
    }

    // The deviation bar, between the course pointer's head and tail.
    const bench::Size bar_size = art.size(deviation.element.bitmap_id);
    cairo_t* bar = art.draw(deviation.element.bitmap_id);
    const Vec bar_middle = middle_of(bar_size);
    cairo_rectangle(bar, bar_middle.x - shaft, bar_middle.y - gap + 4, 2 * shaft, 2 * (gap - 4));
    set_colour(bar, colour::yellow);
    cairo_fill(bar);
    unit_window(art, deviation.element.bitmap_id + 1,
                centre_of(deviation.element.offset) - vec(deviation.element.position), 76);

    // Over everything: the lubber line, the aircraft and the scales' centre
    // marks.
    cairo_t* top = art.draw(overlay.element.bitmap_id);
    polygon(top,
            {polar(centre, 0, card_radius + 1), polar(centre, -3.5, card_radius + 15),
             polar(centre, 3.5, card_radius + 15)},
            colour::orange);
    // The aircraft, small enough to stay inside the course pointer's inner
    // deviation dots at every course.
    const Vec plane = centre_of(course.element.position);
    polygon(top,
            {plane + Vec{-2.5, -15}, plane + Vec{2.5, -15}, plane + Vec{2.5, -4},
             plane + Vec{17, -2}, plane + Vec{17, 2.5}, plane + Vec{2.5, 2.5}, plane + Vec{2.5, 10},
             plane + Vec{7, 12}, plane + Vec{7, 15}, plane + Vec{-7, 15}, plane + Vec{-7, 12},
             plane + Vec{-2.5, 10}, plane + Vec{-2.5, 2.5}, plane + Vec{-17, 2.5},
             plane + Vec{-17, -2}, plane + Vec{-2.5, -4}},
            colour::marking);
    for (double x : ends) {
        cairo_rectangle(top, x - 12, scale_y - 1.5, 24, 3);
        set_colour(top, colour::marking);
        cairo_fill(top);
    }
}

void paint_course_indicator(GaugeArt& art) {
    const auto& nav_flag = art.part<IconElement>("nav flag");
    const auto& gs_flag = art.part<IconElement>("glideslope flag");
    const auto& from_flag = art.part<IconElement>("from flag");
    const auto& to_flag = art.part<IconElement>("to flag");
    const auto& glideslope = art.part<SliderElement>("glideslope pointer");
    const auto& deviation = art.part<SliderElement>("deviation bar");
    const auto& card = art.part<NeedleElement>("course card");
    const auto& index = art.part<NeedleElement>("index");
    const auto& obs = art.part<NeedleElement>("obs knob");
    const bench::Size size = art.size(art.root().bitmap_id);
    const Vec centre = centre_of(card.element.position);
    const double card_radius = art.size(card.element.bitmap_id).width / 2.0;

    cairo_t* cr = art.draw(art.root().bitmap_id);
    constexpr int knob_corner[] = {3};
    instrument_case(cr, size, middle_of(size), 212, knob_corner);
    // The dot scales through the card's centre, where both bars cross at
    // rest: five dots a side, one every 25 pixels of deviation, and the ring
    // round the crossing.
    const bench::Size gs_bar = art.size(glideslope.element.bitmap_id);
    const bench::Size dev_bar = art.size(deviation.element.bitmap_id);
    for (int dot = 1; dot <= 5; ++dot) {
        for (double side : {-1.0, 1.0}) {
            ring(cr, {centre.x + side * dot * 25, centre.y}, 5, 2.5, colour::marking);
            disc(cr, {centre.x, centre.y + side * dot * 25}, 3.5, colour::marking);
        }
    }
    ring(cr, centre, 12, 2.5, colour::marking);
    // TO and FR beside their arrows.
    for (const IconElement* flag : {&to_flag, &from_flag}) {
        const bench::Size arrow = art.size(flag->element.bitmap_id);
        text(cr, flag == &to_flag ? "TO" : "FR",
             vec(flag->element.position) + Vec{arrow.width + 22.0, arrow.height / 2.0}, legend);
    }
    // The knob in the case's lower left corner.
    const Vec knob_at = centre_of(obs.element.position);
    disc(cr, knob_at, 33, 0x0A0A0A);
    text(cr, "OBS", knob_at + Vec{44, -24}, small_legend);

    // The flags and arrows.
    blank(art, nav_flag.element.bitmap_id);
    red_flag(art, nav_flag.element.bitmap_id + 1, "NAV", true);
    blank(art, gs_flag.element.bitmap_id);
    red_flag(art, gs_flag.element.bitmap_id + 1, "GS");
    blank(art, from_flag.element.bitmap_id);
    arrow_flag(art, from_flag.element.bitmap_id + 1, false);
    blank(art, to_flag.element.bitmap_id);
    arrow_flag(art, to_flag.element.bitmap_id + 1, true);

    // The bars: white, rounded, along their bitmaps, each on the line that
    // crosses the card's centre when its deviation is 0.
    const double gs_line = centre.y - glideslope.element.position.y;
    const double dev_line = centre.x - deviation.element.position.x;
    cairo_t* horizontal = art.draw(glideslope.element.bitmap_id);
    rounded_rect(horizontal, 3, gs_line - 3, gs_bar.width - 6, 6, 3);
    set_colour(horizontal, colour::marking);
    cairo_fill(horizontal);
    cairo_t* vertical = art.draw(deviation.element.bitmap_id);
    rounded_rect(vertical, dev_line - 3, 3, 6, dev_bar.height - 6, 3);
    set_colour(vertical, colour::marking);
    cairo_fill(vertical);

    // The card on a dark ring that hides the bars' ends, and the fixed
    // indices over it.
    const Vec card_centre = centre_of(card.element.offset);
    cairo_t* ring_cr = art.draw(card.element.bitmap_id);
    ring(ring_cr, card_centre, card_radius - 20, 38, 0x181818);
    compass_card(ring_cr, card_centre, card_radius - 2, card_radius - 32, 22, colour::black);
    cairo_t* indices = art.draw(index.element.bitmap_id);
    const Vec index_centre = centre_of(index.element.offset);
    for (double direction : {0.0, 180.0}) {
        polygon(indices,
                {polar(index_centre, direction, card_radius - 18),
                 polar(index_centre, direction - 4, card_radius - 1),
                 polar(index_centre, direction + 4, card_radius - 1)},
                direction == 0 ? colour::orange : colour::marking);
    }
    cairo_t* obs_cr = art.draw(obs.element.bitmap_id);
    const Vec obs_centre = centre_of(obs.element.offset);
    knob(obs_cr, obs_centre, 28, 0, 26);
}

void paint_dme(GaugeArt& art) {
    const auto& selector = art.part<IconElement>("selector");
    const bench::Size size = art.size(art.root().bitmap_id);
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x2E3033);
    rounded_rect(cr, 3, 3, size.width - 6, size.height - 6, 8);
    set_colour(cr, 0x1C1D1F);
    cairo_fill(cr);
    // The display: the three readouts with room for their units under them and
    // the source mark at their right.
    Rect readouts = box_of(art.part<StringElement>("distance"));
    for (const char* readout : {"speed", "time"}) {
        readouts = united(readouts, box_of(art.part<StringElement>(readout)));
    }
    // The display ends above the HLD legend, which its rectangle puts close
    // under the readouts.
    const Rect display{readouts.x - 10, readouts.y - 8, readouts.width + 46, readouts.height + 16};
    display_window(cr, display.x, display.y, display.width, display.height);
    // Lettering as tall as the radio stack's, the DME being drawn larger in it.
    const TextStyle name{.font = Font::condensed_bold,
                         .size = stack_lettering::name * stack_lettering::dme};
    const TextStyle legend{.font = Font::condensed_bold,
                           .size = stack_lettering::legend * stack_lettering::dme};
    text(cr, "DME", {(display.right() + size.width) / 2.0, readouts.centre().y}, name);
    // The selector's positions, lettered where their rectangles lie, round
    // the knob under HLD at the height of OFF.
    std::vector<MouseRect> controls = art.controls();
    const Rect off = box_of(controls[0]), n1 = box_of(controls[1]), n2 = box_of(controls[2]),
               hold = box_of(controls[3]);
    const Vec knob_centre{hold.centre().x, off.centre().y};
    disc(cr, knob_centre, 20, 0x0A0A0A);
    const struct {
        Rect place;
        const char* label;
    } positions[] = {{off, "OFF"}, {n1, "N1"}, {hold, "HLD"}, {n2, "N2"}};
    for (const auto& position : positions) {
        text(cr, position.label, position.place.centre(), legend);
    }
    // Selector images in index order: OFF, N1, HLD, N2 (dme_mode 0 to 3).
    const Rect* pointing[] = {&off, &n1, &hold, &n2};
    const char* sources[] = {nullptr, "N1", "HL", "N2"};
    const char* units[] = {"NM", "KT", "MIN"};
    for (int image = 0; image < 4; ++image) {
        cairo_t* picture = art.draw(selector.element.bitmap_id + image);
        const Vec toward = pointing[image]->centre() - knob_centre;
        knob(picture, knob_centre, 16, std::atan2(toward.x, -toward.y) * 180 / M_PI, 16);
        if (sources[image] == nullptr) {
            continue;
        }
        const TextStyle lit{.font = Font::condensed_bold,
                            .size = stack_lettering::small * stack_lettering::dme,
                            .colour = colour::orange};
        const char* readout_order[] = {"time", "speed", "distance"};
        for (std::size_t index = 0; index < 3; ++index) {
            const Rect readout = box_of(art.part<StringElement>(readout_order[index]));
            text(picture, units[index], {readout.centre().x, readout.bottom() + 2}, lit);
        }
        text(picture, sources[image], {display.right() - 18, readouts.centre().y},
             {.font = Font::condensed_bold, .size = 18, .colour = colour::orange});
    }
}

void paint_gps(GaugeArt& art) {
    const auto& screen = art.part<IconElement>("screen");
    const bench::Size size = art.size(art.root().bitmap_id);
    const MouseRect mode_rect = art.controls().front();
    // The screen fills the unit left of its key column, which MODE heads.
    const Rect glass{20, 24, mode_rect.x - 36.0, size.height - 104.0};
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x34373A);
    rounded_rect(cr, 4, 4, size.width - 8, size.height - 8, 14);
    set_colour(cr, 0x232528);
    cairo_fill(cr);
    display_window(cr, glass.x, glass.y, glass.width, glass.height);
    const Rect mode = inflated(box_of(mode_rect), -6);
    push_button(cr, mode.x, mode.y, mode.width, mode.height, "MODE", 15);
    // The keys under it and the power knob, which the gauge gives no
    // rectangles.
    for (const char* name : {"NRST", "D\u2192", "MENU", "ENT"}) {
        const PaintedControl& key = painted_control(art.name(), name);
        push_button(cr, key.x, key.y, key.width, key.height, name, 14);
    }
    const PaintedControl& power = painted_control(art.name(), "PWR");
    knob(cr, centre_of(power), power.radius(), 225, 18);
    text(cr, "PWR", centre_of(power) + Vec{power.radius() + 8, 0}, small_legend, Align::left);
    text(cr, "KAV GPS 100", {200, size.height - 40.0}, legend);

    // The pages: fixed sample pictures inside the glass.
    const TextStyle white_text{.font = Font::sans_bold, .size = 17};
    const TextStyle cyan{.font = Font::sans_bold, .size = 17, .colour = 0x40D8F0};
    const TextStyle green{.font = Font::sans_bold, .size = 15, .colour = 0x50E060};
    const TextStyle big{.font = Font::sans_bold, .size = 30};
    auto page = [&](int index, const char* title) {
        cairo_t* page_cr = art.draw(screen.element.bitmap_id + index);
        cairo_rectangle(page_cr, glass.x, glass.y, glass.width, glass.height);
        set_colour(page_cr, 0x060A10);
        cairo_fill(page_cr);
        cairo_rectangle(page_cr, glass.x, glass.y, glass.width, 26);
        set_colour(page_cr, 0x1C3050);
        cairo_fill(page_cr);
        text(page_cr, title, {glass.centre().x, glass.y + 13}, cyan);
        return page_cr;
    };
    const double left = glass.x + 12, right = glass.right() - 12;
    // 0: navigation.
    cairo_t* nav = page(0, "NAV  EGNJ \u2192 GNV");
    const char* fields[][2] = {
        {"BRG", "245\u00B0"}, {"DIS", "12.4nm"}, {"TRK", "243\u00B0"}, {"DTK", "245\u00B0"}};
    for (int row = 0; row < 4; ++row) {
        const double y = glass.y + 58 + row * 44;
        text(nav, fields[row][0], {left, y}, green, Align::left);
        text(nav, fields[row][1], {right, y}, big, Align::right);
    }
    const double cdi_y = glass.bottom() - 36;
    for (int dot = -5; dot <= 5; ++dot) {
        disc(nav, {glass.centre().x + dot * 22, cdi_y}, dot == 0 ? 0 : 3.5, colour::marking);
    }
    polygon(nav,
            {{glass.centre().x - 8, cdi_y + 14},
             {glass.centre().x + 8, cdi_y + 14},
             {glass.centre().x, cdi_y - 2}},
            colour::marking);
    cairo_rectangle(nav, glass.centre().x + 14, cdi_y - 16, 5, 32);
    set_colour(nav, 0xF030F0);
    cairo_fill(nav);
    // 1: satellites and position.
    cairo_t* sat = page(1, "SATELLITE STATUS");
    const Vec sky{glass.x + 80, glass.y + 110};
    ring(sat, sky, 62, 1.5, colour::dim_marking);
    ring(sat, sky, 31, 1.5, colour::dim_marking);
    // Satellites by bearing and by distance from the zenith (0 overhead, 1 on
    // the horizon).
    const struct {
        double direction, zenith;
        const char* number;
    } satellites[] = {{30, 0.8, "04"},   {110, 0.45, "09"}, {200, 0.9, "12"},
                      {260, 0.35, "17"}, {320, 0.6, "21"},  {160, 0.15, "24"}};
    for (const auto& satellite : satellites) {
        text(sat, satellite.number, polar(sky, satellite.direction, 62 * satellite.zenith),
             {.font = Font::condensed_bold, .size = 13, .colour = 0x50E060});
    }
    const double bars_bottom = glass.y + 200;
    for (int bar = 0; bar < 6; ++bar) {
        const double x = glass.x + 160 + bar * 18;
        const double height = 20 + (bar * 37 % 50);
        cairo_rectangle(sat, x, bars_bottom - height, 12, height);
        set_colour(sat, 0x40D8F0);
        cairo_fill(sat);
    }
    text(sat, "3D NAV", {glass.x + 200, glass.y + 60}, green);
    text(sat, "N 53\u00B034.12'", {left, glass.y + 232}, white_text, Align::left);
    text(sat, "W000\u00B021.08'", {left, glass.y + 256}, white_text, Align::left);
    // 2: nearest airports.
    cairo_t* nearest = page(2, "NEAREST AIRPORT");
    const char* airports[][3] = {{"EGNJ", "245\u00B0", "12.4"},
                                 {"EGXC", "172\u00B0", "18.9"},
                                 {"EGXW", "205\u00B0", "24.1"},
                                 {"EGYD", "191\u00B0", "29.7"},
                                 {"EGNE", "283\u00B0", "33.0"}};
    for (int row = 0; row < 5; ++row) {
        const double y = glass.y + 52 + row * 42;
        text(nearest, airports[row][0], {left, y}, row == 0 ? cyan : white_text, Align::left);
        text(nearest, airports[row][1], {glass.centre().x + 10, y}, white_text);
        text(nearest, airports[row][2], {right, y}, green, Align::right);
    }
    // 3: the map.
    cairo_t* map = page(3, "MAP  10nm");
    cairo_save(map);
    cairo_rectangle(map, glass.x, glass.y + 26, glass.width, glass.height - 26);
    cairo_clip(map);
    set_colour(map, 0x2060A0);
    cairo_set_line_width(map, 3);
    cairo_move_to(map, glass.right() - 40, glass.y + 26);
    cairo_curve_to(map, glass.right() - 90, glass.y + 120, glass.right() - 10, glass.y + 170,
                   glass.right() - 70, glass.bottom());
    cairo_stroke(map);
    set_colour(map, 0xF030F0);
    cairo_move_to(map, glass.centre().x, glass.bottom() - 40);
    cairo_line_to(map, glass.x + 60, glass.y + 60);
    cairo_stroke(map);
    cairo_restore(map);
    for (Vec airport : {Vec{glass.x + 60, glass.y + 60}, Vec{glass.x + 200, glass.y + 120},
                        Vec{glass.x + 90, glass.y + 200}}) {
        ring(map, airport, 7, 2, 0x40D8F0);
        tick(map, airport, 40, -10, 10, 2, 0x40D8F0);
    }
    text(map, "EGNJ", {glass.x + 60, glass.y + 80},
         {.font = Font::condensed_bold, .size = 12, .colour = 0x40D8F0});
    const Vec aircraft{glass.centre().x, glass.bottom() - 40};
    polygon(map, {aircraft + Vec{0, -12}, aircraft + Vec{9, 10}, aircraft + Vec{-9, 10}},
            colour::marking);
    // 4: the blank screen.
    blank(art, screen.element.bitmap_id + 4);
}

void paint_gps_nav(GaugeArt& art) {
    const auto& annunciator = art.part<IconElement>("annunciator");
    const bench::Size size = art.size(art.root().bitmap_id);
    const Rect lens{10, 10, size.width - 20.0, size.height - 20.0};
    const Vec upper{lens.centre().x, lens.y + lens.height * 0.3};
    const Vec lower{lens.centre().x, lens.y + lens.height * 0.72};
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x34373A);
    push_button(cr, 4, 4, size.width - 8, size.height - 8, "");
    rounded_rect(cr, lens.x, lens.y, lens.width, lens.height, 4);
    set_colour(cr, 0x101214);
    cairo_fill(cr);
    const TextStyle unlit{.font = Font::sans_bold, .size = 20, .colour = 0x3A3C3E};
    text(cr, "NAV", upper, unlit);
    text(cr, "GPS", lower, unlit);
    blank(art, annunciator.element.bitmap_id);
    text(art.draw(annunciator.element.bitmap_id + 1), "NAV", upper,
         {.font = Font::sans_bold, .size = 20, .colour = 0x40F050});
    text(art.draw(annunciator.element.bitmap_id + 2), "GPS", lower,
         {.font = Font::sans_bold, .size = 20, .colour = colour::amber});
}

void paint_compass_annunciator(GaugeArt& art) {
    const auto& mode = art.part<IconElement>("mode switch");
    const auto& slew = art.part<IconElement>("slew switch");
    const auto& meter = art.part<SliderElement>("meter");
    const bench::Size size = art.size(art.root().bitmap_id);
    const bench::Size bar = art.size(meter.element.bitmap_id);
    const bench::Size lever = art.size(mode.element.bitmap_id);
    cairo_t* cr = art.draw(art.root().bitmap_id);
    plate(cr, size, 0x2E3033);
    rounded_rect(cr, 2, 2, size.width - 4, size.height - 4, 6);
    set_colour(cr, 0x1C1D1F);
    cairo_fill(cr);
    // The meter window over the bar's travel of 41 pixels, + at the top and -
    // at the bottom, its middle marked.
    const Vec top = vec(meter.element.position);
    const double travel = 41;
    display_window(cr, top.x - 3, top.y - 4, bar.width + 6, travel + bar.height + 8);
    const double middle_y = top.y + 20 + bar.height / 2.0;
    cairo_rectangle(cr, top.x - 3, middle_y - 1, 6, 2);
    cairo_rectangle(cr, top.x + bar.width - 3, middle_y - 1, 6, 2);
    set_colour(cr, colour::marking);
    cairo_fill(cr);
    text(cr, "+", {top.x - 12, top.y + 2}, legend);
    text(cr, "\u2212", {top.x - 12, top.y + travel + bar.height}, legend);
    // The two switches' legends where their rectangles lie, and their bases.
    std::vector<MouseRect> controls = art.controls();
    const char* legends[] = {"FREE", "SLV", "CW", "CCW"};
    for (int index = 0; index < 4; ++index) {
        text(cr, legends[index], box_of(controls[index]).centre(), small_legend);
    }
    for (const IconElement* toggle : {&mode, &slew}) {
        const Vec base = vec(toggle->element.position) + Vec{lever.width / 2.0, lever.height / 2.0};
        disc(cr, base, 11, 0x8A8C90);
        disc(cr, base, 8, 0x2A2B2D);
    }
    // The levers, up, centred and down, sharing one drawing for both switches.
    for (int image = 0; image < 3; ++image) {
        cairo_t* lever_cr = art.draw(mode.element.bitmap_id + image);
        const Vec base{lever.width / 2.0, lever.height / 2.0};
        disc(lever_cr, base, 9, 0x9A9CA0);
        if (image == 1) {
            disc(lever_cr, base, 7, 0xE0E2E6);
            continue;
        }
        const double sense = image == 0 ? -1 : 1;
        // Short of the legends above and below the switch.
        const Vec tip = base + Vec{0, sense * (lever.height / 2.0 - 11)};
        cairo_set_line_width(lever_cr, 6);
        cairo_set_line_cap(lever_cr, CAIRO_LINE_CAP_ROUND);
        set_colour(lever_cr, 0xC8CACE);
        cairo_move_to(lever_cr, base.x, base.y);
        cairo_line_to(lever_cr, tip.x, tip.y);
        cairo_stroke(lever_cr);
        disc(lever_cr, tip, 5, 0xF0F2F6);
    }
    cairo_t* needle = art.draw(meter.element.bitmap_id);
    cairo_rectangle(needle, 1, 1, bar.width - 2, bar.height - 2);
    set_colour(needle, colour::orange);
    cairo_fill(needle);
}

} // namespace kav::artwork
