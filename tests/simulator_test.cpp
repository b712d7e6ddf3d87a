// The simulator behind the panel: whole loops through the real KAV.gau (a
// click, its event, the simulator's effect, the token, the display on a later
// update), the navigation world and the flying aircraft, and the token and
// event dictionaries checked against what the module reads and sends.
#include "bench_fixture.h"

#include "bench/host/cruise_state.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/token_dictionary.h"
#include "bench/sim/navigation.h"
#include "bench/sim/simulator.h"
#include "bench/sim/token_numbers.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

using ::testing::ElementsAreArray;

// Fixture for the tests that click through a whole panel. A test adds its gauges first, keeps the
// index add_gauge returns, then calls start(), and from there alternates token writes, clicks and
// reads of the displayed results.
class SimulatorTest : public ::testing::Test {
  protected:
    // Order matters: the panel is built from the library and a pointer to the simulator, so both
    // are declared before it and, as members are destroyed in reverse, outlive it.
    ModuleLibrary library{KAV_MODULE_PATH};
    Simulator simulator;
    Panel panel{library, &simulator};

    // The cruise state, the panel opened, and one update to take it up.
    void start() {
        // The tokens are filled before the gauges open, so that opening and the first update
        // already find the cruise values. A test that wants other values writes them after
        // start(), or this call would overwrite them.
        set_tokens(panel.tokens(), cruise_state());
        panel.open();
        panel.update();
    }
    // The updates after the click carry its event to the simulator and the new token back to the
    // display. One is enough for the radio windows; the lever tests pass 2, and tests of slow or
    // lasting effects pass more.
    void click(std::size_t gauge, Point point, int updates = 1) {
        panel.click(gauge, point);
        panel.update(updates);
    }
    // The returned reference points into results_, which the next call of result() or text()
    // replaces. Use it within the expression or copy the field out, as text() does. An element
    // index past the end throws from at().
    const ElementResult& result(std::size_t gauge, std::size_t element) {
        results_ = panel.gauge(gauge).results();
        return results_.at(element);
    }
    std::string text(std::size_t gauge, std::size_t element) { return result(gauge, element).text; }
    // The name must be one the dictionary holds, since the pointer found is used without a check.
    // The same goes for set() and set_frequency().
    double number(std::string_view name) { return panel.tokens().number(find_token(name)->token); }
    void set(std::string_view name, double value) {
        panel.tokens().set(find_token(name)->token, value);
    }
    // Frequencies are four binary coded decimal digits with the leading 1 left out: 0x1280 stands
    // for 112.80 and 0x0800 for 108.00. They go in as integers, because a double such as 112.8
    // would not carry the digits.
    void set_frequency(std::string_view name, uint32_t bcd) {
        panel.tokens().set_integer(find_token(name)->token, bcd);
    }

  private:
    std::vector<ElementResult> results_;
};

// The centre of every child rectangle of a gauge, in list order.
std::vector<Point> control_points(const GaugeHeader& header) {
    std::vector<Point> points;
    // The list carries no count: the walk stops only at the entry marked end_of_list. Entries of
    // other kinds are passed over, so the result can be shorter than the list.
    for (const MouseRect* rect = header.mouse_rects; rect->entry != MouseEntry::end_of_list;
         ++rect) {
        if (rect->entry == MouseEntry::child) {
            points.push_back({rect->x + rect->width / 2, rect->y + rect->height / 2});
        }
    }
    return points;
}

// ---------------------------------------------------------------------------
// Radios

namespace nav1_at {
// Points are in the gauge's own coordinates, as Panel::click takes them together with a gauge
// index.
constexpr Point coarse_down{774, 148}, coarse_up{774, 83}, fine_down{873, 155}, fine_up{872, 111},
    swap{322, 166};
// Positions in the gauge's element results, not in its list of mouse rectangles.
constexpr std::size_t active = 1, standby = 2;
} // namespace nav1_at

// The two knobs are independent: the fine one wraps within the same megahertz and the coarse one
// keeps the decimals.
TEST_F(SimulatorTest, Nav1KnobTunesTheStandbyAsAReceiverDoesAndWrapsAtBothEnds) {
    std::size_t nav1 = panel.add_gauge("KAVRadioNav1");
    start();
    struct Case {
        uint32_t standby;
        Point knob;
        const char* shown;
    };
    // Fine steps are 0.05 and wrap without a carry: 112.95 up gives 112.00, not 113.00. Coarse
    // steps are 1 and run from 108 to 117, so 117.95 up gives 108.95. In the last row 112.83 first
    // falls to the channel 112.80 and then steps to 112.85.
    const Case cases[] = {
        {0x1280, nav1_at::fine_up, "112.85"},   {0x1295, nav1_at::fine_up, "112.00"},
        {0x1200, nav1_at::fine_down, "112.95"}, {0x1280, nav1_at::coarse_up, "113.80"},
        {0x1795, nav1_at::coarse_up, "108.95"}, {0x0800, nav1_at::coarse_down, "117.00"},
        {0x0800, nav1_at::fine_down, "108.95"}, {0x1795, nav1_at::fine_up, "117.00"},
        {0x1283, nav1_at::fine_up, "112.85"}, // between channels: from the channel below
    };
    // Each case writes its own standby first, so the rows don't depend on one another or on their
    // order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        set_frequency("nav1_standby_frequency", c.standby);
        click(nav1, c.knob);
        EXPECT_EQ(text(nav1, nav1_at::standby), c.shown);
        EXPECT_EQ(text(nav1, nav1_at::active), "112.80"); // the knob tunes the standby only
    }
    // Held, the outer knob steps on every repeat; the swap exchanges the windows.
    set_frequency("nav1_standby_frequency", 0x1400);
    // The press makes one step and hold(3) three more: 114 goes to 115, 116, 117 and then wraps to
    // 108. The swap below relies on that 108.00 being left in the standby.
    panel.press(nav1, nav1_at::coarse_up);
    panel.hold(3);
    panel.release();
    panel.update();
    EXPECT_EQ(text(nav1, nav1_at::standby), "108.00");
    click(nav1, nav1_at::swap);
    EXPECT_EQ(text(nav1, nav1_at::active), "108.00");
    EXPECT_EQ(text(nav1, nav1_at::standby), "112.80");
}

// The channels are 25 kHz apart but the window has two decimals, so the last digit is cut off:
// 118.025 shows as 118.02 and 118.075 as 118.07.
TEST_F(SimulatorTest, CommSetsStepInTheChannelsTheirWindowsShow) {
    std::size_t comm1 = panel.add_gauge("KAVComm1");
    start();
    constexpr Point coarse_down{199, 325}, coarse_up{199, 255}, fine_down{350, 325},
        fine_up{350, 255};
    set_frequency("comm1_frequency", 0x1800);
    // These clicks build on one another from 118.00, so their order is part of the test. The
    // coarse step down from 118 wraps to 136 and keeps the .07, and the next step up brings 118
    // back.
    const std::pair<Point, const char*> clicks[] = {
        {fine_up, "118.02"},   {fine_up, "118.05"},   {fine_up, "118.07"},
        {fine_up, "118.10"},   {fine_down, "118.07"}, {coarse_down, "136.07"},
        {coarse_up, "118.07"}, {coarse_up, "119.07"},
    };
    for (const auto& [point, shown] : clicks) {
        click(comm1, point);
        EXPECT_EQ(text(comm1, 1), shown);
    }
    // The top channel, 136.975, is written as 0x3697. A fine step up wraps to 136.00 inside the
    // same megahertz, and the step down must return to the same channel.
    set_frequency("comm1_frequency", 0x3697);
    click(comm1, fine_up);
    EXPECT_EQ(text(comm1, 1), "136.00");
    click(comm1, fine_down);
    EXPECT_EQ(text(comm1, 1), "136.97");
}

namespace nav2_at {
constexpr Point mode{709, 291}, coarse_up{800, 206}, swap{705, 222};
constexpr std::size_t active = 1, standby = 2, course = 8;
} // namespace nav2_at

// Two different frequencies are needed here, 110.50 active and 113.00 standby, so that the windows
// show which of them the standby token holds at each stage.
TEST_F(SimulatorTest, Nav2ModeCycleTunesDirectlyAndGivesTheKeptStandbyBack) {
    std::size_t nav2 = panel.add_gauge("KAVRadioNav2");
    start();
    set_frequency("nav2_active_frequency", 0x1050);
    set_frequency("nav2_standby_frequency", 0x1300);
    panel.update();
    click(nav2, nav2_at::mode); // mode 1: the standby takes the active frequency
    // The token is read and not the window: in this mode the standby token mirrors the active
    // frequency, and the kept 113.00 has to come from elsewhere later.
    EXPECT_EQ(panel.tokens().integer(find_token("nav2_standby_frequency")->token), 0x1050u);
    click(nav2, nav2_at::coarse_up); // direct tuning moves both together
    EXPECT_EQ(text(nav2, nav2_at::active), "111.50");
    EXPECT_EQ(panel.tokens().integer(find_token("nav2_standby_frequency")->token), 0x1150u);
    // Four more clicks, five with the first, complete the cycle. The standby window then shows the
    // 113.00 it had before mode 1, while the active frequency stays at the 111.50 tuned directly.
    for (int mode = 2; mode <= 5; ++mode) {
        click(nav2, nav2_at::mode);
    }
    EXPECT_EQ(text(nav2, nav2_at::active), "111.50");
    EXPECT_EQ(text(nav2, nav2_at::standby), "113.00");
    click(nav2, nav2_at::swap);
    EXPECT_EQ(text(nav2, nav2_at::active), "113.00");
    EXPECT_EQ(text(nav2, nav2_at::standby), "111.50");
}

// A knob first drops the fraction, then steps by one, then wraps (headings and courses) or stops
// (barometric setting). The results are whole numbers, which is why they can be compared exactly.
TEST_F(SimulatorTest, KnobsStepWholeUnitsAndWrapOrStopAtTheirEnds) {
    std::size_t hsi = panel.add_gauge("HSI");
    std::size_t obs = panel.add_gauge("KAVOBS");
    std::size_t altimeter = panel.add_gauge("KAVAltimeter");
    start();
    struct Case {
        std::size_t gauge;
        Point knob;
        const char* token;
        double before;
        double after;
    };
    // Worked through: 45.7 becomes 45 and steps down to 44; 359.5 becomes 359, steps to 360 and
    // wraps to 0; 950.5 becomes 950, steps to 949 and is held at the lower stop, 950. Not-a-number
    // counts as 0 and steps to 1. A value too large for an integer is first limited to 2^31 - 1.
    const Case cases[] = {
        {hsi, {371, 309}, "heading_bug", 359, 0},
        {hsi, {339, 309}, "heading_bug", 0, 359},
        {hsi, {339, 309}, "heading_bug", 45.7, 44},
        {hsi, {30, 309}, "nav1_course", 0, 359},
        {hsi, {62, 309}, "nav1_course", 359.5, 0},
        {obs, {70, 427}, "nav2_course", 359, 0},
        {obs, {30, 427}, "nav2_course", 90, 89},
        {altimeter, {27, 427}, "barometric_setting", 1013.25, 1012},
        {altimeter, {67, 427}, "barometric_setting", 1013.25, 1014},
        {altimeter, {67, 427}, "barometric_setting", 1050, 1050},
        {altimeter, {27, 427}, "barometric_setting", 950.5, 950},
        {hsi, {371, 309}, "heading_bug", std::numeric_limits<double>::quiet_NaN(), 1},
        {obs, {70, 427}, "nav2_course", 1e300, 128}, // from 2^31 - 1, 127 mod 360
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " from " + std::to_string(c.before));
        set(c.token, c.before);
        click(c.gauge, c.knob);
        EXPECT_EQ(number(c.token), c.after);
    }
    // The last altimeter row above left the setting at its lower stop, so this depends on the
    // order of the table.
    EXPECT_EQ(text(altimeter, 1), "950");
}

namespace xpdr_at {
constexpr Point thousands_up{395, 137}, tens_down{679, 137}, units_up{875, 137},
    hundreds_down{519, 137};
} // namespace xpdr_at

// Each digit turns alone, without carry or borrow into its neighbour.
TEST_F(SimulatorTest, TransponderDigitsFollowTheirClicksAndWrapWithinZeroToSeven) {
    std::size_t xpdr = panel.add_gauge("KAVRadioXpndr");
    start();
    // Elements 3 to 6 hold one digit each, thousands first, so joining them in order gives the
    // code as it is read on the panel.
    auto code = [&] {
        std::string shown;
        for (std::size_t digit = 3; digit <= 6; ++digit) {
            shown += text(xpdr, digit);
        }
        return shown;
    };
    EXPECT_EQ(code(), "7000");
    // Cumulative from 7000. Tens down takes 0 to 7 and leaves the thousands at 7; thousands up
    // takes 7 to 0; hundreds down takes 0 to 7, which ends at 0772.
    const std::pair<Point, const char*> clicks[] = {
        {xpdr_at::units_up, "7001"},      {xpdr_at::units_up, "7002"},
        {xpdr_at::tens_down, "7072"},     {xpdr_at::thousands_up, "0072"},
        {xpdr_at::hundreds_down, "0772"},
    };
    for (const auto& [point, shown] : clicks) {
        click(xpdr, point);
        EXPECT_EQ(code(), shown);
    }
}

// ---------------------------------------------------------------------------
// Switches, power and audio

TEST_F(SimulatorTest, AvionicsMasterDarkensEveryReaderAndKeepsItDarkUntilSwitchedOn) {
    const char* readers[] = {"KAVRadioNav2", "KAVRadioNav1", "KAVUHF", "KAVComm1", "KAVDME"};
    // The switches must be added first and the HSI last: lit_texts() takes gauges 1 to 5 to be the
    // readers, counting on index 0 being the switch panel.
    std::size_t switches = panel.add_gauge("KAVSwitches");
    for (const char* name : readers) {
        panel.add_gauge(name);
    }
    std::size_t hsi = panel.add_gauge("HSI");
    start();
    constexpr Point avionics{626, 83}, battery{1038, 70};
    // Counts the string elements that show something. The tests on it ask for more than 10 or
    // exactly 0, so a single window left lit on any of the five gauges fails.
    auto lit_texts = [&] {
        int lit = 0;
        for (std::size_t gauge = 1; gauge <= std::size(readers); ++gauge) {
            for (const ElementResult& element : panel.gauge(gauge).results()) {
                lit += element.kind == ElementKind::string && !element.text.empty() ? 1 : 0;
            }
        }
        return lit;
    };
    panel.update();
    EXPECT_GT(lit_texts(), 10);
    EXPECT_EQ(result(hsi, 7).image_index, 0); // NAV 1 receives: no NAV flag
    // The panel updates about 18 times a second, so 36 updates are two seconds: long enough to
    // catch a window that goes dark and lights up again by itself.
    click(switches, avionics, 36);
    EXPECT_EQ(number("avionics_master"), 0.0);
    EXPECT_EQ(lit_texts(), 0);
    EXPECT_EQ(result(switches, 8).image_index, 0);
    EXPECT_EQ(result(hsi, 7).image_index, 1); // the receiver is off: NAV flag
    click(switches, avionics, 2);
    EXPECT_GT(lit_texts(), 10);
    // The bus needs the battery as well as the switch.
    click(switches, battery, 2);
    EXPECT_EQ(number("avionics_master"), 0.0);
    EXPECT_EQ(lit_texts(), 0);
    click(switches, battery, 2);
    EXPECT_EQ(number("avionics_master"), 1.0);
    EXPECT_GT(lit_texts(), 10);
}

// Each row checks both ends of the loop: the token the event changed and the lever image drawn
// from the tokens.
TEST_F(SimulatorTest, SwitchLeversFollowTheStateTheirEventsSet) {
    std::size_t switches = panel.add_gauge("KAVSwitches");
    start();
    struct Case {
        Point lever;
        std::size_t element;
        const char* token;
        double value;
        int32_t image;
    };
    // The rows run in order on one panel, so a second click on the same lever switches it back.
    // The strobe lever draws two tokens as three images: 0 for RED, 1 for OFF with the light out,
    // 2 for WHITE.
    const Case cases[] = {
        {{202, 83}, 4, "instrument_lights", 1, 1}, {{202, 83}, 4, "instrument_lights", 0, 0},
        {{508, 83}, 6, "landing_light", 1, 1},     {{874, 83}, 9, "fuel_pump", 1, 1},
        {{567, 83}, 7, "pitot_heat", 1, 1},        {{567, 83}, 7, "pitot_heat", 0, 0},
        {{284, 125}, 10, "strobe_switch", 0, 0}, // RED: the strobe light stays on
        {{244, 83}, 10, "strobe_light", 0, 1},   // OFF: the light goes out too
        {{284, 44}, 10, "strobe_switch", 1, 2},  // WHITE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        click(switches, c.lever, 2);
        EXPECT_EQ(number(c.token), c.value);
        EXPECT_EQ(result(switches, c.element).image_index, c.image);
    }
    // The OFF row had put the light out; choosing WHITE must light it again as well as move the
    // switch.
    EXPECT_EQ(number("strobe_light"), 1.0);
}

TEST_F(SimulatorTest, AudioButtonsLightWithTheSourcesTheirEventsSwitch) {
    std::size_t audio = panel.add_gauge("KAVRadioAudio");
    std::size_t dme = panel.add_gauge("KAVDME");
    start();
    constexpr Point nav1{616, 60}, dme_button{456, 142}, marker{376, 142}, dme_hold{207, 99};
    // The cruise state starts with NAV 1 audio on, so the first click puts the button's light out
    // and the second lights it.
    click(audio, nav1);
    EXPECT_EQ(result(audio, 4).image_index, 0);
    click(audio, nav1);
    EXPECT_EQ(result(audio, 4).image_index, 1);
    click(audio, dme_button); // DME at N1: channel 1
    EXPECT_EQ(result(audio, 7).image_index, 1);
    click(audio, dme_button);
    EXPECT_EQ(result(audio, 7).image_index, 0);
    // The one DME button switches whichever channel the DME's selector stands at. Channel 1 was
    // switched off just before, so after HLD only channel 2 may be on.
    click(dme, dme_hold);
    click(audio, dme_button); // HLD: channel 2
    EXPECT_EQ(result(audio, 7).image_index, 1);
    // The array counts from 0: index 1 is channel 2.
    EXPECT_TRUE(simulator.systems().dme_audio[1]);
    EXPECT_FALSE(simulator.systems().dme_audio[0]);
    click(audio, marker);
    EXPECT_EQ(number("marker_audio"), 0.0);
}

// ---------------------------------------------------------------------------
// Flaps and the G meter, over time

TEST_F(SimulatorTest, FlapsRunToTheSelectedDetentAtTheirOwnRate) {
    std::size_t lever = panel.add_gauge("KAVFLAPSELECTOR");
    std::size_t indicator = panel.add_gauge("KAVFLAPINDICATOR");
    start();
    constexpr Point land{50, 203}, up{50, 35};
    click(lever, land, 1);
    EXPECT_EQ(result(lever, 1).image_index, 2); // the lever at once
    // The full travel is 16384 in ten seconds, or about 91 in one update of an eighteenth of a
    // second. The bound of 200 therefore proves that the flaps have started but not jumped.
    double travelled = result(indicator, 1).axes[1];
    EXPECT_GT(travelled, 0.0);
    EXPECT_LT(travelled, 200.0);
    // Ten seconds for the full travel: two thirds take 6.67 s.
    panel.update(18 * 6);
    // Some 109 updates, 6.06 s, have brought the flaps to about 9900, short of the detent at
    // 10923. The 18 that follow pass 6.67 s, and the flaps must stop on the detent itself.
    EXPECT_LT(result(indicator, 1).axes[1], 16384.0 * 2 / 3);
    panel.update(18);
    EXPECT_DOUBLE_EQ(result(indicator, 1).axes[1], 16384.0 * 2 / 3);
    // Seven seconds cover the 6.67 s back, and the travel ends at exactly 0 without going below.
    click(lever, up, 18 * 7);
    EXPECT_EQ(result(indicator, 1).axes[1], 0.0);
    EXPECT_EQ(result(lever, 1).image_index, 0);
}

TEST_F(SimulatorTest, GMeterRecordersHoldTheExtremesUntilTheResetGivesThemThePresentG) {
    std::size_t g = panel.add_gauge("KAVG");
    start();
    set("bank", 0);
    // Level flight is 1 g, which lies between the recorded 1.8 and -0.3, so this update must leave
    // both recorders alone.
    panel.update();
    EXPECT_NEAR(result(g, 1).axes[0], 1.8, 0.01); // the cruise state's recorded extremes
    EXPECT_NEAR(result(g, 2).axes[0], -0.3, 0.01);
    click(g, {51, 425});
    EXPECT_NEAR(result(g, 1).axes[0], 1.0, 1e-6);
    EXPECT_NEAR(result(g, 2).axes[0], 1.0, 1e-6);
    set("bank", -60); // a 2 g turn
    // The load in a level turn is 1 / cos(bank), 2 at 60 degrees to either side. It moves the
    // upper recorder only: the lower one keeps the 1 g of the reset.
    panel.update();
    EXPECT_GT(result(g, 1).axes[0], 1.9);
    EXPECT_NEAR(result(g, 2).axes[0], 1.0, 1e-6);
}

// ---------------------------------------------------------------------------
// The navigation world and the flying aircraft

constexpr uint32_t gamston = 0x1280; // 112.80

// Writes the position tokens alone, in the units the simulator keeps them in. Distances, bearings
// and signals follow at the next update, so callers update before they read.
void place(Panel& panel, GeoPoint where) {
    panel.tokens().set(71, latitude_to_token(where.latitude));
    panel.tokens().set(72, longitude_to_token(where.longitude));
}

TEST_F(SimulatorTest, FlyingTowardAStationTheDmeDistanceFallsAtTheGroundSpeed) {
    std::size_t dme = panel.add_gauge("KAVDME");
    std::size_t hsi = panel.add_gauge("HSI");
    start();
    const Station& station = *station_on(gamston);
    // 20 NM out on the 270 radial, due west, so that heading 090 and course 090 both lead to the
    // station.
    place(panel, travel(station.position, 270, 20).position);
    set("heading", 90);
    set("bank", 0);
    set("vertical_speed", 0);
    set("altitude", 3000);
    set("nav1_course", 90);
    set_frequency("nav1_active_frequency", gamston);
    panel.update();
    // 3000 ft is 0.49 NM, and the slant distance is sqrt(20² + 0.49²) = 20.006, inside the
    // tolerance.
    EXPECT_NEAR(number("dme1_distance"), 20.0, 0.02); // slant: 3000 ft is half a mile up
    EXPECT_EQ(text(dme, 4), "20.0");
    EXPECT_EQ(panel.tokens().integer(43), 1u); // TO
    EXPECT_EQ(result(hsi, 9).axes[1], 0.0);    // the TO arrow in view
    EXPECT_NEAR(number("nav1_course_deviation"), 0.0, 0.5);

    // Sixty seconds straight and level toward it: the distance falls by what
    // the speed reading gives, 110 knots indicated making 115 true at 3000 ft.
    const double before = number("dme1_distance");
    // Heading and altitude are given as targets while the destination and the climb rate stay
    // empty. The checks after the run expect both targets still held.
    simulator.fly({.heading = 90,
                   .to = std::nullopt,
                   .airspeed = 110,
                   .altitude = 3000,
                   .vertical_speed = std::nullopt,
                   .slip = 0});
    panel.update(18 * 60);
    const double speed = number("dme1_speed");
    EXPECT_NEAR(speed, 115.0, 1.0);
    // At 115 knots a minute covers 115 × 60 / 3600 = 1.92 NM. The station is straight ahead, so
    // all of it must come off the distance.
    EXPECT_NEAR(before - number("dme1_distance"), speed * 60 / 3600, 0.02);
    // The window drops the fraction of the speed and does not round: 114.9 would show 114.
    EXPECT_EQ(text(dme, 3), std::to_string(static_cast<int>(speed)));
    // The time to the station is in minutes: about 18.1 NM at 115 knots gives 9.4.
    EXPECT_NEAR(number("dme_time"), number("dme1_distance") / speed * 60, 0.01);
    EXPECT_NEAR(number("heading"), 90.0, 0.01);
    EXPECT_NEAR(number("altitude"), 3000.0, 0.01);
    EXPECT_NEAR(number("nav1_course_deviation"), 0.0, 2.0); // a constant heading is no great circle
}

TEST_F(SimulatorTest, HoldKeepsItsStationAfterTheReceiverIsRetuned) {
    std::size_t dme = panel.add_gauge("KAVDME");
    start();
    const Station& station = *station_on(gamston);
    place(panel, travel(station.position, 180, 15).position);
    set("heading", 0);
    set("bank", 0);
    set("altitude", 2000);
    set_frequency("nav1_active_frequency", gamston);
    // This update lets NAV 1 receive the station before HLD is pressed, since the hold takes over
    // what NAV 1 is tuned to at that moment.
    panel.update();
    click(dme, {207, 99}); // HLD, from N1: holds 112.80
    // Retuned only after the hold. From here NAV 1 and the held station differ, and a hold that
    // still followed the receiver would show up below.
    set_frequency("nav1_active_frequency", 0x1570);
    simulator.fly({.heading = 0,
                   .to = std::nullopt,
                   .airspeed = 100,
                   .altitude = 2000,
                   .vertical_speed = std::nullopt,
                   .slip = 0});
    auto held_distance = [&] { return std::stod(text(dme, 4)); };
    // Worked out from the position tokens and the station table alone, so it doesn't share the
    // DME's own reckoning.
    auto true_distance = [&] {
        GeoPoint aircraft{latitude_from_token(number("latitude")),
                          longitude_from_token(number("longitude"))};
        return distance_nm(aircraft, station.position);
    };
    panel.update(18 * 30);
    const double half_way = held_distance();
    // The window shows tenths, so up to 0.05 of the difference can be rounding.
    EXPECT_NEAR(half_way, true_distance(), 0.06);
    panel.update(18 * 30);
    EXPECT_NEAR(held_distance(), true_distance(), 0.06);
    // The bound leaves room for rounding in both readings: 0.86 less twice 0.05 is still 0.76.
    EXPECT_LT(held_distance(), half_way - 0.7); // 103 knots true for 30 s: 0.86 NM
    EXPECT_NE(number("dme1_distance"), -1.0);   // NAV 1 now reads its new station
    // If the hold had gone over to the new station the two distances would agree. The first check
    // rules out -1, the value for no reading, which would also pass this one.
    EXPECT_GT(std::abs(number("dme1_distance") - held_distance()), 5.0);
}

TEST_F(SimulatorTest, ReceiversGiveRadialsBearingsAndDeviationOnBothSidesOfTheStation) {
    std::size_t nav2 = panel.add_gauge("KAVRadioNav2");
    std::size_t obs = panel.add_gauge("KAVOBS");
    start();
    const Station& station = *station_on(0x1355);
    set_frequency("nav2_active_frequency", 0x1355);
    set("altitude", 5000);
    set("bank", 0);
    struct Case {
        double radial; // where the aircraft is, from the station
        double heading;
        double course;
        // 1 is TO and 2 is FROM, as the token gives them.
        uint32_t to_from;
        double deviation; // degrees, positive with the course to the right
    };
    // The deviation is the angle between the aircraft's radial and the course line. Flying TO on
    // 090 the line is the 270 radial, so radial 280 is 10 degrees off; flying FROM it is the 90
    // radial, so radial 80 is 10 degrees off the same way.
    const Case cases[] = {
        {270, 90, 90, 1, 0},  // west of it, flying toward it on 090
        {280, 90, 90, 1, 10}, // north of the course line: fly right
        {90, 90, 90, 2, 0},   // east of it, going away on 090
        {80, 90, 90, 2, 10},  // north of the line outbound: fly right
        {85, 90, 90, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radial " + std::to_string(c.radial));
        place(panel, travel(station.position, c.radial, 20).position);
        set("heading", c.heading);
        set("nav2_course", c.course);
        panel.update();
        EXPECT_EQ(panel.tokens().integer(52), c.to_from);
        // Full scale is 127 at 10 degrees, 12.7 for each degree: the last row's 5 degrees give
        // 63.5. Beyond 10 degrees the needle stays at the stop.
        EXPECT_NEAR(number("nav2_course_deviation"), std::clamp(12.7 * c.deviation, -127.0, 127.0),
                    1.5);
        EXPECT_GT(number("nav2_signal"), 255.0);
        // The OBS has a flag for each sense: element 4 for TO and element 3 for FROM.
        EXPECT_EQ(result(obs, c.to_from == 1 ? 4 : 3).image_index, 1);
    }
    // Mode 3 (radial FROM) shows the radial the aircraft is on.
    place(panel, travel(station.position, 250.4, 20).position);
    set("heading", 30);
    // Three clicks from the starting mode reach mode 3. The heading of 30 is far from the radial,
    // so a window showing the heading instead would be noticed.
    for (int click_count = 0; click_count < 3; ++click_count) {
        click(nav2, nav2_at::mode);
    }
    EXPECT_EQ(text(nav2, 10), "250");
    // Out of range, no reading.
    place(panel, travel(station.position, 250, 200).position);
    panel.update();
    // Losing the station shows in four places: signal 0, distance -1, dashes in place of the
    // radial and the NAV flag. A zero distance would read as being over the station.
    EXPECT_EQ(number("nav2_signal"), 0.0);
    EXPECT_EQ(number("dme2_distance"), -1.0);
    EXPECT_EQ(text(nav2, 10), "---");
    EXPECT_EQ(result(obs, 1).image_index, 1); // NAV flag
}

TEST(NavigationWorld, StationsAreTheDmeTablesAndItsHoldReadsTheirDistances) {
    ModuleLibrary library(KAV_MODULE_PATH);
    Simulator simulator;
    Panel panel(library, &simulator);
    std::size_t dme = panel.add_gauge("KAVDME");
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    // Counts by the kind member. Stations of other kinds are skipped in the loop, so this also
    // makes sure that the loop has the whole set to check.
    EXPECT_EQ(std::ranges::count(stations(), StationKind::vor_dme, &Station::kind), 14);
    const GeoPoint aircraft{53.3, -1.5};
    for (const Station& station : stations()) {
        if (station.kind != StationKind::vor_dme) {
            continue;
        }
        SCOPED_TRACE(station.frequency);
        place(panel, aircraft);
        panel.tokens().set(74, 0); // on the ground, so that slant and ground distances agree
        panel.tokens().set_integer(24, station.frequency);
        // The receiver needs this update to take up the new frequency before the hold copies it.
        panel.update();
        // HLD is still on from the station before. Going back to N1 first makes the next press
        // take a new station and not keep the old one.
        panel.click(dme, {158, 116}); // N1
        panel.click(dme, {207, 99});  // HLD holds NAV 1's station
        panel.update();
        // The module's hold reckons on a sphere: within half a percent of the
        // ellipsoid's geodesic.
        double held = std::stod(panel.gauge(dme).results()[4].text);
        const double geodesic = distance_nm(aircraft, station.position);
        // The fixed 0.05 is the rounding of the window's tenths and the rest grows with distance:
        // at 100 NM the two may differ by 0.55.
        EXPECT_NEAR(held, geodesic, 0.05 + geodesic * 0.005);
    }
}

// ---------------------------------------------------------------------------
// The dictionaries against the module

// Clicks every control of every gauge on the panel in a shuffled order, with
// updates between, over several rounds and marker beacons.
void walk_controls(Panel& panel, int rounds) {
    std::vector<std::pair<std::size_t, Point>> controls;
    for (std::size_t gauge = 0; gauge < panel.gauge_count(); ++gauge) {
        for (Point point : control_points(panel.gauge(gauge).header())) {
            controls.emplace_back(gauge, point);
        }
    }
    // A fixed seed, so that a failing walk can be repeated with the same clicks.
    std::mt19937 random(13);
    for (int round = 0; round < rounds; ++round) {
        // The beacon token goes through 0 to 3, so four rounds show the gauges each value once.
        panel.tokens().set(354, round % 4);
        // Shuffled again each round, from the order the last one left, so that controls meet
        // different states left by the clicks before them.
        std::ranges::shuffle(controls, random);
        for (const auto& [gauge, point] : controls) {
            panel.click(gauge, point);
            panel.update(2);
        }
    }
}

TEST(EventDictionary, NamesEveryEventTheModelKnows) {
    std::vector<uint32_t> listed;
    std::set<std::string> names;
    for (const EventInfo& event : event_dictionary()) {
        listed.push_back(event.id);
        names.insert(event.name);
        EXPECT_NE(std::string(event.effect), "") << event.name;
    }
    EXPECT_TRUE(std::ranges::is_sorted(listed));
    // A name used twice would make the set smaller than the list.
    EXPECT_EQ(names.size(), listed.size());
    std::vector<uint32_t> known = Simulator::known_events();
    // The dictionary is in order of id and known_events() need not be. Sorted, the two vectors
    // compare element by element, and a missing, extra or repeated id on either side fails.
    std::ranges::sort(known);
    EXPECT_EQ(known, listed);
}

TEST(EventDictionary, EveryControlOfEveryGaugeSendsOnlyEventsTheSimulatorKnows) {
    ModuleLibrary library(KAV_MODULE_PATH);
    Simulator simulator;
    Panel panel(library, &simulator);
    for (const std::string& name : library.gauge_names()) {
        panel.add_gauge(name);
    }
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
    // The walk is long because what a control sends may depend on the state that earlier clicks
    // left.
    walk_controls(panel, 30);
    panel.update();
    // One half of the match: nothing sent is unknown to the simulator. The set difference below is
    // the other half.
    EXPECT_THAT(simulator.unhandled().kept(), ::testing::IsEmpty());
    std::set<uint32_t> sent;
    for (const SentEvent& event : panel.events()) {
        sent.insert(event.id);
    }
    std::set<uint32_t> listed;
    for (const EventInfo& event : event_dictionary()) {
        listed.insert(event.id);
    }
    std::vector<uint32_t> unsent;
    // Both inputs must be sorted, which std::set provides.
    std::ranges::set_difference(listed, sent, std::back_inserter(unsent));
    EXPECT_THAT(unsent, ::testing::IsEmpty()); // every event listed is one the module sends
}

// The tokens an element declares, by its kind.
std::vector<uint32_t> declared_tokens(const ElementRecord& record) {
    // Takes pointers to as many variables as an element kind has. A token of 0 marks a variable
    // that isn't used and is left out.
    auto tokens = [](auto... variables) {
        std::vector<uint32_t> found;
        for (const ModuleVar* variable : {variables...}) {
            if (variable->token != 0) {
                found.push_back(variable->token);
            }
        }
        return found;
    };
    // The branch is picked at compile time for each kind of record, because the members differ: a
    // needle or icon has one variable, a string three, a sprite two positions and an angle.
    return std::visit(
        [&](const auto& element) -> std::vector<uint32_t> {
            using Kind = std::decay_t<decltype(element)>;
            if constexpr (std::is_same_v<Kind, NeedleElement> ||
                          std::is_same_v<Kind, IconElement>) {
                return tokens(&element.variable);
            } else if constexpr (std::is_same_v<Kind, StringElement>) {
                return tokens(&element.variables[0], &element.variables[1], &element.variables[2]);
            } else if constexpr (std::is_same_v<Kind, SliderElement> ||
                                 std::is_same_v<Kind, MovingElement>) {
                return tokens(&element.x_variable, &element.y_variable);
            } else if constexpr (std::is_same_v<Kind, SpriteElement>) {
                return tokens(&element.x_variable, &element.y_variable, &element.angle_variable);
            } else {
                // The remaining kinds have no variables to declare.
                return {};
            }
        },
        record);
}

TEST(TokenDictionary, ListsEveryTokenEachGaugeDeclaresOrLooksUpAndWhichGaugesDo) {
    ModuleLibrary library(KAV_MODULE_PATH);
    std::map<uint32_t, std::set<std::string>> readers;
    std::vector<std::string> names = library.gauge_names();
    // The switch panel last: its walk turns the avionics off for the gauges after it.
    std::ranges::stable_partition(names,
                                  [](const std::string& name) { return name != "KAVSwitches"; });
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Simulator, panel and tokens are new for each gauge, so its reads are its own. The
        // library is shared, and with it whatever state the module keeps from one gauge to the
        // next.
        Simulator simulator;
        Panel panel(library, &simulator);
        std::set<uint32_t> reads;
        // Recording starts before the gauge is added, so tokens looked up while it is created and
        // opened count too.
        panel.tokens().record_reads(&reads);
        GaugeInstance& gauge = panel.gauge(panel.add_gauge(name));
        const std::size_t elements = element_chain(gauge.header()).size();
        // Declared tokens are gathered apart from the reads, so one that isn't read during this
        // walk is still listed for its gauge.
        for (std::size_t index = 0; index < elements; ++index) {
            for (uint32_t token : declared_tokens(gauge.record(index))) {
                readers[token].insert(name);
            }
        }
        set_tokens(panel.tokens(), cruise_state());
        panel.open();
        panel.update();
        walk_controls(panel, 4);
        for (uint32_t token : reads) {
            readers[token].insert(name);
        }
    }
    for (const auto& [token, gauges] : readers) {
        const TokenInfo* info = find_token(token);
        // Reported without stopping, so that one run names all the missing tokens. The continue is
        // needed because the lines below use the row.
        if (info == nullptr) {
            ADD_FAILURE() << "token " << token << ", read by " << *gauges.begin()
                          << ", is not in the dictionary";
            continue;
        }
        std::vector<std::string> listed = token_gauges(*info);
        // Compared as sets, so the order of the listed gauges doesn't matter, but a gauge too many
        // fails as surely as one left out.
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), gauges) << info->name;
    }
    for (const TokenInfo& info : token_dictionary()) {
        // The simulator's own tokens, numbered beyond the module's, drive it alone.
        EXPECT_EQ(readers.contains(info.token), info.token < token::throttle)
            << info.name << (info.token < token::throttle ? " is read by no gauge" : " is read");
    }
}

TEST(TokenDictionary, RowsAreUniqueAndTheirTypesAreTheTokenStores) {
    std::vector<uint32_t> tokens;
    std::set<std::string> names;
    for (const TokenInfo& info : token_dictionary()) {
        SCOPED_TRACE(info.name);
        tokens.push_back(info.token);
        names.insert(info.name);
        EXPECT_TRUE(std::ranges::all_of(std::string_view(info.name), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        }));
        EXPECT_EQ(is_integer_form(info.form), TokenStore::is_integer_token(info.token));
        // Addresses are compared, so both lookups, by number and by name, must return this very
        // row and not merely an equal one.
        EXPECT_EQ(find_token(info.token), &info);
        EXPECT_EQ(find_token(std::string_view(info.name)), &info);
    }
    EXPECT_TRUE(std::ranges::is_sorted(tokens));
    // Sorted order still allows equal neighbours; with this check the numbers rise strictly.
    EXPECT_EQ(std::ranges::adjacent_find(tokens), tokens.end());
    EXPECT_EQ(names.size(), tokens.size());
    // The other direction: each integer token the store knows below 1024 must have a row.
    for (uint32_t token = 0; token < 1024; ++token) {
        if (TokenStore::is_integer_token(token)) {
            EXPECT_NE(find_token(token), nullptr) << token;
        }
    }
}

// ---------------------------------------------------------------------------
// The simulator alone

TEST(Simulator, RecomputesItsDerivedTokensAndLeavesTheOthersAsSet) {
    // The flight moves these on from their values, the engine burns the
    // tanks and keeps the key's position, and the recorders keep the
    // extremes they are given.
    const std::set<uint32_t> flown = {61, 71, 72, 74, 80, 81, 556, 291, 297, 605, 606, 4098, 4099};
    // Every other token takes a value of its own; the flap handle stays up,
    // so that the flaps have somewhere to go.
    auto given = [](uint32_t token) { return token == 328 ? 0.0 : 1234.0; };
    Simulator simulator;
    TokenStore tokens;
    // The cruise state comes first because the tokens in flown keep its values; the loop then
    // overwrites the rest. 1234 is a whole number, so integer tokens hold it exactly too.
    set_tokens(tokens, cruise_state());
    for (const TokenInfo& info : token_dictionary()) {
        if (!flown.contains(info.token)) {
            tokens.set(info.token, given(info.token));
        }
    }
    // One step without events: whatever changes was recomputed by the simulator and not caused by
    // a click.
    simulator.step({}, Panel::update_period, tokens);
    for (const TokenInfo& info : token_dictionary()) {
        if (!flown.contains(info.token)) {
            // Works both ways: a token that changed must be one derives() names, and one it names
            // must have changed. A derived token that was left at 1234 fails as well.
            EXPECT_EQ(tokens.number(info.token) != given(info.token),
                      Simulator::derives(info.token))
                << info.name;
        }
    }
}

TEST(Simulator, RecordsTheEventsItDoesNotKnowAndActsOnTheRest) {
    Simulator simulator;
    TokenStore tokens;
    tokens.set_integer(872, 0x1280);
    // Only the middle event is known; it stands between two unknown ones to show that they don't
    // stop it from being carried out.
    const SentEvent events[] = {{0x12345, 7}, {0x1038E, 1}, {0x10001, 0}};
    simulator.step(events, Panel::update_period, tokens);
    // The unknown events are kept with their values and in the order sent.
    EXPECT_EQ(simulator.unhandled().kept(), (std::vector<SentEvent>{{0x12345, 7}, {0x10001, 0}}));
    // The known event moved 0x1280 to 0x1285, one fine step of 0.05.
    EXPECT_EQ(tokens.integer(872), 0x1285u);
}

// A long run of events it does not know costs no more memory than a short
// one: the last are kept, the rest counted.
TEST(Simulator, KeepsTheLastEventsItDoesNotKnowAndCountsTheRest) {
    Simulator simulator;
    TokenStore tokens;
    const std::size_t kept = Simulator::unhandled_log_length;
    std::vector<SentEvent> events;
    // More than three times the log's length, so it overflows several times. The running value
    // tells the events apart, which lets the checks below see which ones were kept.
    for (uint32_t value = 0; value < 3 * kept + 5; ++value) {
        events.push_back({0x12345, value});
    }
    simulator.step(events, Panel::update_period, tokens);
    EXPECT_EQ(simulator.unhandled().count(), events.size());
    const std::vector<SentEvent> last = simulator.unhandled().kept();
    // Stops the test here on a wrong length, since front() and back() may not be called on an
    // empty vector.
    ASSERT_EQ(last.size(), kept);
    // The kept events run from oldest to newest. With a length of 100 there would be 305 events,
    // and the log would hold numbers 205 to 304.
    EXPECT_EQ(last.front(), events[events.size() - kept]);
    EXPECT_EQ(last.back(), events.back());
    // since() takes a position in the whole run of events, dropped ones included, and not an index
    // into the kept ones.
    EXPECT_EQ(simulator.unhandled().since(events.size() - 2).size(), 2u);
}

} // namespace
} // namespace kav::bench
