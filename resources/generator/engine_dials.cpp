// The six twin-needle engine dials: two scales on one black face, each laid
// out through its own needle's calibration table, and their needles.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kav::artwork {
namespace {

struct Band {
    double from;
    double to;
    uint32_t rgb;
};

struct Numeral {
    double value;
    const char* text;
};

// One printed scale: marks every `minor` and `major` from `from` to `to`,
// further major marks off the steps, numerals, coloured bands, red lines.
struct ScaleArt {
    const char* title;
    const char* unit; // nullptr for none
    double from;
    double to;
    double minor;
    double major;
    std::vector<Numeral> numerals;
    std::vector<Band> bands = {};
    std::vector<double> red_lines = {};
    std::vector<double> extra_marks = {};
};

// Where a scale's parts lie from its pivot. Each needle reaches just past the
// inner end of its scale's marks, so that it points at the mark of its value.
struct Radii {
    double mark_outer;
    double major_inner;
    double minor_inner;
    double band_inner;
    double numerals;
    double needle;
};

// The two side scales meet in the middle of the face; the fuel-flow dial's
// scales share the centre, manifold pressure above and fuel flow below.
constexpr Radii side{136, 116, 125, 129, 95, 138};
constexpr Radii upper{164, 142, 152, 156, 122, 162};
constexpr Radii lower{192, 170, 180, 184, 150, 190};

struct DialArt {
    std::string_view gauge;
    ScaleArt first;  // the first needle's: the right-hand scale, or manifold pressure
    ScaleArt second; // the second needle's: the left-hand scale, or fuel flow
    const char* top = nullptr;
    const char* bottom = nullptr;
};

// clang-format off
const std::vector<DialArt>& dials() {
    using colour::green;
    using colour::red;
    static const std::vector<DialArt> all = {
        {"KAVEGTOAT",
         {"OAT", "\u00B0C", -40, 60, 5, 20, {{-40, "-40"}, {0, "0"}, {40, "40"}}},
         {"EGT", "\u00B0F \u00D7100", 1200, 1700, 25, 100,
          {{1200, "12"}, {1400, "14"}, {1600, "16"}}}},
        {"KAVAmpVolt",
         {"VOLTS", "DC", 0, 40, 5, 10, {{0, "0"}, {20, "20"}, {30, "30"}, {40, "40"}},
          {{24, 30, green}}, {32}},
         {"AMPS", nullptr, -40, 40, 5, 20, {{-40, "-40"}, {0, "0"}, {40, "+40"}}}},
        // The fuel scales print 60+ at their top, where the 60 and 75 rows lie
        // close together; 75 has a mark of its own.
        {"KAVFuel",
         {"R", nullptr, 0, 60, 5, 20, {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60+"}},
          {{0, 6, red}}, {}, {75}},
         {"L", nullptr, 0, 60, 5, 20, {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60+"}},
          {{0, 6, red}}, {}, {75}},
         "FUEL", "LITRES"},
        {"KAVFuelFlow",
         {"MAN PRESS", "IN HG", 10, 35, 1, 5,
          {{10, "10"}, {15, "15"}, {20, "20"}, {25, "25"}, {30, "30"}, {35, "35"}},
          {{15, 25, green}}},
         {"FUEL FLOW", "LITRES/HR", 20, 70, 2, 10,
          {{20, "20"}, {30, "30"}, {40, "40"}, {50, "50"}, {60, "60"}, {70, "70"}},
          {{25, 45, green}}}},
        {"KAVFuelPressCHT",
         {"CHT", "\u00B0C", 0, 300, 25, 50, {{0, "0"}, {150, "150"}, {300, "300"}},
          {{100, 230, green}}, {250}},
         {"FUEL", "PSI", 0, 60, 5, 10, {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60"}},
          {{20, 40, green}}}},
        // The oil temperature's green band runs up to its red line.
        {"KAVOil",
         {"OIL", "PSI", 0, 120, 10, 30, {{0, "0"}, {30, "30"}, {60, "60"}, {120, "120"}},
          {{60, 90, green}}, {20, 115}},
         {"OIL", "\u00B0C", 40, 130, 10, 20, {{40, "40"}, {80, "80"}, {100, "100"}, {130, "130"}},
          {{40, 118, green}}, {118}, {130}}},
    };
    return all;
}
// clang-format on

// Pixels kept between any two words or numerals of a face, and between
// lettering and a needle lying at rest over it.
constexpr double lettering_gap = 6;
constexpr double rest_clearance = 3;

// A needle at rest: the blade from its pivot toward the lowest value of its
// table (an engine stopped, a tank empty), where lettering would be hidden.
struct Blade {
    Vec pivot;
    double direction;
    double reach;
    double half_width;
};

double distance_to_box(Vec point, const Rect& box) {
    const double dx = std::max({box.x - point.x, 0.0, point.x - box.right()});
    const double dy = std::max({box.y - point.y, 0.0, point.y - box.bottom()});
    return std::hypot(dx, dy);
}

// How far a box stays from a blade's edge: negative where the blade covers it.
double clearance(const Rect& box, const Blade& blade) {
    double nearest = 1e9;
    for (double along = 0; along <= blade.reach; along += 0.5) {
        nearest =
            std::min(nearest, distance_to_box(polar(blade.pivot, blade.direction, along), box));
    }
    return nearest - blade.half_width;
}

double gap_between(const Rect& a, const Rect& b) {
    const double dx = std::max({a.x - b.right(), 0.0, b.x - a.right()});
    const double dy = std::max({a.y - b.bottom(), 0.0, b.y - a.bottom()});
    return std::hypot(dx, dy);
}

// The signed turn from direction `from` to `to`, in (-180, 180].
double turn(double from, double to) {
    return std::remainder(to - from, 360.0);
}

// The words and numerals of one face: each kept clear of the resting needles
// and `lettering_gap` from every other, or the artwork fails naming them.
class Lettering {
  public:
    Lettering(cairo_t* cr, std::string_view gauge, std::vector<Blade> rests)
        : cr_(cr), gauge_(gauge), rests_(std::move(rests)) {}

    void add(std::string_view words, Vec at, const TextStyle& style) {
        const Rect box = text_box(cr_, words, at, style);
        for (const Blade& rest : rests_) {
            if (clearance(box, rest) < rest_clearance) {
                fail("\"" + std::string(words) + "\" lies under a needle at rest");
            }
        }
        for (const auto& [other, other_box] : placed_) {
            if (gap_between(box, other_box) < lettering_gap) {
                fail("\"" + std::string(words) + "\" touches \"" + other + "\"");
            }
        }
        text(cr_, words, at, style);
        placed_.emplace_back(std::string(words), box);
    }

    // A numeral at its value's direction, or, where a resting needle would
    // cover it there, turned just far enough away from that needle: into the
    // scale from a stop beyond its end, past the end from a needle resting on
    // its end mark.
    void numeral(const Scale& scale, double value, double radius, std::string_view words,
                 const TextStyle& style, double rest_direction, double scale_middle) {
        const double at = scale.direction(value);
        double away = turn(rest_direction, at);
        const double sense =
            away != 0 ? (away > 0 ? 1 : -1) : (turn(rest_direction, scale_middle) > 0 ? -1 : 1);
        for (double shift = 0; shift <= 30; shift += 0.25) {
            const Vec centre = polar(scale.pivot(), at + sense * shift, radius);
            if (clear_of_rests(text_box(cr_, words, centre, style))) {
                add(words, centre, style);
                return;
            }
        }
        fail("numeral \"" + std::string(words) + "\" finds no place clear of the needles at rest");
    }

  private:
    bool clear_of_rests(const Rect& box) const {
        return std::ranges::all_of(
            rests_, [&](const Blade& rest) { return clearance(box, rest) >= rest_clearance; });
    }
    [[noreturn]] void fail(const std::string& fault) const {
        throw ArtworkError("gauge " + std::string(gauge_) + ": " + fault);
    }

    cairo_t* cr_;
    std::string_view gauge_;
    std::vector<Blade> rests_;
    std::vector<std::pair<std::string, Rect>> placed_;
};

// The lowest value of a needle's table, where the needle rests.
double rest_value(const NeedleElement& needle) {
    double lowest = needle.calibration[0].value;
    for (uint32_t row = 1; row < needle.row_count; ++row) {
        lowest = std::min(lowest, needle.calibration[row].value);
    }
    return lowest;
}

struct NeedleArt {
    double tail;
    double width;
    double hub;
};
constexpr NeedleArt side_needle{40, 8, 9};
constexpr NeedleArt centre_needle{48, 12, 15};

void draw_scale(cairo_t* cr, const Scale& scale, const ScaleArt& art, const Radii& radii) {
    for (const Band& band_art : art.bands) {
        band(cr, scale, band_art.from, band_art.to, radii.band_inner, radii.mark_outer + 3,
             band_art.rgb);
    }
    ticks(cr, scale, art.from, art.to, art.minor, radii.minor_inner, radii.mark_outer, 2.5);
    ticks(cr, scale, art.from, art.to, art.major, radii.major_inner, radii.mark_outer, 4);
    for (double mark : art.extra_marks) {
        tick(cr, scale.pivot(), scale.direction(mark), radii.major_inner, radii.mark_outer, 4,
             colour::marking);
    }
    for (double line : art.red_lines) {
        tick(cr, scale.pivot(), scale.direction(line), radii.major_inner - 4, radii.mark_outer + 3,
             5, colour::red);
    }
}

void letter_scale(Lettering& lettering, const Scale& scale, const ScaleArt& art, const Radii& radii,
                  double rest_direction, double numeral_size) {
    const double middle = scale.direction((art.from + art.to) / 2);
    for (const Numeral& number : art.numerals) {
        lettering.numeral(scale, number.value, radii.numerals, number.text,
                          {.font = Font::condensed_bold, .size = numeral_size}, rest_direction,
                          middle);
    }
}

} // namespace

void paint_engine_dial(GaugeArt& art) {
    const DialArt* found = nullptr;
    for (const DialArt& dial : dials()) {
        if (dial.gauge == art.name()) {
            found = &dial;
        }
    }
    if (found == nullptr) {
        throw ArtworkError(std::string("gauge ") + art.name() + " is no engine dial");
    }
    const DialArt& dial = *found;
    const auto& first = art.part<NeedleElement>("first needle");
    const auto& second = art.part<NeedleElement>("second needle");
    const Scale first_scale(first);
    const Scale second_scale(second);
    const bool shared_pivot = first.element.position.x == second.element.position.x;
    const Radii& first_radii = shared_pivot ? upper : side;
    const Radii& second_radii = shared_pivot ? lower : side;
    const NeedleArt& needle_art = shared_pivot ? centre_needle : side_needle;
    const double first_rest = first_scale.direction(rest_value(first));
    const double second_rest = second_scale.direction(rest_value(second));
    const bench::Size size = art.size(art.root().bitmap_id);
    const Vec middle{size.width / 2.0, size.height / 2.0};
    cairo_t* cr = art.draw(art.root().bitmap_id);
    instrument_case(cr, size, middle, 212);
    Lettering lettering(
        cr, art.name(),
        {{first_scale.pivot(), first_rest, first_radii.needle, needle_art.width / 2},
         {second_scale.pivot(), second_rest, second_radii.needle, needle_art.width / 2}});
    const TextStyle title{.font = Font::condensed_bold, .size = 30};
    const TextStyle unit{.font = Font::condensed_bold, .size = 22, .colour = colour::dim_marking};
    draw_scale(cr, first_scale, dial.first, first_radii);
    draw_scale(cr, second_scale, dial.second, second_radii);
    if (shared_pivot) {
        letter_scale(lettering, first_scale, dial.first, upper, first_rest, 28);
        letter_scale(lettering, second_scale, dial.second, lower, second_rest, 28);
        // Each scale's name between the pivot and its numerals, where neither
        // needle lies at rest: manifold pressure above, fuel flow below.
        const Vec pivot = first_scale.pivot();
        const TextStyle name{.font = Font::condensed_bold, .size = 19};
        const TextStyle name_unit{
            .font = Font::condensed_bold, .size = 17, .colour = colour::dim_marking};
        for (auto [scale_art, at] : {std::pair{&dial.first, pivot + Vec{0, -64}},
                                     std::pair{&dial.second, pivot + Vec{0, 64}}}) {
            lettering.add(scale_art->title, at + Vec{0, -12}, name);
            lettering.add(scale_art->unit, at + Vec{0, 12}, name_unit);
        }
    } else {
        letter_scale(lettering, first_scale, dial.first, side, first_rest, 24);
        letter_scale(lettering, second_scale, dial.second, side, second_rest, 24);
        // Each scale's name above its pivot, a little toward the middle, and
        // its unit under the pivot, clear of the needle's sweep.
        for (auto [scale, scale_art] :
             {std::pair{&first_scale, &dial.first}, std::pair{&second_scale, &dial.second}}) {
            const double toward_middle = scale->pivot().x < middle.x ? 14 : -14;
            lettering.add(scale_art->title, scale->pivot() + Vec{toward_middle, -90}, title);
            if (scale_art->unit != nullptr) {
                lettering.add(scale_art->unit, scale->pivot() + Vec{0, 78}, unit);
            }
        }
        if (dial.top != nullptr) {
            lettering.add(dial.top, middle + Vec{0, -150}, unit);
        }
        if (dial.bottom != nullptr) {
            lettering.add(dial.bottom, middle + Vec{0, 150}, unit);
        }
    }

    for (const NeedleElement* element : {&first, &second}) {
        const Vec pivot = centre_of(element->element.offset);
        const Radii& radii = element == &first ? first_radii : second_radii;
        cairo_t* needle_cr = art.draw(element->element.bitmap_id);
        needle(needle_cr, pivot, 90,
               {.length = radii.needle,
                .tail = needle_art.tail,
                .width = needle_art.width,
                .hub = needle_art.hub});
        if (shared_pivot && element == &second) {
            // The fuel-flow needle carries an F on its counterweight.
            const Vec weight = pivot + Vec{-36, 0};
            disc(needle_cr, weight, 13, colour::marking);
            text(needle_cr, "F", weight, {.font = Font::sans_bold, .size = 20, .colour = 0x202020});
        }
    }
}

} // namespace kav::artwork
