// The artwork KAV.gau carries: every bitmap its gauges name, at its size and
// depth, found through the bench; faces that agree with their needles; the
// checks the bench makes when it creates a gauge; the artist's overrides; and
// kavbench bitmaps.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/host/error.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/panel_layout.h"
#include "bench/pictures/bitmap_export.h"
#include "bench/render/painted_bitmaps.h"
#include "bench/render/renderer.h"
#include "resources/generator/catalogue.h"
#include "resources/generator/painters.h"
#include "resources/generator/palette.h"

#include <cairo.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace kav::bench {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

const artwork::Catalogue& catalogue() {
    static const artwork::Catalogue catalogue(KAV_CATALOGUE_PATH);
    return catalogue;
}

std::vector<const GaugeHeader*> gauges(const ModuleLibrary& library) {
    return {library.gauges().begin(), library.gauges().end()};
}

uint32_t pixel(const Bitmap& bitmap, int32_t x, int32_t y) {
    return bitmap.pixels.at(std::size_t(y) * bitmap.width + x);
}

// The generator as the build runs it, over the built module, with `overrides`.
CommandResult generate(const std::filesystem::path& overrides,
                       const std::filesystem::path& output) {
    return run_command("ASAN_OPTIONS=detect_leaks=0 " + quoted(KAV_ARTWORK_PATH) + " " +
                       quoted(KAV_MODULE_PATH) + " " + quoted(KAV_CATALOGUE_PATH) + " " +
                       quoted(overrides) + " " + quoted(output) + " 2>&1");
}

// Writes a PNG of the given size: RGB, or RGB with alpha; each pixel from
// `colour_at(x, y)`.
template <class Colour>
void write_png(const std::filesystem::path& file, int width, int height, bool alpha,
               Colour colour_at) {
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            row[x] = 0xFF000000 | colour_at(x, y);
        }
    }
    if (alpha) {
        // One half-transparent pixel (premultiplied), so that the file has an
        // alpha channel.
        *reinterpret_cast<uint32_t*>(data) = 0x80202020;
    }
    cairo_surface_mark_dirty(surface);
    ASSERT_EQ(cairo_surface_write_to_png(surface, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// The pixels of a PNG file as 0x00RRGGBB.
std::vector<uint32_t> read_png(const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    std::vector<uint32_t> pixels;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
            for (int x = 0; x < width; ++x) {
                pixels.push_back(row[x] & 0xFFFFFF);
            }
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

TEST(Artwork, EveryNamedBitmapIsCarriedAsTheCatalogueListsIt) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::set<int32_t> named;
    for (const GaugeHeader* header : gauges(library)) {
        std::vector<const Element*> chain = element_chain(*header);
        for (std::size_t index = 0; index < chain.size(); ++index) {
            for (int32_t id : element_bitmap_ids(*chain[index])) {
                SCOPED_TRACE(std::string(header->name) + ", element " + std::to_string(index) +
                             ", bitmap " + std::to_string(id));
                named.insert(id);
                const artwork::CatalogueEntry* entry = catalogue().find(id);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->gauge, header->name);
                const Bitmap* bitmap = library.bitmaps().find(id);
                ASSERT_NE(bitmap, nullptr);
                EXPECT_EQ(bitmap->id, id);
                EXPECT_EQ(bitmap->width, entry->width);
                EXPECT_EQ(bitmap->height, entry->height);
                EXPECT_EQ(bitmap->bits_per_pixel, entry->bits_per_pixel);
                EXPECT_EQ(bitmap->pixels.size(), std::size_t(entry->width) * entry->height);
                EXPECT_EQ(library.bitmaps().role(id), entry->role);
            }
        }
    }
    // The module carries the catalogue's bitmaps and no others, each named by
    // some gauge.
    std::set<int32_t> listed;
    for (const artwork::CatalogueEntry& entry : catalogue().entries()) {
        listed.insert(entry.id);
    }
    std::vector<int32_t> carried = library.bitmaps().ids();
    EXPECT_EQ(std::set<int32_t>(carried.begin(), carried.end()), listed);
    EXPECT_EQ(named, listed);
    EXPECT_EQ(listed.size(), 184u);
}

TEST(Artwork, TheBenchFindsBitmapsById) {
    struct Case {
        int32_t id;
        int32_t width;
        int32_t height;
        uint32_t bits;
        const char* role;
    };
    const Case cases[] = {
        {4096, 471, 470, 8, "airspeed dial face"},
        {4101, 360, 76, 8, "airspeed needle"},
        {4263, 283, 512, 24, "wings symbol"},
        {4368, 55, 105, 24, "INSTR LIGHTS toggle, lever down"},
        {4369, 54, 105, 24, "INSTR LIGHTS toggle, lever up"},
        {4459, 33, 33, 24, "orange cross"},
        {4631, 400, 161, 8, "selector at HLD"},
        {8549, 57, 13, 8, "pointer bar"},
        {8710, 28, 109, 8, "heading bug"},
        {8720, 256, 256, 24, "window of the TO arrow"},
    };
    ModuleLibrary library{KAV_MODULE_PATH};
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.id);
        const Bitmap* bitmap = library.bitmaps().find(expected.id);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, expected.width);
        EXPECT_EQ(bitmap->height, expected.height);
        EXPECT_EQ(bitmap->bits_per_pixel, expected.bits);
        EXPECT_THAT(std::string(library.bitmaps().role(expected.id)), HasSubstr(expected.role));
        // Converted once and kept: a second lookup gives the same bitmap.
        EXPECT_EQ(library.bitmaps().find(expected.id), bitmap);
    }
    for (int32_t missing : {-1, 0, 4097, 4400, 9999}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(library.bitmaps().find(missing), nullptr);
        EXPECT_EQ(library.bitmaps().role(missing), "");
    }
}

TEST_F(BenchTest, GaugesTakeTheSizeOfTheirBackgrounds) {
    const std::map<std::string, std::pair<int32_t, int32_t>> sizes = {
        {"KAVAirspeed", {471, 470}},
        {"KAVAltimeter", {471, 470}},
        {"KAVEGTOAT", {471, 470}},
        {"KAVAmpVolt", {471, 470}},
        {"KAVFuel", {471, 470}},
        {"KAVFuelFlow", {471, 470}},
        {"KAVFuelPressCHT", {471, 470}},
        {"KAVOil", {471, 470}},
        {"KAVRPM", {471, 470}},
        {"KAVVSI", {471, 470}},
        {"KAVG", {471, 470}},
        {"KAVRadioNav2", {957, 318}},
        {"KAVAttitude", {283, 283}},
        {"KAVSwitches", {1060, 144}},
        {"KAVRadioAudio", {957, 202}},
        {"KAVRadioNav1", {957, 212}},
        {"KAVRadioXpndr", {957, 236}},
        {"KAVUHF", {560, 596}},
        {"KAVComm1", {560, 596}},
        {"KAVGPS", {400, 400}},
        {"KAVGPSNAV", {96, 92}},
        {"KAVDME", {400, 161}},
        {"KAVCOMPANNUNC", {197, 107}},
        {"KAVTurn", {471, 470}},
        {"KAVOBS", {471, 470}},
        {"KAVFLAPSELECTOR", {102, 352}},
        {"KAVFLAPINDICATOR", {99, 352}},
        {"HSI", {400, 374}},
    };
    ASSERT_EQ(sizes.size(), 28u);
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        std::size_t index = panel.add_gauge(name);
        EXPECT_EQ(panel.gauge(index).size().width, size.first);
        EXPECT_EQ(panel.gauge(index).size().height, size.second);
    }
}

TEST(Artwork, BlankImagesAreAllBlack) {
    ModuleLibrary library{KAV_MODULE_PATH};
    for (int32_t id :
         {4447, 4449, 4451, 4453, 4454, 4458, 4623, 4625, 8453, 8455, 8457, 8459, 8715, 8717}) {
        SCOPED_TRACE(id);
        const Bitmap* bitmap = library.bitmaps().find(id);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(std::ranges::count(bitmap->pixels, 0u), std::ptrdiff_t(bitmap->pixels.size()));
    }
}

TEST(Artwork, HsiWindowsHoldOneInsideACircleAndZeroOutside) {
    ModuleLibrary library{KAV_MODULE_PATH};
    for (int32_t id : {8707, 8720, 8722}) {
        SCOPED_TRACE(id);
        const Bitmap& window = *library.bitmaps().find(id);
        double count = 0, sum_x = 0, sum_y = 0;
        for (int32_t y = 0; y < window.height; ++y) {
            for (int32_t x = 0; x < window.width; ++x) {
                uint32_t value = pixel(window, x, y);
                ASSERT_TRUE(value == 0 || value == 0x010101) << x << "," << y;
                if (value != 0) {
                    ++count;
                    sum_x += x + 0.5;
                    sum_y += y + 0.5;
                }
            }
        }
        ASSERT_GT(count, 1000);
        // A disc: every pixel nearer its centre than its radius holds 1, every
        // pixel farther holds 0 (the antialiased rim aside).
        const double cx = sum_x / count, cy = sum_y / count;
        const double radius = std::sqrt(count / M_PI);
        for (int32_t y = 0; y < window.height; ++y) {
            for (int32_t x = 0; x < window.width; ++x) {
                double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (distance < radius - 1.5) {
                    ASSERT_EQ(pixel(window, x, y), 0x010101u) << x << "," << y;
                } else if (distance > radius + 1.5) {
                    ASSERT_EQ(pixel(window, x, y), 0u) << x << "," << y;
                }
            }
        }
    }
}

// Where a needle bitmap's tip lies from its pivot: the farthest drawn pixel
// along the pivot's row (needles drawn pointing right) or column (pointing up).
double tip_reach(const Bitmap& needle, Point pivot, bool pointing_up) {
    if (pointing_up) {
        for (int32_t y = 0; y < pivot.y; ++y) {
            if (pixel(needle, pivot.x, y) != 0) {
                return pivot.y - y;
            }
        }
        return 0;
    }
    for (int32_t x = needle.width - 1; x > pivot.x; --x) {
        if (pixel(needle, x, pivot.y) != 0) {
            return x - pivot.x;
        }
    }
    return 0;
}

TEST(Artwork, NeedlesPointTheWayTheirDeclarationsSay) {
    ModuleLibrary library{KAV_MODULE_PATH};
    int checked = 0;
    for (const GaugeHeader* header : gauges(library)) {
        for (const Element* element : element_chain(*header)) {
            if (element->kind != ElementKind::needle) {
                continue;
            }
            const auto& needle = *reinterpret_cast<const NeedleElement*>(element);
            const std::string name = header->name;
            const bool calibrated = needle.calibration != nullptr;
            if (!calibrated && name != "KAVAltimeter" && name != "KAVTurn") {
                continue; // knobs and rings, turned by their own angle
            }
            SCOPED_TRACE(name + ", bitmap " + std::to_string(element->bitmap_id));
            const Bitmap& bitmap = *library.bitmaps().find(element->bitmap_id);
            const Point pivot = element->offset;
            // The hub covers the pivot; the blade runs far out the declared way.
            EXPECT_NE(pixel(bitmap, pivot.x, pivot.y), 0u);
            const double room = calibrated ? bitmap.width - pivot.x : pivot.y;
            EXPECT_GT(tip_reach(bitmap, pivot, !calibrated), 0.4 * room);
            // Nothing is drawn the other way beyond a short tail.
            if (calibrated) {
                EXPECT_EQ(pixel(bitmap, 0, pivot.y), 0u);
            } else {
                EXPECT_EQ(pixel(bitmap, pivot.x, bitmap.height - 1), 0u);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3 + 12 + 3 + 3 + 1); // dials, engine dials, G meter, altimeter, turn
}

// Rows beyond the printed scales, where no mark is printed.
bool stop_row(std::string_view gauge, std::size_t needle, double value) {
    return (gauge == "KAVAirspeed" && (value == 0 || value == 500)) ||
           (gauge == "KAVEGTOAT" && needle == 2 && value == 0) ||
           (gauge == "KAVFuelFlow" && needle == 1 && value == 0) ||
           (gauge == "KAVOil" && needle == 2 && value == 0);
}

// A mark is printed white, or red where it is a limit line.
bool mark_colour(uint32_t colour) {
    const uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return (r >= 200 && g >= 200 && b >= 200) || (r >= 200 && g < 80 && b < 80);
}

TEST(Artwork, FaceMarksLieWhereTheirRowsPointTheNeedle) {
    ModuleLibrary library{KAV_MODULE_PATH};
    int rows_checked = 0;
    for (const GaugeHeader* header : gauges(library)) {
        std::vector<const Element*> chain = element_chain(*header);
        const Bitmap& face = *library.bitmaps().find(chain[0]->bitmap_id);
        for (std::size_t index = 1; index < chain.size(); ++index) {
            if (chain[index]->kind != ElementKind::needle) {
                continue;
            }
            const auto& needle = *reinterpret_cast<const NeedleElement*>(chain[index]);
            if (needle.calibration == nullptr) {
                continue;
            }
            const Point pivot = needle.element.position;
            const Bitmap& bitmap = *library.bitmaps().find(needle.element.bitmap_id);
            // Just inside the needle's tip, where it points at the mark.
            const double radius = tip_reach(bitmap, needle.element.offset, false) - 4;
            for (uint32_t row = 0; row < needle.row_count; ++row) {
                const CalibrationPoint& point = needle.calibration[row];
                if (stop_row(header->name, index, point.value)) {
                    continue;
                }
                SCOPED_TRACE(std::string(header->name) + ", needle " + std::to_string(index) +
                             ", row " + std::to_string(row) + " (" + std::to_string(point.value) +
                             ")");
                const double direction = direction_to(pivot, {point.x, point.y});
                // The mark's pixels across the row's direction, weighted by angle.
                double weight = 0, sum = 0;
                for (double offset = -1.5; offset <= 1.5; offset += 0.05) {
                    double angle = (direction + offset) * M_PI / 180;
                    int32_t x = int32_t(std::floor(pivot.x + 0.5 + radius * std::sin(angle)));
                    int32_t y = int32_t(std::floor(pivot.y + 0.5 - radius * std::cos(angle)));
                    if (mark_colour(pixel(face, x, y))) {
                        weight += 1;
                        sum += offset;
                    }
                }
                ASSERT_GT(weight, 5) << "no mark at radius " << radius;
                EXPECT_NEAR(sum / weight, 0.0, 0.5);
                ++rows_checked;
            }
        }
    }
    // Every row but the five stop rows: airspeed 14, vertical speed 7, rpm 2,
    // the G meter's 4 for each of its 3 needles, the engine dials' 56 (fuel
    // flow's 0 marked).
    EXPECT_EQ(rows_checked, 14 + 7 + 2 + 12 + 56);
}

bool lettering_colour(uint32_t colour) {
    return std::min({colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF}) > 140;
}

// Every gauge painted over the module's declarations, as the generator paints
// them, with what each painter laid on its face.
const artwork::Artwork& painted_faces() {
    static const ModuleLibrary library{KAV_MODULE_PATH};
    static const artwork::Artwork artwork = [] {
        artwork::Artwork painted(catalogue());
        for (const GaugeHeader* header : library.gauges()) {
            artwork::GaugeArt art(*header, library.linkage(), painted);
            artwork::paint(art);
        }
        return painted;
    }();
    return artwork;
}

// The nearest a box comes to the segment from `from` to `to`, by points along
// the segment half a pixel apart.
double distance(const artwork::Rect& box, double from_x, double from_y, double to_x, double to_y) {
    const double length = std::hypot(to_x - from_x, to_y - from_y);
    double nearest = 1e9;
    for (double along = 0; along <= length; along += 0.5) {
        const double x = from_x + (to_x - from_x) * along / length;
        const double y = from_y + (to_y - from_y) * along / length;
        const double dx = std::max({box.x - x, 0.0, x - box.right()});
        const double dy = std::max({box.y - y, 0.0, y - box.bottom()});
        nearest = std::min(nearest, std::hypot(dx, dy));
    }
    return nearest;
}

// No numeral of any face touches a mark: airspeed 140 and 180 sat on their
// ticks and the red line on 160, CHT 150 on its tick and the red line on 300.
TEST(FaceArtwork, NumeralsKeepClearOfEveryMark) {
    int numerals = 0;
    for (const auto& [gauge, face] : painted_faces().face_layouts()) {
        for (const artwork::FaceLettering& words : face.lettering) {
            if (!words.numeral) {
                continue;
            }
            ++numerals;
            for (const artwork::FaceMark& mark : face.marks) {
                SCOPED_TRACE(gauge + " \"" + words.words + "\"");
                EXPECT_GE(distance(words.box, mark.from.x, mark.from.y, mark.to.x, mark.to.y) -
                              mark.width / 2,
                          3.0);
            }
        }
    }
    // The airspeed's 9, the VSI's 9, the tachometer's 7, the G meter's 8, the
    // engine dials' 33.
    EXPECT_EQ(numerals, 9 + 9 + 7 + 8 + 33);
}

// The words of a face, by what they say: the first box of each.
std::map<std::string, artwork::Rect> lettering_of(const std::string& gauge) {
    std::map<std::string, artwork::Rect> boxes;
    for (const artwork::FaceLettering& words : painted_faces().face_layouts().at(gauge).lettering) {
        boxes.emplace(words.words, words.box);
    }
    return boxes;
}

// How many panel pixels one pixel of the gauge's face stands for on the
// default panel.
double default_panel_scale(const ModuleLibrary& library, const std::string& gauge) {
    for (const LayoutGauge& place : default_panel_layout(gauge_sizes(library)).gauges) {
        if (place.name == gauge) {
            return double(place.width) /
                   library.bitmaps().find(library.find_gauge(gauge).elements[0]->bitmap_id)->width;
        }
    }
    throw std::runtime_error(gauge + " is not on the default panel");
}

// The engine dials' numerals stood 4 pixels tall on the default panel drawn
// at half its size. Seven pixels make a digit as a small screen font draws
// it; 6.5 are as many as three numerals to each of a twin dial's short side
// scales leave room for, and read as clearly.
TEST(FaceArtwork, EngineDialNumeralsStayReadableOnTheDefaultPanelAtHalfSize) {
    ModuleLibrary library{KAV_MODULE_PATH};
    int numerals = 0;
    for (const std::string gauge :
         {"KAVEGTOAT", "KAVAmpVolt", "KAVFuel", "KAVFuelFlow", "KAVFuelPressCHT", "KAVOil"}) {
        const double half_size = default_panel_scale(library, gauge) / 2;
        for (const artwork::FaceLettering& words :
             painted_faces().face_layouts().at(gauge).lettering) {
            if (words.numeral) {
                EXPECT_GE(words.box.height * half_size, 6.5)
                    << gauge << " \"" << words.words << "\"";
                ++numerals;
            }
        }
    }
    EXPECT_EQ(numerals, 33);
}

// In the radio stack the DME's lettering stands as tall as its neighbours',
// whatever scale the stack draws the DME at: its name as NAV 1's, its
// selector's legends as NAV 1's display legends.
TEST(FaceArtwork, TheDmesLetteringStandsAsTallAsNav1sInTheRadioStack) {
    ModuleLibrary library{KAV_MODULE_PATH};
    const double dme_scale = default_panel_scale(library, "KAVDME");
    const double nav1_scale = default_panel_scale(library, "KAVRadioNav1");
    std::map<std::string, artwork::Rect> dme = lettering_of("KAVDME");
    std::map<std::string, artwork::Rect> nav1 = lettering_of("KAVRadioNav1");
    for (auto [dme_words, nav1_words] :
         {std::pair{"DME", "NAV 1"}, std::pair{"OFF", "USE"}, std::pair{"HLD", "STBY"}}) {
        ASSERT_TRUE(dme.contains(dme_words) && nav1.contains(nav1_words));
        EXPECT_NEAR(dme.at(dme_words).height * dme_scale, nav1.at(nav1_words).height * nav1_scale,
                    0.5)
            << dme_words << " against " << nav1_words;
    }
}

// No lettering of any face runs off it or within a few pixels of its edge:
// the GPS's PWR was clipped, the Nav2 head's PULL OBS stood 4 pixels from
// its bottom.
TEST(FaceArtwork, LetteringStandsClearOfTheFacesEdges) {
    ModuleLibrary library{KAV_MODULE_PATH};
    int lettering = 0;
    for (const auto& [gauge, face] : painted_faces().face_layouts()) {
        const Bitmap& background =
            *library.bitmaps().find(library.find_gauge(gauge).elements[0]->bitmap_id);
        for (const artwork::FaceLettering& words : face.lettering) {
            SCOPED_TRACE(gauge + " \"" + words.words + "\"");
            EXPECT_GE(words.box.x, 3.0);
            EXPECT_GE(words.box.y, 3.0);
            EXPECT_LE(words.box.right(), background.width - 3.0);
            EXPECT_LE(words.box.bottom(), background.height - 3.0);
            ++lettering;
        }
    }
    EXPECT_GT(lettering, 250);
}

// Where a needle goes past its printed scale (to a stop row of its table,
// and where its token at 0 puts it: an engine stopped and cold, an aircraft
// standing still), it crosses no caption: the oil temperature's needle at 0
// pointed across its unit, the airspeed's at standstill across KNOTS. And a
// stop pin stands beside the table's stop row, where the needle rests.
TEST(FaceArtwork, NeedlesPastTheirScalesCrossNoCaptionAndRestOnStopPins) {
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel(library); // every token at 0
    std::map<std::string, std::size_t> instances;
    for (const char* name : {"KAVAirspeed", "KAVEGTOAT", "KAVAmpVolt", "KAVFuel", "KAVFuelFlow",
                             "KAVFuelPressCHT", "KAVOil"}) {
        instances[name] = panel.add_gauge(name);
    }
    panel.open();
    panel.update();
    int sweeps = 0, pins = 0;
    for (const auto& [name, instance] : instances) {
        const std::vector<const Element*> chain = element_chain(library.find_gauge(name));
        const Bitmap& face_bitmap = *library.bitmaps().find(chain[0]->bitmap_id);
        const artwork::FaceLayout& face = painted_faces().face_layouts().at(name);
        for (std::size_t index = 1; index < chain.size(); ++index) {
            const auto& needle = *reinterpret_cast<const NeedleElement*>(chain[index]);
            if (chain[index]->kind != ElementKind::needle || needle.calibration == nullptr) {
                continue;
            }
            SCOPED_TRACE(name + ", needle " + std::to_string(index));
            const std::span rows(needle.calibration, needle.row_count);
            const Point pivot = needle.element.position;
            const double reach = tip_reach(*library.bitmaps().find(needle.element.bitmap_id),
                                           needle.element.offset, false);
            // The values past the scale: each stop row's stretch to the row
            // next to it, and the zero state's value to the table's nearer end.
            std::vector<std::pair<double, double>> past;
            for (std::size_t row = 0; row < rows.size(); ++row) {
                if (stop_row(name, index, rows[row].value)) {
                    const std::size_t next = row == 0 ? 1 : row - 1;
                    past.push_back({rows[row].value, rows[next].value});
                    // The pin: its grey within a few degrees of the stop.
                    const double stop = direction_to(pivot, {rows[row].x, rows[row].y});
                    int grey = 0;
                    for (double r = 50; r < reach; r += 1) {
                        for (double off = -8; off <= 8; off += 0.5) {
                            const double a = (stop + off) * M_PI / 180;
                            const uint32_t colour =
                                pixel(face_bitmap, int32_t(pivot.x + 0.5 + r * std::sin(a)),
                                      int32_t(pivot.y + 0.5 - r * std::cos(a)));
                            const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF),
                                      b = int(colour & 0xFF);
                            grey += std::abs(r - 0xA8) < 16 && std::abs(g - 0xAA) < 16 &&
                                            std::abs(b - 0xAE) < 16
                                        ? 1
                                        : 0;
                        }
                    }
                    EXPECT_GT(grey, 0) << "no stop pin by the stop row at " << rows[row].value;
                    ++pins;
                }
            }
            const double resting = panel.gauge(instance).results()[index].axes[0];
            double lowest = rows[0].value, highest = rows[0].value;
            for (const CalibrationPoint& row : rows) {
                lowest = std::min(lowest, row.value);
                highest = std::max(highest, row.value);
            }
            if (resting < lowest) {
                past.push_back({resting, lowest});
            } else if (resting > highest) {
                past.push_back({highest, resting});
            }
            for (auto [from, to] : past) {
                ++sweeps;
                for (int step = 0; step <= 200; ++step) {
                    const double value = from + (to - from) * step / 200;
                    const double a = calibrated_direction(rows, pivot, value) * M_PI / 180;
                    const double x = pivot.x + 0.5, y = pivot.y + 0.5;
                    for (const artwork::FaceLettering& words : face.lettering) {
                        if (!words.numeral) {
                            EXPECT_GE(distance(words.box, x, y, x + reach * std::sin(a),
                                               y - reach * std::cos(a)),
                                      5.0)
                                << "\"" << words.words << "\" at " << value;
                        }
                    }
                }
            }
        }
    }
    // Stop rows: the airspeed's 0 and 500, EGT's 0, manifold pressure's 0,
    // oil temperature's 0; zero states past the table: CHT and oil
    // temperature, their Rankine tokens at absolute zero.
    EXPECT_EQ(pins, 5);
    EXPECT_EQ(sweeps, 7);
}

TEST(Artwork, OilTemperatureGreenBandRunsOnToItsRedLine) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<const Element*> chain = element_chain(library.find_gauge("KAVOil"));
    const Bitmap& face = *library.bitmaps().find(chain[0]->bitmap_id);
    const auto& needle = *reinterpret_cast<const NeedleElement*>(chain[2]);
    const std::span rows(needle.calibration, needle.row_count);
    const Point pivot = needle.element.position;
    // Across the band, just inside the needle's tip, from the band's low end
    // up the scale: green (its white marks aside), then at once red.
    const double radius =
        tip_reach(*library.bitmaps().find(needle.element.bitmap_id), needle.element.offset, false) -
        3;
    std::string seen;
    for (double value = 45; value <= 125; value += 0.25) {
        const double angle = calibrated_direction(rows, pivot, value) * M_PI / 180;
        const uint32_t colour =
            pixel(face, int32_t(std::floor(pivot.x + 0.5 + radius * std::sin(angle))),
                  int32_t(std::floor(pivot.y + 0.5 - radius * std::cos(angle))));
        const uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
        seen += std::max({r, g, b}) < 60 ? '.' : r > 180 && g < 90 ? 'r' : 'g';
    }
    // Band (with its marks) all the way to the red line: no bare face between.
    const std::size_t red = seen.find('r');
    ASSERT_NE(red, std::string::npos) << seen;
    EXPECT_GT(red, 200u) << seen;
    EXPECT_EQ(seen.substr(0, red).find('.'), std::string::npos) << seen;
}

// A source of bitmaps: the library's, with some taken away or changed.
class EditedBitmaps : public BitmapSource {
  public:
    explicit EditedBitmaps(const BitmapSource& base) : base_(base) {}
    const Bitmap* find(int32_t id) const override {
        if (removed_.contains(id)) {
            return nullptr;
        }
        auto changed = changed_.find(id);
        return changed != changed_.end() ? &changed->second : base_.find(id);
    }
    void remove(int32_t id) { removed_.insert(id); }
    Bitmap& change(int32_t id) { return changed_[id] = *base_.find(id); }

  private:
    const BitmapSource& base_;
    std::set<int32_t> removed_;
    std::map<int32_t, Bitmap> changed_;
};

void resize(Bitmap& bitmap, int32_t width, int32_t height) {
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.assign(std::size_t(width) * height, 0);
}

// ---------------------------------------------------------------------------
// What the faces show, drawn as the bench draws them

// A gauge of the library, alone, updated once with `settings`, drawn from
// `bitmaps` (the library's, or an edited copy of them).
Image render_alone(ModuleLibrary& library, const BitmapSource& bitmaps, const char* name,
                   std::initializer_list<std::pair<uint32_t, double>> settings) {
    Panel panel(library);
    std::size_t index = panel.add_gauge(name);
    panel.open();
    for (auto [token, value] : settings) {
        panel.tokens().set(token, value);
    }
    panel.update();
    Renderer renderer(bitmaps);
    return renderer.render_gauge(panel.gauge(index));
}

bool orange(uint32_t pixel) {
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return r > 200 && g > 100 && g < 180 && b < 80;
}

bool whitish(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) > 200;
}

// The mean of the positions (across, or down when `vertical`) of the pixels in a region
// that pass a test, and how many did.
template <class Test>
std::pair<double, int> centroid(const Image& image, int x, int y, int width, int height,
                                bool vertical, Test test) {
    double sum = 0;
    int count = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            if (test(image.pixel(column, row))) {
                sum += (vertical ? row : column) + 0.5;
                ++count;
            }
        }
    }
    return {count > 0 ? sum / count : 0.0, count};
}

// What a pixel of the attitude indicator's glass shows.
enum class Glass { sky, ground, marking, dark, other };

Glass glass_colour(uint32_t pixel) {
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    // Darker than the ring's ground, the dimmest colour the glass shows.
    if (std::max({r, g, b}) < 100) {
        return Glass::dark;
    }
    if (std::min({r, g, b}) > 170) {
        return Glass::marking;
    }
    if (b > r + 40) {
        return Glass::sky;
    }
    if (r > b + 40) {
        return Glass::ground;
    }
    return Glass::other;
}

// Whether the pixel at x, y is a line darker than the sky or ground either
// side of it, across or down: an outline. Near a white marking the sky or
// ground between its strokes is darker than either side; such places, where
// some pixel is paler than any sky or ground, are not judged.
bool darker_than_either_side(const Image& image, int x, int y) {
    auto brightness = [&](int at_x, int at_y) {
        const uint32_t pixel = image.pixel(at_x, at_y);
        return double((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
    };
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const uint32_t pixel = image.pixel(x + dx, y + dy);
            if (std::min({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}) > 70) {
                return false;
            }
        }
    }
    // The outline round the ring's opening was 4 % darker than the sky.
    const double here = brightness(x, y) / 0.97;
    return here < std::min(brightness(x - 2, y), brightness(x + 2, y)) ||
           here < std::min(brightness(x, y - 2), brightness(x, y + 2));
}

// Pitch and bank over a pilot's whole range, drawn at twice the size (faces
// painted afresh, where a thin line shows): inside the bank scale's rim (98
// pixels out) every pixel of sky lies above the true horizon and every pixel
// of ground below it, so that no edge reads as a false horizon (the bank
// ring's own horizon, through the wings, was one); dark shows only far from
// the horizon, where the card deepens toward its edge; and no line is darker
// than either side of it, as the outline round the ring's opening was at
// every pitch, 0 included.
TEST(AttitudeArtwork, TheGlassReadsTrueAtEveryPitchAndBank) {
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel(library);
    const std::size_t gauge = panel.add_gauge("KAVAttitude");
    panel.open();
    Renderer renderer(library);
    const auto& card = *reinterpret_cast<const SpriteElement*>(
        element_chain(library.find_gauge("KAVAttitude"))[1]);
    constexpr double scale = 2;
    const double turning_x = (card.element.offset.x + 0.5) * scale,
                 turning_y = (card.element.offset.y + 0.5) * scale;
    const double glass_bottom =
        (card.element.position.y + library.bitmaps().find(card.element.bitmap_id + 1)->height) *
        scale;
    constexpr double inside_rim = 94 * scale;
    constexpr double horizon_band = 3 * scale;      // the horizon line and its filtered edges
    constexpr double far_from_horizon = 90 * scale; // where the card may deepen, 45 degrees off
    // The wings symbol, fixed to the case over the glass, is left out: its
    // wings 90 pixels either side of the turning point and 12 above and
    // below, its post under it.
    auto on_symbol = [&](double dx, double dy) {
        return (std::abs(dx) < 90 * scale && std::abs(dy) < 12 * scale) ||
               (std::abs(dx) < 12 * scale && dy > 0);
    };
    int checked = 0;
    for (double pitch = -45; pitch <= 45; pitch += 15) {
        // The card stops at 43 degrees; each degree moves it 2 pixels, down
        // as the nose rises.
        const double shift = 2 * std::clamp(pitch, -43.0, 43.0) * scale;
        for (double bank = -120; bank <= 180; bank += 30) {
            SCOPED_TRACE("pitch " + std::to_string(pitch) + ", bank " + std::to_string(bank));
            panel.tokens().set(78, pitch);
            panel.tokens().set(80, bank);
            panel.update();
            Image image = renderer.render_gauge(panel.gauge(gauge), {}, scale);
            // The card turns counter-clockwise by the negated bank.
            const double angle = -bank * M_PI / 180;
            int wrong = 0, outline = 0, dark = 0;
            for (int y = 0; y < int(glass_bottom) - 4; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const double dx = x + 0.5 - turning_x, dy = y + 0.5 - turning_y;
                    if (std::hypot(dx, dy) > inside_rim || on_symbol(dx, dy)) {
                        continue;
                    }
                    // Below the horizon (positive) or above it, along the
                    // card's own down.
                    const double below = dx * std::sin(angle) + dy * std::cos(angle) - shift;
                    const Glass shown = glass_colour(image.pixel(x, y));
                    if (std::abs(below) > horizon_band && ((shown == Glass::sky && below > 0) ||
                                                           (shown == Glass::ground && below < 0))) {
                        ++wrong;
                    }
                    if (shown == Glass::dark) {
                        ++dark;
                        if (std::abs(below) < far_from_horizon) {
                            ++wrong;
                        }
                    }
                    if (darker_than_either_side(image, x, y)) {
                        ++outline;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(outline, 0);
            if (std::abs(pitch) < 15) {
                EXPECT_EQ(dark, 0);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7 * 11);
}

TEST(AttitudeArtwork, LevelFlightPutsTheWingsOnTheHorizonAndTheBezelRoundTheTurningPoint) {
    ModuleLibrary library{KAV_MODULE_PATH};
    const auto& card = *reinterpret_cast<const SpriteElement*>(
        element_chain(library.find_gauge("KAVAttitude"))[1]);
    const double turning_x = card.element.offset.x + 0.5, turning_y = card.element.offset.y + 0.5;
    Image level = render_alone(library, library.bitmaps(), "KAVAttitude", {{78, 0}, {80, 0}});
    const int top = int(turning_y) - 12;
    // The horizon line on the card either side of the wings.
    for (int x :
         {int(turning_x) - 92, int(turning_x) - 88, int(turning_x) + 88, int(turning_x) + 92}) {
        SCOPED_TRACE(x);
        auto [horizon, count] = centroid(level, x, top, 1, 24, true, whitish);
        ASSERT_GT(count, 0);
        EXPECT_NEAR(horizon, turning_y, 0.5);
    }
    // The wings' straight outer parts, level with it, and the symbol centred
    // across the turning point.
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        const int from = side < 0 ? int(turning_x) - 80 : int(turning_x) + 40;
        auto [wing, count] = centroid(level, from, top, 40, 24, true, orange);
        ASSERT_GT(count, 100);
        EXPECT_NEAR(wing, turning_y, 0.5);
    }
    auto [across, count] = centroid(level, int(turning_x) - 100, top, 200, 24, false, orange);
    ASSERT_GT(count, 300);
    EXPECT_NEAR(across, turning_x, 0.5);
    // The bezel's glass (of the colour it shows at the turning point) is as
    // wide left and right of the turning point as above it.
    const Bitmap& bezel = *library.bitmaps().find(4250);
    const uint32_t glass_shade = pixel(bezel, int(turning_x), int(turning_y));
    auto glass = [&](int x, int y) { return pixel(bezel, x, y) == glass_shade; };
    int left = int(turning_x), right = int(turning_x), up = int(turning_y);
    while (glass(left - 1, int(turning_y))) {
        --left;
    }
    while (glass(right + 1, int(turning_y))) {
        ++right;
    }
    while (glass(int(turning_x), up - 1)) {
        --up;
    }
    EXPECT_NEAR((left + right + 1) / 2.0, turning_x, 0.5);
    EXPECT_NEAR(turning_y - up, (right + 1 - left) / 2.0, 1.0);
}

TEST(Nav2Artwork, TheObsLegendStandsAboveTheDeviationRow) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<const Element*> chain = element_chain(library.find_gauge("KAVRadioNav2"));
    const Element& legend = *chain[7];
    const Element& deviation_row = *chain[5];
    const Bitmap& letters = *library.bitmaps().find(legend.bitmap_id);
    int lowest = -1;
    for (int32_t y = 0; y < letters.height; ++y) {
        for (int32_t x = 0; x < letters.width; ++x) {
            if (pixel(letters, x, y) != 0) {
                lowest = y;
            }
        }
    }
    ASSERT_GT(lowest, 20);
    EXPECT_LT(legend.position.y + lowest, deviation_row.position.y - 1);
}

// The child rectangles of a gauge's mouse list, in list order.
std::vector<MouseRect> child_rectangles(const GaugeHeader& header) {
    std::vector<MouseRect> children;
    for (const MouseRect* rect = header.mouse_rects; rect->entry != MouseEntry::end_of_list;
         ++rect) {
        if (rect->entry == MouseEntry::child) {
            children.push_back(*rect);
        }
    }
    return children;
}

// Where a control's picture lies on its gauge's background: the pixels that
// any image of an icon covers at its position, or a knob (a needle) covers as
// drawn with its pivot on its position.
std::vector<std::pair<int32_t, int32_t>> control_paint(const ModuleBitmaps& bitmaps,
                                                       const Element& element) {
    std::set<std::pair<int32_t, int32_t>> covered;
    const bool knob = element.kind == ElementKind::needle;
    const int32_t images =
        knob ? 1 : int32_t(reinterpret_cast<const IconElement&>(element).icon_count);
    const int32_t left = element.position.x - (knob ? element.offset.x : 0);
    const int32_t top = element.position.y - (knob ? element.offset.y : 0);
    for (int32_t image = 0; image < images; ++image) {
        const Bitmap& bitmap = *bitmaps.find(element.bitmap_id + image);
        for (int32_t y = 0; y < bitmap.height; ++y) {
            for (int32_t x = 0; x < bitmap.width; ++x) {
                if (pixel(bitmap, x, y) != 0) {
                    covered.insert({left + x, top + y});
                }
            }
        }
    }
    return {covered.begin(), covered.end()};
}

TEST(Artwork, ControlsArePaintedUnderTheRectanglesThatWorkThem) {
    constexpr double unchecked = -1;
    struct Case {
        const char* gauge;
        std::size_t element;
        std::vector<std::size_t> rectangles; // child rectangles, in list order
        double offset_x;                     // the most the picture's middle may lie off theirs
        double offset_y;
        double coverage; // the least share of the picture inside their bounds
    };
    // Levers reach out of their rectangles up and down, so only their middles
    // across are measured. A gap between a knob's two halves counts as the
    // knob's: the declarations leave it.
    const Case cases[] = {
        // BAT's rectangle runs past the strip; its icon ends 6.5 pixels short of
        // the visible rectangle's middle.
        {"KAVSwitches", 12, {20}, 7.0, unchecked, unchecked},
        {"KAVSwitches", 13, {21}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 4, {4}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 5, {8}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 6, {11}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 7, {12}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 8, {13}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 9, {19}, 1.0, unchecked, unchecked},
        {"KAVSwitches", 10, {5, 7}, 1.0, unchecked, unchecked},
        {"KAVRadioAudio", 11, {10, 11}, 1.0, 1.0, 0.97},
        // The HSI's knobs turn about pivots low in their rectangles.
        {"HSI", 4, {0, 1}, unchecked, unchecked, 0.88},
        {"HSI", 5, {2, 3}, unchecked, unchecked, 0.97},
    };
    ModuleLibrary library{KAV_MODULE_PATH};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.gauge) + ", element " + std::to_string(test.element));
        const GaugeHeader& header = library.find_gauge(test.gauge);
        std::vector<const Element*> chain = element_chain(header);
        const Bitmap& background = *library.bitmaps().find(chain[0]->bitmap_id);
        const std::vector<MouseRect> children = child_rectangles(header);
        // The rectangles' bounds, as far as they lie on the background.
        double left = background.width, top = background.height, right = 0, bottom = 0;
        for (std::size_t index : test.rectangles) {
            const MouseRect& rect = children.at(index);
            left = std::min<double>(left, rect.x);
            top = std::min<double>(top, rect.y);
            right = std::max<double>(right, std::min(rect.x + rect.width, background.width));
            bottom = std::max<double>(bottom, std::min(rect.y + rect.height, background.height));
        }
        const auto paint = control_paint(library.bitmaps(), *chain[test.element]);
        ASSERT_GT(paint.size(), 200u);
        double sum_x = 0, sum_y = 0;
        std::size_t inside = 0;
        for (auto [x, y] : paint) {
            sum_x += x + 0.5;
            sum_y += y + 0.5;
            inside += x >= left && x < right && y >= top && y < bottom ? 1 : 0;
        }
        if (test.offset_x != unchecked) {
            EXPECT_NEAR(sum_x / paint.size(), (left + right) / 2, test.offset_x);
        }
        if (test.offset_y != unchecked) {
            EXPECT_NEAR(sum_y / paint.size(), (top + bottom) / 2, test.offset_y);
        }
        if (test.coverage != unchecked) {
            EXPECT_GE(double(inside) / paint.size(), test.coverage);
        }
    }
}

TEST(Artwork, TransponderDigitWindowsStandCentredOverTheirKnobs) {
    ModuleLibrary library{KAV_MODULE_PATH};
    const GaugeHeader& header = library.find_gauge("KAVRadioXpndr");
    std::vector<const Element*> chain = element_chain(header);
    const Bitmap& face = *library.bitmaps().find(chain[0]->bitmap_id);
    const std::vector<MouseRect> knobs = child_rectangles(header);
    // From a point, how far a row runs left and right while it holds `colour`
    // (or, with `unlike`, while it does not).
    auto run = [&](int32_t x, int32_t y, uint32_t colour, bool unlike) {
        int32_t from = x, to = x;
        while ((pixel(face, from - 1, y) == colour) != unlike) {
            --from;
        }
        while ((pixel(face, to + 1, y) == colour) != unlike) {
            ++to;
        }
        return std::pair{from, to + 1};
    };
    for (int digit = 0; digit < 4; ++digit) {
        SCOPED_TRACE(digit);
        const auto& box = *reinterpret_cast<const StringElement*>(chain[3 + digit]);
        const MouseRect& down = knobs[2 * digit];
        const MouseRect& up = knobs[2 * digit + 1];
        // The window: the display's black, across the digit's box.
        const int32_t box_row = box.element.position.y + int32_t(box.box_height) / 2;
        auto [window_left, window_right] =
            run(box.element.position.x + int32_t(box.box_width) / 2, box_row, 0x040404, false);
        EXPECT_LE(window_left, box.element.position.x);
        EXPECT_GE(window_right, box.element.position.x + int32_t(box.box_width));
        // The knob: everything unlike the plain plate along its row, the plate
        // as it shows just left of its rectangles.
        const int32_t knob_row = down.y + down.height / 2;
        const uint32_t plate = pixel(face, down.x - 8, knob_row);
        auto [knob_left, knob_right] = run((down.x + up.x + up.width) / 2, knob_row, plate, true);
        EXPECT_GE(knob_left, down.x);
        EXPECT_LE(knob_right, up.x + up.width);
        EXPECT_NEAR((window_left + window_right) / 2.0, (knob_left + knob_right) / 2.0, 1.0);
    }
}

TEST(Artwork, Comm1FaceLeavesOutTheUhfControlsItLacks) {
    ModuleLibrary library{KAV_MODULE_PATH};
    const GaugeHeader& uhf = library.find_gauge("KAVUHF");
    const Bitmap& uhf_face = *library.bitmaps().find(uhf.elements[0]->bitmap_id);
    const Bitmap& comm1_face =
        *library.bitmaps().find(library.find_gauge("KAVComm1").elements[0]->bitmap_id);
    // Whether a control could be painted there: some pixel lighter than the
    // plate, which shades only from top to bottom (a knob's or a button's
    // face is; a speaker grille's holes are darker).
    auto lighter = [](const Bitmap& face, const MouseRect& area) {
        for (int32_t y = area.y; y < area.y + area.height; ++y) {
            const uint32_t plate = pixel(face, face.width - 30, y);
            for (int32_t x = area.x; x < area.x + area.width; ++x) {
                const uint32_t here = pixel(face, x, y);
                if ((here >> 8 & 0xFF) > (plate >> 8 & 0xFF) + 8) {
                    return true;
                }
            }
        }
        return false;
    };
    const std::vector<MouseRect> controls = child_rectangles(uhf);
    // The tuning knob's halves, MODE and CHAN: the UHF head's alone.
    for (std::size_t index : {0u, 1u, 6u, 7u}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(lighter(uhf_face, controls[index]));
        EXPECT_FALSE(lighter(comm1_face, controls[index]));
    }
}

// The HSI's glideslope pointers at full scale (a deviation of 127, 85
// pixels) stand on the outer dots of their scales: they overshot dots that
// ended at 54 pixels, full fly-up sitting on the GS caption.
TEST(HsiArtwork, GlideslopePointersAtFullScaleStandOnTheOuterDots) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<const Element*> chain = element_chain(library.find_gauge("HSI"));
    const Bitmap& face = *library.bitmaps().find(chain[0]->bitmap_id);
    const Element& pointers = *chain[6];
    // The dots of the left scale: white rings in the column of the pointer's
    // triangle, as runs of rows.
    std::vector<std::pair<int, int>> dots;
    for (int32_t y = 0; y < face.height; ++y) {
        bool white = false;
        for (int32_t x = pointers.position.x; x < pointers.position.x + 20; ++x) {
            white = white || whitish(pixel(face, x, y));
        }
        if (white && (dots.empty() || dots.back().second != y - 1)) {
            dots.push_back({y, y});
        } else if (white) {
            dots.back().second = y;
        }
    }
    ASSERT_GE(dots.size(), 4u);
    auto green = [](uint32_t colour) {
        return (colour >> 8 & 0xFF) > 120 && (colour >> 16 & 0xFF) < 80 && (colour & 0xFF) < 120;
    };
    for (double deviation : {-127.0, 127.0}) {
        SCOPED_TRACE(deviation);
        Image image =
            render_alone(library, library.bitmaps(), "HSI", {{49, 400}, {44, 1}, {41, deviation}});
        auto [pointer_y, count] =
            centroid(image, pointers.position.x, 0, 20, image.height(), true, green);
        ASSERT_GT(count, 50);
        const auto& outer = deviation < 0 ? dots.front() : dots.back();
        EXPECT_NEAR(pointer_y, (outer.first + outer.second + 1) / 2.0, 1.0);
    }
}

// The HSI's aircraft symbol keeps inside the course pointer's inner
// deviation dots (25 pixels out, half of full scale: 127 x 0.393701 / 2)
// whichever way the pointer turns; its wingtips hid them.
TEST(HsiArtwork, TheAircraftSymbolLeavesTheInnerDeviationDotsInView) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<const Element*> chain = element_chain(library.find_gauge("HSI"));
    const Bitmap& overlay = *library.bitmaps().find(chain.back()->bitmap_id);
    const double pivot_x = chain[2]->position.x + 0.5, pivot_y = chain[2]->position.y + 0.5;
    constexpr double dot_radius = 25, dot_size = 5.5;
    int covering = 0;
    for (int32_t y = 0; y < overlay.height; ++y) {
        for (int32_t x = 0; x < overlay.width; ++x) {
            const double r = std::hypot(x + 0.5 - pivot_x, y + 0.5 - pivot_y);
            if (std::abs(r - dot_radius) < dot_size && pixel(overlay, x, y) != 0) {
                ++covering;
            }
        }
    }
    EXPECT_EQ(covering, 0);
}

// Side by side on a panel (same height, same scale), the flap lever at each
// detent stands level with the indicator's pointer at the flaps the
// simulator sets for it (a third of full for TAKE OFF, two thirds for LAND);
// they stood 10 to 18 pixels apart. The pointer stays inside the gauge,
// rounded off rather than cut by its edge.
TEST(FlapArtwork, LeverAndIndicatorStandAtTheSameHeightAtEveryDetent) {
    ModuleLibrary library{KAV_MODULE_PATH};
    auto whitish_handle = [](uint32_t colour) {
        return (colour >> 16 & 0xFF) > 140 && (colour & 0xFF) > 140 && (colour >> 8 & 0xFF) > 140;
    };
    // The lever's handle lies left of its slot, the indicator's pointer right
    // of its legends.
    auto height_of = [](const Image& image, int from_x, int to_x, auto drawn) {
        double sum = 0;
        int count = 0;
        for (int y = 20; y < image.height(); ++y) {
            for (int x = from_x; x < to_x; ++x) {
                if (drawn(image.pixel(x, y))) {
                    sum += y + 0.5;
                    ++count;
                }
            }
        }
        return count > 50 ? sum / count : -1.0;
    };
    for (double flaps : {0.0, 16384 / 3.0, 16384 * 2 / 3.0, 16384.0}) {
        SCOPED_TRACE(flaps);
        Image lever = render_alone(library, library.bitmaps(), "KAVFLAPSELECTOR", {{328, flaps}});
        Image indicator =
            render_alone(library, library.bitmaps(), "KAVFLAPINDICATOR", {{329, flaps}});
        const double handle = height_of(lever, 8, 24, whitish_handle);
        const double pointer = height_of(indicator, 50, indicator.width(), orange);
        ASSERT_GT(handle, 0);
        ASSERT_GT(pointer, 0);
        EXPECT_NEAR(handle, pointer, 1.0);
        // The pointer's tail is rounded off short of the gauge's edge: its
        // last orange column is a few pixels tall, not the bar's height.
        int last = 0, tall = 0;
        for (int x = 0; x < indicator.width(); ++x) {
            int column = 0;
            for (int y = 0; y < indicator.height(); ++y) {
                column += orange(indicator.pixel(x, y)) ? 1 : 0;
            }
            if (column > 0) {
                last = x;
                tall = column;
            }
        }
        EXPECT_LT(last, indicator.width() - 1);
        EXPECT_LT(tall, 6);
    }
}

TEST(Artwork, CourseIndicatorBarsCrossInTheCentreRingAtRest) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<const Element*> chain = element_chain(library.find_gauge("KAVOBS"));
    // The card turns about the centre of its pivot pixel.
    const double centre_x = chain[7]->position.x + 0.5, centre_y = chain[7]->position.y + 0.5;
    // The mean of the drawn pixels' positions, on the background, with each
    // bar at rest (an offset of 0) and the face's ring round the centre.
    auto middle = [&](const Bitmap& bitmap, Point at, int32_t x, int32_t y, int32_t width,
                      int32_t height, bool (*drawn)(uint32_t)) {
        double sum_x = 0, sum_y = 0, count = 0;
        for (int32_t row = y; row < y + height; ++row) {
            for (int32_t column = x; column < x + width; ++column) {
                if (drawn(pixel(bitmap, column, row))) {
                    sum_x += at.x + column + 0.5;
                    sum_y += at.y + row + 0.5;
                    ++count;
                }
            }
        }
        return std::pair{sum_x / count, sum_y / count};
    };
    auto any = [](uint32_t colour) { return colour != 0; };
    const Bitmap& glideslope = *library.bitmaps().find(chain[5]->bitmap_id);
    const Bitmap& deviation = *library.bitmaps().find(chain[6]->bitmap_id);
    EXPECT_NEAR(
        middle(glideslope, chain[5]->position, 0, 0, glideslope.width, glideslope.height, any)
            .second,
        centre_y, 0.25);
    EXPECT_NEAR(
        middle(deviation, chain[6]->position, 0, 0, deviation.width, deviation.height, any).first,
        centre_x, 0.25);
    const Bitmap& face = *library.bitmaps().find(chain[0]->bitmap_id);
    auto [ring_x, ring_y] = middle(face, {0, 0}, int32_t(centre_x) - 18, int32_t(centre_y) - 18, 36,
                                   36, lettering_colour);
    EXPECT_NEAR(ring_x, centre_x, 0.25);
    EXPECT_NEAR(ring_y, centre_y, 0.25);
}

TEST(GaugeCreation, RefusesBitmapsTheDeclarationsDoNotAllow) {
    struct Case {
        const char* gauge;
        void (*edit)(EditedBitmaps&);
        std::vector<std::string> message;
    };
    const Case cases[] = {
        {"KAVAirspeed",
         [](EditedBitmaps& b) { b.remove(4101); },
         {"gauge KAVAirspeed: element 1 (needle) names bitmap 4101, which the module does not "
          "carry"}},
        {"KAVAirspeed",
         [](EditedBitmaps& b) { b.remove(4096); },
         {"element 0 (static) names bitmap 4096 as its background"}},
        {"KAVSwitches",
         [](EditedBitmaps& b) { b.remove(4470); },
         {"gauge KAVSwitches: element 12 (icon) names bitmap 4470"}},
        {"KAVTurn",
         [](EditedBitmaps& b) { b.remove(4658); },
         {"element 1 (moving) names bitmap 4658 as its window"}},
        {"HSI",
         [](EditedBitmaps& b) { resize(b.change(8720), 400, 400); },
         {"gauge HSI: element 9 (sprite): bitmap 8720 of 400 x 400 at 67,63 runs past the "
          "background's 400 x 374"}},
        {"KAVRadioXpndr",
         [](EditedBitmaps& b) { resize(b.change(4468), 59, 200); },
         {"element 2 (icon): bitmap 4468 of 59 x 200 at 81,105 runs past"}},
        {"KAVAirspeed",
         [](EditedBitmaps& b) { resize(b.change(4096), 200, 200); },
         {"element 1 (needle): its pivot 235,231 lies off the background's 200 x 200"}},
        {"KAVAttitude",
         [](EditedBitmaps& b) { b.change(4263).bits_per_pixel = 16; },
         {"names bitmap 4263 as its picture of 16 bits per pixel; a bitmap has 8 or 24"}},
        {"KAVGPS",
         [](EditedBitmaps& b) { b.change(4620).pixels.resize(100); },
         {"names bitmap 4620, whose pixels do not fill its size 400 x 400"}},
    };
    ModuleLibrary library{KAV_MODULE_PATH};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message.front());
        EditedBitmaps bitmaps(library.bitmaps());
        test.edit(bitmaps);
        GaugeHeader& header = library.find_gauge(test.gauge);
        try {
            GaugeInstance instance(header, bitmaps);
            ADD_FAILURE() << "created";
        } catch (const BenchError& error) {
            for (const std::string& part : test.message) {
                EXPECT_THAT(error.what(), HasSubstr(part));
            }
        }
        // Unedited, the same gauge is created at its background's size.
        GaugeInstance instance(header, library.bitmaps());
        EXPECT_EQ(instance.size().width,
                  library.bitmaps().find(header.elements[0]->bitmap_id)->width);
    }
}

TEST(ModuleLoader, ALibraryWithoutBitmapsLoadsButCreatesNoGauge) {
    TemporaryDirectory directory;
    const std::filesystem::path bare = directory.path() / "KAV.gau";
    CommandResult stripped =
        run_command(std::string(KAV_OBJCOPY) + " --remove-section=.kav_bitmaps " +
                    quoted(KAV_MODULE_PATH) + " " + quoted(bare) + " 2>&1");
    ASSERT_EQ(stripped.status, 0) << stripped.output;
    ModuleLibrary library{bare};
    EXPECT_EQ(library.bitmaps().size(), 0u);
    EXPECT_EQ(library.gauge_names().size(), 28u);
    Panel panel{library};
    try {
        panel.add_gauge("KAVAirspeed");
        ADD_FAILURE() << "created";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), HasSubstr("gauge KAVAirspeed: element 0 (static) names bitmap "
                                            "4096 as its background, which the module does not "
                                            "carry"));
    }
}

TEST(ModuleLoader, AMalformedBitmapSectionNamesTheFileAndTheFault) {
    TemporaryDirectory directory;
    struct Case {
        const char* name;
        std::string section;
        const char* fault;
    };
    // A directory claiming one bitmap whose pixels run past the section.
    std::string truncated(resource_magic);
    auto append = [&truncated](uint32_t value) {
        truncated.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    append(1);
    append(0);
    for (uint32_t field : {4096u, 2u, 2u, 24u, 48u, 0u, 48u, 12u}) {
        append(field);
    }
    const Case cases[] = {
        {"short", std::string(resource_magic), "shorter than its header"},
        {"truncated", truncated, "bitmap 4096 runs past the section's end"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::filesystem::path section = directory.path() / test.name;
        std::ofstream(section, std::ios::binary) << test.section;
        try {
            ModuleBitmaps bitmaps(section);
            ADD_FAILURE() << "read";
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr(section.string()), HasSubstr(test.fault)));
        }
    }
}

TEST(Overrides, AFileOfTheWrongSizeOrDepthFailsTheBuildNamingIt) {
    struct Case {
        const char* file;
        int width;
        int height;
        bool alpha;
        uint32_t (*colour)(int x, int y);
        std::vector<std::string> message;
    };
    auto plain = [](int, int) -> uint32_t { return 0x404040; };
    const Case cases[] = {
        {"4096.png", 100, 100, false, plain, {"4096.png: is 100 x 100", "is 471 x 470"}},
        {"4101.png", 76, 360, false, plain, {"4101.png: is 76 x 360", "is 360 x 76"}},
        {"4250.png", 283, 283, true, plain, {"4250.png: has an alpha channel"}},
        {"4101.PNG", 76, 360, false, plain, {"4101.PNG: is 76 x 360"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        TemporaryDirectory overrides;
        write_png(overrides.path() / test.file, test.width, test.height, test.alpha, test.colour);
        CommandResult outcome = generate(overrides.path(), overrides.path() / "section");
        EXPECT_NE(outcome.status, 0);
        for (const std::string& part : test.message) {
            EXPECT_THAT(outcome.output, HasSubstr(part));
        }
        EXPECT_THAT(outcome.output, HasSubstr((overrides.path() / test.file).string()));
        EXPECT_FALSE(std::filesystem::exists(overrides.path() / "section"));
    }
}

TEST(Overrides, ManyColoursAreReducedAnyCaseIsTakenAndOtherNamesAreLeftOut) {
    ModuleLibrary library{KAV_MODULE_PATH};
    TemporaryDirectory overrides;
    // A left band of pure black, which must stay exactly black, and a
    // gradient of far more colours than an 8-bit bitmap holds.
    auto gradient = [](int x, int y) { return x < 20 ? 0u : uint32_t(x * 131 + y * 7) | 0x10; };
    write_png(overrides.path() / "4096.PNG", 471, 470, false, gradient);
    auto plain = [](int, int) -> uint32_t { return 0x404040; };
    for (const char* stray : {"face.png", "4097.png", "04096.Png"}) {
        write_png(overrides.path() / stray, 471, 470, false, plain);
    }
    const std::filesystem::path section = overrides.path() / "section";
    CommandResult outcome = generate(overrides.path(), section);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_THAT(outcome.output,
                AllOf(HasSubstr("kav_artwork: warning: " +
                                (overrides.path() / "4096.PNG").string() + ": holds "),
                      HasSubstr(" colours; reduced to 256 (pure black kept), as bitmap 4096 has 8 "
                                "bits per pixel\n")));
    ModuleBitmaps generated(section);
    const Bitmap& face = *generated.find(4096);
    EXPECT_LE(artwork::colour_count(face.pixels, 256), 256u);
    for (int32_t y = 0; y < face.height; y += 7) {
        for (int32_t x = 0; x < face.width; x += 3) {
            EXPECT_EQ(pixel(face, x, y) == 0, x < 20) << x << "," << y;
        }
    }
    EXPECT_EQ(generated.size(), library.bitmaps().size());
    EXPECT_EQ(generated.find(4101)->pixels, library.bitmaps().find(4101)->pixels);

    // The build names the files it leaves out as it configures.
    const std::filesystem::path script =
        std::filesystem::path(KAV_CATALOGUE_PATH).parent_path() / "override_names.cmake";
    CommandResult named = run_command(
        std::string(KAV_CMAKE_COMMAND) + " -DOVERRIDES=" + quoted(overrides.path()) +
        " -DCATALOGUE=" + quoted(KAV_CATALOGUE_PATH) + " -P " + quoted(script) + " 2>&1");
    EXPECT_EQ(named.status, 0);
    const std::string left_out = ": not named after a bitmap id (ID.png, as 4096.png); left out\n";
    EXPECT_EQ(named.output, (overrides.path() / "04096.Png").string() + left_out +
                                (overrides.path() / "4097.png").string() + left_out +
                                (overrides.path() / "face.png").string() + left_out);
}

TEST(Overrides, AnEditedExportReplacesItsDrawing) {
    ModuleLibrary library{KAV_MODULE_PATH};
    Bitmap face = *library.bitmaps().find(4096);
    // Paint a corner with a colour the face already holds, as an artist might.
    const uint32_t ink = pixel(face, face.width / 2, 20);
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            face.pixels[std::size_t(y) * face.width + x] = ink;
        }
    }
    TemporaryDirectory overrides;
    write_bitmap_png(face, overrides.path() / "4096.png");
    // An unchanged export of a 24-bit bitmap goes back as it is.
    write_bitmap_png(*library.bitmaps().find(4250), overrides.path() / "4250.png");
    const std::filesystem::path section = overrides.path() / "section";
    CommandResult outcome = generate(overrides.path(), section);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ModuleBitmaps generated(section);
    EXPECT_EQ(generated.find(4096)->pixels, face.pixels);
    EXPECT_EQ(generated.find(4096)->bits_per_pixel, 8u);
    EXPECT_EQ(generated.find(4250)->pixels, library.bitmaps().find(4250)->pixels);
    EXPECT_EQ(generated.find(4101)->pixels, library.bitmaps().find(4101)->pixels);
    EXPECT_EQ(generated.size(), library.bitmaps().size());
}

TEST(PaintedBitmaps, PaintingAtNativeSizeGivesEveryBitmapTheModuleCarries) {
    // The bench's own call of the painters, over the loaded module's
    // declarations, draws what the generator drew: pixel for pixel, 8-bit
    // bitmaps reduced to the same palette. Bitmaps an artist overrides are
    // left to the next test.
    ModuleLibrary library{KAV_MODULE_PATH};
    PaintedBitmaps painted(library.linkage(), library.bitmaps());
    for (int32_t id : library.bitmaps().ids()) {
        SCOPED_TRACE(id);
        if (std::filesystem::exists(std::filesystem::path(KAV_OVERRIDES_PATH) /
                                    (std::to_string(id) + ".png"))) {
            continue;
        }
        const Bitmap* native = painted.painted(id, {1, 1});
        ASSERT_NE(native, nullptr);
        const Bitmap& carried = *library.bitmaps().find(id);
        EXPECT_EQ(native->width, carried.width);
        EXPECT_EQ(native->height, carried.height);
        EXPECT_TRUE(native->pixels == carried.pixels);
    }
}

TEST(PaintedBitmaps, AnOverrideIsDrawnFromWhatTheModuleCarries) {
    // A module whose airspeed face is an artist's: the face is never painted
    // afresh, at any scale, while its needle, which the painters still
    // reproduce, is painted at the size asked for, with every colour it is
    // drawn in.
    ModuleLibrary library{KAV_MODULE_PATH};
    Bitmap face = *library.bitmaps().find(4096);
    std::fill_n(face.pixels.begin(), face.width * 40, pixel(face, face.width / 2, 20));
    TemporaryDirectory overrides;
    write_bitmap_png(face, overrides.path() / "4096.png");
    const std::filesystem::path section = overrides.path() / "section";
    CommandResult outcome = generate(overrides.path(), section);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ModuleBitmaps carried(section);
    PaintedBitmaps painted(library.linkage(), carried);
    for (Vector scale : {Vector{1, 1}, Vector{2, 2}, Vector{1.5, 1.25}}) {
        SCOPED_TRACE(std::to_string(scale.x) + " x " + std::to_string(scale.y));
        EXPECT_EQ(painted.painted(4096, scale), nullptr);
        const Bitmap* needle = painted.painted(4101, scale);
        ASSERT_NE(needle, nullptr);
        EXPECT_EQ(needle->width, std::lround(360 * scale.x));
        EXPECT_EQ(needle->height, std::lround(76 * scale.y));
    }
    EXPECT_EQ(painted.painted(4096 + 1, {2, 2}), nullptr); // no such bitmap
}

TEST(Palette, EightBitReductionKeepsBlackExactAndMakesNoOtherColourBlack) {
    std::vector<uint32_t> pixels;
    for (uint32_t index = 0; index < 4000; ++index) {
        pixels.push_back(index % 5 == 0 ? 0u : (index * 2654435761u) & 0xFFFFFF);
    }
    pixels.push_back(0x000001); // nearly black: must stay visible over other images
    pixels.push_back(0x010000);
    std::vector<uint32_t> reduced = artwork::reduce_to_palette(pixels);
    ASSERT_EQ(reduced.size(), pixels.size());
    EXPECT_LE(artwork::colour_count(reduced, 256), 256u);
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        EXPECT_EQ(reduced[index] == 0, pixels[index] == 0) << index;
    }
    // Few colours pass unchanged.
    std::vector<uint32_t> few = {0, 0xFFFFFF, 0x123456, 0};
    EXPECT_EQ(artwork::reduce_to_palette(few), few);
}

TEST(KavbenchBitmaps, WritesEveryBitmapAndAContactSheet) {
    TemporaryDirectory directory;
    CommandResult outcome =
        run_command(quoted(KAV_BENCH_PATH) + " --module " + quoted(KAV_MODULE_PATH) +
                    " bitmaps -o " + quoted(directory.path() / "out") + " 2>&1");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("wrote 184 bitmaps"));
    ModuleLibrary library{KAV_MODULE_PATH};
    for (int32_t id : library.bitmaps().ids()) {
        ASSERT_TRUE(
            std::filesystem::exists(directory.path() / "out" / (std::to_string(id) + ".png")))
            << id;
    }
    for (int32_t id : {4096, 4263, 8707}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(read_png(directory.path() / "out" / (std::to_string(id) + ".png")),
                  library.bitmaps().find(id)->pixels);
    }
    EXPECT_FALSE(read_png(directory.path() / "out" / "contact-sheet.png").empty());
    CommandResult refused =
        run_command(quoted(KAV_BENCH_PATH) + " --module " + quoted(KAV_MODULE_PATH) +
                    " bitmaps -o /proc/kav-no-such-place 2>&1");
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.output, HasSubstr("/proc/kav-no-such-place"));
}

} // namespace
} // namespace kav::bench
