// The named parts of gauges: every row of the table stands where the gauge's
// declarations put that part, and a knob's stops are where the module stops
// it. Nothing is reordered here: a row that no longer matches its element,
// after any change to a chain, fails.
#include "bench_fixture.h"
#include "controls.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/gauge_parts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace kav::bench {
namespace {

TEST(GaugeParts, EveryPartStandsWhereTheDeclarationsPutIt) {
    ModuleLibrary library(KAV_MODULE_PATH);
    std::set<std::pair<std::string_view, std::string_view>> named;
    for (const GaugePart& part : gauge_parts) {
        const std::string where = std::string(part.gauge) + ", " + std::string(part.name);
        SCOPED_TRACE(where);
        EXPECT_TRUE(named.insert({part.gauge, part.name}).second) << "named twice";
        const std::vector<const Element*> chain = element_chain(library.find_gauge(part.gauge));
        ASSERT_LT(part.element, chain.size());
        const Element& element = *chain[part.element];
        EXPECT_EQ(element.kind, part.kind);
        EXPECT_EQ(element.position.x, part.position.x);
        EXPECT_EQ(element.position.y, part.position.y);
        if (element.kind == ElementKind::string) {
            EXPECT_EQ(reinterpret_cast<const StringElement&>(element).variables[0].token,
                      part.token);
        } else {
            EXPECT_EQ(element.bitmap_id, part.bitmap);
        }
        EXPECT_EQ(part.has_stops(), part.kind == ElementKind::needle && part.lowest < part.highest)
            << "stops only on a knob's needle, the lower first";
    }
}

// Each dimmer turned down and then up far past its travel, its arrows held
// (they repeat), stops exactly at the table's stops.
TEST_F(BenchTest, EveryKnobStopsWhereTheTableSays) {
    const std::map<std::string_view, std::pair<Point, Point>> arrows = {
        {"panel dimmer", {sw::panel_dimmer_down, sw::panel_dimmer_up}},
        {"instrument dimmer", {sw::instrument_dimmer_down, sw::instrument_dimmer_up}},
        {"map dimmer", {sw::map_dimmer_down, sw::map_dimmer_up}},
    };
    const std::size_t strip = panel.add_gauge("KAVSwitches");
    panel.open();
    std::size_t knobs = 0;
    for (const GaugePart& part : gauge_parts) {
        if (!part.has_stops()) {
            continue;
        }
        SCOPED_TRACE(std::string(part.name));
        ASSERT_EQ(part.gauge, "KAVSwitches");
        ASSERT_TRUE(arrows.contains(part.name)) << "a knob this test cannot turn";
        ++knobs;
        const auto [down, up] = arrows.at(part.name);
        for (const auto& [arrow, stop] : {std::pair{down, part.lowest}, {up, part.highest}}) {
            panel.press(strip, arrow);
            panel.hold(200);
            panel.release();
            panel.update();
            EXPECT_EQ(results(strip)[part.element].axes[0], stop);
        }
    }
    EXPECT_EQ(knobs, arrows.size());
}

} // namespace
} // namespace kav::bench
