// Airspeed, vertical speed and tachometer: a simulator value becomes a needle
// direction through the dial's calibration table.
#include "bench_fixture.h"

#include "bench/host/needle_mapping.h"

#include <tuple>

namespace kav::bench {
namespace {

struct DialCase {
    const char* gauge;
    uint32_t token;
    double value;        // as the simulator gives it
    double needle_value; // as the callback returns it
    double rotation;     // expected, degrees clockwise from the needle bitmap
};

constexpr Point airspeed_pivot{235, 231};
constexpr Point vsi_pivot{235, 235};
constexpr Point rpm_pivot{237, 233};

TEST_F(BenchTest, NeedlesPointThroughTheirCalibrationTables) {
    const DialCase cases[] = {
        // Values on rows point at the rows' points.
        {"KAVAirspeed", 61, 0, 0, rotation_toward(airspeed_pivot, {237, 415})},
        {"KAVAirspeed", 61, 40, 40, rotation_toward(airspeed_pivot, {146, 394})},
        {"KAVAirspeed", 61, 200, 200, rotation_toward(airspeed_pivot, {359, 370})},
        // Between rows the direction turns clockwise, linearly in value.
        {"KAVAirspeed", 61, 105, 105, between(airspeed_pivot, {188, 64}, {263, 57}, 0.5)},
        {"KAVAirspeed", 61, 80, 80, between(airspeed_pivot, {66, 300}, {188, 64}, 0.5)},
        {"KAVAirspeed", 61, 300, 300, between(airspeed_pivot, {359, 370}, {340, 380}, 1.0 / 3)},
        // Past the stop rows the end segments' rates continue.
        {"KAVAirspeed", 61, -10, -10, between(airspeed_pivot, {237, 415}, {146, 394}, -0.25)},
        {"KAVAirspeed", 61, 800, 800, between(airspeed_pivot, {359, 370}, {340, 380}, 2.0)},
        // Feet per second become hundreds of feet per minute, held to -20..20.
        {"KAVVSI", 556, 0, 0, rotation_toward(vsi_pivot, {60, 235})},
        {"KAVVSI", 556, 10, 6, between(vsi_pivot, {101, 118}, {208, 58}, 0.2)},
        {"KAVVSI", 556, -12.5, -7.5, between(vsi_pivot, {207, 413}, {102, 349}, 0.5)},
        {"KAVVSI", 556, 40, 20, rotation_toward(vsi_pivot, {407, 172})},
        {"KAVVSI", 556, -50, -20, rotation_toward(vsi_pivot, {407, 296})},
        // The tachometer sweeps 240.9 degrees clockwise through the top.
        {"KAVRPM", 700, 0, 0, rotation_toward(rpm_pivot, {84, 325})},
        {"KAVRPM", 700, 1500, 1500, between(rpm_pivot, {84, 325}, {392, 322}, 0.5)},
        {"KAVRPM", 700, 3000, 3000, rotation_toward(rpm_pivot, {392, 322})},
        {"KAVRPM", 700, 3500, 3500, between(rpm_pivot, {84, 325}, {392, 322}, 3500.0 / 3000)},
    };
    for (const DialCase& dial : cases) {
        SCOPED_TRACE(std::string(dial.gauge) + " at " + std::to_string(dial.value));
        // A new instance places its needle at once on its first update.
        std::size_t gauge = panel.add_gauge(dial.gauge);
        panel.tokens().set(dial.token, dial.value);
        panel.update();
        ElementResult needle = results(gauge).at(1);
        EXPECT_EQ(needle.kind, ElementKind::needle);
        EXPECT_DOUBLE_EQ(needle.axes[0], dial.needle_value);
        EXPECT_NEAR(needle.rotation, dial.rotation, 1e-9);
    }
}

TEST_F(BenchTest, TachometerSweepsPointEightDegreesPerHundredRpm) {
    std::size_t rpm = panel.add_gauge("KAVRPM");
    panel.tokens().set(700, 1500);
    panel.update();
    EXPECT_NEAR(results(rpm)[1].rotation, -90, 0.6) << "1500 rpm points straight up";
    panel.tokens().set(700, 0);
    panel.update();
    double at_zero = results(rpm)[1].rotation;
    panel.tokens().set(700, 100);
    panel.update();
    EXPECT_NEAR(results(rpm)[1].rotation - at_zero, 240.9 / 30, 0.05);
}

TEST_F(BenchTest, NeedleTurnsAtMostItsLimitPerUpdateAlongItsDial) {
    std::size_t vsi = panel.add_gauge("KAVVSI");
    std::size_t rpm = panel.add_gauge("KAVRPM");
    panel.update(); // the first update places every needle at once
    double left = results(vsi)[1].rotation;
    EXPECT_NEAR(left, rotation_toward(vsi_pivot, {60, 235}), 1e-9);

    // From pointing left (0) to the upper right (20): clockwise across the top.
    panel.tokens().set(556, 40);
    panel.tokens().set(700, 3000);
    panel.update();
    EXPECT_NEAR(results(vsi)[1].rotation, fold_degrees(left + 6), 1e-9);
    EXPECT_NEAR(results(rpm)[1].rotation, rotation_toward(rpm_pivot, {392, 322}), 1e-9)
        << "the tachometer has no limit";

    panel.update(40);
    EXPECT_NEAR(results(vsi)[1].rotation, rotation_toward(vsi_pivot, {407, 172}), 1e-9);

    // Back down to -20 (lower right): back over the top and round through 0,
    // not the short way across the stop between 20 and -20.
    double upper_right = results(vsi)[1].rotation;
    panel.tokens().set(556, -50);
    panel.update();
    EXPECT_NEAR(results(vsi)[1].rotation, fold_degrees(upper_right - 6), 1e-9);
}

// The clockwise angle from the direction of `from` to that of `to`, about `pivot`.
double clockwise_between(Point pivot, Point from, Point to) {
    double sweep = rotation_toward(pivot, to) - rotation_toward(pivot, from);
    return sweep < 0 ? sweep + 360 : sweep;
}

// Rate-limited needles on dials of more than half a turn travel along the
// dial, through every value between, never the short way across the stops.
TEST(NeedleLimit, LimitedNeedlesSweepMonotonicallyThroughTheValuesBetween) {
    struct Sweep {
        const char* gauge;
        std::size_t element; // the needle in the chain
        uint32_t token;
        double low; // simulator values
        double high;
        double travel; // degrees from one to the other along the dial; 0: the table's rows
                       // from first to last
    };
    const Sweep sweeps[] = {
        {"KAVAirspeed", 1, 61, 0, 500, 0},
        {"KAVVSI", 1, 556, -40, 40, 0},
        // -5 to 10 g runs past both ends of the -2 to 5 table, at 22.6 degrees per g.
        {"KAVG", 3, 351, -5 * 624, 10 * 624, 15 * 22.6},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.gauge);
        FreshPanel fresh;
        std::size_t gauge = fresh.panel.add_gauge(sweep.gauge);
        const auto& needle =
            std::get<NeedleElement>(fresh.panel.gauge(gauge).record(sweep.element));
        const Point pivot = needle.element.position;
        double rows = 0;
        for (uint32_t row = 0; row + 1 < needle.row_count; ++row) {
            rows +=
                clockwise_between(pivot, {needle.calibration[row].x, needle.calibration[row].y},
                                  {needle.calibration[row + 1].x, needle.calibration[row + 1].y});
        }
        const double travel = sweep.travel != 0 ? sweep.travel : rows;
        const double tolerance = sweep.travel != 0 ? 1.0 : 1e-6;
        ASSERT_GT(travel, 180);
        auto rotation = [&] { return fresh.panel.gauge(gauge).results()[sweep.element].rotation; };
        for (auto [from, to, direction] :
             {std::tuple{sweep.low, sweep.high, 1.0}, std::tuple{sweep.high, sweep.low, -1.0}}) {
            fresh.panel.tokens().set(sweep.token, from);
            fresh.panel.update(200);
            fresh.panel.tokens().set(sweep.token, to);
            double travelled = 0;
            double previous = rotation();
            for (int update = 0; update < 200; ++update) {
                fresh.panel.update();
                double step = fold_degrees(rotation() - previous) * direction;
                EXPECT_GE(step, -1e-9) << "update " << update << " turned back";
                EXPECT_LE(step, needle.max_turn_per_update + 1e-9) << "update " << update;
                travelled += step;
                previous = rotation();
            }
            EXPECT_NEAR(travelled, travel, tolerance) << "along the dial, not the short way";
        }
    }
}

TEST_F(BenchTest, InstancesOfOneGaugeKeepTheirOwnNeedles) {
    std::size_t first = panel.add_gauge("KAVAirspeed");
    panel.tokens().set(61, 0);
    panel.update();
    panel.tokens().set(61, 110);
    std::size_t second = panel.add_gauge("KAVAirspeed");
    panel.update();
    EXPECT_NEAR(results(second)[1].rotation, rotation_toward(airspeed_pivot, {263, 57}), 1e-9);
    EXPECT_NEAR(results(first)[1].rotation, rotation_toward(airspeed_pivot, {237, 415}) + 6, 1e-9)
        << "the first instance turns along the dial, at most 6 degrees";
    EXPECT_NE(&panel.gauge(first).element(1), &panel.gauge(second).element(1));
    EXPECT_NE(&panel.gauge(first).element(1), panel.gauge(first).header().elements[0]->children[0]);
}

} // namespace
} // namespace kav::bench
