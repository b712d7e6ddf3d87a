// The layout lint against the real KAV.gau: small layouts, each showing one
// fault a designer makes, and what kavbench lint --panel prints for them.
// Backgrounds: KAVAirspeed 471 x 470, HSI 400 x 374, KAVGPSNAV 96 x 92,
// KAVCOMPANNUNC 197 x 107 (its five switch rectangles 37 x 22),
// KAVFLAPSELECTOR 102 x 352, KAVFLAPINDICATOR 99 x 352.
#include "command_support.h"

#include "bench/host/layout_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace kav::bench {
namespace {

using ::testing::ElementsAreArray;
using Json = nlohmann::ordered_json;

class LayoutLint : public ::testing::Test {
  protected:
    // The finding lines on a 1000 x 600 panel of `gauges` lines.
    std::vector<std::string> lint(const std::string& gauges,
                                  const LayoutCheckOptions& options = {}) {
        const PanelLayout layout = parse_panel_layout("panel 1000 600 #101010\n" + gauges,
                                                      "my.panel", sizes, OffPanel::kept);
        std::vector<std::string> lines;
        for (const LayoutFinding& finding : check_layout(layout, library, options)) {
            lines.push_back(layout_finding_line(layout, finding));
        }
        return lines;
    }

    ModuleLibrary library{KAV_MODULE_PATH};
    std::map<std::string, Size> sizes = gauge_sizes(library);
};

TEST_F(LayoutLint, FindsGaugesOverOneAnotherAndPastThePanel) {
    EXPECT_THAT(lint("gauge KAVAirspeed 0 0\ngauge HSI 500 0 200\n"),
                ElementsAreArray<std::string>({}));
    // Touching edges are no overlap.
    EXPECT_THAT(lint("gauge KAVAirspeed 0 0\ngauge HSI 471 0 200\n"),
                ElementsAreArray<std::string>({}));
    EXPECT_THAT(lint("gauge KAVAirspeed 0 0\ngauge HSI 400 100 200\ngauge HSI 450 200 200\n"),
                ElementsAreArray<std::string>({
                    "my.panel:3: HSI overlaps KAVAirspeed (line 2) in 400,100 71 x 187, drawn "
                    "over it",
                    "my.panel:4: HSI overlaps KAVAirspeed (line 2) in 450,200 21 x 187, drawn "
                    "over it",
                    "my.panel:4: HSI overlaps HSI (line 3) in 450,200 150 x 87, drawn over it",
                }));
    EXPECT_THAT(lint("gauge HSI 900 0 200\ngauge HSI -10 500 200\n"),
                ElementsAreArray<std::string>({
                    "my.panel:2: gauge HSI at 900,0, 200 x 187, reaches past the panel's 1000 x "
                    "600",
                    "my.panel:3: gauge HSI at -10,500, 200 x 187, reaches past the panel's 1000 x "
                    "600",
                }));
}

TEST_F(LayoutLint, FindsGaugesDrawnOutOfTheirProportions) {
    EXPECT_THAT(lint("gauge KAVAirspeed 0 0 500 200\ngauge HSI 500 0 400 384\n"),
                ElementsAreArray<std::string>({
                    // 2.5 against 471 / 470 = 1.0021: 2.4947 times as wide.
                    "my.panel:2: KAVAirspeed is drawn 500 x 200, 2.50 wide to 1 high, where its "
                    "background (471 x 470) is 1.00: 149 % too wide; \"gauge KAVAirspeed 0 0 "
                    "500\" keeps its proportions",
                    // 1.0417 against 1.0695: 2.6 % narrower.
                    "my.panel:3: HSI is drawn 400 x 384, 1.04 wide to 1 high, where its "
                    "background (400 x 374) is 1.07: 3 % too narrow; \"gauge HSI 500 0 400\" "
                    "keeps its proportions",
                }));
    // Within 2 % (1.6 % narrower), and as near as whole pixels come (1 x 3
    // is 15 % wider than 102 x 352, and the nearest to it).
    EXPECT_THAT(lint("gauge HSI 0 0 400 380\ngauge KAVFLAPSELECTOR 500 0 1 3\n"
                     "gauge KAVFLAPSELECTOR 600 0 3 10\n"),
                ElementsAreArray<std::string>({}));
}

TEST_F(LayoutLint, FindsRectanglesTooSmallForAFingerAtTheScreensDensity) {
    const std::string native = "gauge KAVCOMPANNUNC 0 0\ngauge KAVGPSNAV 300 0\n";
    // Measured only for a stated screen.
    EXPECT_THAT(lint(native), ElementsAreArray<std::string>({}));
    // At 96 dpi 7 mm is 26.5 pixels; 37 x 22 pixels are 9.8 x 5.8 mm.
    EXPECT_THAT(lint(native, {.screen_dpi = 96}),
                ElementsAreArray<std::string>({
                    "my.panel:2: KAVCOMPANNUNC drawn 197 x 107 has 5 rectangles under 7 mm across "
                    "at 96 dpi (26 pixels): 1, 2, 3, 4, 5; the smallest, 1, 9.8 x 5.8 mm",
                }));
    // Twice the size: 44 pixels, 11.6 mm.
    EXPECT_THAT(lint("gauge KAVCOMPANNUNC 0 0 scale 2\n", {.screen_dpi = 96}),
                ElementsAreArray<std::string>({}));
    // At 400 dpi, 110 pixels: the annunciator's one rectangle, the whole
    // gauge, is 6.1 x 5.8 mm.
    EXPECT_THAT(lint("gauge KAVGPSNAV 0 0\n", {.screen_dpi = 400}),
                ElementsAreArray<std::string>({
                    "my.panel:2: KAVGPSNAV drawn 96 x 92 has 1 rectangle under 7 mm across at 400 "
                    "dpi (110 pixels): 3, 6.1 x 5.8 mm",
                }));
}

TEST_F(LayoutLint, FindsGaugesThatBelongTogetherFarApart) {
    // Near: within half the smaller side of the larger of the two (the HSI's
    // 374 pixels), measured between their nearest edges.
    EXPECT_THAT(lint("gauge HSI 0 0\ngauge KAVGPSNAV 600 0\ngauge KAVCOMPANNUNC 580 200\n"
                     "gauge KAVGPSNAV 540 505\n"),
                ElementsAreArray<std::string>({
                    "my.panel:3: KAVGPSNAV is 200 pixels from the HSI (line 2), more than 187: "
                    "the NAV/GPS annunciator says which source the HSI shows",
                    // 140 across and 131 down.
                    "my.panel:5: KAVGPSNAV is 192 pixels from the HSI (line 2), more than 187: "
                    "the NAV/GPS annunciator says which source the HSI shows",
                }));
    // By the nearer of two HSIs; the flap position 60 x 213, the lever
    // 60 x 207.
    EXPECT_THAT(lint("gauge HSI 0 0\ngauge HSI 600 0\ngauge KAVGPSNAV 600 380\n"
                     "gauge KAVFLAPSELECTOR 0 380 60\ngauge KAVFLAPINDICATOR 200 380 60\n"),
                ElementsAreArray<std::string>({
                    "my.panel:6: KAVFLAPINDICATOR is 140 pixels from the KAVFLAPSELECTOR (line "
                    "5), more than 30: the flap position answers the flap lever",
                }));
    // With no HSI on the panel, nothing to be near.
    EXPECT_THAT(lint("gauge KAVGPSNAV 0 0\n"), ElementsAreArray<std::string>({}));
}

// The built-in default panel, a trainer's, as a designer would want theirs:
// its NAV/GPS annunciator and compass slaving control stood 350 to 400
// pixels from the HSI they belong by.
TEST_F(LayoutLint, FindsNothingOnTheDefaultPanel) {
    const PanelLayout layout = default_panel_layout(sizes);
    for (const LayoutFinding& finding : check_layout(layout, library, {})) {
        ADD_FAILURE() << layout_finding_line(layout, finding);
    }
}

TEST(LayoutLintCommand, PrintsEachFindingWithItsLineThenACount) {
    TemporaryDirectory scratch;
    const std::filesystem::path file = scratch.path() / "tablet.panel";
    std::ofstream(file) << "# a tablet's panel\npanel 1280 800 #2B2F33\n"
                           "gauge KAVAirspeed 0 0 500 200\n"
                           "gauge KAVGPSNAV 1200 700\n";
    const std::string panel = "lint --panel " + quoted(file);
    const CommandResult text = kavbench(panel);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.output,
              file.string() +
                  ":3: KAVAirspeed is drawn 500 x 200, 2.50 wide to 1 high, where its background "
                  "(471 x 470) is 1.00: 149 % too wide; \"gauge KAVAirspeed 0 0 500\" keeps its "
                  "proportions\n" +
                  file.string() +
                  ":4: gauge KAVGPSNAV at 1200,700, 96 x 92, reaches past the panel's 1280 x 800\n"
                  "2 findings in 2 of the layout's 2 gauges\n");
    const Json findings = Json::parse(kavbench(panel + " --json --screen-dpi 400").output);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[2].at("line"), 4);
    EXPECT_EQ(findings[2].at("entry"), 1);
    EXPECT_EQ(findings[2].at("gauge"), "KAVGPSNAV");
    EXPECT_EQ(findings[2].at("fault"), "small");

    // Faults the parser refuses still are; a screen needs a panel.
    std::ofstream(file) << "panel 1280 800 #2B2F33\ngauge KAVAirspd 0 0\n";
    const CommandResult refused = kavbench(panel);
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.output, ::testing::HasSubstr(file.string() + ":2: unknown gauge"));
    EXPECT_EQ(kavbench("lint --screen-dpi 160").status, 2);
    EXPECT_EQ(kavbench(panel + " KAVAirspeed").status, 2);
}

} // namespace
} // namespace kav::bench
