// Altimeter, engine dials, G meter, attitude indicator and turn coordinator,
// driven through the real KAV.gau: their conversions, clamps and tables, the
// knobs' events and state, and the moving and sprite elements they are built of.
#include "bench_fixture.h"

#include "bench/host/gauge_parts.h"
#include "bench/host/needle_mapping.h"

#include <string>
#include <vector>

namespace kav::bench {
namespace {

// Sets simulator variables by token number on a bench panel, runs updates and compares what each
// gauge element then reports with values worked out by hand. The usual path is add_gauge,
// tokens().set, update and results(gauge)[index], where axes holds the converted and clamped value
// and rotation, travel, offset or angle the placement that follows from it. An update has to come
// between setting a token and reading the results. Mouse tests use press, hold, release and click,
// and compare the key events gathered in the panel. Rotations are compared by their folded
// difference, so whole turns do not count.
void expect_rotation(double actual, double expected) {
    EXPECT_NEAR(fold_degrees(actual - expected), 0, 1e-9) << "rotation " << actual;
}

// ---------------------------------------------------------------------------
// Altimeter

constexpr std::size_t baro_window = gauge_part("KAVAltimeter", "setting window").element;
// These positions index the list that results() returns. They are looked up by gauge and part name
// at compile time, so no element number is written out here.
constexpr std::size_t ten_thousands_pointer =
    gauge_part("KAVAltimeter", "ten thousands pointer").element;
constexpr std::size_t thousands_pointer = gauge_part("KAVAltimeter", "thousands pointer").element;
constexpr std::size_t hundreds_pointer = gauge_part("KAVAltimeter", "hundreds pointer").element;

TEST_F(BenchTest, AltimeterPointersTurnOncePerThousandTenThousandAndHundredThousandFeet) {
    // Altitude is in feet and the three angles are in degrees. A thousand feet are 360 degrees on
    // the first pointer, 36 on the second and 3.6 on the third, so the factors are 0.36, 0.036 and
    // 0.0036.
    struct Case {
        double altitude;
        double hundreds;
        double thousands;
        double ten_thousands;
    };
    // Above 1000 ft the hundreds pointer takes the whole feet modulo 1000: 2345.7 becomes 2345,
    // then 345, and 345 * 0.36 is 124.2. The other two use the altitude with its fraction, 2345.7
    // * 0.036 = 84.4452. For 1e12 the whole feet stop at 2147483647, whose remainder 647 gives
    // 232.92 degrees.
    const Case cases[] = {
        {0, 0, 0, 0},
        {500, 180, 18, 1.8},
        // At exactly 1000 ft the continuous branch gives a whole turn; just
        // above, the whole-foot remainder starts again at the top.
        {1000, 360, 36, 3.6},
        {1000.5, 0, 36.018, 3.6018},
        {1000.99, 0, 36.03564, 3.603564},
        {1999.9, 999 * 0.36, 71.9964, 7.19964},
        {2345.7, 124.2, 84.4452, 8.44452},
        // The 1000-ft and 10,000-ft pointers do not wrap.
        {12345, 124.2, 444.42, 44.442},
        {150000, 0, 5400, 540},
        // Below zero the pointers turn anticlockwise, continuously.
        {-50, -18, -1.8, -0.18},
        {-1234.5, -444.42, -44.442, -4.4442},
        // Beyond the 32-bit range the whole feet saturate instead of wrapping.
        {1e12, 647 * 0.36, 3.6e10, 3.6e9},
    };
    // One instance serves all rows, so the pointers also have to jump between distant altitudes,
    // such as 12345 and 150000 ft, within a single update.
    std::size_t gauge = panel.add_gauge("KAVAltimeter");
    for (const Case& c : cases) {
        SCOPED_TRACE("altitude " + std::to_string(c.altitude));
        panel.tokens().set(74, c.altitude);
        panel.update();
        const std::vector<ElementResult> shown = results(gauge);
        // The axis value is compared unfolded, so 360 at 1000 ft and 0 at 1000.5 ft are told apart
        // here; the rotation check further down sees only the direction.
        EXPECT_NEAR(shown[hundreds_pointer].axes[0], c.hundreds, 1e-9);
        EXPECT_NEAR(shown[thousands_pointer].axes[0], c.thousands, 1e-6);
        EXPECT_NEAR(shown[ten_thousands_pointer].axes[0], c.ten_thousands, 1e-6);
        // No calibration and no turn limit: each pointer turns from the top by
        // its value at once.
        expect_rotation(shown[hundreds_pointer].rotation, c.hundreds);
        expect_rotation(shown[thousands_pointer].rotation, c.thousands);
        expect_rotation(shown[ten_thousands_pointer].rotation, c.ten_thousands);
    }
}

TEST_F(BenchTest, AltimeterWindowShowsTheWholeMillibarsOfTheSetting) {
    struct Case {
        double setting;
        const char* text;
    };
    // The fraction is cut off toward zero, not rounded: 999.9 reads 999 and -1013.7 reads -1013.
    // That is also why -0.5 gives 0 without a minus sign.
    const Case cases[] = {
        {1013.25, "1013"},
        {999.9, "999"},
        {0, "0"},
        {-0.5, "0"},
        {-1013.7, "-1013"},
        // Longer than the window's four characters: written in full.
        {12345.6, "12345"},
        // Beyond the 32-bit range and not a number: defined, never undefined.
        {1e10, "2147483647"},
        {-1e10, "-2147483648"},
        {std::nan(""), "0"},
    };
    std::size_t gauge = panel.add_gauge("KAVAltimeter");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        panel.tokens().set(75, c.setting);
        panel.update();
        EXPECT_EQ(results(gauge)[baro_window].text, c.text);
    }
}

TEST_F(BenchTest, AltimeterKnobHalvesStepTheSettingAndRepeatWhileHeld) {
    std::size_t gauge = panel.add_gauge("KAVAltimeter");
    EXPECT_EQ(panel.mouse_at(gauge, {20, 400}), (MouseInfo{cursor::down_arrow, 0xAB07}));
    EXPECT_EQ(panel.mouse_at(gauge, {60, 400}), (MouseInfo{cursor::up_arrow, 0xAB07}));

    // The press sends one event and each repeat of the hold another, so press and hold(2) together
    // give three 0x1015C. The click in the other half adds the single 0x1015B.
    panel.press(gauge, {20, 400});
    panel.hold(2);
    panel.release();
    panel.click(gauge, {84, 464});
    panel.click(gauge, {47, 420}); // between the halves: nothing
    panel.click(gauge, {200, 200});
    const Events expected = {{0x1015C, 0}, {0x1015C, 0}, {0x1015C, 0}, {0x1015B, 0}};
    // The whole list is compared in order, so a stray event from either of the last two clicks
    // fails here just as a missing one does.
    EXPECT_EQ(panel.events(), expected);
}

// ---------------------------------------------------------------------------
// Engine dials

constexpr Point right_pivot{373, 239};
// Pivots share the coordinates of the table points, and a needle's direction runs from its pivot
// to such a point. Both KAVFuelFlow needles turn about the centre pivot; the other engine dials
// have one needle on the right and one on the left.
constexpr Point left_pivot{91, 239};
constexpr Point centre_pivot{237, 232};

// Ties a needle to the gauge that holds it, its place in that gauge's results and the token that
// drives it, so that a row of the case table needs to name only the needle.
struct EngineNeedle {
    const char* gauge;
    std::size_t index; // in the chain: 1 the first needle, 2 the one over it
    uint32_t token;
    Point pivot;
    const char* name;
};

const EngineNeedle oat{"KAVEGTOAT", 1, 341, right_pivot, "outside air"};
const EngineNeedle egt{"KAVEGTOAT", 2, 567, left_pivot, "exhaust gas"};
const EngineNeedle volts{"KAVAmpVolt", 1, 759, right_pivot, "volts"};
const EngineNeedle amps{"KAVAmpVolt", 2, 760, left_pivot, "amperes"};
const EngineNeedle fuel_right{"KAVFuel", 1, 297, right_pivot, "right fuel"};
const EngineNeedle fuel_left{"KAVFuel", 2, 291, left_pivot, "left fuel"};
const EngineNeedle manifold{"KAVFuelFlow", 1, 391, centre_pivot, "manifold pressure"};
const EngineNeedle fuel_flow{"KAVFuelFlow", 2, 421, centre_pivot, "fuel flow"};
const EngineNeedle cht{"KAVFuelPressCHT", 1, 415, right_pivot, "cylinder head"};
const EngineNeedle fuel_pressure{"KAVFuelPressCHT", 2, 425, left_pivot, "fuel pressure"};
const EngineNeedle oil_pressure{"KAVOil", 1, 418, right_pivot, "oil pressure"};
const EngineNeedle oil_temperature{"KAVOil", 2, 416, left_pivot, "oil temperature"};

TEST_F(BenchTest, EngineNeedlesConvertAndPointThroughTheirTables) {
    struct Case {
        EngineNeedle needle;
        double value; // as the simulator gives it
        // Compared with axes[0], so it is the value after both the conversion and any clamp.
        double shown; // in the dial's printed unit
        Point from;   // the needle points a fraction of the way from this row's
        Point to;     // direction to this one's
        // 0 is the direction of the from row and 1 that of the to row; below 0 or above 1 the
        // segment is carried on past its ends. Where both points are the same the fraction has no
        // effect.
        double fraction;
    };
    // Fuel is value / 8388608 * 75, so 4194304 gives 37.5. Rankine becomes Celsius by (value -
    // 492) * 5 / 9, so 762 gives 150 and 402 gives -50. Manifold 1620 / 45 is 36; the segment runs
    // from 10 to 35, hence the fraction (36 - 10) / 25. A fuel flow of 75 is held to 71, which
    // lies 1.1 along the segment from 60 to 70.
    const Case cases[] = {
        {oat, -40, -40, {268, 330}, {246, 296}, 0},
        {oat, 50, 50, {246, 180}, {267, 146}, 0.5},
        {oat, 60, 60, {267, 146}, {267, 146}, 0},
        {egt, 1700, 1700, {200, 148}, {198, 330}, 0},
        {egt, 1450, 1450, {200, 148}, {198, 330}, 0.5},
        {egt, 1200, 1200, {198, 330}, {198, 330}, 0},
        // Below the 1200 mark the needle creeps toward the stop row.
        {egt, 600, 600, {198, 330}, {184, 347}, 0.5},
        // A fixed 28 V and 5 A whatever the simulator reports.
        {volts, 0, 28, {242, 275}, {242, 199}, 0.8},
        {volts, -300, 28, {242, 275}, {242, 199}, 0.8},
        {amps, 0, 5, {205, 144}, {235, 238}, 0.875},
        {amps, 1e6, 5, {205, 144}, {235, 238}, 0.875},
        // Contents of 8388608 are a full 75-litre tank.
        {fuel_right, 0, 0, {266, 326}, {266, 326}, 0},
        {fuel_right, 4194304, 37.5, {238, 266}, {239, 208}, 0.875},
        {fuel_right, 8388608, 75, {269, 138}, {269, 138}, 0},
        {fuel_left, 8388608, 75, {196, 141}, {196, 141}, 0},
        {fuel_left, 4194304, 37.5, {231, 209}, {232, 266}, 0.125},
        {fuel_left, 0, 0, {202, 328}, {202, 328}, 0},
        // Manifold pressure over 45; above 35 one unit past the last row.
        {manifold, 450, 10, {93, 174}, {93, 174}, 0},
        {manifold, 1575, 35, {381, 169}, {381, 169}, 0},
        {manifold, 1620, 36, {93, 174}, {381, 169}, 26.0 / 25},
        {manifold, 1e9, 36, {93, 174}, {381, 169}, 26.0 / 25},
        {manifold, 225, 5, {75, 202}, {93, 174}, 0.5},
        // Fuel flow unconverted; above 70 one unit past the last row.
        {fuel_flow, 10, 10, {415, 240}, {411, 283}, 0.5},
        {fuel_flow, 70, 70, {66, 292}, {66, 292}, 0},
        {fuel_flow, 75, 71, {155, 391}, {66, 292}, 1.1},
        // Degrees Rankine to Celsius; nothing holds the low end.
        {cht, 492, 0, {270, 327}, {270, 327}, 0},
        {cht, 762, 150, {240, 240}, {240, 240}, 0},
        {cht, 1032, 300, {272, 152}, {272, 152}, 0},
        {cht, 402, -50, {270, 327}, {256, 303}, -1},
        // Pounds per square foot to pounds per square inch.
        {fuel_pressure, 2880, 20, {234, 260}, {234, 260}, 0},
        {fuel_pressure, 8640, 60, {200, 151}, {200, 151}, 0},
        {fuel_pressure, 0, 0, {206, 322}, {206, 322}, 0},
        {oil_pressure, 8640, 60, {243, 208}, {243, 208}, 0},
        {oil_pressure, 17280, 120, {273, 151}, {273, 151}, 0},
        {oil_pressure, 2160, 15, {270, 327}, {240, 272}, 0.5},
        {oil_temperature, 672, 100, {226, 204}, {226, 204}, 0},
        {oil_temperature, 564, 40, {206, 322}, {206, 322}, 0},
        {oil_temperature, 528, 20, {206, 322}, {188, 346}, 0.5},
        {oil_temperature, 492, 0, {188, 346}, {188, 346}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.needle.name) + " at " + std::to_string(c.value));
        // A fresh instance, so that its first update places the needle at once.
        std::size_t gauge = panel.add_gauge(c.needle.gauge);
        panel.tokens().set(c.needle.token, c.value);
        // The token has to be set before this first update. A change made afterwards could be
        // slowed by the turn limit, and the needle might still be on its way when it is read.
        panel.update();
        // With at() an index beyond the results throws instead of reading past them, and the kind
        // check below catches one that lands on some other element.
        const ElementResult needle = results(gauge).at(c.needle.index);
        EXPECT_EQ(needle.kind, ElementKind::needle);
        EXPECT_NEAR(needle.axes[0], c.shown, 1e-9);
        expect_rotation(needle.rotation, between(c.needle.pivot, c.from, c.to, c.fraction));
    }
}

// ---------------------------------------------------------------------------
// G meter

constexpr Point g_pivot{235, 235};
// Positions in results(), in the same order as g_tokens: needle 1 follows token 605, needle 2
// token 606 and needle 3 token 351.
constexpr std::size_t g_needles[] = {1, 2, 3};
constexpr uint32_t g_tokens[] = {605, 606, 351}; // two recorded extremes, the present value

TEST_F(BenchTest, GNeedlesShareOneTableAndHoldToMinusFiveAndTen) {
    struct Case {
        double value; // 624 is 1 g
        double g;
        Point from;
        Point to;
        double fraction;
    };
    // The clamp acts before the table. 7000 / 624 is about 11.2 and is held to 10, which lies (10
    // - 1) / (5 - 1) = 9/4 along the segment from 1 to 5 g. -4000 / 624 is about -6.4 and is held
    // to -5, which lies (-5 + 2) / 2 = -1.5 along the segment from -2 to 0 g.
    const Case cases[] = {
        {624, 1, {58, 235}, {58, 235}, 0},
        {0, 0, {72, 303}, {72, 303}, 0},
        {3120, 5, {237, 55}, {237, 55}, 0},
        {-1248, -2, {168, 399}, {168, 399}, 0},
        {1872, 3, {58, 235}, {237, 55}, 0.5},
        // Beyond the rows the end segments' rates carry on to the face's marks.
        {6240, 10, {58, 235}, {237, 55}, 9.0 / 4},
        {7000, 10, {58, 235}, {237, 55}, 9.0 / 4},
        {-2496, -4, {168, 399}, {72, 303}, -1},
        {-4000, -5, {168, 399}, {72, 303}, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        std::size_t gauge = panel.add_gauge("KAVG");
        // All three tokens get the same value, so one expected direction serves the three needles
        // and a needle with a different table would stand out.
        for (uint32_t token : g_tokens) {
            panel.tokens().set(token, c.value);
        }
        panel.update();
        for (std::size_t index : g_needles) {
            SCOPED_TRACE("needle " + std::to_string(index));
            const ElementResult needle = results(gauge)[index];
            EXPECT_NEAR(needle.axes[0], c.g, 1e-12);
            expect_rotation(needle.rotation, between(g_pivot, c.from, c.to, c.fraction));
        }
    }
}

TEST_F(BenchTest, GMarksLieAboutTwentyTwoPointSixDegreesPerG) {
    // Each call adds a new gauge, whose first update places the needle without the limit of 6
    // degrees per update. On a reused gauge the needle could be read before it arrived.
    auto rotation_at = [&](double g) {
        std::size_t fresh = panel.add_gauge("KAVG");
        panel.tokens().set(351, g * 624);
        panel.update();
        return results(fresh)[3].rotation;
    };
    // Five g should span 113 degrees, less than half a turn, so the folded difference is the span
    // itself. The half degree of tolerance is for the whole span, not for each g.
    EXPECT_NEAR(fold_degrees(rotation_at(10) - rotation_at(5)), 5 * 22.6, 0.5);
    EXPECT_NEAR(fold_degrees(rotation_at(-2) - rotation_at(-4)), 2 * 22.6, 0.5);
    EXPECT_NEAR(fold_degrees(rotation_at(1) - rotation_at(0)), 22.6, 0.5);
}

TEST_F(BenchTest, GNeedlesFollowOnlyTheirOwnTokensAndResetIsTheSimulatorsEvent) {
    std::size_t gauge = panel.add_gauge("KAVG");
    // At 624 per g these are 2, -1 and 1. The three values differ, so a needle that read a
    // neighbour's token would show it.
    panel.tokens().set(605, 1248);
    panel.tokens().set(606, -624);
    panel.tokens().set(351, 624);
    panel.update();
    EXPECT_DOUBLE_EQ(results(gauge)[1].axes[0], 2);
    EXPECT_DOUBLE_EQ(results(gauge)[2].axes[0], -1);
    EXPECT_DOUBLE_EQ(results(gauge)[3].axes[0], 1);

    // The reset knob reacts to a single click, without repeating; nothing
    // changes until the simulator answers through the tokens.
    EXPECT_EQ(panel.mouse_at(gauge, {50, 425}), (MouseInfo{cursor::hand, 0xAA00}));
    // The press is held for three repeats and still only one event is expected; the altimeter's
    // setting knob sends one for the press and one for each repeat.
    panel.press(gauge, {50, 425});
    panel.hold(3);
    panel.release();
    EXPECT_EQ(panel.events(), (Events{{0x10414, 0}}));
    // The tokens still hold 1248 and -624, so unchanged readings after this update show that the
    // click alone resets nothing inside the gauge.
    panel.update();
    EXPECT_DOUBLE_EQ(results(gauge)[1].axes[0], 2);
    EXPECT_DOUBLE_EQ(results(gauge)[2].axes[0], -1);
}

// ---------------------------------------------------------------------------
// Needle turn limits

TEST_F(BenchTest, FlightNeedlesTurnAtMostTheirLimitPerUpdate) {
    // The first update places the needle at from; the change to the second value is the movement
    // that is measured against the limit.
    struct Case {
        const char* gauge;
        std::size_t index;
        uint32_t token;
        double from;
        double to;
        double limit; // 0: none
    };
    const Case cases[] = {
        {"KAVFuel", 1, 297, 0, 8388608, 6},
        {"KAVFuelFlow", 2, 421, 0, 70, 6},
        {"KAVG", 3, 351, 0, 3120, 6},
        {"KAVTurn", 2, 70, 0, 1350, 6},
        {"KAVAltimeter", hundreds_pointer, 74, 0, 400, 0},
        {"KAVAltimeter", thousands_pointer, 74, 0, 4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gauge) + " needle " + std::to_string(c.index));
        std::size_t gauge = panel.add_gauge(c.gauge);
        panel.tokens().set(c.token, c.from);
        panel.update();
        double start = results(gauge)[c.index].rotation;
        panel.tokens().set(c.token, c.to);
        panel.update();
        double step = fold_degrees(results(gauge)[c.index].rotation - start);
        if (c.limit > 0) {
            // The sign is dropped because only the size of the step is limited; a needle may turn
            // either way for a rising value.
            EXPECT_NEAR(std::fabs(step), c.limit, 1e-9);
        } else {
            // 400 ft on the hundreds pointer and 4000 ft on the thousands pointer are both 144
            // degrees. That is under half a turn, so folding keeps it, and far more than one
            // limited step.
            EXPECT_GT(std::fabs(step), 6);
        }
        // Sixty steps of 6 degrees make a whole turn, enough for any of these needles to arrive.
        panel.update(60);
        double settled = results(gauge)[c.index].rotation;
        panel.update();
        // The comparison is exact: a needle that has arrived must neither creep on nor tremble
        // about its target.
        EXPECT_EQ(results(gauge)[c.index].rotation, settled);
    }
}

// ---------------------------------------------------------------------------
// Attitude indicator

constexpr std::size_t pitch_card = gauge_part("KAVAttitude", "card").element;
constexpr std::size_t bank_ring = gauge_part("KAVAttitude", "bank ring").element;
constexpr std::size_t wings_symbol = gauge_part("KAVAttitude", "wings symbol").element;
// One point in each half of the knob: the first lowers the symbol's offset by 5, the second raises
// it by 5.
constexpr Point knob_down{130, 250};
constexpr Point knob_up{155, 250};

TEST_F(BenchTest, AttitudeCardMovesWithPitchHeldToFortyThreeDegrees) {
    struct Case {
        double pitch;
        double shown;
    };
    // Pitch moves the card by two units per degree, so 10 gives an offset of 20, and 50 gives 86,
    // the same as 43.
    const Case cases[] = {{10, 10}, {0, 0},     {43, 43},   {43.5, 43},
                          {50, 43}, {-43, -43}, {-60, -43}, {-12.25, -12.25}};
    std::size_t gauge = panel.add_gauge("KAVAttitude");
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch));
        panel.tokens().set(78, c.pitch);
        // One update has to show the whole change, even from 50 to -43; the card has no step limit
        // as the dial needles do.
        panel.update();
        const ElementResult card = results(gauge)[pitch_card];
        EXPECT_DOUBLE_EQ(card.axes[1], c.shown);
        EXPECT_DOUBLE_EQ(card.offset.y, 2 * c.shown);
        EXPECT_DOUBLE_EQ(card.offset.x, 0);
    }
}

TEST_F(BenchTest, AttitudeCardAndRingTurnWithTheBankVariableAlone) {
    const double banks[] = {30, -45, 0, 180, 90.5};
    std::size_t gauge = panel.add_gauge("KAVAttitude");
    // A pitch other than zero gives the ring something to ignore; at zero its offset checks below
    // would prove nothing.
    panel.tokens().set(78, 15);
    for (double bank : banks) {
        SCOPED_TRACE("bank " + std::to_string(bank));
        panel.tokens().set(80, bank);
        panel.update();
        for (std::size_t index : {pitch_card, bank_ring}) {
            const ElementResult sprite = results(gauge)[index];
            EXPECT_EQ(sprite.kind, ElementKind::sprite);
            EXPECT_DOUBLE_EQ(sprite.axes[2], bank);
            // The picture turns against the bank, so 30 gives -30. The angle is compared without
            // folding, so a bank of 180 has to come out as -180.
            EXPECT_DOUBLE_EQ(sprite.angle, -bank);
        }
        // The ring neither moves nor follows the pitch.
        EXPECT_DOUBLE_EQ(results(gauge)[bank_ring].offset.x, 0);
        EXPECT_DOUBLE_EQ(results(gauge)[bank_ring].offset.y, 0);
    }
}

TEST_F(BenchTest, AttitudeSymbolStepsByFiveBetweenMinusFiftyAndNinety) {
    struct Step {
        Point knob;
        bool held; // one press held for the rest, else separate clicks
        int steps;
        double offset;
    };
    // The offset carries over from row to row, so their order matters. Ten clicks down reach -50
    // and the eleventh changes nothing; 28 steps up add 140 and reach 90; one click down gives 85,
    // five steps up stop at 90 again, and three down end at 75.
    const Step script[] = {
        {knob_down, false, 10, -50}, {knob_down, false, 1, -50}, {knob_up, true, 28, 90},
        {knob_up, false, 1, 90},     {knob_down, false, 1, 85},  {knob_up, true, 5, 90},
        {knob_down, true, 3, 75},
    };
    std::size_t gauge = panel.add_gauge("KAVAttitude");
    panel.update();
    // The script counts from an offset of zero. Instances share the offset, so one left over from
    // earlier clicks would already fail here.
    EXPECT_DOUBLE_EQ(results(gauge)[wings_symbol].axes[1], 0);
    EXPECT_DOUBLE_EQ(results(gauge)[wings_symbol].travel.y, 0.5);
    for (const Step& step : script) {
        SCOPED_TRACE("to " + std::to_string(step.offset));
        if (step.held) {
            panel.press(gauge, step.knob);
            // The press itself makes the first step, so the hold repeats one time fewer.
            panel.hold(step.steps - 1);
            panel.release();
        } else {
            for (int click = 0; click < step.steps; ++click) {
                panel.click(gauge, step.knob);
            }
        }
        panel.update();
        const ElementResult symbol = results(gauge)[wings_symbol];
        EXPECT_DOUBLE_EQ(symbol.axes[1], step.offset);
        // Travel is the offset's place in a range from -200 to 200: -50 gives 0.375, 0 gives 0.5
        // and 90 gives 0.725.
        EXPECT_DOUBLE_EQ(symbol.travel.y, (step.offset + 200) / 400);
        EXPECT_DOUBLE_EQ(symbol.axes[0], 0);
    }
    EXPECT_TRUE(panel.events().empty()) << "the knob sends no key event";
}

TEST_F(BenchTest, AttitudeSymbolOffsetIsSharedByEveryInstance) {
    std::size_t first = panel.add_gauge("KAVAttitude");
    std::size_t second = panel.add_gauge("KAVAttitude");
    panel.click(first, knob_up);
    panel.click(first, knob_up);
    panel.update();
    EXPECT_DOUBLE_EQ(results(first)[wings_symbol].axes[1], 10);
    EXPECT_DOUBLE_EQ(results(second)[wings_symbol].axes[1], 10);
    // The click on the second gauge starts from the shared 10, so both show 5; an offset of its
    // own would have gone from 0 to -5.
    panel.click(second, knob_down);
    panel.update();
    EXPECT_DOUBLE_EQ(results(first)[wings_symbol].axes[1], 5);
    EXPECT_DOUBLE_EQ(results(second)[wings_symbol].axes[1], 5);
    // A gauge added later shows the offset already set.
    std::size_t third = panel.add_gauge("KAVAttitude");
    panel.update();
    EXPECT_DOUBLE_EQ(results(third)[wings_symbol].axes[1], 5);
}

TEST_F(BenchTest, AttitudeMouseHasKnobHalvesAndNoSecondParent) {
    std::size_t gauge = panel.add_gauge("KAVAttitude");
    EXPECT_EQ(panel.mouse_at(gauge, knob_down), (MouseInfo{cursor::down_arrow, 0xAB0D}));
    EXPECT_EQ(panel.mouse_at(gauge, knob_up), (MouseInfo{cursor::up_arrow, 0xAB0D}));
    EXPECT_EQ(panel.mouse_at(gauge, {10, 10}), (MouseInfo{cursor::none, 0xAB0D}));
    const MouseRect* rects = panel.gauge(gauge).header().mouse_rects;
    EXPECT_EQ(rects[0].entry, MouseEntry::parent);
    // A child directly after the first parent shows that no second parent opens the list.
    EXPECT_EQ(rects[1].entry, MouseEntry::child);
}

// ---------------------------------------------------------------------------
// Turn coordinator

constexpr std::size_t turn_ball = gauge_part("KAVTurn", "ball").element;
constexpr std::size_t turn_needle = gauge_part("KAVTurn", "needle").element;

TEST_F(BenchTest, TurnNeedleLeansWithTheRateOfTurnHeldToThirtyDegrees) {
    struct Case {
        double rate;
        double lean;
    };
    // Forty-five units make a degree, so 675 gives 15 and 22.5 gives 0.5. 1800 would be 40 degrees
    // and is held to 30, which 1350 reaches exactly.
    const Case cases[] = {{0, 0},     {675, 15},    {-675, -15},  {1350, 30},
                          {1800, 30}, {-1350, -30}, {-2000, -30}, {22.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate));
        // Each row needs a new gauge: a needle already placed moves at most 6 degrees per update
        // and would not reach its lean in one.
        std::size_t gauge = panel.add_gauge("KAVTurn");
        panel.tokens().set(70, c.rate);
        panel.update();
        const ElementResult needle = results(gauge)[turn_needle];
        EXPECT_DOUBLE_EQ(needle.axes[0], c.lean);
        expect_rotation(needle.rotation, c.lean);
    }
}

TEST_F(BenchTest, TurnBallTravelsItsRangeAtAConstantHeight) {
    struct Case {
        double position;
        double travel;
    };
    // Travel is (position + 127) / 254: 63.5 gives 190.5 / 254 = 0.75 and -31.75 gives 95.25 / 254
    // = 0.375.
    const Case cases[] = {{0, 0.5}, {127, 1}, {-127, 0}, {63.5, 0.75}, {-31.75, 0.375}};
    std::size_t gauge = panel.add_gauge("KAVTurn");
    for (const Case& c : cases) {
        SCOPED_TRACE("ball " + std::to_string(c.position));
        panel.tokens().set(69, c.position);
        panel.update();
        const ElementResult ball = results(gauge)[turn_ball];
        EXPECT_EQ(ball.kind, ElementKind::moving);
        EXPECT_DOUBLE_EQ(ball.axes[0], c.position);
        EXPECT_DOUBLE_EQ(ball.travel.x, c.travel);
        EXPECT_DOUBLE_EQ(ball.axes[1], 1);
        EXPECT_DOUBLE_EQ(ball.travel.y, 0.5) << "an empty vertical range keeps it centred";
    }
}

TEST_F(BenchTest, DialsWithoutControlsSendNothingWhenClicked) {
    const char* gauges[] = {"KAVEGTOAT",       "KAVAmpVolt", "KAVFuel", "KAVFuelFlow",
                            "KAVFuelPressCHT", "KAVOil",     "KAVTurn"};
    for (const char* name : gauges) {
        SCOPED_TRACE(name);
        std::size_t gauge = panel.add_gauge(name);
        // The last two points are where the G meter's reset knob and the altimeter's setting knob
        // respond, so a similar control at those places on these dials would be noticed.
        for (Point point : {Point{5, 5}, Point{235, 235}, Point{50, 425}, Point{20, 400}}) {
            panel.click(gauge, point);
            EXPECT_EQ(panel.mouse_at(gauge, point).cursor, cursor::none);
        }
    }
    // Events gather over the whole loop, so one from any of the dials fails here.
    EXPECT_TRUE(panel.events().empty());
}

} // namespace
} // namespace kav::bench
