// The six twin-needle engine dials: two scales on one black face, each laid
// out through its own needle's calibration table, and their needles.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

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
         {"OAT", "\u00B0C", -40, 60, 5, 20,
          {{-40, "-40"}, {-20, "-20"}, {0, "0"}, {20, "20"}, {40, "40"}, {60, "60"}}},
         {"EGT", "\u00B0F \u00D7100", 1200, 1700, 25, 100,
          {{1200, "12"}, {1300, "13"}, {1400, "14"}, {1500, "15"}, {1600, "16"}, {1700, "17"}}}},
        {"KAVAmpVolt",
         {"VOLTS", "DC", 0, 40, 5, 10, {{0, "0"}, {20, "20"}, {30, "30"}, {40, "40"}},
          {{24, 30, green}}, {32}},
         {"AMPS", nullptr, -40, 40, 5, 20,
          {{-40, "-40"}, {-20, "-20"}, {0, "0"}, {20, "+20"}, {40, "+40"}}}},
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
         {"CHT", "\u00B0C", 0, 300, 25, 50, {{0, "0"}, {100, "100"}, {200, "200"}, {300, "300"}},
          {{100, 230, green}}, {250}},
         {"FUEL", "PSI", 0, 60, 5, 10, {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60"}},
          {{20, 40, green}}}},
        {"KAVOil",
         {"OIL", "PSI", 0, 120, 10, 30,
          {{0, "0"}, {30, "30"}, {60, "60"}, {90, "90"}, {120, "120"}},
          {{60, 90, green}}, {20, 115}},
         {"OIL", "\u00B0C", 40, 130, 10, 20,
          {{40, "40"}, {60, "60"}, {80, "80"}, {100, "100"}, {130, "130"}},
          {{40, 100, green}}, {118}, {130}}},
    };
    return all;
}
// clang-format on

void draw_scale(cairo_t* cr, const Scale& scale, const ScaleArt& art, const Radii& radii,
                double numeral_size) {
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
    for (const Numeral& number : art.numerals) {
        numeral(cr, scale, number.value, radii.numerals, number.text,
                {.font = Font::condensed_bold, .size = numeral_size});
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
    const auto& first = art.element<NeedleElement>(1);
    const auto& second = art.element<NeedleElement>(2);
    const Scale first_scale(first);
    const Scale second_scale(second);
    const bench::Size size = art.size(art.root().bitmap_id);
    const Vec middle{size.width / 2.0, size.height / 2.0};
    cairo_t* cr = art.draw(art.root().bitmap_id);
    instrument_case(cr, size, middle, 212);
    const TextStyle title{.font = Font::condensed_bold, .size = 32};
    const TextStyle unit{.font = Font::condensed_bold, .size = 22, .colour = colour::dim_marking};
    const bool shared_pivot = first.element.position.x == second.element.position.x;
    if (shared_pivot) {
        draw_scale(cr, first_scale, dial.first, upper, 28);
        draw_scale(cr, second_scale, dial.second, lower, 28);
        // The names in the gaps between the two scales, left and right.
        const Vec pivot = first_scale.pivot();
        const TextStyle name{.font = Font::condensed_bold, .size = 19};
        text(cr, dial.first.title, pivot + Vec{-98, -12}, name);
        text(cr, dial.first.unit != nullptr ? dial.first.unit : "", pivot + Vec{-98, 12}, unit);
        text(cr, dial.second.title, pivot + Vec{98, -12}, name);
        text(cr, dial.second.unit != nullptr ? dial.second.unit : "", pivot + Vec{98, 12}, unit);
    } else {
        draw_scale(cr, first_scale, dial.first, side, 27);
        draw_scale(cr, second_scale, dial.second, side, 27);
        // Each scale's name above its pivot and its unit below, clear of the
        // needle's sweep.
        for (auto [scale, scale_art] :
             {std::pair{&first_scale, &dial.first}, std::pair{&second_scale, &dial.second}}) {
            const double toward_middle = scale->pivot().x < middle.x ? 14 : -14;
            const Vec pivot = scale->pivot() + Vec{toward_middle, 0};
            text(cr, scale_art->title, pivot + Vec{0, -78}, title);
            if (scale_art->unit != nullptr) {
                text(cr, scale_art->unit, pivot + Vec{0, 78}, unit);
            }
        }
        if (dial.top != nullptr) {
            text(cr, dial.top, middle + Vec{0, -150}, unit);
        }
        if (dial.bottom != nullptr) {
            text(cr, dial.bottom, middle + Vec{0, 150}, unit);
        }
    }

    for (const NeedleElement* element : {&first, &second}) {
        const Vec pivot = centre_of(element->element.offset);
        const Radii& radii = !shared_pivot ? side : element == &first ? upper : lower;
        cairo_t* needle_cr = art.draw(element->element.bitmap_id);
        needle(needle_cr, pivot, 90,
               {.length = radii.needle,
                .tail = shared_pivot ? 48.0 : 40.0,
                .width = shared_pivot ? 12.0 : 8.0,
                .hub = shared_pivot ? 15.0 : 9.0});
        if (shared_pivot && element == &second) {
            // The fuel-flow needle carries an F on its counterweight.
            const Vec weight = pivot + Vec{-36, 0};
            disc(needle_cr, weight, 13, colour::marking);
            text(needle_cr, "F", weight, {.font = Font::sans_bold, .size = 20, .colour = 0x202020});
        }
    }
}

} // namespace kav::artwork
