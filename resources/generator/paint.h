// Drawing primitives of the artwork: geometry, colours, text, dial scales laid
// out from a needle's own calibration table, and the furniture of a trainer's
// panel (cases, bezels, screws, knobs, buttons, display windows).
//
// Directions are degrees clockwise from straight up, as a needle's are.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "model/element.h"
#include "resources/generator/painted_controls.h"

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::artwork {

struct Vec {
    double x = 0;
    double y = 0;
};
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k};
}
inline Vec vec(Point point) {
    return {double(point.x), double(point.y)};
}
// The centre of a pixel: where a host places a pivot or turning point given as
// that pixel (the pivot pixel of a needle bitmap covers the pivot pixel of the
// background).
Vec centre_of(Point pixel);

// A rectangle in pixels.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    Vec centre() const { return {x + width / 2, y + height / 2}; }
};
Rect united(Rect a, Rect b);
Rect inflated(Rect rect, double by);

// What a painter lays on a gauge's face (its background bitmap), in the face's
// pixels: the marks of its scales and the boxes of its lettering, numerals
// apart from captions. The generator keeps every numeral clear of every
// mark, and the tests read both.
struct FaceMark {
    Vec from;
    Vec to;
    double width;
};
struct FaceLettering {
    std::string words;
    Rect box;
    bool numeral;
};
struct FaceLayout {
    std::vector<FaceMark> marks;
    std::vector<FaceLettering> lettering;
};

// Records on `layout` whatever the primitives below draw on `cr` (a face):
// tick() its marks, text() its captions and numeral() its numerals.
void record_face(cairo_t* cr, FaceLayout& layout);

// Pixels every numeral keeps from every mark.
inline constexpr double numeral_clearance = 4;

// How far a box lies from a mark's edge: negative where the mark covers it.
double distance_to_mark(const Rect& box, const FaceMark& mark);

// A control the face of `gauge` paints at a place of its own, the row of
// painted_controls.h that names it `name`; throws ArtworkError when there is
// no such row.
const PaintedControl& painted_control(std::string_view gauge, std::string_view name);
inline Vec centre_of(const PaintedControl& control) {
    return {control.centre_x(), control.centre_y()};
}

// The point `radius` from `centre` in `direction`.
Vec polar(Vec centre, double direction, double radius);

// Colours as 0xRRGGBB.
namespace colour {
inline constexpr uint32_t black = 0x000000;
inline constexpr uint32_t face = 0x0C0C0C;        // an instrument's black face
inline constexpr uint32_t marking = 0xF4F4F0;     // marks and numerals
inline constexpr uint32_t dim_marking = 0xB8B8B4; // small print
inline constexpr uint32_t panel = 0x3A3D40;       // the panel's grey paint
inline constexpr uint32_t green = 0x18B040;
inline constexpr uint32_t yellow = 0xF2C418;
inline constexpr uint32_t red = 0xE02020;
inline constexpr uint32_t orange = 0xFF8A10;
inline constexpr uint32_t amber = 0xFFB000;
} // namespace colour

void set_colour(cairo_t* cr, uint32_t rgb);

// Text faces, all installed with the build's fonts.
enum class Font {
    sans_bold,      // DejaVu Sans Bold
    condensed_bold, // DejaVu Sans Condensed Bold
    narrow_bold,    // Liberation Sans Narrow Bold
};

struct TextStyle {
    Font font = Font::sans_bold;
    double size = 20; // pixels, the font's em
    uint32_t colour = colour::marking;
};

enum class Align { left, centre, right };

// The radio stack's lettering, in the pixels of its 957-pixel-wide units, so
// that on a panel every unit's legends stand as tall as their neighbours':
// a unit drawn in the stack at another scale sets its lettering by the ratio
// of that scale to theirs.
namespace stack_lettering {
inline constexpr double legend = 18;
inline constexpr double small = 14;
inline constexpr double name = 22; // a unit's name, such as NAV 1
// The DME, 400 pixels wide, stands at the units' width, at 957 / 400 of
// their scale; the UHF and COMM 1 heads side by side fill one unit's width,
// each at 957 / 1120 of their scale.
inline constexpr double dme = 400.0 / 957.0;
inline constexpr double uhf = 1120.0 / 957.0;
} // namespace stack_lettering

// Draws `text` with its ink box centred vertically on `at.y` and placed
// horizontally by `align` (left edge, centre or right edge at `at.x`).
void text(cairo_t* cr, std::string_view text, Vec at, const TextStyle& style,
          Align align = Align::centre);
// The ink box text() fills for the same arguments.
Rect text_box(cairo_t* cr, std::string_view text, Vec at, const TextStyle& style,
              Align align = Align::centre);
// As text(), centred on `at` and turned `rotation` degrees clockwise.
void turned_text(cairo_t* cr, std::string_view text, Vec at, double rotation,
                 const TextStyle& style);

// A calibrated needle's mapping from values to directions, exactly as the
// bench maps the needle (bench/needle_mapping.h): marks laid out by it lie
// where the needle points.
class Scale {
  public:
    explicit Scale(const NeedleElement& needle);
    // The centre of the pivot pixel.
    Vec pivot() const { return pivot_; }
    double direction(double value) const;

  private:
    Point pivot_point_;
    Vec pivot_;
    std::span<const CalibrationPoint> rows_;
};

// A needle's blade at every direction it takes over some of its values, for
// keeping captions clear of where it reaches.
struct NeedleSweep {
    Vec pivot;
    double reach;      // pivot to tip
    double half_width; // of the blade
    std::vector<double> directions;
};
// The blade of `scale`'s needle at every value from `from` to `to`, a
// degree or less apart, as the needle turns between them.
NeedleSweep sweep(const Scale& scale, double from, double to, double reach, double half_width);
// How far a box stays from the blade at any of the sweep's directions:
// negative where it covers the box.
double clearance(const Rect& box, const NeedleSweep& sweep);
// Pixels every caption keeps from a needle's blade wherever it reaches past
// its printed scale.
inline constexpr double caption_clearance = 3;
// Throws ArtworkError naming `gauge` and the caption when a caption on
// `face` lies nearer than caption_clearance to any of `sweeps`.
void require_captions_clear(const FaceLayout& face, std::span<const NeedleSweep> sweeps,
                            std::string_view gauge);
// A stop pin a needle rests against past the end of its scale: beside the
// blade at `direction`, on the side `beyond` (+1 clockwise, -1 the other
// way), `radius` from the pivot.
void stop_pin(cairo_t* cr, Vec pivot, double direction, double beyond, double radius,
              double blade_half_width);

// A radial mark from r_in to r_out.
void tick(cairo_t* cr, Vec pivot, double direction, double r_in, double r_out, double width,
          uint32_t rgb);
// Marks at every `step` from `from` to `to` (inclusive) along a scale.
void ticks(cairo_t* cr, const Scale& scale, double from, double to, double step, double r_in,
           double r_out, double width, uint32_t rgb = colour::marking);
// The band between r_in and r_out over the values from `from` to `to`.
void band(cairo_t* cr, const Scale& scale, double from, double to, double r_in, double r_out,
          uint32_t rgb);
// A numeral in the value's direction, centred `radius` from the pivot or as
// much nearer it as keeps it numeral_clearance from every mark drawn so far
// on a recorded face (an ArtworkError when none within a third of `radius`
// does). Returns its box.
Rect numeral(cairo_t* cr, const Scale& scale, double value, double radius, std::string_view text,
             const TextStyle& style);
// A numeral's text centred on `at`, recorded as a numeral.
void numeral_text(cairo_t* cr, std::string_view text, Vec at, const TextStyle& style);

// A round instrument in its square case: the case's corners in panel paint
// with four screws (leaving out the corners listed in `bare_corners`, 0 top
// left, 1 top right, 2 bottom right, 3 bottom left), the black bezel ring and
// the face inside `face_radius`, filled black.
void instrument_case(cairo_t* cr, bench::Size size, Vec centre, double face_radius,
                     std::span<const int> bare_corners = {});
void screw(cairo_t* cr, Vec at, double radius, double slot_direction);
// A ridged black knob seen from the front; a white index line in `pointer`
// direction unless pointer is NaN.
void knob(cairo_t* cr, Vec centre, double radius, double pointer, int ridges = 24);
// A panel plate filling the surface: grey paint with a slight sheen.
void plate(cairo_t* cr, bench::Size size, uint32_t rgb = colour::panel);
// A rounded rectangle path.
void rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius);
// A black display window sunk into the panel, with a thin bevelled frame; of
// several rectangles, one window of their union.
void display_window(cairo_t* cr, double x, double y, double width, double height);
void display_window(cairo_t* cr, std::span<const Rect> parts);
// A square-edged push button with its label.
void push_button(cairo_t* cr, double x, double y, double width, double height,
                 std::string_view label, double label_size = 14);
// A filled polygon.
void polygon(cairo_t* cr, std::initializer_list<Vec> points, uint32_t rgb);
void polygon(cairo_t* cr, std::span<const Vec> points, uint32_t rgb);
void disc(cairo_t* cr, Vec centre, double radius, uint32_t rgb);
void ring(cairo_t* cr, Vec centre, double radius, double width, uint32_t rgb);

// Needles, drawn along a given direction from their pivot; the pivot hub in
// dark grey, never pure black.
struct NeedleShape {
    double length; // pivot to tip
    double tail;   // pivot to the tail's end
    double width;  // widest part of the blade
    double hub;    // hub radius
    uint32_t rgb = colour::marking;
    uint32_t tip = 0; // a differently coloured tip when not 0
    double tip_length = 0;
};
void needle(cairo_t* cr, Vec pivot, double direction, const NeedleShape& shape);

} // namespace kav::artwork
