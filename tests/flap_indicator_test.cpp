// The flap position indicator through the real KAV.gau: a pointer the host
// slides by its own scale.
#include "bench_fixture.h"
#include "controls.h"

namespace kav::bench {
namespace {

TEST_F(BenchTest, FlapIndicatorSlidesWithTheFlapPosition) {
    struct Reading {
        double position;
        double offset;
    };
    // Each offset is the position times the declared scale of 0.016: 8192 gives 131.072, and -1000
    // gives -16, so a negative position is not held at 0.
    const Reading readings[] = {
        {0, 0}, {8192, 131.072}, {16384, 262.144}, {-1000, -16}, {4096, 65.536},
    };
    std::size_t gauge = panel.add_gauge("KAVFLAPINDICATOR");
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.position);
        panel.tokens().set(flaps::position_token, reading.position);
        panel.update();
        // Element 0 is the background image, so the pointer is element 1.
        ElementResult pointer = results(gauge)[1];
        EXPECT_EQ(pointer.kind, ElementKind::slider);
        EXPECT_EQ(pointer.axes[1], reading.position);
        // The product may be rounded, so a difference of a few units in the last place is accepted
        // here.
        EXPECT_DOUBLE_EQ(pointer.offset.y, reading.offset);
        EXPECT_EQ(pointer.offset.x, 0);
    }
    EXPECT_EQ(panel.mouse_at(gauge, {50, 200}), (MouseInfo{cursor::none, 0xAB24}));
    // The same point has just answered with the tooltip and no cursor, so clicking it must leave
    // the event list empty.
    panel.click(gauge, {50, 200});
    EXPECT_TRUE(panel.events().empty());
}

// The host moves the pointer from token 329 alone.
TEST_F(BenchTest, FlapPointerIsDeclaredToSlideDownByItsScaleAlone) {
    std::size_t gauge = panel.add_gauge("KAVFLAPINDICATOR");
    const auto& record = std::get<SliderElement>(panel.gauge(gauge).record(1));
    EXPECT_EQ(record.x_variable.token, 0u);
    EXPECT_EQ(record.x_scale, 0.0);
    EXPECT_EQ(record.y_variable.token, flaps::position_token);
    EXPECT_EQ(record.y_scale, 0.016);
    EXPECT_EQ(record.x_callback, nullptr);
    EXPECT_EQ(record.y_callback, nullptr);
}

} // namespace
} // namespace kav::bench
