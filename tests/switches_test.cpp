// The switch strip through the real KAV.gau: its knobs, levers, key and
// masters, and the avionics master that every powered gauge goes dark on.
#include "bench_fixture.h"
#include "controls.h"

#include <string>
#include <utility>
#include <vector>

namespace kav::bench {
namespace {

// Checks the strip after one update with no token set and nothing clicked: dimmers at 0, the key
// at 150 (both magnetos), battery and generator on, pitot heat off. The strobe lever's image 1 is
// its off position, which it takes when tokens 11 and 368 are both 0.
TEST_F(BenchTest, SwitchesShowTheirStartingPositions) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    panel.update();
    auto shown = results(gauge);
    // Asserted, not just expected, because the chain indices below would read past the end of a
    // shorter list.
    ASSERT_EQ(shown.size(), 14u);
    EXPECT_EQ(shown[sw::panel_dimmer].rotation, 0);
    EXPECT_EQ(shown[sw::instrument_dimmer].rotation, 0);
    EXPECT_EQ(shown[sw::map_dimmer].rotation, 0);
    EXPECT_EQ(shown[sw::magneto].axes[0], 150);
    EXPECT_EQ(shown[sw::battery].image_index, 1);
    EXPECT_EQ(shown[sw::generator].image_index, 1);
    EXPECT_EQ(shown[sw::pitot_heat].image_index, 0);
    EXPECT_EQ(shown[sw::strobe].image_index, 1);
    // Showing the positions must send nothing to the simulator; events come from clicks, or from
    // the strobe lever when white is on without its light.
    EXPECT_TRUE(panel.events().empty());
    // A point outside the click areas still gives the strip's own second value, but with no
    // cursor.
    EXPECT_EQ(panel.mouse_at(gauge, {500, 10}), (MouseInfo{cursor::none, 0xAB45}));
    EXPECT_EQ(panel.mouse_at(gauge, sw::panel_dimmer_down),
              (MouseInfo{cursor::down_arrow, 0xAB45}));
    EXPECT_EQ(panel.mouse_at(gauge, sw::map_dimmer_up), (MouseInfo{cursor::up_arrow, 0xAB45}));
    EXPECT_EQ(panel.mouse_at(gauge, sw::start), (MouseInfo{cursor::hand, 0xAB45}));
}

// Knob and key turns in degrees: no variable and no table, at most 6 degrees
// per update, about their hubs.
TEST_F(BenchTest, KnobsAndKeyTurnByDegreesWithoutATable) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (std::size_t index :
         {sw::panel_dimmer, sw::instrument_dimmer, sw::map_dimmer, sw::magneto}) {
        SCOPED_TRACE(index);
        // std::get throws if the record at this index is not a needle, so a shifted chain index
        // fails here rather than checking the wrong element.
        const auto& record = std::get<NeedleElement>(panel.gauge(gauge).record(index));
        EXPECT_EQ(record.variable.token, 0u);
        EXPECT_EQ(record.calibration, nullptr);
        EXPECT_EQ(record.row_count, 0u);
        EXPECT_EQ(record.max_turn_per_update, 6);
        const bool key = index == sw::magneto;
        EXPECT_EQ(record.element.offset.x, key ? 39 : 33);
        EXPECT_EQ(record.element.offset.y, key ? 14 : 35);
    }
}

// A lever with two separate states: the position the gauge keeps, which each click reverses and
// sends as the event's value, and the simulator's token, which alone decides the picture.
// `chain_index` is the lever's place in the results.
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

// Four presses from a kept position of off send 1, 0, 1, 0, although the token reads 1 throughout.
// A click that looked at the token would send 0 each time instead.
TEST_F(BenchTest, KeptTogglesSendTheOppositeOfTheirKeptPositionWhateverTheLeverShows) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const KeptToggle& toggle : kept_toggles) {
        SCOPED_TRACE(toggle.name);
        // The simulator already has it on: the kept position is still off.
        panel.tokens().set(toggle.token, 1);
        click_and_update(panel, gauge, toggle.click);
        EXPECT_EQ(results(gauge)[toggle.chain_index].image_index, 1);
        panel.click(gauge, toggle.click);
        panel.click(gauge, toggle.click);
        // A held press does not repeat: the rectangle takes single clicks.
        panel.press(gauge, toggle.click);
        // Five more periods with the button down must add no event: the press itself sends the
        // last 0 of the list and nothing follows it.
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

// The readings pin down the comparison with 0. 0.25 counts as on, so the value is not cut to an
// integer first; NaN compares false and leaves the lever down; 1e12 is still up although it would
// not fit in 32 bits.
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
            EXPECT_EQ(results(gauge)[toggle.chain_index].axes[0], reading.image);
        }
    }
}

// Takes each dimmer through its whole range of -60 to 240 in steps of 5, both by single clicks and
// by holding the button. Both ends must hold without wrapping round or running over.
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
        // Reads the value the dimmer is set to, not the angle drawn. The rotation lags behind at 6
        // degrees per update, while axes[0] has the full value after one update.
        auto value = [&] {
            panel.update();
            return results(gauge)[dimmer.chain_index].axes[0];
        };
        panel.click(gauge, dimmer.up);
        EXPECT_EQ(value(), 5);
        panel.press(gauge, dimmer.up);
        // The press counts as a step and each held period adds one: 5 plus 4 steps of 5 gives 25.
        panel.hold(3);
        panel.release();
        EXPECT_EQ(value(), 25);
        panel.press(gauge, dimmer.up);
        // 43 steps would do from 25 to 240, so the rest of the hold runs against the upper end.
        panel.hold(100);
        panel.release();
        EXPECT_EQ(value(), 240);
        panel.click(gauge, dimmer.up);
        EXPECT_EQ(value(), 240);
        panel.click(gauge, dimmer.down);
        EXPECT_EQ(value(), 235);
        panel.press(gauge, dimmer.down);
        // From 235 down to -60 takes 59 steps; the press and 100 repeats go well past that.
        panel.hold(100);
        panel.release();
        EXPECT_EQ(value(), -60);
        panel.click(gauge, dimmer.down);
        EXPECT_EQ(value(), -60);
        panel.press(gauge, dimmer.up);
        // The press and 11 repeats make 12 steps, 60 degrees in all, which brings the knob from
        // -60 back to exactly 0. Steps taken against the end must therefore not have been stored
        // up.
        panel.hold(11);
        panel.release();
        EXPECT_EQ(value(), 0);
    }
    // The dimmers work within the gauge and send the simulator nothing.
    EXPECT_TRUE(panel.events().empty());
}

TEST_F(BenchTest, DimmerAndKeyTurnAtMostSixDegreesPerUpdate) {
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    // This update is needed before the clicks: a needle's first update places it at once, and
    // without it the turns below would show no limit.
    panel.update();
    EXPECT_EQ(results(gauge)[sw::magneto].rotation, 150);
    panel.press(gauge, sw::panel_dimmer_up);
    // The press and three repeats set the dimmer to 20, and the click after it sets the key from
    // 150 to 110. The next update moves each by 6 degrees, one up and the other down.
    panel.hold(3);
    panel.release();
    panel.click(gauge, sw::key_left);
    panel.update();
    EXPECT_DOUBLE_EQ(results(gauge)[sw::panel_dimmer].rotation, 6);
    EXPECT_DOUBLE_EQ(results(gauge)[sw::magneto].rotation, 144);
    // The dimmer has 14 degrees left and the key 34, which take 3 and 6 updates. Ten are enough
    // for both, and the spare ones show that the needles stop at their values without
    // overshooting.
    panel.update(10);
    EXPECT_DOUBLE_EQ(results(gauge)[sw::panel_dimmer].rotation, 20);
    EXPECT_DOUBLE_EQ(results(gauge)[sw::magneto].rotation, 110);
}

// Each click sends the event of its own position with the value 0 and sets the key to that angle.
// Clicking the position already shown sends its event again, as the second `key_both` entry
// checks.
TEST_F(BenchTest, IgnitionKeyShowsTheLastPositionClickedAndStartLeavesIt) {
    struct Turn {
        Point click;
        uint32_t event;
        double angle;
    };
    const Turn turns[] = {
        {sw::key_off, 0x101E7, 30},   {sw::key_right, 0x101E8, 70}, {sw::key_left, 0x101E9, 110},
        {sw::key_both, 0x101EA, 150}, {sw::key_both, 0x101EA, 150}, {sw::key_right, 0x101E8, 70},
    };
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.angle);
        click_and_update(panel, gauge, turn.click);
        EXPECT_EQ(panel.events(), (Events{{turn.event, 0}}));
        EXPECT_EQ(results(gauge)[sw::magneto].axes[0], turn.angle);
    }
    // Start is clicked with the key at 70 rather than at its starting 150, so a start that moved
    // the key would be seen. Its event carries the rectangle's value, where the positions send 0.
    click_and_update(panel, gauge, sw::start);
    EXPECT_EQ(panel.events(), (Events{{0x101EB, Panel::rectangle_event_value}}));
    EXPECT_EQ(results(gauge)[sw::magneto].axes[0], 70);
}

// Both masters start on, so the first click shows image 0 and the second image 1. The same event
// with the value 0 goes out each time: it says to toggle and does not carry the position.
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
        click_and_update(panel, gauge, master.click);
        EXPECT_EQ(results(gauge)[master.chain_index].image_index, 0);
        panel.click(gauge, master.click);
        panel.update();
        EXPECT_EQ(results(gauge)[master.chain_index].image_index, 1);
        EXPECT_EQ(panel.events(), (Events{{master.event, 0}, {master.event, 0}}));
    }
}

// Two states run side by side. The picture follows a kept position that starts off and reverses on
// every click, giving 1, 0, 1, 0, 1, 0, while the event is chosen from the token alone. The third
// click shows them apart: the lever goes up while the off event is sent.
TEST_F(BenchTest, PitotHeatShowsItsKeptPositionAndReversesTheSimulator) {
    struct Click {
        uint32_t heat; // token 774 as the click reads it, a signed 32-bit integer
        uint32_t event;
        int32_t image; // after the click
    };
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
        // Written as raw bits, because the sign is what counts: 0x7FFFFFFF is the largest positive
        // number and reads as on, and 0x80000000 is the most negative and reads as off.
        panel.tokens().set_integer(sw::pitot_token, click.heat);
        click_and_update(panel, gauge, sw::pitot_heat_click);
        EXPECT_EQ(panel.events(), (Events{{click.event, 0}}));
        EXPECT_EQ(results(gauge)[sw::pitot_heat].image_index, click.image);
    }
}

TEST_F(BenchTest, AvionicsMasterLeverIsUpOnlyAtExactlyOne) {
    struct Reading {
        double value;
        int32_t image;
    };
    const Reading readings[] = {{1.0, 1}, {0.0, 0}, {0.5, 0}, {2.0, 0}, {nan, 0}, {1.0, 1}};
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.value);
        panel.tokens().set(avionics_master_token, reading.value);
        panel.update();
        EXPECT_EQ(results(gauge)[sw::avionics].axes[0], reading.image);
    }
}

// The click sends 0 when the token is exactly 1 and sends 1 otherwise. 1.0000001 rules out a
// comparison with a tolerance, and NaN equals nothing, so it asks for the master to be switched
// on.
TEST_F(BenchTest, AvionicsMasterClickReversesTheSimulatorFromExactlyOne) {
    struct Click {
        double master;
        uint32_t value;
    };
    const Click clicks[] = {{1.0, 0}, {0.0, 1}, {0.5, 1}, {1.0000001, 1}, {nan, 1}};
    std::size_t gauge = panel.add_gauge("KAVSwitches");
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.master);
        panel.tokens().set(avionics_master_token, click.master);
        EXPECT_EQ(events_of_click(panel, gauge, sw::avionics_click),
                  (Events{{sw::avionics_event, click.value}}));
    }
}

// Each position sends its white event every time and adds the strobe toggle when the light is not
// as that position wants it: on for WHITE and RED, off for OFF. The order is checked as well:
// WHITE sends the toggle before `white_on`, while OFF and RED send it after `white_off`.
TEST_F(BenchTest, StrobeClicksToggleTheLightOnlyWhenItDisagrees) {
    struct Click {
        const char* name;
        Point click;
        double strobe; // token 368
        Events sent;
    };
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
        EXPECT_EQ(events_of_click(panel, gauge, click.click), click.sent);
    }
}

// Image 2 follows the white token whatever the strobe reads. Without white, a strobe of 1 gives
// image 0, while 0, 0.5 and -1 give image 1. The toggle goes out in one state, white on with the
// strobe at exactly 0; 0.5 and -1 do not set it off.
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
        // Clears what the previous state sent, so that the list below holds the events of these
        // three updates alone.
        panel.clear_events();
        panel.update(3);
        EXPECT_EQ(results(gauge)[sw::strobe].image_index, state.image);
        Events expected;
        if (state.toggles) {
            // Nothing here answers the toggle by changing the token, so the mismatch lasts and
            // each of the three updates sends it again.
            expected.assign(3, {sw::strobe_toggle, 0});
        }
        EXPECT_EQ(panel.events(), expected);
    }
}

// A gauge that goes dark with the avionics master off: these icons at these
// images, and, if it `blanks_text`, every string empty. While powered: the
// `lit` icons at their images and some string showing.
struct PoweredReader {
    const char* name;
    // Pairs of chain index and expected image. Dark is not always image 0: KAVGPS goes to image 4
    // when dark and shows image 0 when lit.
    std::vector<std::pair<std::size_t, int32_t>> dark;
    std::vector<std::pair<std::size_t, int32_t>> lit;
    bool blanks_text;
};

// The order matters: the darkening test reaches the transponder as the ninth entry, `readers[8]`.
// Entries with no icons are checked by their text alone.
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

// Follows one flag shared by all these gauges: the switch strip writes it, from token 740 on its
// update and from a click at once, and the readers go dark or light by it on theirs. How many
// updates a change takes depends on the order in which the gauges were added.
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
    panel.tokens().set(audio::beacon_token, 1);

    // Checks every reader for one state. For those that blank their text, a single non-empty
    // string is enough when powered, but when dark every string must be empty. The text of the
    // others is left unchecked.
    auto expect_powered = [&](bool powered) {
        for (std::size_t i = 0; i < powered_readers.size(); ++i) {
            const PoweredReader& reader = powered_readers[i];
            SCOPED_TRACE(reader.name);
            auto shown = results(readers[i]);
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

    panel.tokens().set(avionics_master_token, 1.0);
    // One update is enough here although the readers run before the strip, so the flag must
    // already be on by the time this update starts.
    panel.update();
    {
        SCOPED_TRACE("master on");
        expect_powered(true);
    }
    // The flag follows token 740 on the strip's update: the readers see it
    // from the next update on.
    panel.tokens().set(avionics_master_token, 0.0);
    // Two updates are needed. In the first the readers still see the old flag before the strip
    // turns it off; in the second they go dark. Turning the master on again below takes two for
    // the same reason.
    panel.update();
    panel.update();
    {
        SCOPED_TRACE("master off");
        expect_powered(false);
    }
    panel.tokens().set(avionics_master_token, 1.0);
    panel.update(2);
    {
        SCOPED_TRACE("master on again");
        expect_powered(true);
    }
    // A click turns the flag off at once: the readers are dark on the next
    // update, before the strip reads token 740 (still 1.0) again.
    EXPECT_EQ(events_of_click(panel, switches, sw::avionics_click),
              (Events{{sw::avionics_event, 0}}));
    // Within this update the readers run first and find the flag cleared by the click. The strip
    // then reads 1.0 from the token and sets the flag again, which the readers see on the
    // following update.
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

} // namespace
} // namespace kav::bench
