// The flap lever through the real KAV.gau: the handle bands it follows and
// the events its click areas send.
#include "bench_fixture.h"
#include "controls.h"

namespace kav::bench {
namespace {

TEST_F(BenchTest, FlapLeverFollowsTheHandleInsideItsBandsAndKeepsItsPlaceBetween) {
    struct Reading {
        double handle;
        int32_t lever;
    };
    // Every bound is reached from another position, so that it shows.
    const Reading readings[] = {
        {0, 0},
        {100, 1},
        {0, 0},
        {8000, 1},
        {8040, 2},
        {0, 0},
        {15090, 2},
        {16384, 3},
        // Between the bands and beyond them the lever stays.
        {50, 3},
        {0, 0},
        {99.99, 0},
        {8000.01, 0},
        {8039.99, 0},
        {12000, 2},
        {50, 2},
        {8020, 2},
        {16000, 2},
        {16384.5, 2},
        {-1, 2},
        {nan, 2},
        {4000, 1},
        {15090.5, 1},
        {1e300, 1},
        {-0.0, 0},
    };
    std::size_t gauge = panel.add_gauge("KAVFLAPSELECTOR");
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.handle);
        panel.tokens().set(flaps::handle_token, reading.handle);
        panel.update();
        EXPECT_EQ(results(gauge)[flaps::lever].image_index, reading.lever);
    }
    EXPECT_TRUE(panel.events().empty());
}

TEST_F(BenchTest, FlapClicksSendTheirEventsAndShowOnlyOutsideEveryBand) {
    struct Click {
        Point point;
        uint32_t event;
        double handle_after; // what the next update reads
        int32_t lever;
    };
    const Click clicks[] = {
        {flaps::full, 0x10043, 12000, 2}, // a band replaces the clicked position at once
        {flaps::full, 0x10043, 15500, 3}, // outside every band the click shows
        {flaps::takeoff, 0x1003D, 50, 1}, {flaps::land, 0x1003F, 8020, 2},
        {flaps::up, 0x1003B, 16000, 0},   {flaps::full, 0x10043, 16384, 3},
    };
    std::size_t gauge = panel.add_gauge("KAVFLAPSELECTOR");
    panel.tokens().set(flaps::handle_token, 12000);
    panel.update();
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.handle_after);
        EXPECT_EQ(events_of_click(panel, gauge, click.point), (Events{{click.event, 0}}));
        panel.tokens().set(flaps::handle_token, click.handle_after);
        panel.update();
        EXPECT_EQ(results(gauge)[flaps::lever].image_index, click.lever);
        EXPECT_EQ(panel.mouse_at(gauge, click.point), (MouseInfo{cursor::hand, 0xAB7D}));
    }
    // Between the areas there is nothing to click.
    EXPECT_TRUE(events_of_click(panel, gauge, {50, 70}).empty());
}

} // namespace
} // namespace kav::bench
