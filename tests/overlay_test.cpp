// The overlays through kavbench on the real KAV.gau: every mouse rectangle
// and every string box of the module's records outlined where it lies, on
// each gauge alone and through a scaled layout, probed pixel by pixel; the
// legend's lines as the catalogue gives them.
#include "command_support.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/gauge_catalogue.h"
#include "bench/host/mouse_checks.h"
#include "bench/host/panel_layout.h"
#include "bench/render/image.h"
#include "bench/render/layout_picture.h"
#include "bench/render/overlays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Where a gauge is drawn on a picture: its top-left and its drawn size.
struct Drawn {
    double x, y, width, height;
};

// A box of a gauge's pixels, x, y, width, height.
struct GaugeBox {
    int32_t x, y, width, height;
};

// The boxes each outline should cover: every mouse entry with a box (a child,
// or a parent whose box is not the whole gauge), or every string element's.
std::vector<GaugeBox> rectangle_boxes(const GaugeHeader& header) {
    std::vector<GaugeBox> boxes;
    for (const MouseRect& rect : walk_mouse_list(header.mouse_rects).entries) {
        if (rect.entry == MouseEntry::child ||
            (rect.entry == MouseEntry::parent && !covers_whole_gauge(rect))) {
            boxes.push_back({rect.x, rect.y, rect.width, rect.height});
        }
    }
    return boxes;
}

std::vector<GaugeBox> string_boxes(const GaugeHeader& header) {
    std::vector<GaugeBox> boxes;
    for (const Element* element : element_chain(header)) {
        if (element->kind == ElementKind::string) {
            const auto& string = *reinterpret_cast<const StringElement*>(element);
            boxes.push_back(
                {element->position.x, element->position.y, string.box_width, string.box_height});
        }
    }
    return boxes;
}

// Probes the middle of each edge of every box's outline, the box clipped to
// the gauge and placed through `drawn`, each edge rounded to whole pixels.
void expect_outlines(const Image& picture, const std::vector<GaugeBox>& boxes, Size gauge,
                     const Drawn& drawn, uint32_t colour, const std::string& what) {
    const double scale_x = drawn.width / gauge.width;
    const double scale_y = drawn.height / gauge.height;
    for (const GaugeBox& box : boxes) {
        const int32_t left = std::max(box.x, 0);
        const int32_t top = std::max(box.y, 0);
        const int32_t right = std::min(box.x + box.width, gauge.width);
        const int32_t bottom = std::min(box.y + box.height, gauge.height);
        if (right <= left || bottom <= top) {
            continue;
        }
        const auto x0 = static_cast<int32_t>(std::lround(drawn.x + left * scale_x));
        const auto x1 = static_cast<int32_t>(std::lround(drawn.x + right * scale_x));
        const auto y0 = static_cast<int32_t>(std::lround(drawn.y + top * scale_y));
        const auto y1 = static_cast<int32_t>(std::lround(drawn.y + bottom * scale_y));
        SCOPED_TRACE(what + " box " + std::to_string(box.x) + "," + std::to_string(box.y) + " " +
                     std::to_string(box.width) + " x " + std::to_string(box.height));
        const int32_t middle_x = (x0 + x1) / 2;
        const int32_t middle_y = (y0 + y1) / 2;
        EXPECT_EQ(picture.pixel(x0, middle_y), colour) << "left edge at " << x0;
        EXPECT_EQ(picture.pixel(x1 - 1, middle_y), colour) << "right edge at " << x1 - 1;
        EXPECT_EQ(picture.pixel(middle_x, y0), colour) << "top edge at " << y0;
        EXPECT_EQ(picture.pixel(middle_x, y1 - 1), colour) << "bottom edge at " << y1 - 1;
    }
}

TEST(Overlays, OutlineEveryRectangleAndStringBoxOfEveryGaugeWhereItLies) {
    TemporaryDirectory scratch;
    const std::filesystem::path plain = scratch.path() / "plain";
    const std::filesystem::path hotspots = scratch.path() / "hotspots";
    const std::filesystem::path text = scratch.path() / "text";
    ASSERT_EQ(kavbench("gallery -o " + plain.string()).status, 0);
    const CommandResult drawn = kavbench("gallery --overlay hotspots -o " + hotspots.string());
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    ASSERT_EQ(kavbench("gallery --overlay text -o " + text.string()).status, 0);

    ModuleLibrary library(KAV_MODULE_PATH);
    for (GaugeHeader* header : library.gauges()) {
        SCOPED_TRACE(header->name);
        const Size size = check_gauge_bitmaps(*header, library.bitmaps());
        const std::string file = std::string(header->name) + ".png";
        const Image bare = Image::read_png(plain / file);
        const Image outlined = Image::read_png(hotspots / file);
        // The legend goes under the picture, which stays where it was.
        EXPECT_GT(outlined.height(), size.height);
        EXPECT_GE(outlined.width(), size.width);
        const Drawn alone{0, 0, double(size.width), double(size.height)};
        const std::vector<GaugeBox> rectangles = rectangle_boxes(*header);
        expect_outlines(outlined, rectangles, size, alone, hotspot_colour, "rectangle");
        // The colour is the outline's, not the artwork's.
        for (const GaugeBox& box : rectangles) {
            const int32_t x = std::clamp(box.x, 0, size.width - 1);
            const int32_t y = std::clamp(box.y + box.height / 2, 0, size.height - 1);
            EXPECT_NE(bare.pixel(x, y), hotspot_colour);
        }
        expect_outlines(Image::read_png(text / file), string_boxes(*header), size, alone,
                        text_box_colour, "string");
    }
}

TEST(Overlays, FollowTheLayoutsScaleAndThePicturesScale) {
    TemporaryDirectory scratch;
    const std::filesystem::path layout = scratch.path() / "scaled.panel";
    std::ofstream(layout) << "panel 1300 600 #2B2F33\n"
                             "gauge KAVRadioNav1 20 10 600 133\n"
                             "gauge HSI 700 20 300 281\n"
                             "gauge KAVAttitude 1010 300 283 283\n"
                             "gauge KAVUHF 30 200 373 340\n";
    // Both overlays at once, the rectangles drawn over the string boxes; and
    // the string boxes alone.
    const std::filesystem::path both = scratch.path() / "both.png";
    const std::filesystem::path strings = scratch.path() / "strings.png";
    const CommandResult result =
        kavbench("render --panel " + layout.string() + " --scale 1.5 --overlay hotspots,text -o " +
                 both.string());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("wrote " + both.string() + ": "));
    ASSERT_EQ(kavbench("render --panel " + layout.string() + " --scale 1.5 --overlay text -o " +
                       strings.string())
                  .status,
              0);
    const Image image = Image::read_png(both);
    const Image text = Image::read_png(strings);

    ModuleLibrary library(KAV_MODULE_PATH);
    const std::map<std::string, Size> sizes = gauge_sizes(library);
    const PanelLayout placed = load_panel_layout(layout, sizes);
    EXPECT_EQ(image.width(), 1950);
    EXPECT_GT(image.height(), 900);
    for (const LayoutGauge& gauge : placed.gauges) {
        SCOPED_TRACE(gauge.name);
        const GaugeHeader& header = library.find_gauge(gauge.name);
        const Drawn drawn{gauge.x * 1.5, gauge.y * 1.5, gauge.width * 1.5, gauge.height * 1.5};
        expect_outlines(image, rectangle_boxes(header), sizes.at(gauge.name), drawn, hotspot_colour,
                        "rectangle");
        expect_outlines(text, string_boxes(header), sizes.at(gauge.name), drawn, text_box_colour,
                        "string");
    }
}

TEST(Overlays, LegendLinesSayWhatEachRectangleDoesAsTheCatalogueLearnsIt) {
    ModuleLibrary library(KAV_MODULE_PATH);
    const nlohmann::ordered_json nav1 = describe_gauge(library, "KAVRadioNav1");
    const nlohmann::ordered_json gps = describe_gauge(library, "KAVGPS");
    const nlohmann::ordered_json switches = describe_gauge(library, "KAVSwitches");
    struct Case {
        const nlohmann::ordered_json& gauge;
        std::size_t rect;
        std::optional<std::string> line;
    };
    for (const Case& c : {
             Case{nav1, 0, "parent the whole gauge, tooltip 0xA700"},
             Case{nav1, 1, "parent 0,0 38 x 18, tooltip 0xA700"},
             Case{nav1, 2, std::nullopt},
             Case{nav1, 6,
                  "child 839,87 67 x 48, up arrow, repeats: a callback; sends nav1_fine_up "
                  "(0x1038E) value 1"},
             Case{gps, 3, "child 319,0 80 x 80, hand: a callback; changes KAVGPS element 1"},
             // The avionics master blanks the Nav2 head, another gauge.
             Case{switches, 16,
                  "child 602,59 48 x 48, hand: a callback; sends avionics_master_set (0x102F5) "
                  "value 0; changes KAVRadioNav2 elements 1, 2, 3, 4, 10"},
         }) {
        SCOPED_TRACE(c.gauge.at("name").get<std::string>() + " " + std::to_string(c.rect));
        EXPECT_EQ(mouse_rect_legend(c.gauge.at("mouse").at(c.rect)), c.line);
    }
}

TEST(Overlays, LegendOnAPanelGivesEachEntrysBoxesInThePanelsPixels) {
    ModuleLibrary library(KAV_MODULE_PATH);
    const GaugeCatalogue catalogue = describe_gauges(library, {"KAVRadioNav1", "HSI"});
    const PanelLayout layout =
        parse_panel_layout("panel 1300 500 #2B2F33\ngauge KAVRadioNav1 10 20 554\n"
                           "gauge HSI 600 100 scale 0.5\ngauge HSI 850 100\n",
                           "two.panel", gauge_sizes(library));
    Panel panel(library);
    const PlacedLayout placed = place_layout(panel, layout, {});
    const std::vector<PlacedGauge> pictures = placed_gauges(panel, layout, placed.instances);
    const Overlays both{.hotspots = true, .text = true};
    const std::vector<std::string> on_panel = legend_text(both, catalogue, pictures, &layout);
    // Nav1 957 x 212 drawn 554 x 123; its swap key 287,142 70 x 48 and its
    // first window 30,28 280 x 80, each edge placed and rounded.
    EXPECT_THAT(on_panel, Contains("KAVRadioNav1 (line 2) at 10,20 554 x 123"));
    EXPECT_THAT(on_panel, Contains("7 child 176,102 41 x 28, hand: a callback; sends nav1_swap "
                                   "(0x10390) value 0"));
    EXPECT_THAT(on_panel, Contains("1 string box 27,36 162 x 47, QUARTZ, 6 characters"));
    EXPECT_THAT(on_panel, Contains("0 parent the whole gauge, tooltip 0xA700"));
    // Each HSI where it lies: its heading bug's left half 324,284 30 x 50
    // at half size, then at its own.
    EXPECT_THAT(on_panel, Contains("HSI (line 3) at 600,100 200 x 187"));
    EXPECT_THAT(on_panel, Contains(HasSubstr("3 child 762,242 15 x 25, down arrow, repeats")));
    EXPECT_THAT(on_panel, Contains("HSI (line 4) at 850,100 400 x 374"));
    EXPECT_THAT(on_panel, Contains(HasSubstr("3 child 1174,384 30 x 50, down arrow, repeats")));
    // Gauges alone: each gauge once, its boxes in its own pixels.
    const std::vector<std::string> alone = legend_text(both, catalogue, pictures);
    EXPECT_THAT(alone, Contains("HSI"));
    EXPECT_THAT(alone, Contains(HasSubstr("3 child 324,284 30 x 50, down arrow, repeats")));
    EXPECT_THAT(alone, Not(Contains(HasSubstr("3 child 762,242"))));
    EXPECT_EQ(std::ranges::count(alone, std::string("HSI")), 1);
}

} // namespace
} // namespace kav::bench
