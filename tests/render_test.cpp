// Drawing through the real KAV.gau: renders of the module's own gauges with
// small synthetic bitmaps (of the sizes the library carries), probed pixel by
// pixel for where each element kind puts its picture; strings of a synthetic
// gauge for the text rules; whole gauges against reference images; panel
// layout files and the command line.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/encode/png_file.h"
#include "bench/host/cruise_state.h"
#include "bench/host/error.h"
#include "bench/host/panel_layout.h"
#include "bench/host/panel_run.h"
#include "bench/pictures/gallery.h"
#include "bench/render/layout_picture.h"
#include "bench/render/painted_bitmaps.h"
#include "bench/render/picture_quality.h"
#include "bench/render/renderer.h"
#include "bench/render/turned_picture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kav::bench {
namespace {

using ::testing::HasSubstr;

constexpr uint32_t face_grey = 0x808080;
constexpr uint32_t white = 0xFFFFFF;

// Every bitmap the library carries, at its size and depth, all black (so
// every picture but the background is transparent) until a test paints it.
class TestBitmaps : public BitmapSource {
  public:
    explicit TestBitmaps(const ModuleBitmaps& library) {
        for (int32_t id : library.ids()) {
            const Bitmap& real = *library.find(id);
            bitmaps_[id] = Bitmap{.id = id,
                                  .width = real.width,
                                  .height = real.height,
                                  .bits_per_pixel = real.bits_per_pixel,
                                  .pixels = std::vector<uint32_t>(real.pixels.size(), 0)};
        }
    }

    const Bitmap* find(int32_t id) const override {
        auto found = bitmaps_.find(id);
        return found == bitmaps_.end() ? nullptr : &found->second;
    }

    const Bitmap& at(int32_t id) const { return bitmaps_.at(id); }

    void fill(int32_t id, uint32_t rgb) { paint(id, 0, 0, at(id).width, at(id).height, rgb); }

    void paint(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb) {
        Bitmap& bitmap = bitmaps_.at(id);
        for (int32_t row = std::max(y, 0); row < std::min(y + height, bitmap.height); ++row) {
            for (int32_t column = std::max(x, 0); column < std::min(x + width, bitmap.width);
                 ++column) {
                bitmap.pixels[static_cast<std::size_t>(row) * bitmap.width + column] = rgb;
            }
        }
    }

  private:
    std::map<int32_t, Bitmap> bitmaps_;
};

bool near_colour(uint32_t actual, uint32_t expected, int tolerance = 24) {
    for (int shift : {0, 8, 16}) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

bool close_colour(uint32_t actual, uint32_t expected) {
    return near_colour(actual, expected);
}

std::string hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

#define EXPECT_COLOUR(image, x, y, expected)                                                       \
    EXPECT_PRED2(close_colour, (image).pixel((x), (y)), (expected))                                \
        << "pixel " << (x) << "," << (y) << " is " << hex((image).pixel((x), (y)))                 \
        << ", expected " << hex(expected)

// The bounding box and centre of the pixels inside a region that pass a test.
struct Ink {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int count = 0;
    double centre_x() const { return (left + right + 1) / 2.0; }
    double centre_y() const { return (top + bottom + 1) / 2.0; }
    int width() const { return right - left + 1; }
};

template <class Test>
Ink find_ink(const Image& image, int x, int y, int width, int height, Test test) {
    Ink ink;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            if (test(image.pixel(column, row))) {
                ink.left = std::min(ink.left, column);
                ink.right = std::max(ink.right, column);
                ink.top = std::min(ink.top, row);
                ink.bottom = std::max(ink.bottom, row);
                ++ink.count;
            }
        }
    }
    return ink;
}

bool bright(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) > 3 * 0xC0;
}

// The pixel `distance` away from the centre of pixel `pivot`, in the direction
// `degrees` clockwise from straight up.
std::array<int, 2> along(Point pivot, double degrees, double distance) {
    double radians = degrees * M_PI / 180.0;
    return {static_cast<int>(std::floor(pivot.x + 0.5 + distance * std::sin(radians))),
            static_cast<int>(std::floor(pivot.y + 0.5 - distance * std::cos(radians)))};
}

double direction(Point pivot, Point target) {
    return std::atan2(target.x - pivot.x, -(target.y - pivot.y)) * 180.0 / M_PI;
}

class RenderTest : public BenchTest {
  protected:
    TestBitmaps bitmaps{library.bitmaps()};

    std::size_t gauge(const char* name) {
        std::size_t index = panel.add_gauge(name);
        panel.open();
        return index;
    }

    Image render(std::size_t index) {
        Renderer renderer(bitmaps);
        return renderer.render_gauge(panel.gauge(index));
    }

    // Paints the background bitmap of a gauge grey, so that transparent parts
    // of the pictures over it show.
    void grey_background(const char* name) {
        bitmaps.fill(library.find_gauge(name).elements[0]->bitmap_id, face_grey);
    }
};

// ---------------------------------------------------------------------------
// Needles

TEST_F(RenderTest, NeedlesTurnAboutTheirPivotToTheirValues) {
    struct Case {
        const char* gauge;
        std::size_t element;
        uint32_t token;
        double value;
        double expected; // degrees clockwise from straight up
    };
    constexpr Point airspeed_pivot{235, 231};
    constexpr Point rpm_pivot{237, 233};
    const Case cases[] = {
        // Calibrated needles, drawn pointing right, toward their rows' points.
        {"KAVAirspeed", 1, 61, 0, direction(airspeed_pivot, {237, 415})},
        {"KAVAirspeed", 1, 61, 150, direction(airspeed_pivot, {411, 192})},
        {"KAVAirspeed", 1, 61, 60, direction(airspeed_pivot, {66, 300})},
        {"KAVRPM", 1, 700, 1500, 0},
        {"KAVRPM", 1, 700, 3000, direction(rpm_pivot, {392, 322})},
        // Needles without a table, drawn pointing up: the value is the turn.
        {"KAVAltimeter", 4, 74, 500, 180},
        {"KAVAltimeter", 4, 74, 250, 90},
        {"KAVAltimeter", 4, 74, -50, -18},
        {"KAVTurn", 2, 70, 675, 15},
        {"KAVTurn", 2, 70, -900, -20},
    };
    constexpr uint32_t needle = 0xFF4020;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.gauge) + " at " + std::to_string(test.value));
        TestBitmaps fresh{library.bitmaps()};
        bitmaps = fresh;
        grey_background(test.gauge);
        std::size_t index = panel.add_gauge(test.gauge);
        const Element& element = panel.gauge(index).element(test.element);
        const Bitmap& picture = bitmaps.at(element.bitmap_id);
        const Point pivot = element.offset;
        if (picture.width > picture.height) {
            bitmaps.paint(element.bitmap_id, pivot.x, pivot.y - 2, picture.width, 5, needle);
        } else {
            bitmaps.paint(element.bitmap_id, pivot.x - 2, 0, 5, pivot.y + 1, needle);
        }
        panel.tokens().set(test.token, test.value);
        panel.update();
        Image image = render(index);

        const Point at = element.position;
        for (double distance : {30.0, 90.0, 140.0}) {
            auto [x, y] = along(at, test.expected, distance);
            EXPECT_COLOUR(image, x, y, needle);
        }
        // Nothing the other way round, mirrored across the vertical, or
        // about the bitmap's corner instead of its pivot.
        for (double wrong : {test.expected + 180, -test.expected}) {
            if (std::abs(std::remainder(wrong - test.expected, 360.0)) > 20) {
                auto [x, y] = along(at, wrong, 90);
                EXPECT_COLOUR(image, x, y, face_grey);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Sprites and moving pictures

TEST_F(RenderTest, AttitudeCardTurnsCounterClockwiseAboutItsPointAndShowsOnlyInItsWindow) {
    constexpr uint32_t sky = 0x3080E0;
    constexpr uint32_t ground = 0x805020;
    grey_background("KAVAttitude");
    bitmaps.paint(4256, 0, 0, 256, 128, sky);
    bitmaps.paint(4256, 0, 128, 256, 128, ground);
    bitmaps.fill(4257, white);
    bitmaps.paint(4257, 0, 0, 245, 20, 0); // the window's top rows hide the card
    std::size_t index = gauge("KAVAttitude");

    struct Probe {
        int dx; // from the card's turning point, 139,139
        int dy;
        uint32_t colour;
    };
    struct Case {
        double pitch;
        double bank;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {0, 0, {{0, -10, sky}, {0, 10, ground}}},
        // Bank -30 turns the card by +30: counter-clockwise, so the horizon
        // rises to the right of the centre and falls to its left.
        {0, -30, {{60, -20, ground}, {-60, 20, sky}}},
        {0, 30, {{60, -20, sky}, {-60, 20, ground}}},
        // Pitch 10: the card 20 pixels down.
        {10, 0, {{0, 10, sky}, {0, 30, ground}}},
        // The shift is in the card's own axes: turned a quarter turn
        // counter-clockwise, the card's "down" points right.
        {10, -90, {{10, 0, sky}, {30, 0, ground}, {-10, 0, sky}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("pitch " + std::to_string(test.pitch) + ", bank " + std::to_string(test.bank));
        panel.tokens().set(78, test.pitch);
        panel.tokens().set(80, test.bank);
        panel.update();
        Image image = render(index);
        for (const Probe& probe : test.probes) {
            EXPECT_COLOUR(image, 139 + probe.dx, 139 + probe.dy, probe.colour);
        }
        // Clipped: the window's black rows and everything outside the window.
        EXPECT_COLOUR(image, 139, 16 + 10, face_grey);
        EXPECT_COLOUR(image, 16 + 245 + 2, 100, face_grey);
    }
}

TEST_F(RenderTest, MovingPicturesTravelTheirWindowsAsTheirValuesRise) {
    // The turn coordinator's ball, smaller than its window: right as its
    // value rises; the window's left 40 columns are black and hide it.
    grey_background("KAVTurn");
    bitmaps.fill(4657, white);
    bitmaps.fill(4658, white);
    bitmaps.paint(4658, 0, 0, 40, 68, 0);
    std::size_t turn = gauge("KAVTurn");
    struct Case {
        double ball;
        int visible_x;
        int empty_x;
    };
    const Case cases[] = {{127, 330, 160}, {0, 230, 330}, {-127, 150, 230}};
    for (const Case& test : cases) {
        SCOPED_TRACE("ball " + std::to_string(test.ball));
        panel.tokens().set(69, test.ball);
        panel.update();
        Image image = render(turn);
        EXPECT_COLOUR(image, test.visible_x, 311, white);
        EXPECT_COLOUR(image, test.empty_x, 311, face_grey);
        if (test.ball < 0) {
            EXPECT_COLOUR(image, 120, 311, face_grey); // the ball there, behind black window
        }
    }
}

TEST_F(RenderTest, AttitudeWingsSymbolMovesUpAsItsOffsetRises) {
    // The symbol picture (283 x 512) is larger than its window (283 x 283):
    // it shows its middle at offset 0 and travels up as the offset rises.
    grey_background("KAVAttitude");
    bitmaps.paint(4263, 0, 250, 283, 13, white);
    bitmaps.fill(4264, white);
    std::size_t index = gauge("KAVAttitude");
    panel.update();
    Image level = render(index);
    EXPECT_COLOUR(level, 141, 141, white);
    EXPECT_COLOUR(level, 141, 90, face_grey);

    for (int step = 0; step < 18; ++step) {
        panel.click(index, {150, 250}); // the knob's right half: up
    }
    panel.update();
    Image raised = render(index);
    EXPECT_COLOUR(raised, 141, 90, white);
    EXPECT_COLOUR(raised, 141, 141, face_grey);
    EXPECT_COLOUR(raised, 141, 193, face_grey);
}

// ---------------------------------------------------------------------------
// Sliders and icons

TEST_F(RenderTest, SlidersMoveByValueTimesScale) {
    struct Case {
        const char* gauge;
        int32_t bitmap;
        uint32_t token;
        double value;
        std::array<int, 2> bar;   // a pixel of the bar where it should be
        std::array<int, 2> empty; // where it would be at rest or the wrong way
    };
    const Case cases[] = {
        // Flap position 8192 times 0.016: 131 pixels below the rest at y 30.
        {"KAVFLAPINDICATOR", 8549, 329, 8192, {72, 167}, {72, 36}},
        {"KAVFLAPINDICATOR", 8549, 329, 0, {72, 36}, {72, 167}},
        // The compass slaving meter: its bar 20 pixels down at load.
        {"KAVCOMPANNUNC", 4644, 0, 0, {60, 52}, {60, 31}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.gauge) + " at " + std::to_string(test.value));
        bitmaps = TestBitmaps{library.bitmaps()};
        grey_background(test.gauge);
        bitmaps.fill(test.bitmap, white);
        std::size_t index = panel.add_gauge(test.gauge);
        if (test.token != 0) {
            panel.tokens().set(test.token, test.value);
        }
        panel.update();
        Image image = render(index);
        EXPECT_COLOUR(image, test.bar[0], test.bar[1], white);
        EXPECT_COLOUR(image, test.empty[0], test.empty[1], face_grey);
    }
}

TEST_F(RenderTest, IconsShowTheirFirstBitmapPlusTheIndex) {
    constexpr uint32_t colours[] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020};
    struct Case {
        const char* gauge;
        int32_t first;
        int32_t count;
        uint32_t token;
        double value;
        int32_t expected; // index of the image shown
        std::array<int, 2> probe;
    };
    const Case cases[] = {
        {"KAVFLAPSELECTOR", 8544, 4, 328, 0, 0, {51, 176}},
        {"KAVFLAPSELECTOR", 8544, 4, 328, 100, 1, {51, 176}},
        {"KAVFLAPSELECTOR", 8544, 4, 328, 8040, 2, {51, 176}},
        {"KAVFLAPSELECTOR", 8544, 4, 328, 16384, 3, {51, 176}},
        // The DME's selector at N1 from load, the avionics on.
        {"KAVDME", 4629, 4, 740, 1, 1, {200, 140}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.gauge) + " image " + std::to_string(test.expected));
        bitmaps = TestBitmaps{library.bitmaps()};
        grey_background(test.gauge);
        for (int32_t image = 0; image < test.count; ++image) {
            bitmaps.fill(test.first + image, colours[image]);
        }
        std::size_t index = panel.add_gauge(test.gauge);
        panel.tokens().set(test.token, test.value);
        panel.update();
        Image image = render(index);
        EXPECT_COLOUR(image, test.probe[0], test.probe[1], colours[test.expected]);
    }
}

TEST_F(BenchTest, DrawingAGaugeReadsOnlyTheBitmapsItShows) {
    CountedBitmaps bitmaps(library.bitmaps());
    GaugeInstance airspeed(library.find_gauge("KAVAirspeed"), bitmaps);
    airspeed.apply(ListOperation::update, 0, panel.tokens());
    Renderer renderer(bitmaps);
    renderer.render_gauge(airspeed);
    EXPECT_EQ(bitmaps.read, (std::set<int32_t>{4096, 4101}));
}

TEST_F(RenderTest, LaterStaticsLetTheirBlackShowWhatIsUnderThem) {
    // The HSI's foreground overlay (element 12) carries the background's image
    // flag, yet the compass card under it must show through its black.
    constexpr uint32_t card = 0x20C0C0;
    grey_background("HSI");
    bitmaps.fill(8708, card);
    bitmaps.paint(8714, 190, 0, 20, 60, white); // the lubber line
    std::size_t index = gauge("HSI");
    panel.update();
    ASSERT_EQ(results(index)[12].kind, ElementKind::static_image);
    Image image = render(index);
    EXPECT_COLOUR(image, 198, 193, card);
    EXPECT_COLOUR(image, 198, 40, white);
    EXPECT_COLOUR(image, 10, 10, face_grey);
}

// ---------------------------------------------------------------------------
// Strings of the module's gauges

TEST_F(RenderTest, AltimeterSettingIsCentredWhiteOnItsGreyBox) {
    grey_background("KAVAltimeter");
    std::size_t index = gauge("KAVAltimeter");
    panel.tokens().set(75, 1013.25);
    panel.update();
    ASSERT_EQ(results(index)[1].text, "1013");
    Image image = render(index);
    // Box 100 x 50 at 282,210, filled with 0x323232.
    EXPECT_COLOUR(image, 283, 211, 0x323232);
    EXPECT_COLOUR(image, 380, 258, 0x323232);
    EXPECT_COLOUR(image, 280, 211, face_grey);
    Ink ink = find_ink(image, 282, 210, 100, 50, bright);
    ASSERT_GT(ink.count, 50);
    EXPECT_NEAR(ink.centre_x(), 282 + 50, 2.0);
    EXPECT_NEAR(ink.centre_y(), 210 + 25, 2.0);
    EXPECT_GT(ink.width(), 50) << "four digits across most of the box";
    uint32_t brightest = 0;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) {
            brightest = std::max(brightest, image.pixel(x, y) & 0xFF);
        }
    }
    EXPECT_GE(brightest, 0xF0u);
}

TEST_F(RenderTest, Comm1FrequencyIsRedAndItsBlackBoxLetsTheFaceShow) {
    grey_background("KAVComm1");
    std::size_t index = gauge("KAVComm1");
    panel.tokens().set_integer(23, 0x1890);
    panel.update();
    ASSERT_EQ(results(index)[1].text, "118.90");
    Image image = render(index);
    // Colours are 0x00BBGGRR: 0x0000FF is red.
    auto reddish = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 0xC0; };
    Ink ink = find_ink(image, 69, 182, 349, 84, reddish);
    ASSERT_GT(ink.count, 100);
    EXPECT_NEAR(ink.centre_x(), 69 + 349 / 2.0, 0.12 * 349); // a seven-segment cell's slant
    EXPECT_NEAR(ink.centre_y(), 182 + 42, 2.0);
    int pure_red = 0;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) {
            pure_red += near_colour(image.pixel(x, y), 0xFF0000, 8) ? 1 : 0;
        }
    }
    EXPECT_GT(pure_red, 50);
    EXPECT_COLOUR(image, 70, 183, face_grey);
}

// ---------------------------------------------------------------------------
// Text rules, on a gauge of one string whose text the test chooses

std::string chosen_text;

double write_chosen_text(Element* element) {
    auto& string = *reinterpret_cast<StringElement*>(element);
    std::snprintf(string.text, string.text_capacity, "%s", chosen_text.c_str());
    return 0;
}

struct TextGauge {
    StringElement string{};
    Element* string_list[2] = {&string.element, nullptr};
    StaticElement background{};
    Element* roots[2] = {&background.element, nullptr};
    GaugeHeader header{};

    TextGauge(const char* face, uint32_t foreground, uint32_t background_colour, int32_t box_width,
              uint32_t char_count) {
        background.element = {.kind = ElementKind::static_image,
                              .bitmap_id = 4096,
                              .children = string_list,
                              .image_flags = image_flags::background};
        string.element = {.kind = ElementKind::string,
                          .bitmap_id = -1,
                          .position = {100, 200},
                          .image_flags = image_flags::text_window};
        string.box_width = box_width;
        string.box_height = 60;
        string.foreground = foreground;
        string.background = background_colour;
        std::snprintf(string.font_face, sizeof string.font_face, "%s", face);
        string.font_weight = string_font_weight;
        string.layout_flags = string_layout_flags;
        string.char_count = char_count;
        string.callback = write_chosen_text;
        header.name = "TextGauge";
        header.elements = roots;
    }
};

class TextTest : public RenderTest {
  protected:
    // The picture of a text in the synthetic gauge's box (200 x 60 at 100,200
    // unless widened).
    Image draw(const std::string& text, const char* face = "QUARTZ", int32_t box_width = 200,
               uint32_t char_count = 4, uint32_t background = 0x000000) {
        TextGauge declared(face, 0xFFFFFF, background, box_width, char_count);
        GaugeInstance instance(declared.header, bitmaps);
        chosen_text = text;
        instance.apply(ListOperation::update, 0, panel.tokens());
        EXPECT_EQ(instance.results()[1].text, text);
        Renderer renderer(bitmaps);
        return renderer.render_gauge(instance);
    }

    Ink ink_of(const Image& image, int32_t box_width = 200) {
        return find_ink(image, 100, 200, box_width, 60, bright);
    }

    void SetUp() override { bitmaps.fill(4096, face_grey); }
};

TEST_F(TextTest, FaceNamesFindTheProjectsFonts) {
    Renderer renderer(bitmaps);
    EXPECT_EQ(renderer.fonts().family_of("QUARTZ"), "DSEG7 Classic");
    EXPECT_EQ(renderer.fonts().family_of("Arial"), "Liberation Sans");
    EXPECT_EQ(renderer.fonts().family_of("TAHOMA"), "DejaVu Sans");
}

TEST_F(TextTest, QuartzDrawsSegmentDigitsWithFullWidthBlanks) {
    // A seven-segment 1 lights the cell's right-hand segments; a sans 1 sits
    // in the middle of its advance like an 8.
    double segment_one = ink_of(draw("1")).centre_x() - ink_of(draw("8")).centre_x();
    double sans_one = ink_of(draw("1", "Arial")).centre_x() - ink_of(draw("8", "Arial")).centre_x();
    EXPECT_GT(segment_one, 6.0);
    EXPECT_LT(std::abs(sans_one), 4.0);
    // A space is a dark digit cell, so a digit moves by a whole cell.
    Ink left = ink_of(draw("8 "));
    Ink right = ink_of(draw(" 8"));
    EXPECT_GT(right.centre_x() - left.centre_x(), left.width());
}

TEST_F(TextTest, QuartzDrawsTheDeviationMarksAsTheSegmentsTheyStandFor) {
    const Ink digit = ink_of(draw("8", "QUARTZ", 200, 1));
    const double middle_row = digit.centre_y();
    // The centre mark ^: one upright stroke in the middle of its cell, above
    // the dashes' line.
    const Ink mark = ink_of(draw("^", "QUARTZ", 200, 1));
    ASSERT_GT(mark.count, 0);
    EXPECT_LE(2 * mark.width(), mark.bottom - mark.top + 1);
    EXPECT_NEAR(mark.centre_x(), digit.centre_x(), 2.0);
    EXPECT_LT(mark.bottom, middle_row);
    // The localizer's > and <: two diagonals each, meeting at their cell's
    // middle, the point toward the other mark.
    for (const char* text : {">", "<"}) {
        SCOPED_TRACE(text);
        const Image image = draw(text, "QUARTZ", 200, 1);
        const Ink chevron = ink_of(image);
        ASSERT_GT(chevron.count, 0);
        const int point = text[0] == '>' ? chevron.right : chevron.left;
        const Ink tip = find_ink(image, point, 200, 1, 60, bright);
        EXPECT_NEAR(tip.centre_y(), middle_row, 3.0);
        EXPECT_NEAR(point, digit.centre_x(), 5.0);
        EXPECT_GT(chevron.bottom - chevron.top, 0.7 * (digit.bottom - digit.top));
    }
}

TEST_F(TextTest, TextsFitTheirCellsCentredAndLongerOnesRunOnFromTheFirstCell) {
    // Four cells (the declared count) in a box of 400: each 90 pixels, 360 in
    // all, centred.
    Ink four = ink_of(draw("8888", "QUARTZ", 400), 400);
    EXPECT_NEAR(four.centre_x(), 100 + 200, 3.0);
    Ink two = ink_of(draw("88", "QUARTZ", 400), 400);
    EXPECT_NEAR(two.centre_x(), 100 + 200, 3.0);
    // A longer text keeps the font's size and each character in its cell, as
    // a display would: from the first cell, clipped to the box.
    Ink eight = ink_of(draw("88888888", "QUARTZ", 400), 400);
    EXPECT_NEAR(eight.left, four.left, 1.0);
    EXPECT_GT(eight.width(), 1.7 * four.width());
    Image clipped = draw("8888888888888");
    Ink inside = ink_of(clipped);
    EXPECT_NEAR(inside.left, ink_of(draw("8888")).left, 1.0);
    EXPECT_GE(inside.right, 100 + 200 - 6);
    Ink outside_left = find_ink(clipped, 60, 200, 40, 60, bright);
    Ink outside_right = find_ink(clipped, 300, 200, 40, 60, bright);
    EXPECT_EQ(outside_left.count + outside_right.count, 0);
    // The seven-segment face's decimal point shares its digit's cell: the
    // UHF's 240.425 fills its six cells, centred.
    Ink frequency = ink_of(draw("240.425", "QUARTZ", 400, 6), 400);
    EXPECT_NEAR(frequency.centre_x(), ink_of(draw("888888", "QUARTZ", 400, 6), 400).centre_x(),
                3.0);
}

TEST_F(TextTest, EmptyTextShowsJustTheBox) {
    Image filled = draw("", "Arial", 200, 4, 0x604020); // 0x00BBGGRR
    EXPECT_EQ(ink_of(filled).count, 0);
    EXPECT_COLOUR(filled, 100, 200, 0x204060);
    EXPECT_COLOUR(filled, 299, 259, 0x204060);
    EXPECT_COLOUR(filled, 99, 200, face_grey);
    Image black = draw("");
    EXPECT_COLOUR(black, 150, 230, face_grey);
}

// The Nav2 head's deviation readout in course-deviation mode: its needle text
// (12 characters, its last always a space) drawn over the 11-character
// scale "-----^-----" in one box stands in the scale's cells: on the centre
// mark (the upper middle stroke of cell 5) for no deviation and as far into
// the end cells at full scale. Centred as a whole, the needle stood half a
// cell left of its place.
TEST_F(BenchTest, Nav2DeviationNeedleStandsOnTheCellsOfItsScale) {
    const std::size_t nav2 = panel.add_gauge("KAVRadioNav2");
    panel.open();
    panel.tokens().set(58, 400);               // a usable signal
    panel.tokens().set(53, 0);                 // a VOR, not a localizer
    click_and_update(panel, nav2, {709, 291}); // MODE: course deviation
    const auto& box = reinterpret_cast<const StringElement&>(panel.gauge(nav2).element(5));
    const int left = box.element.position.x, top = box.element.position.y;
    Renderer renderer(library.bitmaps());
    auto orange = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) > 160 && (pixel & 0xFF) < 90; };
    struct Readout {
        int dash_row;
        std::vector<double> dashes; // the middles of the lit runs along it
        Image image;
    };
    auto read = [&](double deviation) {
        panel.tokens().set(50, deviation);
        panel.update();
        EXPECT_EQ(results(nav2)[5].text, "-----^-----");
        Readout readout{
            .dash_row = top, .dashes = {}, .image = renderer.render_gauge(panel.gauge(nav2))};
        // The dashes' row: the row of the box with the most lit pixels.
        int most = 0;
        for (int y = top; y < top + box.box_height; ++y) {
            const int lit = find_ink(readout.image, left, y, box.box_width, 1, orange).count;
            if (lit > most) {
                most = lit;
                readout.dash_row = y;
            }
        }
        bool in_run = false;
        int run_start = 0;
        for (int x = left; x <= left + box.box_width; ++x) {
            const bool lit =
                x < left + box.box_width && orange(readout.image.pixel(x, readout.dash_row));
            if (lit && !in_run) {
                run_start = x;
            } else if (!lit && in_run) {
                readout.dashes.push_back((run_start + x) / 2.0);
            }
            in_run = lit;
        }
        return readout;
    };
    // The needle: the one stroke below the dashes' row.
    auto needle_x = [&](const Readout& readout) {
        return find_ink(readout.image, left, readout.dash_row + 4, box.box_width,
                        top + box.box_height - readout.dash_row - 4, orange)
            .centre_x();
    };
    // At full left the centre mark stands alone above the dashes (ten of
    // them: cells 0 to 4 and 6 to 10, the first under the needle).
    const Readout full_left = read(-127);
    ASSERT_EQ(full_left.dashes.size(), 10u);
    const double cell = (full_left.dashes[9] - full_left.dashes[0]) / 10;
    const double mark = find_ink(full_left.image, int(full_left.dashes[4]), top,
                                 int(full_left.dashes[5] - full_left.dashes[4]),
                                 full_left.dash_row - 4 - top, orange)
                            .centre_x();
    // The needle's lower stroke stands below its upper one as the face
    // slants its strokes, a fifth of a cell at most: on the mark it stands
    // in the middle cell, and five cells out either way at full scale.
    const double centred = needle_x(read(0));
    EXPECT_NEAR(centred, mark, cell / 5);
    EXPECT_NEAR(needle_x(full_left), centred - 5 * cell, 1.0);
    EXPECT_NEAR(needle_x(read(127)), centred + 5 * cell, 1.0);
}

// ---------------------------------------------------------------------------
// Panels

TEST_F(RenderTest, PanelScalesEachGaugeIntoItsRectangle) {
    constexpr uint32_t needle = 0xFF4020;
    grey_background("KAVAirspeed");
    bitmaps.paint(4096, 0, 0, 30, 30, 0); // black on the background is black, not see-through
    bitmaps.paint(4101, 179, 35, 181, 5, needle);
    std::size_t index = gauge("KAVAirspeed");
    panel.tokens().set(61, 150);
    panel.update();
    Renderer renderer(bitmaps);
    // Twice the native size, 20,30 from the panel's corner.
    PlacedGauge placed{&panel.gauge(index), {.x = 20, .y = 30, .width = 942, .height = 940}};
    Image image = renderer.render_panel(1000, 1000, 0x102030, {&placed, 1});
    EXPECT_COLOUR(image, 5, 5, 0x102030);
    EXPECT_COLOUR(image, 990, 990, 0x102030);
    EXPECT_COLOUR(image, 20 + 2 * 10, 30 + 2 * 10, 0x000000);
    EXPECT_COLOUR(image, 20 + 2 * 40, 30 + 2 * 40, face_grey);
    const double toward = direction({235, 231}, {411, 192});
    for (double distance : {30.0, 90.0, 140.0}) {
        auto [x, y] = along({235, 231}, toward, distance);
        EXPECT_COLOUR(image, 20 + 2 * x + 1, 30 + 2 * y + 1, needle);
    }
}

TEST_F(RenderTest, GaugesWithoutAnAreaOnThePictureAreNotDrawn) {
    grey_background("KAVAirspeed");
    std::size_t index = gauge("KAVAirspeed");
    panel.update();
    Renderer renderer(bitmaps, 2);
    const double nothing = std::nan("");
    for (Rect rect : {Rect{10, 10, 0, 50}, Rect{10, 10, 50, -5}, Rect{nothing, 10, 50, 50},
                      Rect{10, 10, nothing, 50}, Rect{1e300, 10, 50, 50}, Rect{-500, 10, 50, 50}}) {
        SCOPED_TRACE(std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                     std::to_string(rect.width) + " x " + std::to_string(rect.height));
        PlacedGauge placed{&panel.gauge(index), rect};
        Image image = renderer.render_panel(100, 80, 0x102030, {&placed, 1});
        for (auto [x, y] : {std::pair{0, 0}, std::pair{30, 30}, std::pair{99, 79}}) {
            EXPECT_COLOUR(image, x, y, 0x102030);
        }
    }
}

bool update_references() {
    const char* flag = std::getenv("KAV_UPDATE_REFERENCE_IMAGES");
    return flag != nullptr && std::string(flag) == "1";
}

TEST(ReferenceImages, WholeGaugesMatchTheirReferenceImages) {
    struct Case {
        const char* gauge;
        std::vector<TokenSetting> settings; // over the cruise state
        const char* file;
    };
    const std::vector<Case> cases = {
        {"KAVAirspeed", {{61, 120.0}}, "airspeed-120kt.png"},
        {"KAVAttitude", {{78, 5.0}, {80, -20.0}}, "attitude-climbing-right-turn.png"},
        {"KAVAltimeter", {{74, 7380.0}, {75, 998.6}}, "altimeter-7380ft.png"},
        {"HSI", {}, "hsi-cruise.png"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.gauge);
        ModuleLibrary fresh(KAV_MODULE_PATH);
        Renderer renderer(fresh.bitmaps());
        Panel alone(fresh);
        PanelLayout layout = row_layout({test.gauge}, gauge_sizes(fresh));
        std::vector<std::size_t> instances =
            run_panel(alone, layout, {.scenario = std::nullopt, .overrides = test.settings});
        Image image = render_layout(renderer, alone, layout, instances);
        std::filesystem::path reference =
            std::filesystem::path(KAV_TEST_DATA) / "render" / test.file;
        if (update_references()) {
            std::filesystem::create_directories(reference.parent_path());
            write_png(image, reference);
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(reference))
            << reference << " is missing; make it with KAV_UPDATE_REFERENCE_IMAGES=1";
        Image expected = Image::read_png(reference);
        ASSERT_EQ(image.width(), expected.width());
        ASSERT_EQ(image.height(), expected.height());
        long total = 0;
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                uint32_t a = image.pixel(x, y);
                uint32_t b = expected.pixel(x, y);
                int worst = 0;
                for (int shift : {0, 8, 16}) {
                    int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                              static_cast<int>((b >> shift) & 0xFF));
                    total += difference;
                    worst = std::max(worst, difference);
                }
                differing += worst > 32 ? 1 : 0;
            }
        }
        const double pixels = static_cast<double>(image.width()) * image.height();
        EXPECT_LT(differing / pixels, 0.003)
            << differing << " pixels differ; if the artwork changed on purpose, remake "
            << reference << " with KAV_UPDATE_REFERENCE_IMAGES=1";
        EXPECT_LT(total / (3 * pixels), 1.0);
    }
}

TEST_F(BenchTest, ScaledGaugesMatchTheirFullSizePicturesReducedByAreaAveraging) {
    // Against each gauge drawn at its native size and reduced by area
    // averaging: the panel as a whole no worse than the bench drew it when
    // it filtered every frame (35.6 dB), and no gauge far off, as a gauge
    // shifted by a pixel or drawn at the wrong scale would be.
    PanelLayout layout = default_panel_layout(gauge_sizes(library));
    std::vector<std::size_t> instances = run_panel(panel, layout, PanelRun{});
    Renderer renderer(library.bitmaps());
    Image picture = render_layout(renderer, panel, layout, instances);
    PictureDifference whole;
    for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
        const LayoutGauge& placed = layout.gauges[entry];
        SCOPED_TRACE(placed.name);
        Image native = renderer.render_gauge(panel.gauge(instances[entry]));
        PictureDifference gauge = difference(picture, placed.x, placed.y,
                                             area_average(native, placed.width, placed.height));
        EXPECT_GT(gauge.psnr(), 28.0);
        whole += gauge;
    }
    EXPECT_GT(whole.psnr(), 35.6);
}

// Every pixel of two pictures alike, exactly.
bool same_pixels(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int32_t y = 0; y < a.height(); ++y) {
        for (int32_t x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << hex(a.pixel(x, y))
                              << " against " << hex(b.pixel(x, y));
                return false;
            }
        }
    }
    return true;
}

std::size_t different_pixels(const Image& a, const Image& b) {
    std::size_t count = 0;
    for (int32_t y = 0; y < a.height(); ++y) {
        for (int32_t x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return count;
}

Image copy_of(const Image& image) {
    Image copy(image.width(), image.height());
    cairo_t* cr = cairo_create(copy.surface());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy.surface());
    return copy;
}

// The first element of `kind` in the chain of gauge `name`, built afresh.
const Element& first_element(Panel& panel, std::string_view name, ElementKind kind) {
    const GaugeInstance& gauge = panel.gauge(panel.add_gauge(name));
    for (std::size_t index = 0;; ++index) {
        const Element& element = element_of(gauge.record(index));
        if (element.kind == kind) {
            return element;
        }
    }
}

TEST_F(BenchTest, TurnedPicturesDrawTheSameSeveralPixelsAStepAsOneAtATime) {
    // The airspeed needle alone and the attitude card through its window, at
    // three scales, turned to angles of every octant and shifted by parts of
    // a pixel, over a picture of many colours, within clips that cut pixels
    // and clips that do not.
    const Element& needle = first_element(panel, "KAVAirspeed", ElementKind::needle);
    const Element& card = first_element(panel, "KAVAttitude", ElementKind::sprite);
    ScaledPictures pictures(library.bitmaps());
    Image background(320, 320);
    for (int32_t y = 0; y < 320; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const uint32_t pixel = static_cast<uint32_t>(x * 0x0305 + y * 0x070100 + x * y);
            std::memcpy(cairo_image_surface_get_data(background.surface()) +
                            y * cairo_image_surface_get_stride(background.surface()) + x * 4,
                        &pixel, sizeof pixel);
        }
    }
    cairo_surface_mark_dirty(background.surface());
    const Rect clips[] = {{0, 0, 320, 320}, {10.25, 20.5, 280.4, 250.75}};
    int drawn = 0;
    for (const Element* element : {&needle, &card}) {
        for (double scale : {0.6, 1.0, 1.37}) {
            const ScaledPicture picture = pictures.get(element->bitmap_id, PictureUse::keyed,
                                                       {scale, scale}, {0, 0}, Light{});
            const std::optional<PlacedWindow> window =
                element == &card ? std::optional(PlacedWindow{
                                       pictures.get(element->bitmap_id + 1, PictureUse::window,
                                                    {scale, scale}, {0.3, 0.6}, Light{}),
                                       40, 35})
                                 : std::nullopt;
            for (double degrees = 3; degrees < 360; degrees += 37) {
                for (const Rect& clip : clips) {
                    SCOPED_TRACE(std::to_string(element->bitmap_id) + " at " +
                                 std::to_string(scale) + ", " + std::to_string(degrees) +
                                 " degrees, clip at " + std::to_string(clip.x));
                    // Target pixels to the picture's: about the target's
                    // centre, a part of a pixel off.
                    cairo_matrix_t to_picture;
                    cairo_matrix_init_translate(&to_picture, 160.3, 158.7);
                    cairo_matrix_rotate(&to_picture, degrees * M_PI / 180);
                    cairo_matrix_scale(&to_picture, scale, scale);
                    cairo_matrix_translate(&to_picture, -120.4, -30.2);
                    ASSERT_EQ(cairo_matrix_invert(&to_picture), CAIRO_STATUS_SUCCESS);
                    Image several = copy_of(background);
                    Image one = copy_of(background);
                    draw_turned(several.surface(), clip, picture, to_picture,
                                window ? &*window : nullptr, Sampling::several_a_step);
                    draw_turned(one.surface(), clip, picture, to_picture,
                                window ? &*window : nullptr, Sampling::one_at_a_time);
                    EXPECT_TRUE(same_pixels(several, one));
                    drawn += different_pixels(several, background) > 0;
                }
            }
        }
    }
    // Every drawing shows some of the picture.
    EXPECT_EQ(drawn, 2 * 3 * 10 * 2);
}

TEST_F(BenchTest, KeptAndThreadedPanelsDrawWhatAFreshDrawingOnOneThreadDraws) {
    // Frames of a steady cruise: the kept panels redraw only the seven gauges
    // that move, the one on four workers sharing the dearest among them in
    // bands, and every picture is the one-thread drawing of a new panel.
    PanelLayout layout = default_panel_layout(gauge_sizes(library));
    std::vector<std::size_t> instances = run_panel(panel, layout, PanelRun{});
    const std::vector<PlacedGauge> placed = placed_gauges(panel, layout, instances);
    Renderer one(library.bitmaps());
    Renderer four(library.bitmaps(), 4);
    PanelCanvas kept_on_one =
        one.panel_canvas(layout.width, layout.height, layout.background, placed);
    PanelCanvas kept_on_four =
        four.panel_canvas(layout.width, layout.height, layout.background, placed);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame > 0) {
            set_tokens(panel.tokens(), cruise_motion(frame));
            panel.update();
        }
        const std::size_t expected = frame == 0 ? layout.gauges.size() : 7;
        Image fresh = one.render_panel(layout.width, layout.height, layout.background, placed);
        EXPECT_EQ(kept_on_four.refresh(), expected);
        EXPECT_EQ(kept_on_one.refresh(), expected);
        EXPECT_TRUE(same_pixels(kept_on_four.image(), fresh));
        EXPECT_TRUE(same_pixels(kept_on_one.image(), fresh));
        EXPECT_TRUE(same_pixels(
            four.render_panel(layout.width, layout.height, layout.background, placed), fresh));
    }
}

TEST_F(BenchTest, FacesShownLargerAreDrawnFromTheirPaintingAtThatSize) {
    // The airspeed indicator at twice its size: below its needle's reach the
    // picture is exactly its face painted at twice the size; as a whole it
    // comes far closer to the gauge drawn at four times the size and reduced
    // by area averaging than the same drawing from its bitmaps enlarged,
    // which is all a renderer without the painters has.
    const std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    panel.update(18);
    PaintedBitmaps painted(library.linkage(), library.bitmaps());
    const Bitmap& face = *painted.painted(4096, {2, 2});
    ASSERT_EQ(face.width, 942);
    Renderer sharp(library);
    Image image = sharp.render_gauge(panel.gauge(airspeed), {}, 2);
    ASSERT_EQ(image.width(), 942);
    // Rows 720 to 900 hold the 40 and 200 numerals and the lower screws; the
    // needle, at 110 knots, points up.
    for (int y = 720; y < 900; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, y), face.pixels[std::size_t(y) * face.width + x])
                << "pixel " << x << "," << y;
        }
    }
    const Image reference = area_average(sharp.render_gauge(panel.gauge(airspeed), {}, 4),
                                         image.width(), image.height());
    Renderer enlarging(library.bitmaps());
    const double sharp_psnr = difference(image, 0, 0, reference).psnr();
    const double enlarged_psnr =
        difference(enlarging.render_gauge(panel.gauge(airspeed), {}, 2), 0, 0, reference).psnr();
    EXPECT_GT(sharp_psnr, enlarged_psnr + 5) << sharp_psnr << " against " << enlarged_psnr;
}

TEST_F(BenchTest, EnlargedPanelsAndPanelsAtNightDrawTheSameOnAnyNumberOfWorkers) {
    // Gauges enlarged (their faces painted afresh), two of them sharing
    // pixels at fractions of a pixel, by day and in two lights at night: a
    // kept panel on four workers, sharing the dearest gauges in bands, draws
    // a fresh one-thread drawing frame after frame as the lights change.
    std::vector<std::size_t> gauges;
    for (const char* name : {"KAVAirspeed", "KAVAttitude", "HSI", "KAVRadioNav1", "KAVSwitches"}) {
        gauges.push_back(panel.add_gauge(name));
    }
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    panel.update(18);
    const Rect rects[] = {{10.5, 20.25, 600.3, 599.9},
                          {400.75, 300, 500, 500.5},
                          {950, 10, 500, 467.5},
                          {0, 900, 1200, 265.8},
                          {0, 1180, 1590, 216}};
    std::vector<PlacedGauge> placed;
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        placed.push_back({&panel.gauge(gauges[index]), rects[index]});
    }
    Renderer one(library);
    Renderer four(library, 4);
    PanelCanvas kept = four.panel_canvas(1600, 1400, 0x2B2F33, placed);
    const Lamps lamps[] = {
        {},
        {.night = true, .instruments = 0.5, .panel = 0.25},
        {.night = true, .instruments = 1, .panel = 1},
    };
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        set_tokens(panel.tokens(), cruise_motion(frame + 1));
        panel.update();
        EXPECT_EQ(kept.refresh(lamps[frame]), placed.size());
        EXPECT_TRUE(same_pixels(kept.image(),
                                one.render_panel(1600, 1400, 0x2B2F33, placed, lamps[frame])));
    }
}

TEST_F(BenchTest, GaugesThatSharePixelsAreRedrawnTogether) {
    // The attitude indicator over a corner of the airspeed indicator, both
    // at fractions of a pixel, and a tachometer apart: a change to either of
    // the two redraws both, and the panel's paint shows through their
    // partly covered edges as on a fresh picture.
    std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    std::size_t attitude = panel.add_gauge("KAVAttitude");
    std::size_t rpm = panel.add_gauge("KAVRPM");
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    panel.update(18);
    const std::vector<PlacedGauge> placed = {
        {&panel.gauge(airspeed), {.x = 10.5, .y = 20.25, .width = 300.3, .height = 299.9}},
        {&panel.gauge(attitude), {.x = 200.75, .y = 150, .width = 200, .height = 200.5}},
        {&panel.gauge(rpm), {.x = 450, .y = 10, .width = 150, .height = 150}},
    };
    Renderer one(library.bitmaps());
    Renderer three(library.bitmaps(), 3);
    PanelCanvas kept = three.panel_canvas(620, 400, 0x2B2F33, placed);
    EXPECT_EQ(kept.refresh(), 3u);
    struct Step {
        uint32_t token;
        double value;
        std::size_t drawn;
    };
    const Step steps[] = {{61, 150, 2}, {80, -25, 2}, {700, 2800, 1}, {341, 20, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE("token " + std::to_string(step.token));
        panel.tokens().set(step.token, step.value);
        panel.update(18); // time for the needles to get there
        EXPECT_EQ(kept.refresh(), step.drawn);
        EXPECT_TRUE(same_pixels(kept.image(), one.render_panel(620, 400, 0x2B2F33, placed)));
    }
}

TEST_F(BenchTest, DefaultPanelPlacesEveryGaugeOnceInsideThePanel) {
    PanelLayout layout = default_panel_layout(gauge_sizes(library));
    std::vector<std::string> placed;
    for (const LayoutGauge& gauge : layout.gauges) {
        placed.push_back(gauge.name);
        EXPECT_GE(gauge.x, 0);
        EXPECT_LE(gauge.x + gauge.width, layout.width);
    }
    std::vector<std::string> table = library.gauge_names();
    std::sort(placed.begin(), placed.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(placed, table);
    // No two gauges overlap.
    for (std::size_t a = 0; a < layout.gauges.size(); ++a) {
        for (std::size_t b = a + 1; b < layout.gauges.size(); ++b) {
            const LayoutGauge& one = layout.gauges[a];
            const LayoutGauge& two = layout.gauges[b];
            bool apart = one.x + one.width <= two.x || two.x + two.width <= one.x ||
                         one.y + one.height <= two.y || two.y + two.height <= one.y;
            EXPECT_TRUE(apart) << one.name << " overlaps " << two.name;
        }
    }
}

// The default panel's place for each gauge, by name.
std::map<std::string, LayoutGauge> default_places(const ModuleLibrary& library) {
    std::map<std::string, LayoutGauge> places;
    for (const LayoutGauge& gauge : default_panel_layout(gauge_sizes(library)).gauges) {
        places.emplace(gauge.name, gauge);
    }
    return places;
}

// The diameter of a round instrument's black face, in its background's
// pixels: the widest span of face-black across the rows of the bitmap's
// middle third (the bezel round it is lit, only its lower right going as
// dark; knobs below the face may be as black).
double face_diameter(const Bitmap& background) {
    auto face_black = [](uint32_t colour) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((colour >> shift) & 0xFF) - 0x0C) > 3) {
                return false;
            }
        }
        return true;
    };
    int widest = 0;
    for (int32_t y = background.height / 3; y < background.height * 2 / 3; ++y) {
        int32_t left = -1, right = -1;
        for (int32_t x = 0; x < background.width; ++x) {
            if (face_black(background.pixels[std::size_t(y) * background.width + x])) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        widest = std::max(widest, right - left + 1);
    }
    return widest;
}

TEST_F(BenchTest, DefaultPanelDrawsInstrumentsOfOneSizeAtOneDialDiameter) {
    const std::map<std::string, LayoutGauge> places = default_places(library);
    // The dial diameter each gauge's face has on the panel.
    auto dial = [&](const std::string& name) {
        const Bitmap& background =
            *library.bitmaps().find(library.find_gauge(name).elements[0]->bitmap_id);
        return face_diameter(background) * places.at(name).width / background.width;
    };
    const std::vector<std::vector<std::string>> sizes = {
        // 3 1/8 inch: the six flight instruments, the HSI among them, the
        // tachometer and the course indicator.
        {"KAVAirspeed", "KAVAttitude", "KAVAltimeter", "KAVTurn", "HSI", "KAVVSI", "KAVRPM",
         "KAVOBS"},
        // 2 1/4 inch: the engine dials and the G meter.
        {"KAVEGTOAT", "KAVAmpVolt", "KAVFuel", "KAVFuelFlow", "KAVFuelPressCHT", "KAVOil", "KAVG"},
    };
    for (const auto& group : sizes) {
        const double expected = dial(group.front());
        for (const std::string& name : group) {
            SCOPED_TRACE(name);
            EXPECT_NEAR(dial(name), expected, 1.5);
        }
    }
    EXPECT_NEAR(dial("KAVEGTOAT") / dial("KAVAirspeed"), 0.7, 0.03);
}

TEST_F(BenchTest, DefaultPanelAlignsItsRowsAndColumnsAndKeepsGaugesApart) {
    const std::map<std::string, LayoutGauge> places = default_places(library);
    auto middle_x = [&](const char* name) {
        return places.at(name).x + places.at(name).width / 2.0;
    };
    auto middle_y = [&](const char* name) {
        return places.at(name).y + places.at(name).height / 2.0;
    };
    using Line = std::vector<const char*>;
    for (const Line& row :
         {Line{"KAVAirspeed", "KAVAttitude", "KAVAltimeter"}, Line{"KAVTurn", "HSI", "KAVVSI"},
          Line{"KAVCOMPANNUNC", "KAVGPSNAV"},
          Line{"KAVFLAPSELECTOR", "KAVFLAPINDICATOR", "KAVG", "KAVRPM", "KAVOBS", "KAVGPS"}}) {
        for (const char* name : row) {
            EXPECT_NEAR(middle_y(name), middle_y(row.front()), 1.0) << name;
        }
    }
    for (const Line& column :
         {Line{"KAVAirspeed", "KAVTurn", "KAVRPM"}, Line{"KAVAttitude", "HSI", "KAVOBS"},
          Line{"KAVAltimeter", "KAVVSI", "KAVGPS"}, Line{"KAVAmpVolt", "KAVFuelFlow", "KAVG"}}) {
        for (const char* name : column) {
            EXPECT_NEAR(middle_x(name), middle_x(column.front()), 1.0) << name;
        }
    }
    // Every gauge at least 19 pixels from its neighbours (20, rounded) and
    // 30 from the panel's edge.
    PanelLayout layout = default_panel_layout(gauge_sizes(library));
    for (const LayoutGauge& one : layout.gauges) {
        SCOPED_TRACE(one.name);
        EXPECT_GE(std::min({one.x, one.y, layout.width - one.x - one.width,
                            layout.height - one.y - one.height}),
                  29);
        for (const LayoutGauge& two : layout.gauges) {
            if (&one == &two) {
                continue;
            }
            const int32_t across =
                std::max(one.x - (two.x + two.width), two.x - (one.x + one.width));
            const int32_t down =
                std::max(one.y - (two.y + two.height), two.y - (one.y + one.height));
            EXPECT_GE(std::max(across, down), 19) << two.name;
        }
    }
    // The switch strip at its native size, which is as sharp as it is drawn.
    EXPECT_EQ(places.at("KAVSwitches").width, 1060);
    EXPECT_EQ(places.at("KAVSwitches").height, 144);
}

// The shortest distance between two gauges' boxes, 0 where they touch.
double distance_between(const LayoutGauge& one, const LayoutGauge& two) {
    const double across = std::max({0, one.x - (two.x + two.width), two.x - (one.x + one.width)});
    const double down = std::max({0, one.y - (two.y + two.height), two.y - (one.y + one.height)});
    return std::hypot(across, down);
}

// The NAV/GPS annunciator says which source the HSI shows, and the compass
// slaving control slaves and slews its card: both stood 350 to 400 pixels
// from it, by the switch strip. On a trainer's panel they stand by it,
// within half a dial (126 pixels) of its case.
TEST_F(BenchTest, DefaultPanelPutsTheHsisAnnunciatorsByIt) {
    const std::map<std::string, LayoutGauge> places = default_places(library);
    for (const char* annunciator : {"KAVGPSNAV", "KAVCOMPANNUNC"}) {
        EXPECT_LE(distance_between(places.at(annunciator), places.at("HSI")), 126) << annunciator;
    }
}

// Every unit of the radio stack one width, the UHF and COMM 1 heads side by
// side filling it: across the stack, at every height a unit stands at, no
// gap but the 20 pixels between neighbours (the DME, drawn narrower and
// centred, left 92 pixels empty either side of it).
TEST_F(BenchTest, DefaultPanelRadioStackIsOneWidthWithoutGaps) {
    const std::map<std::string, LayoutGauge> places = default_places(library);
    const std::vector<const LayoutGauge*> stack = {
        &places.at("KAVRadioAudio"), &places.at("KAVRadioNav2"), &places.at("KAVRadioNav1"),
        &places.at("KAVRadioXpndr"), &places.at("KAVDME"),       &places.at("KAVUHF"),
        &places.at("KAVComm1")};
    const LayoutGauge& nav1 = places.at("KAVRadioNav1");
    const int32_t left = nav1.x, right = nav1.x + nav1.width;
    int32_t top = stack.front()->y, bottom = top;
    for (const LayoutGauge* unit : stack) {
        top = std::min(top, unit->y);
        bottom = std::max(bottom, unit->y + unit->height);
    }
    int rows = 0;
    for (int32_t y = top; y < bottom; ++y) {
        // The stack's units across this row of pixels, left to right.
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (const LayoutGauge* unit : stack) {
            if (unit->y <= y && y < unit->y + unit->height) {
                spans.push_back({unit->x, unit->x + unit->width});
            }
        }
        if (spans.empty()) {
            continue; // between two units, one above the other
        }
        ++rows;
        std::ranges::sort(spans);
        SCOPED_TRACE("at y " + std::to_string(y));
        EXPECT_EQ(spans.front().first, left);
        EXPECT_EQ(spans.back().second, right);
        for (std::size_t index = 1; index < spans.size(); ++index) {
            EXPECT_LE(spans[index].first - spans[index - 1].second, 20);
        }
    }
    EXPECT_GT(rows, (bottom - top) * 8 / 10);
}

TEST_F(BenchTest, PanelLayoutFilesAreRejectedWithTheirLineAndFault) {
    const std::map<std::string, Size> sizes = gauge_sizes(library);
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "my.panel:1: the file has no \"panel WIDTH HEIGHT COLOUR\" line"},
        {"panel 800 600 #101010\n", "my.panel:2: the panel places no gauge"},
        {"# a comment\npanel 800 600\n", "my.panel:2: \"panel\" takes WIDTH HEIGHT COLOUR"},
        {"panel 800 600 #10101\n", "my.panel:1: colour \"#10101\" is not #RRGGBB"},
        {"panel 800 600 #1010G0\n", "my.panel:1: colour \"#1010G0\" is not #RRGGBB"},
        {"panel 0 600 #101010\n", "my.panel:1: width 0 is out of range 1 to 16384"},
        {"panel 800 six #101010\n", "my.panel:1: height \"six\" is not a whole number"},
        {"panel 800 600 #101010\npanel 800 600 #101010\n",
         "my.panel:2: a second \"panel\" line (the first is line 1)"},
        {"gauge KAVAirspeed 0 0\n", "my.panel:1: a \"gauge\" line before the \"panel\" line"},
        {"panel 800 600 #101010\n\ngauge KAVAirspd 0 0\n",
         "my.panel:3: unknown gauge \"KAVAirspd\" (gauges: "},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 200 200 200\n",
         "my.panel:2: \"gauge\" takes NAME X Y, NAME X Y WIDTH, NAME X Y WIDTH HEIGHT or NAME X Y "
         "scale S"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale\n",
         "my.panel:2: \"scale\" takes a number, as in \"gauge KAVAirspeed 0 0 scale 0.5\""},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale 0\n",
         "my.panel:2: scale 0 is out of range: above 0, at most 64"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale -0.5\n",
         "my.panel:2: scale -0.5 is out of range"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale nan\n",
         "my.panel:2: scale nan is out of range"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale 1e-1\n",
         "my.panel:2: scale \"1e-1\" is not a decimal number"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale 0,5\n",
         "my.panel:2: scale \"0,5\" is not a decimal number"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 200.5\n",
         "my.panel:2: width \"200.5\" is not a whole number"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 zoom 2\n",
         "my.panel:2: width \"zoom\" is not a whole number"},
        // Too large for any panel: the height the width's proportions give.
        {"panel 800 600 #101010\ngauge KAVFLAPSELECTOR 0 0 16384\n",
         "my.panel:2: gauge KAVFLAPSELECTOR would be 16384 x 56541, larger than 16384 pixels"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 scale 40\n",
         "my.panel:2: gauge KAVAirspeed would be 18840 x 18800, larger than 16384 pixels"},
        {"panel 800 600 #101010\ngauge HSI 501 0 scale 0.75\n",
         "my.panel:2: gauge HSI at 501,0, 300 x 281, reaches past the panel's 800 x 600"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 10 0.5\n",
         "my.panel:2: y \"0.5\" is not a whole number"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 400 200\n",
         "my.panel:2: gauge KAVAirspeed at 400,200, 471 x 470, reaches past the panel's 800 x "
         "600"},
        {"panel 800 600 #101010\ngauge KAVAirspeed -1 0 200 200\n",
         "my.panel:2: gauge KAVAirspeed at -1,0, 200 x 200, reaches past"},
        {"panel 800 600 #101010\ngauge KAVAirspeed 0 0 200 200 # the airspeed\n",
         "my.panel:2: \"gauge\" takes NAME X Y"},
        {"panel 800 600 #101010\ndial KAVAirspeed 0 0\n", "my.panel:2: unknown line \"dial\""},
        // Words echoed safely: control bytes and bytes that are not UTF-8 escaped.
        {"\x1B[2Jpanel 800 600 #101010\n", "my.panel:1: unknown line \"\\x1B[2Jpanel\""},
        {"panel 800 600 #101010\ngauge KAV\xFF\xC2\x9B\xC3\xA9 0 0\n",
         "my.panel:2: unknown gauge \"KAV\\xFF\\xC2\\x9B\xC3\xA9\" (gauges: "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        try {
            parse_panel_layout(test.text, "my.panel", sizes);
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.message));
        }
    }
    try {
        load_panel_layout("/dev/zero", sizes, {.max_bytes = 1 << 20});
        ADD_FAILURE() << "/dev/zero accepted";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), HasSubstr("/dev/zero: larger than the 1048576 bytes"));
    }
    PanelLayout good = parse_panel_layout("  # two airspeeds and an HSI\r\npanel 1000 500 "
                                          "#2B2F33\ngauge KAVAirspeed 0 0\n\tgauge KAVAirspeed "
                                          "480 0 235 235\ngauge HSI 600 240 200 187",
                                          "my.panel", sizes);
    EXPECT_EQ(good.background, 0x2B2F33u);
    ASSERT_EQ(good.gauges.size(), 3u);
    EXPECT_EQ(good.gauges[0].width, 471);
    EXPECT_EQ(good.gauges[1].x, 480);
    EXPECT_EQ(good.gauges[1].height, 235);
    EXPECT_EQ(good.gauges[2].line, 5);
}

TEST_F(BenchTest, PanelLayoutsGiveSizesInTheGaugesOwnProportions) {
    // Backgrounds: KAVAirspeed 471 x 470, HSI 400 x 374, KAVFLAPSELECTOR
    // 102 x 352; sizes worked out by hand, to the nearest pixel.
    struct Case {
        const char* line;
        int32_t width;
        int32_t height;
        SizeForm form;
    };
    const Case cases[] = {
        {"gauge HSI 10 20", 400, 374, SizeForm::native},
        {"gauge HSI 10 20 200", 200, 187, SizeForm::width},
        {"gauge HSI 10 20 201", 201, 188, SizeForm::width},           // 187.935
        {"gauge KAVAirspeed 10 20 235", 235, 235, SizeForm::width},   // 234.501
        {"gauge KAVFLAPSELECTOR 10 20 51", 51, 176, SizeForm::width}, // exactly
        {"gauge KAVFLAPSELECTOR 10 20 1", 1, 3, SizeForm::width},     // 3.451
        {"gauge HSI 10 20 scale 0.5", 200, 187, SizeForm::scale},
        {"gauge KAVAirspeed 10 20 scale 0.25", 118, 118, SizeForm::scale}, // 117.75, 117.5
        {"gauge KAVAirspeed 10 20 scale 2", 942, 940, SizeForm::scale},
        {"gauge KAVAirspeed 10 20 scale 0.0001", 1, 1, SizeForm::scale}, // never below a pixel
        {"gauge HSI 10 20 300 100", 300, 100, SizeForm::width_height},
    };
    const std::map<std::string, Size> sizes = gauge_sizes(library);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        const PanelLayout layout = parse_panel_layout(
            "panel 1000 1000 #101010\n" + std::string(test.line), "my.panel", sizes);
        ASSERT_EQ(layout.gauges.size(), 1u);
        const LayoutGauge& gauge = layout.gauges[0];
        EXPECT_EQ(gauge.x, 10);
        EXPECT_EQ(gauge.y, 20);
        EXPECT_EQ(gauge.width, test.width);
        EXPECT_EQ(gauge.height, test.height);
        EXPECT_EQ(gauge.form, test.form);
    }
}

TEST_F(BenchTest, ScenarioStepsActOnTheLayoutsInstancesAfterTheCruiseState) {
    // The layout's second Nav1 is the scenario's second Nav1; the Nav2 head
    // is not in the scenario and gets an instance of its own.
    std::map<std::string, Size> sizes = gauge_sizes(library);
    PanelLayout layout = row_layout({"KAVRadioNav1", "KAVRadioNav2", "KAVRadioNav1"}, sizes);
    PanelRun run{.scenario = parse_scenario(R"({"gauges": ["KAVRadioNav1", "KAVRadioNav1"],
        "steps": [{"set": {"872": "0x1130"}}]})",
                                            "test scenario"),
                 .overrides = {{24, 0x0800u}},
                 .updates = 1};
    std::vector<std::size_t> instances = run_panel(panel, layout, run);
    EXPECT_EQ(instances, (std::vector<std::size_t>{0, 2, 1}));
    EXPECT_EQ(results(0)[1].text, "108.00"); // the override, over the cruise state
    EXPECT_EQ(results(0)[2].text, "111.30"); // the scenario, over the cruise state
    EXPECT_EQ(results(2)[3].text, "124.75"); // the cruise state's COMM 2
}

TEST(Images, AreWrittenCompletelyOrNotAtAll) {
    TemporaryDirectory scratch;
    const std::filesystem::path& directory = scratch.path();
    Image small(4, 3);
    write_png(small, directory / "out.png");
    Image larger(8, 6);
    write_png(larger, directory / "out.png");
    EXPECT_EQ(Image::read_png(directory / "out.png").width(), 8);
    EXPECT_THROW(write_png(larger, directory / "missing" / "out.png"), BenchError);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"out.png"});
}

TEST(Images, PngFilesHoldExactlyTheirPixelsOnAnyNumberOfWorkers) {
    // Tall enough for several strips of rows; colours that do not repeat.
    Image picture(701, 523);
    cairo_surface_flush(picture.surface());
    unsigned char* data = cairo_image_surface_get_data(picture.surface());
    const int stride = cairo_image_surface_get_stride(picture.surface());
    for (int32_t y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < picture.width(); ++x) {
            row[x] = (static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) & 0x00FFFFFF) |
                     (x > 300 && y < 100 ? 0 : 0x00102030);
        }
    }
    cairo_surface_mark_dirty(picture.surface());
    WorkerPool workers(3);
    const std::vector<unsigned char> alone = encode_png(picture);
    EXPECT_EQ(encode_png(picture, &workers), alone);

    TemporaryDirectory scratch;
    const Image dot(1, 1);
    for (const Image* image : {static_cast<const Image*>(&picture), &dot}) {
        const std::filesystem::path file = scratch.path() / "picture.png";
        write_png(*image, file, &workers);
        EXPECT_TRUE(same_pixels(Image::read_png(file), *image));
    }
}

TEST(WorkerPools, RunEveryJobOnceAndPassOnAFaultAfterTheBatch) {
    for (unsigned size : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(size) + " workers");
        WorkerPool workers(size);
        EXPECT_EQ(workers.size(), size);
        std::vector<std::atomic<int>> runs(500);
        std::atomic<bool> worker_in_range = true;
        workers.run(runs.size(), [&](std::size_t job, unsigned worker) {
            ++runs[job];
            worker_in_range = worker_in_range && worker < size;
        });
        EXPECT_TRUE(std::ranges::all_of(runs, [](const auto& count) { return count == 1; }));
        EXPECT_TRUE(worker_in_range);

        std::atomic<int> ran = 0;
        EXPECT_THROW(workers.run(100,
                                 [&](std::size_t job, unsigned) {
                                     ++ran;
                                     if (job % 40 == 7) {
                                         throw BenchError("job " + std::to_string(job));
                                     }
                                 }),
                     BenchError);
        EXPECT_EQ(ran, 100) << "the other jobs still run";
        std::atomic<int> after = 0;
        workers.run(10, [&](std::size_t, unsigned) { ++after; });
        EXPECT_EQ(after, 10) << "and the pool goes on working";
    }
}

// ---------------------------------------------------------------------------
// Command line

TEST(RenderCommand, DrawsTheDefaultPanelOrChosenGauges) {
    TemporaryDirectory scratch;
    const std::filesystem::path& directory = scratch.path();
    struct Case {
        std::string arguments;
        int width;
        int height;
    };
    const Case cases[] = {
        {"", 2031, 1275},
        {"--gauge KAVAirspeed --set 61=150 --updates 2", 471, 470},
        {"--gauge KAVAirspeed --gauge HSI", 471 + 16 + 400, 470},
        {"--gauge KAVAirspeed --scale 2", 942, 940},
        {"--scale 0.5 --lighting night", 1016, 638},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments);
        std::filesystem::path out = directory / "out.png";
        std::filesystem::remove(out);
        CommandResult result = kavbench("render " + test.arguments + " -o " + out.string());
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr("wrote " + out.string()));
        Image image = Image::read_png(out);
        EXPECT_EQ(image.width(), test.width);
        EXPECT_EQ(image.height(), test.height);
    }
}

// One load of the module serves the whole command: the hotspots' legends
// learnt by clicking every control, the frames counted, the panel drawn.
TEST(RenderCommand, LoadsTheModuleOnce) {
    TemporaryDirectory scratch;
    const std::filesystem::path scenario = scratch.path() / "s.json";
    std::ofstream(scenario) << R"({"gauges": [], "panel": "default", "steps": [
        {"update": 3}, {"dump": "one"}, {"click": {"panel": [900, 300]}}, {"update": 2},
        {"dump": "two"}]})";
    const auto [status, loads] =
        module_loads("render --overlay hotspots --scenario " + quoted(scenario) + " --frames " +
                     quoted(scratch.path() / "frames") + " -o " + quoted(scratch.path() / "p.png"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(loads, 1u);
}

TEST(RenderCommand, StartsFromTheStateAndSettingsRunDoes) {
    TemporaryDirectory scratch;
    // The PNG file's bytes, which the same picture always encodes to.
    auto picture = [&](const std::string& options) {
        const std::filesystem::path out = scratch.path() / "airspeed.png";
        CommandResult result =
            kavbench("--passive render --gauge KAVAirspeed " + options + " -o " + out.string());
        EXPECT_EQ(result.status, 0) << result.output;
        std::ifstream file(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string cruise = picture("");
    EXPECT_NE(picture("--state zero"), cruise);
    // The cruise state's airspeed, the one token the gauge reads.
    EXPECT_EQ(picture("--state zero --set airspeed=110"), cruise);
}

TEST(RenderCommand, FaultsWriteNoImage) {
    TemporaryDirectory scratch;
    const std::filesystem::path& directory = scratch.path();
    std::filesystem::path layout = directory / "bad.panel";
    std::ofstream(layout) << "panel 800 600 #000000\ngauge KAVAirspeed 500 0\n";
    std::filesystem::path own_panel = directory / "own.json";
    std::ofstream(own_panel) << R"({"panel": "default", "steps": []})";
    std::filesystem::path out = directory / "out.png";
    const std::pair<std::string, std::string> cases[] = {
        {"--set 61", "--set 61: no \"=\""},
        {"--state dusk", "--state"},
        {"--scenario " + own_panel.string() + " --panel " + layout.string(),
         "--panel: the scenario " + own_panel.string() + " names its own panel"},
        {"--panel " + layout.string(), layout.string() + ":2: gauge KAVAirspeed"},
        {"--panel /nonexistent.panel", "/nonexistent.panel: cannot read the file"},
        {"--gauge KAVNothing", "--gauge: unknown gauge \"KAVNothing\""},
        {"--scenario /nonexistent.json", "/nonexistent.json: cannot read"},
        {"--scale 9", "--scale: Value 9 not in range"},
        {"--lighting dusk", "--lighting: dusk not in {day,night}"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        CommandResult result = kavbench("render " + arguments + " -o " + out.string());
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.output, HasSubstr(message));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Output files are written whole through a file of their own, never through a
// link or over something that is not a regular file, and a command writing
// several files moves none into place unless all are written.
TEST(RenderCommand, OutputsAreWrittenWholeAndNeverThroughLinks) {
    TemporaryDirectory scratch;
    const std::filesystem::path& directory = scratch.path();
    const std::filesystem::path victim = directory / "victim.txt";
    std::ofstream(victim) << "keep me";
    const std::filesystem::path link = directory / "out.png";
    std::filesystem::create_symlink(victim, link);
    CommandResult linked = kavbench("render --gauge KAVAirspeed -o " + link.string());
    EXPECT_EQ(linked.status, 2);
    EXPECT_THAT(linked.output, HasSubstr(link.string() + ": not a regular file"));
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    const std::filesystem::path fifo = directory / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THAT(kavbench("render --gauge KAVAirspeed -o " + fifo.string()).output,
                HasSubstr(fifo.string() + ": not a regular file"));

    CommandResult missing =
        kavbench("render --gauge KAVAirspeed -o " + (directory / "none" / "x.png").string());
    EXPECT_THAT(missing.output, HasSubstr("cannot be created: No such file or directory"));

    // A contact sheet that cannot be put in place: none of the 184 bitmaps
    // move into the folder either, and nothing is left behind.
    const std::filesystem::path bitmaps = directory / "bitmaps";
    std::filesystem::create_directories(bitmaps / "contact-sheet.png");
    CommandResult refused = kavbench("bitmaps -o " + bitmaps.string());
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.output, HasSubstr("contact-sheet.png: not a regular file"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(bitmaps)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // Every file in place at once, readable as usual.
    ASSERT_EQ(kavbench("render --gauge KAVAirspeed -o " + (directory / "ok.png").string()).status,
              0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(directory / "ok.png").permissions()),
              0666 & ~mask);
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    }
}

TEST(GalleryCommand, DrawsEveryGaugeAndAContactSheet) {
    TemporaryDirectory scratch;
    const std::filesystem::path directory = scratch.path() / "gallery";
    CommandResult result = kavbench("gallery -o " + directory.string());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Image::read_png(directory / "KAVAirspeed.png").width(), 471);
    EXPECT_EQ(Image::read_png(directory / "HSI.png").height(), 374);
    EXPECT_EQ(Image::read_png(directory / "KAVGPSNAV.png").width(), 96);
    // The sheet shows the gauges as the default panel sizes them, in rows as
    // wide as that panel.
    EXPECT_EQ(Image::read_png(directory / "contact-sheet.png").width(), 2031);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++files;
    }
    EXPECT_EQ(files, 29);
    // At a scale, every picture that many times its size.
    result = kavbench("gallery --scale 0.5 -o " + directory.string());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Image::read_png(directory / "KAVAirspeed.png").width(), 236);
    EXPECT_EQ(Image::read_png(directory / "contact-sheet.png").width(), 1016);
}

} // namespace
} // namespace kav::bench
