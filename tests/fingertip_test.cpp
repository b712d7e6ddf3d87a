// A touch on no rectangle presses the nearest rectangle smaller than a
// fingertip whose area grown to a fingertip holds it; a touch on a rectangle
// presses it as the mouse would.
#include "bench/host/fingertip.h"

#include <gtest/gtest.h>

#include <vector>

namespace kav::bench {
namespace {

constexpr MouseRect child(int32_t x, int32_t y, int32_t width, int32_t height) {
    return MouseRect{.entry = MouseEntry::child, .x = x, .y = y, .width = width, .height = height};
}

TEST(Fingertip, ATouchOnNoRectanglePressesTheNearestSmallOneWithinAFingertip) {
    // A fingertip 10 pixels across and down.
    const Fingertip fingertip{.half_width = 5, .half_height = 5};
    const Size gauge{100, 100};
    const std::vector<MouseRect> list = {
        child(10, 10, 4, 4),  // small: grown to 7..17 both ways
        child(30, 0, 40, 40), // a fingertip and more: never grown
        child(50, 50, 4, 4),  // two small ones 4 pixels apart
        child(58, 50, 4, 4),
        child(0, 80, 60, 2),  // wide but low: grown down and up alone, to 76..86
        child(96, 96, 10, 2), // running off the gauge
        MouseRect{.entry = MouseEntry::parent, .x = 0, .y = 0, .width = 5, .height = 5},
    };
    struct Case {
        Point touch;
        Point pressed;
        const char* why;
    };
    const Case cases[] = {
        {{11, 12}, {11, 12}, "on a rectangle: pressed where touched"},
        {{8, 8}, {10, 10}, "beside a small one: its nearest corner"},
        {{16, 12}, {13, 12}, "on its right: its right edge, at the touch's height"},
        {{6, 11}, {6, 11}, "past the grown area (6.5 lies 5.5 from its middle)"},
        {{28, 10}, {28, 10}, "beside a large one: nothing grows"},
        {{56, 51}, {58, 51}, "between two small ones: the nearer (1.5 against 2.5)"},
        {{55, 51}, {53, 51}, "the other way"},
        {{30, 84}, {30, 81}, "below the low one, within its width"},
        {{30, 87}, {30, 87}, "past its grown height"},
        {{93, 97}, {96, 97}, "the one running off: a point of it on the gauge"},
        {{2, 2}, {2, 2}, "a parent takes no press, and does not grow"},
    };
    for (const Case& row : cases) {
        const Point pressed = touched_point(list, row.touch, gauge, fingertip);
        EXPECT_EQ(pressed.x, row.pressed.x) << row.why;
        EXPECT_EQ(pressed.y, row.pressed.y) << row.why;
    }
    // Without a fingertip (a mouse), nothing grows.
    const Point mouse = touched_point(list, {8, 8}, gauge, {});
    EXPECT_EQ(mouse.x, 8);
    EXPECT_EQ(mouse.y, 8);
}

// A fingertip is measured on the screen: across a gauge drawn twice as wide
// as high, it covers half as many of the gauge's pixels across as down, and
// distances count alike in fingertips.
TEST(Fingertip, CountsDistancesInFingertipsAcrossAndDown) {
    const std::vector<MouseRect> list = {child(0, 30, 2, 2), child(14, 0, 2, 2)};
    const Fingertip fingertip{.half_width = 10, .half_height = 20};
    // From the touched pixel's centre (8.5, 16.5) the first lies 6.5 across
    // and 13.5 down (15.0 pixels, 0.94 of a half fingertip), the second 5.5
    // and 14.5 (15.5 pixels, 0.91): the second is nearer.
    const Point pressed = touched_point(list, {8, 16}, {100, 100}, fingertip);
    EXPECT_EQ(pressed.x, 14);
    EXPECT_EQ(pressed.y, 1);
}

} // namespace
} // namespace kav::bench
