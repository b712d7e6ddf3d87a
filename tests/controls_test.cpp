// Panel controls: the switch strip, the audio selector, the transponder and the
// flap selector and indicator, driven through the real KAV.gau by the bench.
#include "bench_fixture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kav::bench {

// GoogleTest finds PrintTo through the namespace of the printed type, so it stands here and not in
// the unnamed namespace below, where that lookup would miss it. A failed comparison then lists an
// event as {0x102bf, 0}: the identifier in hexadecimal, the value in decimal, with the stream set
// back to decimal in between.
void PrintTo(const SentEvent& event, std::ostream* out) {
    *out << "{0x" << std::hex << event.id << std::dec << ", " << event.value << "}";
}

namespace {

using Events = std::vector<SentEvent>;

// Comparisons such as nan > 0, nan == 1 and nan >= 100 are all false, so this value shows which
// branch a control takes when none of its conditions holds: a lever stays down, a flap lever stays
// where it was.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// KAVSwitches

namespace sw {
// Chain indices.
constexpr std::size_t panel_dimmer = 1;
// results(gauge) is indexed with these numbers. The background takes index 0, so the thirteen
// controls make the fourteen results that the first test asserts before it indexes any of them.
constexpr std::size_t instrument_dimmer = 2;
constexpr std::size_t map_dimmer = 3;
constexpr std::size_t instrument_lights = 4;
constexpr std::size_t nav_lights = 5;
constexpr std::size_t landing_light = 6;
constexpr std::size_t pitot_heat = 7;
constexpr std::size_t avionics = 8;
constexpr std::size_t fuel_pump = 9;
constexpr std::size_t strobe = 10;
constexpr std::size_t magneto = 11;
constexpr std::size_t battery = 12;
constexpr std::size_t generator = 13;

// Click points, inside each control's rectangle.
constexpr Point panel_dimmer_down{32, 100};
constexpr Point panel_dimmer_up{66, 100};
constexpr Point instrument_dimmer_down{118, 100};
constexpr Point instrument_dimmer_up{152, 100};
constexpr Point map_dimmer_down{402, 100};
constexpr Point map_dimmer_up{436, 100};
constexpr Point instrument_lights_click{202, 83};
// The strobe points choose one of three positions and the position shows as an icon image: red is
// image 0, off is 1 and white is 2. The image numbers thus run against the order of the points
// here.
constexpr Point strobe_white{284, 44};
constexpr Point strobe_off{244, 83};
constexpr Point strobe_red{284, 125};
constexpr Point nav_lights_click{349, 83};
constexpr Point landing_light_click{508, 83};
constexpr Point pitot_heat_click{567, 83};
constexpr Point avionics_click{626, 83};
// The four key points lie around the key's pivot at {714, 89}, from OFF on the left to BOTH on the
// right, and go with the angles 30, 70, 110 and 150 degrees. START has an area of its own and no
// angle.
constexpr Point key_off{677, 72};
constexpr Point key_right{699, 52};
constexpr Point key_left{723, 52};
constexpr Point key_both{747, 76};
constexpr Point start{811, 82};
constexpr Point fuel_pump_click{874, 83};
constexpr Point battery_click{1038, 70};
constexpr Point generator_click{975, 70};

// Token 740 feeds two things: the avionics lever on the strip and, through the strip's update, the
// power flag that other gauges in the module read. A test that needs the flag to follow this token
// has to put KAVSwitches on the panel.
constexpr uint32_t avionics_token = 740;
constexpr uint32_t white_token = 11;
constexpr uint32_t strobe_token = 368;
constexpr uint32_t pitot_token = 774;
constexpr uint32_t avionics_event = 0x102F5;
constexpr uint32_t strobe_toggle = 0x102BF;
constexpr uint32_t white_on = 0x10204;
constexpr uint32_t white_off = 0x10205;
} // namespace sw

// Nothing is clicked and no token is set, so what shows is the state at load: dimmers at 0, the
// key at BOTH (150 degrees), battery and generator on. The empty event list proves that a plain
// update with these readings sends nothing to the simulator.
TEST_F(BenchTest, SwitchesShowTheirStartingPositions) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    panel.update();
    auto shown = results(gauge);
    // The size is asserted and not just expected, because the lines below index up to 13 and would
    // read past the end of a shorter vector.
    ASSERT_EQ(shown.size(), 14u);
    EXPECT_EQ(shown[sw::panel_dimmer].rotation, 0);
    EXPECT_EQ(shown[sw::instrument_dimmer].rotation, 0);
    EXPECT_EQ(shown[sw::map_dimmer].rotation, 0);
    EXPECT_EQ(shown[sw::magneto].axes[0], 150);
    EXPECT_EQ(shown[sw::battery].image_index, 1);
    EXPECT_EQ(shown[sw::generator].image_index, 1);
    EXPECT_EQ(shown[sw::pitot_heat].image_index, 0);
    // The strobe lever rests at image 1, its off position, although both of its tokens read 0;
    // image 0 is the red position and needs token 368 to read 1.
    EXPECT_EQ(shown[sw::strobe].image_index, 1);
    EXPECT_TRUE(panel.events().empty());
    // The point {500, 10} lies on no control, yet it gives the strip's tooltip with no cursor. The
    // controls change the cursor and keep the same tooltip, so a moved rectangle shows up here as
    // a wrong cursor.
    EXPECT_EQ(panel.mouse_at(gauge, {500, 10}), (MouseInfo{cursor::none, 0xAB45}));
    EXPECT_EQ(panel.mouse_at(gauge, sw::panel_dimmer_down),
              (MouseInfo{cursor::down_arrow, 0xAB45}));
    EXPECT_EQ(panel.mouse_at(gauge, sw::map_dimmer_up), (MouseInfo{cursor::up_arrow, 0xAB45}));
    EXPECT_EQ(panel.mouse_at(gauge, sw::start), (MouseInfo{cursor::hand, 0xAB45}));
}

// A switch with two independent states: the lever image comes from `token`, while a click reverses
// a position kept in the module and sends it as the event's value, 1 or 0. The two can disagree,
// and the tests below make them do so.
struct KeptToggle {
    const char* name;
    Point click;
    uint32_t event;
    uint32_t token;
    std::size_t chain_index;
};

constexpr KeptToggle kept_toggles[] = {
    {"INSTR LIGHTS", sw::instrument_lights_click, 0x100D6, 10, sw::instrument_lights},
    {"NAV LIGHTS", sw::nav_lights_click, 0x1034B, 619, sw::nav_lights},
    {"LDG LIGHT", sw::landing_light_click, 0x100D7, 14, sw::landing_light},
    {"FUEL PUMP", sw::fuel_pump_click, 0x102BD, 367, sw::fuel_pump},
};

// The kept position starts at off while the token reads 1, so the first click sends 1 although the
// light is already on. Three clicks and one held press then give 1, 0, 1, 0. A click that took its
// value from the token would send 0 each time, because the token stays at 1 throughout.
TEST_F(BenchTest, KeptTogglesSendTheOppositeOfTheirKeptPositionWhateverTheLeverShows) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const KeptToggle& toggle : kept_toggles) {
        SCOPED_TRACE(toggle.name);
        // The simulator already has it on: the kept position is still off.
        panel.tokens().set(toggle.token, 1);
        // Events pile up over the whole test, so the list is emptied for each switch; otherwise
        // the second switch would be compared with eight events instead of four.
        panel.clear_events();
        panel.click(gauge, toggle.click);
        panel.update();
        EXPECT_EQ(results(gauge)[toggle.chain_index].image_index, 1);
        panel.click(gauge, toggle.click);
        panel.click(gauge, toggle.click);
        // A held press does not repeat: the rectangle takes single clicks.
        panel.press(gauge, toggle.click);
        // Each held step would count as one more click if the rectangle repeated. Five steps would
        // then add five events after the press, and the four expected below would become nine.
        panel.hold(5);
        panel.release();
        EXPECT_EQ(
            panel.events(),
            (Events{{toggle.event, 1}, {toggle.event, 0}, {toggle.event, 1}, {toggle.event, 0}}));
        // The lever keeps following the simulator, not the kept position.
        panel.update();
        EXPECT_EQ(results(gauge)[toggle.chain_index].image_index, 1);
    }
}

// The lever test is "greater than zero" on the full floating-point value. A conversion to an
// integer would turn 0.25 into 0 and leave the lever down, and 1e12 would not fit in 32 bits; both
// readings must give 1, while -1 and NaN give 0.
TEST_F(BenchTest, LeversAreUpOnlyWhileTheirTokenIsAboveZero) {
    struct Reading {
        double value;
        int32_t image;
    };
    const Reading readings[] = {{0, 0}, {1, 1}, {0.25, 1}, {-1, 0}, {nan, 0}, {1e12, 1}};
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const KeptToggle& toggle : kept_toggles) {
        for (const Reading& reading : readings) {
            SCOPED_TRACE(std::string(toggle.name) + " at " + std::to_string(reading.value));
            panel.tokens().set(toggle.token, reading.value);
            panel.update();
            // axes[0] is the number the icon's callback produced. The readings go up and down
            // again, so a lever that stuck after its first 1 would fail at -1.
            EXPECT_EQ(results(gauge)[toggle.chain_index].axes[0], reading.image);
        }
    }
}

// One press makes one step and each held step one more, so press plus hold(3) from 5 gives 5 + 4 *
// 5 = 25. The range is -60 to 240, and both ends are tried twice: by a long hold that overruns
// them and by one more click.
TEST_F(BenchTest, DimmersStepFiveDegreesAndStopAtTheirEnds) {
    struct Dimmer {
        const char* name;
        Point down;
        Point up;
        std::size_t chain_index;
    };
    const Dimmer dimmers[] = {
        {"DIMMER PANEL", sw::panel_dimmer_down, sw::panel_dimmer_up, sw::panel_dimmer},
        {"DIMMER INSTR", sw::instrument_dimmer_down, sw::instrument_dimmer_up,
         sw::instrument_dimmer},
        {"DIMMER MAP", sw::map_dimmer_down, sw::map_dimmer_up, sw::map_dimmer},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Dimmer& dimmer : dimmers) {
        SCOPED_TRACE(dimmer.name);
        // This helper updates the panel before it reads, because results hold what the last update
        // computed and a click alone does not change them. It returns axes[0], the angle asked
        // for, which moves at once, and not the drawn rotation, which lags behind.
        auto value = [&] {
            panel.update();
            return results(gauge)[dimmer.chain_index].axes[0];
        };
        panel.click(gauge, dimmer.up);
        EXPECT_EQ(value(), 5);
        panel.press(gauge, dimmer.up);
        panel.hold(3);
        panel.release();
        EXPECT_EQ(value(), 25);
        panel.press(gauge, dimmer.up);
        // 101 steps of 5 from 25 would reach 530, so the hold runs far into the upper stop. The
        // click down that follows must give 235 straight away, which proves that the excess was
        // not stored.
        panel.hold(100);
        panel.release();
        EXPECT_EQ(value(), 240);
        panel.click(gauge, dimmer.up);
        EXPECT_EQ(value(), 240);
        panel.click(gauge, dimmer.down);
        EXPECT_EQ(value(), 235);
        panel.press(gauge, dimmer.down);
        panel.hold(100);
        panel.release();
        EXPECT_EQ(value(), -60);
        panel.click(gauge, dimmer.down);
        EXPECT_EQ(value(), -60);
        panel.press(gauge, dimmer.up);
        // Press plus 11 held steps make 12 steps, and 12 * 5 = 60 brings the dimmer from -60 back
        // to exactly 0. Had the lower stop let the angle run further down, this would end below 0.
        panel.hold(11);
        panel.release();
        EXPECT_EQ(value(), 0);
    }
    // The dimmers work inside the module alone: not one of the hundreds of steps above may reach
    // the simulator as an event.
    EXPECT_TRUE(panel.events().empty());
}

// The angle asked for and the angle drawn are separate: axes[0] jumps, rotation follows by at most
// 6 degrees per update. Here the dimmer is asked for 20 and drawn at 6, 12, 18, 20; the key turns
// from 150 to 110 and is drawn at 144 first.
TEST_F(BenchTest, DimmerAndKeyTurnAtMostSixDegreesPerUpdate) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    // This update gives the needles a drawn angle to start from. The key appears at 150 at once
    // and does not turn there from 0, so the limit applies from the second update on.
    panel.update();
    EXPECT_EQ(results(gauge)[sw::magneto].rotation, 150);
    panel.press(gauge, sw::panel_dimmer_up);
    panel.hold(3);
    panel.release();
    panel.click(gauge, sw::key_left);
    panel.update();
    EXPECT_DOUBLE_EQ(results(gauge)[sw::panel_dimmer].rotation, 6);
    EXPECT_DOUBLE_EQ(results(gauge)[sw::magneto].rotation, 144);
    // The key needs six more updates from 144 to 110 and the dimmer three from 6 to 20. Ten are
    // run, so the check also shows that both stop at their target and do not swing past it.
    panel.update(10);
    EXPECT_DOUBLE_EQ(results(gauge)[sw::panel_dimmer].rotation, 20);
    EXPECT_DOUBLE_EQ(results(gauge)[sw::magneto].rotation, 110);
}

// Each click sends its own event with the value 0 and sets the angle directly, whatever the key
// showed before. BOTH is clicked twice in a row to show that a repeated position sends its event
// again.
TEST_F(BenchTest, IgnitionKeyShowsTheLastPositionClickedAndStartLeavesIt) {
    struct Turn {
        Point click;
        uint32_t event;
        double angle;
    };
    // The last row leaves the key at 70 degrees, and the START check after the loop relies on
    // that: with BOTH as the last row it would have to expect 150.
    const Turn turns[] = {
        {sw::key_off, 0x101E7, 30},   {sw::key_right, 0x101E8, 70}, {sw::key_left, 0x101E9, 110},
        {sw::key_both, 0x101EA, 150}, {sw::key_both, 0x101EA, 150}, {sw::key_right, 0x101E8, 70},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.angle);
        panel.clear_events();
        panel.click(gauge, turn.click);
        panel.update();
        EXPECT_EQ(panel.events(), (Events{{turn.event, 0}}));
        EXPECT_EQ(results(gauge)[sw::magneto].axes[0], turn.angle);
    }
    panel.clear_events();
    panel.click(gauge, sw::start);
    panel.update();
    // The value tells who sent the event. The four positions send 0 from the gauge's own code,
    // while START carries the value the host uses for an event declared on a click rectangle, so
    // no code in the gauge runs that could move the key.
    EXPECT_EQ(panel.events(), (Events{{0x101EB, Panel::rectangle_event_value}}));
    EXPECT_EQ(results(gauge)[sw::magneto].axes[0], 70);
}

// Both switches start on, image 1, and turn over with each click. No token takes part: the image
// comes from the kept position alone, so the tests set none.
TEST_F(BenchTest, BatteryAndGeneratorToggleTheirKeptPositions) {
    struct Master {
        const char* name;
        Point click;
        uint32_t event;
        std::size_t chain_index;
    };
    const Master masters[] = {
        {"BAT", sw::battery_click, 0x102C1, sw::battery},
        {"GEN", sw::generator_click, 0x102C2, sw::generator},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Master& master : masters) {
        SCOPED_TRACE(master.name);
        panel.clear_events();
        panel.click(gauge, master.click);
        panel.update();
        EXPECT_EQ(results(gauge)[master.chain_index].image_index, 0);
        panel.click(gauge, master.click);
        panel.update();
        EXPECT_EQ(results(gauge)[master.chain_index].image_index, 1);
        // The value is 0 for both directions, so these events are plain toggles. The new position
        // is not passed on, unlike with the lights and the fuel pump, whose events carry 1 or 0.
        EXPECT_EQ(panel.events(), (Events{{master.event, 0}, {master.event, 0}}));
    }
}

// The lever and the event follow different sources. The lever turns over on each click, 1, 0, 1,
// 0, 1, 0 down the table, while the event depends on token 774 alone: above 0 sends 0x10219,
// otherwise 0x10218. In the third row the lever goes up while the off event is sent.
TEST_F(BenchTest, PitotHeatShowsItsKeptPositionAndReversesTheSimulator) {
    struct Click {
        uint32_t heat; // token 774 as the click reads it, a signed 32-bit integer
        uint32_t event;
        int32_t image; // after the click
    };
    // The image column depends on how many clicks came before, so the rows cannot be reordered or
    // removed singly. The last two rows take the largest and the smallest signed 32-bit value: an
    // unsigned comparison would treat 0x80000000 as above 0 and send the off event.
    const Click clicks[] = {
        {0, 0x10218, 1},          // off: turn it on
        {1, 0x10219, 0},          // on: turn it off
        {1, 0x10219, 1},          // the simulator lagging: still the off event
        {0xFFFFFFFF, 0x10218, 0}, // -1 is not above 0
        {0x7FFFFFFF, 0x10219, 1}, {0x80000000, 0x10218, 0},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.heat);
        // The token is set as raw 32 bits because the click reads it as an integer; the same
        // number stored as a floating-point value would have a different bit pattern.
        panel.tokens().set_integer(sw::pitot_token, click.heat);
        panel.clear_events();
        panel.click(gauge, sw::pitot_heat_click);
        panel.update();
        EXPECT_EQ(panel.events(), (Events{{click.event, 0}}));
        EXPECT_EQ(results(gauge)[sw::pitot_heat].image_index, click.image);
    }
}

// Unlike the light switches, this lever compares with 1 exactly: 0.5 and 2.0 leave it down, though
// both are above zero. The final 1.0 brings it up again after NaN, so an odd reading does not
// leave it stuck.
TEST_F(BenchTest, AvionicsMasterLeverIsUpOnlyAtExactlyOne) {
    struct Reading {
        double value;
        int32_t image;
    };
    const Reading readings[] = {{1.0, 1}, {0.0, 0}, {0.5, 0}, {2.0, 0}, {nan, 0}, {1.0, 1}};
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.value);
        panel.tokens().set(sw::avionics_token, reading.value);
        panel.update();
        EXPECT_EQ(results(gauge)[sw::avionics].axes[0], reading.image);
    }
}

// The event's value is the state wanted: 0 if the token is exactly 1, otherwise 1. There is no
// tolerance, so 1.0000001 counts as off and sends 1, and NaN does too.
TEST_F(BenchTest, AvionicsMasterClickReversesTheSimulatorFromExactlyOne) {
    struct Click {
        double master;
        uint32_t value;
    };
    const Click clicks[] = {{1.0, 0}, {0.0, 1}, {0.5, 1}, {1.0000001, 1}, {nan, 1}};
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.master);
        panel.tokens().set(sw::avionics_token, click.master);
        panel.clear_events();
        // There is no update between setting the token and this click, so the click must read
        // token 740 itself; a value remembered from the last update would be that of an earlier
        // row.
        panel.click(gauge, sw::avionics_click);
        EXPECT_EQ(panel.events(), (Events{{sw::avionics_event, click.value}}));
    }
}

// WHITE and OFF bring the light to a known state through an event that can just reverse it, so the
// toggle goes out only if the reading disagrees. RED wants the light on: at 1 it sends white_off
// alone, at 0 it adds the toggle.
TEST_F(BenchTest, StrobeClicksToggleTheLightOnlyWhenItDisagrees) {
    struct Click {
        const char* name;
        Point click;
        double strobe; // token 368
        // Order counts, because vectors are compared element by element: WHITE sends the toggle
        // before white_on, while OFF and RED send white_off before the toggle.
        Events sent;
    };
    // The odd readings fix the exact conditions. WHITE at 0.5 sends no toggle, so it compares with
    // 0 and not with 1; RED at -1 does send one, so a value that is merely not zero does not count
    // as on.
    const Click clicks[] = {
        {"WHITE, light off", sw::strobe_white, 0, {{sw::strobe_toggle, 0}, {sw::white_on, 0}}},
        {"WHITE, light on", sw::strobe_white, 1, {{sw::white_on, 0}}},
        {"WHITE, light at 0.5", sw::strobe_white, 0.5, {{sw::white_on, 0}}},
        {"OFF, light off", sw::strobe_off, 0, {{sw::white_off, 0}}},
        {"OFF, light on", sw::strobe_off, 1, {{sw::white_off, 0}, {sw::strobe_toggle, 0}}},
        {"RED, light on", sw::strobe_red, 1, {{sw::white_off, 0}}},
        {"RED, light off", sw::strobe_red, 0, {{sw::white_off, 0}, {sw::strobe_toggle, 0}}},
        {"RED, light negative", sw::strobe_red, -1, {{sw::white_off, 0}, {sw::strobe_toggle, 0}}},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        panel.tokens().set(sw::strobe_token, click.strobe);
        panel.clear_events();
        panel.click(gauge, click.click);
        EXPECT_EQ(panel.events(), click.sent);
    }
}

// White wins: with token 11 at 1 the image is 2 whatever the strobe reads. Without white the image
// is 0 if token 368 is exactly 1, otherwise 1. The correcting toggle goes out in one state alone,
// white on with the strobe at exactly 0; 0.5 and -1 do not cause it.
TEST_F(BenchTest, StrobeLeverFollowsTheSimulatorAndSwitchesTheLightOnToMatchWhite) {
    struct State {
        double white;  // token 11
        double strobe; // token 368
        int32_t image;
        bool toggles; // sends the strobe toggle on every update
    };
    const State states[] = {
        {0, 1, 0, false},   {0, 0, 1, false},   {1, 1, 2, false},  {1, 0, 2, true},
        {0, 0.5, 1, false}, {1, 0.5, 2, false}, {0, -1, 1, false}, {1, -1, 2, false},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const State& state : states) {
        SCOPED_TRACE(std::to_string(state.white) + ", " + std::to_string(state.strobe));
        panel.tokens().set(sw::white_token, state.white);
        panel.tokens().set(sw::strobe_token, state.strobe);
        panel.clear_events();
        // Three updates tell a correction made once from one made on every update. The bench does
        // not carry out events, so token 368 stays at 0 after the toggle and the disagreement
        // lasts.
        panel.update(3);
        EXPECT_EQ(results(gauge)[sw::strobe].image_index, state.image);
        Events expected;
        if (state.toggles) {
            expected.assign(3, {sw::strobe_toggle, 0});
        }
        EXPECT_EQ(panel.events(), expected);
    }
}

// ---------------------------------------------------------------------------
// KAVRadioAudio

namespace audio {
// Indices 1 to 10 are the button lamps, 11 is the microphone selector with its five images, and 12
// to 14 are the marker lamps. The loops over audio_lamps cover just the first ten.
constexpr std::size_t com1 = 1;
constexpr std::size_t com2 = 2;
constexpr std::size_t com3 = 3;
constexpr std::size_t nav1 = 4;
constexpr std::size_t nav2 = 5;
constexpr std::size_t marker = 6;
constexpr std::size_t dme = 7;
constexpr std::size_t adf = 8;
constexpr std::size_t aux = 9;
constexpr std::size_t moni = 10;
constexpr std::size_t mic = 11;
constexpr std::size_t outer = 12;
constexpr std::size_t middle = 13;
constexpr std::size_t inner = 14;

constexpr Point com1_click{376, 60};
constexpr Point com2_click{456, 60};
constexpr Point com3_click{536, 60};
constexpr Point nav1_click{616, 60};
constexpr Point nav2_click{696, 60};
constexpr Point marker_click{376, 142};
constexpr Point dme_click{456, 142};
constexpr Point adf_click{536, 142};
constexpr Point aux_click{616, 142};
constexpr Point moni_click{696, 142};
constexpr Point mic_down{802, 125};
constexpr Point mic_up{872, 125};
// The mute area has no lamp of its own, so its effect can be seen only in the events it causes and
// in what the marker lamps send after the beacon has gone.
constexpr Point mute_click{100, 150};

constexpr uint32_t beacon_token = 354;
constexpr uint32_t marker_sound_token = 881;
constexpr uint32_t dme_audio_token = 879;
constexpr uint32_t marker_sound = 0x103AE;
} // namespace audio

// The ten button lamps, in chain order.
constexpr std::size_t audio_lamps[] = {audio::com1, audio::com2,   audio::com3, audio::nav1,
                                       audio::nav2, audio::marker, audio::dme,  audio::adf,
                                       audio::aux,  audio::moni};

// These five buttons keep their state in the module. COM1 and COM2 are on at load, the other three
// off, and a click turns the lamp over: COM1 goes 1, 0, 1 and COM3 goes 0, 1, 0. No token is read
// and no event is sent.
TEST_F(BenchTest, ModuleOnlyAudioButtonsFlipTheirLampsAndSendNothing) {
    struct Button {
        const char* name;
        Point click;
        std::size_t chain_index;
        int32_t at_load;
    };
    const Button buttons[] = {
        {"COM1", audio::com1_click, audio::com1, 1}, {"COM2", audio::com2_click, audio::com2, 1},
        {"COM3", audio::com3_click, audio::com3, 0}, {"AUX", audio::aux_click, audio::aux, 0},
        {"MONI", audio::moni_click, audio::moni, 0},
    };
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.update();
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.name);
        EXPECT_EQ(results(gauge)[button.chain_index].image_index, button.at_load);
        panel.click(gauge, button.click);
        panel.update();
        // The lamps have two images, so 1 - at_load is the opposite one. The second click returns
        // the button to its load state, which leaves nothing behind for the next row.
        EXPECT_EQ(results(gauge)[button.chain_index].image_index, 1 - button.at_load);
        panel.click(gauge, button.click);
        panel.update();
        EXPECT_EQ(results(gauge)[button.chain_index].image_index, button.at_load);
        EXPECT_EQ(panel.mouse_at(gauge, button.click), (MouseInfo{cursor::hand, 0xA127}));
    }
    EXPECT_TRUE(panel.events().empty());
}

// A click and its lamp judge the same token differently. The click takes anything but 0 as on and
// sends the off event; the lamp lights at 1 and is dark at 0.5 and -1. At 0.5 a click therefore
// sends the off event from a dark lamp.
TEST_F(BenchTest, SimulatorAudioButtonsReverseTheSourceAndShowIt) {
    struct Button {
        const char* name;
        Point click;
        uint32_t token;
        std::size_t chain_index;
        uint32_t on_event;
        uint32_t off_event;
    };
    const Button buttons[] = {
        {"NAV1", audio::nav1_click, 877, audio::nav1, 0x1012D, 0x10128},
        {"NAV2", audio::nav2_click, 878, audio::nav2, 0x1012E, 0x10129},
        {"ADF", audio::adf_click, 880, audio::adf, 0x10131, 0x1012C},
    };
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    for (const Button& button : buttons) {
        struct Reading {
            double value;
            bool is_on;
            int32_t image;
        };
        const Reading readings[] = {{0, false, 0}, {1, true, 1}, {0.5, true, 0}, {-1, true, 0}};
        for (const Reading& reading : readings) {
            SCOPED_TRACE(std::string(button.name) + " at " + std::to_string(reading.value));
            panel.tokens().set(button.token, reading.value);
            panel.clear_events();
            panel.click(gauge, button.click);
            panel.update();
            EXPECT_EQ(panel.events(),
                      (Events{{reading.is_on ? button.off_event : button.on_event, 0}}));
            // The event does not change the token on the bench, so the lamp must still show the
            // reading set above. A lamp that turned over with the click would be wrong for the
            // first two readings.
            EXPECT_EQ(results(gauge)[button.chain_index].image_index, reading.image);
        }
    }
}

// Here one event serves both directions and its value says which: 1 with token 881 at 0, and 0
// with it at 1. The test sets the token between the clicks in place of the simulator, which would
// do so in answer to the event.
TEST_F(BenchTest, MarkerButtonReversesTheMarkerSound) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.tokens().set(audio::marker_sound_token, 0);
    panel.click(gauge, audio::marker_click);
    panel.tokens().set(audio::marker_sound_token, 1);
    panel.update();
    EXPECT_EQ(results(gauge)[audio::marker].image_index, 1);
    panel.click(gauge, audio::marker_click);
    EXPECT_EQ(panel.events(), (Events{{audio::marker_sound, 1}, {audio::marker_sound, 0}}));
}

// No DME gauge is on this panel, so the button works from the selector position the module starts
// with. Turning on sends an off event for the other channel first, 0x1012B, and then the on event
// 0x1012F; turning off sends both off events.
TEST_F(BenchTest, DmeAudioButtonWithTheSelectorAtN1TurnsChannelOneOn) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.tokens().set(audio::dme_audio_token, 0);
    panel.click(gauge, audio::dme_click);
    panel.tokens().set(audio::dme_audio_token, 1);
    panel.update();
    EXPECT_EQ(results(gauge)[audio::dme].image_index, 1);
    panel.click(gauge, audio::dme_click);
    EXPECT_EQ(panel.events(), (Events{{0x1012B, 0}, {0x1012F, 0}, {0x1012A, 0}, {0x1012B, 0}}));
}

// Two gauges of the same module work together here: a click on KAVDME moves its selector, and the
// audio button then reads that position. Turning on depends on the selector, turning off does not,
// so each row tries both, with token 879 deciding which of the two a click does.
TEST_F(BenchTest, DmeAudioButtonChoosesItsChannelFromTheDmeSelector) {
    struct Selector {
        const char* name;
        Point click; // on the DME's selector
        Events turning_on;
    };
    const Selector selectors[] = {
        {"N1", {158, 114}, {{0x1012B, 0}, {0x1012F, 0}}},
        {"HLD", {207, 99}, {{0x1012A, 0}, {0x10130, 0}}},
        {"N2", {242, 114}, {{0x1012B, 0}, {0x1012A, 0}}},
        {"OFF", {158, 137}, {{0x1012B, 0}, {0x1012A, 0}}},
    };
    std::size_t dme = panel.add_gauge("KAVDME");
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    for (const Selector& selector : selectors) {
        SCOPED_TRACE(selector.name);
        // The point is given in the DME's own coordinates and the click goes to that gauge. The
        // event list is emptied afterwards, so that just the audio button's events are compared.
        panel.click(dme, selector.click);
        panel.update();
        panel.tokens().set(audio::dme_audio_token, 0);
        panel.clear_events();
        panel.click(gauge, audio::dme_click);
        EXPECT_EQ(panel.events(), selector.turning_on);
        // DME audio on, in any position: both channels off.
        panel.tokens().set(audio::dme_audio_token, 1);
        panel.clear_events();
        panel.click(gauge, audio::dme_click);
        EXPECT_EQ(panel.events(), (Events{{0x1012A, 0}, {0x1012B, 0}}));
    }
}

// The selector starts at 1, runs from 0 to 4 and stops at the ends without wrapping round. An
// event goes out on arrival at 1 (0x1039F) or 2 (0x103A0), from either side: position 2 sends on
// the way up and again on the way down.
TEST_F(BenchTest, MicSelectorSendsOnArrivalAtC1AndC2Only) {
    struct Step {
        Point click;
        int32_t position;
        Events sent;
    };
    // Each row starts from the position the row before it left, so their order is part of the
    // test. The fourth and ninth rows push against the ends: the position stays at 4 and at 0, and
    // nothing is sent.
    const Step steps[] = {
        {audio::mic_up, 2, {{0x103A0, 0}}},
        {audio::mic_up, 3, {}},
        {audio::mic_up, 4, {}},
        {audio::mic_up, 4, {}},
        {audio::mic_down, 3, {}},
        {audio::mic_down, 2, {{0x103A0, 0}}},
        {audio::mic_down, 1, {{0x1039F, 0}}},
        {audio::mic_down, 0, {}},
        {audio::mic_down, 0, {}},
        {audio::mic_up, 1, {{0x1039F, 0}}},
    };
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.update();
    EXPECT_EQ(results(gauge)[audio::mic].image_index, 1);
    int step_number = 0;
    for (const Step& step : steps) {
        // The counter is raised before it is used, so a failure names the step counting from 1.
        // The points alone would not do, as the same two recur.
        SCOPED_TRACE(++step_number);
        panel.clear_events();
        panel.click(gauge, step.click);
        panel.update();
        EXPECT_EQ(panel.events(), step.sent);
        EXPECT_EQ(results(gauge)[audio::mic].image_index, step.position);
    }
    EXPECT_EQ(panel.mouse_at(gauge, audio::mic_down).cursor, cursor::down_arrow);
    EXPECT_EQ(panel.mouse_at(gauge, audio::mic_up).cursor, cursor::up_arrow);
}

// Power affects what is drawn, not what the controls do. While dark, COM3 turns over, NAV1 sends
// its off event and the selector moves from 1 to 2; the results appear when power returns. Without
// a switch strip the lamps light, so it is the strip's update that turns the flag off here.
TEST_F(BenchTest, AudioLampsAreDarkWithTheAvionicsOffWhileTheControlsStillWork) {
    // The switch strip first: token 740 reads 0, so the avionics are off
    // before the audio selector updates.
    panel.add_gauge("KAVSwitches");
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    for (uint32_t token : {877u, 878u, 879u, 880u, 881u}) {
        panel.tokens().set(token, 1);
    }
    panel.tokens().set(audio::beacon_token, 1);
    // The beacon is on during these updates and the three further ones. If the outer lamp counted
    // while dark, its counter would stand at 6 when power returns and the first lit check below
    // would fail.
    panel.update(3);
    panel.click(gauge, audio::com3_click);
    panel.click(gauge, audio::nav1_click);
    panel.click(gauge, audio::mic_up);
    panel.update(3);
    auto shown = results(gauge);
    for (std::size_t lamp : audio_lamps) {
        SCOPED_TRACE(lamp);
        EXPECT_EQ(shown[lamp].image_index, 0);
    }
    EXPECT_EQ(shown[audio::outer].image_index, 0);
    // The microphone selector keeps showing its position without power; it is not among the lamps
    // that go dark. The click moved it from 1 to 2 and sent 0x103A0.
    EXPECT_EQ(shown[audio::mic].image_index, 2);
    EXPECT_EQ(panel.events(), (Events{{0x10128, 0}, {0x103A0, 0}}));
    // Avionics on: the kept states and the tokens show again, and the outer
    // lamp starts its cycle where its counter stood (no count while dark).
    panel.tokens().set(sw::avionics_token, 1);
    // One update is enough, because the strip was added first and sets the flag before the
    // selector draws in the same round. With the gauges the other way round, the lamps would light
    // one update later.
    panel.update();
    shown = results(gauge);
    for (std::size_t lamp : audio_lamps) {
        SCOPED_TRACE(lamp);
        // The condition groups as (aux or moni) ? 0 : 1. Those two were off at load and were not
        // clicked. COM3 is lit because of its click in the dark, and NAV1 because token 877 still
        // reads 1 despite the off event.
        EXPECT_EQ(shown[lamp].image_index, lamp == audio::aux || lamp == audio::moni ? 0 : 1);
    }
    EXPECT_EQ(shown[audio::outer].image_index, 1);
    // The update with power restored was the first of the five lit ones. These four bring the
    // count to 5, still lit, and the next is the sixth, the first dark one.
    panel.update(4);
    EXPECT_EQ(results(gauge)[audio::outer].image_index, 1);
    panel.update();
    EXPECT_EQ(results(gauge)[audio::outer].image_index, 0);
}

// The lamp images (outer, middle, inner) over `updates` updates.
std::vector<std::array<int32_t, 3>> marker_lamps(Panel& panel, std::size_t gauge, int updates) {
    std::vector<std::array<int32_t, 3>> shown;
    for (int i = 0; i < updates; ++i) {
        // The panel is updated before the lamps are read, so entry 0 is the first update after the
        // token was set. The lamps count updates and not time, so this loop also moves their
        // counters on for whatever the caller does next.
        panel.update();
        auto results = panel.gauge(gauge).results();
        shown.push_back({results[audio::outer].image_index, results[audio::middle].image_index,
                         results[audio::inner].image_index});
    }
    return shown;
}

// A cycle is eleven updates long. Twenty-three cover two cycles and the first update of a third,
// so the restart is seen twice. The three beacons follow one another on one panel, and each lamp
// starts lit, which shows that it has a counter of its own.
TEST_F(BenchTest, MarkerLampsFlashFiveLitAndSixDarkOverTheirBeacon) {
    struct Beacon {
        double value;
        int lamp; // 0 outer, 1 middle, 2 inner
    };
    const Beacon beacons[] = {{1, 0}, {2, 1}, {3, 2}};
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    for (const Beacon& beacon : beacons) {
        SCOPED_TRACE(beacon.value);
        panel.tokens().set(audio::beacon_token, beacon.value);
        auto shown = marker_lamps(panel, gauge, 23);
        for (int update = 0; update < 23; ++update) {
            SCOPED_TRACE(update + 1);
            // Lit on updates 1 to 5 and 12 to 16, dark on 6 to 11 and 17 to 22.
            bool lit = update % 11 < 5;
            // All three lamps are checked on each update. The expression groups as (lamp ==
            // beacon.lamp and lit) ? 1 : 0, so the two lamps of the other beacons must stay dark
            // even while this one is lit.
            for (int lamp = 0; lamp < 3; ++lamp) {
                EXPECT_EQ(shown[update][lamp], lamp == beacon.lamp && lit ? 1 : 0);
            }
        }
    }
}

// A counter keeps its place while its beacon is away. The outer lamp counts 1 to 3, waits through
// four updates at 2.5 and one at the middle beacon, then goes on with 4 and 5 lit and 6 dark. A
// reset on a lost beacon would leave the last three all lit.
TEST_F(BenchTest, MarkerLampCountersRunOnAcrossPassagesAndOnlyOnTheirOwnBeacon) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.tokens().set(audio::beacon_token, 1);
    marker_lamps(panel, gauge, 3);
    // A beacon that is not a whole beacon value lights nothing and counts nothing.
    panel.tokens().set(audio::beacon_token, 2.5);
    EXPECT_EQ(marker_lamps(panel, gauge, 4), (std::vector<std::array<int32_t, 3>>(4, {0, 0, 0})));
    panel.tokens().set(audio::beacon_token, 2);
    auto middle = marker_lamps(panel, gauge, 1);
    EXPECT_EQ(middle[0], (std::array<int32_t, 3>{0, 1, 0}));
    // The outer counter stood at 3: two more lit updates, then dark.
    panel.tokens().set(audio::beacon_token, 1);
    EXPECT_EQ(marker_lamps(panel, gauge, 3),
              (std::vector<std::array<int32_t, 3>>{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
}

// The sequence covers the whole path of a mute: no effect without a beacon, sound off during one,
// sound on again once token 354 is back at 0. The restoring is done by the lamps while they update
// and not by a click, so it needs an update to happen.
TEST_F(BenchTest, MarkerMuteSilencesABeaconAndOneLampRestoresTheSoundAfterIt) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    // No beacon yet: MKR MUTE does nothing.
    panel.update();
    panel.click(gauge, audio::mute_click);
    EXPECT_TRUE(panel.events().empty());
    // The marker sound turned on through this panel.
    panel.tokens().set(audio::marker_sound_token, 0);
    // This click with token 881 at 0 tells the module that the sound was wanted, which the
    // restoring depends on. Its own event is cleared below, before the mute, so that just the
    // mute's event is compared.
    panel.click(gauge, audio::marker_click);
    panel.tokens().set(audio::beacon_token, 2);
    panel.update();
    panel.clear_events();
    panel.click(gauge, audio::mute_click);
    EXPECT_EQ(panel.events(), (Events{{audio::marker_sound, 0}}));
    // Not a whole beacon, but not "no beacon" either: nothing is restored.
    panel.clear_events();
    panel.tokens().set(audio::beacon_token, 2.5);
    panel.update(3);
    EXPECT_TRUE(panel.events().empty());
    // Beacon passed: the first lamp to see it restores the sound, once.
    panel.tokens().set(audio::beacon_token, 0);
    // Three lamps see the beacon gone on each of five updates. A single event means that the first
    // of them to act also ends the muted state; otherwise the sound would be sent again and again.
    panel.update(5);
    EXPECT_EQ(panel.events(), (Events{{audio::marker_sound, 1}}));
}

// The module restores the sound according to the clicks made on this panel, not according to token
// 881. In the last case the button was clicked on and then off, so after the muted beacon nothing
// is sent.
TEST(FreshLoads, MarkerSoundStaysOffAfterAMutedBeaconUnlessTurnedOnHere) {
    struct Case {
        const char* name;
        int marker_clicks; // clicks on MKR before the beacon, token 881 following each
        bool restored;
    };
    const Case cases[] = {
        {"never clicked", 0, false},
        {"clicked on", 1, true},
        {"clicked on, then off", 2, false},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        // Each case loads anew, because the choice made with the marker button is kept in the
        // module. A choice left over from "clicked on" would make the case after it start from the
        // wrong state.
        FreshPanel fresh;
        Panel& panel = fresh.panel;
        std::size_t gauge = panel.add_gauge("KAVRadioAudio");
        for (int click = 0; click < scenario.marker_clicks; ++click) {
            // click % 2 sets the token to 0 before the first click and 1 before the second, as a
            // simulator that obeyed would. The first click therefore turns the sound on and the
            // second turns it off.
            panel.tokens().set(audio::marker_sound_token, click % 2);
            panel.click(gauge, audio::marker_click);
        }
        panel.tokens().set(audio::beacon_token, 3);
        panel.update();
        panel.click(gauge, audio::mute_click);
        panel.tokens().set(audio::beacon_token, 0);
        panel.clear_events();
        panel.update(3);
        const Events restored{{audio::marker_sound, 1}};
        EXPECT_EQ(panel.events(), scenario.restored ? restored : Events{});
    }
}

// ---------------------------------------------------------------------------
// KAVRadioXpndr

namespace xpdr {
constexpr std::size_t reply_lamp = 1;
constexpr std::size_t mode_knob = 2;
// The digits follow each other from here, 3 to 6, and digits() below relies on it when it adds 0
// to 3 to this index.
constexpr std::size_t first_digit = 3;

constexpr Point ident{255, 180};
constexpr Point off{56, 125};
constexpr Point standby{67, 88};
constexpr Point on{115, 73};
constexpr Point altitude{164, 88};
constexpr Point test{175, 121};

// The code holds one digit in each group of four bits, so 0x1234 shows as 1 2 3 4; a decimal 1234
// would show different digits.
constexpr uint32_t code_token = 38;
constexpr double off_mode = 0, standby_mode = 1, on_mode = 2, altitude_mode = 3, test_mode = 4;
} // namespace xpdr

// Drives one transponder with the simulation time given by the test. It holds a reference to the
// panel and copies nothing, so the panel has to outlive it, and two of these for the same gauge
// see the same state.
struct Transponder {
    Panel& panel;
    std::size_t gauge;

    // One update at simulation time `now`.
    void update_at(double now) {
        // The time goes in before the update, because the lamp and the knob compare this token
        // with the moment a test, an ident or a flash cycle began.
        panel.tokens().set(tokens::simulation_time, now);
        panel.update();
    }
    void click_at(double now, Point point) {
        // A click needs the time as well: a test or an ident is counted from the moment of its
        // click. No update follows, so several clicks can be made before the gauge draws again.
        panel.tokens().set(tokens::simulation_time, now);
        panel.click(gauge, point);
    }
    int32_t lamp() { return panel.gauge(gauge).results()[xpdr::reply_lamp].image_index; }
    int32_t knob() { return panel.gauge(gauge).results()[xpdr::mode_knob].image_index; }
    std::string digits() {
        auto results = panel.gauge(gauge).results();
        std::string shown;
        for (std::size_t digit = 0; digit < 4; ++digit) {
            // A space goes after the first three digits and none after the last, so 0x7000 gives
            // "7 0 0 0". The spaces keep digits of two characters apart, as in "10 11 12 13".
            shown += results[xpdr::first_digit + digit].text + (digit < 3 ? " " : "");
        }
        return shown;
    }
    // The lamp at every update from `from` up to, not including, `to`, in steps
    // of a quarter second (exact in binary, so the bounds are exact).
    std::string lamp_from(double from, double to) {
        std::string shown;
        for (double now = from; now < to; now += 0.25) {
            update_at(now);
            // One character per update makes durations countable: four characters are one second,
            // so 19 seconds lit are 76 of '#'. Image 1 is lit and anything else counts as dark.
            shown += lamp() == 1 ? '#' : '.';
        }
        return shown;
    }
};

// A generator seed whose first value gives a wait of `wait` seconds.
unsigned seed_for_first_wait(int wait) {
    // The loop has no upper end, so `wait` must be from 1 to 5, the values the expression below
    // can give; with any other it would not return. The search leaves the generator one draw on,
    // so the caller has to seed it again with the result, as the flash test does.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % 5 + 1 == wait) {
            return seed;
        }
    }
}

// Each code is read twice, first without power at OFF and then with power at ALT, and must look
// the same. Only the low sixteen bits count: 0xFFFF7700 shows 7 7 0 0.
TEST_F(BenchTest, TransponderDigitsShowTheCodesNibblesWhateverTheMode) {
    struct Code {
        uint32_t code;
        const char* digits;
    };
    const Code codes[] = {
        {0x7000, "7 0 0 0"},
        {0x1234, "1 2 3 4"},
        {0x0000, "0 0 0 0"},
        {0x9999, "9 9 9 9"},
        {0xFFFF7700, "7 7 0 0"},
        // Not binary-coded decimal: each nibble in decimal, the whole text written.
        {0xABCD, "10 11 12 13"},
    };
    // The switch strip first, so that avionics_power follows token 740 before
    // the transponder updates.
    panel.add_gauge("KAVSwitches");
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    for (const Code& code : codes) {
        SCOPED_TRACE(code.digits);
        panel.tokens().set_integer(xpdr::code_token, code.code);
        // Avionics off (token 740 reads 0) and the knob at OFF.
        panel.click(xpdr.gauge, xpdr::off);
        panel.update();
        EXPECT_EQ(xpdr.digits(), code.digits);
        panel.tokens().set(sw::avionics_token, 1.0);
        panel.click(xpdr.gauge, xpdr::altitude);
        panel.update();
        EXPECT_EQ(xpdr.digits(), code.digits);
        // Power is taken away again so that the next code starts its first half dark. Without
        // this, only the first code would be tried with the avionics off.
        panel.tokens().set(sw::avionics_token, 0.0);
    }
}

// The top digit of 0xC000 is 12, two characters and a terminating zero, one more than the buffer
// takes. The text must be cut to "1" with its zero at index 1, and the guard at index 2 must stay
// as it was.
TEST_F(BenchTest, TransponderDigitStaysWithinABufferOfOneCharacter) {
    std::size_t gauge = panel.add_gauge("KAVRadioXpndr");
    panel.tokens().set_integer(xpdr::code_token, 0xC000);
    // element() gives the common part of an element, so the cast is valid only while this index is
    // a string element, which the layout test further down confirms for 3 to 6.
    auto& thousands =
        reinterpret_cast<StringElement&>(panel.gauge(gauge).element(xpdr::first_digit));
    // A host buffer of one character and its terminating zero, guarded after.
    thousands.text_capacity = 2;
    thousands.text[2] = '#';
    panel.update();
    EXPECT_STREQ(thousands.text, "1");
    EXPECT_EQ(thousands.text[2], '#');
}

// Each digit has an area to lower it and one to raise it, 38 units apart. The value
// Panel::rectangle_event_value shows that the event comes from the rectangle's declaration and not
// from gauge code.
TEST_F(BenchTest, TransponderDigitAreasMakeTheHostSendTheDigitEvents) {
    struct Area {
        Point point;
        uint32_t event;
        int32_t cursor;
    };
    const Area areas[] = {
        {{357, 137}, 0x10397, cursor::down_arrow}, {{395, 137}, 0x10073, cursor::up_arrow},
        {{519, 137}, 0x10398, cursor::down_arrow}, {{557, 137}, 0x10074, cursor::up_arrow},
        {{679, 137}, 0x10399, cursor::down_arrow}, {{717, 137}, 0x10075, cursor::up_arrow},
        {{837, 137}, 0x1039A, cursor::down_arrow}, {{875, 137}, 0x10076, cursor::up_arrow},
    };
    std::size_t gauge = panel.add_gauge("KAVRadioXpndr");
    panel.tokens().set_integer(xpdr::code_token, 0x1200);
    for (const Area& area : areas) {
        SCOPED_TRACE(area.event);
        panel.clear_events();
        panel.click(gauge, area.point);
        panel.update();
        EXPECT_EQ(panel.events(), (Events{{area.event, Panel::rectangle_event_value}}));
        EXPECT_EQ(panel.mouse_at(gauge, area.point), (MouseInfo{area.cursor, 0xA70A}));
    }
    // The simulator changes the code; the gauge does not.
    Transponder xpdr{panel, gauge};
    EXPECT_EQ(xpdr.digits(), "1 2 0 0");
}

// Opening the panel already produces one event, which is why the list is cleared before the single
// calls. The other identifiers, -3 among them, must do nothing, and two calls with 3 send twice,
// so there is no memory of having sent.
TEST_F(BenchTest, TransponderSendsItsEventOnServiceIdThreeOnly) {
    panel.add_gauge("KAVRadioXpndr");
    panel.open();
    EXPECT_EQ(panel.events(), (Events{{0x100B3, 0}}));
    panel.clear_events();
    for (int32_t id : {0, 1, 2, 4, 5, 6, -3}) {
        panel.service(id);
    }
    EXPECT_TRUE(panel.events().empty());
    panel.service(3);
    panel.service(3);
    EXPECT_EQ(panel.events(), (Events{{0x100B3, 0}, {0x100B3, 0}}));
}

// The knob's image number is the mode: 0 off, 1 standby, 2 on, 3 altitude, 4 test. It starts at 2.
// A mode is internal to the gauge, so turning the knob sends no event.
TEST_F(BenchTest, TransponderKnobShowsTheModeClicked) {
    struct Click {
        Point point;
        int32_t knob;
    };
    const Click clicks[] = {
        {xpdr::off, 0},  {xpdr::standby, 1}, {xpdr::on, 2},      {xpdr::altitude, 3},
        {xpdr::test, 4}, {xpdr::on, 2},      {xpdr::standby, 1}, {xpdr::off, 0},
    };
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.update_at(0);
    EXPECT_EQ(xpdr.knob(), 2);
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.knob);
        // The time stays at 1 for all clicks, so the test mode in the fifth row cannot run out and
        // move the knob to 3 by itself before it is read.
        xpdr.click_at(1, click.point);
        xpdr.update_at(1);
        EXPECT_EQ(xpdr.knob(), click.knob);
    }
    EXPECT_TRUE(panel.events().empty());
}

// The test ends at click time plus 19, here 10 + 19 = 29, with the bound included: at 28.99 the
// knob is still at 4 and at 29.0 it is at 3. A single jump in time is enough, since the gauge
// measures time and does not count updates.
TEST_F(BenchTest, TransponderTestLightsTheLampAndReturnsToAltAfterNineteenSeconds) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(10.0, xpdr::test);
    xpdr.update_at(10.0);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(28.99);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 1);
    // The lamp is drawn before the knob, so it shows the test's last lit
    // update while the knob times out to ALT; it is dark from the next one.
    xpdr.update_at(29.0);
    EXPECT_EQ(xpdr.knob(), 3);
    xpdr.update_at(29.05);
    EXPECT_EQ(xpdr.knob(), 3);
    EXPECT_EQ(xpdr.lamp(), 0);
}

// The second click at 20 moves the end from 29 to 39. At 38.9 the first test would have been over
// for almost ten seconds, so a lit lamp there can come only from the second.
TEST_F(BenchTest, TransponderTestRestartsOnEveryClick) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(10.0, xpdr::test);
    xpdr.click_at(20.0, xpdr::test);
    xpdr.update_at(38.9);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(39.0);
    EXPECT_EQ(xpdr.knob(), 3);
}

// The wait of 3 from the start at 100.0 gives dark up to 102.99 and light from 103.0. The end
// needs an update past 104.0, so 104.0 itself is still lit. An update that starts or ends a cycle
// leaves the lamp as it is, hence the two lit ones at 104.01 and 104.02.
TEST_F(BenchTest, TransponderFlashCycleWaitsThenLightsForASecond) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    // The generator is seeded after the gauge is built and right before its first update, because
    // that update draws the wait. Another draw in between would use up the value the seed was
    // chosen for.
    std::srand(seed_for_first_wait(3));
    // The first update starts a cycle at 100.0 with a wait of 3 seconds.
    xpdr.update_at(100.0);
    EXPECT_EQ(xpdr.lamp(), 0);
    xpdr.update_at(102.99);
    EXPECT_EQ(xpdr.lamp(), 0);
    xpdr.update_at(103.0);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(104.0);
    EXPECT_EQ(xpdr.lamp(), 1);
    // The first update past 104.0 ends the cycle, still lit; the next starts a
    // new one, lit until its own wait darkens it.
    xpdr.update_at(104.01);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(104.02);
    EXPECT_EQ(xpdr.lamp(), 1);
    // The cycle started at 104.02, and a wait is at least one second, so this update falls into it
    // whatever was drawn and the lamp goes dark.
    xpdr.update_at(104.03);
    EXPECT_EQ(xpdr.lamp(), 0);
}

// The test draws the same twelve waits as the gauge and writes down the lamp they must give. ON
// and ALT have to flash alike. Both sides share one generator, so this also shows that the gauge
// takes one draw per cycle and no other.
TEST(FreshLoads, TransponderFlashWaitsComeFromTheRuntimeGenerator) {
    struct Mode {
        const char* name;
        Point click;
    };
    const Mode modes[] = {{"ON", xpdr::on}, {"ALT", xpdr::altitude}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        FreshPanel fresh;
        Transponder xpdr{fresh.panel, fresh.panel.add_gauge("KAVRadioXpndr")};
        xpdr.click_at(0, mode.click);
        constexpr unsigned seed = 7;
        std::srand(seed);
        std::string expected;
        for (int cycle = 0; cycle < 12; ++cycle) {
            // A cycle with a wait of 3 takes 18 updates: one that keeps the lamp as it was, 11
            // dark ones, and 6 lit ones from start + 3 to start + 4.25. The next cycle begins a
            // quarter second later, at start + 4.5.
            int wait = std::rand() % 5 + 1;
            // Quarter-second updates: the cycle's first update keeps the lamp
            // as it was, then dark until start + wait, lit until the first
            // update past start + wait + 1.
            expected += (cycle == 0 ? "." : "#") + std::string(4 * wait - 1, '.') + "######";
        }
        // Building the string used up twelve draws, so the generator is put back to the start of
        // the same sequence before the gauge draws from it.
        std::srand(seed);
        EXPECT_EQ(xpdr.lamp_from(0, 0.25 * expected.size()), expected);
    }
}

// Thirty seconds are far longer than the longest possible wait of 5, so a flash cycle in either
// mode would show as a '#'. The time runs on from one mode to the next and does not jump back.
TEST_F(BenchTest, TransponderLampNeverFlashesInStandbyOrOff) {
    struct Mode {
        const char* name;
        Point click;
    };
    const Mode modes[] = {{"SBY", xpdr::standby}, {"OFF", xpdr::off}};
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    double now = 0;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        xpdr.click_at(now, mode.click);
        EXPECT_EQ(xpdr.lamp_from(now, now + 30), std::string(120, '.'));
        now += 30;
    }
}

TEST(FreshLoads, TransponderIdentLightsTheLampForNineteenSeconds) {
    struct Case {
        const char* name;
        Point mode;
        bool starts;
    };
    const Case cases[] = {
        {"ON", xpdr::on, true},
        {"ALT", xpdr::altitude, true},
        {"SBY", xpdr::standby, true},
        {"OFF", xpdr::off, false},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        FreshPanel fresh;
        Transponder xpdr{fresh.panel, fresh.panel.add_gauge("KAVRadioXpndr")};
        // The lamp is dark at load and no cycle has run yet.
        xpdr.click_at(50.0, scenario.mode);
        xpdr.click_at(50.0, xpdr::ident);
        std::string lamp = xpdr.lamp_from(50.0, 69.0);
        EXPECT_EQ(lamp, std::string(76, scenario.starts ? '#' : '.'));
        xpdr.update_at(69.0);
        EXPECT_EQ(xpdr.lamp(), 0);
    }
}

// Power hides the lamp's state without stopping what drives it. The test started at 10 stays dark,
// shows at 20 once power is on, and still ends at 29 with power off again, which the knob's move
// to 3 proves. An ident, in contrast, is refused without power.
TEST_F(BenchTest, TransponderLampIsDarkAndIdentIgnoredWithTheAvionicsOff) {
    // The switch strip first: token 740 reads 0, so the avionics are off
    // before the transponder updates.
    panel.add_gauge("KAVSwitches");
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.update_at(5.0);
    // The knob still moves and a test still lights the lamp's state...
    xpdr.click_at(10.0, xpdr::test);
    xpdr.update_at(10.0);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 0);
    // ...which shows once the avionics are on, until the test times out.
    panel.tokens().set(sw::avionics_token, 1.0);
    xpdr.update_at(20.0);
    EXPECT_EQ(xpdr.lamp(), 1);
    panel.tokens().set(sw::avionics_token, 0.0);
    xpdr.update_at(29.0);
    EXPECT_EQ(xpdr.knob(), 3);
    // IDENT with the avionics off starts nothing: with them on again the lamp
    // begins a flash cycle, dark for at least a second.
    xpdr.click_at(40.0, xpdr::ident);
    xpdr.update_at(40.0);
    panel.tokens().set(sw::avionics_token, 1.0);
    // These are the updates at 41.0, 41.25, 41.5 and 41.75. Had the ident at 40.0 been accepted,
    // it would run to 59 and all four would be lit.
    EXPECT_EQ(xpdr.lamp_from(41.0, 42.0), "....");
}

// The ident ends dark at 69.0 and the next update starts a cycle. With the shortest wait, 1
// second, light can return at 70.25 at the earliest, so the first five updates are dark. With the
// longest it returns at 74.25, before the range ends at 76.5.
TEST_F(BenchTest, TransponderFlashingResumesAfterAnIdent) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(50.0, xpdr::ident);
    xpdr.lamp_from(50.0, 69.0);
    // Dark at 69.0, then a new cycle: lit again within its wait of at most 5 s.
    std::string after = xpdr.lamp_from(69.0, 76.5);
    EXPECT_EQ(after.substr(0, 5), ".....");
    EXPECT_NE(after.find('#'), std::string::npos);
}

// The 36 lit updates run from 60.0 to 68.75. A second press that restarted the ident would keep
// the lamp lit until 79, so the dark lamp at 69.0 is what rules that out.
TEST_F(BenchTest, TransponderIdentWhileLitDarkensWithoutStartingOrRestarting) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(50.0, xpdr::ident);
    xpdr.update_at(50.0);
    // A second press during the ident darkens the lamp until the next update,
    // which relights it; the ident still ends 19 s after the first press.
    xpdr.click_at(60.0, xpdr::ident);
    EXPECT_EQ(xpdr.lamp_from(60.0, 69.0), std::string(36, '#'));
    xpdr.update_at(69.0);
    EXPECT_EQ(xpdr.lamp(), 0);
}

TEST(FreshLoads, TransponderModeClicksDuringAnIdent) {
    struct Case {
        const char* name;
        Point click;
        // Thirty-seven updates, of which the last decides: '.' at 69.0 means that the ident from
        // 50 ended there, '#' means that a new one from 60 is running.
        std::string lamp; // updates 60.0 to 68.75, then at 69.0
    };
    const std::string first_ident_ends = std::string(36, '#') + ".";
    const std::string new_ident_runs = std::string(37, '#');
    const Case cases[] = {
        // IDENT is ignored in OFF: the first ident relights the lamp that OFF
        // darkened and ends 19 s after it began.
        {"OFF", xpdr::off, first_ident_ends},
        // A new mode darkens the lamp, so IDENT starts a new ident.
        {"SBY", xpdr::standby, new_ident_runs},
        {"ALT", xpdr::altitude, new_ident_runs},
        // The mode it is in changes nothing: IDENT finds the lamp lit and only
        // darkens it until the next update.
        {"ON again", xpdr::on, first_ident_ends},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        FreshPanel fresh;
        Transponder xpdr{fresh.panel, fresh.panel.add_gauge("KAVRadioXpndr")};
        xpdr.click_at(50.0, xpdr::ident);
        xpdr.update_at(50.0);
        xpdr.click_at(60.0, scenario.click);
        // Both clicks happen before the next update on purpose. An update in between would relight
        // a lamp that the mode click had darkened, and IDENT acts on whether the lamp is lit at
        // that moment.
        xpdr.click_at(60.0, xpdr::ident);
        EXPECT_EQ(xpdr.lamp_from(60.0, 69.25), scenario.lamp);
    }
}

// ---------------------------------------------------------------------------
// KAVFLAPSELECTOR and KAVFLAPINDICATOR

namespace flaps {
constexpr std::size_t lever = 1;
// The handle is where the pilot has put the lever and the position is what the indicator shows;
// each of the two gauges reads just its own token.
constexpr uint32_t handle_token = 328;
constexpr uint32_t position_token = 329;
constexpr Point up{50, 35};
constexpr Point takeoff{50, 110};
constexpr Point land{50, 203};
constexpr Point full{50, 316};
} // namespace flaps

// The bands include their ends: 0 alone gives image 0, 100 to 8000 gives 1, 8040 to 15090 gives 2
// and 16384 alone gives 3. Any other reading keeps the last image, so 50 shows 3 after 16384 but 2
// after 12000. The rows therefore depend on their order.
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

// A click sends its event and moves the lever at once in the module, but the next update lets a
// reading inside a band override it. FULL with the handle at 12000 goes back to image 2; at 15500,
// between the bands, the clicked image 3 stays.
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
    // The lever is put at image 2 first, so the first row shows the band's position winning and
    // not a lever left at its starting place.
    panel.tokens().set(flaps::handle_token, 12000);
    panel.update();
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.handle_after);
        panel.clear_events();
        panel.click(gauge, click.point);
        EXPECT_EQ(panel.events(), (Events{{click.event, 0}}));
        panel.tokens().set(flaps::handle_token, click.handle_after);
        panel.update();
        EXPECT_EQ(results(gauge)[flaps::lever].image_index, click.lever);
        EXPECT_EQ(panel.mouse_at(gauge, click.point), (MouseInfo{cursor::hand, 0xAB7D}));
    }
    // Between the areas there is nothing to click.
    panel.clear_events();
    // The point lies between UP at y 35 and TAKEOFF at y 110. Areas that met would send one of the
    // two events here.
    panel.click(gauge, {50, 70});
    EXPECT_TRUE(panel.events().empty());
}

// The pointer moves down by position * 0.016, so 8192 gives 131.072 and the full 16384 gives
// 262.144. Nothing limits it: -1000 moves it 16 the other way. The x offset stays 0.
TEST_F(BenchTest, FlapIndicatorSlidesWithTheFlapPosition) {
    struct Reading {
        double position;
        double offset;
    };
    const Reading readings[] = {
        {0, 0}, {8192, 131.072}, {16384, 262.144}, {-1000, -16}, {4096, 65.536},
    };
    std::size_t gauge = panel.add_gauge("KAVFLAPINDICATOR");
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.position);
        panel.tokens().set(flaps::position_token, reading.position);
        panel.update();
        ElementResult pointer = results(gauge)[1];
        EXPECT_EQ(pointer.kind, ElementKind::slider);
        EXPECT_EQ(pointer.axes[1], reading.position);
        // The factor 0.016 has no exact binary form, so the product may differ in its last digits
        // and is compared with the small tolerance of EXPECT_DOUBLE_EQ. The reading in axes[1] is
        // passed on unchanged and is compared exactly.
        EXPECT_DOUBLE_EQ(pointer.offset.y, reading.offset);
        EXPECT_EQ(pointer.offset.x, 0);
    }
    EXPECT_EQ(panel.mouse_at(gauge, {50, 200}), (MouseInfo{cursor::none, 0xAB24}));
    panel.click(gauge, {50, 200});
    EXPECT_TRUE(panel.events().empty());
}

// ---------------------------------------------------------------------------
// Element declarations of the five control gauges

struct LayoutRow {
    ElementKind kind;
    Point position;
    // The first bitmap of the element; an icon's other images are not listed. Strings have none
    // and carry -1.
    int32_t bitmap;
    uint32_t count; // icons: images; strings: characters; needles: 0
    uint32_t token; // the element's (first) variable; 0 none
    uint32_t image_flags;
};

struct GaugeLayout {
    const char* name;
    std::vector<LayoutRow> rows;
};

// The position of a row is its chain index, and the index constants in this file depend on it: row
// 11 of the switch strip is the key, row 12 the battery. A change in draw order fails here first,
// with the row number in the trace, before it confuses the other tests.
TEST_F(BenchTest, ControlGaugesDeclareTheirElementsInDrawOrder) {
    using enum ElementKind;
    constexpr uint32_t back = image_flags::background;
    constexpr uint32_t over = image_flags::transparent;
    constexpr uint32_t window = image_flags::text_window;
    constexpr uint32_t needle_flags = image_flags::filtered;
    const GaugeLayout layouts[] = {
        {"KAVSwitches",
         {{static_image, {0, 0}, 4352, 0, 0, back},
          {needle, {50, 84}, 4357, 0, 0, needle_flags},
          {needle, {134, 84}, 4362, 0, 0, needle_flags},
          {needle, {419, 84}, 4364, 0, 0, needle_flags},
          {icon, {170, 28}, 4368, 2, 10, over},
          {icon, {324, 28}, 4373, 2, 619, over},
          {icon, {484, 28}, 4378, 2, 14, over},
          {icon, {543, 28}, 4380, 2, 774, over},
          {icon, {602, 28}, 4384, 2, 740, over},
          {icon, {849, 28}, 4386, 2, 367, over},
          {icon, {253, 28}, 4388, 3, 11, over},
          {needle, {714, 89}, 4391, 0, 0, needle_flags},
          {icon, {988, 28}, 4469, 2, 0, over},
          {icon, {935, 28}, 4471, 2, 0, over}}},
        {"KAVRadioAudio",
         {{static_image, {0, 0}, 4392, 0, 0, back},
          {icon, {357, 68}, 4401, 2, 0, over},
          {icon, {437, 68}, 4403, 2, 0, over},
          {icon, {517, 68}, 4405, 2, 0, over},
          {icon, {597, 68}, 4407, 2, 877, over},
          {icon, {677, 68}, 4409, 2, 878, over},
          {icon, {357, 150}, 4411, 2, 881, over},
          {icon, {437, 150}, 4413, 2, 879, over},
          {icon, {517, 150}, 4415, 2, 880, over},
          {icon, {597, 150}, 4417, 2, 0, over},
          {icon, {677, 150}, 4419, 2, 0, over},
          {icon, {769, 46}, 4421, 5, 0, over},
          {icon, {41, 41}, 4426, 2, 0, over},
          {icon, {41, 84}, 4428, 2, 0, over},
          {icon, {41, 128}, 4430, 2, 0, over}}},
        {"KAVRadioXpndr",
         {{static_image, {0, 0}, 4395, 0, 0, back},
          {icon, {218, 66}, 4440, 2, 0, window},
          {icon, {81, 105}, 4464, 5, 0, over},
          {string, {356, 41}, -1, 1, 38, window},
          {string, {512, 41}, -1, 1, 38, window},
          {string, {669, 41}, -1, 1, 38, window},
          {string, {825, 41}, -1, 1, 38, window}}},
        {"KAVFLAPSELECTOR",
         {{static_image, {0, 0}, 8548, 0, 0, back}, {icon, {0, 0}, 8544, 4, 0, over}}},
        {"KAVFLAPINDICATOR",
         {{static_image, {0, 0}, 8550, 0, 0, back}, {slider, {44, 30}, 8549, 0, 329, over}}},
    };
    for (const GaugeLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::size_t gauge = panel.add_gauge(layout.name);
        // Asserted, because the loop below indexes the gauge's elements by the rows of this table.
        // A failure ends the whole test, so the gauges after this one are then not checked.
        ASSERT_EQ(results(gauge).size(), layout.rows.size());
        for (std::size_t i = 0; i < layout.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const LayoutRow& row = layout.rows[i];
            Element& element = panel.gauge(gauge).element(i);
            // The common part is checked for every kind here. A static image has nothing further
            // and falls through to the default case; the others continue with their own record.
            expect_placed(element, row.kind, row.position, row.bitmap);
            EXPECT_EQ(element.image_flags, row.image_flags);
            EXPECT_EQ(element.failures, nullptr);
            switch (row.kind) {
            case icon: {
                // std::get throws if the record holds another type, so a wrong kind ends the test
                // with an exception instead of reading the wrong fields.
                const auto& record = std::get<IconElement>(panel.gauge(gauge).record(i));
                EXPECT_EQ(record.icon_count, row.count);
                EXPECT_EQ(record.variable.token, row.token);
                // Each icon has a callback, even those without a variable, since it is the gauge's
                // code that turns kept states or readings into an image number.
                EXPECT_NE(record.callback, nullptr);
                break;
            }
            case needle: {
                // Knob and key turns in degrees: no variable and no table.
                const auto& record = std::get<NeedleElement>(panel.gauge(gauge).record(i));
                EXPECT_EQ(record.variable.token, 0u);
                EXPECT_EQ(record.calibration, nullptr);
                EXPECT_EQ(record.row_count, 0u);
                // This is the limit behind the gradual turning of dimmers and key tested above; a
                // different number here would change the 6 and 144 expected there.
                EXPECT_EQ(record.max_turn_per_update, 6);
                // Bitmap 4391 is the ignition key. It turns about another point of its bitmap than
                // the three dimmer knobs, so the expected offset differs.
                const bool key = element.bitmap_id == 4391;
                EXPECT_EQ(element.offset.x, key ? 39 : 33);
                EXPECT_EQ(element.offset.y, key ? 14 : 35);
                break;
            }
            case string: {
                const auto& record = std::get<StringElement>(panel.gauge(gauge).record(i));
                // One character is declared for each digit, yet the gauge writes "10" for a nibble
                // of 10: the declared count does not limit the text, the buffer's capacity does.
                EXPECT_EQ(record.char_count, row.count);
                EXPECT_EQ(record.variables[0].token, row.token);
                EXPECT_EQ(record.variables[1].token, 335u);
                EXPECT_EQ(record.variables[2].token, 0u);
                EXPECT_EQ(record.box_width, 45);
                EXPECT_EQ(record.box_height, 50);
                EXPECT_EQ(record.foreground, 0xFFFFFFu);
                EXPECT_EQ(record.background, 0u);
                EXPECT_EQ(record.highlight, 0x5C5C5Cu);
                EXPECT_STREQ(record.font_face, "TAHOMA");
                EXPECT_EQ(record.font_weight, 400u);
                EXPECT_EQ(record.charset, 1u);
                EXPECT_EQ(record.layout_flags, 0x25u);
                break;
            }
            case slider: {
                // The host moves the pointer from token 329 alone.
                const auto& record = std::get<SliderElement>(panel.gauge(gauge).record(i));
                EXPECT_EQ(record.x_variable.token, 0u);
                EXPECT_EQ(record.x_scale, 0.0);
                EXPECT_EQ(record.y_variable.token, row.token);
                // The full flap position of 16384 times this factor gives the 262.144 expected in
                // the slider test.
                EXPECT_EQ(record.y_scale, 0.016);
                EXPECT_EQ(record.x_callback, nullptr);
                EXPECT_EQ(record.y_callback, nullptr);
                break;
            }
            default:
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The whole module

// A gauge that goes dark with the avionics master off: these icons at these
// images, and, if it `blanks_text`, every string empty. While powered: the
// `lit` icons at their images and some string showing.
struct PoweredReader {
    const char* name;
    // Pairs of chain index and image number. Dark is not always image 0: KAVGPS shows image 4
    // without power and image 0 with it.
    std::vector<std::pair<std::size_t, int32_t>> dark;
    std::vector<std::pair<std::size_t, int32_t>> lit;
    bool blanks_text;
};

// The order of the rows matters: the test below builds the gauges in this order and reaches the
// transponder as number 8, counted from 0. A row added before it would send the test click to
// another gauge.
const std::vector<PoweredReader> powered_readers = {
    {"KAVRadioNav2", {{7, 1}, {9, 1}, {11, 1}, {12, 1}, {14, 0}, {15, 0}}, {}, true},
    {"KAVRadioNav1", {}, {}, true},
    {"KAVUHF", {}, {}, true},
    {"KAVComm1", {}, {}, true},
    {"KAVGPS", {{1, 4}}, {{1, 0}}, false},
    {"KAVGPSNAV", {{1, 0}}, {{1, 1}}, false},
    {"KAVDME", {{1, 0}}, {{1, 1}}, true},
    {"KAVRadioAudio",
     {{audio::com1, 0}, {audio::com2, 0}, {audio::outer, 0}},
     {{audio::com1, 1}, {audio::com2, 1}, {audio::outer, 1}},
     false},
    // The code digits show whatever the flag holds.
    {"KAVRadioXpndr", {{xpdr::reply_lamp, 0}}, {{xpdr::reply_lamp, 1}}, false},
};

// One flag in the module serves all these gauges. The strip writes it from token 740 on its
// update, or at once on a click, and the readers look at it on theirs. With the strip last on the
// panel, a change of the token takes two updates to show and a click takes one.
TEST_F(BenchTest, AvionicsMasterDarkensEveryReaderOnThePanel) {
    std::vector<std::size_t> readers;
    for (const PoweredReader& reader : powered_readers) {
        readers.push_back(panel.add_gauge(reader.name));
    }
    // Last, so that every reader updates on the flag the strip's previous
    // update (or a click since) left.
    std::size_t switches = panel.add_gauge("KAVSwitches");
    panel.open();
    // Something for the lamps to show: a test on the transponder (timed from
    // now, 19 s) and the outer marker beacon.
    panel.click(readers[8], xpdr::test);
    // The outer lamp is lit for just five updates of its cycle and counts those with power. The
    // steps below make four such updates by the last check; two more would bring it into its dark
    // part and fail the test for no fault of the flag.
    panel.tokens().set(audio::beacon_token, 1);

    auto expect_powered = [&](bool powered) {
        for (std::size_t i = 0; i < powered_readers.size(); ++i) {
            const PoweredReader& reader = powered_readers[i];
            SCOPED_TRACE(reader.name);
            auto shown = results(readers[i]);
            // Not every string has to show something while powered, so one text is enough then.
            // Without power a single one left over makes this true and fails the comparison with
            // `powered`.
            bool any_text = false;
            for (const ElementResult& element : shown) {
                if (element.kind == ElementKind::string) {
                    any_text = any_text || !element.text.empty();
                }
            }
            if (reader.blanks_text) {
                EXPECT_EQ(any_text, powered);
            }
            for (auto [chain_index, image] : powered ? reader.lit : reader.dark) {
                SCOPED_TRACE(chain_index);
                EXPECT_EQ(shown[chain_index].image_index, image);
            }
        }
    };

    panel.tokens().set(sw::avionics_token, 1.0);
    // One update is enough here although the strip comes last: the flag is on before the strip has
    // run, and the strip then reads 1.0 and leaves it on.
    panel.update();
    {
        SCOPED_TRACE("master on");
        expect_powered(true);
    }
    // The flag follows token 740 on the strip's update: the readers see it
    // from the next update on.
    panel.tokens().set(sw::avionics_token, 0.0);
    panel.update();
    // In the update before, the readers ran first and still saw the flag on; the strip then turned
    // it off. This one is the first in which they are dark.
    panel.update();
    {
        SCOPED_TRACE("master off");
        expect_powered(false);
    }
    panel.tokens().set(sw::avionics_token, 1.0);
    panel.update(2);
    {
        SCOPED_TRACE("master on again");
        expect_powered(true);
    }
    // A click turns the flag off at once: the readers are dark on the next
    // update, before the strip reads token 740 (still 1.0) again.
    panel.clear_events();
    panel.click(switches, sw::avionics_click);
    EXPECT_EQ(panel.events(), (Events{{sw::avionics_event, 0}}));
    // The readers run before the strip, so they see the flag the click turned off. Later in the
    // same update the strip reads token 740, still 1.0, and turns the flag on again, which is why
    // the next check finds them lit.
    panel.update();
    {
        SCOPED_TRACE("just clicked off");
        expect_powered(false);
    }
    panel.update();
    {
        SCOPED_TRACE("token 740 still reads 1.0");
        expect_powered(true);
    }
}

// The module's gauges in table order, with what each is built from.
struct TableRow {
    const char* name;
    int32_t background;
    // The number of elements of each kind, the background included. The sum is the length of the
    // gauge's chain: 1 + 4 + 9 = 14 for KAVSwitches.
    std::map<ElementKind, int> elements;
    uint32_t tooltip;
    // Whether the gauge has a callback of its own besides those of its elements. Three rows have
    // one; for the transponder it answers the service calls tested above.
    bool gauge_callback;
};

using K = ElementKind;

// The order is part of the contract: the two tests below compare row i with entry i of the
// module's table, so a gauge inserted in the module needs its row at the same place here.
const TableRow gauge_table[] = {
    {"KAVAirspeed", 4096, {{K::static_image, 1}, {K::needle, 1}}, 0xAB02, false},
    {"KAVAltimeter", 4106, {{K::static_image, 1}, {K::string, 1}, {K::needle, 3}}, 0xAB07, false},
    {"KAVEGTOAT", 4122, {{K::static_image, 1}, {K::needle, 2}}, 0xAA28, false},
    {"KAVAmpVolt", 4138, {{K::static_image, 1}, {K::needle, 2}}, 0xAA4B, false},
    {"KAVFuel", 4154, {{K::static_image, 1}, {K::needle, 2}}, 0xAB26, false},
    {"KAVFuelFlow", 4170, {{K::static_image, 1}, {K::needle, 2}}, 0xAB46, false},
    {"KAVFuelPressCHT", 4186, {{K::static_image, 1}, {K::needle, 2}}, 0xAB15, false},
    {"KAVOil", 4202, {{K::static_image, 1}, {K::needle, 2}}, 0xAB4E, false},
    {"KAVRPM", 4218, {{K::static_image, 1}, {K::needle, 1}}, 0xAB58, false},
    {"KAVVSI", 4229, {{K::static_image, 1}, {K::needle, 1}}, 0xAB76, false},
    {"KAVG", 4240, {{K::static_image, 1}, {K::needle, 3}}, 0xAA00, false},
    {"KAVRadioNav2", 4393, {{K::static_image, 1}, {K::string, 9}, {K::icon, 6}}, 0xA702, true},
    {"KAVAttitude", 4250, {{K::static_image, 1}, {K::sprite, 2}, {K::moving, 1}}, 0xAB0D, false},
    {"KAVSwitches", 4352, {{K::static_image, 1}, {K::needle, 4}, {K::icon, 9}}, 0xAB45, false},
    {"KAVRadioAudio", 4392, {{K::static_image, 1}, {K::icon, 14}}, 0xA127, false},
    {"KAVRadioNav1", 4394, {{K::static_image, 1}, {K::string, 2}}, 0xA700, false},
    {"KAVRadioXpndr", 4395, {{K::static_image, 1}, {K::icon, 2}, {K::string, 4}}, 0xA70A, true},
    {"KAVUHF", 4608, {{K::static_image, 1}, {K::string, 5}}, 0xAA59, false},
    {"KAVComm1", 4616, {{K::static_image, 1}, {K::string, 1}}, 0xAA59, false},
    {"KAVGPS", 4618, {{K::static_image, 1}, {K::icon, 1}}, 0xA71C, false},
    {"KAVGPSNAV", 4624, {{K::static_image, 1}, {K::icon, 1}}, 0xA71C, false},
    {"KAVDME", 4628, {{K::static_image, 1}, {K::icon, 1}, {K::string, 3}}, 0xAB5B, true},
    {"KAVCOMPANNUNC", 4643, {{K::static_image, 1}, {K::icon, 2}, {K::slider, 1}}, 0xAB0C, false},
    {"KAVTurn", 4656, {{K::static_image, 1}, {K::moving, 1}, {K::needle, 1}}, 0xAB84, false},
    {"KAVOBS",
     8451,
     {{K::static_image, 1}, {K::icon, 4}, {K::slider, 2}, {K::needle, 3}},
     0xAB75,
     false},
    {"KAVFLAPSELECTOR", 8548, {{K::static_image, 1}, {K::icon, 1}}, 0xAB7D, false},
    {"KAVFLAPINDICATOR", 8550, {{K::static_image, 1}, {K::slider, 1}}, 0xAB24, false},
    {"HSI",
     8704,
     {{K::static_image, 2}, {K::needle, 5}, {K::slider, 1}, {K::icon, 2}, {K::sprite, 3}},
     0xAB36,
     false},
};

// The names are compared as a whole, so an extra, a lost or a swapped gauge fails. The entry after
// the last row must be null, because a reader of the table has nothing else to tell it where to
// stop.
TEST_F(BenchTest, GaugeTableHoldsTheTwentyEightGaugesInOrderThenNull) {
    std::vector<std::string> expected;
    for (const TableRow& row : gauge_table) {
        expected.emplace_back(row.name);
    }
    EXPECT_EQ(library.gauge_names(), expected);
    EXPECT_EQ(library.linkage().gauge_table[std::size(gauge_table)], nullptr);
}

// All gauges share one panel and one module here, unlike in most tests above, so they are built,
// opened and updated side by side with the state they have in common.
TEST_F(BenchTest, EveryGaugeInTheTableIsBuiltByNameAndRunsOnOnePanel) {
    std::vector<std::size_t> built;
    for (const TableRow& row : gauge_table) {
        built.push_back(panel.add_gauge(row.name));
    }
    panel.open();
    panel.update(3);
    for (std::size_t i = 0; i < std::size(gauge_table); ++i) {
        const TableRow& row = gauge_table[i];
        SCOPED_TRACE(row.name);
        GaugeInstance& gauge = panel.gauge(built[i]);
        EXPECT_STREQ(gauge.name(), row.name);
        // Comparing addresses shows that looking a gauge up by name leads to this very table entry
        // and not to another gauge with equal contents.
        EXPECT_EQ(&gauge.header(), library.gauges()[i]);
        EXPECT_EQ(gauge.header().elements[0]->bitmap_id, row.background);
        EXPECT_EQ(gauge.header().mouse_rects[0].tooltip_id, row.tooltip);
        EXPECT_EQ(gauge.header().callback != nullptr, row.gauge_callback);
        // The map starts empty and a kind's count begins at 0 when it is first seen. Comparing
        // whole maps also catches a kind the row does not list at all.
        std::map<ElementKind, int> kinds;
        for (const ElementResult& element : gauge.results()) {
            ++kinds[element.kind];
        }
        EXPECT_EQ(kinds, row.elements);
        // The corner {0, 0} must give the same tooltip as the first mouse rectangle, so that
        // rectangle's tooltip also covers places without a control.
        EXPECT_EQ(panel.mouse_at(built[i], {0, 0}).tooltip_id, row.tooltip);
    }
}

} // namespace
} // namespace kav::bench
