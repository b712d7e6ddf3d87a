// A layout's screens: named parts of the panel that a display shows alone.
#include "bench/host/error.h"
#include "bench/host/panel_layout.h"
#include "bench_fixture.h"

#include <gmock/gmock.h>

namespace kav::bench {
namespace {

using ::testing::HasSubstr;

// Parses one good layout and checks what it yields, then runs a table of bad screen lines that
// must each throw a BenchError whose text names the file, the line and the fault.
TEST_F(BenchTest, ScreenLinesNamePartsOfThePanel) {
    const std::map<std::string, Size> sizes = gauge_sizes(library);
    // The two screens sit on either side of a gauge line, since screen and gauge lines may mix.
    // They meet at x 500 and end at 1000, the panel's full width, so touching the edge is allowed.
    const PanelLayout layout = parse_panel_layout("panel 1000 500 #2B2F33\n"
                                                  "screen left 0 0 500 500\n"
                                                  "gauge KAVAirspeed 0 0\n"
                                                  "screen right-2_b 500 0 500 500\n",
                                                  "my.panel", sizes);
    ASSERT_EQ(layout.screens.size(), 2u);
    EXPECT_EQ(layout.screens[0].name, "left");
    EXPECT_EQ(layout.screens[1].name, "right-2_b");
    EXPECT_EQ(layout.screens[1].x, 500);
    EXPECT_EQ(layout.screens[1].width, 500);
    // Lines count from 1 over the whole text: panel 1, left 2, gauge 3, this screen 4.
    EXPECT_EQ(layout.screens[1].line, 4);

    struct Case {
        const char* lines; // after "panel 1000 500 #2B2F33" and a gauge
        const char* message;
    };
    const Case cases[] = {
        {"screen a 0 0 10\n", "my.panel:3: \"screen\" takes NAME X Y WIDTH HEIGHT"},
        {"screen a 0 0 10 10 11\n", "my.panel:3: \"screen\" takes NAME X Y WIDTH HEIGHT"},
        {"screen radios/1 0 0 10 10\n",
         "my.panel:3: screen name \"radios/1\" is not 1 to 32 letters, digits, \"-\" and \"_\""},
        {"screen abcdefghijabcdefghijabcdefghijabc 0 0 10 10\n", "is not 1 to 32 letters"},
        {"screen \xC3\xA9 0 0 10 10\n", "screen name \"\xC3\xA9\" is not"},
        {"screen a 0 0 10 10\nscreen a 10 0 10 10\n",
         "my.panel:4: a second screen a (the first is line 3)"},
        {"screen a -1 0 10 10\n", "my.panel:3: x -1 is out of range 0 to 16384"},
        {"screen a 0 0 0 10\n", "my.panel:3: width 0 is out of range 1 to 16384"},
        {"screen a 600 0 401 500\n",
         "my.panel:3: screen a at 600,0, 401 x 500, reaches past the panel's 1000 x 500"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lines);
        const std::string text =
            std::string("panel 1000 500 #2B2F33\ngauge KAVAirspeed 0 0\n") + test.lines;
        try {
            parse_panel_layout(text, "my.panel", sizes);
            // Reached only if the parser returned without throwing. ADD_FAILURE records it and
            // goes on, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.message));
        }
    }
    // Kept out of the table because the loop puts a panel line in front of each case, and here the
    // screen has to come first.
    try {
        parse_panel_layout("screen a 0 0 10 10\npanel 10 10 #000000\n", "my.panel", sizes);
        ADD_FAILURE() << "accepted";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), HasSubstr("my.panel:1: a \"screen\" line before the \"panel\""));
    }
}

// The default panel's screens are its four groups: every gauge lies wholly
// on exactly one of them, and no two screens overlap.
TEST_F(BenchTest, TheDefaultPanelsScreensHoldEachGaugeOnce) {
    const PanelLayout layout = default_panel_layout(gauge_sizes(library));
    std::vector<std::string> names;
    for (const LayoutScreen& screen : layout.screens) {
        names.push_back(screen.name);
    }
    // ElementsAre fixes the order as well as the names.
    EXPECT_THAT(names, ::testing::ElementsAre("flight", "engine", "radios", "switches"));
    for (const LayoutGauge& gauge : layout.gauges) {
        int holding = 0;
        for (const LayoutScreen& screen : layout.screens) {
            // Edges are inclusive, so a gauge flush with its screen's border is held. One that
            // straddles two screens is held by neither and leaves the count at 0.
            if (gauge.x >= screen.x && gauge.y >= screen.y &&
                gauge.x + gauge.width <= screen.x + screen.width &&
                gauge.y + gauge.height <= screen.y + screen.height) {
                ++holding;
            }
        }
        EXPECT_EQ(holding, 1) << gauge.name;
    }
    for (const LayoutScreen& a : layout.screens) {
        for (const LayoutScreen& b : layout.screens) {
            // Strict comparisons let neighbours share an edge: for spans 0 to 500 and 500 to 1000,
            // 500 < 500 is false, so they do not overlap.
            const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width &&
                                 a.y < b.y + b.height && b.y < a.y + a.height;
            // A screen overlaps itself, so that pair is passed over by address. This works because
            // both loops take references into the same vector.
            EXPECT_TRUE(&a == &b || !overlap) << a.name << " and " << b.name;
        }
    }
}

} // namespace
} // namespace kav::bench
