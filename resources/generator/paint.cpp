/*
 * Draws dials, lettering and panel furniture on a cairo context, with an optional record of where
 * things land. Values become directions through a Scale, directions become points through polar(),
 * and the shapes are then filled or stroked. Once record_face() has tied a FaceLayout to the
 * context, tick() and text() append to it as they draw; numeral() reads the marks back to find a
 * free place, and require_captions_clear() reads the lettering. The order of calls therefore
 * matters: backgrounds first, since they paint over what is there, then marks, then numerals, and
 * the caption check last.
 */
#include "resources/generator/paint.h"

#include "bench/host/needle_mapping.h"
#include "resources/generator/catalogue.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kav::artwork {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

const char* font_family(Font font) {
    switch (font) {
    case Font::sans_bold:
        return "DejaVu Sans Bold";
    case Font::condensed_bold:
        return "DejaVu Sans Condensed Bold";
    case Font::narrow_bold:
        return "Liberation Sans Narrow Bold";
    }
    // Reached only by a value outside the enumerators, since the cases above all return.
    return "DejaVu Sans Bold";
}

// A layout of `text` in `style`, with its ink rectangle in pixels.
struct Layout {
    // An owned reference, given up in the destructor; copying is deleted because two owners would
    // release it twice.
    PangoLayout* layout;
    // Held in Pango units, PANGO_SCALE to the pixel; width(), height() and show() do the division.
    PangoRectangle ink;

    Layout(cairo_t* cr, std::string_view text, const TextStyle& style)
        : layout(pango_cairo_create_layout(cr)) {
        PangoFontDescription* description =
            pango_font_description_from_string(font_family(style.font));
        // An absolute size is in device units, not points, so no screen resolution enters into it
        // and `size` stays a number of pixels.
        pango_font_description_set_absolute_size(description, style.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // With hinting off, for outlines and metrics alike, glyphs keep their true shapes and
        // advances instead of being fitted to whole pixels.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
        cairo_font_options_destroy(options);
        // The layout must be told that its context's options changed, or it may go on using what
        // it worked out before; this has to come before the extents are read.
        pango_layout_context_changed(layout);
        // The length is passed because a string_view need not end in a null character.
        pango_layout_set_text(layout, text.data(), int(text.size()));
        pango_layout_get_extents(layout, &ink, nullptr);
    }
    ~Layout() { g_object_unref(layout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    double width() const { return double(ink.width) / PANGO_SCALE; }
    double height() const { return double(ink.height) / PANGO_SCALE; }
    // Draws with the ink's top-left corner at the current origin.
    void show(cairo_t* cr) const {
        // Pango draws from the layout's own corner, and the ink begins at (ink.x, ink.y) from
        // there, so the origin is moved back by that much. The move is relative: the caller must
        // have set a current point first.
        cairo_rel_move_to(cr, -double(ink.x) / PANGO_SCALE, -double(ink.y) / PANGO_SCALE);
        pango_cairo_show_layout(cr, layout);
    }
};

// Cairo tells user data apart by the key's address, so the value is never looked at, but
// record_face() and recorded() must use this same object.
const cairo_user_data_key_t face_key{};

// Null when record_face() was not called on this context, which callers take to mean that nothing
// is to be recorded or kept clear of.
FaceLayout* recorded(cairo_t* cr) {
    return static_cast<FaceLayout*>(cairo_get_user_data(cr, &face_key));
}

// The distance from `point` to the segment from `a` to `b`.
double distance_to_segment(Vec point, Vec a, Vec b) {
    const Vec along = b - a;
    const double length = along.x * along.x + along.y * along.y;
    // How far along the segment the point projects, held to its ends; `length` is the squared
    // length, so no root is needed. For a (0, 0), b (10, 0) and point (13, 4) it is 130 / 100, cut
    // to 1, and the distance is 5 from b. A segment of no length counts as the point a.
    const double t =
        length > 0
            ? std::clamp(((point.x - a.x) * along.x + (point.y - a.y) * along.y) / length, 0.0, 1.0)
            : 0.0;
    const Vec nearest = a + along * t;
    return std::hypot(point.x - nearest.x, point.y - nearest.y);
}

// Cairo's angle (radians from +x, clockwise on screen) of a direction.
double cairo_angle(double direction) {
    // Straight up is 0 for a needle and -90 degrees for cairo; a needle's 90 is cairo's 0.
    return (direction - 90.0) * degree;
}

} // namespace

// The context keeps a bare pointer with no clean-up function, so `layout` stays the caller's and
// must outlive all drawing on `cr`.
void record_face(cairo_t* cr, FaceLayout& layout) {
    cairo_set_user_data(cr, &face_key, &layout, nullptr);
}

// Measures to the mark's centre line and takes off half the mark's width at the end, so a mark 2
// wide whose line crosses the box gives -1.
double distance_to_mark(const Rect& box, const FaceMark& mark) {
    // The nearest the segment comes to the box: zero where it crosses it.
    const Vec corners[] = {
        {box.x, box.y}, {box.right(), box.y}, {box.right(), box.bottom()}, {box.x, box.bottom()}};
    auto inside = [&](Vec point) {
        return point.x >= box.x && point.x <= box.right() && point.y >= box.y &&
               point.y <= box.bottom();
    };
    double nearest = 1e9;
    // A mark lying wholly within the box crosses none of its sides, so the loop alone would report
    // a positive distance to them.
    if (inside(mark.from) || inside(mark.to)) {
        nearest = 0;
    }
    for (int side = 0; side < 4; ++side) {
        const Vec a = corners[side], b = corners[(side + 1) % 4];
        // Two segments that do not cross are nearest at an end of one of them, so these four
        // distances are enough.
        nearest =
            std::min({nearest, distance_to_segment(a, mark.from, mark.to),
                      distance_to_segment(b, mark.from, mark.to),
                      distance_to_segment(mark.from, a, b), distance_to_segment(mark.to, a, b)});
        // Crossing edges: the mark passes through the box.
        const double d1 = (b.x - a.x) * (mark.from.y - a.y) - (b.y - a.y) * (mark.from.x - a.x);
        // Each cross product's sign tells the side of a line on which a point lies: d1 and d2
        // place the mark's ends against this side of the box, d3 and d4 the side's ends against
        // the mark.
        const double d2 = (b.x - a.x) * (mark.to.y - a.y) - (b.y - a.y) * (mark.to.x - a.x);
        const double d3 = (mark.to.x - mark.from.x) * (a.y - mark.from.y) -
                          (mark.to.y - mark.from.y) * (a.x - mark.from.x);
        const double d4 = (mark.to.x - mark.from.x) * (b.y - mark.from.y) -
                          (mark.to.y - mark.from.y) * (b.x - mark.from.x);
        // Both pairs must differ in sign for a true crossing. A mere touch makes a product zero
        // and fails this test, but the end distances above have then already come to zero.
        if (d1 * d2 < 0 && d3 * d4 < 0) {
            nearest = 0;
        }
    }
    return nearest - mark.width / 2;
}

// The y axis runs down the surface, hence the minus: direction 0 goes up, and direction 90 with
// radius 10 adds 10 to x.
Vec polar(Vec centre, double direction, double radius) {
    return {centre.x + radius * std::sin(direction * degree),
            centre.y - radius * std::cos(direction * degree)};
}

const PaintedControl& painted_control(std::string_view gauge, std::string_view name) {
    const PaintedControl* control = find_painted_control(gauge, name);
    if (control == nullptr) {
        throw ArtworkError(std::string(gauge) + ": the painted controls have no " +
                           std::string(name));
    }
    return *control;
}

// Whole coordinates fall on the corners between pixels, so pixel (10, 20) has its centre at (10.5,
// 20.5).
Vec centre_of(Point pixel) {
    return {pixel.x + 0.5, pixel.y + 0.5};
}

void set_colour(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

namespace {

// Where a layout's ink goes for text() and text_box().
Rect placed_ink(const Layout& layout, Vec at, Align align) {
    // For ink 40 wide and at.x 100, the left edge comes to 100, 80 or 60 for left, centre and
    // right.
    double x = at.x;
    if (align == Align::centre) {
        x -= layout.width() / 2;
    } else if (align == Align::right) {
        x -= layout.width();
    }
    return {x, at.y - layout.height() / 2, layout.width(), layout.height()};
}

} // namespace

// The box recorded is the very one drawn at, in the coordinates the caller passes. Each call is
// entered as a caption; numeral_text() changes the entry afterwards.
void text(cairo_t* cr, std::string_view text, Vec at, const TextStyle& style, Align align) {
    Layout layout(cr, text, style);
    const Rect ink = placed_ink(layout, at, align);
    if (FaceLayout* face = recorded(cr)) {
        face->lettering.push_back({std::string(text), ink, false});
    }
    cairo_save(cr);
    set_colour(cr, style.colour);
    cairo_move_to(cr, ink.x, ink.y);
    layout.show(cr);
    cairo_restore(cr);
}

Rect text_box(cairo_t* cr, std::string_view text, Vec at, const TextStyle& style, Align align) {
    // Only measures: nothing is drawn or recorded, so numeral() can try many places with it.
    return placed_ink(Layout(cr, text, style), at, align);
}

// Unlike text(), this adds nothing to a recorded face, so turned words take no part in the caption
// check.
void turned_text(cairo_t* cr, std::string_view text, Vec at, double rotation,
                 const TextStyle& style) {
    Layout layout(cr, text, style);
    cairo_save(cr);
    // Moving the origin to `at` before rotating makes the text turn about its own centre; a
    // positive angle is clockwise because y runs down.
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, rotation * degree);
    set_colour(cr, style.colour);
    cairo_move_to(cr, -layout.width() / 2, -layout.height() / 2);
    layout.show(cr);
    cairo_restore(cr);
}

// Only a view of the calibration rows is kept, so the needle's table must outlive the Scale.
Scale::Scale(const NeedleElement& needle)
    : pivot_point_(needle.element.position), pivot_(centre_of(needle.element.position)),
      rows_(needle.calibration, needle.row_count) {}

double Scale::direction(double value) const {
    return bench::calibrated_direction(rows_, pivot_point_, value);
}

NeedleSweep sweep(const Scale& scale, double from, double to, double reach, double half_width) {
    NeedleSweep swept{
        .pivot = scale.pivot(), .reach = reach, .half_width = half_width, .directions = {}};
    // The remainder takes the short way round past straight up: from 350 to 10 is a turn of 20,
    // not 340.
    const double turn =
        std::abs(std::remainder(scale.direction(to) - scale.direction(from), 360.0));
    // Four steps to each degree of turn, so 20 degrees give 80 steps and 81 directions, both ends
    // included. At least one step is taken, which also keeps the division below from being by
    // zero.
    const int steps = std::max(1, int(std::ceil(turn)) * 4);
    for (int step = 0; step <= steps; ++step) {
        swept.directions.push_back(scale.direction(from + (to - from) * step / steps));
    }
    return swept;
}

// Treats the blade as a mark of even width from pivot to tip and takes the worst direction. A
// sweep with no directions gives the huge starting value, which passes for clear.
double clearance(const Rect& box, const NeedleSweep& sweep) {
    double nearest = 1e9;
    for (double direction : sweep.directions) {
        nearest = std::min(
            nearest, distance_to_mark(box, {sweep.pivot, polar(sweep.pivot, direction, sweep.reach),
                                            2 * sweep.half_width}));
    }
    return nearest;
}

void require_captions_clear(const FaceLayout& face, std::span<const NeedleSweep> sweeps,
                            std::string_view gauge) {
    for (const FaceLettering& words : face.lettering) {
        // Numerals are exempt, so the flag set by numeral_text() decides what is checked here.
        // Captions drawn after this call are not seen.
        if (words.numeral) {
            continue;
        }
        for (const NeedleSweep& swept : sweeps) {
            if (clearance(words.box, swept) < caption_clearance) {
                throw ArtworkError("gauge " + std::string(gauge) + ": \"" + words.words +
                                   "\" lies where a needle reaches past its scale");
            }
        }
    }
}

void stop_pin(cairo_t* cr, Vec pivot, double direction, double beyond, double radius,
              double blade_half_width) {
    constexpr double pin_radius = 3.5;
    // The gap between the centre lines of pin and blade, as an arc length turned into degrees.
    // With a blade half width of 2 at radius 100 it is 6 / 100 radians, about 3.4 degrees.
    const double offset = (pin_radius + blade_half_width + 0.5) / radius * 180 / std::numbers::pi;
    const Vec at = polar(pivot, direction + beyond * offset, radius);
    // The dark disc goes first and is a pixel larger, leaving a rim round the lighter pin.
    disc(cr, at, pin_radius + 1, 0x2A2A2A);
    disc(cr, at, pin_radius, 0xA8AAAE);
}

void tick(cairo_t* cr, Vec pivot, double direction, double r_in, double r_out, double width,
          uint32_t rgb) {
    Vec inner = polar(pivot, direction, r_in);
    Vec outer = polar(pivot, direction, r_out);
    if (FaceLayout* face = recorded(cr)) {
        face->marks.push_back({inner, outer, width});
    }
    cairo_save(cr);
    set_colour(cr, rgb);
    cairo_set_line_width(cr, width);
    // Butt caps end the line exactly at r_in and r_out, so the drawn mark matches the recorded
    // segment; other caps would stick out by half the width.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, inner.x, inner.y);
    cairo_line_to(cr, outer.x, outer.y);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void ticks(cairo_t* cr, const Scale& scale, double from, double to, double step, double r_in,
           double r_out, double width, uint32_t rgb) {
    // The small addition saves the last mark from rounding: 0.3 / 0.1 comes out just under 3 and
    // would otherwise lose it. `step` must not be zero, and when its sign is opposite to that of
    // to - from no marks are drawn.
    const int count = int(std::floor((to - from) / step + 1e-9));
    for (int index = 0; index <= count; ++index) {
        // Each value is worked out from `from`, so rounding does not build up along the scale.
        tick(cr, scale.pivot(), scale.direction(from + index * step), r_in, r_out, width, rgb);
    }
}

// The outline runs along the outer edge and back along the inner one in 96 straight pieces each.
// Every point goes through the scale, so the band follows uneven calibration. It is not recorded
// as a mark, and numerals may lie on it.
void band(cairo_t* cr, const Scale& scale, double from, double to, double r_in, double r_out,
          uint32_t rgb) {
    constexpr int steps = 96;
    cairo_save(cr);
    set_colour(cr, rgb);
    // cairo_save() does not set the current path aside; without this, a point left behind by
    // earlier text would be joined to the outline.
    cairo_new_path(cr);
    for (int index = 0; index <= steps; ++index) {
        Vec point =
            polar(scale.pivot(), scale.direction(from + (to - from) * index / steps), r_out);
        cairo_line_to(cr, point.x, point.y);
    }
    for (int index = steps; index >= 0; --index) {
        Vec point = polar(scale.pivot(), scale.direction(from + (to - from) * index / steps), r_in);
        cairo_line_to(cr, point.x, point.y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void numeral_text(cairo_t* cr, std::string_view text, Vec at, const TextStyle& style) {
    FaceLayout* face = recorded(cr);
    const std::size_t before = face != nullptr ? face->lettering.size() : 0;
    // Qualified because the parameter `text` hides the function of that name.
    artwork::text(cr, text, at, style);
    // text() has just appended its entry as a caption, so the last one is the one to turn into a
    // numeral.
    if (face != nullptr && face->lettering.size() > before) {
        face->lettering.back().numeral = true;
    }
}

Rect numeral(cairo_t* cr, const Scale& scale, double value, double radius, std::string_view text,
             const TextStyle& style) {
    const double direction = scale.direction(value);
    const FaceLayout* face = recorded(cr);
    // Tries places half a pixel apart, moving inwards: radius 90 is tried at 90, 89.5 and so on
    // down to 60. Only marks already recorded count, so ticks must be drawn before their numerals;
    // other lettering is not considered.
    for (double at = radius; at >= radius * 2 / 3; at -= 0.5) {
        const Vec centre = polar(scale.pivot(), direction, at);
        const Rect box = text_box(cr, text, centre, style);
        const bool clear =
            face == nullptr || std::ranges::all_of(face->marks, [&](const FaceMark& mark) {
                return distance_to_mark(box, mark) >= numeral_clearance;
            });
        if (clear) {
            numeral_text(cr, text, centre, style);
            return box;
        }
    }
    throw ArtworkError("numeral \"" + std::string(text) + "\" finds no place clear of the marks");
}

// Only lays the path; the caller fills or strokes it. The corners go clockwise from the top right,
// and cairo joins one arc to the next with the straight sides. `radius` should be no more than
// half the shorter side.
void rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    // Starts afresh, so that the first arc is not joined by a line to an earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + radius, y + radius, radius, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_close_path(cr);
}

void disc(cairo_t* cr, Vec centre, double radius, uint32_t rgb) {
    cairo_save(cr);
    set_colour(cr, rgb);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The stroke lies half on each side of `radius`: radius 50 and width 4 cover 48 to 52.
void ring(cairo_t* cr, Vec centre, double radius, double width, uint32_t rgb) {
    cairo_save(cr);
    set_colour(cr, rgb);
    cairo_set_line_width(cr, width);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void polygon(cairo_t* cr, std::span<const Vec> points, uint32_t rgb) {
    cairo_save(cr);
    set_colour(cr, rgb);
    cairo_new_path(cr);
    for (Vec point : points) {
        // With no current point, cairo's first line_to acts as a move_to, so the first point needs
        // no case of its own.
        cairo_line_to(cr, point.x, point.y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void polygon(cairo_t* cr, std::initializer_list<Vec> points, uint32_t rgb) {
    // The list's array lives until the call is over, so a span over it is good for that long.
    polygon(cr, std::span<const Vec>(points.begin(), points.size()), rgb);
}

// `size` only sets the length of the sheen: the paint covers the whole clip, so a plate has to
// come before anything meant to show on it.
void plate(cairo_t* cr, bench::Size size, uint32_t rgb) {
    cairo_save(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 0, size.height);
    auto stop = [&](double at, double lift) {
        double r = (rgb >> 16 & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0,
               b = (rgb & 0xFF) / 255.0;
        // `lift` scales all three channels alike, making the paint 12 percent brighter at the top
        // and 14 percent darker at the bottom without changing its hue.
        cairo_pattern_add_color_stop_rgb(sheen, at, r * lift, g * lift, b * lift);
    };
    stop(0, 1.12);
    stop(0.5, 1.0);
    stop(1, 0.86);
    cairo_set_source(cr, sheen);
    cairo_paint(cr);
    // The context holds its own reference to a source pattern, so ours can be dropped while it is
    // still set; the other gradients rely on this too.
    cairo_pattern_destroy(sheen);
    cairo_restore(cr);
}

void screw(cairo_t* cr, Vec at, double radius, double slot_direction) {
    cairo_save(cr);
    // The small inner circle sits up and to the left of the centre, which puts the highlight
    // there.
    cairo_pattern_t* head = cairo_pattern_create_radial(at.x - radius * 0.35, at.y - radius * 0.35,
                                                        radius * 0.1, at.x, at.y, radius);
    cairo_pattern_add_color_stop_rgb(head, 0, 0.62, 0.62, 0.6);
    cairo_pattern_add_color_stop_rgb(head, 1, 0.22, 0.22, 0.22);
    cairo_set_source(cr, head);
    cairo_arc(cr, at.x, at.y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    set_colour(cr, 0x101010);
    cairo_set_line_width(cr, std::max(1.0, radius * 0.22));
    Vec a = polar(at, slot_direction, radius * 0.8);
    Vec b = polar(at, slot_direction + 180, radius * 0.8);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Built from back to front, each layer covering the middle of the one before: paint, front plate,
// bezel, lip, face, then screws. It fills the whole surface, so it comes before the dial's own
// marks.
void instrument_case(cairo_t* cr, bench::Size size, Vec centre, double face_radius,
                     std::span<const int> bare_corners) {
    plate(cr, size);
    cairo_save(cr);
    // The instrument's front plate.
    const double inset = 3;
    rounded_rect(cr, inset, inset, size.width - 2 * inset, size.height - 2 * inset, 28);
    cairo_pattern_t* front = cairo_pattern_create_linear(0, 0, size.width, size.height);
    cairo_pattern_add_color_stop_rgb(front, 0, 0.16, 0.16, 0.17);
    cairo_pattern_add_color_stop_rgb(front, 1, 0.08, 0.08, 0.085);
    cairo_set_source(cr, front);
    cairo_fill(cr);
    cairo_pattern_destroy(front);
    // The bezel: a ring lit from the upper left.
    const double bezel = face_radius + std::max(8.0, face_radius * 0.075);
    cairo_pattern_t* rim = cairo_pattern_create_linear(centre.x - bezel, centre.y - bezel,
                                                       centre.x + bezel, centre.y + bezel);
    cairo_pattern_add_color_stop_rgb(rim, 0, 0.38, 0.38, 0.39);
    cairo_pattern_add_color_stop_rgb(rim, 0.5, 0.16, 0.16, 0.17);
    cairo_pattern_add_color_stop_rgb(rim, 1, 0.05, 0.05, 0.05);
    cairo_set_source(cr, rim);
    cairo_arc(cr, centre.x, centre.y, bezel, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    // Shaded the opposite way to the rim, dark at the upper left, so the face looks sunk. Only 3
    // pixels of it stay visible round the face.
    cairo_pattern_t* lip = cairo_pattern_create_linear(centre.x - bezel, centre.y - bezel,
                                                       centre.x + bezel, centre.y + bezel);
    cairo_pattern_add_color_stop_rgb(lip, 0, 0.02, 0.02, 0.02);
    cairo_pattern_add_color_stop_rgb(lip, 1, 0.30, 0.30, 0.31);
    cairo_set_source(cr, lip);
    cairo_arc(cr, centre.x, centre.y, face_radius + 3, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(lip);
    cairo_restore(cr);
    disc(cr, centre, face_radius, colour::face);
    // Screws in the corners the instrument leaves free.
    const double screw_radius = std::max(4.0, size.width * 0.024);
    // Taken from the width for both directions, so a screw stands equally far from the two edges
    // of its corner.
    const double margin = size.width * 0.068;
    const Vec corners[] = {{margin, margin},
                           {size.width - margin, margin},
                           {size.width - margin, size.height - margin},
                           {margin, size.height - margin}};
    for (int corner = 0; corner < 4; ++corner) {
        if (std::ranges::find(bare_corners, corner) == bare_corners.end()) {
            // Each slot is turned 50 degrees on from the last (30, 80, 130, 180), so the screws do
            // not look lined up.
            screw(cr, corners[corner], screw_radius, 30 + 50 * corner);
        }
    }
}

void knob(cairo_t* cr, Vec centre, double radius, double pointer, int ridges) {
    cairo_save(cr);
    // Ridged skirt.
    cairo_new_path(cr);
    // Points alternate between the full radius and 93 percent of it: 24 ridges make 48 points, 7.5
    // degrees apart.
    for (int index = 0; index < ridges * 2; ++index) {
        double direction = 360.0 * index / (ridges * 2);
        double r = index % 2 == 0 ? radius : radius * 0.93;
        Vec point = polar(centre, direction, r);
        cairo_line_to(cr, point.x, point.y);
    }
    cairo_close_path(cr);
    cairo_pattern_t* skirt = cairo_pattern_create_linear(centre.x - radius, centre.y - radius,
                                                         centre.x + radius, centre.y + radius);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.34, 0.34, 0.35);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.07, 0.07, 0.07);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    // Top face.
    cairo_pattern_t* top =
        cairo_pattern_create_radial(centre.x - radius * 0.3, centre.y - radius * 0.35, radius * 0.1,
                                    centre.x, centre.y, radius * 0.85);
    cairo_pattern_add_color_stop_rgb(top, 0, 0.30, 0.30, 0.31);
    cairo_pattern_add_color_stop_rgb(top, 1, 0.10, 0.10, 0.10);
    cairo_set_source(cr, top);
    cairo_arc(cr, centre.x, centre.y, radius * 0.8, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(top);
    cairo_restore(cr);
    // NaN compares unequal even to itself, hence isnan(). The index line goes through tick(), so
    // on a recorded face it becomes a mark that later numerals keep clear of.
    if (!std::isnan(pointer)) {
        tick(cr, centre, pointer, radius * 0.25, radius * 0.95, std::max(2.0, radius * 0.12),
             colour::marking);
    }
}

Rect united(Rect a, Rect b) {
    double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

// Grows by `by` on every side, so width and height gain twice that.
Rect inflated(Rect rect, double by) {
    return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

void display_window(cairo_t* cr, std::span<const Rect> parts) {
    if (parts.empty()) {
        return;
    }
    // Starts from a real part; an empty Rect would pull the union out to the origin.
    Rect whole = parts.front();
    for (const Rect& part : parts) {
        whole = united(whole, part);
    }
    cairo_save(cr);
    // One frame, lit from below, round the union of the parts.
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, whole.y - 4, 0, whole.bottom() + 4);
    cairo_pattern_add_color_stop_rgb(frame, 0, 0.08, 0.08, 0.08);
    cairo_pattern_add_color_stop_rgb(frame, 1, 0.45, 0.45, 0.46);
    cairo_set_source(cr, frame);
    for (const Rect& part : parts) {
        rounded_rect(cr, part.x - 4, part.y - 4, part.width + 8, part.height + 8, 5);
        cairo_fill(cr);
    }
    cairo_pattern_destroy(frame);
    // A second pass, after every frame is down: adjoining parts then open into one window, where a
    // single pass would lay one part's frame over its neighbour's black. Frames reach 4 pixels out
    // and the black 1, leaving a 3-pixel rim.
    for (const Rect& part : parts) {
        rounded_rect(cr, part.x - 1, part.y - 1, part.width + 2, part.height + 2, 3);
        set_colour(cr, 0x040404);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void display_window(cairo_t* cr, double x, double y, double width, double height) {
    const Rect part{x, y, width, height};
    display_window(cr, std::span(&part, 1));
}

void push_button(cairo_t* cr, double x, double y, double width, double height,
                 std::string_view label, double label_size) {
    cairo_save(cr);
    rounded_rect(cr, x, y, width, height, std::min(width, height) * 0.14);
    set_colour(cr, 0x050505);
    cairo_fill(cr);
    rounded_rect(cr, x + 2, y + 2, width - 4, height - 4, std::min(width, height) * 0.12);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + height);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.30, 0.30, 0.31);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.12, 0.12, 0.13);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_restore(cr);
    if (!label.empty()) {
        // The label goes through text(), so on a recorded face it counts as a caption.
        text(cr, label, {x + width / 2, y + height / 2},
             {.font = Font::condensed_bold, .size = label_size, .colour = colour::marking});
    }
}

void needle(cairo_t* cr, Vec pivot, double direction, const NeedleShape& shape) {
    cairo_save(cr);
    cairo_translate(cr, pivot.x, pivot.y);
    cairo_rotate(cr, cairo_angle(direction));
    // The blade along +x: widest at the hub, narrowing to where the point
    // begins, then the point.
    const double w = shape.width / 2;
    // The point takes up the last one and a half widths of the length. The shoulder must lie
    // beyond the hub, as the taper divides by the distance between them.
    const double shoulder = shape.length - w * 3;
    auto half_width = [&](double x) {
        // Narrows evenly from w at the hub to 0.55 w at the shoulder. With width 8, length 100 and
        // hub 10, the half width is 4 at 10 and 2.2 at 88.
        return w - 0.45 * w * (x - shape.hub) / (shoulder - shape.hub);
    };
    // Fills the blade from `from` to the tip. The tip's colour uses the same outline from a later
    // start, so its edges fall exactly on the blade's.
    auto blade = [&](double from) {
        cairo_move_to(cr, from, -half_width(std::max(from, shape.hub)));
        cairo_line_to(cr, shoulder, -half_width(shoulder));
        cairo_line_to(cr, shape.length, 0);
        cairo_line_to(cr, shoulder, half_width(shoulder));
        cairo_line_to(cr, from, half_width(std::max(from, shape.hub)));
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    set_colour(cr, shape.rgb);
    blade(shape.hub);
    // The tail runs through the pivot to the start of the blade, at 80 percent of the blade's full
    // width.
    cairo_rectangle(cr, -shape.tail, -w * 0.8, shape.tail + shape.hub, w * 1.6);
    cairo_fill(cr);
    // Zero stands for no separate tip, so pure black cannot be asked for as a tip colour.
    if (shape.tip != 0) {
        set_colour(cr, shape.tip);
        blade(shape.length - shape.tip_length);
    }
    // Undoes the move and turn first, because the discs take the pivot in the caller's
    // coordinates. They come last so that the hub covers the blade and tail.
    cairo_restore(cr);
    // The hub: dark, with a lighter rim, never pure black.
    disc(cr, pivot, shape.hub, 0x3A3A3A);
    disc(cr, pivot, shape.hub * 0.72, 0x1C1C1C);
    disc(cr, pivot, shape.hub * 0.25, 0x5A5A5A);
}

} // namespace kav::artwork
