// Airspeed, vertical speed and tachometer: a simulator value becomes a needle
// direction through the dial's calibration table.
#include "bench_fixture.h"

#include "bench/host/needle_mapping.h"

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

TEST_F(BenchTest, NeedleTurnsAtMostItsLimitPerUpdateTheShortWayRound) {
    std::size_t vsi = panel.add_gauge("KAVVSI");
    std::size_t rpm = panel.add_gauge("KAVRPM");
    panel.update(); // the first update places every needle at once
    double left = results(vsi)[1].rotation;
    EXPECT_NEAR(left, rotation_toward(vsi_pivot, {60, 235}), 1e-9);

    // From pointing left to the upper right: clockwise across the top is shorter.
    panel.tokens().set(556, 40);
    panel.tokens().set(700, 3000);
    panel.update();
    EXPECT_NEAR(results(vsi)[1].rotation, fold_degrees(left + 6), 1e-9);
    EXPECT_NEAR(results(rpm)[1].rotation, rotation_toward(rpm_pivot, {392, 322}), 1e-9)
        << "the tachometer has no limit";

    panel.update(40);
    EXPECT_NEAR(results(vsi)[1].rotation, rotation_toward(vsi_pivot, {407, 172}), 1e-9);

    // Back down to -20 (lower right): the short way is clockwise, not back over the top.
    double upper_right = results(vsi)[1].rotation;
    panel.tokens().set(556, -50);
    panel.update();
    EXPECT_NEAR(results(vsi)[1].rotation, fold_degrees(upper_right + 6), 1e-9);
}

TEST_F(BenchTest, InstancesOfOneGaugeKeepTheirOwnNeedles) {
    std::size_t first = panel.add_gauge("KAVAirspeed");
    panel.tokens().set(61, 0);
    panel.update();
    panel.tokens().set(61, 110);
    std::size_t second = panel.add_gauge("KAVAirspeed");
    panel.update();
    EXPECT_NEAR(results(second)[1].rotation, rotation_toward(airspeed_pivot, {263, 57}), 1e-9);
    EXPECT_NEAR(results(first)[1].rotation, rotation_toward(airspeed_pivot, {237, 415}) - 6, 1e-9)
        << "the first instance turns the short way, at most 6 degrees";
    EXPECT_NE(&panel.gauge(first).element(1), &panel.gauge(second).element(1));
    EXPECT_NE(&panel.gauge(first).element(1), panel.gauge(first).header().elements[0]->children[0]);
}

} // namespace
} // namespace kav::bench
