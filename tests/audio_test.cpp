// The audio selector through the real KAV.gau: its source buttons and lamps,
// the MIC selector, the marker beacon lamps and MKR MUTE.
#include "bench_fixture.h"
#include "controls.h"

#include <array>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// The ten button lamps, in chain order.
constexpr std::size_t audio_lamps[] = {audio::com1, audio::com2,   audio::com3, audio::nav1,
                                       audio::nav2, audio::marker, audio::dme,  audio::adf,
                                       audio::aux,  audio::moni};

// Nothing in the loop clears the events, so the one check at the end covers all ten clicks, two
// for each of the five buttons. The second click brings a button back to its load state.
TEST_F(BenchTest, ModuleOnlyAudioButtonsFlipTheirLampsAndSendNothing) {
    struct Button {
        const char* name;
        Point click;
        std::size_t chain_index;
        // The lamp image before any click. It must be 0 or 1, because the test takes 1 - at_load
        // as the image after one click.
        int32_t at_load;
    };
    const Button buttons[] = {
        {"COM1", audio::com1_click, audio::com1, 1}, {"COM2", audio::com2_click, audio::com2, 1},
        {"COM3", audio::com3_click, audio::com3, 0}, {"AUX", audio::aux_click, audio::aux, 0},
        {"MONI", audio::moni_click, audio::moni, 0},
    };
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    // The loop reads the lamps before its first click, so the gauge needs one update to have
    // results to show.
    panel.update();
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.name);
        EXPECT_EQ(results(gauge)[button.chain_index].image_index, button.at_load);
        panel.click(gauge, button.click);
        panel.update();
        EXPECT_EQ(results(gauge)[button.chain_index].image_index, 1 - button.at_load);
        panel.click(gauge, button.click);
        panel.update();
        EXPECT_EQ(results(gauge)[button.chain_index].image_index, button.at_load);
        EXPECT_EQ(panel.mouse_at(gauge, button.click), (MouseInfo{cursor::hand, 0xA127}));
    }
    EXPECT_TRUE(panel.events().empty());
}

// The click and the lamp read the same token differently. A click takes any value but 0 as on,
// while the lamp shows the token as an image index. At 0.5 the click therefore sends the off event
// although the lamp is at image 0, and -1 gives the same pair.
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
            // What the click takes the source to be, which decides the event it sends. It is kept
            // apart from the lamp image because the two differ at 0.5 and -1.
            bool is_on;
            int32_t image;
        };
        const Reading readings[] = {{0, false, 0}, {1, true, 1}, {0.5, true, 0}, {-1, true, 0}};
        for (const Reading& reading : readings) {
            SCOPED_TRACE(std::string(button.name) + " at " + std::to_string(reading.value));
            // The test sets the token itself on each pass. The event sent by the click does not
            // change it, so the lamp still shows this reading after the update.
            panel.tokens().set(button.token, reading.value);
            click_and_update(panel, gauge, button.click);
            EXPECT_EQ(panel.events(),
                      (Events{{reading.is_on ? button.off_event : button.on_event, 0}}));
            EXPECT_EQ(results(gauge)[button.chain_index].image_index, reading.image);
        }
    }
}

// One event serves both directions and carries the wanted state as its value, 1 for on and 0 for
// off. The click picks the opposite of what the token reads.
TEST_F(BenchTest, MarkerButtonReversesTheMarkerSound) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.tokens().set(audio::marker_sound_token, 0);
    panel.click(gauge, audio::marker_click);
    // Plays the simulator's answer to the first click. Without it the token would still read 0 and
    // the second click would ask for on again.
    panel.tokens().set(audio::marker_sound_token, 1);
    panel.update();
    EXPECT_EQ(results(gauge)[audio::marker].image_index, 1);
    panel.click(gauge, audio::marker_click);
    EXPECT_EQ(panel.events(), (Events{{audio::marker_sound, 1}, {audio::marker_sound, 0}}));
}

// The panel has no DME gauge here, so the audio gauge works from the selector's starting position.
// The four expected events are two clicks of two events each: channel two off and channel one on,
// then both channels off.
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

// The selector belongs to one gauge and the audio button to another, so this checks state that the
// two share within the module. Both gauges must be on the same panel.
TEST_F(BenchTest, DmeAudioButtonChoosesItsChannelFromTheDmeSelector) {
    struct Selector {
        const char* name;
        Point click; // on the DME's selector
        Events turning_on;
    };
    // At N2 and OFF the turning-on click also sends two off events, but 0x1012B comes before
    // 0x1012A. The turning-off click sends them the other way round, so the order shows which
    // branch ran.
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
        panel.click(dme, selector.click);
        panel.update();
        // The pass before left this token at 1, so it must go back to 0 for the click to take the
        // turning-on branch.
        panel.tokens().set(audio::dme_audio_token, 0);
        EXPECT_EQ(events_of_click(panel, gauge, audio::dme_click), selector.turning_on);
        // DME audio on, in any position: both channels off.
        panel.tokens().set(audio::dme_audio_token, 1);
        EXPECT_EQ(events_of_click(panel, gauge, audio::dme_click),
                  (Events{{0x1012A, 0}, {0x1012B, 0}}));
    }
}

// The steps form one walk, each starting where the last one ended, so their order matters. The
// selector has positions 0 to 4 and starts at 1. Arriving at 1 or 2 sends that position's event
// from either direction, and a click past an end neither moves it nor sends anything.
TEST_F(BenchTest, MicSelectorSendsOnArrivalAtC1AndC2Only) {
    struct Step {
        Point click;
        int32_t position;
        Events sent;
    };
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
        SCOPED_TRACE(++step_number);
        click_and_update(panel, gauge, step.click);
        EXPECT_EQ(panel.events(), step.sent);
        EXPECT_EQ(results(gauge)[audio::mic].image_index, step.position);
    }
    EXPECT_EQ(panel.mouse_at(gauge, audio::mic_down).cursor, cursor::down_arrow);
    EXPECT_EQ(panel.mouse_at(gauge, audio::mic_up).cursor, cursor::up_arrow);
}

TEST_F(BenchTest, AudioLampsAreDarkWithTheAvionicsOffWhileTheControlsStillWork) {
    // The switch strip first: token 740 reads 0, so the avionics are off
    // before the audio selector updates.
    panel.add_gauge("KAVSwitches");
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    // With these tokens at 1, the lamps that follow the simulator would be lit if the avionics
    // were on, so the dark lamps below can only come from the avionics state.
    for (uint32_t token : {877u, 878u, 879u, 880u, 881u}) {
        panel.tokens().set(token, 1);
    }
    panel.tokens().set(audio::beacon_token, 1);
    panel.update(3);
    // COM3 starts unlit, so this click, made while the lamps are dark, must be remembered for the
    // lamp to light later.
    panel.click(gauge, audio::com3_click);
    panel.click(gauge, audio::nav1_click);
    panel.click(gauge, audio::mic_up);
    // Six updates have now run with the outer beacon set. Had they counted, the first update with
    // the avionics on would be the seventh of the cycle, which is dark, and the check for a lit
    // lamp there would fail.
    panel.update(3);
    auto shown = results(gauge);
    for (std::size_t lamp : audio_lamps) {
        SCOPED_TRACE(lamp);
        EXPECT_EQ(shown[lamp].image_index, 0);
    }
    EXPECT_EQ(shown[audio::outer].image_index, 0);
    EXPECT_EQ(shown[audio::mic].image_index, 2);
    // NAV1 sends its off event because its token reads 1, and the selector sends on moving from 1
    // to 2. COM3 adds nothing, as it is handled inside the module.
    EXPECT_EQ(panel.events(), (Events{{0x10128, 0}, {0x103A0, 0}}));
    // Avionics on: the kept states and the tokens show again, and the outer
    // lamp starts its cycle where its counter stood (no count while dark).
    panel.tokens().set(avionics_master_token, 1);
    panel.update();
    shown = results(gauge);
    for (std::size_t lamp : audio_lamps) {
        SCOPED_TRACE(lamp);
        EXPECT_EQ(shown[lamp].image_index, lamp == audio::aux || lamp == audio::moni ? 0 : 1);
    }
    EXPECT_EQ(shown[audio::outer].image_index, 1);
    // The update above was the first of the cycle, so these four reach the fifth and last lit one.
    // The next update is the sixth, the first dark one.
    panel.update(4);
    EXPECT_EQ(results(gauge)[audio::outer].image_index, 1);
    panel.update();
    EXPECT_EQ(results(gauge)[audio::outer].image_index, 0);
}

// The lamp images (outer, middle, inner) over `updates` updates.
std::vector<std::array<int32_t, 3>> marker_lamps(Panel& panel, std::size_t gauge, int updates) {
    std::vector<std::array<int32_t, 3>> shown;
    for (int i = 0; i < updates; ++i) {
        panel.update();
        // Read after every update, so that each row is one step of the flash cycle. The helper
        // resets nothing, and a later call goes on from the counters as they stand.
        auto results = panel.gauge(gauge).results();
        shown.push_back({results[audio::outer].image_index, results[audio::middle].image_index,
                         results[audio::inner].image_index});
    }
    return shown;
}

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
        // Two full cycles of 11 and one update more, so the last row shows the lamp lighting for a
        // third time.
        auto shown = marker_lamps(panel, gauge, 23);
        // The index starts at 0: index 4 is update 5, the last lit one, index 5 is the first dark
        // one, and index 11 starts the next cycle.
        for (int update = 0; update < 23; ++update) {
            SCOPED_TRACE(update + 1);
            // Lit on updates 1 to 5 and 12 to 16, dark on 6 to 11 and 17 to 22.
            bool lit = update % 11 < 5;
            for (int lamp = 0; lamp < 3; ++lamp) {
                EXPECT_EQ(shown[update][lamp], lamp == beacon.lamp && lit ? 1 : 0);
            }
        }
    }
}

TEST_F(BenchTest, MarkerLampCountersRunOnAcrossPassagesAndOnlyOnTheirOwnBeacon) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    panel.tokens().set(audio::beacon_token, 1);
    marker_lamps(panel, gauge, 3);
    // A beacon that is not a whole beacon value lights nothing and counts nothing.
    panel.tokens().set(audio::beacon_token, 2.5);
    // The value is not cut down to 2, which would light the middle lamp.
    EXPECT_EQ(marker_lamps(panel, gauge, 4), (std::vector<std::array<int32_t, 3>>(4, {0, 0, 0})));
    panel.tokens().set(audio::beacon_token, 2);
    auto middle = marker_lamps(panel, gauge, 1);
    EXPECT_EQ(middle[0], (std::array<int32_t, 3>{0, 1, 0}));
    // The outer counter stood at 3: two more lit updates, then dark.
    panel.tokens().set(audio::beacon_token, 1);
    EXPECT_EQ(marker_lamps(panel, gauge, 3),
              (std::vector<std::array<int32_t, 3>>{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
}

// The steps build on each other: the sound must be turned on here and then muted during a beacon
// before the passing of that beacon can restore it.
TEST_F(BenchTest, MarkerMuteSilencesABeaconAndOneLampRestoresTheSoundAfterIt) {
    std::size_t gauge = panel.add_gauge("KAVRadioAudio");
    // No beacon yet: MKR MUTE does nothing.
    panel.update();
    panel.click(gauge, audio::mute_click);
    EXPECT_TRUE(panel.events().empty());
    // The marker sound turned on through this panel.
    panel.tokens().set(audio::marker_sound_token, 0);
    panel.click(gauge, audio::marker_click);
    panel.tokens().set(audio::beacon_token, 2);
    panel.update();
    // The marker token still reads 0, as the test never changed it after the click on MKR, so
    // muting does not depend on that reading.
    EXPECT_EQ(events_of_click(panel, gauge, audio::mute_click), (Events{{audio::marker_sound, 0}}));
    // Not a whole beacon, but not "no beacon" either: nothing is restored.
    panel.clear_events();
    panel.tokens().set(audio::beacon_token, 2.5);
    panel.update(3);
    EXPECT_TRUE(panel.events().empty());
    // Beacon passed: the first lamp to see it restores the sound, once.
    panel.tokens().set(audio::beacon_token, 0);
    // Several updates, so that a restore repeated by another lamp or on a later update would show
    // up as extra events.
    panel.update(5);
    EXPECT_EQ(panel.events(), (Events{{audio::marker_sound, 1}}));
}

// What counts is the state last chosen with MKR on this panel: on is restored after the beacon,
// while off or never clicked leaves the sound off.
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
        // A new panel for each case, so that the clicks and the mute of one case cannot decide the
        // result of the next.
        FreshPanel fresh;
        Panel& panel = fresh.panel;
        std::size_t gauge = panel.add_gauge("KAVRadioAudio");
        for (int click = 0; click < scenario.marker_clicks; ++click) {
            // The first click sees 0 and turns the sound on, the second sees 1 and turns it off.
            panel.tokens().set(audio::marker_sound_token, click % 2);
            panel.click(gauge, audio::marker_click);
        }
        panel.tokens().set(audio::beacon_token, 3);
        panel.update();
        panel.click(gauge, audio::mute_click);
        panel.tokens().set(audio::beacon_token, 0);
        // Drops the events of the MKR and mute clicks, leaving only what the updates after the
        // beacon send.
        panel.clear_events();
        panel.update(3);
        const Events restored{{audio::marker_sound, 1}};
        EXPECT_EQ(panel.events(), scenario.restored ? restored : Events{});
    }
}

} // namespace
} // namespace kav::bench
