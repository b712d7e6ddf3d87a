// The six twin-needle engine dials: two scales on one black face, each laid
// out through its own needle's calibration table, and their needles.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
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
// `resting` is what its needle shows with its token at 0 (the zero state:
// the engine stopped and cold, a Rankine token at absolute zero), which may
// lie past the scale and its table.
struct ScaleArt {
    const char* title;
    const char* unit; // nullptr for none
    double resting;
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

// Degrees Celsius of a Rankine token at 0.
constexpr double absolute_zero = -273.15;

// clang-format off
const std::vector<DialArt>& dials() {
    using colour::green;
    using colour::red;
    static const std::vector<DialArt> all = {
        {"KAVEGTOAT",
         {"OAT", "\u00B0C", 0, -40, 60, 5, 20, {{-40, "-40"}, {0, "0"}, {40, "40"}}},
         {"EGT", "\u00B0F \u00D7100", 0, 1200, 1700, 25, 100,
          {{1200, "12"}, {1400, "14"}, {1600, "16"}}}},
        {"KAVAmpVolt",
         {"VOLTS", "DC", 28, 0, 40, 5, 10, {{0, "0"}, {30, "30"}},
          {{24, 30, green}}, {32}},
         {"AMPS", nullptr, 5, -40, 40, 5, 20, {{-40, "-40"}, {0, "0"}, {40, "+40"}}}},
        // The fuel scales print 60+ at their top, where the 60 and 75 rows lie
        // close together; 75 has a mark of its own.
        {"KAVFuel",
         {"R", nullptr, 0, 0, 60, 5, 20, {{0, "0"}, {20, "20"}, {60, "60+"}},
          {{0, 6, red}}, {}, {75}},
         {"L", nullptr, 0, 0, 60, 5, 20, {{0, "0"}, {20, "20"}, {60, "60+"}},
          {{0, 6, red}}, {}, {75}},
         "FUEL", "LITRES"},
        {"KAVFuelFlow",
         {"MAN PRESS", "IN HG", 0, 10, 35, 1, 5,
          {{10, "10"}, {20, "20"}, {30, "30"}},
          {{15, 25, green}}},
        // Fuel flow prints every 20 from 20, where its table turns half as
        // fast: 0 and 10 have marks of their own.
         {"FUEL FLOW", "LITRES/HR", 0, 20, 70, 2, 10,
          {{20, "20"}, {40, "40"}, {60, "60"}},
          {{25, 45, green}}, {}, {0, 10}}},
        {"KAVFuelPressCHT",
         {"CHT", "\u00B0C", absolute_zero, 0, 300, 25, 50, {{0, "0"}, {150, "150"}, {300, "300"}},
          {{100, 230, green}}, {250}},
         {"FUEL", "PSI", 0, 0, 60, 5, 10, {{0, "0"}, {30, "30"}, {60, "60"}},
          {{20, 40, green}}}},
        // The oil temperature's green band runs up to its red line.
        {"KAVOil",
         {"OIL", "PSI", 0, 0, 120, 10, 30, {{0, "0"}, {60, "60"}},
          {{60, 90, green}}, {20, 115}},
         {"OIL", "\u00B0C", absolute_zero, 40, 130, 10, 20, {{40, "40"}, {100, "100"}},
          {{40, 118, green}}, {118}, {130}}},
    };
    return all;
}
// clang-format on

// Pixels kept between any two words or numerals of a face.
constexpr double lettering_gap = 6;

double gap_between(const Rect& a, const Rect& b) {
    const double dx = std::max({a.x - b.right(), 0.0, b.x - a.right()});
    const double dy = std::max({a.y - b.bottom(), 0.0, b.y - a.bottom()});
    return std::hypot(dx, dy);
}

// The words and numerals of one face: each `lettering_gap` from every
// other, numerals clear of the marks on their own radials (numeral()),
// captions clear of the needles wherever they reach past their scales, or
// the artwork fails naming them.
class Lettering {
  public:
    Lettering(cairo_t* cr, std::string_view gauge, std::vector<NeedleSweep> beyond)
        : cr_(cr), gauge_(gauge), beyond_(std::move(beyond)) {}

    // A caption at the first of `places` where it keeps clear.
    void caption(std::string_view words, std::initializer_list<Vec> places,
                 const TextStyle& style) {
        for (Vec at : places) {
            const Rect box = text_box(cr_, words, at, style);
            if (clear(box) && std::ranges::all_of(beyond_, [&](const NeedleSweep& swept) {
                    return clearance(box, swept) >= caption_clearance;
                })) {
                text(cr_, words, at, style);
                placed_.emplace_back(std::string(words), box);
                return;
            }
        }
        fail("\"" + std::string(words) + "\" finds no place clear of the needles and lettering");
    }

    void numeral(const Scale& scale, double value, double radius, std::string_view words,
                 const TextStyle& style) {
        const Rect box = artwork::numeral(cr_, scale, value, radius, words, style);
        if (!clear(box)) {
            fail("numeral \"" + std::string(words) + "\" touches other lettering");
        }
        placed_.emplace_back(std::string(words), box);
    }

  private:
    bool clear(const Rect& box) const {
        return std::ranges::all_of(placed_, [&](const auto& other) {
            return gap_between(box, other.second) >= lettering_gap;
        });
    }
    [[noreturn]] void fail(const std::string& fault) const {
        throw ArtworkError("gauge " + std::string(gauge_) + ": " + fault);
    }

    cairo_t* cr_;
    std::string_view gauge_;
    std::vector<NeedleSweep> beyond_;
    std::vector<std::pair<std::string, Rect>> placed_;
};

// The lowest and highest values of a needle's table.
std::pair<double, double> table_range(const NeedleElement& needle) {
    double lowest = needle.calibration[0].value, highest = lowest;
    for (uint32_t row = 1; row < needle.row_count; ++row) {
        lowest = std::min(lowest, needle.calibration[row].value);
        highest = std::max(highest, needle.calibration[row].value);
    }
    return {lowest, highest};
}

// The printed scale's ends: its marks' lowest and highest values.
std::pair<double, double> printed_range(const ScaleArt& art) {
    double low = art.from, high = art.to;
    for (double mark : art.extra_marks) {
        low = std::min(low, mark);
        high = std::max(high, mark);
    }
    return {low, high};
}

// Numerals as large as the side scales' short arcs allow three of, so that
// on the default panel drawn at half its size (the dial 98 pixels across)
// their digits still stand nearly 7 pixels tall; each scale prints its ends
// or the values a pilot reads it by, and leaves out those that would crowd.
constexpr double numeral_size = 44;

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
    // Red lines across the bands' width, so that one by a band's end reads
    // as a line of its own, not as a hook on the band.
    for (double line : art.red_lines) {
        tick(cr, scale.pivot(), scale.direction(line), radii.band_inner, radii.mark_outer + 3, 4,
             colour::red);
    }
}

void letter_scale(Lettering& lettering, const Scale& scale, const ScaleArt& art,
                  const Radii& radii) {
    for (const Numeral& number : art.numerals) {
        lettering.numeral(scale, number.value, radii.numerals, number.text,
                          {.font = Font::condensed_bold, .size = numeral_size});
    }
}

// Where a needle reaches past its printed scale, either way: to the ends of
// its table and where its token at 0 puts it; and a stop pin at each end of
// its table that lies past the scale, which the needle rests against.
std::vector<NeedleSweep> past_the_scale(cairo_t* cr, const NeedleElement& needle,
                                        const Scale& scale, const ScaleArt& art, const Radii& radii,
                                        double half_width) {
    const auto [lowest, highest] = table_range(needle);
    const auto [printed_low, printed_high] = printed_range(art);
    std::vector<NeedleSweep> sweeps;
    const double below = std::min(lowest, art.resting), above = std::max(highest, art.resting);
    if (below < printed_low) {
        sweeps.push_back(sweep(scale, below, printed_low, radii.needle, half_width));
    }
    if (above > printed_high) {
        sweeps.push_back(sweep(scale, printed_high, above, radii.needle, half_width));
    }
    for (auto [end, printed] : {std::pair{lowest, printed_low}, std::pair{highest, printed_high}}) {
        if (end != printed) {
            const double at = scale.direction(end);
            const double beyond = std::remainder(at - scale.direction(printed), 360.0) > 0 ? 1 : -1;
            stop_pin(cr, scale.pivot(), at, beyond, radii.minor_inner - 8, half_width);
        }
    }
    return sweeps;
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
    const bench::Size size = art.size(art.root().bitmap_id);
    const Vec middle{size.width / 2.0, size.height / 2.0};
    cairo_t* cr = art.draw(art.root().bitmap_id);
    instrument_case(cr, size, middle, 212);
    draw_scale(cr, first_scale, dial.first, first_radii);
    draw_scale(cr, second_scale, dial.second, second_radii);
    std::vector<NeedleSweep> beyond =
        past_the_scale(cr, first, first_scale, dial.first, first_radii, needle_art.width / 2);
    for (NeedleSweep& swept : past_the_scale(cr, second, second_scale, dial.second, second_radii,
                                             needle_art.width / 2)) {
        beyond.push_back(std::move(swept));
    }
    Lettering lettering(cr, art.name(), std::move(beyond));
    const TextStyle title{.font = Font::condensed_bold, .size = 30};
    const TextStyle unit{.font = Font::condensed_bold, .size = 22, .colour = colour::dim_marking};
    if (shared_pivot) {
        letter_scale(lettering, first_scale, dial.first, upper);
        letter_scale(lettering, second_scale, dial.second, lower);
        // Each scale's name between the pivot and its numerals, nearer the
        // pivot where they reach in: manifold pressure above, fuel flow below.
        const Vec pivot = first_scale.pivot();
        const TextStyle name{.font = Font::condensed_bold, .size = 19};
        const TextStyle name_unit{
            .font = Font::condensed_bold, .size = 17, .colour = colour::dim_marking};
        for (auto [scale_art, at, nearer] :
             {std::tuple{&dial.first, pivot + Vec{0, -64}, Vec{0, 20}},
              std::tuple{&dial.second, pivot + Vec{0, 64}, Vec{0, -20}}}) {
            lettering.caption(scale_art->title, {at + Vec{0, -12}, at + Vec{0, -12} + nearer},
                              name);
            lettering.caption(scale_art->unit, {at + Vec{0, 12}, at + Vec{0, 12} + nearer},
                              name_unit);
        }
    } else {
        letter_scale(lettering, first_scale, dial.first, side);
        letter_scale(lettering, second_scale, dial.second, side);
        // Each scale's name above its pivot, a little toward the middle, and
        // its unit under the pivot, or under or over the name where the
        // needle reaches past its scale below the pivot.
        for (auto [scale, scale_art] :
             {std::pair{&first_scale, &dial.first}, std::pair{&second_scale, &dial.second}}) {
            const double toward_middle = scale->pivot().x < middle.x ? 14 : -14;
            const Vec name_at = scale->pivot() + Vec{toward_middle, -90};
            lettering.caption(scale_art->title, {name_at}, title);
            if (scale_art->unit != nullptr) {
                lettering.caption(scale_art->unit,
                                  {scale->pivot() + Vec{0, 78}, scale->pivot() + Vec{0, 92},
                                   name_at + Vec{0, 32}, name_at + Vec{0, -30}},
                                  unit);
            }
        }
        if (dial.top != nullptr) {
            lettering.caption(dial.top, {middle + Vec{0, -150}}, unit);
        }
        if (dial.bottom != nullptr) {
            lettering.caption(dial.bottom, {middle + Vec{0, 150}}, unit);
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
