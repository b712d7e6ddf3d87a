// The artwork KAV.gau carries: every bitmap its gauges name, at its size and
// depth, found through the bench; faces that agree with their needles; the
// checks the bench makes when it creates a gauge; the artist's overrides; and
// kavbench bitmaps.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/host/error.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/needle_mapping.h"
#include "bench/render/bitmap_export.h"
#include "resources/generator/catalogue.h"
#include "resources/generator/palette.h"

#include <cairo.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>

namespace kav::bench {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

const artwork::Catalogue& catalogue() {
    static const artwork::Catalogue catalogue(KAV_CATALOGUE_PATH);
    return catalogue;
}

std::vector<const GaugeHeader*> gauges(const ModuleLibrary& library) {
    std::vector<const GaugeHeader*> headers;
    for (GaugeHeader* const* gauge = library.linkage().gauges; *gauge != nullptr; ++gauge) {
        headers.push_back(*gauge);
    }
    return headers;
}

uint32_t pixel(const Bitmap& bitmap, int32_t x, int32_t y) {
    return bitmap.pixels.at(std::size_t(y) * bitmap.width + x);
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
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
           (gauge == "KAVFuelFlow" && value == 0) ||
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
    // Every row but the six stop rows: airspeed 14, vertical speed 7, rpm 2,
    // the G meter's 4 for each of its 3 needles, the engine dials' 55.
    EXPECT_EQ(rows_checked, 14 + 7 + 2 + 12 + 55);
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
        {"4096.png",
         471,
         470,
         false,
         [](int x, int y) { return uint32_t(x * 131 + y * 7); },
         {"4096.png: holds more than 256 colours", "8 bits per pixel"}},
        {"face.png", 471, 470, false, plain, {"face.png: not named after a bitmap id"}},
        {"4097.png", 471, 470, false, plain, {"4097.png: not named after a bitmap id"}},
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
