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

// One printed scale.
struct ScaleArt {
    double from;
    double to;
    double minor; // mark steps
    double major;
    std::vector<Numeral> numerals;
    std::vector<Band> bands;
    std::vector<double> red_lines;
    const char* title;
    const char* unit;
};

// Where a scale's parts lie from its pivot.
struct Radii {
    double mark_outer;
    double major_inner;
    double minor_inner;
    double band_inner;
    double numerals;
};

// The two side scales meet in the middle of the face; the fuel-flow dial's
// scales share the centre, manifold pressure above and fuel flow below.
constexpr Radii side{
    .mark_outer = 136, .major_inner = 116, .minor_inner = 125, .band_inner = 129, .numerals = 100};
constexpr Radii upper{
    .mark_outer = 164, .major_inner = 142, .minor_inner = 152, .band_inner = 156, .numerals = 122};
constexpr Radii lower{
    .mark_outer = 192, .major_inner = 170, .minor_inner = 180, .band_inner = 184, .numerals = 150};

struct DialArt {
    std::string_view gauge;
    ScaleArt first;  // the first needle's: the right-hand scale, or manifold pressure
    ScaleArt second; // the second needle's: the left-hand scale, or fuel flow
    const char* top;
    const char* bottom;
};

const std::vector<DialArt>& dials() {
    using colour::green;
    using colour::red;
    static const std::vector<DialArt> all = {
        {.gauge = "KAVEGTOAT",
         .first = {.from = -40,
                   .to = 60,
                   .minor = 5,
                   .major = 20,
                   .numerals =
                       {{-40, "-40"}, {-20, "-20"}, {0, "0"}, {20, "20"}, {40, "40"}, {60, "60"}},
                   .bands = {},
                   .red_lines = {},
                   .title = "OAT",
                   .unit = "\u00B0C"},
         .second = {.from = 1200,
                    .to = 1700,
                    .minor = 25,
                    .major = 100,
                    .numerals = {{1200, "12"},
                                 {1300, "13"},
                                 {1400, "14"},
                                 {1500, "15"},
                                 {1600, "16"},
                                 {1700, "17"}},
                    .bands = {},
                    .red_lines = {},
                    .title = "EGT",
                    .unit = "\u00B0F \u00D7100"},
         .top = nullptr,
         .bottom = nullptr},
        {.gauge = "KAVAmpVolt",
         .first = {.from = 0,
                   .to = 40,
                   .minor = 5,
                   .major = 10,
                   .numerals = {{0, "0"}, {20, "20"}, {30, "30"}, {40, "40"}},
                   .bands = {{24, 30, green}},
                   .red_lines = {32},
                   .title = "VOLTS",
                   .unit = "DC"},
         .second = {.from = -40,
                    .to = 40,
                    .minor = 5,
                    .major = 20,
                    .numerals = {{-40, "-40"}, {-20, "-20"}, {0, "0"}, {20, "+20"}, {40, "+40"}},
                    .bands = {},
                    .red_lines = {},
                    .title = "AMPS",
                    .unit = "\u00B1"},
         .top = nullptr,
         .bottom = nullptr},
        {.gauge = "KAVFuel",
         .first = {.from = 0,
                   .to = 75,
                   .minor = 5,
                   .major = 20,
                   .numerals = {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60+"}},
                   .bands = {{0, 6, red}},
                   .red_lines = {},
                   .title = "R",
                   .unit = nullptr},
         .second = {.from = 0,
                    .to = 75,
                    .minor = 5,
                    .major = 20,
                    .numerals = {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60+"}},
                    .bands = {{0, 6, red}},
                    .red_lines = {},
                    .title = "L",
                    .unit = nullptr},
         .top = "FUEL",
         .bottom = "LITRES"},
        {.gauge = "KAVFuelFlow",
         .first = {.from = 10,
                   .to = 35,
                   .minor = 1,
                   .major = 5,
                   .numerals =
                       {{10, "10"}, {15, "15"}, {20, "20"}, {25, "25"}, {30, "30"}, {35, "35"}},
                   .bands = {{15, 25, green}},
                   .red_lines = {},
                   .title = "MAN PRESS",
                   .unit = "IN HG"},
         .second =
             {.from = 20,
              .to = 70,
              .minor = 2,
              .major = 10,
              .numerals = {{20, "20"}, {30, "30"}, {40, "40"}, {50, "50"}, {60, "60"}, {70, "70"}},
              .bands = {{25, 45, green}},
              .red_lines = {},
              .title = "FUEL FLOW",
              .unit = "LITRES/HR"},
         .top = nullptr,
         .bottom = nullptr},
        {.gauge = "KAVFuelPressCHT",
         .first = {.from = 0,
                   .to = 300,
                   .minor = 25,
                   .major = 50,
                   .numerals = {{0, "0"}, {100, "100"}, {200, "200"}, {300, "300"}},
                   .bands = {{100, 230, green}},
                   .red_lines = {250},
                   .title = "CHT",
                   .unit = "\u00B0C"},
         .second = {.from = 0,
                    .to = 60,
                    .minor = 5,
                    .major = 10,
                    .numerals = {{0, "0"}, {20, "20"}, {40, "40"}, {60, "60"}},
                    .bands = {{20, 40, green}},
                    .red_lines = {},
                    .title = "FUEL",
                    .unit = "PSI"},
         .top = nullptr,
         .bottom = nullptr},
        {.gauge = "KAVOil",
         .first = {.from = 0,
                   .to = 120,
                   .minor = 10,
                   .major = 30,
                   .numerals = {{0, "0"}, {30, "30"}, {60, "60"}, {90, "90"}, {120, "120"}},
                   .bands = {{60, 90, green}},
                   .red_lines = {20, 115},
                   .title = "OIL",
                   .unit = "PSI"},
         .second = {.from = 40,
                    .to = 130,
                    .minor = 10,
                    .major = 20,
                    .numerals = {{40, "40"}, {60, "60"}, {80, "80"}, {100, "100"}, {130, "130"}},
                    .bands = {{40, 100, green}},
                    .red_lines = {118},
                    .title = "OIL",
                    .unit = "\u00B0C"},
         .top = nullptr,
         .bottom = nullptr},
    };
    return all;
}

void draw_scale(cairo_t* cr, const Scale& scale, const ScaleArt& art, const Radii& radii,
                double numeral_size) {
    for (const Band& band_art : art.bands) {
        band(cr, scale, band_art.from, band_art.to, radii.band_inner, radii.mark_outer + 3,
             band_art.rgb);
    }
    ticks(cr, scale, art.from, art.to, art.minor, radii.minor_inner, radii.mark_outer, 2.5);
    ticks(cr, scale, art.from, art.to, art.major, radii.major_inner, radii.mark_outer, 4);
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
    const TextStyle title{.font = Font::condensed_bold, .size = 24};
    const TextStyle unit{.font = Font::condensed_bold, .size = 16, .colour = colour::dim_marking};
    const bool shared_pivot = first.element.position.x == second.element.position.x;
    if (shared_pivot) {
        draw_scale(cr, first_scale, dial.first, upper, 28);
        draw_scale(cr, second_scale, dial.second, lower, 28);
        // The names in the gaps between the two scales, left and right.
        const Vec pivot = first_scale.pivot();
        const TextStyle name{.font = Font::condensed_bold, .size = 19};
        text(cr, dial.first.title, pivot + Vec{-98, -12}, name);
        text(cr, dial.first.unit, pivot + Vec{-98, 12}, unit);
        text(cr, dial.second.title, pivot + Vec{98, -12}, name);
        text(cr, dial.second.unit, pivot + Vec{98, 12}, unit);
    } else {
        draw_scale(cr, first_scale, dial.first, side, 21);
        draw_scale(cr, second_scale, dial.second, side, 21);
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
        const bench::Size needle_size = art.size(element->element.bitmap_id);
        const Vec pivot = centre_of(element->element.offset);
        const double reach = needle_size.width - pivot.x - 3;
        cairo_t* needle_cr = art.draw(element->element.bitmap_id);
        const bool long_needle = needle_size.height > 40;
        needle(needle_cr, pivot, 90,
               {.length = long_needle && element == &first ? reach - 36 : reach,
                .tail = long_needle ? 48.0 : 40.0,
                .width = long_needle ? 12.0 : 8.0,
                .hub = long_needle ? 15.0 : 9.0});
        if (long_needle && element == &second) {
            // The fuel-flow needle carries an F on its counterweight.
            const Vec weight = pivot + Vec{-36, 0};
            disc(needle_cr, weight, 13, colour::marking);
            text(needle_cr, "F", weight, {.font = Font::sans_bold, .size = 20, .colour = 0x202020});
        }
    }
}

} // namespace kav::artwork
