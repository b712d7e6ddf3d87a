// The round flight and engine instruments: black faces whose marks, numerals
// and coloured arcs are laid out through each needle's own calibration table,
// and the needles and pointers that turn over them.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <cmath>
#include <string>
#include <vector>

namespace kav::artwork {
namespace {

// Radii of a single-needle face. Every mark reaches in to the needle's tip, so
// the needle turned to a mark's value points at it.
constexpr double face_radius = 212;
// The tip overlaps the minor marks by 6 pixels and the major ones by 14, yet stops 2 short of the
// white arc at 180, so the needle does not cover the coloured arcs.
constexpr double needle_reach = 178;
constexpr double mark_outer = 204;
constexpr double major_inner = 164;
constexpr double minor_inner = 172;
constexpr double arc_inner = 192;
constexpr double inner_arc_inner = 180; // the white arc, just inside the green
// Ends 4 pixels inside arc_inner, so the white and green arcs stay apart where their ranges
// overlap, as from 50 to 85 knots on the airspeed dial.
constexpr double inner_arc_outer = 188;
constexpr double numeral_radius = 134;

const TextStyle dial_numeral{.font = Font::condensed_bold, .size = 34};
const TextStyle dial_label{.font = Font::condensed_bold, .size = 19};
const TextStyle small_label{
    .font = Font::condensed_bold, .size = 14, .colour = colour::dim_marking};

Vec middle_of(bench::Size size) {
    // Dividing by 2.0 keeps the half pixel of an odd size: a width of 425 gives 212.5, not 212.
    return {size.width / 2.0, size.height / 2.0};
}

// The face of a round instrument as bitmap `id`, filling it.
cairo_t* round_face(GaugeArt& art, int32_t id, std::span<const int> bare_corners = {}) {
    cairo_t* cr = art.draw(id);
    bench::Size size = art.size(id);
    // The case is centred on the bitmap, while the painters lay their marks about the needle's
    // pivot. The layout must put that pivot at the bitmap's middle for the two to be concentric.
    instrument_case(cr, size, middle_of(size), face_radius, bare_corners);
    return cr;
}

// A needle bitmap drawn pointing right from its pivot, reaching `length`.
void right_needle(GaugeArt& art, const NeedleElement& element, NeedleShape shape) {
    cairo_t* cr = art.draw(element.element.bitmap_id);
    // Angles run clockwise from straight up, so 90 points right. The pivot comes from the
    // element's offset, which is measured within the needle's own bitmap; its position is the
    // place on the face.
    needle(cr, centre_of(element.element.offset), 90, shape);
}

// A pointer bitmap drawn pointing up from its pivot.
cairo_t* up_pointer(GaugeArt& art, const NeedleElement& element, NeedleShape shape) {
    cairo_t* cr = art.draw(element.element.bitmap_id);
    needle(cr, centre_of(element.element.offset), 0, shape);
    return cr;
}

const NeedleShape long_needle{.length = needle_reach, .tail = 46, .width = 13, .hub = 16};

// Rounds to a whole number first, because std::to_string on a double would print "40.000000". A
// fractional value loses its fraction: 2.5 gives "3".
std::string number_text(double value) {
    return std::to_string(static_cast<long>(std::lround(value)));
}

} // namespace

// Later paint covers earlier, so the order is bands, minor marks, major marks, then the red line.
// Anything placed by value goes through the needle's own Scale, so a change to the calibration
// table moves the marks with the needle.
void paint_airspeed(GaugeArt& art) {
    const auto& pointer = art.part<NeedleElement>("needle");
    const Scale scale(pointer);
    cairo_t* cr = round_face(art, art.root().bitmap_id);
    // Flap range inside the normal range; caution range; never-exceed line.
    band(cr, scale, 40, 85, inner_arc_inner, inner_arc_outer, colour::marking);
    band(cr, scale, 50, 128, arc_inner, mark_outer + 4, colour::green);
    band(cr, scale, 128, 160, arc_inner, mark_outer + 4, colour::yellow);
    ticks(cr, scale, 40, 200, 5, minor_inner, mark_outer, 3);
    // Each multiple of 10 already has a minor mark from the pass before; the longer, wider major
    // mark goes over it.
    ticks(cr, scale, 40, 200, 10, major_inner, mark_outer, 5);
    // Runs from 158 to 208, past both ends of the major mark at 160, and is drawn later so that it
    // hides that mark.
    tick(cr, scale.pivot(), scale.direction(160), major_inner - 6, mark_outer + 4, 6, colour::red);
    for (int knots = 40; knots <= 200; knots += 20) {
        numeral(cr, scale, knots, numeral_radius, number_text(knots), dial_numeral);
    }
    // The captions above the pivot: below it the needle points past the
    // scale at standstill (its 0 row lies under the 40 mark's start).
    Vec centre = scale.pivot();
    text(cr, "AIRSPEED", centre + Vec{0, -66}, dial_label);
    text(cr, "KNOTS", centre + Vec{0, -42}, small_label);
    // The two stretches the needle crosses off the printed scale: from standstill up to 40, and
    // from 200 to the table's stop at 500. Half the needle's width is included because its edge,
    // not just its centre line, must miss the captions.
    const NeedleSweep beyond[] = {
        sweep(scale, 0, 40, long_needle.length, long_needle.width / 2),
        sweep(scale, 200, 500, long_needle.length, long_needle.width / 2)};
    require_captions_clear(art.face_layout(), beyond, art.name());
    // Stop pins beside the table's stop rows, at standstill and past 200.
    stop_pin(cr, scale.pivot(), scale.direction(0), -1, minor_inner - 10, long_needle.width / 2);
    stop_pin(cr, scale.pivot(), scale.direction(500), 1, minor_inner - 10, long_needle.width / 2);
    right_needle(art, pointer, long_needle);
}

void paint_vsi(GaugeArt& art) {
    const auto& pointer = art.part<NeedleElement>("needle");
    const Scale scale(pointer);
    cairo_t* cr = round_face(art, art.root().bitmap_id);
    // Both halves come from one set of calls. The step carries the sign too, so the lower half
    // counts from 0 to -10 by -1.
    for (int sign : {-1, 1}) {
        ticks(cr, scale, 0, 10 * sign, sign, minor_inner, mark_outer, 3);
        // The marks thin out beyond 10: the steps of 2.5 give 12.5, 15, 17.5 and 20, where the
        // inner part has one for each unit.
        ticks(cr, scale, 10 * sign, 20 * sign, 2.5 * sign, minor_inner, mark_outer, 3);
        ticks(cr, scale, 0, 20 * sign, 5 * sign, major_inner, mark_outer, 5);
        for (int hundreds = 5; hundreds <= 20; hundreds += 5) {
            // The signed value places the numeral but the unsigned one is printed, so -15 reads
            // "15" on the lower half. UP and DOWN tell the halves apart.
            numeral(cr, scale, hundreds * sign, numeral_radius, number_text(hundreds),
                    dial_numeral);
        }
    }
    // Kept out of the loop, which runs once for each sign, so that the zero is printed once.
    numeral(cr, scale, 0, numeral_radius, "0", dial_numeral);
    Vec centre = scale.pivot();
    // UP above the zero line, DOWN below it, with their arrows.
    text(cr, "UP", centre + Vec{-84, -30}, dial_label);
    polygon(cr, {centre + Vec{-84, -62}, centre + Vec{-93, -48}, centre + Vec{-75, -48}},
            colour::marking);
    text(cr, "DOWN", centre + Vec{-84, 30}, dial_label);
    polygon(cr, {centre + Vec{-84, 62}, centre + Vec{-93, 48}, centre + Vec{-75, 48}},
            colour::marking);
    // VERTICAL SPEED on two lines above the pivot, well clear of the 5.
    text(cr, "VERTICAL", centre + Vec{0, -72}, dial_label);
    text(cr, "SPEED", centre + Vec{0, -48}, dial_label);
    text(cr, "100 FEET PER MIN", centre + Vec{10, 88}, small_label);
    right_needle(art, pointer, long_needle);
}

void paint_rpm(GaugeArt& art) {
    const auto& pointer = art.part<NeedleElement>("needle");
    const Scale scale(pointer);
    cairo_t* cr = round_face(art, art.root().bitmap_id);
    band(cr, scale, 2100, 2700, arc_inner, mark_outer + 4, colour::green);
    ticks(cr, scale, 0, 3000, 100, minor_inner, mark_outer, 3);
    ticks(cr, scale, 0, 3000, 500, major_inner, mark_outer, 5);
    tick(cr, scale.pivot(), scale.direction(2700), major_inner - 6, mark_outer + 4, 6, colour::red);
    for (int hundreds = 0; hundreds <= 30; hundreds += 5) {
        // The table is in revolutions per minute and the print in hundreds: 25 is placed at 2500
        // and reads "25", which the X 100 caption explains.
        numeral(cr, scale, hundreds * 100, numeral_radius, number_text(hundreds), dial_numeral);
    }
    Vec centre = scale.pivot();
    text(cr, "RPM", centre + Vec{0, -64}, dial_label);
    text(cr, "X 100", centre + Vec{0, -40}, small_label);
    // The engine hour meter.
    const double width = 92, height = 26;
    display_window(cr, centre.x - width / 2, centre.y + 70, width, height);
    // These digits are painted into the face bitmap itself, so the reading does not change as the
    // engine runs.
    const char* digits = "01247";
    for (int index = 0; index < 5; ++index) {
        // Digit centres fall 9, 27.5, 46, 64.5 and 83 pixels from the window's left edge, which
        // leaves 9 at either end of its 92. A new width or digit count needs new spacing.
        double x = centre.x - width / 2 + 9 + index * 18.5;
        uint32_t ink = index == 4 ? colour::black : colour::marking;
        if (index == 4) {
            // The last digit is black on a light cell, inset 2 pixels at top and bottom. The cell
            // must be filled before the digit is drawn, or it would cover it.
            cairo_rectangle(cr, x - 8, centre.y + 72, 16, height - 4);
            set_colour(cr, colour::marking);
            cairo_fill(cr);
        }
        text(cr, std::string(1, digits[index]), {x, centre.y + 70 + height / 2},
             {.font = Font::condensed_bold, .size = 17, .colour = ink});
    }
    text(cr, "HOURS", centre + Vec{0, 114}, small_label);
    right_needle(art, pointer, long_needle);
}

void paint_g_meter(GaugeArt& art) {
    const auto& main_needle = art.part<NeedleElement>("needle");
    const Scale scale(main_needle);
    constexpr int knob_corner[] = {3};
    cairo_t* cr = round_face(art, art.root().bitmap_id, knob_corner);
    ticks(cr, scale, -4, 10, 0.5, minor_inner, mark_outer, 3);
    ticks(cr, scale, -4, 10, 1, major_inner, mark_outer, 5);
    for (double limit : {-3.0, 6.0}) {
        tick(cr, scale.pivot(), scale.direction(limit), major_inner - 6, mark_outer + 4, 6,
             colour::red);
    }
    // Numerals stand at every second major mark. Unlike the vertical speed dial, the minus sign is
    // printed here, as in "-4".
    for (int g = -4; g <= 10; g += 2) {
        numeral(cr, scale, g, numeral_radius, number_text(g), dial_numeral);
    }
    Vec centre = scale.pivot();
    text(cr, "G", centre + Vec{0, -70}, {.font = Font::sans_bold, .size = 40});
    text(cr, "ACCELERATION", centre + Vec{0, 64}, dial_label);
    // The reset knob in the case's lower left corner, where its rectangle lies.
    for (const MouseRect& control : art.controls()) {
        Vec at{control.x + control.width / 2.0, control.y + control.height / 2.0};
        // Centre and radius come from the mouse rectangle, so the painted knob stays where the
        // click lands if the layout moves it.
        knob(cr, at, control.width / 2.0 - 3, std::nan(""), 20);
        text(cr, "PUSH", at + Vec{0, -control.height / 2.0 - 10}, small_label);
    }
    // Shorter, narrower and smaller in the hub than the main needle: 172 long against 178, 10 wide
    // against 13. Its light tip on a grey body tells it from the main needle.
    const NeedleShape recorder{.length = needle_reach - 6,
                               .tail = 30,
                               .width = 10,
                               .hub = 12,
                               .rgb = 0x505458,
                               .tip = colour::marking,
                               .tip_length = 34};
    right_needle(art, art.part<NeedleElement>("first recorder"), recorder);
    right_needle(art, art.part<NeedleElement>("second recorder"), recorder);
    right_needle(art, main_needle, long_needle);
}

// No calibration table is read for this face: marks and digits divide the circle evenly. The
// hundreds pointer's table must therefore turn 36 degrees for each digit, or the pointer will
// disagree with the print.
void paint_altimeter(GaugeArt& art) {
    const auto& window = art.part<StringElement>("setting window");
    const auto& hundreds = art.part<NeedleElement>("hundreds pointer");
    const Vec centre = centre_of(hundreds.element.position);
    constexpr int knob_corner[] = {3};
    cairo_t* cr = round_face(art, art.root().bitmap_id, knob_corner);
    for (int mark = 0; mark < 50; ++mark) {
        bool major = mark % 5 == 0;
        // Fifty marks 7.2 degrees apart fill the circle. Every fifth is major, so mark 15 stands
        // at 108 degrees, the same direction as the digit 3.
        tick(cr, centre, mark * 7.2, major ? major_inner : minor_inner, mark_outer, major ? 5 : 3,
             colour::marking);
    }
    for (int digit = 0; digit < 10; ++digit) {
        text(cr, std::to_string(digit), polar(centre, digit * 36.0, 150),
             {.font = Font::sans_bold, .size = 44});
    }
    // The setting window where the string sits, and its unit.
    const double x = window.element.position.x, y = window.element.position.y;
    // The box is taken from the string element, so the painted window follows the text when the
    // layout changes.
    display_window(cr, x, y, window.box_width, window.box_height);
    text(cr, "MB", {x + window.box_width / 2.0, y + window.box_height + 16}, small_label);
    text(cr, "ALT", centre + Vec{0, -62}, dial_label);
    text(cr, "100 FEET", centre + Vec{0, -38}, small_label);
    text(cr, "CALIBRATED TO 20,000 FEET", centre + Vec{0, 92}, small_label);
    // The setting knob over its two rectangles.
    std::vector<MouseRect> halves = art.controls();
    // Relies on at least one control, with the left half first and the right half last. Halves 30
    // wide at x 10 and 40 give left 10 and right 70, hence a knob centred on 40 with a radius of
    // 29.
    double left = halves.front().x, right = halves.back().x + halves.back().width;
    // Only the first half's height is used, so the two halves must lie in the same row.
    double top = halves.front().y, bottom = top + halves.front().height;
    Vec at{(left + right) / 2, (top + bottom) / 2};
    knob(cr, at, (right - left) / 2 - 1, std::nan(""), 28);
    text(cr, "BARO", at + Vec{0, -(bottom - top) / 2 - 9}, small_label);

    up_pointer(art, art.part<NeedleElement>("ten thousands pointer"),
               {.length = 110, .tail = 24, .width = 7, .hub = 10});
    const auto& thousands_pointer = art.part<NeedleElement>("thousands pointer");
    cairo_t* thousands = art.draw(thousands_pointer.element.bitmap_id);
    Vec pivot = centre_of(thousands_pointer.element.offset);
    // A broad spearhead with no tail: 10 wide at the pivot, 26 wide 60 pixels out, and pointed at
    // 118. The disc drawn afterwards covers its flat base.
    polygon(thousands,
            {pivot + Vec{0, -118}, pivot + Vec{-13, -60}, pivot + Vec{-5, 0}, pivot + Vec{5, 0},
             pivot + Vec{13, -60}},
            colour::marking);
    disc(thousands, pivot, 12, 0x3A3A3A);
    up_pointer(art, hundreds, {.length = 172, .tail = 40, .width = 10, .hub = 13});
}

void paint_turn(GaugeArt& art) {
    const auto& ball = art.part<MovingElement>("ball");
    const auto& turn = art.part<NeedleElement>("needle");
    const Vec pivot = centre_of(turn.element.position);
    cairo_t* cr = round_face(art, art.root().bitmap_id);
    // The needle's centre index and the standard-rate marks either side.
    for (double lean : {-15.0, 0.0, 15.0}) {
        Vec base = polar(pivot, lean, 150);
        Vec top = polar(pivot, lean, 184);
        double half = lean == 0 ? 5 : 9;
        // An offset at right angles to the mark's radial, added to and taken from both ends to
        // make the rectangle. With lean 0 it is 5 pixels to the right, giving a mark 10 wide; the
        // outer marks are 18 wide.
        Vec side = polar({0, 0}, lean + 90, half);
        polygon(cr, {base - side, top - side, top + side, base + side}, colour::marking);
    }
    text(cr, "L", polar(pivot, -34, 168), {.font = Font::sans_bold, .size = 38});
    text(cr, "R", polar(pivot, 34, 168), {.font = Font::sans_bold, .size = 38});
    // The inclinometer tube: a light glass in the window's place, with its two
    // reference wires either side of the centred ball.
    const bench::Size window = art.size(ball.element.bitmap_id + 1);
    const bench::Size picture = art.size(ball.element.bitmap_id);
    const Vec origin = vec(ball.element.position);
    // Leaves a one-pixel border in the ball's bitmap. The tube's height and the wires' spacing
    // both derive from this radius, so resizing the ball picture resizes them too.
    const double ball_radius = picture.width / 2.0 - 1;
    const Vec middle = origin + Vec{window.width / 2.0, (window.height) / 2.0};
    const double half_height = ball_radius + 2;
    cairo_save(cr);
    // A dark rim first, then the glass on top of it. A corner radius of half the height makes both
    // ends fully round.
    rounded_rect(cr, origin.x - 6, middle.y - half_height - 6, window.width + 12,
                 2 * half_height + 12, half_height + 6);
    set_colour(cr, 0x2A2A2A);
    cairo_fill(cr);
    rounded_rect(cr, origin.x - 1, middle.y - half_height, window.width + 2, 2 * half_height,
                 half_height);
    cairo_pattern_t* glass =
        cairo_pattern_create_linear(0, middle.y - half_height, 0, middle.y + half_height);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.62, 0.60, 0.55);
    cairo_pattern_add_color_stop_rgb(glass, 0.35, 0.93, 0.91, 0.86);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.55, 0.53, 0.49);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this releases just the one made here.
    // The same holds for the ball's shading.
    cairo_pattern_destroy(glass);
    cairo_restore(cr);
    // Each wire is 3 wide about this offset, so its inner edge clears the centred ball by 2.5
    // pixels: a ball of radius 20 has wires at 24 whose inner edges are at 22.5.
    const double wire_offset = ball_radius + 4;
    for (double side : {-1.0, 1.0}) {
        cairo_rectangle(cr, middle.x + side * wire_offset - 1.5, middle.y - half_height, 3,
                        2 * half_height);
        set_colour(cr, 0x1A1A1A);
        cairo_fill(cr);
    }
    text(cr, "2 MIN TURN", {pivot.x, middle.y + half_height + 30}, dial_label);
    text(cr, "TURN AND SLIP", pivot + Vec{0, -112}, small_label);
    text(cr, "D.C. ELEC.", pivot + Vec{0, 30}, small_label);

    // The window: the tube's inside, cut by the two wires so that they show
    // in front of the ball.
    cairo_t* mask = art.draw(ball.element.bitmap_id + 1);
    // Moves the tube's middle from face coordinates into the window bitmap's own, so that the
    // opening lies exactly over the painted glass.
    const Vec local = middle - origin;
    rounded_rect(mask, 0, local.y - half_height, window.width, 2 * half_height, half_height);
    set_colour(mask, 0xFFFFFF);
    cairo_fill(mask);
    for (double side : {-1.0, 1.0}) {
        // Same offset and width as the wires on the face; the two must change together, or the
        // ball would show over part of a wire. They are drawn after the white, which would
        // otherwise cover them.
        cairo_rectangle(mask, local.x + side * wire_offset - 1.5, 0, 3, window.height);
        set_colour(mask, colour::black);
        cairo_fill(mask);
    }
    // The ball: dark, lit from the upper left, never pure black.
    cairo_t* ball_cr = art.draw(ball.element.bitmap_id);
    Vec c{picture.width / 2.0, picture.height / 2.0};
    // The small inner circle is shifted up and to the left to place the highlight, while the outer
    // one matches the ball's edge. The darkest stop, 0.06, is about 15 of 255.
    cairo_pattern_t* shade =
        cairo_pattern_create_radial(c.x - 7, c.y - 8, 2, c.x, c.y, ball_radius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.55, 0.55, 0.55);
    cairo_pattern_add_color_stop_rgb(shade, 0.35, 0.16, 0.16, 0.16);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.06, 0.06, 0.06);
    cairo_set_source(ball_cr, shade);
    cairo_arc(ball_cr, c.x, c.y, ball_radius, 0, 2 * M_PI);
    cairo_fill(ball_cr);
    cairo_pattern_destroy(shade);

    // Ends 12 pixels short of the marks, which begin at 150, so the needle points at them without
    // covering them.
    up_pointer(art, turn, {.length = 138, .tail = 0, .width = 9, .hub = 14});
}

} // namespace kav::artwork
